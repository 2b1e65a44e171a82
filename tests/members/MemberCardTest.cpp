/*
 * Exercises the member card of the running program through MemberCardFixture. Each test logs in,
 * moves the members dataset with go() and clicks the card's widgets. It then reads back both the
 * loaded dataset and, through stored(), what the server holds. Areas covered: buttons that save a
 * fixed value at once, colour marks, bulk routines over the shown members and how they treat rows
 * changed or deleted elsewhere, field limits for dates and lengths, tab order and captions, and
 * what a collaborator may do. Message boxes are answered by the fixture's responder, whose
 * recorded boxes the tests compare.
 */
#include "MemberCardFixture.h"

#include "data/DatasetModel.h"

#include "members/MemberCardActions.h"
#include "members/MemberCardWidgets.h"
#include "ui/FormBuilder.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "ui/NullableDateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class MemberCardTest : public MemberCardFixture {};

TEST_F(MemberCardTest, FixedValueButtonsSaveAtOnceAndStamp)
{
    login();
    const struct {
        // A pointer to a button member of MemberCardArea, applied to card() below, so one table
        // can drive every fixed-value button.
        QPushButton* MemberCardArea::*button;
        const char* column;
        const char* expected;
    } cases[] = {
        {&MemberCardArea::bSexM, "SESSO", "M"},          {&MemberCardArea::bSexF, "SESSO", "F"},
        {&MemberCardArea::bPaganteSI, "PAGANTE", "SI"},  {&MemberCardArea::bPaganteNO, "PAGANTE", "NO"},
        {&MemberCardArea::bPaganteNull, "PAGANTE", nullptr}, {&MemberCardArea::bNascondi, "NAS", "N"},
        {&MemberCardArea::bMostra, "NAS", nullptr},
    };
    // Member 8 receives every value in turn, and each value is checked on the server rather than
    // only in the loaded dataset.
    go(8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        (card().*c.button)->click();
        // nullptr in the table means the button writes NULL, which storedText shows as "<NULL>".
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<NULL>");
        EXPECT_EQ(storedText(8, QString::fromUtf8(c.column)), expected);
        EXPECT_EQ(stored(8, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
        EXPECT_FALSE(isc().isEditing());
        EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 8);
        EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
    }
    // a member hidden from the card stays in the loaded list
    card().bNascondi->click();
    EXPECT_TRUE(isc().locate(QStringLiteral("ID"), 8));
}

TEST_F(MemberCardTest, ColourMarksFollowTheTextAndResetFirst)
{
    login();
    // The expected defaults come from the application palette, so the checks hold under any style.
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor text = QApplication::palette().color(QPalette::Text);
    const QColor lime(0, 255, 0), red(255, 0, 0), fuchsia(255, 0, 255), green(0, 128, 0);
    const struct {
        int id;
        const char* field;
        QColor background;
        QColor foreground;
    } sequence[] = {
        // the state edit: I, then Q (no colour of its own: back to the defaults), X, F, empty
        {1, "STATO", lime, text}, {3, "STATO", base, text},   {5, "STATO", red, text},
        {2, "STATO", base, fuchsia}, {1, "STATO", lime, text}, {8, "STATO", base, text},
        {1, "PAGANTE", base, green}, {2, "PAGANTE", base, red}, {7, "PAGANTE", base, text},
        {2, "SESSO", base, fuchsia}, {1, "SESSO", base, QColor(0, 78, 152)},   // as in the members grid
    };
    // Order matters: a member whose value has no colour of its own follows a coloured one. A mark
    // left over from the previous member would therefore fail the base or text check.
    for (const auto& s : sequence) {
        SCOPED_TRACE(std::to_string(s.id) + " " + s.field);
        go(s.id);
        const QLineEdit* e = card().edit(QString::fromUtf8(s.field));
        EXPECT_EQ(e->palette().color(QPalette::Base), s.background);
        EXPECT_EQ(e->palette().color(QPalette::Text), s.foreground);
    }
    // a value changed on the current member recolours at once
    go(8);
    card().bPaganteSI->click();
    EXPECT_EQ(card().edit(QStringLiteral("PAGANTE"))->palette().color(QPalette::Text), green);
}

TEST_F(MemberCardTest, LowerCaseAddressesOfShownMembersOnly)
{
    // The addresses are set before login, so the loaded list already holds them.
    prepare({QStringLiteral("UPDATE ISC SET EMAIL = 'Mario.Rossi@Example.ORG' WHERE ID = 1"),
             QStringLiteral("UPDATE ISC SET EMAIL = 'ELENA.VERDI.EXAMPLE.ORG' WHERE ID = 6")});
    login();
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // Member 9 is hidden, so the command must leave its upper-case address alone.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() != 9; });
    isc().setFiltered(true);
    // Member 2 is current, yet member 1 is changed: the command works over every shown member, not
    // only the current one.
    go(2);
    const QDate before = stored(1, QStringLiteral("MODDATA2")).toDate();

    card().aLowercaseEmail->click();

    EXPECT_EQ(storedText(1, QStringLiteral("EMAIL")), QStringLiteral("mario.rossi@example.org"));
    EXPECT_EQ(storedText(6, QStringLiteral("EMAIL")), QStringLiteral("ELENA.VERDI.EXAMPLE.ORG"));    // not an address
    EXPECT_EQ(storedText(9, QStringLiteral("EMAIL")), QStringLiteral("FRANCESCA.COLOMBO@EXAMPLE.ORG")); // not shown
    EXPECT_EQ(stored(1, QStringLiteral("MODDATA2")).toDate(), before);   // posted on the way, not stamped
    EXPECT_FALSE(isc().isEditing());
}

TEST_F(MemberCardTest, SubjectClassListChoiceAndCancella)
{
    // A denomination of 200 characters checks the length cut of DENSIDI. "ZZ99 " plus 200 Zs makes
    // 205 characters, stored as the first 200, which keeps 195 Zs.
    const QString longDen = QString(200, QLatin1Char('Z'));
    prepare({QStringLiteral("INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('ZZ99', 'T', '%1')").arg(longDen)});
    login();
    // tab 4 sits on a code with a pending change: the list posts it first and keeps the code current
    Dataset& cla = *module->CLA;
    ASSERT_TRUE(cla.locate(QStringLiteral("SIDI"), QStringLiteral("ADMM")));
    cla.edit();
    cla.setValue(QStringLiteral("DEN"), QStringLiteral("SOSTEGNO I GRADO"));

    go(8);
    const QDate before = stored(8, QStringLiteral("MODDATA2")).toDate();
    PopupComboBox* list = card().cbClasseConcorsoSIDI;
    list->showPopup();
    list->hidePopup();
    // Opening the popup reads CLA again, ordered by DEN.
    EXPECT_EQ(cla.sql(), QStringLiteral("SELECT * FROM CLA ORDER BY DEN"));
    EXPECT_EQ(cla.text(QStringLiteral("SIDI")), QStringLiteral("ADMM"));
    EXPECT_FALSE(cla.isEditing());
    {
        QSqlQuery q = module->FQ(QStringLiteral("SELECT DEN FROM CLA WHERE SIDI = 'ADMM'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("SOSTEGNO I GRADO"));
    }
    // Index 0 is the CANCELLA entry, and each later item carries a class code as its data, so
    // findData finds classes past index 0.
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->itemText(0), QStringLiteral("CANCELLA"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("A012 DISCIPLINE LETTERARIE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO"));

    const int zz = list->findData(QStringLiteral("ZZ99"));
    ASSERT_GT(zz, 0);
    // Choosing writes MAT and DENSIDI together, the latter being the code, a blank and the
    // denomination. It then clears the combo's current index.
    Q_EMIT list->activated(zz);
    EXPECT_EQ(storedText(8, QStringLiteral("MAT")), QStringLiteral("ZZ99"));
    EXPECT_EQ(storedText(8, QStringLiteral("DENSIDI")), (QStringLiteral("ZZ99 ") + longDen).left(200));
    EXPECT_EQ(list->currentIndex(), -1);

    const int a027 = list->findData(QStringLiteral("A027"));
    Q_EMIT list->activated(a027);
    EXPECT_EQ(storedText(8, QStringLiteral("DENSIDI")), QStringLiteral("A027 MATEMATICA E FISICA"));
    EXPECT_EQ(storedText(8, QStringLiteral("MAT")), QStringLiteral("A027"));

    // CANCELLA empties both columns. Across all three choices the date of change was never
    // stamped.
    Q_EMIT list->activated(0);
    EXPECT_EQ(storedText(8, QStringLiteral("DENSIDI")), QStringLiteral("<NULL>"));
    EXPECT_EQ(storedText(8, QStringLiteral("MAT")), QStringLiteral("<NULL>"));
    EXPECT_EQ(stored(8, QStringLiteral("MODDATA2")).toDate(), before);
    EXPECT_EQ(list->currentIndex(), -1);
}

TEST_F(MemberCardTest, SingleGradeDerivation)
{
    login();
    // The counter label is preset, so the single form can be seen resetting it to 0.
    card().LabelAggRuolo->setText(QStringLiteral("7 di 9"));
    go(8);   // 'docente sc. el.', no grade
    const QDate before = stored(8, QStringLiteral("MODDATA2")).toDate();
    card().bAggiornaGradoScolastico->click();
    EXPECT_EQ(storedText(8, QStringLiteral("GRADO")), QStringLiteral("PRIMARIA"));
    EXPECT_EQ(stored(8, QStringLiteral("MODDATA2")).toDate(), before);
    EXPECT_EQ(card().LabelAggRuolo->text(), QStringLiteral("0"));

    go(6);   // no rule applies: nothing written, the row is not left in edit
    card().bAggiornaGradoScolastico->click();
    EXPECT_FALSE(isc().isEditing());
    EXPECT_EQ(storedText(6, QStringLiteral("GRADO")), QStringLiteral("<NULL>"));

    go(13);  // no qualification
    card().bAggiornaGradoScolastico->click();
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Il campo *Ruolo-qualifica* è vuoto.")});
    EXPECT_EQ(responder->last().flags, 48);
}

TEST_F(MemberCardTest, BulkGradeOnFilteredListRestoresTheMember)
{
    prepare({QStringLiteral("UPDATE ISC SET GRADO = NULL WHERE ID IN (2, 4)"),
             QStringLiteral("UPDATE ISC SET GRADO = 'PRIMARIA' WHERE ID = 5")});
    login();
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // Member 8 is hidden; its grade staying NULL proves that only shown members are processed.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() != 8; });
    isc().setFiltered(true);
    go(11);
    // The Tutti box turns the button into the bulk form, which asks first.
    card().cboxTuttiCodiceStato->setChecked(true);

    // Answering No must leave every grade untouched.
    responder->answerNo();
    card().bAggiornaGradoScolastico->click();
    EXPECT_EQ(storedText(2, QStringLiteral("GRADO")), QStringLiteral("<NULL>"));

    responder->answerYes();
    card().bAggiornaGradoScolastico->click();
    EXPECT_EQ(storedText(2, QStringLiteral("GRADO")), QStringLiteral("SECONDARIA I GRADO"));
    EXPECT_EQ(storedText(4, QStringLiteral("GRADO")), QStringLiteral("SECONDARIA II GRADO"));
    EXPECT_EQ(storedText(5, QStringLiteral("GRADO")), QStringLiteral("PRIMARIA"));   // SUPPL keeps it
    EXPECT_EQ(storedText(8, QStringLiteral("GRADO")), QStringLiteral("<NULL>"));     // not shown
    // The first label counts members processed out of those shown; the second counts members
    // actually changed, here 2 and 4.
    EXPECT_EQ(card().LabelAggRuolo->text(), QStringLiteral("%1 di %1").arg(isc().recordCount()));
    EXPECT_EQ(card().LabelAggRuoloTrovati->text(), QStringLiteral("2"));
    // the members whose grade changed take today's date of change, the others keep theirs
    EXPECT_EQ(stored(2, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    EXPECT_EQ(stored(4, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    // Member 5 was processed but its grade did not change, so it keeps its old date; member 1 is
    // an unchanged control.
    EXPECT_EQ(stored(5, QStringLiteral("MODDATA2")).toDate(), QDate(2023, 6, 30));
    EXPECT_EQ(stored(1, QStringLiteral("MODDATA2")).toDate(), QDate(2025, 1, 20));
    // Afterwards the member that was current before, 11, is current again, the controls are
    // enabled and the card shows 11's data.
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 11);
    EXPECT_FALSE(isc().controlsDisabled());
    EXPECT_EQ(card().edit(QStringLiteral("COGN"))->text(), QStringLiteral("MARINO"));
}

TEST_F(MemberCardTest, BulkGradeSkipsAMemberDeletedElsewhereAndRestores)
{
    // Member 10 gets no grade, so the routine has something to write for it.
    prepare({QStringLiteral("UPDATE ISC SET GRADO = NULL WHERE ID = 10")});
    login();
    go(11);
    // member 10 disappears from the server behind the list's back: it is skipped and named
    module->FQ(QStringLiteral("DELETE FROM ISC WHERE ID = 10"));
    card().cboxTuttiCodiceStato->setChecked(true);
    responder->answerYes();
    card().bAggiornaGradoScolastico->click();

    ASSERT_EQ(responder->boxes().size(), 2);   // the question, then the closing message
    EXPECT_EQ(responder->last().flags, 48);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("GALLO ROBERTO (ID 10)"))) << responder->last().text.toStdString();
    EXPECT_FALSE(isc().locate(QStringLiteral("ID"), 10)) << "the list is loaded again";
    go(11);
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 11);
    EXPECT_FALSE(isc().isEditing());
    EXPECT_FALSE(isc().controlsDisabled());
    EXPECT_EQ(card().edit(QStringLiteral("COGN"))->text(), QStringLiteral("MARINO"));
}

// Each bulk routine computes its values from the loaded members; a member
// changed meanwhile at another workstation keeps that change, is named in
// the closing message, and the list shows what the server holds.
TEST_F(MemberCardTest, BulkRoutinesNeverOverwriteAChangeMadeElsewhere)
{
    // Postcodes and addresses are set so that each routine has one member to change and one that
    // another workstation changes in between.
    prepare({QStringLiteral("UPDATE ISC SET CAP = '1234' WHERE ID IN (1, 3)"),
             QStringLiteral("UPDATE ISC SET EMAIL = 'Mario.Rossi@Example.ORG' WHERE ID = 1"),
             QStringLiteral("UPDATE ISC SET EMAIL = 'Anna.Rossetti@Example.ORG' WHERE ID = 2"),
             QStringLiteral("UPDATE ISC SET GRADO = NULL WHERE ID IN (2, 4)")});
    login();
    const struct {
        const char* name;
        std::function<void()> run;
        const char* elsewhere;   // another workstation's change, after the list was loaded
        int skipped;
        const char* column;
        const char* kept;        // what the skipped member keeps
        int written;
        const char* value;       // what another member was given
    } cases[] = {
        {"postcode", [this] { program().members()->table()->bCorreggiCAPClick(); },
         "UPDATE ISC SET CAP = '54321' WHERE ID = 3", 3, "CAP", "54321", 1, "01234"},
        {"lower case", [this] { card().aLowercaseEmail->click(); },
         "UPDATE ISC SET EMAIL = 'nuova@example.org' WHERE ID = 2", 2, "EMAIL", "nuova@example.org", 1,
         "mario.rossi@example.org"},
        {"grade", [this] {
             // The grade and alias cases tick their Tutti box themselves, so the bulk form runs.
             card().cboxTuttiCodiceStato->setChecked(true);
             card().bAggiornaGradoScolastico->click();
         },
         "UPDATE ISC SET GRADO = 'INFANZIA' WHERE ID = 4", 4, "GRADO", "INFANZIA", 2, "SECONDARIA I GRADO"},
        {"alias", [this] {
             card().cboxTuttiUfficio->setChecked(true);
             card().bAggiornaComuneAlias->click();
         },
         "UPDATE ISC SET SEDE = 'ALTRA SCUOLA' WHERE ID = 2", 2, "SEDE", "ALTRA SCUOLA", 9, "scuola \"santa chiara\""},
    };
    // The cases run one after another on the same database. Each starts from member 11, with the
    // responder reset and set to answer Yes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        go(11);
        responder->clear();
        responder->answerYes();
        module->FQ(QString::fromUtf8(c.elsewhere));
        c.run();
        EXPECT_EQ(storedText(c.skipped, QString::fromUtf8(c.column)), QString::fromUtf8(c.kept));
        // Worked example for the postcode case: member 1's four-digit "1234" is written as
        // "01234". Member 3, changed to 54321 meanwhile, keeps that value.
        EXPECT_EQ(storedText(c.written, QString::fromUtf8(c.column)), QString::fromUtf8(c.value));
        ASSERT_FALSE(responder->boxes().isEmpty());
        EXPECT_EQ(responder->last().flags, 48);
        // The closing warning counts one skipped member and names it by ID.
        EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("1 iscritto non è stato aggiornato")))
            << responder->last().text.toStdString();
        EXPECT_TRUE(responder->last().text.contains(QStringLiteral("(ID %1)").arg(c.skipped)));
        EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 11);
        go(c.skipped);
        EXPECT_EQ(isc().text(QString::fromUtf8(c.column)), QString::fromUtf8(c.kept));   // the list was reloaded
    }
}

