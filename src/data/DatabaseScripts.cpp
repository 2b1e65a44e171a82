#include "data/DatabaseScripts.h"
#include "data/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DatabaseScripts {

namespace {

QString isqlPath()
{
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
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

void runIsql(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isqlPath(), args);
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

} // namespace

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
    } catch (...) {
        QFile::remove(databasePath);
        throw;
    }
}

void runScript(const QString& databasePath, const QString& sql)
{
    QByteArray input = "SET NAMES UTF8;\nSET BAIL ON;\nCONNECT " + quoted(databasePath).toUtf8()
                     + " USER 'SYSDBA';\n" + sql.toUtf8() + "\nCOMMIT;\n";
    runIsql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")}, input);
}

} // namespace DatabaseScripts
