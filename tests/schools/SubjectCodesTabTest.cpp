// Tab 4 in the running program: search, grid, delete, and the order the
// member card's subject list leaves.
#include "SchoolsFixture.h"

#include "members/MemberCardArea.h"
#include "ui/FormBuilder.h"
#include "ui/DbNavigator.h"
#include "ui/GridRoutines.h"

#include <QHeaderView>

namespace {

// Helpers over the subject-code dataset: the SIDI keys in shown order as strings, a sorted copy,
// and the codes tab's counter text.
class SubjectCodesTabTest : public SchoolsFixture {
protected:
    QStringList shownCodes() const
    {
        QStringList codes;
        for (const QVariant& k : shownKeys(cla(), "SIDI"))
            codes << k.toString();
        return codes;
    }
    // Taking the list by value means the caller's list is never reordered.
    static QStringList sortedCodes(QStringList codes)
    {
        codes.sort();
        return codes;
    }
    QString codesCounter() const { return codesTab().LabelNumClassi->text(); }
};

// Fixture codes: A022 A028 ADMM (grade 1), A012 A027 AB24 (grade 2), AAAA EEEE (T).
TEST_F(SubjectCodesTabTest, SearchTypedInUpperCaseChosenFieldAsTyped)
{
    login();
    // At login all eight codes are counted and the search field is Cod. SIDI.
    EXPECT_EQ(codesCounter(), QStringLiteral("8"));
    EXPECT_EQ(codesTab().cbCercaCLA->currentText(), QStringLiteral("Cod. SIDI"));
    // Cases without a field are typed into the field already chosen. Cases with a field set the
    // text first and then choose the field, so the choice itself applies the text.
    const struct {
        const char* field;   // nullptr: typed into the field already chosen
        const char* text;
        QStringList codes;
    } cases[] = {
        {nullptr, "a0", {"A012", "A022", "A027", "A028"}},
        {"Cod. SIDI", "a0", {}},   // chosen again: "a0" as typed
        {"Grado", "2", {"A012", "A027", "AB24"}},
        {nullptr, "t", {"AAAA", "EEEE"}},
        {"Denominazione", "MATEMATICA E", {"A027", "A028"}},
        {nullptr, "matematica e s", {"A028"}},
        {nullptr, "", {"A012", "A022", "A027", "A028", "AAAA", "AB24", "ADMM", "EEEE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.field ? c.field : "-"), QLatin1String(c.text)).toStdString());
        if (c.field) {
            // setText puts "a0" in as given, so choosing Cod. SIDI again searches lower-case "a0"
            // and finds nothing. Typing the same text (first case) matches the four A0 codes.
            codesTab().eCercaCLA->setText(QLatin1String(c.text));
            choose(codesTab().cbCercaCLA, QLatin1String(c.field));
        } else {
            typeInto(codesTab().eCercaCLA, QLatin1String(c.text));
        }
        EXPECT_EQ(sortedCodes(shownCodes()), c.codes);
        EXPECT_EQ(codesCounter(), QString::number(c.codes.size()));
        // The cursor sits on the first row, or at -1 when nothing matches.
        EXPECT_EQ(cla().recNo(), c.codes.isEmpty() ? -1 : 0);
    }
    // Searching never leaves the dataset filtered.
    EXPECT_FALSE(cla().isFiltered());

    typeInto(codesTab().eCercaCLA, QStringLiteral("A"));
    codesTab().bAzzeraCercaClassi->click();
    EXPECT_TRUE(codesTab().eCercaCLA->text().isEmpty());
    EXPECT_FALSE(cla().isFiltered());
    EXPECT_EQ(codesCounter(), QStringLiteral("8"));
}

TEST_F(SubjectCodesTabTest, AfterTheMemberCardsSubjectListTheCodesFollowTheirDescription)
{
    login();
    // Right after login the codes are ordered by code, so A012 comes first.
    EXPECT_EQ(shownCodes().first(), QStringLiteral("A012"));   // by code at first
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 1));
    PopupComboBox* list = program().memberCard()->cbClasseConcorsoSIDI;
    // Showing and hiding the member card's subject list, with member 1 current, is what changes
    // the codes' order.
    list->showPopup();
    list->hidePopup();

    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < cla().recordCount(); ++r)
        rows << qMakePair(cla().valueAt(r, QStringLiteral("DEN")).toString(), cla().valueAt(r, QStringLiteral("SIDI")).toString());
    QList<QPair<QString, QString>> ordered = rows;
    // std::sort on pairs compares DEN first and SIDI only on ties. The dataset must already be in
    // that order.
    std::sort(ordered.begin(), ordered.end());
    EXPECT_EQ(rows, ordered);
    // The grid's first cell shows the code of the first row by description.
    EXPECT_EQ(codesTab().DBGridCLA->model()->data(codesTab().DBGridCLA->model()->index(0, 0)).toString(),
              ordered.first().second);

    // and so after the next login
    window->bCloseConn->click();
    login();
    // The next login loads the codes already ordered by DEN.
    EXPECT_EQ(cla().sql(), QStringLiteral("SELECT * FROM CLA ORDER BY DEN"));
    EXPECT_EQ(shownCodes().first(), ordered.first().second);
    EXPECT_EQ(codesCounter(), QStringLiteral("8"));
}

TEST_F(SubjectCodesTabTest, GridTitlesWidthsDeleteAndDoubleClick)
{
    login();
    DataGrid* grid = codesTab().DBGridCLA;
    const QStringList titles{"Cod. SIDI", "Grado", "Denominazione (nuova denominazione del SIDI)"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    // Column 0 takes the larger of its title width plus 10 and the design width for 50.
    EXPECT_EQ(grid->columnWidth(0), std::max(UiRoutines::titleWidth(grid->horizontalHeader(), titles[0]) + 10,
                                             UiRoutines::designWidth(grid, 50)));
    EXPECT_EQ(grid->columnWidth(1), UiRoutines::designWidth(grid, 50));   // 46, raised to the minimum
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    ASSERT_TRUE(cla().locate(QStringLiteral("SIDI"), QStringLiteral("EEEE")));
    // EEEE is located and its row selected, so the delete applies to it.
    grid->selectCurrentRow();
    responder->answerNo();
    codesTab().NavClaAdm->click(DbNavigator::Delete);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Eliminare la classe di concorso selezionata?"));
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: conferma eliminazione classe di concorso"));
    EXPECT_EQ(responder->last().flags, 36);
    // After the No answer all eight codes remain.
    EXPECT_EQ(cla().recordCount(), 8);
    responder->answerYes();
    codesTab().NavClaAdm->click(DbNavigator::Delete);
    // With Yes, EEEE is gone both from the dataset and from the server table, the grid selection
    // is cleared and the counter shows 7.
    EXPECT_EQ(cla().recordCount(), 7);
    EXPECT_FALSE(module->FQ(QStringLiteral("SELECT 1 FROM CLA WHERE SIDI = 'EEEE'")).next());
    EXPECT_TRUE(grid->selectedRows().isEmpty());
    EXPECT_EQ(codesCounter(), QStringLiteral("7"));

    // Double-clicking a cell switches the window to page 1.
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_EQ(window->PageControl->currentIndex(), 1);
}

} // namespace
