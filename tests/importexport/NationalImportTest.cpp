// The national-database import and update against a real database made from
// the project's schema and test fixture (13 members, member 12 hidden).
#include "support/TextPrinting.h"
#include "support/DataModuleTest.h"
#include "support/NationalRow.h"

#include "data/Errors.h"
#include "importexport/NationalFile.h"
#include "importexport/NationalImport.h"
#include "members/MemberQueries.h"
#include "members/MemberRules.h"
#include "ui/ScopedResponder.h"

#include <QDate>

using namespace NationalFile;

namespace {

// Small batches, so that a failure halfway shows which batches stay.
constexpr int kBatch = 500;

// Records what the import or update reports, in place of the tab's widgets: the last row count it
// reached and every memo line in order.
class Recorder : public ImportProgress {
public:
    // Only the latest count is kept; the tests compare it with the number of rows, or list
    // records, processed.
    void reached(int n) override { last = n; }
    // Lines from successive reports are appended, so the full run stays in order.
    void report(const QStringList& l) override { lines += l; }
    // Keeps only the lines of members that were inserted ("+ ") or updated ("* "), and drops the
    // "! " notes and rejections.
    QStringList memberLines() const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(QLatin1String("+ ")) || l.startsWith(QLatin1String("* ")))
                out << l;
        return out;
    }
    int last = 0;
    QStringList lines;
};

