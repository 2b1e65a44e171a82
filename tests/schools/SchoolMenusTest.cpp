// The school card's commands: the type code and the type of the selected
// schools, the office and municipality menus, the alias normalisation.
#include "SchoolsFixture.h"

#include "taxcode/ComuniDatabase.h"

#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QUuid>

namespace {

// Program-level fixture, plus helpers that read a column from the server per school and read the
// ID of the current row.
class SchoolMenusTest : public SchoolsFixture {
protected:
    // One stored value per id, in the order of ids, keeping storedSchool's "<NULL>" and "<no row>"
    // markers.
    QStringList storedColumn(const char* column, const QList<int>& ids) const
    {
        QStringList values;
        for (int id : ids)
            values << storedSchool(id, column);
        return values;
    }
    // Read from the loaded dataset, not from the server.
    int currentSchool() const { return scu().value(QStringLiteral("ID")).toInt(); }

    // Statements run on the municipalities database of the program folder.
    void prepareComuni(const QStringList& statements)
    {
        // A fresh UUID as the connection name cannot clash with the program's own connections, and
        // it can be removed afterwards.
        const QString name = QUuid::createUuid().toString();
        {
            // Firebird driver with a UTF8 character set, so accented names such as CÀ DEL BOSCO
            // keep their letters.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            c.setDatabaseName(folder.path() + QStringLiteral("/Folva_Data/COMUNI.FDB"));
            c.setUserName(QStringLiteral("SYSDBA"));
            c.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            ASSERT_TRUE(c.open()) << c.lastError().text().toStdString();
            for (const QString& s : statements) {
                QSqlQuery q(c);
                ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
            }
            // The inner scope destroys the QSqlDatabase handle before removeDatabase. Qt warns and
            // keeps a connection in use while a handle to it is still alive.
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

// Warning text and title expected whenever a school command runs with no school selected. Two
// tests share them.
const QString kNoSchool = QStringLiteral("Seleziona uno o più scuole.");
const QString kNoSchoolTitle = QStringLiteral("FOLVA TRESK: verifica scuole selezionate");

TEST_F(SchoolMenusTest, TypeCodeGoesIntoTheSelectedSchoolsAloneInOneTransaction)
{
    login();
    goSchool(2);
    // School 2 is current but not selected. It reads S below because that is its stored code (see
    // the collaborator test).
    selectSchools({1, 3, 5});
    choose(tab().cbCodScuola, QStringLiteral("S = Superiore"));
    EXPECT_EQ(storedColumn("COD", {1, 2, 3, 4, 5, 6}),
              (QStringList{"S", "S", "S", "A", "S", "C"}));
    // Afterwards the current school is still 2, the grid selection shrinks to that one row, and
    // cached updates are off again.
    EXPECT_EQ(currentSchool(), 2);
    ASSERT_EQ(tab().DBGridSCU->selectedRows(), QList<int>{scu().recNo()});
    EXPECT_EQ(tab().COD->text(), QStringLiteral("S"));
    EXPECT_FALSE(scu().cachedUpdates());

    // the empty item writes NULL
    selectSchools({1});
    // Index 0 is the list's empty item.
    choose(tab().cbCodScuola, 0);
    EXPECT_EQ(storedSchool(1, "COD"), QStringLiteral("<NULL>"));
    EXPECT_TRUE(responder->boxes().isEmpty());

    // no school selected: a warning and nothing written
    tab().DBGridSCU->forgetSelection();
    choose(tab().cbCodScuola, QStringLiteral("A = CPIA"));
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, kNoSchool);
    EXPECT_EQ(responder->last().title, kNoSchoolTitle);
    EXPECT_EQ(responder->last().flags, 48);
    // School 1 keeps the NULL written just before.
    EXPECT_EQ(storedColumn("COD", {1, 2, 3, 4, 5, 6}), (QStringList{"<NULL>", "S", "S", "A", "S", "C"}));

    // one school gone from the server: none of them changes, the one gone is
    // named and the list no longer shows it
    responder->clear();
    // The row is deleted on the server only; the loaded list still holds ID 4, so the write meets
    // the missing school.
    module->FQ(QStringLiteral("DELETE FROM SCU WHERE ID = 4"));
    selectSchools({3, 4, 6});
    choose(tab().cbCodScuola, QStringLiteral("P = Paritaria"));
    EXPECT_EQ(responder->boxes().size(), 1);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("CPIA TAVRENNA SAN FELICE DEL LAGO (ID 4)")))
        << responder->last().text.toStdString();
    // Schools 3 and 6 keep S and C: none of the three selected schools is written.
    EXPECT_EQ(storedColumn("COD", {3, 6}), (QStringList{"S", "C"}));
    // The loaded rows are not changed to P either.
    for (int id : {3, 6}) {
        ASSERT_TRUE(scu().locate(QStringLiteral("ID"), id));
        EXPECT_NE(scu().text(QStringLiteral("COD")), QStringLiteral("P")) << id;
    }
    // After the reload, ID 4 is gone and no edit or cached-update mode is left open.
    EXPECT_FALSE(scu().locate(QStringLiteral("ID"), 4));
    EXPECT_FALSE(scu().isEditing());
    EXPECT_FALSE(scu().cachedUpdates());
}

TEST_F(SchoolMenusTest, TypeMenuOffersEveryTypeAndShowsEverySchoolYetKeepsTheSearchText)
{
    // A padded lowercase type and a NULL type, to check trimming, merging regardless of case, and
    // skipping NULL.
    prepare({QStringLiteral("UPDATE SCU SET TIPO = '  liceo ' WHERE ID = 6"),
             QStringLiteral("UPDATE SCU SET TIPO = NULL WHERE ID = 4")});
    login();
    choose(tab().cbCercaScuola, QStringLiteral("Comune"));
    typeInto(tab().eCercaScuola, QStringLiteral("TAV"));
    // The search narrows the list to schools 1 and 2 before the press.
    ASSERT_EQ(sorted(shownSchools()), (QList<int>{1, 2}));
    selectSchools({1, 2});
    goSchool(1);

    tab().bTipo->click();
    // Types of every school, trimmed, one per spelling regardless of case,
    // sorted; the first met (by municipality) is kept.
    EXPECT_EQ(menuCaptions(), (QStringList{"CANCELLA", "COMPRENS.", "INFANZIA", "liceo", "TECNICO"}));
    EXPECT_EQ(newestMenu()->font().pointSize(), 12);
    EXPECT_EQ(shownSchools().size(), 6);
    EXPECT_EQ(tab().eCercaScuola->text(), QStringLiteral("TAV"));
    EXPECT_EQ(counter(), QStringLiteral("6"));   // the rows shown

    // Only the selected 1 and 2 take TECNICO. School 3 keeps INFANZIA, 5 reads TECNICO as it
    // already did, and the current school stays 1.
    item(QStringLiteral("TECNICO"))->trigger();
    EXPECT_EQ(storedColumn("TIPO", {1, 2, 3, 5}), (QStringList{"TECNICO", "TECNICO", "INFANZIA", "TECNICO"}));
    EXPECT_EQ(currentSchool(), 1);

    selectSchools({3});
    tab().bTipo->click();
    // A null QVariant picks CANCELLA, which writes NULL.
    item(QVariant())->trigger();
    EXPECT_EQ(storedSchool(3, "TIPO"), QStringLiteral("<NULL>"));
    tab().bTipo->click();

    // School 3 held the only INFANZIA, so the menu rebuilt at this press no longer lists it.
    EXPECT_FALSE(menuCaptions().contains(QStringLiteral("INFANZIA")));   // the menu is made at each press
    // With the selection forgotten, the menu still opens, but the choice only warns.
    tab().DBGridSCU->forgetSelection();
    tab().bTipo->click();
    item(QStringLiteral("TECNICO"))->trigger();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, kNoSchool);

