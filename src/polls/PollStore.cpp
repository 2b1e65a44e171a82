#include "polls/PollStore.h"

#include "data/Tdm.h"
#include "polls/PollQueries.h"

int PollStore::setDates(const QVariantList& ids, const QDateTime& start, const QDateTime& end)
{
    return m_dm.execForKeys(PollQueries::kSetDatesSql, ids, {}, {start, end});
}

int PollStore::setFlag(const QVariantList& ids, const QString& field, bool on)
{
    return m_dm.execForKeys(PollQueries::setFlagSql(field, on), ids);
}

int PollStore::setGroupNumber(const QVariantList& ids, int number)
{
    return m_dm.execForKeys(PollQueries::kSetGroupSql, ids, {}, {number});
}

int PollStore::clearGroupNumber(const QVariantList& ids)
{
    return m_dm.execForKeys(PollQueries::kClearGroupSql, ids);
}

void PollStore::deleteLogRows(const QString& table, const QString& keyColumn,
                              const QMap<qint64, QVariantList>& keysByPoll)
{
    const QString head = PollQueries::deleteLogRowsSql(table, keyColumn);
    Transaction tx(QLatin1String(Tdm::kConn));
    for (auto it = keysByPoll.cbegin(); it != keysByPoll.cend(); ++it)
        m_dm.execChunks(head, it.value(), {}, {it.key()});
    tx.commit();
}

void PollStore::deleteRowsOfPoll(const QVariant& pollId)
{
    for (const char* table : PollQueries::kPollTables)
        m_dm.FQ(PollQueries::deleteRowsOfPollSql(table), {pollId});
}
