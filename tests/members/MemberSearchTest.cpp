/*
 * Drives the members search bar through the whole program. A field is picked in the drop-down by
 * its data key, text is typed and the key-up handler is run, and then the test checks the shown
 * member keys, the count label and the current record. The drop-down call rebuilds the entries, as
 * the renamed-list case shows, so each lookup opens it first. After setCurrentIndex the click
 * handler is called by hand, as a user's choice would trigger it. Other cases cover the field list
 * ending with the named lists, keeping the last field when none is chosen, the selection radios,
 * and a clean state after each login.
 */
#include "MembersFixture.h"

#include "members/MemberQueries.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

class MemberSearchTest : public MembersFixture {
protected:
    // Chooses the entry whose field is `field` and types `text`.
    void searchFor(const QString& field, const QString& text)
    {
        // Opening the list first rebuilds its entries, so findData sees the named lists in force
        // now rather than those of an earlier drop-down.
        search().cbCercaIscrittoDropDown();
        QComboBox* combo = search().cbCercaIscritto;
        const int at = combo->findData(field);
        // ASSERT inside a void helper returns only from the helper, so a missing key fails with
        // the key in the message and the caller's loop goes on to the next case.
        ASSERT_GE(at, 0) << field.toStdString();
        combo->setCurrentIndex(at);
        // The click handler is called after the index is set, in the order the widget would use;
        // the key-up that follows then filters on the chosen field.
        search().cbCercaIscrittoClick(at);
        search().eCercaIscritto->setText(text);
        search().eCercaIscrittoKeyUp();
    }
};

TEST_F(MemberSearchTest, FieldsSearchWithTheirOwnCaseRules)
{
    // Member 20's surname is built of _, * and %, so the COGN cases can show that these characters
    // typed by the user match only themselves and act as no wildcard.
    prepare({QStringLiteral("INSERT INTO ISC (ID, COGN, NOME) VALUES (20, 'A_B*C%', 'JOLLY')")});
    login();
    struct Case {
        const char* field;
        const char* text;
        QList<int> ids;
    };
    // Expected keys are given in ascending order because the shown keys are sorted before the
    // comparison; an empty list means no match. The rows show each field's own case rule: COGN and
    // CF ignore the typed case, CODMAT matches it exactly ("EE" finds 1 and 7, "ee" finds none),
    // and EMAIL matches only as shown.
    const Case cases[] = {
        {"COGN", "ros", {1, 3}},            // ROSSI and rosati, not Rossetti
        {"COGN", "Ros", {1, 3}},           // the typed case does not matter
        {"COGN", "d'an", {4}},
        {"COGN", "D'AM", {}},
        {"COGN", "a_b*", {20}},             // typed wildcards are characters
        {"COGN", "A%", {}},
        {"COGN", "*", {}},
        {"NOME", "niccolò", {4}},           // accented letters change case too
        {"CF", "rss", {1, 2}},
        {"TEL", "0999", {1, 4}},
        {"CELL", "300", {1, 2, 8}},
        {"EMAIL", "Mario", {1}},
        {"EMAIL", "FRANCESCA", {}},        // only the lower-case form is sought
        {"CODMAT", "EE", {1, 7}},
        {"CODMAT", "ee", {}},
        {"SEDE", "lic", {4}},               // anywhere in the alias
        {"SEDE", "tavrenna", {1, 6}},
        {"UFF", "ist.", {1, 2, 5, 6, 11}},  // not member 7's lower-case office
        {"RCOM", "mont", {2, 8, 9}},
        {"NOTE", "Delega", {}},
        {"L1", "si", {1, 2, 9}},            // list "Docenti"
        {"L3", "cons", {1, 4}},             // list "Consiglio"
    };
    for (const Case& c : cases) {
        // The trace carries field and text, so a failure inside the loop names its case.
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        searchFor(QString::fromLatin1(c.field), QString::fromUtf8(c.text));
        EXPECT_EQ(sorted(shownIds()), c.ids);
        EXPECT_EQ(count(), QString::number(c.ids.size()));
        // A search with rows leaves the first row current (record 0); with no rows the record
        // number is -1.
        EXPECT_EQ(isc().recNo(), c.ids.isEmpty() ? -1 : 0);
    }
    // No search, including the ones with no match, opened a message box.
    EXPECT_TRUE(responder->boxes().isEmpty());

    // Emptying the text shows every loaded member again, from the first.
    isc().last();
    // The test moves to the last record first, so returning to record 0 shows that clearing the
    // text resets the position instead of keeping it.
    search().eCercaIscritto->clear();
    search().eCercaIscrittoKeyUp();
    EXPECT_FALSE(isc().isFiltered());
    // 13 rows is the 12 members shown at login plus member 20 added by prepare.
    EXPECT_EQ(isc().recordCount(), 13);
    EXPECT_EQ(isc().recNo(), 0);
    EXPECT_EQ(count(), QStringLiteral("13"));
}