TEST_F(MemberCardTest, BulkDerivationsKeepAChangeTypedOnTheOnlyMemberShown)
{
    login();
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // Only member 6 is shown, and no grade rule matches it, so neither routine writes anything of
    // its own.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() == 6; });
    isc().setFiltered(true);
    ASSERT_EQ(isc().recordCount(), 1);
    card().cboxTuttiCodiceStato->setChecked(true);
    card().cboxTuttiUfficio->setChecked(true);
    // member 6: no grade rule applies; 'Tutti' for the office too
    const struct {
        QPushButton* button;
        const char* note;
    } cases[] = {{card().bAggiornaGradoScolastico, "scritto prima del grado"},
                 {card().bAggiornaComuneAlias, "scritto prima del comune"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // A change typed but not posted must survive the bulk routine. It is posted, not
        // cancelled, and both the server and the dataset show it.
        isc().edit();
        isc().setValue(QStringLiteral("NOTE"), QString::fromUtf8(c.note));
        responder->answerYes();
        c.button->click();
        EXPECT_FALSE(isc().isEditing());
        EXPECT_EQ(storedText(6, QStringLiteral("NOTE")), QString::fromUtf8(c.note));
        EXPECT_EQ(isc().text(QStringLiteral("NOTE")), QString::fromUtf8(c.note));
    }
}

TEST_F(MemberCardTest, AliasAndMunicipalityFromTheOffice)
{
    login();
    // tab 3 searches for one school only and sits on another one
    Dataset& scu = *module->SCU;
    const int nome = scu.fieldIndex(QStringLiteral("NOME"));
    // The schools list is filtered down to a single school.
    scu.setFilter([nome](const Dataset::Row& r) { return r.value(nome).toString() == QLatin1String("ITIS FERMI"); });
    scu.setFiltered(true);
    ASSERT_EQ(scu.recordCount(), 1);

    const struct {
        int id;
        const char* message;   // nullptr: SEDE and COMUNE are written
        const char* sede;
        const char* comune;
    } cases[] = {
        {2, nullptr, "IC MONTEVALLE", "MONTEVALLE"},   // a school tab 3 does not show
        {9, nullptr, "scuola \"santa chiara\"", "MONTEVALLE"},
        {7, "Nessuna corrispondenza trovata.", nullptr, nullptr},   // office in lower case
        {10, "Nessuna corrispondenza trovata.", nullptr, nullptr},  // no such school
        {13, "Il campo *Ufficio* è vuoto.", nullptr, nullptr},
    };
    // Each member is looked up against all schools, not just the view of tab 3. The office text
    // must match as stored, so an office in lower case finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        responder->clear();
        go(c.id);
        const QString sedeBefore = storedText(c.id, QStringLiteral("SEDE"));
        card().bAggiornaComuneAlias->click();
        if (c.message) {
            EXPECT_EQ(responder->boxTexts(), QStringList{QString::fromUtf8(c.message)});
            // On any refusal, SEDE keeps its earlier server value.
            EXPECT_EQ(storedText(c.id, QStringLiteral("SEDE")), sedeBefore);
        } else {
            EXPECT_TRUE(responder->boxes().isEmpty());
            EXPECT_EQ(storedText(c.id, QStringLiteral("SEDE")), QString::fromUtf8(c.sede));
            EXPECT_EQ(storedText(c.id, QStringLiteral("COMUNE")), QString::fromUtf8(c.comune));
            EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), c.id);
        }
    }
    // Tab 3 keeps its filter and its current school after all five lookups.
    EXPECT_EQ(scu.recordCount(), 1);
    EXPECT_EQ(scu.text(QStringLiteral("NOME")), QStringLiteral("ITIS FERMI"));
}

