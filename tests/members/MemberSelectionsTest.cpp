/*
 * Checks the member selections in two layers: the MemberQueries helpers on their own (the
 * percentage line, the key-list statement, the selection table), then through the whole program
 * each popup-menu selection, the grade filter, loading the selected grid rows and filtering by
 * date of last change. A selection is chosen by having the filter panel build its popup menu and
 * then triggering the action with that selection's tag. Loads are made to fail by renaming a
 * column under the running program. The scripted responder records each message box, so the tests
 * can check that rows, count, label and statement stay as they were.
 */
#include "MembersFixture.h"

#include "members/MemberQueries.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>

using namespace MemberQueries;

namespace {

TEST(MemberQueries, PercentLineHasTwoDecimalsWithACommaAndZeroForNoMembers)
{
    // The percentages are of the first argument, with two decimals and a comma: 12 of 30 is 40,00%
    // and 3 of 30 is 10,00%.
    EXPECT_EQ(percentLine(30, 12, 3), QStringLiteral("Paganti: TI(12)=40,00% | TD(3)=10,00% "));
    // 1 of 3 rounds to 33,33%.
    EXPECT_EQ(percentLine(3, 1, 0), QStringLiteral("Paganti: TI(1)=33,33% | TD(0)=0,00% "));
    // A total of zero gives 0,00% for both parts instead of a division by zero.
    EXPECT_EQ(percentLine(0, 0, 0), QStringLiteral("Paganti: TI(0)=0,00% | TD(0)=0,00% "));
}

TEST(MemberQueries, KeysStatementKeepsEachListWithinAThousandKeys)
{
    QVariantList keys;
    // 2001 keys are split into lists of at most 1000 (1 to 1000, 1001 to 2000, then 2001 alone)
    // joined by OR, which makes three "ID in (" groups.
    for (int i = 1; i <= 2001; ++i)
        keys << i;
    const QString sql = keysStatement(keys);
    EXPECT_EQ(sql.count(QStringLiteral("ID in (")), 3);
    EXPECT_TRUE(sql.contains(QStringLiteral("(1,2,3,")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" OR ID in (2001) ORDER BY COGN, NOME")));
    // Under the limit a single list is written, keys in the order given, separated by commas
    // without spaces.
    EXPECT_EQ(keysStatement({12, 15, 40}), QStringLiteral("SELECT * FROM ISC WHERE ID in (12,15,40) ORDER BY COGN, NOME"));
}

TEST(MemberQueries, MenuHoldsThirtyNineSelectionsWithDistinctTags)
{
    QSet<int> tags;
    for (const Selection& s : selections())
        tags.insert(s.tag);
    EXPECT_EQ(selections().size(), 39);
    // Equal counts prove that no two of the 39 selections share a tag, so a tag finds exactly one
    // menu action.
    EXPECT_EQ(tags.size(), 39);
}

class MemberSelectionsTest : public MembersFixture {
protected:
    void choose(int tag)
    {
        // Building the popup menu first gives item() the actions it looks up; a null action means
        // the tag is not in the menu.
        filter().preparePopMenu();
        QAction* a = filter().item(tag);
        ASSERT_NE(a, nullptr) << tag;
        a->trigger();
    }
};

