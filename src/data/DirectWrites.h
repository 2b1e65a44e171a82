#pragma once
#include <QString>
#include <QVariantList>

#include <memory>

namespace Sql {

// The writes of one batch (many rows through the same few statements), sent
// through Firebird's client library on the connection's own attachment, in
// a transaction of their own that commit() ends. Each statement text is
// prepared once per transaction and run for every row.
//
// Qt's driver, before every run of a statement, closes a cursor the
// statement does not have and reads back the error that gives: about a
// third of the time of a written row. These writes skip it.
//
// - The transaction is the driver's default one (concurrency, waiting on a
//   row another transaction holds), as a Transaction's is. It is not the
//   connection's: a statement run through Qt meanwhile sees none of these
//   rows before the commit.
// - Every call is a bounded database call (DbCall): a wait on a row held
//   elsewhere is cancelled, a lost connection is told as one.
// - Failures are thrown as DbError, worded as the driver's are; the batch's
//   transaction stays open for the caller to go on or roll back.
// - A text longer than its column is refused by the server, never cut.
class DirectWrites {
public:
    explicit DirectWrites(const QString& connectionName);
    // Rolls back what is not committed.
    ~DirectWrites();
    DirectWrites(const DirectWrites&) = delete;
    DirectWrites& operator=(const DirectWrites&) = delete;

    // Starts the transaction unless one is open; throws DbError.
    void begin();
    bool isOpen() const;
    // Runs `sql` (no result rows) with `params` bound in order, in the
    // transaction (begun if none is open). Returns how many rows it
    // inserted, updated or deleted; throws DbError.
    int run(const QString& sql, const QVariantList& params);
    // Throws DbError; the transaction is then still open.
    void commit();
    // Never throws: on a lost connection the server rolls back.
    void rollback();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace Sql
