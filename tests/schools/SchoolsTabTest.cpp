// Tab 3 in the running program: filters, search, grid, counter, the
// navigator's insert and delete, and what a session leaves behind.
#include "SchoolsFixture.h"

#include "schools/ListTabBar.h"
#include "support/HeaderDrag.h"
#include "ui/DbNavigator.h"
#include "ui/GridRoutines.h"

#include <QMessageBox>
#include <QHeaderView>

namespace {

// Adds nothing to SchoolsFixture: it only gives these tests their own suite name, so TEST_F runs
// each of them on a fresh fixture.
class SchoolsTabTest : public SchoolsFixture {};

// Fixture schools by alias: 4 CPIA TAVRENNA, 6 IC MONTEVALLE, 1 IC TAVRENNA 1,
// 5 ITIS FERMI, 2 LICEO GALILEI, 3 scuola "santa chiara".
TEST_F(SchoolsTabTest, FilterListEmptiesTheSearchReloadsNamesTheSelectionAndCounts)
{
    login();
    // Each filter caption is paired with the fixture ids the grid must show, in that order.
    // COMPRENSIVI expects 6 before 1 because IC MONTEVALLE sorts before IC TAVRENNA 1, and TUTTE
    // expects all six in alias order.
    const struct {
        const char* caption;
        QList<int> ids;   // in the order shown
    } cases[] = {
        {"COMPRENSIVI = C", {6, 1}},
        {"SUPERIORI = S", {2}},
        {"PARITARIE = P", {3}},
        {"CPIA = A", {4}},
        {"TUTTE", {4, 6, 1, 5, 2, 3}},
    };
    // The Comune search with "T" is set again before every filter choice. A search the choice
    // failed to empty would then show up as a filtered dataset or as a shorter, reordered list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        choose(tab().cbCercaScuola, QStringLiteral("Comune"));
        typeInto(tab().eCercaScuola, QStringLiteral("T"));
        choose(tab().cbFiltroScuole, QLatin1String(c.caption));
        // The ids are compared in order, so the list must follow the filter's own ordering and not
        // whatever the search left behind.
        EXPECT_EQ(shownSchools(), c.ids);
        EXPECT_TRUE(tab().eCercaScuola->text().isEmpty());
        // The emptied edit is not enough: the dataset itself must also be unfiltered.
        EXPECT_FALSE(scu().isFiltered());
        EXPECT_EQ(memberFilter().LabelSelezione->text(), QLatin1String(c.caption));
        // The counter must equal the number of ids listed for the case, for example "2" for
        // COMPRENSIVI and "6" for TUTTE.
        EXPECT_EQ(counter(), QString::number(c.ids.size()));
    }
    // None of the five filter choices may raise a message box.
    EXPECT_TRUE(responder->boxes().isEmpty());

