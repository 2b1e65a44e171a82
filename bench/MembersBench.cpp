// Timings of the member register on a large synthetic register.
//
//   members_bench 20000 100000
//
// For each number of members: a fresh database is made and filled in a child
// process, then a second child logs in to the whole program (offscreen) and
// times the default list's load against a bare fetch of the same statement,
// a search keystroke, title-click sorts and hiding and showing 3,000 selected
// members, and reports its peak memory. The load and its floors are the best
// of seven rounds taken in turn. Each measurement runs in its own
// process, so that the peak of one size does not hide the next.

#include "ProcStatus.h"
#include "main/Program.h"
#include "app/TfMain.h"
#include "data/DatabaseScripts.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberFilterPanel.h"
#include "members/MemberQueries.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "settings/TSettings.h"
#include "ui/DataGrid.h"
#include "ui/ScopedResponder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// -- memory ------------------------------------------------------------------

double mb(long kb)
{
    // Turns a kB figure from procStatusKb into megabytes, e.g. 92160 kB gives 90.0 MB; an unread
    // figure (-1) comes out as a tiny negative number.
    return kb / 1024.0;
}

// -- synthetic members -----------------------------------------------------------

// A fixed-seed generator: the same N always gives the same register.
class Synth {
public:
    // The Mersenne Twister is seeded only here and every helper below draws from it, so the
    // register depends on the exact order of draws in generate: adding or moving one draw changes
    // every later value.
    explicit Synth(quint32 seed) : m_rng(seed) {}
    // Takes the raw 32-bit value modulo n, giving 0 to n-1; n must not be zero.
    quint32 next(quint32 n) { return quint32(m_rng() % n); }
    // True for 'percent' of the hundred values 0..99, e.g. chance(8) holds when the draw is 0..7.
    bool chance(int percent) { return next(100) < quint32(percent); }
    template <class T>
    const T& pick(const QList<T>& list) { return list[int(next(quint32(list.size())))]; }
    QString digits(int n)
    {
        // Builds n decimal digits, one draw each, e.g. digits(3) may give "047".
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + next(10));
        return s;
    }
    QDate date(int fromYear, int toYear)
    {
        // Adds a day offset below the span from 1 January of fromYear to 31 December of toYear, so
        // the latest date drawn is 30 December of toYear.
        return QDate(fromYear, 1, 1).addDays(next(quint32(QDate(fromYear, 1, 1).daysTo(QDate(toYear, 12, 31)))));
    }

private:
    // Default-constructed mt19937 state, replaced by the seed in the constructor.
    std::mt19937 m_rng;
};