TEST_F(MemberCardTest, BulkAliasAndMunicipalityCountsFoundMembers)
{
    // A blank office counts as empty, not as a code to look up.
    prepare({QStringLiteral("UPDATE ISC SET UFF = '   ' WHERE ID = 13")});
    login();
    go(4);
    card().cboxTuttiUfficio->setChecked(true);
    responder->answerYes();
    card().bAggiornaComuneAlias->click();
    // 1, 2, 3, 4, 5, 6, 9, 11 have a school; 7 (lower case), 8 (none), 10 (unknown), 13 (blank) do not
    EXPECT_EQ(card().LabelAggUfficio->text(), QStringLiteral("12 di 12"));
    EXPECT_EQ(card().LabelAggUfficioTrovati->text(), QStringLiteral("8"));
    EXPECT_EQ(storedText(9, QStringLiteral("SEDE")), QStringLiteral("scuola \"santa chiara\""));
    EXPECT_EQ(storedText(2, QStringLiteral("SEDE")), QStringLiteral("IC MONTEVALLE"));
    EXPECT_EQ(storedText(7, QStringLiteral("SEDE")), QStringLiteral("<NULL>"));
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(responder->boxes().size(), 1);
}

TEST_F(MemberCardTest, NoCurrentMemberEveryCommandDoesNothing)
{
    login();
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // No row passes this filter, so there is no current record.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() < 0; });
    isc().setFiltered(true);
    ASSERT_EQ(isc().recNo(), -1);
    card().cboxTuttiCodiceStato->setChecked(true);
    card().cboxTuttiUfficio->setChecked(true);
    // Each command, menu and list is tried in turn. None may ask, warn, open a menu, start editing
    // or insert a member.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             card().bSexM, card().bPaganteSI, card().bNascondi, card().aLowercaseEmail, card().bAggiornaGradoScolastico,
             card().bAggiornaComuneAlias, card().bMenuStatoIscrizione, card().bMenuRuolo, card().bMenuGrado,
             card().bCaricaComune, card().bCancL[0]})
        b->click();
    card().cbClasseConcorsoSIDI->showPopup();
    EXPECT_EQ(card().cbClasseConcorsoSIDI->count(), 0);
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(newestMenu(), nullptr);
    EXPECT_EQ(isc().state(), Dataset::State::Browse);
    EXPECT_EQ(isc().totalCount(), 12);   // nothing inserted

    // typing into the card creates nothing either
    QTest::keyClicks(card().edit(QStringLiteral("COGN")), QStringLiteral("X"));
    // Typing into a field with no current member must not start an insert either.
    EXPECT_EQ(isc().state(), Dataset::State::Browse);
}