    // "SELEZIONATE" reloads the selected schools, also those selected while
    // another search showed them (Ctrl+click adds to the selection).
    choose(tab().cbCercaScuola, QStringLiteral("Comune"));
    // Comune "TAV" matches schools 1 and 2. sorted() takes the display order out of this check.
    typeInto(tab().eCercaScuola, QStringLiteral("TAV"));
    ASSERT_EQ(sorted(shownSchools()), (QList<int>{1, 2}));
    // School 2 is selected under the TAV search. The BORGO search then shows only school 5, and
    // the grid shows no selection, yet SELEZIONATE must still bring 2 back.
    selectSchools({2});
    typeInto(tab().eCercaScuola, QStringLiteral("BORGO"));
    ASSERT_EQ(shownSchools(), (QList<int>{5}));
    EXPECT_TRUE(tab().DBGridSCU->selectedRows().isEmpty());
    // Adding row 0 (school 5) with Select rather than ClearAndSelect keeps the earlier selection,
    // as a Ctrl+click would.
    tab().DBGridSCU->selectionModel()->select(tab().DBGridSCU->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    choose(tab().cbFiltroScuole, QStringLiteral("SELEZIONATE"));
    // Both 2 and 5 come back, although each was selected under a different search.
    EXPECT_EQ(sorted(shownSchools()), (QList<int>{2, 5}));
    EXPECT_TRUE(scu().sql().startsWith(QStringLiteral("SELECT * FROM SCU WHERE ID in (")));
    // The query is an ID list with no ORDER BY, so the row order is not fixed; this is why the ids
    // are sorted before comparing.
    EXPECT_FALSE(scu().sql().contains(QStringLiteral("ORDER")));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    // Reloading the selected schools clears the grid's own selection.
    EXPECT_TRUE(tab().DBGridSCU->selectedRows().isEmpty());
    EXPECT_EQ(memberFilter().LabelSelezione->text(), QStringLiteral("SELEZIONATE"));

    // Without a selected school: a warning, the list as it was, yet the search
    // is emptied, the label set and the rows counted.
    choose(tab().cbFiltroScuole, QStringLiteral("TUTTE"));
    typeInto(tab().eCercaScuola, QStringLiteral("TAV"));
    // The counter is set to "?" so that the check at the end proves it is rewritten on the warning
    // path too, not left over from before.
    tab().LabelNumScuole->setText(QStringLiteral("?"));
    choose(tab().cbFiltroScuole, QStringLiteral("SELEZIONATE"));
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona almeno una scuola"));
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: controllo selezione"));
    EXPECT_EQ(responder->last().flags, 48);
    // Six rows, not the two the TAV search showed, because this path still empties the search.
    EXPECT_EQ(shownSchools().size(), 6);
    EXPECT_TRUE(tab().eCercaScuola->text().isEmpty());
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_EQ(memberFilter().LabelSelezione->text(), QStringLiteral("SELEZIONATE"));
    EXPECT_EQ(counter(), QStringLiteral("6"));
}

TEST_F(SchoolsTabTest, SearchBarSortAndResetOnTheWidgets)
{
    login();
    // No search field is chosen at login; the combo shows only its placeholder.
    EXPECT_EQ(tab().cbCercaScuola->currentIndex(), -1);
    EXPECT_EQ(tab().cbCercaScuola->placeholderText(), QStringLiteral("* Seleziona campo *"));

    // No field yet: the switch follows the text, every school stays.
    typeInto(tab().eCercaScuola, QStringLiteral("xyz"));
    EXPECT_EQ(counter(), QStringLiteral("6"));

    choose(tab().cbCercaScuola, QStringLiteral("E-mail"));   // "xyz" as typed
    // Choosing E-mail applies the text already in the edit at once: "xyz" matches no school.
    EXPECT_EQ(counter(), QStringLiteral("0"));
    typeInto(tab().eCercaScuola, QStringLiteral("QZIC"));    // typed: lower case
    // Two schools match the E-mail search; their order is not part of the check.
    EXPECT_EQ(sorted(shownSchools()), (QList<int>{1, 6}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    choose(tab().cbCercaScuola, QStringLiteral("Telefono"));
    typeInto(tab().eCercaScuola, QStringLiteral("09995"));
    // Only school 5 matches the phone search, so a list of one needs no sorting.
    EXPECT_EQ(shownSchools(), (QList<int>{5}));

    // Emptying the text brings back all six schools and puts the cursor on the first record.
    typeInto(tab().eCercaScuola, QString());
    EXPECT_EQ(shownSchools().size(), 6);
    EXPECT_EQ(scu().recNo(), 0);
    EXPECT_EQ(counter(), QStringLiteral("6"));

    // A title click sorts the loaded rows; the reset empties the text.
    QHeaderView* titles = tab().DBGridSCU->horizontalHeader();
    // Emitting sectionClicked drives the sort handler directly, with no mouse event. Section 3 is
    // Comune in the title list below.
    Q_EMIT titles->sectionClicked(3);   // "Comune"
    QStringList towns;
    // Towns are read from the dataset in record order. Only the first and the last are checked,
    // which is enough to show an ascending sort on COMUNE.
    for (int r = 0; r < scu().recordCount(); ++r)
        towns << scu().valueAt(r, QStringLiteral("COMUNE")).toString();
    EXPECT_EQ(towns.first(), QStringLiteral("BORGO SANT'ELIA"));
    EXPECT_EQ(towns.last(), QStringLiteral("TAVRENNA"));
    choose(tab().cbCercaScuola, QStringLiteral("Comune"));
    typeInto(tab().eCercaScuola, QStringLiteral("TAV"));
    // The reset button is tried after a live TAV search, so the results below show it emptied a
    // real search.
    tab().bAzzeraCercaScuole->click();
    EXPECT_TRUE(tab().eCercaScuola->text().isEmpty());
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_EQ(counter(), QStringLiteral("6"));
}

TEST_F(SchoolsTabTest, GridShowsItsTitlesAndDesignWidthsAndShowingTheTabFitsThem)
{
    login();
    DataGrid* grid = tab().DBGridSCU;
    const QStringList titles{QStringLiteral("Ufficio (denominazione nel db nazionale)"), QStringLiteral("Alias istituto"),
                             QStringLiteral("Tipologia"), QStringLiteral("Comune"), QStringLiteral("Cod."),
                             QStringLiteral("E-mail"), QStringLiteral("Indirizzo"), QStringLiteral("Telefono"),
                             QStringLiteral("Dirigente Scolastico"), QStringLiteral("Reggente")};
    // Design widths, paired by index with the titles above.
    const QList<int> widths{80, 123, 148, 187, 77, 289, 121, 106, 188, 197};
    ASSERT_EQ(grid->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        SCOPED_TRACE(titles[c].toStdString());
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        if (c + 1 < titles.size()) {   // the last column takes the room left
            // The expected width comes from UiRoutines::designWidth applied to the listed number,
            // not from the raw number itself.
            EXPECT_EQ(grid->columnWidth(c), UiRoutines::designWidth(grid, widths[c]));
        }
    }
    EXPECT_FALSE(grid->wordWrap());
    // Cells of column 1 (Alias) are centred. Column 4 (Cod.) has a centred title while its cells
    // stay left-aligned and vertically centred.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 4), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
    // The row height is also derived by designWidth, from 23.
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), UiRoutines::designWidth(grid, 23));

    // Only a shown window refits the columns. Selecting page 2 (tab 3) sets column 0 to its title
    // width plus 10, replacing the design width checked above.
    window->show();
    window->PageControl->setCurrentIndex(2);
    // While tab 3 is current, the member search controls are disabled; going back to page 0
    // enables them again.
    EXPECT_FALSE(memberSearch().cbCercaIscritto->isEnabled());
    EXPECT_FALSE(memberSearch().eCercaIscritto->isEnabled());
    EXPECT_EQ(grid->columnWidth(0), UiRoutines::titleWidth(grid->horizontalHeader(), titles[0]) + 10);
    window->PageControl->setCurrentIndex(0);
    EXPECT_TRUE(memberSearch().eCercaIscritto->isEnabled());
}

TEST_F(SchoolsTabTest, DeleteAsksClearsTheSelectionAndCountsTheRowsLeft)
{
    login();
    // The current record is school 3, while the grid selection holds two rows, 3 and 5.
    goSchool(3);
    selectSchools({3, 5});
    // The first attempt is answered No: the school stays stored and both rows stay selected.
    responder->answerNo();
    tab().NavScuAdm->click(DbNavigator::Delete);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Eliminare la scuola selezionata?"));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: conferma eliminazione scuola"));
    EXPECT_EQ(responder->last().flags, 36);
    EXPECT_EQ(storedSchool(3, "ID"), QStringLiteral("3"));
    EXPECT_EQ(tab().DBGridSCU->selectedRows().size(), 2);

    responder->answerYes();
    // With Yes, school 3 is gone from the table. Only one row is deleted although two were
    // selected, so five of the six remain, the selection is cleared and the counter shows 5.
    tab().NavScuAdm->click(DbNavigator::Delete);
    EXPECT_EQ(storedSchool(3, "ID"), QStringLiteral("<no row>"));
    EXPECT_EQ(scu().recordCount(), 5);
    EXPECT_TRUE(tab().DBGridSCU->selectedRows().isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("5"));
}