TEST_F(MemberSearchTest, FieldListEndsWithTheNamedListsAndAChosenFieldReFiltersAtOnce)
{
    login();
    search().cbCercaIscrittoDropDown();
    QComboBox* combo = search().cbCercaIscritto;
    QStringList captions;
    for (int i = 0; i < combo->count(); ++i)
        captions << combo->itemText(i);
    // 17 entries are 11 fields followed by the 6 lists that have a name; lists 2 and 7 have none
    // in this data and are not offered.
    EXPECT_EQ(captions.size(), 17);
    EXPECT_EQ(captions.mid(11), (QStringList{QStringLiteral("Docenti"), QStringLiteral("Consiglio"),
                                             QStringLiteral("Precari"), QStringLiteral("Pensionati"),
                                             QStringLiteral("Personale ATA"), QStringLiteral("Newsletter")}));
    // Entry 12 is Consiglio with key L3, so an entry keeps its list number and not its position in
    // the combo.
    EXPECT_EQ(combo->itemData(12).toString(), QStringLiteral("L3"));

    // With the default surname field "rss" matches nobody. Choosing CF then re-filters at once on
    // the text already typed, with no further key-up.
    search().eCercaIscritto->setText(QStringLiteral("rss"));
    search().eCercaIscrittoKeyUp();
    EXPECT_EQ(count(), QStringLiteral("0"));
    const int cf = combo->findData(QStringLiteral("CF"));
    combo->setCurrentIndex(cf);
    search().cbCercaIscrittoClick(cf);
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 2}));
    EXPECT_EQ(count(), QStringLiteral("2"));
}

TEST_F(MemberSearchTest, WithNoFieldChosenThePreviousOneStaysWhileItIsOffered)
{
    login();
    QComboBox* combo = search().cbCercaIscritto;
    search().cbCercaIscrittoDropDown();
    const int l3 = combo->findData(QStringLiteral("L3"));
    combo->setCurrentIndex(l3);
    search().cbCercaIscrittoClick(l3);

    // Index -1 is a list closed with nothing chosen. The search bar keeps its last field and sets
    // the combo back to it, as the next checks show.
    combo->setCurrentIndex(-1);   // the list was opened and closed without a choice
    search().eCercaIscritto->setText(QStringLiteral("CONS"));
    search().eCercaIscrittoKeyUp();
    EXPECT_EQ(search().searchFieldKey(), QStringLiteral("L3"));
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("L3"));
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 4}));

    // List 3 loses its name: the entry is gone, the surname takes its place.
    module->FQ(QStringLiteral("UPDATE LISTEDES SET L3DES = NULL WHERE DATA = (SELECT MAX(DATA) FROM LISTEDES)"));
    // After the refresh the program sees list 3 without a name, so the drop-down that follows no
    // longer offers L3 and falls back to the surname field.
    module->LISTEDES->refresh();
    search().cbCercaIscrittoDropDown();
    EXPECT_EQ(combo->findData(QStringLiteral("L3")), -1);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("COGN"));
    search().eCercaIscritto->setText(QStringLiteral("ros"));
    search().eCercaIscrittoKeyUp();
    EXPECT_EQ(sorted(shownIds()), (QList<int>{1, 3}));
}

