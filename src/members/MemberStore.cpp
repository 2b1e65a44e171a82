/*
 * Thin wrappers that pass fixed statements from MemberQueries to the module: one keyed write that
 * hides or shows many members, and count queries whose single value is read by the private count
 * helper.
 */
#include "members/MemberStore.h"

#include "data/Tdm.h"
#include "members/MemberQueries.h"

#include <QSqlQuery>

Tdm::KeyedResult MemberStore::setHidden(const QVariantList& ids, bool hidden)
{
    // The key description names the ISC dataset and its ID column, so each id in `ids` is matched
    // against ID.
    return m_dm.execForKeys({QStringLiteral("ISC"), QStringLiteral("ID"), {}, {}},
                            hidden ? MemberQueries::kHideSql : MemberQueries::kShowSql, ids);
}

int MemberStore::count(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = m_dm.FQ(sql, params);
    // Only the first column of the first row is read; a result with no rows counts as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

int MemberStore::payingCount(const QString& grade, const QString& role)
{
    return count(MemberQueries::payingCountSql(), {grade, role});
}

int MemberStore::countNamed(const QString& surname, const QString& name)
{
    return count(MemberQueries::kNamedCountSql, {surname, name});
}

bool MemberStore::credentialUsedByOther(const QString& column, const QString& value, const QVariant& key)
{
    // `column` is one of the two fixed names; the values travel as parameters.
    return count(MemberQueries::credentialCountSql(column), {value, key}) > 0;
}
