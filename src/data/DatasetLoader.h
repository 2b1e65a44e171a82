#pragma once
#include <QSqlDatabase>
#include "data/Dataset.h"
#include "data/RowStore.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include <vector>

// Reads the result of a dataset's list statement into the rows the dataset
// keeps: the fields the result declares, then the dataset's own calculated
// and deferred ones, and every row's values, column by column (RowStore).
//
// - CHAR(n) text is right-trimmed; text BLOBs become text; a NULL is a null
//   of its field's type.
// - A statement without parameters, outside any transaction the program has
//   open on the connection, is fetched through Firebird's client library on
//   the driver's own attachment, in a read-only transaction of its own: the
//   values go from the client's buffers into the store, with none of the
//   driver's work for each value. Any other
//   statement (parameters, a transaction open, a column type the direct
//   fetch does not read) goes through the Qt driver.
class DatasetLoader {
public:
    struct Result {
        std::vector<FieldDef> fields;
        RowStore rows;
    };

    // A statement that has run and whose rows are still to be read. It
    // holds the statement (and the direct fetch's transaction) until read()
    // or its end.
    class Run {
    public:
        Run();
        ~Run();
        Run(Run&&) noexcept;
        Run& operator=(Run&&) noexcept;

        // Reads every row and lets the statement go. Throws DbError.
        Result read();

    private:
        friend class DatasetLoader;
        struct State;
        std::unique_ptr<State> m_state;
    };

    // Runs `sql` on the connection `db` and reads every row; `added` are the
    // fields the dataset adds after the statement's columns (NULL in every
    // loaded row). Throws DbError with the server's reason. The connection
    // is taken as an object, not by name: the bounded call runs this on a
    // thread that may not look connections up.
    static Result load(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                       const std::vector<FieldDef>& added);
    // The first half of load(): prepares and runs the statement, so that a
    // statement the server refuses, or a lost connection, fails here before
    // any row is read.
    static Run start(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                     const std::vector<FieldDef>& added);

    // How statements are fetched: through the client library where it can
    // (the default), or always through the Qt driver.
    static void setDirectFetch(bool on);

    // A text BLOB as the driver hands it over (bytes in the connection's
    // UTF8, or already text).
    static QVariant blobText(const QVariant& v);
    // `s` without its trailing blanks (a CHAR column's padding).
    static QString rightTrimmed(const QString& s);
};
