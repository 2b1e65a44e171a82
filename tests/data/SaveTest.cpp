/*
 * Tests how the data module saves its datasets: drawing keys from sequences, writing inserts and
 * edits, and reporting refused writes with an Italian first line, the fields at fault and the
 * server's reason beneath. It also covers noticing fields changed by another workstation,
 * conditional updates and key-list statements. SetUp restarts GEN_ID_ISC, adds members 1 and 2,
 * and opens ISC ordered by ID, so row position 1 is ID 2. Changes from another workstation are
 * committed through execOther, and readBack and countOf read what the server holds. After each
 * refusal the tests expect the dataset still in Edit with the typed values, no cached or pending
 * updates, and the stored row untouched.
 */
#include "support/DataModuleTest.h"
#include "data/DatabaseScripts.h"
#include "data/Sql.h"

#include <QDate>

namespace {

class SaveTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // Restarting keeps the keys drawn in these tests clear of the IDs 1 and 2 added just
        // below.
        module->FQ(QStringLiteral("ALTER SEQUENCE GEN_ID_ISC RESTART WITH 10"));
        addMember(1, QStringLiteral("ROSSI"), QStringLiteral("u1"));
        addMember(2, QStringLiteral("BIANCHI"), QStringLiteral("u2"));
        // Ordering by ID fixes the positions that moveTo and first rely on: position 0 is ID 1 and
        // position 1 is ID 2.
        isc().open(QStringLiteral("SELECT * FROM ISC ORDER BY ID"));
    }
    // The dataset belongs to the module; the reference stays valid only while the fixture's module
    // exists.
    Dataset& isc() { return *module->ISC; }
};

TEST_F(SaveTest, KeysComeFromTheSequenceAndAreNeverReused)
{
    const qint64 a = module->drawKey(QStringLiteral("GEN_ID_ISC"));
    const qint64 b = module->drawKey(QStringLiteral("GEN_ID_ISC"));
    // Two draws in a row differ by one, and lastKey reports the most recent one.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(module->lastKey(), b);
    // A sequence name that carries further SQL text is refused with AppError.
    EXPECT_THROW(module->drawKey(QStringLiteral("GEN_ID_ISC; DROP TABLE ISC")), AppError);
}

TEST_F(SaveTest, NarrowKeyBeyondItsRangeIsRefusedNotTruncated)
{
    // The second argument of drawKey is the largest key allowed; with the sequence restarted at
    // 32767 the next value is out of range, and the draw must throw instead of handing out a cut
    // value.
    module->FQ(QStringLiteral("ALTER SEQUENCE GEN_SCU RESTART WITH 32767"));
    EXPECT_THROW(module->drawKey(QStringLiteral("GEN_SCU"), 32767), AppError);
}

TEST_F(SaveTest, InsertedRowIsCommittedWithItsKeyAndTextRoundTrips)
{
    // Accented letters and the euro sign check that text survives the trip to the server and back.
    const QString name = QStringLiteral("NICCOLÒ D'ANGELO àèìòù €");
    isc().insert();
    const qint64 id = module->drawKey(QStringLiteral("GEN_ID_ISC"));
    isc().setValue(QStringLiteral("ID"), id);
    isc().setValue(QStringLiteral("COGN"), name);
    isc().setValue(QStringLiteral("NDATA"), QDate(1980, 2, 29));
    module->SaveISC();
    // A successful save leaves the dataset in Browse with cached updates switched off.
    EXPECT_EQ(isc().state(), Dataset::State::Browse);
    EXPECT_FALSE(isc().cachedUpdates());
    EXPECT_EQ(readBack(QStringLiteral("SELECT COGN FROM ISC WHERE ID = ?"), {id}).toString(), name);
    EXPECT_EQ(readBack(QStringLiteral("SELECT NDATA FROM ISC WHERE ID = ?"), {id}).toDate(), QDate(1980, 2, 29));
    // refresh reloads the rows from the server, so the name is checked a second time through the
    // dataset's own load.
    isc().refresh();
    ASSERT_TRUE(isc().locate(QStringLiteral("ID"), id));
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), name);
}

