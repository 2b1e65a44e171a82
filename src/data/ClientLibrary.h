#pragma once
// What the data layer shares about Firebird's client library, which it calls
// straight on the attachment Qt's driver opened where the driver's own cost
// per row would be most of the work.
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <ibase.h>

#include <memory>
#include <optional>

// The day Firebird counts its dates from (17/11/1858) as a julian day.
inline constexpr qint64 kFirebirdEpoch = 2400001;

// Room for the description of `n` columns or parameters, zeroed.
inline std::unique_ptr<char[]> newSqlda(short n)
{
    std::unique_ptr<char[]> room(new char[XSQLDA_LENGTH(n)]());
    auto* da = reinterpret_cast<XSQLDA*>(room.get());
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return room;
}

// The text of a status vector of Firebird's client library: its messages,
// as the server wrote them, one per line or joined by `separator`.
inline QString clientStatusText(const ISC_STATUS* status, QLatin1String separator = QLatin1String("\n"))
{
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty())
            text += separator;
        text += QString::fromUtf8(buf);
    }
    return text;
}

// A failed call told as Qt's driver tells it: the server's messages joined
// by " - ", the driver's words for the step that failed, the SQL code.
inline QSqlError clientError(const ISC_STATUS* status, const char* step)
{
    return QSqlError(QString::fromLatin1(step), clientStatusText(status, QLatin1String(" - ")),
                     QSqlError::StatementError, QString::number(isc_sqlcode(status)));
}

// The attachment behind an open connection of Qt's Firebird driver.
inline std::optional<isc_db_handle> clientAttachment(const QSqlDatabase& db)
{
    if (!db.driver())
        return std::nullopt;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<isc_db_handle>())
        return std::nullopt;
    const isc_db_handle handle = *static_cast<const isc_db_handle*>(h.constData());
    if (!handle)
        return std::nullopt;
    return handle;
}