TEST_F(MemberCardTest, DateFieldsMayBeEmptied)
{
    login();
    go(1);
    NullableDateEdit* d = card().dateEdit(QStringLiteral("NDATA"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), QStringLiteral("15/03/1970"));
    d->selectAll();
    // Deleting the whole text puts the member in edit with a NULL birth date.
    QTest::keyClick(d, Qt::Key_Backspace);
    ASSERT_TRUE(isc().isEditing());
    EXPECT_TRUE(isc().isNull(QStringLiteral("NDATA")));
    QTest::keyClicks(d, QStringLiteral("1/2/200"));   // not a whole date yet
    EXPECT_TRUE(isc().isNull(QStringLiteral("NDATA")));
    // The last digit completes the date; read day first, "1/2/2003" is 1 February 2003.
    QTest::keyClicks(d, QStringLiteral("3"));
    EXPECT_EQ(isc().value(QStringLiteral("NDATA")).toDate(), QDate(2003, 2, 1));
    isc().post();
    EXPECT_EQ(stored(1, QStringLiteral("NDATA")).toDate(), QDate(2003, 2, 1));
    d->selectAll();
    QTest::keyClick(d, Qt::Key_Backspace);
    // Posting an emptied field stores NULL on the server.
    isc().post();
    EXPECT_TRUE(stored(1, QStringLiteral("NDATA")).isNull());
}