TEST_F(SchoolsTabTest, NewSchoolDrawsItsKeyAtTheInsertAndAFailedInsertLeavesNoRowStuck)
{
    login();
    // Each case names the server statement run first, the school name typed, the key expected, the
    // text the error must contain, and the key a second post must draw. Case two pre-inserts row
    // 102, so the first post collides and the retry must draw 103. Case three restarts the
    // sequence at 32767, so the draw gives 32768 and the error must name 32767.
    const struct {
        const char* what;
        const char* before;    // run on the server first
        const char* name;
        int key;               // the key drawn
        const char* message;   // part of the error shown; nullptr when the school is written
        int retryKey;          // the key a second post draws, when the row stays as typed
    } cases[] = {
        {"a free key", nullptr, "SCUOLA NUOVA", 101, nullptr, 0},
        {"the key taken meanwhile", "INSERT INTO SCU (ID, NOME) VALUES (102, 'OCCUPATA')", "SCUOLA DOPPIA", 102,
         "non è stata inserita", 103},
        {"the key range exhausted", "ALTER SEQUENCE GEN_SCU RESTART WITH 32767", "SCUOLA TROPPO", 32768, "32767", 0},
    };
    DbNavigator* nav = tab().NavScuAdm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the responder makes the box counts below count this case only.
        responder->clear();
        if (c.before)
            module->FQ(QLatin1String(c.before));
        const int rows = scu().recordCount();
        nav->click(DbNavigator::Insert);
        ASSERT_EQ(scu().state(), Dataset::State::Insert);
        // Entering insert mode draws no key; the ID stays null until the post.
        EXPECT_TRUE(scu().isNull(QStringLiteral("ID")));   // no key drawn yet
        QTest::keyClicks(tab().NOME_SCU, QLatin1String(c.name));
        nav->click(DbNavigator::Post);

        // The row is looked up by name straight on the server, independent of what the dataset
        // shows.
        QSqlQuery q = module->FQ(QStringLiteral("SELECT ID FROM SCU WHERE NOME = ?"), {QLatin1String(c.name)});
        if (!c.message) {
            EXPECT_FALSE(scu().isEditing());
            EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), c.key);
            EXPECT_EQ(scu().value(QStringLiteral("ID")).toInt(), c.key);
            // On success the key is in both the table and the dataset, and the dataset holds one
            // row more.
            EXPECT_EQ(scu().recordCount(), rows + 1);
            continue;
        }
        // On failure the name must not be stored under any key.
        EXPECT_FALSE(q.next());
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_TRUE(responder->last().text.contains(QString::fromUtf8(c.message))) << responder->last().text.toStdString();
        if (c.retryKey) {
            // Refused by the server: the row stays as typed, without its key,
            // and the next post draws a fresh one.
            ASSERT_EQ(scu().state(), Dataset::State::Insert);
            EXPECT_EQ(tab().NOME_SCU->text(), QLatin1String(c.name));
            EXPECT_TRUE(scu().isNull(QStringLiteral("ID")));
            nav->click(DbNavigator::Post);
            EXPECT_FALSE(scu().isEditing());
            // Still one box: the second post succeeds without a new message.
            EXPECT_EQ(responder->boxes().size(), 1);
            EXPECT_EQ(scu().value(QStringLiteral("ID")).toInt(), c.retryKey);
            EXPECT_EQ(scu().recordCount(), rows + 1);
            continue;
        }
        // No key can be drawn: the new row leaves the list.
        EXPECT_FALSE(scu().isEditing());
        // Without a drawable key, the new row is dropped and the row count returns to its value
        // before the insert.
        EXPECT_EQ(scu().recordCount(), rows);
        EXPECT_FALSE(scu().isNull(QStringLiteral("ID")));   // back on a stored school
        nav->click(DbNavigator::Last);                       // moving on writes nothing and asks nothing
        EXPECT_EQ(responder->boxes().size(), 1);
    }
}