// Surnames in upper case; generate lowers about 4 in 100 of them, so the COGN column holds mixed
// case.
const QStringList kSurnames = [] {
    QStringList s{QStringLiteral("ROSSI"),    QStringLiteral("RUSSO"),    QStringLiteral("FERRARI"),  QStringLiteral("ESPOSITO"),
                  QStringLiteral("BIANCHI"),  QStringLiteral("ROMANO"),   QStringLiteral("COLOMBO"),  QStringLiteral("RICCI"),
                  QStringLiteral("MARINO"),   QStringLiteral("GRECO"),    QStringLiteral("BRUNO"),    QStringLiteral("GALLO"),
                  QStringLiteral("CONTI"),    QStringLiteral("DE LUCA"),  QStringLiteral("MANCINI"),  QStringLiteral("COSTA"),
                  QStringLiteral("GIORDANO"), QStringLiteral("RIZZO"),    QStringLiteral("LOMBARDI"), QStringLiteral("MORETTI"),
                  QStringLiteral("BARBIERI"), QStringLiteral("FONTANA"),  QStringLiteral("SANTORO"),  QStringLiteral("MARIANI"),
                  QStringLiteral("RINALDI"),  QStringLiteral("CARUSO"),   QStringLiteral("FERRARA"),  QStringLiteral("GALLI"),
                  QStringLiteral("MARTINI"),  QStringLiteral("LEONE"),    QStringLiteral("LONGO"),    QStringLiteral("GENTILE"),
                  QStringLiteral("MARTINELLI"), QStringLiteral("VITALE"), QStringLiteral("LOMBARDO"), QStringLiteral("SERRA"),
                  QStringLiteral("COPPOLA"),  QStringLiteral("DE SANTIS"), QStringLiteral("D'ANGELO"), QStringLiteral("MARCHETTI"),
                  QStringLiteral("PARISI"),   QStringLiteral("VILLA"),    QStringLiteral("CONTE"),    QStringLiteral("FERRI"),
                  QStringLiteral("FABBRI"),   QStringLiteral("BIANCO"),   QStringLiteral("MARINI"),   QStringLiteral("GRASSO"),
                  QStringLiteral("VALENTINI"), QStringLiteral("MESSINA"), QStringLiteral("SALA"),     QStringLiteral("DE ANGELIS"),
                  QStringLiteral("GATTI"),    QStringLiteral("PELLEGRINI"), QStringLiteral("PALUMBO"), QStringLiteral("SANNA"),
                  QStringLiteral("FARINA"),   QStringLiteral("RIZZI"),    QStringLiteral("MONTI"),    QStringLiteral("CATTANEO"),
                  QStringLiteral("MORELLI"),  QStringLiteral("AMATO"),    QStringLiteral("SILVESTRI"), QStringLiteral("MAZZA"),
                  QStringLiteral("TESTA"),    QStringLiteral("GRIECO"),   QStringLiteral("PELLEGRINO"), QStringLiteral("CARBONE"),
                  QStringLiteral("GIULIANI"), QStringLiteral("BENEDETTI"), QStringLiteral("BARONE"),  QStringLiteral("ROSSETTI"),
                  QStringLiteral("CAPUTO"),   QStringLiteral("MONTANARI"), QStringLiteral("GUERRA"),  QStringLiteral("PALMIERI"),
                  QStringLiteral("BERNARDI"), QStringLiteral("MARTINO"),  QStringLiteral("FIORE"),    QStringLiteral("DE ROSA"),
                  QStringLiteral("FERRETTI"), QStringLiteral("BELLINI"),  QStringLiteral("BASILE"),   QStringLiteral("RIVA"),
                  QStringLiteral("DONATI"),   QStringLiteral("PIRAS"),    QStringLiteral("VITALI"),   QStringLiteral("BATTAGLIA"),
                  QStringLiteral("SARTORI"),  QStringLiteral("NERI"),     QStringLiteral("COSTANTINI"), QStringLiteral("MILANI"),
                  QStringLiteral("PAGANO"),   QStringLiteral("RUGGIERO"), QStringLiteral("SORRENTINO"), QStringLiteral("D'AMICO")};
    // Built once at static initialisation, before main runs.
    return s;
}();
// Several names end in an accented letter, so the register holds non-ASCII text.
const QStringList kNames{QStringLiteral("MARIO"),  QStringLiteral("GIUSEPPE"), QStringLiteral("ANNA"),     QStringLiteral("MARIA"),
                         QStringLiteral("LUCA"),   QStringLiteral("GIULIA"),   QStringLiteral("FRANCESCA"), QStringLiteral("ANDREA"),
                         QStringLiteral("MARCO"),  QStringLiteral("SARA"),     QStringLiteral("PAOLA"),    QStringLiteral("ROBERTO"),
                         QStringLiteral("ELENA"),  QStringLiteral("STEFANO"),  QStringLiteral("CHIARA"),   QStringLiteral("ALESSANDRO"),
                         QStringLiteral("LAURA"),  QStringLiteral("DAVIDE"),   QStringLiteral("SILVIA"),   QStringLiteral("NICCOLÒ"),
                         QStringLiteral("MARTA"),  QStringLiteral("PIETRO"),   QStringLiteral("VALERIA"),  QStringLiteral("FABIO"),
                         QStringLiteral("CRISTINA"), QStringLiteral("SIMONE"), QStringLiteral("ROBERTA"),  QStringLiteral("MATTEO"),
                         QStringLiteral("MONICA"), QStringLiteral("ANTONIO")};
// Used for NCOM and for the residence town, which also fills COMUNE and the UFF text.
const QStringList kTowns{QStringLiteral("TAVRENNA"),   QStringLiteral("MONTEVALLE"),  QStringLiteral("BORGO SANT'ELIA"),
                         QStringLiteral("CÀ DEL BOSCO"), QStringLiteral("SAN FELICE DEL LAGO"), QStringLiteral("ROMA"),
                         QStringLiteral("MILANO"),     QStringLiteral("NAPOLI"),      QStringLiteral("TORINO"),
                         QStringLiteral("PALERMO"),    QStringLiteral("BARI"),        QStringLiteral("FIRENZE"),
                         QStringLiteral("BOLOGNA"),    QStringLiteral("GENOVA"),      QStringLiteral("VENEZIA"),
                         QStringLiteral("LECCE"),      QStringLiteral("CASTRO"),      QStringLiteral("FORLÌ")};
// Each row draws NPROV and RPROV from this list independently.
const QStringList kProvinces{QStringLiteral("QZ"), QStringLiteral("RM"), QStringLiteral("MI"), QStringLiteral("NA"),
                             QStringLiteral("TO"), QStringLiteral("PA"), QStringLiteral("BA"), QStringLiteral("FI")};
