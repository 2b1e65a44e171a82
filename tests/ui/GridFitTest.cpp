/*
 * Checks GridFit sizing the columns of a shown QTableView by ColumnKind. Key, e-mail and date
 * columns must be exactly as wide as their widest value, while text columns share the remaining
 * room and shrink no further than their titles. A width the user drags is kept by ColumnStretch
 * until a user fit or ColumnStretch::newSession. Further checks cover looksWhole, the row sample
 * used to measure large sets, AutoSizeStringGrid on a long grid, and the sort indicator left by
 * SortGrid. The helpers needed, titleNeeded and total compute the widths the expectations compare
 * against.
 */
#include "support/HeaderDrag.h"
#include "ui/ColumnStretch.h"
#include "ui/GridFit.h"
#include "ui/GridRoutines.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using K = ColumnKind;

// Forty repeats make the note far wider than any grid here, so it exercises the cap on text
// columns.
const QString kNote = QStringLiteral("Nota lunghissima ").repeated(40);
const QString kMail = QStringLiteral("qzic80100b.segreteria.didattica@istruzione.tavrenna.example.org");

// What a cell needs to show its text whole: the text, the item's margins on
// both sides and the grid line.
int needed(const QTableView& grid, const QString& text)
{
    // Each side gets the focus frame margin plus 1, and one more pixel is added for the grid line.
    // For example, with a margin of 3 and a 50 px text, needed = 50 + 6 + 1 = 57.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return grid.fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
}

int titleNeeded(const QTableView& grid, int column)
{
    // The title width is the floor a text column may shrink to.
    return UiRoutines::titleWidth(grid.horizontalHeader(), grid.model()->headerData(column, Qt::Horizontal).toString());
}

int total(const QTableView& grid)
{
    // Hidden columns take no room in the viewport, so they are left out of the sum compared with
    // its width.
    int sum = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            sum += grid.columnWidth(c);
    return sum;
}

// A grid of a key, a long note, an e-mail address, a short text and a date.
class GridFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"ID", "Note", "E-mail", "Comune", "Data"});
        // The widest value of each column is split between the two rows (the address in the first
        // row, the longer key, note and town in the second), so fitting must measure both rows.
        const QStringList rows[] = {
            {"7", "breve", kMail, "TAVRENNA", "01/02/2020"},
            {"123456", kNote, "a@b.it", "SAN GIORGIO DI TAVRENNA", "28/12/1970"},
        };
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& t : row)
                items << new QStandardItem(t);
            model.appendRow(items);
        }
        // The model and view are fixture members; the view does not own the model.
        grid.setModel(&model);
    }
    void show(int width)
    {
        grid.resize(width, 300);
        grid.show();
        // Widths depend on the viewport and font metrics of a shown widget, so each test waits for
        // the window to appear before fitting.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // By::Program stands for the program's own fits, which keep hand widths; By::User is the
    // user's request, which drops them.
    void fit(GridFit::By by = GridFit::By::Program) { GridFit::fit(&grid, kinds, by); }

    // One kind per header label, in the same order.
    QList<ColumnKind> kinds{K::Key, K::Text, K::Email, K::Text, K::Date};
    QStandardItemModel model;
    QTableView grid;
};

TEST_F(GridFitTest, WideGridShowsEveryValueWholeAndGivesTheRoomToTheTextColumns)
{
    show(1400);
    fit();
    // The viewport excludes the frame and any vertical scroll bar, so the fitted columns must add
    // up to it exactly.
    const int room = grid.viewport()->width();
    EXPECT_EQ(total(grid), room) << "no empty margin at the right";
    const struct {
        int column;
        QString widest;
    } whole[] = {{0, "123456"}, {2, kMail}, {3, "SAN GIORGIO DI TAVRENNA"}, {4, "28/12/1970"}};
    for (const auto& w : whole) {
        SCOPED_TRACE(w.column);
        EXPECT_GE(grid.columnWidth(w.column), needed(grid, w.widest));
    }
    // Keys, addresses and dates are not stretched: the room goes to the text.
    EXPECT_LT(grid.columnWidth(0), needed(grid, "123456") + 20);
    EXPECT_LT(grid.columnWidth(4), needed(grid, "28/12/1970") + 20);
    EXPECT_GT(grid.columnWidth(3), needed(grid, "SAN GIORGIO DI TAVRENNA"));
    // The note is capped before the stretch, so it does not take the grid.
    EXPECT_LT(grid.columnWidth(1), room / 2);
}