TEST_F(MemberCardTest, EveryTextFieldTakesItsColumnsLengthAsTypingLimit)
{
    login();
    go(1);
    int checked = 0;
    for (int i = 0; i < isc().fieldCount(); ++i) {
        const FieldDef& f = isc().field(i);
        QLineEdit* e = card().edit(f.name);
        // Only fields that have a line edit on the card and a string type are checked; other
        // columns are skipped.
        if (!e || f.type.id() != QMetaType::QString)
            continue;
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(e->maxLength(), f.length);
        ++checked;
    }
    EXPECT_EQ(checked, 40);   // every text column but ABI has its field on the card
    QLineEdit* cap = card().edit(QStringLiteral("CAP"));
    cap->selectAll();
    // CAP allows five characters, so seven keystrokes leave 12345.
    QTest::keyClicks(cap, QStringLiteral("1234567"));
    EXPECT_EQ(isc().text(QStringLiteral("CAP")), QStringLiteral("12345"));
    // The pending change is cancelled, so it is never posted.
    isc().cancel();
}

TEST_F(MemberCardTest, FirstSubTabKeepsItsTabOrderCaptionsAndReadOnlyFields)
{
    login();
    QWidget* page = card().ISC_Tab1;
    QStringList tabOrder;
    // Walks the focus chain from the page until it comes back to the page or leaves its window. It
    // keeps only the page's own widgets that take focus by Tab.
    for (QWidget* w = page->nextInFocusChain(); w != page && w->window() == page->window(); w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            tabOrder << w->objectName();
    EXPECT_EQ(tabOrder.join(u' '),
              QStringLiteral("COGN NOME USN bGeneraCredenziali bCancellaCredenziali PSW bMostraPSW NUMISC NAS bNascondi "
                             "bMostra CF bCalcolaCF bCalcolaCFinverso cBoxDisclaimer SESSO bSexM bSexF NDATA NCOM NPROV TEL "
                             "CELL EMAIL "
                             "bVerificaMail aLowercaseEmail ISCDATA MODDATA MODDATA2 PROV IND CAP RCOM RPROV UFF "
                             "SEDECOMUNE bCaricaComune SEDE bAggiornaComuneAlias cboxTuttiUfficio QUALIFICA GRADO "
                             "bMenuGrado bAggiornaGradoScolastico cboxTuttiCodiceStato SETTORE RUOLO ENTE bMenuRuolo "
                             "STATO bMenuStatoIscrizione PAGANTE bPaganteSI bPaganteNO bPaganteNull CODMAT DENSIDI "
                             "cbClasseConcorsoSIDI MAT NOTE"));

    // The caption just before a field in its row, "" for none.
    const auto captionOf = [page](QWidget* field) {
        // Only the layouts nested in the page's layout are searched; a field placed directly in
        // the top layout is reported as not laid out.
        for (QLayout* row : page->layout()->findChildren<QLayout*>()) {
            const int at = row->indexOf(field);
            if (at < 0)
                continue;
            // A field that is first in its row, or that follows something other than a label, has
            // no caption.
            auto* l = at > 0 ? qobject_cast<QLabel*>(row->itemAt(at - 1)->widget()) : nullptr;
            return l ? l->text() : QString();
        }
        return QStringLiteral("<not laid out>");
    };
    const struct {
        const char* field;
        const char* caption;
        bool readOnly;
    } fields[] = {
        {"COGN", " Cognome", false},          {"PSW", "Password", false},
        {"NUM", "N° iscrizione", true},       {"NAS", "Nascondi/Mostra iscritto", true},
        {"NDATA", "Data di nascita", false},  {"CAP", "CAP", false},
        {"COMUNE", "Comune", true},           {"RUOLO", "", true},
        {"STATO", "Stato iscrizione", true},  {"CODMAT", "", true},
        {"DENSIDI", "Classe concorso", true}, {"NOTE", "", false},
    };
    for (const auto& f : fields) {
        QWidget* w = card().field(QLatin1String(f.field));
        ASSERT_TRUE(w) << f.field;
        EXPECT_EQ(captionOf(w), QString::fromUtf8(f.caption)) << f.field;
        // Read-only is checked only for line edits; other fields are checked for their caption
        // alone.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(e->isReadOnly(), f.readOnly) << f.field;
        }
    }
}

