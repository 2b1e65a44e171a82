// Timings of the national-database import and update on a large register.
//
//   import_bench [members] [rows]          (default 20000 5000)
//
// A register of synthetic members is made, and a national export of new
// members is written as a CSV file and loaded into the preview of tab 8 of
// the whole program (offscreen). The import runs on it, then the update on
// the same file, each with the tab's progress labels and result memo; each
// is timed beside its floor, measured in the same run on a copy of the same
// register: the same rows written by one prepared INSERT (for the update:
// UPDATE of every column the update takes) in one transaction. The member
// list's reload that the command adds (after the import, before the update)
// is timed on its own. Each figure is the best of three rounds on fresh
// copies of the register. The last line gives the two ratios of the runs to
// their floors:
//   import <x>x update <y>x

#include "main/Program.h"
#include "app/TfMain.h"
#include "data/DatabaseScripts.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberQueries.h"
#include "members/MembersArea.h"
#include "importexport/ImportExportArea.h"
#include "importexport/ImportTab.h"
#include "importexport/MemoProgress.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalFile.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Every placeholder except ID and MODDATA2 is filled by floorImport's loop over a row's import
// fields, so each name here needs a field of that name or the insert fails and the run stops.
// SETTORE and STATO are literals, the same for every row.
const QString kInsert = QStringLiteral(
    "INSERT INTO ISC (ID,CF,COGN,NOME,NDATA,ISCDATA,NUM,UFF,MAT,QUALIFICA,ENTE,MODDATA2,RCOM,RPROV,IND,CAP,TEL,CELL,EMAIL,SETTORE,RUOLO,PAGANTE,STATO)\n"
    "VALUES (:ID,:CF,:COGN,:NOME,:NDATA,:ISCDATA,:NUM,:UFF,:MAT,:QUALIFICA,:ENTE,:MODDATA2,:RCOM,:RPROV,:IND,:CAP,:TEL,:CELL,:EMAIL,'FOLVA',:RUOLO,:PAGANTE,'I')");

// Exit code 2 keeps a broken setup apart from a usage error, which returns 1.
[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(what));
    std::exit(2);
}

// Uses a monotonic timer and returns milliseconds with the fraction kept, so 1,234,567 ns gives
// 1.234567.
double millis(const std::function<void()>& action)
{
    QElapsedTimer t;
    t.start();
    action();
    return t.nsecsElapsed() / 1e6;
}

// Each connection gets its own name, so the register build and every round's floor copy can stay
// open alongside other connections. Any failure to open ends the run.
QSqlDatabase open(const QString& name, const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    // Sets UTF8 as the connection's character set for all text bound and read.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        die(db.lastError().text());
    return db;
}

// A tax code of the right form, different for every number.
QString code(int n, bool woman)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString s;
    int k = n;
    // The six letters are the base-26 digits of n, lowest first, so they differ for every n below
    // 26^6. For example, n = 1 gives BAAAAA.
    for (int i = 0; i < 6; ++i) {
        s += letters.at(k % 26);
        k /= 26;
    }
    // The day field runs 01 to 28 for men. Women get 40 added, so theirs runs 41 to 68.
    const int day = 1 + n % 28 + (woman ? 40 : 0);
    // Trace for n = 1, woman: 50 + 1 = 51, day 1 + 1 + 40 = 42, then 001, giving BAAAAA51A42H001X.
    return s + QStringLiteral("%1A%2H%3X").arg(50 + n % 50).arg(day, 2, 10, QLatin1Char('0')).arg(n % 1000, 3, 10, QLatin1Char('0'));
}

