/*
 * Holds the header and rows as plain string lists; every read goes through text(), which answers
 * empty outside a row's length, so short rows need no padding. Whole-table changes reset the
 * model, and sorting is one layout change.
 */
#include "ui/StringTableModel.h"

#include "ui/GridRoutines.h"

StringTableModel::StringTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringTableModel::setTable(QStringList header, QList<QStringList> rows)
{
    beginResetModel();
    m_header = std::move(header);
    m_rows = std::move(rows);
    endResetModel();
}

void StringTableModel::clear(int rows, int columns)
{
    // Negative counts become zero, so clear(-1, 3) gives three empty titles and no rows.
    setTable(QStringList(std::max(0, columns), QString()), QList<QStringList>(std::max(0, rows)));
}

void StringTableModel::setTitle(int column, const QString& title)
{
    if (column < 0)
        return;
    // Setting column 5 on a 3-column header inserts columns 3 to 5, with titles 3 and 4 left
    // empty; rows are not widened, and their missing cells read empty.
    if (column >= m_header.size()) {
        beginInsertColumns({}, int(m_header.size()), column);
        m_header.resize(column + 1);
        m_header[column] = title;
        endInsertColumns();
        return;
    }
    m_header[column] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString StringTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(column);
}

QList<QStringList> StringTableModel::table() const
{
    QList<QStringList> out;
    out.reserve(m_rows.size() + 1);
    out.append(m_header);
    const qsizetype width = m_header.size();
    for (const QStringList& row : m_rows) {
        // Example: with a header of 3, row [a] gives [a, "", ""] and row [a, b, c, d] gives [a, b,
        // c].
        QStringList r = row.mid(0, width);
        while (r.size() < width)
            r.append(QString());
        out.append(r);
    }
    return out;
}

void StringTableModel::sortByColumn(int column)
{
    // Fewer than two rows need no reordering.
    if (column < 0 || column >= m_header.size() || m_rows.size() < 2)
        return;
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const QStringList& row : std::as_const(m_rows))
        keys.append(row.value(column));
    // order lists, for each new position, the old row index to move there.
    const QList<int> order = UiRoutines::exchangeSortOrder(keys);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<QStringList> sorted;
    sorted.reserve(m_rows.size());
    for (int from : order)
        sorted.append(std::move(m_rows[from]));
    m_rows = std::move(sorted);
    // The view keeps no cell position across the sort.
    const QModelIndexList old = persistentIndexList();
    changePersistentIndexList(old, QModelIndexList(old.size()));
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int StringTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StringTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant StringTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString t = text(index.row(), index.column());
    // An empty cell answers a null QVariant rather than an empty string.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_header.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
