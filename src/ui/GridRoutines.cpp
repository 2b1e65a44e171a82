#include "ui/GridRoutines.h"

#include "ui/DataGrid.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace UiRoutines {

namespace {

const QCollator& gridCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Counts over positions 0..n-1: point updates, prefix sums and the n-th
// position still counted, each O(log n).
class Fenwick {
public:
    explicit Fenwick(int n, bool allOnes = false) : m_tree(size_t(n) + 1, 0)
    {
        if (allOnes)
            for (int i = 1; i <= n; ++i) {
                m_tree[size_t(i)] += 1;
                const int parent = i + (i & -i);
                if (parent <= n)
                    m_tree[size_t(parent)] += m_tree[size_t(i)];
            }
    }
    void add(int pos, int delta)
    {
        for (size_t i = size_t(pos) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Sum over positions 0..end-1.
    int sum(int end) const
    {
        int s = 0;
        for (size_t i = size_t(end); i > 0; i -= i & (~i + 1))
            s += m_tree[i];
        return s;
    }
    // The position where the prefix sum first exceeds `nth` (0-based).
    int findNth(int nth) const
    {
        size_t pos = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] <= nth) {
                pos += step;
                nth -= m_tree[pos];
            }
        }
        return int(pos);
    }

private:
    std::vector<int> m_tree;
};

// The rank of each text in the grid's collation, from 0; equal texts
// (letter case aside) get equal ranks. The distinct texts are sorted with
// the comparison itself, which is faster than building collation keys.
std::vector<int> textRanks(const QStringList& keys)
{
    QHash<QString, int> seen;
    seen.reserve(keys.size());
    std::vector<int> kindOf;
    kindOf.reserve(size_t(keys.size()));
    std::vector<const QString*> texts;
    for (const QString& k : keys) {
        const auto it = seen.constFind(k);
        if (it != seen.constEnd()) {
            kindOf.push_back(*it);
            continue;
        }
        kindOf.push_back(int(texts.size()));
        seen.insert(k, int(texts.size()));
        texts.push_back(&k);
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compareGridText(*texts[size_t(a)], *texts[size_t(b)]) < 0; });
    std::vector<int> rankOfKind(texts.size(), 0);
    for (size_t k = 1; k < order.size(); ++k) {
        const bool same = compareGridText(*texts[size_t(order[k - 1])], *texts[size_t(order[k])]) == 0;
        rankOfKind[size_t(order[k])] = rankOfKind[size_t(order[k - 1])] + (same ? 0 : 1);
    }
    std::vector<int> rank(kindOf.size());
    for (size_t row = 0; row < kindOf.size(); ++row)
        rank[row] = rankOfKind[size_t(kindOf[row])];
    return rank;
}

void sortStringGrid(QTableWidget* grid, int column)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return;
    const int rows = grid->rowCount();
    if (rows < 2)
        return;

    QStringList keys;
    keys.reserve(rows);
    for (int r = 0; r < rows; ++r)
        keys.append(cellText(grid, r, column));

    const QList<int> order = exchangeSortOrder(keys);
    bool moved = false;
    for (int k = 0; k < rows; ++k)
        moved = moved || order[k] != k;
    if (!moved)
        return;

    const int columns = grid->columnCount();
    // The view's own sorting would undo this order as the items go back.
    grid->setSortingEnabled(false);

    // Take every row out, then put each back at its new position. The model
    // announces one change of layout instead of one change per cell, which
    // would cost more than the sort itself on a large grid.
    QAbstractItemModel* model = grid->model();
    Q_EMIT model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    bool headersMoved = false;
    {
        const QSignalBlocker quiet(model);
        std::vector<QTableWidgetItem*> cells(size_t(rows) * size_t(columns));
        std::vector<QTableWidgetItem*> headers(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                cells[size_t(r) * columns + c] = grid->takeItem(r, c);
            headers[r] = grid->takeVerticalHeaderItem(r);
            headersMoved = headersMoved || headers[r];
        }
        for (int k = 0; k < rows; ++k) {
            const size_t from = size_t(order[k]);
            for (int c = 0; c < columns; ++c)
                if (QTableWidgetItem* item = cells[from * columns + c])
                    grid->setItem(k, c, item);
            if (headers[from])
                grid->setVerticalHeaderItem(k, headers[from]);
        }
    }
    Q_EMIT model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (headersMoved)
        Q_EMIT model->headerDataChanged(Qt::Vertical, 0, rows - 1);
}

} // namespace

int compareGridText(const QString& a, const QString& b)
{
    return gridCollator().compare(a, b);
}

