/*
 * Implements the login, logout and connection-state steps on the data module without widgets.
 * internetAvailable blocks on a local event loop until a HEAD request answers or times out. login
 * connects, checks the credentials with the UTN query and opens the area datasets, disconnecting
 * on any failure after the connection. openStateText builds the status-bar text from the
 * connection parameters.
 */
#include "app/LoginService.h"

#include "app/UserQueries.h"
#include "data/Dataset.h"
#include "ui/FileRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace LoginService {

bool internetAvailable(const QString& probeAddress, int timeoutMs)
{
    const QString address = probeAddress.trimmed();
    if (address.isEmpty())
        return true;
    // fromUserInput completes a bare host name into a URL; any scheme other than http or https
    // fails the test instead of being probed.
    QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Folva QZ"));
    // The transfer timeout and the single-shot guard both end the request at timeoutMs, so the
    // local loop always returns.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.head(request);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Any HTTP status counts as reachable: a 404 answer still proves the network works; only a
    // reply with no status, such as an abort or a DNS failure, gives false.
    const bool ok = reply->error() == QNetworkReply::NoError
                    || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    reply->deleteLater();
    return ok;
}

std::optional<QString> login(Tdm& module, const ConnectionParams& params, const QString& user,
                             const QString& password)
{
    // Outside the try: a failed connect is rethrown without calling disconnectServer.
    module.connectServer(params);
    try {
        module.UTN->open(UserQueries::kLoginSql, {user, password});
        if (module.UTN->isEmpty()) {
            module.disconnectServer();
            return std::nullopt;
        }
        // The role is read before the area datasets open and is trimmed, so a padded "A " still
        // matches the administrator letter.
        const QString role = module.UTN->text(QStringLiteral("LEV")).trimmed();
        // A dataset whose area is not part of the program has no statement.
        for (Dataset* d : {module.ISC, module.SCU, module.CLA, module.LISTEDES, module.POLL, module.POLLRIS,
                           module.POLLUSER, module.POLLLOG})
            if (!d->sql().isEmpty())
                d->open();
        return role;
    } catch (...) {
        module.disconnectServer();
        throw;
    }
}

void logout(Tdm& module, const QString& tempFolder)
{
    module.disconnectServer();
    if (QDir(tempFolder).exists())
        UiRoutines::DelFilesFromDir(tempFolder, QStringLiteral("*.*"), false);
}

QString openStateText(const ConnectionParams& params)
{
    const QString location = params.host.isEmpty() ? params.database : params.host + QLatin1Char(':') + params.database;
    // Example: host "srv", database "C:\Data\FOLVA.FDB" gives "srv:C:\Data\FOLVA.FDB", where the
    // last backslash follows the drive colon, so "FOLVA.FDB" is shown. With neither character, cut
    // is -1 and the whole location is kept.
    const qsizetype cut = std::max(location.lastIndexOf(QLatin1Char(':')), location.lastIndexOf(QLatin1Char('\\')));
    return QStringLiteral("Stato della connessione remota: APERTA su ") + location.mid(cut + 1);
}

} // namespace LoginService