TEST_F(SaveTest, ClearedFieldIsWrittenAsNull)
{
    isc().first();
    isc().edit();
    // A null QString and an empty string must both reach the server as NULL.
    isc().setValue(QStringLiteral("USN"), QString());
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral(""));
    module->SaveISC();
    EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = 1 AND USN IS NULL AND NOTE IS NULL")).toInt(), 1);
}

TEST_F(SaveTest, RefusedSaveRollsBackAndKeepsWhatTheUserTyped)
{
    isc().moveTo(1);   // BIANCHI, u2
    isc().edit();
    isc().setValue(QStringLiteral("COGN"), QStringLiteral("BIANCHI-NERI"));
    // UQ_ISC_USN rejects the save because member 1 already holds u1.
    isc().setValue(QStringLiteral("USN"), QStringLiteral("u1"));   // taken by ROSSI
    try {
        module->SaveISC();
        FAIL() << "the duplicate user name was accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UQ_ISC_USN"))) << e.message().toStdString();
    }
    // The refusal keeps the typed edit in the dataset while the server still holds the old
    // surname, so the write was rolled back.
    EXPECT_EQ(isc().state(), Dataset::State::Edit);
    EXPECT_FALSE(isc().cachedUpdates());
    EXPECT_FALSE(isc().hasPendingUpdates());
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("BIANCHI-NERI"));
    EXPECT_EQ(isc().text(QStringLiteral("USN")), QStringLiteral("u1"));
    EXPECT_EQ(readBack(QStringLiteral("SELECT COGN FROM ISC WHERE ID = 2")).toString(), QStringLiteral("BIANCHI"));

    // Corrected by the user, the same edit now saves.
    isc().setValue(QStringLiteral("USN"), QStringLiteral("u3"));
    // No new edit() is needed: the dataset stayed in Edit after the refusal.
    module->SaveISC();
    EXPECT_EQ(readBack(QStringLiteral("SELECT COGN || '/' || USN FROM ISC WHERE ID = 2")).toString(),
              QStringLiteral("BIANCHI-NERI/u3"));
    // Cancelling after a refusal restores the stored row.
    isc().edit();
    isc().setValue(QStringLiteral("USN"), QStringLiteral("u1"));
    // The same duplicate is refused again, and cancel goes back to u3, the last value actually
    // stored.
    EXPECT_THROW(module->SaveISC(), DbError);
    isc().cancel();
    EXPECT_EQ(isc().text(QStringLiteral("USN")), QStringLiteral("u3"));
}

TEST_F(SaveTest, EverySaveRoutineKeepsARefusedRowInEditAndNamesTheFieldTooLong)
{
    // Each table gets one row so that ds.first() lands on a row to edit.
    module->FQ(QStringLiteral("INSERT INTO SCU (ID, NOME) VALUES (1, 'LICEO')"));
    module->FQ(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('anna', 'pw', 'A')"));
    module->FQ(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) "
                              "VALUES (1, 'T', 'Q', '2026-01-01', '2026-02-01')"));
    module->FQ(QStringLiteral("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM) VALUES (1, 1, 'SI', 1)"));
    module->FQ(QStringLiteral("INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A001', '1', 'ARTE')"));
    struct Case {
        Dataset* ds;
        void (Tdm::*save)();
        const char* field;
        // limit is the field's length in characters; the typed value is always one longer.
        int limit;
    } cases[] = {
        {module->ISC, &Tdm::SaveISC, "USN", 8},    {module->SCU, &Tdm::SaveSCU, "NOME", 40},
        {module->UTN, &Tdm::SaveUTN, "LEV", 1},    {module->POLL, &Tdm::SavePOLL, "TIT", 100},
        {module->POLLRIS, &Tdm::SavePOLLRIS, "RIS", 100}, {module->CLA, &Tdm::SaveCLA, "DEN", 200},
    };
    for (const Case& c : cases) {
        Dataset& ds = *c.ds;
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(ds.name().toStdString() + "." + c.field);
        // SetUp opens only ISC; the other datasets are opened here on first use.
        if (!ds.isActive())
            ds.open(QStringLiteral("SELECT * FROM %1").arg(ds.name()));
        ds.first();
        const QString stored = ds.text(field);
        const QString typed(c.limit + 1, QLatin1Char('x'));
        ds.edit();
        ds.setValue(field, typed);
        try {
            (module.get()->*c.save)();
            ADD_FAILURE() << "a value too long was saved";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Il campo %1 accetta al massimo %2 caratteri: il valore scritto ne ha %3.")
                    .arg(field)
                    .arg(c.limit)
                    .arg(c.limit + 1)))
                << e.message().toStdString();
            // A too-long refusal names exactly the one field that overflowed.
            EXPECT_EQ(e.columns(), QStringList{field});
        }
        EXPECT_TRUE(ds.isEditing());
        EXPECT_EQ(ds.text(field), typed);
        EXPECT_FALSE(ds.cachedUpdates());
        EXPECT_FALSE(ds.hasPendingUpdates());
        // The originally stored value is still present on the server, so nothing of the refused
        // save was written.
        EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(ds.name(), field), {stored}).toInt(), 1);
        ds.cancel();
        // cancel brings back the stored value, not the typed one.
        EXPECT_EQ(ds.text(field), stored);
    }
}

