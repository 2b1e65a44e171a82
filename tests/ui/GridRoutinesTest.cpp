/*
 * Checks the grid routines of UiRoutines. compareGridText ignores case, compares digits as
 * characters and places accented letters with their base letter. SortGrid and exchangeSortOrder
 * reproduce the row order of a plain exchange sort, unstable for equal texts, but fast on large
 * grids. CustomSortGrid, AutoSizeStringGrid, AutoSizeDBGrid, makeAutoSizeButton and
 * ClearStringGrid are checked as well. The fill helper numbers rows in a second column so the
 * final row order can be read back with the column helper.
 */
#include "ui/GridRoutines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <numeric>

using namespace UiRoutines;

namespace {

// A grid with a sort column and an id column telling the rows apart.
void fill(QTableWidget& grid, const QStringList& keys)
{
    // Column 1 holds each row's 1-based position before sorting, which identifies the row after
    // the sort.
    grid.setColumnCount(2);
    grid.setHorizontalHeaderLabels({"Chiave", "Id"});
    grid.setRowCount(int(keys.size()));
    for (int r = 0; r < keys.size(); ++r) {
        grid.setItem(r, 0, new QTableWidgetItem(keys[r]));
        grid.setItem(r, 1, new QTableWidgetItem(QString::number(r + 1)));
    }
}

// A cell with no item reads as an empty string.
QStringList column(const QTableWidget& grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
    return out;
}

} // namespace