    responder->clear();
    // With the table empty, the press itself shows the message, with flags 0 instead of the
    // warning's 48.
    module->FQ(QStringLiteral("DELETE FROM SCU"));
    tab().bTipo->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("La tabella scuole è vuota."));
    EXPECT_EQ(responder->last().flags, 0);
}

TEST_F(SchoolMenusTest, OfficeMenuUnderASearchWritesIntoTheSchoolCurrentAtThePress)
{
    // A padded lowercase office on school 3, which shares MONTEVALLE with school 6, checks
    // trimming.
    prepare({QStringLiteral("UPDATE SCU SET UFF = '  ist. comprensivo montevalle ' WHERE ID = 3")});
    login();
    choose(tab().cbCercaScuola, QStringLiteral("Comune"));
    // The search leaves 3 and 6 shown, and 6 is made current before the press.
    typeInto(tab().eCercaScuola, QStringLiteral("MON"));
    ASSERT_EQ(sorted(shownSchools()), (QList<int>{3, 6}));
    goSchool(6);

    tab().bMenuUfficio->click();
    // the offices of the schools shown, trimmed, one per spelling
    EXPECT_EQ(menuCaptions(), (QStringList{"CANCELLA", "ist. comprensivo montevalle"}));
    EXPECT_EQ(shownSchools().size(), 6);
    EXPECT_EQ(currentSchool(), 6);
    EXPECT_EQ(tab().eCercaScuola->text(), QStringLiteral("MON"));
    EXPECT_EQ(counter(), QStringLiteral("6"));   // the rows shown

    // The office goes into school 6, the school current when the button was pressed.
    item(QStringLiteral("ist. comprensivo montevalle"))->trigger();
    EXPECT_EQ(storedSchool(6, "UFF"), QStringLiteral("ist. comprensivo montevalle"));
    tab().bMenuUfficio->click();
    // CANCELLA empties only school 6; school 3 keeps its office, and no message box appears.
    item(QVariant())->trigger();
    EXPECT_EQ(storedSchool(6, "UFF"), QStringLiteral("<NULL>"));
    EXPECT_EQ(storedSchool(3, "UFF"), QStringLiteral("ist. comprensivo montevalle"));
    EXPECT_FALSE(scu().isEditing());
    EXPECT_TRUE(responder->boxes().isEmpty());

    // A right-click offers the menu again only while its school is current.
    EXPECT_NE(tab().commands()->currentMenu(), nullptr);
    // Moving to another school drops the right-click menu.
    goSchool(1);
    EXPECT_EQ(tab().commands()->currentMenu(), nullptr);
}