// Member 1 of the fixture exactly as stored: an update finds nothing to change.
QStringList rossiAsStored()
{
    // Every updatable column matches member 1's stored values, so an update that compares before
    // writing finds nothing to change.
    return national(QStringLiteral("RSSMRA70C15H501K"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"),
                    {{DataNascita, "1970-03-15"}, {DataIscrizione, "2015-09-01"}, {NumeroIscrizione, "000101"},
                     {Ufficio, "IST. COMPRENSIVO TAVRENNA PRIMO"}, {Materia, "EEEE"}, {Qualifica, "DOCENTE SCUOLA ELEMENTARE"},
                     {EntePagante, "TESORO"}, {Pagante, QString::fromUtf8("Sì")}, {ComuneResidenza, "TAVRENNA"},
                     {ProvinciaResidenza, "QZ"}, {Indirizzo, "VIA ROMA"}, {Civico, "1"}, {Cap, "99100"},
                     {Telefono, "0999123456"}, {Cellulare, "3001234567"}, {Email, "mario.rossi@example.org"}});
}

class NationalImportTest : public DataModuleTest {
protected:
    // Each test gets a database built from the schema and then the fixture data.
    NationalImportTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")}) {}

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The member rules are installed on the module before every test, so imports and updates
        // run with them in place.
        rules = std::make_unique<MemberRules>(nullptr, module.get());
        rules->install();
    }
    void TearDown() override
    {
        // The rules are released before the base class tears down, the reverse of the order in
        // SetUp.
        rules.reset();
        DataModuleTest::TearDown();
    }

    int importRows(const QList<QStringList>& rows)
    {
        // A new command for each run, working on the shared module and Recorder, with the small
        // batch size.
        NationalImport command(*module, progress, kBatch);
        return command.importMembers(rows);
    }
    int updateRows(const QList<QStringList>& rows)
    {
        // The update works on the records of the open members list, so the list is opened with its
        // default query if a test has not already opened or filtered it.
        if (!module->ISC->isActive())
            module->ISC->open(MemberQueries::kDefaultSql);
        NationalImport command(*module, progress, kBatch);
        return command.updateMembers(rows);
    }
    QString text(const QString& sql, const QVariantList& params = {})
    {
        const QVariant v = readBack(sql, params);
        // A NULL reads back as "<null>", so it can be told apart from an empty string.
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // Many members (keys 5000 up, surnames MASSA0000...) and a file that
    // changes every one's e-mail address.
    QList<QStringList> manyMembers(int n)
    {
        // The inserts are committed before any command runs, so the command sees these members as
        // already stored.
        Transaction tx(QLatin1String(Tdm::kConn));
        QSqlQuery q(module->conn());
        // Every inserted member shares the first name, the sex F and the same old e-mail address;
        // only the key, surname and tax code differ.
        q.prepare(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME, CF, SESSO, EMAIL) VALUES (?, ?, 'ANNA', ?, 'F', 'vecchio@example.org')"));
        QList<QStringList> rows;
        for (int i = 0; i < n; ++i) {
            // With i = 7 the surname is MASSA0007 and the code is ZZZ00007A41H501X, sixteen
            // characters, so the code passes the plausibility check.
            const QString surname = QStringLiteral("MASSA%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString code = QStringLiteral("ZZZ%1A41H501X").arg(i, 5, 10, QLatin1Char('0'));
            q.bindValue(0, 5000 + i);
            q.bindValue(1, surname);
            q.bindValue(2, code);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            rows << national(code, surname, QStringLiteral("ANNA"), {{Email, QStringLiteral("nuovo%1@example.org").arg(i)}});
        }
        // The statement is finished before the commit.
        q.finish();
        tx.commit();
        return rows;
    }

    std::unique_ptr<MemberRules> rules;
    ScopedResponder responder;
    Recorder progress;
};

TEST_F(NationalImportTest, ImportStoresNewMembersOnceAndLeavesRegisteredOnesAlone)
{
    const QString newCode = QStringLiteral("BNCGLI80A41H501Z");
    // Eight rows, one for each case: a new member with every column, a registered code written in
    // lower case with spaces, a hidden member, a blank code, an implausible code, a repeated code,
    // a surname that is too long, and an unreadable date.
    const QList<QStringList> rows{
        national(QStringLiteral(" bncgli80a41h501z "), QStringLiteral("Bianco"), QString::fromUtf8("Giulìa"),
                 {{DataNascita, "1980-01-01"}, {DataIscrizione, "01/09/2020"}, {NumeroIscrizione, "N1"},
                  {Ufficio, "IC MONTEVALLE"}, {Materia, "A022"}, {Qualifica, "SUPPLENTE SCUOLA MEDIA"},
                  {EntePagante, "TESORO"}, {Pagante, "No"}, {ComuneResidenza, " montevalle "}, {ProvinciaResidenza, "QZ"},
                  {Indirizzo, "Via Verdi"}, {Civico, "3"}, {Cap, "99020"}, {Telefono, "0999"}, {Cellulare, "333"},
                  {Email, " giulia@example.org "}}),
        national(QStringLiteral(" rssmra70c15h501k "), QStringLiteral("Altro"), QStringLiteral("Nome")),   // registered
        national(QStringLiteral("DLLPTR60M08X004X"), QStringLiteral("Nascosto"), QStringLiteral("Ma noto")),  // hidden member
        national(QStringLiteral("   "), QStringLiteral("Senza"), QStringLiteral("Codice")),
        national(QStringLiteral("ABC"), QStringLiteral("Codice"), QStringLiteral("Sbagliato")),
        national(newCode, QStringLiteral("Doppio"), QStringLiteral("Secondo")),   // the first row's code again
        national(QStringLiteral("LNGCGN80A01H501Z"), QString(51, QLatin1Char('L')), QStringLiteral("Troppo")),
        national(QStringLiteral("VRDLCU81B02H501Z"), QStringLiteral("Verdi"), QStringLiteral("Luca"), {{DataNascita, "2/30/1981"}}),
    };
    // Only the first and last rows are inserted. The registered, hidden, blank and repeated codes
    // are skipped without a line, while the implausible code and the long surname are rejected
    // with a line each.
    EXPECT_EQ(importRows(rows), 2);
    // The count covers all eight file rows, the skipped ones included.
    EXPECT_EQ(progress.last, 8);
    EXPECT_EQ(progress.lines,
              (QStringList{QString::fromUtf8("+ Bianco Giulìa"),
                           QString::fromUtf8("! Riga 5, colonna 1 (C.F.): \"ABC\" non è un codice fiscale valido; riga non trattata."),
                           QStringLiteral("! Riga 7, colonna 2 (Cognome): 51 caratteri, il campo COGN ne ammette 50; riga non trattata."),
                           QString::fromUtf8("! Riga 8, colonna 4 (Data nascita): \"2/30/1981\" non è una data (AAAA-MM-GG o "
                                             "GG/MM/AAAA); campo lasciato vuoto."),
                           QStringLiteral("+ Verdi Luca")}));
    // The fixture's 13 members plus the two rows inserted.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC")), 15);

    const QString sql = QStringLiteral(
        "SELECT COGN || '|' || NOME || '|' || NDATA || '|' || ISCDATA || '|' || NUM || '|' || UFF || '|' || MAT || '|' || "
        "QUALIFICA || '|' || ENTE || '|' || RCOM || '|' || RPROV || '|' || IND || '|' || CAP || '|' || TEL || '|' || "
        "CELL || '|' || EMAIL || '|' || SETTORE || '|' || TRIM(RUOLO) || '|' || PAGANTE || '|' || STATO || '|' || MODDATA2 "
        "FROM ISC WHERE CF = ?");
    // The inserted text is upper-cased and trimmed where the rules say so. The slash date becomes
    // ISO, the address is joined with its number, SUPPLENTE gives role TD and "No" gives NO, and
    // SETTORE, STATO and today's MODDATA2 are filled in as well.
    EXPECT_EQ(text(sql, {newCode}),
              QString::fromUtf8("BIANCO|GIULÌA|1980-01-01|2020-09-01|N1|IC MONTEVALLE|A022|SUPPLENTE SCUOLA MEDIA|TESORO|"
                                "MONTEVALLE|QZ|Via Verdi 3|99020|0999|333|giulia@example.org|FOLVA|TD|NO|I|")
                  + QDate::currentDate().toString(Qt::ISODate));
    // Rules that do not apply, a date not read and empty cells store NULL.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(NDATA, 'null') || COALESCE(RUOLO, 'null') || COALESCE(PAGANTE, 'null') || "
                                  "COALESCE(EMAIL, 'null') FROM ISC WHERE CF = 'VRDLCU81B02H501Z'")),
              QStringLiteral("nullnullnullnull"));
    // Keys come from the sequence; sex, grade and province are not the import's.
    EXPECT_GE(readBack(QStringLiteral("SELECT MIN(ID) FROM ISC WHERE CF IN (?, 'VRDLCU81B02H501Z')"), {newCode}).toInt(), 100);
    // The new member gets no sex, grade or PROV value, even though the tax code would give a sex.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(SESSO, 'null') || COALESCE(GRADO, 'null') || COALESCE(PROV, 'null') FROM ISC "
                                  "WHERE CF = ?"),
                   {newCode}),
              QStringLiteral("nullnullnull"));

    // A second run finds everything registered.
    progress.lines.clear();
    // Every code in the file is now registered or rejected, so a second run inserts nothing.
    EXPECT_EQ(importRows(rows), 0);
    EXPECT_TRUE(progress.memberLines().isEmpty());
}