TEST_F(MemberSearchTest, RadiosLoadTheirSelectionEmptyTheTextAndCount)
{
    login();
    // Expected keys for radios 0 to 4, each sorted; radio 2 shows only member 6. None of the lists
    // includes member 12, which is hidden in the fixture.
    const QList<QList<int>> expected = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13},
        {1, 2, 3, 4, 7, 8, 9, 10, 11, 13},
        {6},
        {1, 3, 4, 6, 9, 10},
        {2, 5, 11},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Search text and a percentage line are set before each click, so the checks can show that
        // the click empties both.
        search().eCercaIscritto->setText(QStringLiteral("x"));
        search().eCercaIscrittoKeyUp();
        filter().LabelPercentuale->setText(QStringLiteral("p"));
        // A radio loads its own statement rather than filtering the rows already loaded, so the
        // filter is off afterwards and the PAGANTE column is shown.
        search().Radio[i]->click();
        EXPECT_EQ(sorted(shownIds()), expected[i]);
        EXPECT_EQ(count(), QString::number(expected[i].size()));
        EXPECT_EQ(selectionLabel(), MemberQueries::radioSelections()[i].label);
        EXPECT_TRUE(search().eCercaIscritto->text().isEmpty());
        EXPECT_TRUE(filter().LabelPercentuale->text().isEmpty());
        EXPECT_FALSE(isc().isFiltered());
        EXPECT_TRUE(table().isColumnShown(QStringLiteral("PAGANTE")));
    }

    // The reset button reruns the selected radio's statement: rows changed
    // meanwhile come back as stored.
    module->FQ(QStringLiteral("UPDATE ISC SET PAGANTE = 'NO' WHERE ID = 6"));
    // Radio 4 is still selected from the loop. Rerunning its statement now also returns member 6,
    // which is stored as not paying, next to 2, 5 and 11.
    search().bAzzeraCerca->click();
    EXPECT_EQ(sorted(shownIds()), (QList<int>{2, 5, 6, 11}));
}

TEST_F(MemberSearchTest, EveryLoginStartsFresh)
{
    login();
    search().Radio[2]->click();
    search().eCercaIscritto->setText(QStringLiteral("ver"));
    search().eCercaIscrittoKeyUp();
    // Sorting by the last grid column leaves a sort order, so the next login can be checked to
    // clear it along with the radio and the text.
    table().DBGridISCTitleClick(table().DBGridISC->model()->columnCount() - 1);
    window->bCloseConn->click();
    // Once the connection is closed, the count label goes back to its placeholder.
    EXPECT_EQ(count(), QStringLiteral("..."));

    login();
    EXPECT_EQ(isc().sql(), MemberQueries::kDefaultSql);
    EXPECT_TRUE(search().Radio[0]->isChecked());
    EXPECT_TRUE(search().eCercaIscritto->text().isEmpty());
    EXPECT_FALSE(isc().isFiltered());
    EXPECT_TRUE(isc().sortFields().isEmpty());
    // 12 is every fixture member except hidden member 12.
    EXPECT_EQ(count(), QStringLiteral("12"));
    EXPECT_EQ(selectionLabel(), QStringLiteral("TUTTI"));
    EXPECT_EQ(isc().recNo(), 0);
    EXPECT_EQ(table().shownColumns(),
              (QStringList{QStringLiteral("COGN"), QStringLiteral("NOME"), QStringLiteral("NDATA"), QStringLiteral("CELL"),
                           QStringLiteral("EMAIL"), QStringLiteral("SEDE"), QStringLiteral("RUOLO"),
                           QStringLiteral("STATO"), QStringLiteral("PAGANTE")}));
}

} // namespace
