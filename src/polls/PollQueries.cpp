/*
 * Builds the poll statements whose table, column or flag value is chosen by the caller, and gives
 * the poll datasets their first statements. Both log lists end with the same ORDER BY tail, so a
 * whole table and one poll's rows come back in the same order.
 */
#include "polls/PollQueries.h"

#include "data/Dataset.h"
#include "data/Tdm.h"

namespace PollQueries {

namespace {

const QString kLogOrder = QStringLiteral(" ORDER BY ID_POLL,COGN,NOME,DATA");

} // namespace

QString logRowsSql(const QString& table)
{
    return QStringLiteral("SELECT * FROM %1").arg(table) + kLogOrder;
}

QString logRowsOfPollSql(const QString& table)
{
    return QStringLiteral("SELECT * FROM %1 WHERE ID_POLL = ?").arg(table) + kLogOrder;
}

QString setFlagSql(const QString& field, bool on)
{
    const QString value = on ? QStringLiteral("SI") : QStringLiteral("NO");
    // The value goes into the text quoted, not bound. The statement stops at "in", and the caller
    // appends the list of poll keys.
    return QStringLiteral("UPDATE POLL SET %1='%2' WHERE ID in").arg(field, value);
}

QString deleteLogRowsSql(const QString& table, const QString& keyColumn)
{
    return QStringLiteral("DELETE FROM %1 WHERE ID_POLL = ? AND %2 in").arg(table, keyColumn);
}

QString deleteRowsOfPollSql(const char* table)
{
    return QStringLiteral("DELETE FROM %1 WHERE ID_POLL = ?").arg(QLatin1String(table));
}

void setDefaultStatements(Tdm& module)
{
    module.POLL->setSql(kPollsSql);
    module.POLLRIS->setSql(kNoAnswersSql);
    module.POLLUSER->setSql(kVotersSql);
    module.POLLLOG->setSql(kLogSql);
    module.POLLVOTI->setSql(kDefaultVotesSql);
}

} // namespace PollQueries
