/*
 * Runs the poll writes through the module: bulk updates of POLL go through execForKeys, with
 * kPolls naming the table and its key column. Log deletes run poll by poll inside one transaction
 * and report the keys that had no row. The per-poll deletes and the existence and lock checks go
 * through FQ; for the checks, a single next() tells whether any row came back.
 */
#include "polls/PollStore.h"

#include "data/Tdm.h"
#include "polls/PollQueries.h"

namespace {

// The POLL rows keyed by ID, with the two remaining members left empty.
const Tdm::KeyedRows kPolls{QStringLiteral("POLL"), QStringLiteral("ID"), {}, {}};

} // namespace

Tdm::KeyedResult PollStore::setDates(const QVariantList& ids, const QDateTime& start, const QDateTime& end)
{
    // The start and end fill the statement's two placeholders, DATASTART=? and DATAEND=?, ahead of
    // the appended keys.
    return m_dm.execForKeys(kPolls, PollQueries::kSetDatesSql, ids, {}, {start, end});
}

Tdm::KeyedResult PollStore::setFlag(const QVariantList& ids, const QString& field, bool on)
{
    return m_dm.execForKeys(kPolls, PollQueries::setFlagSql(field, on), ids);
}

Tdm::KeyedResult PollStore::setGroupNumber(const QVariantList& ids, int number)
{
    return m_dm.execForKeys(kPolls, PollQueries::kSetGroupSql, ids, {}, {number});
}

Tdm::KeyedResult PollStore::clearGroupNumber(const QVariantList& ids)
{
    return m_dm.execForKeys(kPolls, PollQueries::kClearGroupSql, ids);
}

QMap<qint64, QVariantList> PollStore::deleteLogRows(const QString& table, const QString& keyColumn,
                                                    const QMap<qint64, QVariantList>& keysByPoll)
{
    const QString head = PollQueries::deleteLogRowsSql(table, keyColumn);
    QMap<qint64, QVariantList> missing;
    // The commit comes only after every poll's lookups and deletes have run, so a throw part way
    // leaves the transaction uncommitted.
    Transaction tx(QLatin1String(Tdm::kConn));
    for (auto it = keysByPoll.cbegin(); it != keysByPoll.cend(); ++it) {
        // Looked up before the delete and limited to this poll by binding its key to ID_POLL. For
        // example, poll 7 with keys {3,4} where only 3 still has a row yields {7: [4]}.
        const QVariantList gone =
            m_dm.missingKeys({table, keyColumn, QStringLiteral("ID_POLL = ?"), {it.key()}}, it.value());
        if (!gone.isEmpty())
            missing.insert(it.key(), gone);
        // The head ends in "AND keyColumn in"; the keys are appended in chunks, and the poll's key
        // fills ID_POLL = ?.
        m_dm.execChunks(head, it.value(), {}, {it.key()});
    }
    tx.commit();
    return missing;
}

void PollStore::deleteRowsOfPoll(const QVariant& pollId)
{
    // Opens no transaction of its own; one delete per table, in kPollTables order.
    for (const char* table : PollQueries::kPollTables)
        m_dm.FQ(PollQueries::deleteRowsOfPollSql(table), {pollId});
}

bool PollStore::pollExists(const QVariant& pollId)
{
    return m_dm.FQ(PollQueries::kPollExistsSql, {pollId}).next();
}

bool PollStore::lockPoll(const QVariant& pollId)
{
    return m_dm.FQ(PollQueries::kLockPollSql, {pollId}).next();
}