TEST(SortGrid, Orders)
{
    EXPECT_EQ(compareGridText("b", "B"), 0);
    // "10" comes before "9" because texts are compared character by character and not as numbers.
    EXPECT_LT(compareGridText("10", "9"), 0);

    const struct {
        QStringList keys;
        QStringList ids; // resulting row order
    } cases[] = {
        {{"9", "10", "b", "A"}, {"2", "1", "4", "3"}},
        {{"x", "x", "a"}, {"3", "2", "1"}},   // not stable: the exchange order
        {{"B", "b", "a"}, {"3", "2", "1"}},   // case ignored: B and b never exchanged directly
        {{"b", QString::fromUtf8("à"), "a", "Z"}, {"3", "2", "1", "4"}}, // accents by their letter
        {{"solo"}, {"1"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        QTableWidget grid;
        fill(grid, c.keys);
        SortGrid(&grid, 0);
        EXPECT_EQ(column(grid, 1), c.ids) << c.keys.join(',').toStdString();
        // Sorting moves rows only: the header text and the row count stay as they were.
        EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Chiave");
        EXPECT_EQ(grid.rowCount(), c.keys.size());
    }
}

TEST(SortGrid, SameOrderAsExchangeOnTexts)
{
    const QStringList alphabet{"a", "A", "b", "B", "10", "9", "", QString::fromUtf8("è"), "e", "E"};
    auto* rng = QRandomGenerator::global();
    // Short lists, and long ones with few distinct texts, where equal texts
    // travel far before they settle.
    for (int round = 0; round < 240; ++round) {
        QStringList keys;
        // Rounds 0 to 199 draw up to 11 keys from all ten texts. Rounds 200 to 239 draw up to 699
        // keys from 1 to 10 texts, which gives many duplicates.
        const int n = int(round < 200 ? rng->bounded(12) : rng->bounded(700));
        const int distinct = round < 200 ? int(alphabet.size()) : 1 + int(rng->bounded(int(alphabet.size())));
        for (int i = 0; i < n; ++i)
            keys << alphabet[rng->bounded(distinct)] + (rng->bounded(3) == 0 ? "x" : "");
        // The procedure itself, on the texts' comparison; rows carry identity:
        // compare where each row ends, not only the texts.
        QHash<QString, int> kind;
        // Texts are mapped to small integers so the quadratic loop reads a table of precomputed
        // comparisons instead of calling compareGridText each time.
        std::vector<int> kindOf;
        for (const QString& k : keys) {
            if (!kind.contains(k))
                kind.insert(k, int(kind.size()));
            kindOf.push_back(kind.value(k));
        }
        std::vector<std::vector<int>> compared(kind.size(), std::vector<int>(kind.size()));
        for (auto a = kind.cbegin(); a != kind.cend(); ++a)
            for (auto b = kind.cbegin(); b != kind.cend(); ++b)
                compared[size_t(a.value())][size_t(b.value())] = compareGridText(a.key(), b.key());
        QList<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        // The reference exchange sort swaps position i with every later position j whose text
        // compares smaller. exchangeSortOrder must return the same permutation of row indices,
        // including where equal texts end.
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (compared[size_t(kindOf[size_t(expected[i])])][size_t(kindOf[size_t(expected[j])])] > 0)
                    std::swap(expected[i], expected[j]);
        EXPECT_EQ(exchangeSortOrder(keys), expected) << keys.join(',').toStdString();
    }
}

TEST(SortGrid, LargeGridSortsWithoutComparingEveryPair)
{
    // 60,000 rows: comparing every pair takes several seconds, the sort
    // about a tenth of one.
    QStringList keys;
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 60000; ++i)
        keys << QStringLiteral("Cognome%1").arg(rng->bounded(5000));
    QTableWidget grid;
    fill(grid, keys);
    QElapsedTimer timer;
    timer.start();
    SortGrid(&grid, 0);
    // 1.5 seconds is far below the time needed to compare every pair, yet leaves slack for a slow
    // machine.
    EXPECT_LT(timer.elapsed(), 1500);
    for (int r = 0; r + 1 < grid.rowCount(); ++r)
        ASSERT_LE(compareGridText(grid.item(r, 0)->text(), grid.item(r + 1, 0)->text()), 0) << r;
    // The first row's id minus one must be the first index of exchangeSortOrder, so the fast sort
    // agrees with the exchange order at least where the sorted rows begin.
    EXPECT_EQ(grid.item(0, 1)->text().toInt() - 1, exchangeSortOrder(keys).first());
}

TEST(SortGrid, SecondClickChangesNothing)
{
    QTableWidget grid;
    fill(grid, {"x", "x", "a", "X"});
    SortGrid(&grid, 0);
    const QStringList once = column(grid, 1);
    // On a column that is already sorted, CustomSortGrid must leave the rows as they are, even
    // though the x, x and X rows are equal.
    CustomSortGrid(&grid, 0);
    EXPECT_EQ(column(grid, 1), once);
}

TEST(AutoSizeStringGrid, EmptyColumnAndWidestText)
{
    QTableWidget grid(3, 3);
    grid.setHorizontalHeaderLabels({"", "", "Intestazione lunga"});
    grid.setItem(0, 1, new QTableWidgetItem("abc"));
    grid.setItem(2, 1, new QTableWidgetItem("Testo della cella"));
    grid.setItem(1, 2, new QTableWidgetItem("x"));
    grid.resize(500, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    AutoSizeStringGrid(&grid);

    // The widest text of a column, or its label, is shown whole; an empty
    // column stays narrow.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    // Column 0 has no label and no text, so it stays under 30 px.
    EXPECT_LT(grid.columnWidth(0), 30);
    EXPECT_GE(grid.columnWidth(1), grid.fontMetrics().horizontalAdvance("Testo della cella") + 2 * margin + 1);
    EXPECT_GE(grid.columnWidth(2), titleWidth(grid.horizontalHeader(), "Intestazione lunga"));
}

TEST(AutoSizeDBGrid, EmptyModelFitsTitles)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Cognome", "Nome", "Indirizzo di posta"});
    QTableView view;
    view.setModel(&model);
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 20);
    view.setColumnHidden(1, true);

    AutoSizeDBGrid(&view);
    // The null view and the view with no model are passed only to show that the call returns.
    AutoSizeDBGrid(nullptr);
    QTableView noModel;
    AutoSizeDBGrid(&noModel);

    // No value to show: each title whole (an empty answers grid shows
    // "Testo della risposta", not a piece of it).
    EXPECT_GE(view.columnWidth(0), titleWidth(view.horizontalHeader(), "Cognome"));
    EXPECT_GE(view.columnWidth(2), titleWidth(view.horizontalHeader(), "Indirizzo di posta"));
    EXPECT_TRUE(view.isColumnHidden(1));
    // No override cursor may remain once the call returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AutoSizeDBGrid, VisibleColumnsFitTitlesAndValues)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"N", "Nome", "Indirizzo"});
    model.setItem(0, 0, new QStandardItem("un testo molto più lungo del titolo"));
    QTableView view;
    view.setModel(&model);
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 77);
    view.setColumnHidden(1, true);
    view.resize(900, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    AutoSizeDBGrid(&view);

    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    EXPECT_GE(view.columnWidth(0), view.fontMetrics().horizontalAdvance("un testo molto più lungo del titolo") + 2 * margin + 1);
    EXPECT_GE(view.columnWidth(2), titleWidth(view.horizontalHeader(), "Indirizzo"));
    EXPECT_TRUE(view.isColumnHidden(1));
    view.setColumnHidden(1, false);
    // The hidden column keeps the 77 px it had before fitting.
    EXPECT_EQ(view.columnWidth(1), 77);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AutoSizeDBGrid, ButtonWithFixedFirstColumn)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"N\xc2\xb0 risposta lunghissima", "Voti"});
    QTableView view;
    view.setModel(&model);
    QWidget parent;
    // The callback receives the view. After the click, column 0 keeps the 70 px the callback set
    // even though its long title would need more, so the callback's width is the one that stays.
    QToolButton* b = makeAutoSizeButton(&view, &parent, [](QTableView* g) { g->setColumnWidth(0, 70); });
    EXPECT_EQ(b->text(), "|=|");
    EXPECT_EQ(b->toolTip(), "Adatta larghezza colonne");
    b->click();
    EXPECT_EQ(view.columnWidth(0), 70);
}

TEST(ClearStringGrid, EmptiesCellsAndHeadersKeepsCounts)
{
    QTableWidget grid;
    fill(grid, {"a", "b", "c"});
    // The header items must still exist after clearing, since their text is read directly.
    ClearStringGrid(&grid);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(grid.horizontalHeaderItem(c)->text(), "");
        for (const QString& t : column(grid, c))
            EXPECT_EQ(t, "");
    }
}