TEST_F(MemberCardTest, ImpossibleDateIsRefusedAndTheTypedTextStays)
{
    login();
    // An impossible day and a wholly invalid date are each tried from a fresh start on member 1.
    for (const char* typed : {"31/02/1990", "99/99/9999"}) {
        SCOPED_TRACE(typed);
        responder->clear();
        go(1);
        NullableDateEdit* d = card().dateEdit(QStringLiteral("NDATA"));
        d->selectAll();
        QTest::keyClicks(d, QString::fromLatin1(typed));
        QTest::keyClick(d, Qt::Key_Return);   // leaving the field
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().flags, 48);
        EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("\"%1\" non è una data valida").arg(typed)));
        // The refused text stays in the field for correction, and the member stays in edit.
        EXPECT_EQ(d->text(), QString::fromLatin1(typed));
        ASSERT_TRUE(isc().isEditing());

        // Typing elsewhere on the card keeps it; posting is refused and keeps it too.
        QTest::keyClicks(card().edit(QStringLiteral("NOTE")), QStringLiteral("x"));
        // Posting through the admin navigator is refused with an error box; neither the date nor
        // the NOTE change reaches the server.
        card().NavIscAdm->click(DbNavigator::Post);
        ASSERT_EQ(responder->boxes().size(), 2);
        EXPECT_EQ(responder->last().flags, 16);
        EXPECT_TRUE(isc().isEditing());
        EXPECT_EQ(d->text(), QString::fromLatin1(typed));
        EXPECT_EQ(stored(1, QStringLiteral("NDATA")).toDate(), QDate(1970, 3, 15));
        EXPECT_EQ(storedText(1, QStringLiteral("NOTE")), QStringLiteral("Referente sindacale di sede"));

        // Cancel drops the edit and shows the stored date again.
        card().NavIscAdm->click(DbNavigator::Cancel);
        EXPECT_FALSE(isc().isEditing());
        EXPECT_EQ(d->text(), QStringLiteral("15/03/1970"));
    }
    // Corrected, the date is saved.
    go(1);
    NullableDateEdit* d = card().dateEdit(QStringLiteral("NDATA"));
    d->selectAll();
    // The invalid text is replaced before posting, so only the valid 28 February is saved.
    QTest::keyClicks(d, QStringLiteral("31/02/1990"));
    d->selectAll();
    QTest::keyClicks(d, QStringLiteral("28/02/1990"));
    card().NavIscAdm->click(DbNavigator::Post);
    EXPECT_EQ(stored(1, QStringLiteral("NDATA")).toDate(), QDate(1990, 2, 28));
}