const QStringList kStreets{QStringLiteral("VIA ROMA"),       QStringLiteral("VIA GARIBALDI"), QStringLiteral("VIA MAZZINI"),
                           QStringLiteral("CORSO ITALIA"),   QStringLiteral("VIA VERDI"),     QStringLiteral("VIALE EUROPA"),
                           QStringLiteral("PIAZZA DEL DUOMO"), QStringLiteral("VIA DEI MILLE"), QStringLiteral("VIA DEL LAGO")};
// Gives 63 schools: "IC TAVRENNA 1" to "IC TAVRENNA 60", then three others.
const QStringList kSchools = [] {
    QStringList s;
    for (int i = 1; i <= 60; ++i)
        s << QStringLiteral("IC TAVRENNA %1").arg(i);
    s << QStringLiteral("LICEO GALILEI") << QStringLiteral("ITIS FERMI") << QStringLiteral("CPIA TAVRENNA");
    return s;
}();
// Each row draws one of these for QUALIFICA.
const QStringList kQualifications{QStringLiteral("DOCENTE SCUOLA ELEMENTARE"), QStringLiteral("DOCENTE SCUOLA MEDIA EQUIPARATA"),
                                  QStringLiteral("DOCENTE ISTITUTO SUPERIORE"), QStringLiteral("DOCENTE SCUOLA INFANZIA"),
                                  QStringLiteral("COLLABORATORE SCOLASTICO"),   QStringLiteral("SUPPLENTE ISTITUTO SUPERIORE")};

// Keeps the school grade and its codes together, so GRADO, CODMAT, MAT and DENSIDI of one row
// always agree.
struct Grade {
    QString grado, codmat, mat;
};
// INFANZIA and PRIMARIA share the same code for codmat and mat; the two secondary grades differ.
const QList<Grade> kGrades{{QStringLiteral("INFANZIA"), QStringLiteral("AAAA"), QStringLiteral("AAAA")},
                           {QStringLiteral("PRIMARIA"), QStringLiteral("EEEE"), QStringLiteral("EEEE")},
                           {QStringLiteral("SECONDARIA I GRADO"), QStringLiteral("MMMM"), QStringLiteral("A022")},
                           {QStringLiteral("SECONDARIA II GRADO"), QStringLiteral("SSSS"), QStringLiteral("A027")}};

// A QString-typed QVariant built with no value, bound wherever a text column is left empty in a
// share of the rows.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The same for date columns (MODDATA, MODDATA2).
QVariant nullDate()
{
    return QVariant(QMetaType::fromType<QDate>());
}

