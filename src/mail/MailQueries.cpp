#include "mail/MailQueries.h"

#include "data/Dataset.h"
#include "data/Tdm.h"

namespace MailQueries {

QString allByDateSql()
{
    return kMsgList + QStringLiteral(" ORDER BY DATA");
}

QString daySql()
{
    // Dates, not timestamps: no time zone of the machine (a day without a
    // midnight) can move the bounds.
    return kMsgList + QStringLiteral(" WHERE DATA >= CAST(? AS DATE) AND DATA < CAST(? AS DATE)");
}

QVariantList dayParams(const QDate& day)
{
    return {day, day.addDays(1)};
}

void setDefaultStatements(Tdm& module)
{
    module.MSG->setSql(kMsgList);
}

} // namespace MailQueries