// updateIfUnchanged writes the given columns only while the compared columns still hold the loaded
// values, and returns whether it wrote. The cases show that NULL matches NULL and CHAR values
// compare as loaded.
TEST_F(SaveTest, UpdateIfUnchangedWritesOnlyRowsStillHoldingTheLoadedValues)
{
    addMember(3, QStringLiteral("VERDI"));
    addMember(4, QStringLiteral("NERI"));
    module->FQ(QStringLiteral("UPDATE ISC SET CAP = '1234' WHERE ID = 1"));
    module->FQ(QStringLiteral("UPDATE ISC SET CAP = '1111' WHERE ID = 3"));
    // A null carrying the QString type stands for a CAP that was loaded as NULL.
    const QVariant noCap(QMetaType::fromType<QString>());
    auto fix = [&](int id, const QVariant& loaded, const QString& cap) {
        return module->updateIfUnchanged(QStringLiteral("ISC"), QStringLiteral("ID"), id,
                                         {{QStringLiteral("CAP"), cap}, {QStringLiteral("NOTE"), QStringLiteral("fix")}},
                                         {{QStringLiteral("CAP"), loaded}});
    };
    {
        Transaction tx{QString::fromLatin1(Tdm::kConn)};
        EXPECT_TRUE(fix(1, QStringLiteral("1234"), QStringLiteral("01234")));   // CHAR compared as loaded, trimmed
        EXPECT_TRUE(fix(2, noCap, QStringLiteral("00000")));                    // NULL matches NULL
        // The first fix already turned CAP into '01234', so the loaded '1234' no longer matches.
        EXPECT_FALSE(fix(1, QStringLiteral("1234"), QStringLiteral("99999")));  // no longer what it was computed from
        // Another workstation commits after this transaction began: changed, then deleted.
        execOther(QStringLiteral("UPDATE ISC SET CAP = '2222' WHERE ID = 3"));
        execOther(QStringLiteral("DELETE FROM ISC WHERE ID = 4"));
        // Row 3 now holds '2222' and row 4 is gone, so neither matches what was loaded and neither
        // is written.
        EXPECT_FALSE(fix(3, QStringLiteral("1111"), QStringLiteral("01111")));
        EXPECT_FALSE(fix(4, noCap, QStringLiteral("00000")));
        tx.commit();
    }
    // Row 3 keeps the other workstation's '2222' with NOTE still NULL, and row 4 is absent.
    EXPECT_EQ(readBack(QStringLiteral("SELECT LIST(ID || ':' || TRIM(CAP) || ':' || COALESCE(NOTE, '-'), ' ') "
                                      "FROM (SELECT * FROM ISC ORDER BY ID)"))
                  .toString(),
              QStringLiteral("1:01234:fix 2:00000:fix 3:2222:-"));
}

