// folva-setup: prepares a program folder for a first start.
//
//   folva-setup --demo [--folder DIR]
//
// Creates, only where they are missing: the demo server database
// (Folva_Data/FOLVA.FDB, from the schema and the demo data, opened by the
// program with the embedded engine), the municipalities database
// (Folva_Data/COMUNI.FDB), the settings file pointing at the local database,
// and the report folder with the shipped templates. The first administrator
// of a new demo database gets a password generated here and printed once.
#include "data/DatabaseScripts.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QString generatedPassword()
{
    // UTN passwords are at most 8 characters; no look-alike characters.
    static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY34679");
    QString p;
    for (int i = 0; i < 8; ++i)
        p += alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size())));
    return p;
}

void createDemoDatabase(const QString& path)
{
    const QString dir = DatabaseScripts::scriptsDir();
    DatabaseScripts::createDatabase(path, {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/demo.sql")});

    const QString password = generatedPassword();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("setup"));
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open())
            throw AppError(db.lastError().text());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES (?, ?, 'A')"));
        q.addBindValue(QStringLiteral("admin"));
        q.addBindValue(password);
        if (!q.exec())
            throw AppError(q.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    out() << "Database dimostrativo creato: " << path << "\n"
          << "  Primo amministratore:  utente \"admin\"  password \"" << password << "\"\n"
          << "  (annotare la password: non verrà mostrata di nuovo)\n";
}

void createComuniDatabase(const QString& path)
{
    const QString dir = DatabaseScripts::scriptsDir();
    QStringList scripts{dir + QStringLiteral("/comuni.sql")};
    // The full list of municipalities, when the set-up has built it; the
    // branch's own province is always there.
    for (const QString& extra : {QStringLiteral("comuni_data.sql"), QStringLiteral("comuni_fixture.sql")}) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + extra)) {
            scripts << dir + QLatin1Char('/') + extra;
            break;
        }
    }
    DatabaseScripts::createDatabase(path, scripts);
    out() << "Database dei comuni creato: " << path << "\n";
}

void copyReports(const QString& programFolder)
{
    const QString target = programFolder + QStringLiteral("/Folva_Report");
    if (QFileInfo::exists(target))
        return;
    const QString source = QFileInfo(DatabaseScripts::scriptsDir() + QStringLiteral("/../Folva_Report")).absoluteFilePath();
    if (!QFileInfo::exists(source))
        return;
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), target + QLatin1Char('/') + it.fileName());
    }
    out() << "Cartella dei report creata: " << target << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepara la cartella del programma Folva QZ."));
    parser.addHelpOption();
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Crea i database dimostrativi mancanti."));
    QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Cartella del programma."), QStringLiteral("dir"));
    parser.addOption(demo);
    parser.addOption(folder);
    parser.process(app);

    const QString programFolder = parser.isSet(folder) ? QDir(parser.value(folder)).absolutePath()
                                                       : QCoreApplication::applicationDirPath();
    try {
        TSettings settings(programFolder);
        if (parser.isSet(demo)) {
            const QString data = programFolder + QStringLiteral("/Folva_Data");
            QDir().mkpath(data);
            if (!QFileInfo::exists(data + QStringLiteral("/FOLVA.FDB")))
                createDemoDatabase(data + QStringLiteral("/FOLVA.FDB"));
            if (!QFileInfo::exists(data + QStringLiteral("/COMUNI.FDB")))
                createComuniDatabase(data + QStringLiteral("/COMUNI.FDB"));
            if (!QFileInfo::exists(programFolder + QLatin1Char('/') + QLatin1String(TSettings::kFileName))) {
                settings.setHost(QString());
                settings.setDatabase(QString::fromLatin1(TSettings::kLocalDatabase));
                settings.setAdminUser(QString::fromLatin1(TSettings::kDefaultAdminUser));
                out() << "File delle impostazioni creato: " << TSettings::kFileName << "\n";
            }
            copyReports(programFolder);
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "folva-setup: " << e.what() << "\n";
        return 1;
    }
    out().flush();
    return 0;
}