TEST_F(SchoolMenusTest, MunicipalityMenuOffersTheBranchsProvinceAndRefusesANameTooLong)
{
    const QString tooLong = QStringLiteral("SANTA MARIA DELLE GRAZIE DI SOPRA");   // 33 characters
    // Three province QZ names: one lowercase, one padded with spaces, and one longer than 30
    // characters.
    prepareComuni({QStringLiteral("INSERT INTO COM (COMUNE, CODCOM, PROV) VALUES ('tavrenna', 'X006', 'QZ')"),
                   QStringLiteral("INSERT INTO COM (COMUNE, CODCOM, PROV) VALUES ('  MONTEVALLE ', 'X007', 'QZ')"),
                   QStringLiteral("INSERT INTO COM (COMUNE, CODCOM, PROV) VALUES ('%1', 'X008', 'QZ')").arg(tooLong)});
    login();
    goSchool(1);
    tab().bComuneIstituto->click();
    // Sorted names, one per spelling. ROMA, which the table holds (see below), is not offered.
    EXPECT_EQ(menuCaptions(), (QStringList{"CANCELLA", "BORGO SANT'ELIA", "CÀ DEL BOSCO", "MONTEVALLE",
                                           "SAN FELICE DEL LAGO", tooLong, "TAVRENNA"}));
    item(QStringLiteral("MONTEVALLE"))->trigger();
    EXPECT_EQ(storedSchool(1, "COMUNE"), QStringLiteral("MONTEVALLE"));

    // The tax code still looks up the whole table.
    EXPECT_FALSE(loadedMunicipalities().byName(QStringLiteral("ROMA")).isEmpty());
    // The dataset keeps its statement over the whole table, unfiltered by province.
    EXPECT_EQ(module->COMUNI->sql(), QStringLiteral("SELECT * FROM COM ORDER BY COMUNE"));

    tab().bComuneIstituto->click();
    // The 33-character name is refused with a warning that names it and the limit of 30.
    // MONTEVALLE stays stored, and no edit is left open.
    item(tooLong)->trigger();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_TRUE(responder->last().text.contains(tooLong));
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("30")));
    EXPECT_EQ(responder->last().flags, 48);
    EXPECT_EQ(storedSchool(1, "COMUNE"), QStringLiteral("MONTEVALLE"));
    EXPECT_FALSE(scu().isEditing());

    tab().bComuneIstituto->click();
    item(QVariant())->trigger();
    EXPECT_EQ(storedSchool(1, "COMUNE"), QStringLiteral("<NULL>"));

    responder->clear();
    // With the province's names deleted, the press only reports an empty table, although other
    // provinces' rows such as ROMA remain.
    prepareComuni({QStringLiteral("DELETE FROM COM WHERE PROV = 'QZ'")});
    tab().bComuneIstituto->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("La tabella comuni è vuota."));
}

TEST_F(SchoolMenusTest, ArrowsOpenTheOfficeAndMunicipalityMenusButNotTheTypeMenu)
{
    login();
    goSchool(2);
    for (auto [button, opens] : {std::pair{tab().bMenuUfficio, true}, std::pair{tab().bComuneIstituto, true},
                                 std::pair{tab().bTipo, false}}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Forgetting the previous menu makes newestMenu report only what this click opens.
        window->menuKeeper()->forget();
        button->resize(button->sizeHint());
        // A popup-style tool button option lets the style say where it draws the arrow. The click
        // then lands on its centre.
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        ASSERT_TRUE(arrow.isValid());
        QTest::mouseClick(button, Qt::LeftButton, {}, arrow.center());
        // The office and municipality buttons open a menu from the arrow; the type button does
        // not.
        EXPECT_EQ(newestMenu() != nullptr, opens);
    }
}