TEST_F(SchoolsTabTest, AWidthSetByHandOutlivesShowingsUntilTheFitButtonOrTheNextLogin)
{
    // The window is sized, shown and exposed before login, so the header drag below works on real
    // geometry.
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    login();
    DataGrid* grid = tab().DBGridSCU;
    // The tab is left and shown again; the short waits let the events from each page switch run
    // before the next step.
    const auto showTab = [&] {
        window->PageControl->setCurrentIndex(0);
        QTest::qWait(20);
        window->PageControl->setCurrentIndex(2);
        QTest::qWait(20);
    };
    // The title edge is dragged 120 px. At least 60 of them must show in the width, and the new
    // width is returned for later comparison.
    const auto widenByHand = [&](int column) {
        const int fitted = grid->columnWidth(column);
        dragTitleEdge(*grid, column, 120);
        EXPECT_GT(grid->columnWidth(column), fitted + 60);
        return grid->columnWidth(column);
    };
    showTab();
    // The column is looked up by field name, so the test does not depend on column order.
    const int comune = grid->columnOf(QStringLiteral("COMUNE"));
    const int hand = widenByHand(comune);
    showTab();
    // Showing the tab again must keep the width set by hand instead of refitting it.
    EXPECT_EQ(grid->columnWidth(comune), hand);

    // "|=|" fits it again.
    tab().bAutosizeDBScuole->click();
    EXPECT_LT(grid->columnWidth(comune), hand);

    // So does the next login.
    const int again = widenByHand(comune);
    window->bCloseConn->click();
    login();
    showTab();
    // After logout and login, showing the tab refits the column, so it ends up narrower than the
    // hand-set width.
    EXPECT_LT(grid->columnWidth(comune), again);
}