TEST_F(MemberCardTest, TabShownRoleAndPasswordMask)
{
    login();
    window->PageControl->setCurrentIndex(0);
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DBGridISC"));
    ASSERT_NE(grid, nullptr);
    // Double-clicking a member in the members grid opens the card tab.
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_EQ(window->PageControl->currentWidget(), card().Tab2);
    window->PageControl->setCurrentIndex(0);
    // The card's sub-tab is moved to its second page, and it is back on the first once the card
    // tab is shown again.
    card().PageControlISC->setCurrentIndex(1);
    window->PageControl->setCurrentIndex(1);
    EXPECT_EQ(card().PageControlISC->currentIndex(), 0);
    EXPECT_EQ(card().LabelLDES[0]->text(), QStringLiteral("Docenti"));
    EXPECT_EQ(card().LabelLDES[7]->text(), QStringLiteral("Newsletter"));
    EXPECT_EQ(card().LabelLDES[7]->objectName(), QStringLiteral("Label_L8DES"));

    go(1);
    QLineEdit* psw = card().edit(QStringLiteral("PSW"));
    EXPECT_EQ(psw->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(card().bMostraPSW->isEnabled());
    // The grid model masks PSW as asterisks until the show box is checked, which unmasks it in
    // both the field and the grid.
    DatasetModel* model = module->dsISC;
    const QModelIndex gridPsw = model->index(isc().recNo(), model->columnOfField(QStringLiteral("PSW")));
    EXPECT_EQ(model->data(gridPsw).toString(), QStringLiteral("********"));
    card().bMostraPSW->setChecked(true);
    EXPECT_EQ(psw->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(model->data(gridPsw).toString(), isc().text(QStringLiteral("PSW")));   // the grid shows it too
    EXPECT_TRUE(card().NavIscAdm->isVisibleTo(card().Tab2));
    EXPECT_FALSE(card().NavIscCol->isVisibleTo(card().Tab2));

    // Closing the connection masks the password again.
    window->bCloseConnClick();
    EXPECT_EQ(psw->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(model->columns()[model->columnOfField(QStringLiteral("PSW"))].masked);
    login(QStringLiteral("collab"), QStringLiteral("test-col"));
    EXPECT_FALSE(card().PageControlISC->isEnabled());
    EXPECT_FALSE(card().bMostraPSW->isEnabled());
    EXPECT_EQ(psw->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(card().NavIscAdm->isVisibleTo(card().Tab2));
    EXPECT_TRUE(card().NavIscCol->isVisibleTo(card().Tab2));
    // a collaborator's command is refused in its handler too, not only by the disabled button
    go(8);
    // Calling setFixedValue directly bypasses the disabled button. The handler's own check must
    // refuse with a single box and leave SESSO as F.
    Guard::run([&] { card().actions()->setFixedValue(QStringLiteral("SESSO"), QStringLiteral("M")); });
    EXPECT_EQ(storedText(8, QStringLiteral("SESSO")), QStringLiteral("F"));
    EXPECT_EQ(responder->boxes().size(), 1);
    EXPECT_FALSE(isc().isEditing());
}

TEST_F(MemberCardTest, ClickedFieldShowsItsReportReference)
{
    login();
    go(1);
    // Clicking a field shows, in status section 2, the table and the quoted column that serve as
    // its report reference.
    QTest::mouseClick(card().edit(QStringLiteral("COMUNE")), Qt::LeftButton);
    EXPECT_EQ(window->statusText(2), QStringLiteral("ISC.\"COMUNE\""));
    QTest::mouseClick(card().dateEdit(QStringLiteral("ISCDATA")), Qt::LeftButton);
    EXPECT_EQ(window->statusText(2), QStringLiteral("ISC.\"ISCDATA\""));
}

} // namespace