// Tag -> the fixture's members it shows (see db/fixture.sql for the data).
TEST_F(MemberSelectionsTest, EveryPredefinedSelectionShowsItsMembers)
{
    login();
    struct Case {
        int tag;
        QList<int> ids;
        // Defaults to empty, because only tags 131 to 134 write a percentage line and every other
        // case expects the line cleared.
        const char* percentages = "";
    };
    const Case cases[] = {
        {31, {3, 9}}, {32, {1, 7}}, {33, {2, 11}}, {34, {4, 10}},
        {41, {2, 10}}, {51, {1, 9, 11}}, {61, {7}}, {6, {1, 2, 9, 10, 11, 12}}, {7, {3, 4}},
        {102, {1, 7, 9, 10, 11, 13}}, {103, {2}}, {104, {3}}, {105, {5}}, {101, {4}},
        {111, {1, 2, 9}}, {112, {11}}, {113, {1, 4}}, {114, {2}}, {115, {3}}, {116, {6}}, {117, {}}, {118, {10, 11}},
        {121, {13}}, {122, {5, 6, 7, 10, 13}}, {123, {3, 6, 7, 8, 10, 13}}, {124, {3, 6, 7, 8, 10, 13}},
        {125, {6, 8, 13}}, {126, {8}}, {127, {2, 3, 7, 8, 10, 13}}, {128, {13}},
        {131, {3, 9}, "Paganti: TI(1)=50,00% | TD(0)=0,00% "},
        {132, {1}, "Paganti: TI(1)=100,00% | TD(0)=0,00% "},   // hidden member 12 counts in neither
        {133, {}, "Paganti: TI(0)=0,00% | TD(0)=0,00% "},
        {134, {4, 10}, "Paganti: TI(0)=0,00% | TD(1)=50,00% "},
        {135, {3, 10}}, {136, {}},
        {14, {12}}, {15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    // There are 38 cases for 39 selections: kTagSelected needs grid rows selected first and is
    // tested on its own.
    EXPECT_EQ(std::size(cases), selections().size() - 1);   // all but "SELEZIONATI"
    // These are the captions for tags 111 to 118, indexed by tag minus 111. Lists without a name
    // show "LISTA n".
    const QStringList names{QStringLiteral("Docenti"),    QStringLiteral("LISTA 2"),       QStringLiteral("Consiglio"),
                            QStringLiteral("Precari"),    QStringLiteral("Pensionati"),    QStringLiteral("Personale ATA"),
                            QStringLiteral("LISTA 7"),    QStringLiteral("Newsletter")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Typing "zz" before each choice lets the checks show that loading a selection empties the
        // search text and switches the filter off.
        search().eCercaIscritto->setText(QStringLiteral("zz"));
        search().eCercaIscrittoKeyUp();
        choose(c.tag);
        EXPECT_TRUE(responder->boxes().isEmpty());
        EXPECT_EQ(sorted(shownIds()), c.ids);
        EXPECT_EQ(count(), QString::number(c.ids.size()));
        EXPECT_FALSE(isc().isFiltered());
        EXPECT_TRUE(search().eCercaIscritto->text().isEmpty());
        EXPECT_EQ(filter().LabelPercentuale->text(), QString::fromUtf8(c.percentages));
        EXPECT_TRUE(table().DBGridISC->isVisibleTo(window.get()));
        // Tags 111 to 118 take their label from the list name, for example tag 113 gives names[2],
        // Consiglio; every other tag uses its selection's caption.
        const QString label = c.tag >= 111 && c.tag <= 118 ? names[c.tag - 111] : selection(c.tag)->caption;
        EXPECT_EQ(selectionLabel(), label);
    }
    // The menu items carry the same names, including the placeholder for an unnamed list.
    EXPECT_EQ(filter().item(111)->text(), QStringLiteral("Docenti"));
    EXPECT_EQ(filter().item(117)->text(), QStringLiteral("LISTA 7"));
}

TEST_F(MemberSelectionsTest, AFailedLoadKeepsRowsLabelCountAndStatement)
{
    login();
    search().Radio[2]->click();   // ATA: member 6
    const QString sql = isc().sql();
    // The grade column disappears from under the program.
    module->FQ(QStringLiteral("ALTER TABLE ISC ALTER COLUMN GRADO TO GRADO_OLD"));
    // GRADO was renamed just before, so the load behind tag 31 fails while the rows already loaded
    // stay in memory.
    choose(31);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().flags, 16);
    EXPECT_EQ(shownIds(), (QList<int>{6}));
    EXPECT_EQ(count(), QStringLiteral("1"));
    EXPECT_EQ(selectionLabel(), QStringLiteral("ATA"));
    // The statement is still the ATA radio's, not the one that failed.
    EXPECT_EQ(isc().sql(), sql);
    EXPECT_TRUE(table().DBGridISC->isVisibleTo(window.get()));
}

TEST_F(MemberSelectionsTest, GradeFilterNarrowsTheMembersOnTheClient)
{
    login();
    // With no grade box ticked, the run stops with a message and loads nothing.
    filter().bEsegui->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Non ci sono ordini di scuola selezionati"));

    // From none ticked the toggle ticks all, and from all or some ticked it unticks all, as its
    // three clicks in this test show.
    filter().bTogglecbOrdine->click();
    for (QCheckBox* b : filter().cbGrado)
        EXPECT_TRUE(b->isChecked());
    filter().bEsegui->click();
    // Even with every grade ticked, members 5, 6, 8 and 13 drop out; the label below reads "SENZA
    // ATA".
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 2, 3, 4, 7, 9, 10, 11}));

    filter().bTogglecbOrdine->click();
    filter().cbGrado[1]->setChecked(true);
    filter().cbGrado[2]->setChecked(true);
    filter().bEsegui->click();
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 2, 7, 11}));
    // The grade filter works on the client: the loaded rows stay and the dataset filter is
    // switched on, unlike the menu selections.
    EXPECT_TRUE(isc().isFiltered());
    EXPECT_EQ(count(), QStringLiteral("4"));
    EXPECT_EQ(selectionLabel(), QStringLiteral("ISCRITTI PER ORDINE DI SCUOLE SELEZIONATE (SENZA ATA)"));
    filter().bTogglecbOrdine->click();
    for (QCheckBox* b : filter().cbGrado)
        EXPECT_FALSE(b->isChecked());
}