TEST_F(GridFitTest, NarrowGridShrinksTheTextColumnsDownToTheirTitlesAndNeverCutsTheOthers)
{
    show(500);
    fit();
    EXPECT_GE(grid.columnWidth(0), needed(grid, "123456"));
    EXPECT_GE(grid.columnWidth(2), needed(grid, kMail));
    EXPECT_GE(grid.columnWidth(4), needed(grid, "28/12/1970"));
    // Columns 1 and 3 are the text columns.
    for (int text : {1, 3}) {
        SCOPED_TRACE(text);
        EXPECT_GE(grid.columnWidth(text), titleNeeded(grid, text));
        // The town value is the bound for both columns, since the note is far longer than it.
        EXPECT_LT(grid.columnWidth(text), needed(grid, "SAN GIORGIO DI TAVRENNA"));
    }
    // Widening the grid gives the text columns their room back.
    grid.resize(2400, 300);
    // The resize reaches the stretch only when events are processed.
    QCoreApplication::processEvents();
    EXPECT_GE(grid.columnWidth(3), needed(grid, "SAN GIORGIO DI TAVRENNA"));
    EXPECT_EQ(total(grid), grid.viewport()->width());
}

TEST_F(GridFitTest, AWidthSetByHandStaysUntilTheUsersFitOrTheNextLogin)
{
    show(1200);
    fit();
    const int fitted = grid.columnWidth(3);
    // dragTitleEdge drags the right edge of title 3 by 90 pixels, as a user would.
    dragTitleEdge(grid, 3, 90);
    const int hand = grid.columnWidth(3);
    ASSERT_GT(hand, fitted + 50);
    EXPECT_TRUE(ColumnStretch::of(&grid)->isHandWidth(3));

    // The program's fits (a showing, a load) and a resize keep it.
    fit();
    // A resize followed by event processing restretches the grid, yet the hand width survives
    // while the other columns absorb the change.
    grid.resize(1300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(3), hand);
    EXPECT_EQ(total(grid), grid.viewport()->width());

    // The user's fit forgets it.
    fit(GridFit::By::User);
    EXPECT_FALSE(ColumnStretch::of(&grid)->isHandWidth(3));
    EXPECT_NE(grid.columnWidth(3), hand);

    // So does a new login.
    dragTitleEdge(grid, 3, 90);
    ASSERT_TRUE(ColumnStretch::of(&grid)->isHandWidth(3));
    // newSession takes no grid, yet it clears the mark held for this grid.
    ColumnStretch::newSession();
    EXPECT_FALSE(ColumnStretch::of(&grid)->isHandWidth(3));
    const int before = grid.columnWidth(3);
    fit();
    // Without the mark, the program's fit brings the column back below the dragged width.
    EXPECT_LT(grid.columnWidth(3), before);
}