// With 1200 rows and batches of 500, a failure in the third batch keeps the first two batches
// stored. A later run skips the stored rows and inserts only the rest.
TEST_F(NationalImportTest, ImportFailingHalfwayKeepsTheCommittedBatchesAndARerunGoesOn)
{
    QList<QStringList> rows;
    // Codes are numbered from 00000 upward, so row i carries NUV followed by i in five digits.
    for (int i = 0; i < 1200; ++i)
        rows << national(QStringLiteral("NUV%1A01H501X").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("NUOVO%1").arg(i),
                         QStringLiteral("SOCIO"));
    module->FQ(QStringLiteral("CREATE EXCEPTION E_TEST 'rifiutato per prova'"));
    // Row index 1099 falls in the third batch (rows 1000 to 1199), so only that batch is lost.
    module->FQ(QStringLiteral("CREATE TRIGGER T_TEST FOR ISC BEFORE INSERT AS BEGIN IF (NEW.CF = 'NUV01099A01H501X') THEN "
                              "EXCEPTION E_TEST; END"));

    // The database error reaches the caller after the run has stopped.
    EXPECT_THROW(importRows(rows), DbError);
    // The first two batches, 1000 rows, stay committed.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE CF STARTING WITH 'NUV'")), 2 * kBatch);
    EXPECT_EQ(progress.memberLines().size(), 2 * kBatch);
    EXPECT_EQ(progress.memberLines().constLast(), QStringLiteral("+ NUOVO999 SOCIO"));
    // The closing line names file row 1001, the first row of the lost batch counted from 1.
    EXPECT_EQ(progress.lines.constLast(),
              QString::fromUtf8("! Procedura interrotta: dalla riga 1001 in poi nessun iscritto è stato registrato."));

    module->FQ(QStringLiteral("DROP TRIGGER T_TEST"));
    progress.lines.clear();
    // The first 1000 codes are now registered, so only the last 200 rows are inserted, starting
    // with NUOVO1000.
    EXPECT_EQ(importRows(rows), 200);
    EXPECT_EQ(progress.memberLines().constFirst(), QStringLiteral("+ NUOVO1000 SOCIO"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE CF STARTING WITH 'NUV'")), 1200);
    // 1213 distinct keys for 13 plus 1200 members, so no key was used twice across the failed run
    // and the rerun.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM ISC")), 13 + 1200);
}

// Keys for new members come from the GEN_ID_ISC sequence. Once the next key would not fit the
// column, the import stops with a message about the sequence.
TEST_F(NationalImportTest, KeysComeFromTheSequenceAndAnExhaustedOneStopsTheImportWithAClearMessage)
{
    const QList<QStringList> rows{national(QStringLiteral("NUVAAA01A01H501X"), QStringLiteral("PRIMO"), QStringLiteral("SOCIO")),
                                  national(QStringLiteral("NUVBBB01A01H501X"), QStringLiteral("SECONDO"), QStringLiteral("SOCIO"))};
    // Restarting at 2147483646 makes the next key 2147483647, the largest value a 32-bit integer
    // holds, so the second row's key would overflow.
    module->FQ(QStringLiteral("ALTER SEQUENCE GEN_ID_ISC RESTART WITH 2147483646"));
    try {
        importRows(rows);
        ADD_FAILURE() << "the second key does not fit the column";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("La sequenza GEN_ID_ISC ha superato il massimo")))
            << e.message().toStdString();
    }
    // Both rows were in the batch that failed: neither is stored.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE CF STARTING WITH 'NUV'")), 0);

    // After a restart at 7000, the two rows get keys 7001 and 7002, as the next check shows.
    module->FQ(QStringLiteral("ALTER SEQUENCE GEN_ID_ISC RESTART WITH 7000"));
    progress.lines.clear();
    EXPECT_EQ(importRows(rows), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM ISC WHERE CF STARTING WITH 'NUV' ORDER BY ID)")),
              QStringLiteral("7001,7002"));
}