TEST_F(SchoolMenusTest, AliasNormalisationChangesEverySchoolAndReloadsTheListAsItWas)
{
    // School 6 gets a quoted lowercase name, and new school 7 a name that is only two double
    // quotes, which becomes NULL once the quotes are removed.
    prepare({QStringLiteral("UPDATE SCU SET NOME = '\"ic\" montevalle' WHERE ID = 6"),
             QStringLiteral("INSERT INTO SCU (ID, NOME) VALUES (7, '\"\"')")});
    login();
    choose(tab().cbFiltroScuole, QStringLiteral("COMPRENSIVI = C"));
    choose(tab().cbCercaScuola, QStringLiteral("Alias istituto"));
    typeInto(tab().eCercaScuola, QStringLiteral("ic m"));
    // 0 because the stored name reads "ic" montevalle, with a quote between ic and the space, so
    // "ic m" is not in it.
    EXPECT_EQ(counter(), QStringLiteral("0"));

    // With No, the confirmation is shown with No as default, and nothing is stored.
    responder->answerNo();
    tab().bUppercaseDenIst->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text,
              QStringLiteral("Trasformare tutte le denominazioni degli istituti in maiuscolo e togliere le virgolette?"));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: conferma modifiche"));
    EXPECT_EQ(responder->last().flags, 52);
    EXPECT_EQ(storedSchool(6, "NOME"), QStringLiteral("\"ic\" montevalle"));

    responder->answerYes();
    tab().bUppercaseDenIst->click();
    // With Yes, "ic" montevalle becomes IC MONTEVALLE, and schools not in the filtered list change
    // too.
    EXPECT_EQ(storedSchool(6, "NOME"), QStringLiteral("IC MONTEVALLE"));
    EXPECT_EQ(storedSchool(3, "NOME"), QStringLiteral("SCUOLA SANTA CHIARA"));   // not loaded, changed all the same
    EXPECT_EQ(storedSchool(7, "NOME"), QStringLiteral("<NULL>"));
    EXPECT_EQ(storedSchool(1, "NOME"), QStringLiteral("IC TAVRENNA 1"));
    // the same list, searched as before, counted
    EXPECT_EQ(scu().sql(), QStringLiteral("SELECT * FROM SCU WHERE COD='C' ORDER BY NOME"));
    EXPECT_EQ(shownSchools(), QList<int>{6});
    EXPECT_EQ(scu().text(QStringLiteral("NOME")), QStringLiteral("IC MONTEVALLE"));
    EXPECT_EQ(counter(), QStringLiteral("1"));
    EXPECT_EQ(tab().cbFiltroScuole->currentText(), QStringLiteral("COMPRENSIVI = C"));
    EXPECT_EQ(memberFilter().LabelSelezione->text(), QStringLiteral("COMPRENSIVI = C"));
}

TEST_F(SchoolMenusTest, CollaboratorsChangeNothing)
{
    loginCollaborator();
    selectSchools({1, 2});
    goSchool(1);
    SchoolCommands& c = *tab().commands();
    // Each of the five administrator commands throws Abort after the same message. The stored
    // values checked below are the fixture's own.
    EXPECT_THROW(c.OnClickInserisciTipoHandler(QStringLiteral("LICEO")), Abort);
    EXPECT_THROW(c.cbCodScuolaClick(3), Abort);
    EXPECT_THROW(c.OnClickInserisciUfficioHandler(QVariant()), Abort);
    EXPECT_THROW(c.OnClickInserisciComuneIstitutoHandler(QStringLiteral("MONTEVALLE")), Abort);
    EXPECT_THROW(c.bUppercaseDenIstClick(), Abort);
    EXPECT_EQ(responder->boxTexts(), QStringList(5, QStringLiteral("Comando riservato agli amministratori.")));
    EXPECT_EQ(storedColumn("TIPO", {1, 2}), (QStringList{"COMPRENS.", "LICEO"}));
    EXPECT_EQ(storedColumn("COD", {1, 2}), (QStringList{"C", "S"}));
    EXPECT_EQ(storedSchool(1, "UFF"), QStringLiteral("IST. COMPRENSIVO TAVRENNA PRIMO"));
    EXPECT_EQ(storedSchool(1, "COMUNE"), QStringLiteral("TAVRENNA"));
    // The editing controls are also disabled or read-only for a collaborator.
    EXPECT_FALSE(tab().UFFICIO->isEnabled());
    EXPECT_TRUE(codesTab().DEN->isReadOnly());
}

} // namespace