// keyColumns reads the column names from the "Problematic key value is" part of the server text,
// keeping their order.
TEST(ServerErrors, DuplicateKeyColumnsAreReadFromTheServersText)
{
    const struct {
        const char* text;
        QStringList columns;
    } cases[] = {
        {R"(violation of PRIMARY or UNIQUE KEY constraint "UQ_ISC_USN" on table "ISC" - Problematic key value is ("USN" = 'u1'))",
         {QStringLiteral("USN")}},
        {R"(attempt to store duplicate value (visible to active transactions) in unique index "QUALSIASI" - Problematic key value is ("PSW" = 'a, "USN" = ''b'))",
         {QStringLiteral("PSW")}},
        {R"(violation of PRIMARY or UNIQUE KEY constraint "PK_UTN" on table "UTN" - Problematic key value is ("USN" = 'x', "PSW" = 'y'))",
         {QStringLiteral("USN"), QStringLiteral("PSW")}},
        {R"(... Problematic key value is ("ID" = 1))", {QStringLiteral("ID")}},
        {"arithmetic exception, numeric overflow, or string truncation - string right truncation", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The second case's value is a single quoted literal with doubled quotes, so only PSW
        // counts; the third case yields two columns in order; an unquoted number still yields its
        // column; text with no key part yields an empty list.
        EXPECT_EQ(Sql::keyColumns(QString::fromUtf8(c.text)), c.columns);
    }
}

TEST_F(SaveTest, UpdateOfARowDeletedElsewhereIsAnError)
{
    execOther(QStringLiteral("DELETE FROM ISC WHERE ID = 1"));
    isc().first();
    isc().edit();
    isc().setValue(QStringLiteral("COGN"), QStringLiteral("ROSSO"));
    // The update finds no row to change, and that counts as an error rather than silent success.
    EXPECT_THROW(module->SaveISC(), DbError);
    EXPECT_EQ(isc().state(), Dataset::State::Edit);
    isc().cancel();
    // The dataset still lists the deleted row, so recordCount stays 2 after the failed remove.
    EXPECT_THROW(isc().remove(), DbError);   // a delete that touches nothing fails too
    EXPECT_EQ(isc().recordCount(), 2);
}

TEST_F(SaveTest, TwoWorkstationsEditingDifferentFieldsKeepBothChanges)
{
    // A second dataset on the same connection, loaded before the first save, plays the other
    // workstation.
    Dataset second(QStringLiteral("ISC"));
    second.setConnectionName(QString::fromLatin1(Tdm::kConn));
    second.setUpdateTable(QStringLiteral("ISC"), {QStringLiteral("ID")});
    second.open(QStringLiteral("SELECT * FROM ISC ORDER BY ID"));

    isc().first();
    isc().edit();
    isc().setValue(QStringLiteral("EMAIL"), QStringLiteral("rossi@example.it"));
    module->SaveISC();
    second.first();
    second.edit();
    second.setValue(QStringLiteral("TEL"), QStringLiteral("0123"));
    // second still holds the EMAIL value from before the first save, yet both changes must
    // survive, so a post may not write back fields it did not change.
    second.post();
    EXPECT_EQ(readBack(QStringLiteral("SELECT EMAIL || ' ' || TEL FROM ISC WHERE ID = 1")).toString(),
              QStringLiteral("rossi@example.it 0123"));
}

TEST_F(SaveTest, AFieldChangedAtAnotherWorkstationIsNeverOverwrittenUnasked)
{
    // Here COGN (loaded "ROSSI") and EMAIL (loaded NULL) are typed over;
    // meanwhile the other workstation writes one field of the same member.
    struct Case {
        const char* name;
        const char* elsewhere;      // statement of the other workstation
        // true sends the row through Dataset::post, false through module->SaveISC; the conflict
        // rules must hold on both paths.
        bool byPost;                // a plain post instead of the save routine
        QStringList conflicting;    // fields reported, each with stored and typed value
    } cases[] = {
        {"same text field", "UPDATE ISC SET COGN = 'VERDI' WHERE ID = 1", false, {QStringLiteral("COGN")}},
        {"same field, loaded NULL", "UPDATE ISC SET EMAIL = 'x@y.it' WHERE ID = 1", false, {QStringLiteral("EMAIL")}},
        {"both fields, by post", "UPDATE ISC SET COGN = 'VERDI', EMAIL = 'x@y.it' WHERE ID = 1", true,
         {QStringLiteral("COGN"), QStringLiteral("EMAIL")}},
        {"another field merges", "UPDATE ISC SET TEL = '0123' WHERE ID = 1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same stored row, so every case loads COGN 'ROSSI' and a NULL
        // EMAIL.
        execOther(QStringLiteral("UPDATE ISC SET COGN = 'ROSSI', EMAIL = NULL, TEL = NULL, NOTE = NULL WHERE ID = 1"));
        // Reloading makes the reset values the loaded ones before the other workstation writes.
        isc().refresh();
        ASSERT_TRUE(isc().locate(QStringLiteral("ID"), 1));
        execOther(QString::fromLatin1(c.elsewhere));
        // The row as the other workstation left it; a conflicting save must leave exactly this.
        const QString before = readBack(QStringLiteral("SELECT COGN || '|' || COALESCE(EMAIL, '-') FROM ISC WHERE ID = 1")).toString();
        isc().edit();
        isc().setValue(QStringLiteral("COGN"), QStringLiteral("ROSSO"));
        isc().setValue(QStringLiteral("EMAIL"), QStringLiteral("rosso@y.it"));
        isc().setValue(QStringLiteral("NOTE"), QStringLiteral("nota"));
        auto save = [&] { c.byPost ? isc().post() : module->SaveISC(); };
        // Only TEL changed elsewhere, and it was not typed here, so both sets of changes merge.
        if (c.conflicting.isEmpty()) {
            save();
            EXPECT_EQ(readBack(QStringLiteral("SELECT COGN || ' ' || EMAIL || ' ' || TEL FROM ISC WHERE ID = 1")).toString(),
                      QStringLiteral("ROSSO rosso@y.it 0123"));
            continue;
        }
        try {
            save();
            ADD_FAILURE() << "the other workstation's value was overwritten";
            // Without this continue, the code below would go on as if an error had been caught.
            continue;
        } catch (const DbError& e) {
            ASSERT_TRUE(e.isSaveConflict()) << e.message().toStdString();
            EXPECT_EQ(e.source(), &isc());
            EXPECT_EQ(e.rowKey().toInt(), 1);
            QStringList reported;
            for (const FieldConflict& f : e.conflicts()) {
                reported << f.column;
                // Each reported conflict carries the server's current value as stored and the
                // dataset's value as typed.
                EXPECT_EQ(f.stored, readBack(QStringLiteral("SELECT %1 FROM ISC WHERE ID = 1").arg(f.column))) << f.column.toStdString();
                EXPECT_EQ(f.typed, isc().value(f.column)) << f.column.toStdString();
            }
            EXPECT_EQ(reported, c.conflicting);
            // Nothing written, not even the field changed here alone; the row stays as typed.
            EXPECT_EQ(readBack(QStringLiteral("SELECT COGN || '|' || COALESCE(EMAIL, '-') FROM ISC WHERE ID = 1")).toString(), before);
            // NOTE was changed only here, but it is not written either: a conflict stops the whole
            // row.
            EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = 1 AND NOTE IS NULL")), 1);
            EXPECT_EQ(isc().state(), Dataset::State::Edit);
            EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("ROSSO"));
            EXPECT_FALSE(isc().cachedUpdates());

            // "Sovrascrivi": the stored values become the loaded ones, and the typed ones go over them.
            isc().takeStoredValues(e);
            save();
            EXPECT_EQ(readBack(QStringLiteral("SELECT COGN || ' ' || EMAIL || ' ' || NOTE FROM ISC WHERE ID = 1")).toString(),
                      QStringLiteral("ROSSO rosso@y.it nota"));
            EXPECT_EQ(isc().state(), Dataset::State::Browse);
        }
    }
}

TEST_F(SaveTest, ARowDeletedElsewhereIsToldSoNotAsAConflict)
{
    execOther(QStringLiteral("DELETE FROM ISC WHERE ID = 1"));
    isc().first();
    isc().edit();
    isc().setValue(QStringLiteral("COGN"), QStringLiteral("ROSSO"));
    try {
        module->SaveISC();
        FAIL() << "saved into a deleted row";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.isSaveConflict());
        // A vanished row gets its own message rather than a save conflict, so the user is not
        // offered an overwrite.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Il record della tabella ISC non esiste più")))
            << e.message().toStdString();
    }
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("ROSSO"));
}

