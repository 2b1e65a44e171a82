#pragma once
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "data/Tdm.h"


// The writes of the poll commands that go past the poll datasets: values
// written into many polls at once, the log rows deleted by poll and key,
// the rows tied to a deleted poll. A write on a list of keys runs in chunks
// of at most 1000 keys inside one transaction: all of it or none. Failures
// arrive as DbError (the server's reason) or AppError (a key that is not a
// number); the commands that call these check the user's role. A write on
// the selected polls returns the rows the server reports as changed and the
// keys whose poll was no longer there.
class PollStore {
public:
    explicit PollStore(Tdm& module) : m_dm(module) {}

    // Start and end of voting into the polls with these keys.
    Tdm::KeyedResult setDates(const QVariantList& ids, const QDateTime& start, const QDateTime& end);
    // A flag column of the polls ("PUB", "VIS") set to "SI" (on) or "NO".
    Tdm::KeyedResult setFlag(const QVariantList& ids, const QString& field, bool on);
    // The aggregation number (ID_AGG) of the polls, or none (NULL).
    Tdm::KeyedResult setGroupNumber(const QVariantList& ids, int number);
    Tdm::KeyedResult clearGroupNumber(const QVariantList& ids);

    // Deletes rows of a log table ("POLLUSER", "POLLLOG") by poll and key:
    // for each poll, the rows whose `keyColumn` is one of its keys; a
    // member's rows in other polls stay. One transaction for every poll.
    // Returns, by poll, the keys that had no row any more.
    QMap<qint64, QVariantList> deleteLogRows(const QString& table, const QString& keyColumn, const QMap<qint64, QVariantList>& keysByPoll);

    // Whether the poll with this key is stored now.
    bool pollExists(const QVariant& pollId);
    // Locks the row of the poll with this key until the caller's transaction
    // ends, so that no other workstation deletes it meanwhile; false when the
    // poll is no longer there. A poll changed or deleted by a transaction
    // that ended after the caller's began is the server's update conflict
    // (DbError).
    bool lockPoll(const QVariant& pollId);

    // Deletes the answers, voters, log rows and votes of a poll, inside the
    // transaction the caller has started (the poll's own row goes with them).
    void deleteRowsOfPoll(const QVariant& pollId);

private:
    Tdm& m_dm;
};