// An update writes, and stamps with today's date, only the members whose values actually change.
// The first row for a code wins, and members not in the list are left alone.
TEST_F(NationalImportTest, UpdateWritesOnlyChangedMembersAndStampsOnlyThem)
{
    // The qualification gives a grade and a role, while the unreadable date and "SI" give nothing,
    // so those columns stay as stored.
    QStringList rossetti = national(QStringLiteral("RSSNNA82S42F205G"), QStringLiteral("Rossetti"), QStringLiteral("Anna"),
                                    {{Qualifica, "DOCENTE ISTITUTO SUPERIORE"}, {DataIscrizione, "ieri"},
                                     {Pagante, "SI"}, {Email, "anna@example.org"}});
    const QList<QStringList> rows{
        rossiAsStored(),
        rossetti,
        national(QStringLiteral("RSSNNA82S42F205G"), QStringLiteral("Seconda"), QStringLiteral("Riga")),   // same code again
        national(QStringLiteral("RSTGLI88E60X001V"), QStringLiteral("Rosati"), QStringLiteral("Giulia"),
                 {{Qualifica, "DOCENTE SCUOLA ELEMENTARE"}}),
        national(QStringLiteral("DLLPTR60M08X004X"), QStringLiteral("Nascosto"), QStringLiteral("Pietro")),
        national(QStringLiteral("ZZZ"), QStringLiteral("Non"), QStringLiteral("Valido")),
    };
    // Two members change. Member 1 matches without any change, the repeated code and the hidden
    // member are skipped, and "ZZZ" is rejected.
    EXPECT_EQ(updateRows(rows), 2);
    // The update counts list records, not file rows, so the last count equals the list's record
    // count.
    EXPECT_EQ(progress.last, module->ISC->recordCount());
    EXPECT_EQ(progress.memberLines(), (QStringList{"* Rossetti Anna", "* Rosati Giulia"}));
    EXPECT_TRUE(progress.lines.contains(QString::fromUtf8("! Riga 6, colonna 1 (C.F.): \"ZZZ\" non è un codice fiscale valido; "
                                                          "riga non trattata.")));
    EXPECT_TRUE(progress.lines.contains(QString::fromUtf8("! Riga 2, colonna 7 (Data iscrizione): \"ieri\" non è una data "
                                                          "(AAAA-MM-GG o GG/MM/AAAA); campo lasciato invariato.")));

    // The stamp written on changed members is today's date in ISO form.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Member 1 matched but nothing changed: not written, not stamped.
    EXPECT_EQ(text(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = 1")), QStringLiteral("2025-01-20"));
    // Member 2 took its first row: names upper case, grade and role from the
    // qualification, sex from the code; the date not read, the payment that
    // matched no rule and every column the update does not name stayed.
    EXPECT_EQ(text(QStringLiteral("SELECT COGN || '|' || NOME || '|' || SESSO || '|' || TRIM(RUOLO) || '|' || GRADO || '|' || "
                                  "ISCDATA || '|' || PAGANTE || '|' || EMAIL || '|' || STATO || '|' || NUM || '|' || CAP || '|' "
                                  "|| MODDATA2 || '|' || COALESCE(UFF, 'null') FROM ISC WHERE ID = 2")),
              QStringLiteral("ROSSETTI|ANNA|F|TI|SECONDARIA II GRADO|2021-10-15|NO|anna@example.org|F|000102|99020|") + today
                  + QStringLiteral("|null"));
    // Member 3 is INFANZIA: the grade stays whatever the qualification says.
    EXPECT_EQ(text(QStringLiteral("SELECT COGN || '|' || GRADO || '|' || MODDATA2 FROM ISC WHERE ID = 3")),
              QStringLiteral("ROSATI|INFANZIA|") + today);
    // The hidden member is not in the list: untouched.
    EXPECT_EQ(text(QStringLiteral("SELECT COGN || '|' || MODDATA2 FROM ISC WHERE ID = 12")),
              QStringLiteral("DELL'ACQUA|2022-12-12"));
    // The list is left as it was found, for the command to read it again.
    Dataset& isc = *module->ISC;
    // After the update, the list is not in edit mode, does not cache updates and has its controls
    // enabled.
    EXPECT_FALSE(isc.isEditing());
    EXPECT_FALSE(isc.cachedUpdates());
    EXPECT_FALSE(isc.controlsDisabled());
}

// With the list filtered to surnames starting with R, a row for a member outside the filter writes
// nothing.
TEST_F(NationalImportTest, UpdateTouchesOnlyTheMembersTheListShows)
{
    Dataset& isc = *module->ISC;
    isc.open(MemberQueries::kDefaultSql);
    const int cogn = isc.fieldIndex(QStringLiteral("COGN"));
    // The filter tests the COGN value of each row by its field index.
    isc.setFilter([cogn](const Dataset::Row& r) { return r.value(cogn).toString().startsWith(QLatin1String("R")); });
    isc.setFiltered(true);
    const QList<QStringList> rows{
        national(QStringLiteral("RSSMRA70C15H501K"), QStringLiteral("ROSSI"), QStringLiteral("MARIO"), {{Email, "nuovo@example.org"}}),
        national(QStringLiteral("CLMFNC72D41X003S"), QStringLiteral("COLOMBO"), QStringLiteral("FRANCESCA"), {{Email, "nuovo@example.org"}}),
    };
    // Only member 1 passes the filter; member 9 keeps its stored address.
    EXPECT_EQ(updateRows(rows), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 1")), QStringLiteral("nuovo@example.org"));
    EXPECT_EQ(text(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 9")), QStringLiteral("FRANCESCA.COLOMBO@EXAMPLE.ORG"));
}

TEST_F(NationalImportTest, UpdateCutOffHalfwayWritesNoMemberOfTheLostBatch)
{
    // The list holds the fixture's members plus the 600 added ones, and the file changes every
    // added member's address.
    const QList<QStringList> rows = manyMembers(600);
    // A failure the save routine does not revert row by row (as a lost
    // connection): the whole batch goes back.
    module->FQ(QStringLiteral("CREATE EXCEPTION E_LOST 'connection lost'"));
    // The trigger fails on member 5550.
    module->FQ(QStringLiteral("CREATE TRIGGER T_LOST FOR ISC BEFORE UPDATE AS BEGIN IF (NEW.ID = 5550) THEN EXCEPTION E_LOST; END"));

    // The error stops the run and reaches the caller.
    EXPECT_THROW(updateRows(rows), DbError);
    const QString changed = QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID >= 5000 AND EMAIL STARTING WITH 'nuovo'");
    // Exactly one batch of 500 members is written and stamped. The other 100, members 5500 to 5599
    // including 5550, keep their old address.
    EXPECT_EQ(countOf(changed), kBatch);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID >= 5000 AND MODDATA2 IS NOT NULL")), kBatch);
    // Every member in the lost batch keeps its old value, not only the one the trigger refused.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID BETWEEN 5500 AND 5599 AND EMAIL = 'vecchio@example.org'")), 100);
    EXPECT_EQ(progress.memberLines().size(), kBatch);
    EXPECT_TRUE(progress.lines.constLast().startsWith(QStringLiteral("! Procedura interrotta")));

    // The list shows what is stored, with nothing pending.
    Dataset& isc = *module->ISC;
    // After the failure the list holds what is stored, has no pending changes and has controls
    // enabled again.
    ASSERT_TRUE(isc.locate(QStringLiteral("ID"), 5510));
    EXPECT_EQ(isc.text(QStringLiteral("EMAIL")), QStringLiteral("vecchio@example.org"));
    EXPECT_FALSE(isc.isEditing());
    EXPECT_FALSE(isc.hasPendingUpdates());
    EXPECT_FALSE(isc.cachedUpdates());
    EXPECT_FALSE(isc.controlsDisabled());
}

// When the server refuses one member's change, that member keeps its values and gets no stamp, and
// the other members are still written. The refusal appears in the memo with the server's reason,
// and no box opens.
TEST_F(NationalImportTest, AMemberTheServerRefusesKeepsItsValuesAndTheOthersAreWritten)
{
    const QList<QStringList> rows = manyMembers(3);
    module->FQ(QStringLiteral("CREATE EXCEPTION E_TEST 'rifiutato per prova'"));
    // The trigger refuses only member 5001, the second of the three.
    module->FQ(QStringLiteral("CREATE TRIGGER T_TEST FOR ISC BEFORE UPDATE AS BEGIN IF (NEW.ID = 5001) THEN EXCEPTION E_TEST; END"));
    EXPECT_EQ(updateRows(rows), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT EMAIL || '|' || COALESCE(MODDATA2, 'null') FROM ISC WHERE ID = 5001")),
              QStringLiteral("vecchio@example.org|null"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID IN (5000, 5002) AND EMAIL STARTING WITH 'nuovo'")), 2);
    EXPECT_EQ(progress.memberLines(), (QStringList{"* MASSA0000 ANNA", "* MASSA0002 ANNA"}));
    // Exactly one line names the refused member, and it includes the exception's text.
    const QStringList refused = progress.lines.filter(
        QString::fromUtf8("! L'iscritto MASSA0001 ANNA non è stato aggiornato: modifica rifiutata dal database"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.constFirst().contains(QStringLiteral("rifiutato per prova")));   // the server's reason
    EXPECT_TRUE(responder.boxes().isEmpty());   // told in the memo, the run goes on
}

// A member changed or deleted by someone else after the list was loaded is skipped and named in
// the memo. The other workstation's change to it is kept.
TEST_F(NationalImportTest, AMemberChangedElsewhereMeanwhileIsSkippedAndNamed)
{
    // The list is loaded before the two changes below, so it still holds the old values.
    const QList<QStringList> rows = manyMembers(3);
    module->ISC->open(MemberQueries::kDefaultSql);
    // Another workstation corrects one address and deletes another member
    // after this list was loaded.
    module->FQ(QStringLiteral("UPDATE ISC SET EMAIL = 'corretto@example.org' WHERE ID = 5001"));
    // Member 5002 is deleted after the list was loaded, so the list still holds a record for it.
    module->FQ(QStringLiteral("DELETE FROM ISC WHERE ID = 5002"));

    // Only member 5000 still matches what the list loaded, so it is the only one written.
    EXPECT_EQ(updateRows(rows), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT EMAIL || '|' || COALESCE(MODDATA2, 'null') FROM ISC WHERE ID = 5001")),
              QStringLiteral("corretto@example.org|null"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = 5002")), 0);
    EXPECT_EQ(progress.memberLines(), (QStringList{"* MASSA0000 ANNA"}));
    // Each skipped member appears in exactly one line, whether it was changed or deleted.
    for (const char* name : {"MASSA0001", "MASSA0002"})
        EXPECT_EQ(progress.lines.filter(QStringLiteral("! L'iscritto %1 ANNA non è stato aggiornato: modificato o cancellato")
                                            .arg(QLatin1String(name)))
                      .size(),
                  1)
            << name;
}

} // namespace