TEST_F(MemberSelectionsTest, SelectedMembersWithAndWithoutASelection)
{
    login();
    // Nothing selected: a warning and nothing else.
    search().eCercaIscritto->setText(QStringLiteral("ros"));
    search().eCercaIscrittoKeyUp();
    filter().LabelSelezione->setText(QStringLiteral("prima"));
    // With no row selected, the button and the menu item each warn, which makes two boxes. The
    // search filter, rows, text and label stay untouched.
    table().bSelezionati->click();
    choose(kTagSelected);
    ASSERT_EQ(responder->boxes().size(), 2);
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona almeno un iscritto"));
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: controllo selezione"));
    EXPECT_TRUE(isc().isFiltered());
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 3}));
    EXPECT_EQ(search().eCercaIscritto->text(), QStringLiteral("ros"));
    EXPECT_EQ(selectionLabel(), QStringLiteral("prima"));

    search().Radio[0]->click();
    // Keys are given as 9, 4, 1, which is also their surname order, so the unsorted comparison
    // checks the load's ORDER BY COGN, NOME.
    selectMembers({9, 4, 1});
    table().bSelezionati->click();
    EXPECT_EQ(shownIds(), (QList<int>{9, 4, 1}));   // surname order
    EXPECT_EQ(count(), QStringLiteral("3"));
    EXPECT_EQ(selectionLabel(), QStringLiteral("SELEZIONATI"));
    // A successful load clears the grid selection.
    EXPECT_TRUE(table().selectedRows().isEmpty());

    // The button leaves a search filter on over the members it loads.
    search().eCercaIscritto->setText(QStringLiteral("ros"));
    search().eCercaIscrittoKeyUp();
    selectMembers({1});
    table().bSelezionati->click();
    EXPECT_TRUE(isc().isFiltered());
    // totalCount 1 with the filter still on shows that the button loaded only member 1 and kept
    // the "ros" filter over it.
    EXPECT_EQ(isc().totalCount(), 1);
    EXPECT_EQ(shownIds(), (QList<int>{1}));

    // The menu item loads hidden members too and switches the filter off.
    choose(15);
    // Selection 15 loaded every member, including hidden 12, so 12 can be selected. The menu item
    // then loads it and drops the "d" filter.
    search().eCercaIscritto->setText(QStringLiteral("d"));
    search().eCercaIscrittoKeyUp();
    selectMembers({4, 12});
    choose(kTagSelected);
    EXPECT_EQ(sorted(shownIds()), (QList<int>{4, 12}));
    EXPECT_FALSE(isc().isFiltered());
    EXPECT_EQ(selectionLabel(), QStringLiteral("SELEZIONATI"));
}

TEST_F(MemberSelectionsTest, SelectedMembersStaySelectedWhenTheirLoadFails)
{
    login();
    const QList<int> before = shownIds();
    filter().LabelSelezione->setText(QStringLiteral("prima"));
    selectMembers({9, 4, 1});
    const QList<int> rows = table().selectedRows();
    ASSERT_EQ(rows.size(), 3);
    // The surname column disappears from under the program: the load fails.
    module->FQ(QStringLiteral("ALTER TABLE ISC ALTER COLUMN COGN TO COGN_VECCHIO"));
    // Both ways of loading the selected rows meet the same failure, and the responder is cleared
    // before each.
    const std::function<void()> commands[] = {[this] { table().bSelezionati->click(); },
                                              [this] { choose(kTagSelected); }};
    for (const auto& command : commands) {
        responder->clear();
        command();
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().flags, 16);
        // After a failed load the grid selection, the shown rows and the label are the same as
        // before the command.
        EXPECT_EQ(table().selectedRows(), rows);
        EXPECT_EQ(shownIds(), before);
        EXPECT_EQ(selectionLabel(), QStringLiteral("prima"));
    }
}

TEST_F(MemberSelectionsTest, DateOfLastChangeFiltersAndNamesItself)
{
    login();
    filter().LabelPercentuale->setText(QStringLiteral("p"));
    // Member 12, hidden from the default view, is listed under "prima", so these buttons query
    // beyond the shown rows. Members 3, 7 and 13 fall under none of the three.
    table().DataUltimaModifica->setDate(QDate(2025, 1, 20));
    struct Case {
        QPushButton* button;
        QList<int> ids;
        const char* label;
    };
    const Case cases[] = {
        {table().bUguale, {1, 6}, "MODIFICATI IL 20/01/2025"},
        {table().bPrima, {2, 5, 8, 10, 12}, "MODIFICATI PRIMA DEL 20/01/2025"},
        {table().bDopo, {4, 9, 11}, "MODIFICATI DOPO IL 20/01/2025"},
    };
    for (const Case& c : cases) {
        c.button->click();
        EXPECT_EQ(sorted(shownIds()), c.ids);
        EXPECT_EQ(count(), QString::number(c.ids.size()));
        // The label names the comparison and gives the date as dd/MM/yyyy.
        EXPECT_EQ(selectionLabel(), QString::fromUtf8(c.label));
        // Each load also clears the percentage line set before the loop.
        EXPECT_TRUE(filter().LabelPercentuale->text().isEmpty());
    }
}

} // namespace
