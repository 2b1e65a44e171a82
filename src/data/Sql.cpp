#include "data/Sql.h"

#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcSql, "folva.sql", QtWarningMsg)

bool DbError::isLostConnection() const
{
    // Firebird's own words for a connection that went away under us; the
    // driver passes them through in its error text.
    static const char* const markers[] = {
        "connection lost", "connection shutdown", "Error writing data to the connection",
        "Error reading data from the connection", "connection rejected by remote",
        "Unable to complete network request", "La connessione al database si è interrotta",
    };
    const QString all = message() + QLatin1Char('\n') + serverText();
    for (const char* m : markers)
        if (all.contains(QString::fromUtf8(m), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace Sql {

DbError error(const QSqlError& e, const QString& what)
{
    QString reason = e.databaseText().trimmed();
    if (reason.isEmpty())
        reason = e.driverText().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("errore sconosciuto del database");
    QString text = what.isEmpty() ? reason : what + QLatin1Char('\n') + reason;
    DbError plain(text, e.nativeErrorCode(), e.text());
    if (plain.isLostConnection() && !text.contains(QString::fromUtf8(kLostConnection)))
        return DbError(QString::fromUtf8(kLostConnection) + QLatin1Char('\n') + text, e.nativeErrorCode(), e.text());
    return plain;
}

namespace {
int g_busy = 0;
struct BusyScope {
    BusyScope() { ++g_busy; }
    ~BusyScope() { --g_busy; }
};
} // namespace

bool busy()
{
    return g_busy > 0;
}

void exec(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    BusyScope scope;
    qCDebug(lcSql).noquote() << sql << (params.isEmpty() ? QString() : QStringLiteral("[%1 param]").arg(params.size()));
    if (!q.prepare(sql))
        throw error(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        throw error(q.lastError());
}

QString ident(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString keysCondition(const QString& column, const QVariantList& keys)
{
    constexpr qsizetype kChunk = 1000;
    QStringList lists;
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        QStringList ids;
        for (const QVariant& k : keys.mid(from, kChunk))
            ids << QString::number(k.toLongLong());
        lists << column + QStringLiteral(" in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return lists.join(QStringLiteral(" OR "));
}

} // namespace Sql
