/*
 * Counts rows on the server for the users' rules. Each public query binds its arguments in order
 * and returns a single number.
 */
#include "app/UserStore.h"

#include "app/UserQueries.h"
#include "data/Tdm.h"

#include <QSqlQuery>

int UserStore::count(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = m_dm.FQ(sql, params);
    // The result is the first column of the first row. A query that yields no row counts as 0.
    return q.next() ? q.value(0).toInt() : 0;
}

int UserStore::otherAdministrators(const QVariant& usn, const QVariant& psw)
{
    return count(UserQueries::kOtherAdministratorsSql, {usn, psw});
}

int UserStore::usersNamed(const QString& name)
{
    return count(UserQueries::kUsersNamedSql, {name});
}

int UserStore::otherUsersNamed(const QString& name, const QVariant& usn, const QVariant& psw)
{
    return count(UserQueries::kOtherUsersNamedSql, {name, usn, psw});
}