void makeRegister(const QString& file, int members)
{
    // The register is built from the schema script and then filled with keys 1 to members, all
    // inside one transaction.
    DatabaseScripts::createDatabase(file, {DatabaseScripts::scriptsDir() + QStringLiteral("/schema.sql")});
    QSqlDatabase db = open(QStringLiteral("make"), file);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, NDATA, RCOM, RPROV, IND, CAP, CELL, EMAIL, "
                             "RUOLO, GRADO, PAGANTE, STATO, QUALIFICA, UFF) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int id = 1; id <= members; ++id) {
        // Two members in three are women, namely those whose id is not divisible by 3.
        const bool woman = id % 3 != 0;
        // Surnames repeat every 997 ids and birth dates every 14000 days, so both columns hold
        // many duplicates.
        const QVariantList v{id,
                             QStringLiteral("COGNOME%1").arg(id % 997),
                             woman ? QStringLiteral("ANNA") : QStringLiteral("MARIO"),
                             code(id, woman),
                             woman ? QStringLiteral("F") : QStringLiteral("M"),
                             QDate(1960, 1, 1).addDays(id % 14000),
                             QStringLiteral("TAVRENNA"),
                             QStringLiteral("QZ"),
                             QStringLiteral("VIA ROMA %1").arg(id % 200),
                             QStringLiteral("99100"),
                             QStringLiteral("3%1").arg(300000000 + id),
                             QStringLiteral("socio%1@example.org").arg(id),
                             QStringLiteral("TI"),
                             QStringLiteral("PRIMARIA"),
                             QStringLiteral("SI"),
                             QStringLiteral("I"),
                             QStringLiteral("DOCENTE SCUOLA ELEMENTARE"),
                             QStringLiteral("IST. COMPRENSIVO TAVRENNA")};
        // Values bind by position, so this list must follow the column order of the INSERT above.
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        if (!q.exec())
            die(q.lastError().text());
    }
    // This is the user that main types into the login fields each round. Without it the login
    // fails and the run stops.
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('bench', 'bench', 'A')"));
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO LISTEDES (DATA, L1DES) VALUES (CURRENT_TIMESTAMP, 'Docenti')"));
    // Keys drawn from the sequence then start at members + 1. That is the same first key the two
    // floors bind, so both sides write the same ids.
    QSqlQuery(db).exec(QStringLiteral("ALTER SEQUENCE GEN_ID_ISC RESTART WITH %1").arg(members + 1));
    db.commit();
    q.finish();
    db.close();
}

// National rows of members not yet registered.
QList<QStringList> nationalRows(int first, int count)
{
    static const QStringList qualifications{
        QStringLiteral("DOCENTE SCUOLA ELEMENTARE"), QStringLiteral("DOCENTE SCUOLA MEDIA EQUIPARATA"),
        QStringLiteral("DOCENTE ISTITUTO SUPERIORE"), QStringLiteral("SUPPLENTE SCUOLA ELEMENTARE"),
        QStringLiteral("TEMPORANEO ISTITUTO SUPERIORE"), QStringLiteral("COLLABORATORE SCOLASTICO")};
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        // main passes members + 1 as first, so for counts below 26^6 every tax code differs from
        // all registered ones and every row is a new member. Women here are the even numbers.
        const int n = first + i;
        const bool woman = n % 2 == 0;
        // The values are written under a header of NationalFile's labels, so their order must
        // follow those columns. n % 4 makes three rows in four "Sì", and the six qualifications
        // cycle with n.
        rows.append({QStringLiteral("DOCENTE"), code(n, woman), QStringLiteral("Cognome%1").arg(n % 991),
                     woman ? QStringLiteral("Giulia") : QStringLiteral("Luca"),
                     QDate(1965, 1, 1).addDays(n % 12000).toString(Qt::ISODate), QStringLiteral("SCUOLA"),
                     QStringLiteral("QZ"), QDate(2015, 9, 1).addDays(n % 3000).toString(Qt::ISODate),
                     QString::number(100000 + n), QStringLiteral("IST. COMPRENSIVO MONTEVALLE"), QStringLiteral("A022"),
                     qualifications.at(n % qualifications.size()), QStringLiteral("TESORO"),
                     n % 4 ? QStringLiteral("Sì") : QStringLiteral("No"), QStringLiteral("Montevalle"), QStringLiteral("QZ"),
                     QStringLiteral("Via Verdi"), QString::number(n % 120), QStringLiteral("99020"),
                     QStringLiteral("0999%1").arg(n % 1000000, 6, 10, QLatin1Char('0')), QStringLiteral("3%1").arg(400000000 + n),
                     QStringLiteral("nuovo%1@example.org").arg(n)});
    }
    return rows;
}

// Writes semicolon-separated UTF-8 with CRLF line ends: one header line, then one line per row. No
// field is quoted, which holds as long as no value contains a semicolon or a line break.
void writeCsv(const QString& path, const QList<QStringList>& rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        die(f.errorString());
    QStringList header;
    for (int c = 0; c < NationalFile::kColumns; ++c)
        header << NationalFile::columnLabel(c);
    f.write(header.join(QLatin1Char(';')).toUtf8() + "\r\n");
    for (const QStringList& r : rows)
        f.write(r.join(QLatin1Char(';')).toUtf8() + "\r\n");
}

