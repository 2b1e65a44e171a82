/*
 * Presents a PreviewTable to a Qt view through a permutation of its rows: m_order maps each shown
 * row to a table row. Cell text is fetched from SheetCells on demand. setTable resets the
 * permutation to file order, and sortBy replaces it with the program's grid-sort order. rows()
 * hands the shown order on, so a sort in the grid decides the order in which the rows are read.
 */
#include "importexport/PreviewModel.h"

#include "ui/GridRoutines.h"

#include <numeric>

namespace {

PreviewTable emptyPreview()
{
    PreviewTable t;
    t.kind = PreviewTable::Kind::Workbook;
    t.header = QStringList(16, QString());
    // No path is needed, since nothing is added that could be refused; extend(1, 16) gives one row
    // of 16 empty columns with no stored cells.
    UsedRange range(QString(), false);
    range.extend(1, 16);
    t.cells = range.take();
    return t;
}

} // namespace

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_table = emptyPreview();
    // Matches the single row of the empty preview, since setTable is not used here.
    m_order = {0};
}

void PreviewModel::setTable(PreviewTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_order.resize(size_t(m_table.rowCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

int PreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.columns();
}

QStringView PreviewModel::text(int row, int column) const
{
    if (row < 0 || row >= int(m_order.size()))
        return {};
    // Only the row is checked here; SheetCells::at returns an empty view for a column out of
    // range.
    return m_table.at(m_order[size_t(row)], column);
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column()).toString();
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_table.header.value(section);
    // Rows are numbered by shown position from 1, not by their place in the file.
    return section + 1;
}

QList<QStringList> PreviewModel::rows() const
{
    QList<QStringList> out;
    out.reserve(rowCount());
    for (int shown : m_order) {
        QStringList row = m_table.cells.row(shown);
        while (row.size() < m_table.columns())
            row.append(QString());
        out.append(row);
    }
    return out;
}

void PreviewModel::sortBy(int column)
{
    if (column < 0 || column >= columnCount() || m_order.size() < 2)
        return;
    QStringList keys;
    keys.reserve(qsizetype(m_order.size()));
    for (int shown : m_order)
        keys.append(m_table.at(shown, column).toString());
    // The keys are gathered in shown order, so order[k] is a shown position; mapping it through
    // m_order turns it back into a table row.
    const QList<int> order = UiRoutines::exchangeSortOrder(keys);
    std::vector<int> sorted(m_order.size());
    for (size_t k = 0; k < sorted.size(); ++k)
        sorted[k] = m_order[size_t(order[qsizetype(k)])];
    // An unchanged order emits no layout signals, so the view is not redrawn.
    if (sorted == m_order)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_order = std::move(sorted);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
