/*
 * Reads the school types for the type menu, one per row of a fixed statement, and runs the alias
 * rewrite as one statement inside a transaction.
 */
#include "schools/SchoolStore.h"

#include "data/Tdm.h"
#include "schools/SchoolQueries.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList SchoolStore::schoolTypes()
{
    QSqlQuery q = m_dm.FQ(SchoolQueries::kTypeMenuSql);
    const int tipo = q.record().indexOf(QStringLiteral("TIPO"));
    QStringList types;
    while (q.next())
        types << q.value(tipo).toString();
    return types;
}

void SchoolStore::normaliseAliases()
{
    Transaction tx{QLatin1String(Tdm::kConn)};
    m_dm.FQ(SchoolQueries::kNormaliseAliasesSql);
    tx.commit();
}
