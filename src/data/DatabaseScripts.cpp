/*
 * Creates Firebird databases and runs SQL on them by piping generated script text into the isql
 * tool. For a new database it then writes the page buffer count into the header through the client
 * library. Any isql failure becomes an AppError carrying isql's output. A failed creation deletes
 * the file it began.
 */
#include "data/DatabaseScripts.h"
#include "data/ClientLibrary.h"
#include "data/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>


#include <string>

namespace DatabaseScripts {

namespace {

QString isqlPath()
{
    // isql-fb is tried before isql, and the first one found on the PATH is used.
    for (const char* name : {"isql-fb", "isql"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    throw AppError(QStringLiteral("Il programma isql di Firebird non è installato."));
}

QString quoted(const QString& path)
{
    QString s = path;
    // Single quotes are doubled for SQL, so /tmp/o'k.fdb becomes '/tmp/o''k.fdb'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void runIsql(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isqlPath(), args);
    // Waits 10 s for isql to start and up to 10 minutes for it to finish, with output and errors
    // merged into one stream. Failure means an abnormal end, a non-zero exit, or the words
    // Statement failed or SQLSTATE anywhere in the output.
    if (!p.waitForStarted(10000))
        throw AppError(QStringLiteral("Impossibile avviare isql: %1").arg(p.errorString()));
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0
        || out.contains(QLatin1String("Statement failed")) || out.contains(QLatin1String("SQLSTATE")))
        throw AppError(QStringLiteral("Creazione del database non riuscita:\n%1").arg(out.trimmed()));
}

// Writes into the database's header how many pages the engine keeps in its
// cache for it. Without it the engine takes its default, 2048 pages (16 MB
// here), and with the embedded engine that cache lives in the program's own
// memory: more than a branch's database needs, which the operating system's
// file cache holds anyway.
void setPageBuffers(const QString& databasePath, quint32 pages)
{
    // The parameter block is the version byte followed by items of tag, length byte and value. The
    // name SYSDBA has length 6. The buffer count is 4 bytes, lowest first, so 256 pages becomes 00
    // 01 00 00.
    std::string dpb{char(isc_dpb_version1)};
    const char user[] = "SYSDBA";
    dpb += char(isc_dpb_user_name);
    dpb += char(sizeof user - 1);
    dpb += user;
    dpb += char(isc_dpb_set_page_buffers);
    dpb += char(4);
    for (int i = 0; i < 4; ++i)
        dpb += char((pages >> (8 * i)) & 0xff);
    const QByteArray path = databasePath.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    // Attaching with this block sets the value, and the connection is closed straight away. An
    // error from either call leaves an error status vector, which becomes an AppError.
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.data()) == 0)
        isc_detach_database(status, &db);
    if (status[0] == 1 && status[1] != 0)
        throw AppError(QStringLiteral("Creazione del database non riuscita:\n%1").arg(clientStatusText(status)));
}

} // namespace

// The FOLVA_DB_SCRIPTS environment variable wins. Next comes a db folder beside the executable, if
// it holds schema.sql. Last is the built-in source folder, or a relative db folder.
QString scriptsDir()
{
    const QString env = qEnvironmentVariable("FOLVA_DB_SCRIPTS");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1String("/db");
        if (QFileInfo::exists(beside + QLatin1String("/schema.sql")))
            return beside;
    }
#ifdef FOLVA_SOURCE_DIR
    return QStringLiteral(FOLVA_SOURCE_DIR "/db");
#else
    return QStringLiteral("db");
#endif
}

void createDatabase(const QString& databasePath, const QStringList& scriptPaths)
{
    if (QFileInfo::exists(databasePath))
        throw AppError(QStringLiteral("Il database %1 esiste già.").arg(databasePath));
    QDir().mkpath(QFileInfo(databasePath).absolutePath());

    // Each script is followed by COMMIT, and BAIL stops isql at the first failing statement.
    QByteArray sql = "SET SQL DIALECT 3;\nSET NAMES UTF8;\n";
    sql += "CREATE DATABASE " + quoted(databasePath).toUtf8()
         + " USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n";
    sql += "SET AUTODDL ON;\nSET BAIL ON;\n";
    for (const QString& script : scriptPaths) {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Script non leggibile: %1").arg(script));
        sql += f.readAll();
        sql += "\nCOMMIT;\n";
    }
    try {
        runIsql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")}, sql);
        setPageBuffers(databasePath, kPageBuffers);
    } catch (...) {
        // An existing file was refused above, so the only file removed here is the one this call
        // began.
        QFile::remove(databasePath);
        throw;
    }
}

// Connects as SYSDBA to an existing database, runs the given SQL, stops at the first error, and
// commits at the end.
void runScript(const QString& databasePath, const QString& sql)
{
    QByteArray input = "SET NAMES UTF8;\nSET BAIL ON;\nCONNECT " + quoted(databasePath).toUtf8()
                     + " USER 'SYSDBA';\n" + sql.toUtf8() + "\nCOMMIT;\n";
    runIsql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")}, input);
}

} // namespace DatabaseScripts
