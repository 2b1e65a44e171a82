#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Tdm;

// Where the national-database commands tell how far they are and what they
// did (the labels and the result memo of tab 8, or a test's recorder).
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // The data row (import) or member (update) reached, counted from 1;
    // called after each slice of rows (a few dozen milliseconds of work) and
    // with the row where a failed run stopped; the receiver decides how often
    // to show it.
    virtual void reached(int n) = 0;
    // Lines for the result memo, in order: "+ " and "* " lines of members
    // stored, "! " lines of cells or rows that were not taken.
    virtual void report(const QStringList& lines) = 0;
};

// The two commands over the data rows of a national-database export (see
// NationalFile for the columns and the rules).
//
// Import: every row whose tax code belongs to no member (hidden ones
// included) becomes a new member through one prepared INSERT with a key
// drawn just before it; the registered codes are read once and the set grows
// with each insert, so a code repeated in the file is imported once, from its
// first row. Rows are committed in batches (kBatch inserts unless the
// caller asks otherwise); a failure rolls back only the batch in progress,
// so a rerun continues where the failed run stopped.
//
// Update: works on a snapshot of the members the member list shows when it
// starts (key and tax code). Each member whose code is in the file takes the
// values of the first row with that code; only a member whose values change
// is written, in one statement with the date of its last change, one batch
// of members per transaction. The statement requires the loaded values the new
// ones were computed from, so a member changed meanwhile at another
// workstation is skipped and named in the memo, never overwritten; a member
// the server refuses is named too and the others go on. A lost connection
// rolls back the batch in progress: no member is ever half updated. The
// member list is not touched: the caller reads it again once, at the end.
//
// Both write their rows in slices of a few dozen milliseconds, each slice
// one bounded database call (Sql::together): the statements reach the server
// without a hand-over each, and a row held at another workstation still ends
// the run after the wait bound with the lock message and the rollback of the
// batch in progress.
//
// Both throw on a failure of the database after reporting what was stored;
// the caller shows the error.
class NationalImport {
public:
    // Every commit waits for the database file to reach the disk (some
    // 20 ms): batches of 500 spent a third of an import in commits. 5,000
    // rows are about half a second of inserts, which is all a failure can
    // cost, and a rerun redoes them.
    static constexpr int kBatch = 5000;

    NationalImport(Tdm& module, ImportProgress& progress, int batchSize = kBatch);

    // Returns the number of members inserted.
    int importMembers(const QList<QStringList>& rows);
    // Returns the number of members updated. The member list must be open.
    int updateMembers(const QList<QStringList>& rows);

private:
    Tdm& m_dm;
    ImportProgress& m_progress;
    const int m_batchSize;
};