TEST_F(SchoolsTabTest, LogoutForgetsSearchAndSortAndTheNextLoginKeepsTheLastFilter)
{
    login();
    choose(tab().cbFiltroScuole, QStringLiteral("COMPRENSIVI = C"));
    choose(tab().cbCercaScuola, QStringLiteral("Comune"));
    typeInto(tab().eCercaScuola, QStringLiteral("MON"));
    // A sort on column 0 is also set, so the next login can show it is forgotten.
    Q_EMIT tab().DBGridSCU->horizontalHeader()->sectionClicked(0);
    window->bCloseConn->click();
    // After logout the counter shows "..." and the search edit is empty.
    EXPECT_EQ(counter(), QStringLiteral("..."));
    EXPECT_TRUE(tab().eCercaScuola->text().isEmpty());

    login();
    // The COMPRENSIVI filter survives the logout: schools 6 and 1 appear in that order, with no
    // search filter and no sort fields.
    EXPECT_EQ(shownSchools(), (QList<int>{6, 1}));
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_TRUE(scu().sortFields().isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(tab().cbFiltroScuole->currentText(), QStringLiteral("COMPRENSIVI = C"));
    // Login also counts the rows on the codes tab.
    EXPECT_EQ(codesTab().LabelNumClassi->text(), QStringLiteral("8"));
    // every edit of the card takes its column's length as its typing limit
    EXPECT_EQ(tab().NOME_SCU->maxLength(), 40);
    EXPECT_EQ(tab().COMUNE->maxLength(), 30);
    EXPECT_EQ(tab().TEL_SCU->maxLength(), 20);
}

} // namespace