// The cases show that empty values beside one-word values do not break wholeness, while a set with
// only empty values, or no values at all, is not whole.
TEST(GridFitKinds, ValuesThatReadAsOneWordAreNeverCut)
{
    const struct {
        QStringList values;
        bool whole;
    } cases[] = {
        {{"RSSMRA70T28L219X", "BNCLRA71A41H501Y"}, true},   // tax codes
        {{"qzic80100b@istruzione.example.org"}, true},
        {{"28/12/1970", "01/02/2020 10:15:00"}, true},
        {{"0461 123456", "+39 333 1234567"}, true},
        {{"123456", "", "7"}, true},
        {{"ROSSI", "VIA MATTEOTTI 88"}, false},
        {{"", ""}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(GridFit::looksWhole(c.values), c.whole);
    }
}

// The expectations are: every row up to kSampleRows, then exactly kSampleRows rows, always
// including the first and last rows, sorted and without repeats.
TEST(GridFitSample, LargeSetsAreMeasuredOnABoundedSampleFromEndToEnd)
{
    const struct {
        int rows;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {1500, 1500}, {GridFit::kSampleRows, GridFit::kSampleRows},
                 {400000, GridFit::kSampleRows}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const QList<int> rows = GridFit::sampleRows(c.rows);
        EXPECT_EQ(rows.size(), c.expected);
        if (rows.isEmpty())
            continue;
        EXPECT_EQ(rows.first(), 0);
        EXPECT_EQ(rows.last(), c.rows - 1);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
        EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "a row twice";
    }
    // The middle of a large set is sampled too.
    const QList<int> rows = GridFit::sampleRows(400000);
    // The range from 150,000 to 250,000 checks that rows from the middle of the set are picked as
    // well.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int r) { return r > 150000 && r < 250000; }));
}

// A column that is never cut is exactly as wide as its widest text in
// pixels, whichever row holds it and however many characters it has: a
// short text of wide letters beside long ones of narrow letters, pairs the
// font kerns, letters beyond the Latin ones.
TEST(GridFitWidest, AKeyColumnIsExactlyAsWideAsItsWidestText)
{
    const struct {
        const char* what;
        QStringList values;
    } cases[] = {
        {"wide letters, few", {"iiiiiiiiiiiiii", "WWWWWWW", "lllllllllllllllll"}},
        {"kerned pairs", {"AVAVAVAVAVAV", "WAWAWAWAWA", "ToToToToTo"}},
        {"accented", {"NICCOLÒ FORLÌ", "CÀ DEL BOSCO", "ÉÉÉÉÉÉÉÉÉÉ"}},
        {"beyond Latin", {"ΩΩΩΩΩΩΩΩΩΩ", "ABCDEFGH", "ЖЖЖЖЖЖЖЖ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"K", "Nota"});
        // 3,000 rows cycle through the values, so each value appears in many rows spread over the
        // whole model.
        for (int r = 0; r < 3000; ++r)
            model.appendRow({new QStandardItem(c.values[r % c.values.size()]), new QStandardItem("x")});
        QTableView grid;
        grid.setModel(&model);
        grid.resize(1400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        GridFit::fit(&grid, {K::Key, K::Text}, GridFit::By::Program);
        int widest = 0;
        for (const QString& v : c.values)
            widest = std::max(widest, needed(grid, v) + 2);
        // The expected width is the larger of the widest need plus 2 and the title plus 10. For
        // example, a widest need of 80 and a title of 20 give max(82, 30) = 82.
        EXPECT_EQ(grid.columnWidth(0), std::max(widest, titleNeeded(grid, 0) + 10));
    }
}

TEST(GridFitStringGrid, TheWidestValueFarDownALargeGridIsMeasured)
{
    // The only "SUPERIORE" sits in the very last of the 5,000 rows, so any measure that reads only
    // the early rows misses it.
    QTableWidget grid(5000, 2);
    grid.setHorizontalHeaderLabels({"ID votante", "Grado"});
    for (int r = 0; r < grid.rowCount(); ++r) {
        grid.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        grid.setItem(r, 1, new QTableWidgetItem(QStringLiteral("M")));
    }
    grid.item(4999, 1)->setText(QStringLiteral("SUPERIORE"));
    grid.resize(300, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    UiRoutines::AutoSizeStringGrid(&grid);
    EXPECT_GE(grid.columnWidth(0), needed(grid, "5000"));
    EXPECT_GE(grid.columnWidth(1), needed(grid, "SUPERIORE"));
    // Besides showing both values whole, AutoSizeStringGrid must fill the viewport exactly.
    EXPECT_EQ(total(grid), grid.viewport()->width());
}

TEST(GridSortIndicator, SortingAStringGridShowsItsColumnAscending)
{
    QTableWidget grid(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString::number((r * 7 + c) % 5)));
    QHeaderView* header = grid.horizontalHeader();
    // Column 1 is sorted first and column 0 second, so the indicator must move and not just stay
    // where the first call put it.
    for (int column : {1, 0}) {
        SCOPED_TRACE(column);
        UiRoutines::SortGrid(&grid, column);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
}

} // namespace