TEST_F(SaveTest, ARefusedWriteSpeaksItalianFirstAndNamesItsField)
{
    module->FQ(QStringLiteral("INSERT INTO SCU (ID, NOME, DS) VALUES (1, 'LICEO', 'PRESIDE')"));
    module->FQ(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (1, 'T', 'Q', "
                              "'2025-01-01 10:00', '2025-01-02 10:00')"));
    module->FQ(QStringLiteral("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM) VALUES (1, 1, 'SI', 1)"));
    // TEL '000' is the single value this rule refuses.
    module->FQ(QStringLiteral("ALTER TABLE SCU ADD CONSTRAINT CK_SCU_TEL CHECK (TEL <> '000')"));
    module->FQ(QStringLiteral("ALTER TABLE POLLRIS ADD CONSTRAINT FK_RIS_POLL FOREIGN KEY (ID_POLL) REFERENCES POLL (ID)"));
    // The trigger fires only when DS changes and repeats it, so a value that fits when typed
    // overflows once the trigger has run.
    module->FQ(QStringLiteral("CREATE TRIGGER SCU_DS FOR SCU BEFORE UPDATE AS BEGIN "
                              "IF (NEW.DS <> OLD.DS) THEN NEW.DS = NEW.DS || NEW.DS || NEW.DS || NEW.DS; END"));
    // Multiplying a changed NUM pushes a small typed value out of the column's range.
    module->FQ(QStringLiteral("CREATE TRIGGER RIS_NUM FOR POLLRIS BEFORE UPDATE AS BEGIN "
                              "IF (NEW.NUM <> OLD.NUM) THEN NEW.NUM = NEW.NUM * 10000; END"));
    struct Case {
        const char* name;
        const char* table;
        const char* field;
        QVariant value;
        const char* firstLine;
        const char* reason;        // in the server's words, below
        QStringList columns;       // the fields at fault
    } cases[] = {
        // a new subject code without its SIDI code
        {"not null", "CLA", "GRA", QStringLiteral("1"),
         "Il campo SIDI è obbligatorio: non può restare vuoto.", "validation error for column", {QStringLiteral("SIDI")}},
        {"check", "SCU", "TEL", QStringLiteral("000"),
         "Un valore non rispetta la regola CK_SCU_TEL della tabella SCU: il record non è stato salvato.",
         "CHECK constraint", {}},
        {"foreign key", "POLLRIS", "ID_POLL", 999,
         "Il valore del campo ID_POLL non corrisponde ad alcun record collegato (vincolo FK_RIS_POLL).",
         "FOREIGN KEY", {QStringLiteral("ID_POLL")}},
        {"truncation by a trigger", "SCU", "DS", QStringLiteral("DIRIGENTE SCOLASTICO"),
         "Un testo è più lungo di quanto il suo campo possa contenere.", "string right truncation", {}},
        {"numeric overflow", "POLLRIS", "NUM", 9,
         "Un valore numerico è fuori dall'intervallo che il suo campo può contenere.", "numeric", {}},
    };
    // This CLA row gives first() a row to stand on; the CLA case then inserts a new row, which
    // lacks SIDI.
    module->FQ(QStringLiteral("INSERT INTO CLA (SIDI, GRA) VALUES ('A001', '1')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset& d = *module->dataset(QLatin1String(c.table));
        d.open(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(c.table)));
        d.first();
        if (d.name() == QLatin1String("CLA"))
            d.insert();
        else
            d.edit();
        d.setValue(QLatin1String(c.field), c.value);
        try {
            // module->save picks the save routine for the given dataset, so every case goes
            // through the same entry point.
            module->save(d);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            // The first line must be the Italian sentence; the server's reason follows it on later
            // lines.
            const QStringList lines = e.message().split(QLatin1Char('\n'));
            EXPECT_EQ(lines.first(), QString::fromUtf8(c.firstLine));
            EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(QLatin1String(c.reason), Qt::CaseInsensitive))
                << e.message().toStdString();
            // Check, truncation and overflow refusals name no field, because the server text does
            // not tie them to one.
            EXPECT_EQ(e.columns(), c.columns);
            EXPECT_EQ(e.source(), &d);
            EXPECT_FALSE(e.isDuplicateKey());
        }
        EXPECT_TRUE(d.isEditing());   // as typed
        EXPECT_EQ(d.value(QLatin1String(c.field)), c.value);
        d.cancel();
        d.close();
    }
}