// The floor of the import: the same rows, one prepared INSERT, one transaction.
double floorImport(QSqlDatabase db, const QList<QStringList>& rows, int firstKey)
{
    // Values are derived before the timer starts, so only the database work is measured. The
    // second argument, i + 1, numbers the rows from 1.
    QList<NationalFile::RowValues> values;
    for (int i = 0; i < rows.size(); ++i)
        values.append(NationalFile::rowValues(rows.at(i), i + 1, NationalFile::Use::Import));
    const QDate today = QDate::currentDate();
    return millis([&] {
        db.transaction();
        QSqlQuery q(db);
        if (!q.prepare(kInsert))
            die(q.lastError().text());
        for (int i = 0; i < values.size(); ++i) {
            // Keys follow on from the register's last key, one per row in file order.
            q.bindValue(QStringLiteral(":ID"), firstKey + i);
            // Each field binds to the placeholder of the same name with a colon in front.
            for (const auto& [field, value] : values.at(i).fields)
                q.bindValue(QLatin1Char(':') + field, value);
            // This is bound after the fields, so every row gets today's date in MODDATA2.
            q.bindValue(QStringLiteral(":MODDATA2"), today);
            if (!q.exec())
                die(q.lastError().text());
        }
        q.finish();
        db.commit();
    });
}

