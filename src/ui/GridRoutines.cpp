#include "ui/GridRoutines.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include "ui/Guard.h"
#include "ui/WaitCursor.h"

#include <QPointer>

#include <algorithm>
#include <memory>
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

// Sets a column width exactly, also below the style's minimum section size
// (an empty string-grid column is 19 pixels wide).
void setExactWidth(QTableView* grid, int column, int width)
{
    QHeaderView* header = grid->horizontalHeader();
    if (header->minimumSectionSize() > width)
        header->setMinimumSectionSize(width);
    grid->setColumnWidth(column, width);
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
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

    // Take every row out, then put each back at its new position.
    std::vector<std::vector<QTableWidgetItem*>> cells(rows, std::vector<QTableWidgetItem*>(columns));
    std::vector<QTableWidgetItem*> headers(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            cells[r][c] = grid->takeItem(r, c);
        headers[r] = grid->takeVerticalHeaderItem(r);
    }
    for (int k = 0; k < rows; ++k) {
        const int from = order[k];
        for (int c = 0; c < columns; ++c)
            if (cells[from][c])
                grid->setItem(k, c, cells[from][c]);
        if (headers[from])
            grid->setVerticalHeaderItem(k, headers[from]);
    }
}

} // namespace

int compareGridText(const QString& a, const QString& b)
{
    return gridCollator().compare(a, b);
}

QList<int> exchangeSortOrder(const QStringList& keys)
{
    const int n = int(keys.size());

    // The exchange procedure only ever asks "is key i greater than key j",
    // so it runs on integer ranks (equal texts get equal ranks) and gives the
    // same order as on the texts, while comparing each text only O(n log n)
    // times.
    std::vector<int> byKey(n);
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](int a, int b) { return compareGridText(keys[a], keys[b]) < 0; });
    std::vector<int> rank(n, 0);
    for (int k = 1; k < n; ++k) {
        const bool same = compareGridText(keys[byKey[k - 1]], keys[byKey[k]]) == 0;
        rank[byKey[k]] = rank[byKey[k - 1]] + (same ? 0 : 1);
    }

    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (rank[order[i]] > rank[order[j]])
                std::swap(order[i], order[j]);
        }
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

void AutoSizeDBGrid(QTableView* grid)
{
    if (!grid)
        return;
    QAbstractItemModel* model = grid->model();
    if (!model || model->rowCount() == 0)
        return;

    WaitCursor wait;
    QHeaderView* header = grid->horizontalHeader();
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        setExactWidth(grid, c, titleWidth(header, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 10);
    }
    grid->viewport()->update();
}

void AutoSizeStringGrid(QTableWidget* grid)
{
    if (!grid)
        return;
    const QFontMetrics cellMetrics = grid->fontMetrics();
    const QFontMetrics headerMetrics = grid->horizontalHeader()->fontMetrics();
    const int rows = grid->rowCount();
    for (int c = 0; c < grid->columnCount(); ++c) {
        // The header label is the grid's fixed row; a column without one
        // counts an empty text.
        const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
        int widest = std::max(14, (h ? headerMetrics.horizontalAdvance(h->text()) : 0) + 6);
        for (int r = 0; r < rows; ++r) {
            const QTableWidgetItem* item = grid->item(r, c);
            int w = 0;
            if (item) {
                const QVariant font = item->data(Qt::FontRole);
                w = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(item->text())
                                   : cellMetrics.horizontalAdvance(item->text());
            }
            widest = std::max(widest, w + 6);
        }
        setExactWidth(grid, c, widest + 5);
    }
}

void SortGrid(QTableWidget* grid, int column)
{
    sortStringGrid(grid, column);
}

void CustomSortGrid(QTableWidget* grid, int column)
{
    sortStringGrid(grid, column);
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

void sortByTitle(DatasetModel* model, int column)
{
    Dataset* d = model ? model->dataset() : nullptr;
    if (!d || !d->isActive() || d->recordCount() == 0)
        return;
    const QString field = model->fieldOfColumn(column);
    if (!field.isEmpty())
        d->setSortFields({field});
}

void setCurrentRow(QTableView* grid, int shownRow)
{
    QItemSelectionModel* sm = grid->selectionModel();
    const QAbstractItemModel* model = grid->model();
    if (!sm || !model)
        return;
    if (shownRow < 0 || shownRow >= model->rowCount()) {
        if (sm->currentIndex().isValid())
            sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    if (sm->currentIndex().row() == shownRow)
        return;
    int column = sm->currentIndex().isValid() ? sm->currentIndex().column() : 0;
    while (column < model->columnCount() - 1 && grid->isColumnHidden(column))
        ++column;
    const QModelIndex index = model->index(shownRow, column);
    sm->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    grid->scrollTo(index);
}

void bindCurrentRow(QTableView* grid, Dataset* dataset)
{
    // One flag for both directions, so that neither echoes the other.
    auto syncing = std::make_shared<bool>(false);
    auto follow = [grid, syncing](int shownRow) {
        if (*syncing)
            return;
        *syncing = true;
        setCurrentRow(grid, shownRow);
        *syncing = false;
    };
    QObject::connect(dataset, &Dataset::currentChanged, grid, follow);
    QPointer<Dataset> ds(dataset);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [ds, syncing, follow](const QModelIndex& current) {
                         if (*syncing || !current.isValid() || !ds)
                             return;
                         Guard::run([&] {
                             if (ds->isActive() && current.row() != ds->recNo())
                                 ds->moveTo(current.row());
                         });
                         if (ds->recNo() != current.row())
                             follow(ds->recNo());
                     });
}

QToolButton* makeAutoSizeButton(QTableView* grid, QWidget* parent,
                                std::function<void(QTableView*)> afterwards)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("|=|"));
    button->setToolTip(QStringLiteral("Adatta larghezza colonne"));
    QObject::connect(button, &QToolButton::clicked, button, [grid, afterwards] {
        AutoSizeDBGrid(grid);
        if (afterwards)
            afterwards(grid);
    });
    return button;
}

} // namespace UiRoutines