TEST(SqlRefusal, LocksConflictsAndDeadlocksAreToldInItalian)
{
    struct Case {
        const char* server;
        const char* sentence;
    } cases[] = {
        {"lock conflict on no wait transaction\ndeadlock\nupdate conflicts with concurrent update\n"
         "concurrent transaction number is 12",
         "Il record è in uso su un'altra postazione: riprovare tra qualche istante."},
        {"lock time-out on wait transaction\ndeadlock", "Il record è in uso su un'altra postazione: riprovare tra qualche istante."},
        {"deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 12",
         "Il record è stato modificato da un'altra postazione mentre veniva salvato: riprovare."},
        {"deadlock", "Due postazioni hanno cercato di modificare gli stessi dati nello stesso momento: "
                     "l'operazione è stata annullata, riprovare."},
        {"validation error for column SIDI, value \"*** null ***\"", "Il campo SIDI è obbligatorio: non può restare vuoto."},
        {"Dynamic SQL Error\nSQL error code = -204\nTable unknown", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Lock conflicts and lock time-outs map to "in use" even when a deadlock is also
        // mentioned; an update conflict without a lock maps to "modified"; a bare deadlock gets
        // its own sentence; unrecognised text gives an empty sentence.
        EXPECT_EQ(Sql::refusal(QString::fromUtf8(c.server)).sentence, QString::fromUtf8(c.sentence));
    }
}

TEST_F(SaveTest, KeyListsLongerThanTheServerLimitRunInChunksInOneTransaction)
{
    QSqlDatabase c = module->conn();
    // The 2600 rows go in through one prepared statement in a single transaction, so setting up
    // the data does not go through the code under test.
    c.transaction();
    QSqlQuery ins(c);
    ins.prepare(QStringLiteral("INSERT INTO ISC (ID, COGN) VALUES (?, 'X')"));
    QVariantList keys;
    for (int id = 100; id < 2700; ++id) {
        ins.bindValue(0, id);
        ASSERT_TRUE(ins.exec());
        keys << id;
    }
    c.commit();
    // execForKeys appends the key list after "in" and reports the total rows affected across all
    // the statements it runs.
    EXPECT_EQ(module->execForKeys(QStringLiteral("UPDATE ISC SET NOTE = 'lista' WHERE ID in"), keys), 2600);
    EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE NOTE = 'lista'")).toInt(), 2600);

    // A key that is not a plain value makes the whole call fail with AppError; the count of 2602
    // (2 members plus 2600) shows that nothing was deleted.
    keys << QStringLiteral("1) OR (1=1");
    EXPECT_THROW(module->execForKeys(QStringLiteral("DELETE FROM ISC WHERE ID in"), keys), AppError);
    EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), 2602);
}

TEST(DataModuleFailures, MissingFileAndMissingTableGiveClearErrors)
{
    Tdm module;
    ConnectionParams p;
    p.database = QStringLiteral("/nonexistent/folder/NODB.FDB");
    try {
        // A missing database file must throw a DbError whose message starts with a readable
        // Italian sentence.
        module.connectServer(p);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossibile aprire il database"))) << e.message().toStdString();
    }
    EXPECT_FALSE(module.isConnected());

    // This database lacks ISC, so opening the dataset must throw and leave it inactive.
    TempDatabase empty({QStringLiteral("comuni.sql")});   // a database without the server's tables
    module.connectServer(empty.params());
    EXPECT_THROW(module.ISC->open(QStringLiteral("SELECT * FROM ISC")), DbError);
    EXPECT_FALSE(module.ISC->isActive());
}

} // namespace