// Runs in the --generate child; returns 0 on success and 2 on a failed transaction or insert,
// which runChild passes on as the exit code.
int generate(int n, const QString& file)
{
    // The database is created from the schema script before any connection is made.
    DatabaseScripts::createDatabase(file, {DatabaseScripts::scriptsDir() + QStringLiteral("/schema.sql")});
    Tdm module;
    // dm is the global data module that connectServer and the rest of the program reach; it is
    // cleared again at the end of the function.
    dm = &module;
    ConnectionParams params;
    params.database = file;
    module.connectServer(params);
    QSqlDatabase db = module.conn();
    QElapsedTimer t;
    // The timer covers only the inserts and the commit, not creating the file.
    t.start();
    // All n inserts go into one transaction, committed only after the last row.
    if (!db.transaction())
        return 2;
    QSqlQuery q(db);
    // Prepared once and executed n times; the 46 placeholders are bound by position, so the order
    // of values pushed into v must follow this column list.
    q.prepare(QStringLiteral(
        "INSERT INTO ISC (COGN, NOME, CF, SESSO, NDATA, NCOM, NPROV, IND, RCOM, CAP, RPROV, TEL, CELL, EMAIL, CODMAT, "
        "RUOLO, ENTE, ISCDATA, MODDATA, MODDATA2, SEDE, NOTE, SETTORE, PROV, STATO, USN, PSW, ABI, COMUNE, L1, L2, L3, "
        "L4, L5, L6, L7, L8, UFF, NUM, MAT, QUALIFICA, DENSIDI, GRADO, PAGANTE, NAS, ID) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Fixed seed: the same n always gives the same register, row for row.
    Synth r(20240901);
    // IDs run from 1 to n, also written into NUM and into the e-mail address.
    for (int id = 1; id <= n; ++id) {
        // Filled fresh for each member in column order, from COGN to ID.
        QVariantList v;
        const QString surname = r.pick(kSurnames), name = r.pick(kNames);
        // About 8 in 100 members are ATA: they get role and CODMAT "ATA" and an empty GRADO.
        const bool ata = r.chance(8);
        const Grade& g = r.pick(kGrades);
        // "TI" stands twice among five, so about 2 in 5 non-ATA members are TI.
        const QString role = ata ? QStringLiteral("ATA")
                                 : QStringList{QStringLiteral("TI"), QStringLiteral("TI"), QStringLiteral("TD"),
                                               QStringLiteral("NT"), QStringLiteral("FM")}[int(r.next(5))];
        // Drawn once and reused for RCOM, COMUNE and the UFF text, so these three agree within a
        // row.
        const QString town = r.pick(kTowns);
        // The CF is three letters of the surname and of the name, then digits and fixed letters,
        // e.g. ROSSI MARIO gives "ROSMAR12A34H567X"; ENTE is empty for roles NT and FM.
        v << (r.chance(4) ? surname.toLower() : surname) << name
          << surname.left(3) + name.left(3) + r.digits(2) + QStringLiteral("A") + r.digits(2) + QStringLiteral("H")
                 + r.digits(3) + QStringLiteral("X")
          << (r.chance(55) ? QStringLiteral("F") : QStringLiteral("M")) << r.date(1955, 2000) << r.pick(kTowns)
          << r.pick(kProvinces) << r.pick(kStreets) + QLatin1Char(' ') + QString::number(1 + r.next(200)) << town
          << (r.chance(3) ? r.digits(4) : QStringLiteral("99") + r.digits(3)) << r.pick(kProvinces)
          << (r.chance(50) ? QVariant(QStringLiteral("0999") + r.digits(6)) : nullText())
          << (r.chance(80) ? QVariant(QStringLiteral("3") + r.digits(9)) : nullText())
          << (r.chance(90) ? QVariant(name.toLower() + QLatin1Char('.') + surname.toLower().remove(QLatin1Char(' '))
                                      + QString::number(id) + QStringLiteral("@example.org"))
                           : nullText())
          << (ata ? QStringLiteral("ATA") : g.codmat) << role
          << (role == QLatin1String("NT") || role == QLatin1String("FM") ? nullText() : QVariant(QStringLiteral("TESORO")))
          << r.date(1985, 2024) << (r.chance(20) ? QVariant(r.date(2020, 2025)) : nullDate())
          << (r.chance(85) ? QVariant(r.date(2018, 2025)) : nullDate())
          << (r.chance(90) ? QVariant(r.pick(kSchools)) : nullText())
          << (r.chance(10) ? QVariant(QStringLiteral("Nota sul socio numero %1").arg(id)) : nullText())
          << QStringLiteral("FOLVA") << QStringLiteral("QK")
          << QStringList{QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("I"),
                         QStringLiteral("F"), QStringLiteral("Q"), QStringLiteral("X"), QStringLiteral("D")}[int(r.next(8))];
        // About 70 in 100 members get USN and PSW; the others get empty ones.
        const bool credentials = r.chance(70);
        // USN is the ID padded to 8 digits, e.g. 42 gives "00000042"; PSW comes from the ID in 64
        // bits and modulo 10^8, e.g. ID 1 gives 7932, written "00007932".
        v << (credentials ? QVariant(QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'))) : nullText())
          << (credentials ? QVariant(QStringLiteral("%1").arg((qint64(id) * 7919 + 13) % 100000000, 8, 10, QLatin1Char('0')))
                          : nullText())
          << QStringLiteral("SI") << town;
        // Eight columns L1..L8, each "SI" for about 20 in 100 members, otherwise empty.
        for (int k = 0; k < 8; ++k)
            v << (r.chance(20) ? QVariant(QStringLiteral("SI")) : nullText());
        // NUM is the ID padded to 6 digits, e.g. 42 gives "000042"; PAGANTE is "SI" for about 70
        // in 100 and NAS is "N" for about 3 in 100.
        v << QStringLiteral("IST. COMPRENSIVO ") + town << QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')) << g.mat
          << r.pick(kQualifications) << g.mat + QStringLiteral(" DESCRIZIONE DELLA CLASSE DI CONCORSO")
          << (ata ? nullText() : QVariant(g.grado)) << (r.chance(70) ? QStringLiteral("SI") : QStringLiteral("NO"))
          << (r.chance(3) ? QVariant(QStringLiteral("N")) : nullText()) << id;
        // Binds by index 0..45 in the order v was filled.
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        // The first failed insert stops generation with exit code 2; no later row is attempted.
        if (!q.exec()) {
            std::fprintf(stderr, "insert %d: %s\n", id, qPrintable(q.lastError().text()));
            return 2;
        }
    }
    // The 'bench' user is the one measure logs in with; its password is also 'bench'.
    QSqlQuery u(db);
    u.exec(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('bench', 'bench', 'A')"));
    // One row of descriptions for the lists, with the first list named.
    u.exec(QStringLiteral("INSERT INTO LISTEDES (DATA, L1DES) VALUES (CURRENT_TIMESTAMP, 'Docenti')"));
    // Everything inserted above becomes visible to the measuring child only from here.
    db.commit();
    std::printf("  database of %d members made in %.1f s\n", n, t.elapsed() / 1000.0);
    // Disconnects before the process exits, so the file is free for the --measure child.
    module.disconnectServer();
    dm = nullptr;
    return 0;
}

// -- measurements ---------------------------------------------------------------------

double millis(const std::function<void()>& action)
{
    // Uses nanoseconds so that fast steps still give fractional milliseconds.
    QElapsedTimer t;
    t.start();
    action();
    return t.nsecsElapsed() / 1e6;
}

// The best of a few runs: what the machine can do, not what it was busy with.
double best(int runs, const std::function<void()>& action)
{
    // Starts above any real time, so the first run always replaces it; with runs of 0 it stays
    // 1e300.
    double m = 1e300;
    for (int i = 0; i < runs; ++i)
        m = std::min(m, millis(action));
    return m;
}

// The floor through Firebird's own client library: the same statement, on
// the same attachment, prepared, executed and fetched forward-only into the
// client's buffers, nothing kept.
double clientFetch(const QSqlDatabase& db, const QString& sql)
{
    // The Qt Firebird driver exposes its attachment through handle(); reusing it keeps the floor
    // on the same connection as the loads it is compared with.
    const QVariant h = db.driver()->handle();
    isc_db_handle attachment = *static_cast<const isc_db_handle*>(h.constData());
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // A read-only, read-committed, no-wait transaction, so the floor takes no locks and waits for
    // none.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    QElapsedTimer t;
    t.start();
    // The timer covers starting the transaction and allocating the statement too, as a fetch
    // through the driver also has them.
    if (isc_start_transaction(status, &tr, 1, &attachment, short(sizeof tpb), tpb)
        || isc_dsql_allocate_statement(status, &attachment, &stmt)) {
        std::fprintf(stderr, "client fetch: no transaction or statement\n");
        return 1e300;
    }
    // A one-column descriptor for the first prepare, which only learns the number of output
    // columns in sqld.
    std::vector<char> da(XSQLDA_LENGTH(1));
    auto* sqlda = reinterpret_cast<XSQLDA*>(da.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = 1;
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, sqlda);
    const short n = sqlda->sqld;
    // The descriptor is then rebuilt with room for all n columns and described again to learn each
    // column's type and length.
    da.assign(XSQLDA_LENGTH(n), 0);
    sqlda = reinterpret_cast<XSQLDA*>(da.data());
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = n;
    isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, sqlda);
    std::vector<std::vector<char>> buffers(static_cast<std::size_t>(n));
    std::vector<short> nulls(static_cast<std::size_t>(n));
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = sqlda->sqlvar[i];
        // Each buffer gets a few bytes beyond sqllen, since a VARCHAR's data carries a two-byte
        // length before its text.
        buffers[std::size_t(i)].resize(std::size_t(v.sqllen) + 8);
        v.sqldata = buffers[std::size_t(i)].data();
        // Every column gets its own null indicator, written by each fetch.
        v.sqlind = &nulls[std::size_t(i)];
    }
    isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, nullptr);
    long rows = 0;
    // isc_dsql_fetch returns 0 for each row it delivers; values land in the buffers and are
    // overwritten by the next row.
    while (isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, sqlda) == 0)
        ++rows;
    // Drop frees the statement; the commit ends the read-only transaction.
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    const double ms = t.nsecsElapsed() / 1e6;
    // A run that delivered no rows returns 1e300, so the minimum over the rounds never takes it as
    // the floor.
    return rows > 0 ? ms : 1e300;
}

void settle()
{
    // Runs pending events, such as layout and painting, so that a timed step includes the work it
    // queues.
    QCoreApplication::processEvents();
}

// Runs in the --measure child: sets up the whole program offscreen against the given file, takes
// each measurement and prints the report; returns 2 if the login fails.
int measure(int n, const QString& file)
{
    // Settings live in a temporary folder, deleted with it at the end of the function.
    QTemporaryDir folder;
    TSettings settings(folder.path());
    // Settings, dm and fMain are globals the program reads; each is pointed at a local here and
    // set back to null at the end, before the locals die.
    Settings = &settings;
    settings.setHost(QString());
    settings.setDatabase(file);
    Tdm module;
    dm = &module;
    TfMain window;
    fMain = &window;
    Program program(&window, &module);
    ScopedResponder responder;
    window.resize(1500, 900);
    window.show();
    settle();
    // The peak before any data is loaded: the program and its window alone.
    const long before = procStatusKb("VmHWM");
    // What the engine and the driver alone take for one fetch of the default
    // list (the part of the peak that is not the program's).
    {
        ConnectionParams params;
        params.database = file;
        // A separate connection just for this fetch, closed again before the login opens the
        // program's own.
        module.connectServer(params);
        QSqlQuery q(module.conn());
        q.setForwardOnly(true);
        q.exec(MemberQueries::kDefaultSql);
        const int columns = q.record().count();
        // Every value of every row is read, so the engine and driver do their full work for one
        // fetch.
        while (q.next())
            for (int c = 0; c < columns; ++c)
                (void)q.value(c);
        q.finish();
        module.disconnectServer();
    }
    // The peak after the bare fetch; the difference from before is what engine and driver take.
    const long engine = procStatusKb("VmHWM");
    if (qEnvironmentVariableIsSet("FOLVA_BENCH_TRACE"))
        std::printf("  [trace] rss %.1f MB after the bare fetch\n", mb(procStatusKb("VmRSS")));

    window.eUSN->setText(QStringLiteral("bench"));
    window.ePSW->setText(QStringLiteral("bench"));
    // The login click is timed together with the events it sets off.
    const double login = millis([&] {
        window.bAccedi->click();
        settle();
    });
    // Without a login there is no member list to measure, so the child gives up with code 2.
    if (!window.isLoggedIn()) {
        std::fprintf(stderr, "login failed\n");
        return 2;
    }
    MembersArea& area = *program.members();
    MembersTable& table = *area.table();
    Dataset& isc = *module.ISC;
    // How many members the default list holds right after the login.
    const int shown = isc.recordCount();
    if (qEnvironmentVariableIsSet("FOLVA_BENCH_TRACE"))
        std::printf("  [trace] after login: rss %.1f MB, hwm %.1f MB\n", mb(procStatusKb("VmRSS")), mb(procStatusKb("VmHWM")));

    // The default list: the member list against a bare fetch that keeps nothing.
    const QString sql = MemberQueries::kDefaultSql;
    // The three are taken in turn, and each figure is the best of its
    // rounds: on a shared machine the same fetch may take up to twice as long
    // for a few seconds at a time, and three rounds did not always find a
    // quiet moment for each of the three.
    constexpr int kRounds = 7;
    // Each figure starts at 1e300 and keeps the lowest of the seven rounds.
    double fetch = 1e300, load = 1e300, client = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        // The floor, the load and the Qt fetch are taken one after another in each round, so a
        // busy spell of the machine weighs on all three alike.
        const double floorMs = clientFetch(module.conn(), sql);
        // The member list's own load of the default statement.
        const double loadMs = millis([&] { isc.open(sql); });
        if (qEnvironmentVariableIsSet("FOLVA_BENCH_TRACE"))
            std::printf("  [trace] round %d: floor %.1f ms, load %.1f ms (%.2f x)\n", i + 1, floorMs, loadMs,
                        loadMs / floorMs);
        client = std::min(client, floorMs);
        load = std::min(load, loadMs);
        // The Qt forward-only fetch reads every value and keeps none of them, like the bare fetch
        // above.
        fetch = std::min(fetch, millis([&] {
                             QSqlQuery q(module.conn());
                             q.setForwardOnly(true);
                             q.exec(sql);
                             const int columns = q.record().count();
                             while (q.next())
                                 for (int c = 0; c < columns; ++c)
                                     (void)q.value(c);
                         }));
    }
    const bool trace = qEnvironmentVariableIsSet("FOLVA_BENCH_TRACE");
    auto traceMemory = [&](const char* step) {
        if (trace)
            std::printf("  [trace] after %s: rss %.1f MB, hwm %.1f MB\n", step, mb(procStatusKb("VmRSS")),
                        mb(procStatusKb("VmHWM")));
    };
    traceMemory("the loads");
    // Best of three clicks of the first radio button, which the report calls TUTTI.
    const double radio = best(3, [&] {
        area.searchBar()->Radio[0]->click();
        settle();
    });

    // Search keystrokes on the surname, one more letter each time.
    const QStringList typed{QStringLiteral("M"), QStringLiteral("MA"), QStringLiteral("MAR")};
    // One time per entry of typed, in order, so keys[0..2] are the three keystrokes.
    QList<double> keys;
    for (const QString& t : typed)
        keys << millis([&] {
            // Sets the text and calls the key-up handler directly, as a keystroke in the search
            // box would.
            area.searchBar()->eCercaIscritto->setText(t);
            area.searchBar()->eCercaIscrittoKeyUp();
            settle();
        });
    // The member count left after the last keystroke, "MAR".
    const int found = isc.recordCount();
    if (qEnvironmentVariableIsSet("FOLVA_BENCH_TRACE")) {
        // Where a keystroke's time goes: the handler, then the painting.
        for (const QString& t : {QStringLiteral("MA"), QStringLiteral("MAR")}) {
            // Trace only: the handler without events, then the events alone, then the filter set
            // on the dataset without the search bar.
            const double handler = millis([&] {
                area.searchBar()->eCercaIscritto->setText(t);
                area.searchBar()->eCercaIscrittoKeyUp();
            });
            const double paint = millis([&] { settle(); });
            const double filterOnly = millis([&] {
                isc.setFilter(MemberQueries::searchPredicate(isc.fieldIndex(QStringLiteral("COGN")),
                                                             MemberQueries::Match::UpperOrLower, t));
            });
            std::printf("  [trace] keystroke %s: handler %.1f ms, paint %.1f ms, filter alone %.1f ms\n", qPrintable(t),
                        handler, paint, filterOnly);
        }
    }
    // Emptying the search text is timed on its own and not counted among the keystrokes.
    const double clear = millis([&] {
        area.searchBar()->eCercaIscritto->clear();
        area.searchBar()->eCercaIscrittoKeyUp();
        settle();
    });
    // The slowest of the three keystrokes is the one held against the target.
    double keyWorst = *std::max_element(keys.begin(), keys.end());

    // Title clicks: a text column in no particular order, then a date column.
    auto sortOn = [&](const char* field) {
        // Each title click is timed with the events it queues, so repainting the grid is included.
        return millis([&] {
            table.DBGridISCTitleClick(MemberQueries::gridColumn(QString::fromLatin1(field)));
            settle();
        });
    };
    traceMemory("the keystrokes");
    // The columns are clicked in the order RCOM, NDATA, COGN, so each click sorts the list the
    // previous one left.
    const double sortText = sortOn("RCOM");
    const double sortDate = sortOn("NDATA");
    const double sortName = sortOn("COGN");

    // Hide 3,000 selected members, then show them again from "NASCOSTI".
    const int pick = std::min(3000, isc.recordCount());
    // Selects whole rows, from the first to the last column, adding them to what is already
    // selected.
    auto selectRows = [&](const QList<int>& rows) {
        QItemSelection sel;
        QAbstractItemModel* m = table.DBGridISC->model();
        for (int r : rows)
            sel.select(m->index(r, 0), m->index(r, m->columnCount() - 1));
        table.DBGridISC->selectionModel()->select(sel, QItemSelectionModel::Select);
    };
    QList<int> rows;
    // Rows spread evenly over the list, e.g. 3,000 of 20,000 gives rows 0, 6, 13 and so on; the
    // product is taken in 64 bits.
    for (int i = 0; i < pick; ++i)
        rows << int(qint64(i) * isc.recordCount() / pick);
    // The keys are read before the hide, since afterwards these rows are gone from the list.
    const QVariantList hiddenKeys = isc.keysOf(rows);
    selectRows(rows);
    const double hide = millis([&] {
        table.NascondiIscrittiSelezionati();
        settle();
    });
    // How many members the list shows after the hide.
    const int afterHide = isc.recordCount();
    traceMemory("the sorts and the hide");
    area.filterPanel()->preparePopMenu();
    // Item 14 of the filter panel's menu switches the list to the hidden members.
    area.filterPanel()->item(14)->trigger();   // NASCOSTI
    settle();
    // Maps each member ID to its row in the list of hidden members, so the same 3,000 can be
    // selected again there.
    QHash<qint64, int> rowOf;
    for (int r = 0; r < isc.recordCount(); ++r)
        rowOf.insert(isc.valueAt(r, QStringLiteral("ID")).toLongLong(), r);
    QList<int> again;
    for (const QVariant& k : hiddenKeys)
        again << rowOf.value(k.toLongLong(), -1);
    again.removeAll(-1);
    selectRows(again);
    const double show = millis([&] {
        table.MostraIscrittiSelezionati();
        settle();
    });
    // The peak across the whole child, from the window's first display to the last measurement.
    const long peak = procStatusKb("VmHWM");

    std::printf("  members %d, shown by the default list %d\n", n, shown);
    std::printf("  login (all datasets, counters, grid)     %9.1f ms\n", login);
    std::printf("  C-client forward-only fetch (floor)      %9.1f ms\n", client);
    std::printf("  Qt-driver forward-only fetch             %9.1f ms   (%.2f x the floor)\n", fetch, fetch / client);
    std::printf("  load into the member list                %9.1f ms   (%.2f x the floor)\n", load, load / client);
    std::printf("  radio TUTTI (load, count, fit, paint)    %9.1f ms\n", radio);
    std::printf("  search keystrokes M / MA / MAR           %6.1f / %.1f / %.1f ms   (worst %.1f ms, %d found)\n", keys[0],
                keys[1], keys[2], keyWorst, found);
    std::printf("  search text emptied                      %9.1f ms\n", clear);
    std::printf("  title click: RCOM / NDATA / COGN         %6.1f / %.1f / %.1f ms\n", sortText, sortDate, sortName);
    std::printf("  hide %d selected (update, reload, count) %9.1f ms   (%d left shown)\n", pick, hide, afterHide);
    std::printf("  show %d selected from NASCOSTI           %9.1f ms\n", int(again.size()), show);
    std::printf("  peak memory (VmHWM)                      %9.1f MB   (%.1f MB before the login, %.1f MB after a bare "
                "fetch)\n",
                mb(peak), mb(before), mb(engine));
    // The targets: the load within 1.10 times the C-client floor; a
    // keystroke within 12 ms and a title click within 30 ms; the peak under
    // 90 MB at 20,000 members and 150 MB at 100,000.
    const double sortWorst = std::max({sortText, sortDate, sortName});
    // The limit depends on the size, e.g. 50,000 members are held to 150 MB.
    const double peakLimit = n <= 20000 ? 90.0 : 150.0;
    auto verdict = [](bool ok) { return ok ? "met" : "MISSED"; };
    std::printf("  targets: load %s, keystroke %s, sort %s, peak %s\n", verdict(load <= 1.10 * client),
                verdict(keyWorst <= 12.0), verdict(sortWorst <= 30.0), verdict(mb(peak) <= peakLimit));
    // The summary line; with the sizes sorted, the last such line belongs to the largest register.
    std::printf("load %.2fx keystroke %.1f ms sort %.1f ms peak %.1f MB\n", load / client, keyWorst, sortWorst, mb(peak));
    std::fflush(stdout);

    // The connection is closed through the window before the globals are cleared and the locals
    // destroyed.
    window.bCloseConn->click();
    fMain = nullptr;
    dm = nullptr;
    Settings = nullptr;
    return 0;
}