QList<int> exchangeSortOrder(const QStringList& keys)
{
    const int n = int(keys.size());
    QList<int> order;
    order.reserve(n);
    if (n == 0)
        return order;

    // The exchange procedure puts the least text at each position in turn,
    // so the result is ascending; only the order of equal texts needs care.
    // Two facts settle it without running the procedure:
    // - Rows with greater texts never change how the rows with texts up to
    //   a value v end up among themselves: that order is the procedure's
    //   own result on the subsequence of those rows.
    // - In that subsequence v is the greatest text. A v row moves only when
    //   the pass starts on it: it goes to the end of the leading run of v
    //   rows, and each pass removes the first smaller row from the front.
    //   So, taking the v rows in their original order, the k-th one joins
    //   the back of a queue that then turns by the number of smaller rows
    //   between it and the next v row (after the last one: up to the end);
    //   the queue at the end is their final order.
    // Ranks come from sorting the distinct texts with the comparison the
    // procedure uses, and a Fenwick tree counts the smaller rows: O(n log n)
    // in all.
    const std::vector<int> rank = textRanks(keys);
    // The rows by rank, each rank's rows in their original order.
    std::vector<int> byRank(n);
    {
        std::vector<int> start(size_t(*std::max_element(rank.begin(), rank.end())) + 2, 0);
        for (int r : rank)
            ++start[size_t(r) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (int row = 0; row < n; ++row)
            byRank[size_t(start[size_t(rank[size_t(row)])]++)] = row;
    }

    Fenwick smaller(n); // rows of lesser texts already placed, by original position
    std::vector<int> placed, inserts;
    for (int from = 0; from < n;) {
        int to = from + 1;
        while (to < n && rank[size_t(byRank[from])] == rank[size_t(byRank[to])])
            ++to;
        const int m = to - from; // equal texts, at byRank[from..to) in original order
        // The queue as a circular list: each row goes in just before the
        // head, then the head moves on by one and by the turns.
        inserts.assign(m, 0);
        int head = 0;
        for (int k = 0; k < m; ++k) {
            const int pos = byRank[from + k];
            const int next = k + 1 < m ? byRank[from + k + 1] : n;
            const int turns = smaller.sum(next) - smaller.sum(pos + 1);
            inserts[k] = head;
            head = int((qint64(head) + 1 + turns) % (k + 1));
        }
        // Where each insertion ends up: the last one takes its index among
        // all places, each earlier one its index among the places left.
        placed.assign(m, -1);
        Fenwick free(m, true);
        for (int k = m - 1; k >= 0; --k) {
            const int place = free.findNth(inserts[k]);
            free.add(place, -1);
            placed[place] = byRank[from + k];
        }
        for (int k = 0; k < m; ++k)
            order.append(placed[(head + k) % m]);
        for (int k = from; k < to; ++k)
            smaller.add(byRank[k], 1);
        from = to;
    }
    return order;
}

double designScale(const QWidget* widget)
{
    if (!widget)
        return 1.0;
    const double ratio = double(widget->fontMetrics().height()) / kDesignLineHeight;
    return ratio > 1.0 ? ratio : 1.0;
}

int designWidth(const QWidget* widget, int pixels)
{
    return int(pixels * designScale(widget) + 0.5);
}

int titleWidth(const QHeaderView* header, const QString& title)
{
    // The text as the header paints it: its own margins on both sides.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(title) + 2 * margin;
}

void AutoSizeDBGrid(QTableView* grid, GridFit::By by)
{
    if (!grid)
        return;
    QList<ColumnKind> kinds;
    if (const auto* data = qobject_cast<const DataGrid*>(grid))
        for (const GridColumn& c : data->gridColumns())
            kinds.append(c.kind);
    GridFit::fit(grid, kinds, by);
}

void AutoSizeStringGrid(QTableWidget* grid, GridFit::By by)
{
    GridFit::fit(grid, {}, by);
}

void showSortIndicator(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    // Without a section the indicator is hidden: -1 keeps Qt from drawing it
    // on a section it picks itself.
    header->setSortIndicator(column, Qt::AscendingOrder);
}

void SortGrid(QTableWidget* grid, int column)
{
    sortStringGrid(grid, column);
    if (grid && column >= 0 && column < grid->columnCount())
        showSortIndicator(grid, column);
}

void CustomSortGrid(QTableWidget* grid, int column)
{
    SortGrid(grid, column);
}

void ClearStringGrid(QTableWidget* grid)
{
    if (!grid)
        return;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setText(QString());
        if (QTableWidgetItem* h = grid->verticalHeaderItem(r))
            h->setText(QString());
    }
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* h = grid->horizontalHeaderItem(c))
            h->setText(QString());
        else
            grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    }
}

void setupListGrid(QTableView* grid, bool multiSelect)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is typed in the cells: Tab and Shift+Tab leave the grid.
    grid->setTabKeyNavigation(false);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::AlternateBase, p.color(QPalette::Midlight));
    grid->setPalette(p);
}

QList<int> selectedRows(const QTableView* grid)
{
    QList<int> rows;
    if (!grid || !grid->model() || !grid->selectionModel())
        return rows;
    const int shown = grid->model()->rowCount();
    for (const QItemSelectionRange& range : grid->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r < shown)
                rows.append(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QToolButton* makeAutoSizeButton(QTableView* grid, QWidget* parent,
                                std::function<void(QTableView*)> afterwards)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("|=|"));
    button->setToolTip(QStringLiteral("Adatta larghezza colonne"));
    QObject::connect(button, &QToolButton::clicked, button, [grid, afterwards] {
        AutoSizeDBGrid(grid, GridFit::By::User);
        if (afterwards)
            afterwards(grid);
    });
    return button;
}

} // namespace UiRoutines