// The floor of the update: every column the update takes, for the same rows,
// one prepared UPDATE, one transaction.
double floorUpdate(QSqlDatabase db, const QList<QStringList>& rows, int firstKey)
{
    QList<NationalFile::RowValues> values;
    for (int i = 0; i < rows.size(); ++i)
        values.append(NationalFile::rowValues(rows.at(i), i + 1, NationalFile::Use::Update));
    const QDate today = QDate::currentDate();
    const QStringList columns{QStringLiteral("COGN"), QStringLiteral("NOME"), QStringLiteral("SESSO"), QStringLiteral("RUOLO"),
                              QStringLiteral("NDATA"), QStringLiteral("ISCDATA"), QStringLiteral("UFF"), QStringLiteral("MAT"),
                              QStringLiteral("QUALIFICA"), QStringLiteral("GRADO"), QStringLiteral("ENTE"), QStringLiteral("PAGANTE"),
                              QStringLiteral("RCOM"), QStringLiteral("RPROV"), QStringLiteral("IND"), QStringLiteral("TEL"),
                              QStringLiteral("CELL"), QStringLiteral("EMAIL")};
    // Builds "COGN = ?, NOME = ?, ..." for the 18 columns. With MODDATA2 and ID added, the
    // statement has 20 positional placeholders.
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE ISC SET %1, MODDATA2 = ? WHERE ID = ?").arg(sets.join(QStringLiteral(", ")));
    return millis([&] {
        db.transaction();
        QSqlQuery q(db);
        if (!q.prepare(sql))
            die(q.lastError().text());
        for (int i = 0; i < values.size(); ++i) {
            int k = 0;
            // Positions 0 to 17 take the columns in list order, position 18 takes the date and
            // position 19 the key.
            for (const QString& c : columns)
                q.bindValue(k++, values.at(i).value(c));
            q.bindValue(k++, today);
            // These keys were inserted by floorImport on the same floor copy earlier in the round,
            // so each UPDATE meets exactly one existing row.
            q.bindValue(k, firstKey + i);
            if (!q.exec())
                die(q.lastError().text());
        }
        q.finish();
        db.commit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose one, so the full window runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and the check below turns that into the usage
    // message.
    const int members = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
    if (members <= 0 || count <= 0) {
        std::fprintf(stderr, "usage: import_bench [members] [rows]   (e.g. import_bench 20000 5000)\n");
        return 1;
    }

    // All files live in a temporary directory that is removed when dir is destroyed at the end of
    // main.
    QTemporaryDir dir;
    const QString registerFile = dir.path() + QStringLiteral("/register.fdb");
    const QString csv = dir.path() + QStringLiteral("/nazionale.csv");
    QElapsedTimer made;
    made.start();
    makeRegister(registerFile, members);
    const QList<QStringList> rows = nationalRows(members + 1, count);
    writeCsv(csv, rows);
    std::printf("register of %d members and national file of %d rows made in %.1f s\n", members, count,
                made.elapsed() / 1000.0);

    TSettings settings(dir.path());
    // The globals Settings, dm and fMain point at these locals until they are set back to null
    // just before main returns.
    Settings = &settings;
    settings.setHost(QString());
    Tdm module;
    dm = &module;
    TfMain window;
    fMain = &window;
    Program program(&window, &module);
    ScopedResponder responder;
    // Every message box raised during the runs is answered Yes. If any box was recorded by the end
    // of a round, the benchmark stops and prints their texts.
    responder.setDefaultAnswer(QMessageBox::Yes);
    window.resize(1500, 900);
    window.show();
    ImportTab& tab = *program.importExport()->tab();
    MembersArea& area = *program.members();
    // Runs the import (false) or the update (true) on the rows the preview holds, reporting to the
    // tab's row label, memo and counter. The memo is cleared first so each run starts with an
    // empty log, and progress is finished before the count is returned.
    auto run = [&](bool update) {
        MemoProgress progress(tab.LabelCurRow, tab.MemoAggiorna, tab.LabelMemoCount);
        NationalImport command(module, progress);
        tab.MemoAggiorna->clear();
        const QList<QStringList> data = tab.dataRows();
        const int n = update ? command.updateMembers(data) : command.importMembers(data);
        progress.finish();
        return n;
    };

    // Each round on fresh copies of the register; the best of the rounds is
    // what the machine can do, not what it was busy with meanwhile.
    constexpr int kRounds = 3;
    // 1e300 means no figure yet, so the first round's figures always win std::min.
    double load = 1e300, importFloor = 1e300, import = 1e300, afterImport = 1e300;
    double updateFloor = 1e300, beforeUpdate = 1e300, update = 1e300;
    int imported = 0, updated = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString file = dir.path() + QStringLiteral("/bench%1.fdb").arg(round);
        const QString floorFile = dir.path() + QStringLiteral("/floor%1.fdb").arg(round);
        // Each round makes two copies of the untouched register: one for the floors and one the
        // program logs into. No round ever sees rows written by another.
        if (!QFile::copy(registerFile, file) || !QFile::copy(registerFile, floorFile))
            die(QStringLiteral("copy of the register failed"));
        const QString floorName = QStringLiteral("floor%1").arg(round);
        {
            QSqlDatabase floorDb = open(floorName, floorFile);
            importFloor = std::min(importFloor, floorImport(floorDb, rows, members + 1));

            // Login goes through the window's own fields and button, using the user made in
            // makeRegister. If it fails, the run stops with the texts of any boxes shown.
            settings.setDatabase(file);
            window.eUSN->setText(QStringLiteral("bench"));
            window.ePSW->setText(QStringLiteral("bench"));
            window.bAccediClick();
            if (!window.isLoggedIn())
                die(QStringLiteral("login failed: ") + responder.boxTexts().join(QLatin1Char('|')));
            // Loading the file is timed, but the figure enters neither ratio.
            load = std::min(load, millis([&] { tab.loadFile(csv); }));
            import = std::min(import, millis([&] { imported = run(false); }));
            // The member list reload and count after the import are timed apart from the import
            // itself.
            afterImport = std::min(afterImport, millis([&] {
                                       area.openMembers(MemberQueries::kDefaultSql, {}, false);
                                       area.ContaIscritti();
                                   }));
            // The update floor runs on the floor copy after its import floor, so its rows exist.
            updateFloor = std::min(updateFloor, floorUpdate(floorDb, rows, members + 1));
            beforeUpdate = std::min(beforeUpdate, millis([&] { area.openMembers(MemberQueries::kDefaultSql, {}, false); }));
            // The update takes the same preview rows, which after the import match members already
            // in the register.
            update = std::min(update, millis([&] { updated = run(true); }));
            if (!responder.boxes().isEmpty())
                die(QStringLiteral("unexpected messages: ") + responder.boxTexts().join(QLatin1Char('|')));
            // Logging out lets the next round log into its own fresh copy.
            window.bCloseConnClick();
            floorDb.close();
        }
        QSqlDatabase::removeDatabase(floorName);
    }

    std::printf("best of %d rounds, each on fresh copies of the register\n", kRounds);
    std::printf("load of the file into the preview               %9.1f ms\n", load);
    std::printf("import floor (prepared INSERT, one commit)      %9.1f ms\n", importFloor);
    std::printf("import of %d new members                      %9.1f ms   (%.2f x the floor)\n", imported, import,
                import / importFloor);
    // The "command" figure adds two minima, which may come from different rounds.
    std::printf("  + member list reloaded and counted            %9.1f ms   (command %.1f ms)\n", afterImport,
                import + afterImport);
    std::printf("update floor (prepared UPDATE, one commit)      %9.1f ms\n", updateFloor);
    std::printf("update of %d members                          %9.1f ms   (%.2f x the floor)\n", updated, update,
                update / updateFloor);
    std::printf("  + member list reloaded before                 %9.1f ms   (command %.1f ms)\n", beforeUpdate,
                beforeUpdate + update);
    // Each ratio divides a run by its floor, so an import of 2400 ms over a floor of 800 ms prints
    // "import 3.00x".
    std::printf("import %.2fx update %.2fx\n", import / importFloor, update / updateFloor);
    std::fflush(stdout);

    fMain = nullptr;
    dm = nullptr;
    Settings = nullptr;
    return 0;
}