// Runs this same program with args, waiting without a time limit; its output goes straight to this
// process's output.
int runChild(const QString& self, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(self, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1))
        return 2;
    // A crash gives 2, like a failed start; otherwise the child's own exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a platform set, Qt runs offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();

    // The two flags pick a child's role; generating needs no widgets, measuring needs a
    // QApplication.
    if (args.value(0) == QLatin1String("--generate")) {
        QCoreApplication app(argc, argv);
        return generate(args.value(1).toInt(), args.value(2));
    }
    if (args.value(0) == QLatin1String("--measure")) {
        QApplication app(argc, argv);
        return measure(args.value(1).toInt(), args.value(2));
    }

    QCoreApplication app(argc, argv);
    QList<int> sizes;
    // Only positive integers count as sizes; any other argument is skipped.
    for (const QString& a : args)
        if (a.toInt() > 0)
            sizes << a.toInt();
    std::sort(sizes.begin(), sizes.end());   // the summary line of the largest comes last
    if (sizes.isEmpty()) {
        std::fprintf(stderr, "usage: members_bench N [N...]   (e.g. members_bench 20000 100000)\n");
        return 1;
    }
    // Each size runs as two children of this executable, so each measurement starts in a fresh
    // process.
    const QString self = QCoreApplication::applicationFilePath();
    for (int n : sizes) {
        // One temporary folder per size, removed with the database in it once both children are
        // done.
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/bench.fdb");
        std::printf("N = %d\n", n);
        // Flushed so the "N =" header comes before anything the children print.
        std::fflush(stdout);
        // The measure child runs only after the generate child succeeded; any failure ends the
        // whole run with 2.
        if (runChild(self, {QStringLiteral("--generate"), QString::number(n), file}) != 0
            || runChild(self, {QStringLiteral("--measure"), QString::number(n), file}) != 0)
            return 2;
    }
    return 0;
}
