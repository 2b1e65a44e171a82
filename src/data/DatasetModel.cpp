#include "data/DatasetModel.h"
#include "data/Dataset.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataset)
{
    connect(m_ds, &Dataset::reset, this, [this] {
        beginResetModel();
        syncColumns();
        endResetModel();
    });
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    syncColumns();
}

void DatasetModel::syncColumns()
{
    if (m_autoColumns) {
        m_columns.clear();
        if (m_ds)
            for (int i = 0; i < m_ds->fieldCount(); ++i)
                m_columns.append({m_ds->field(i).name, m_ds->field(i).name, true, false});
    }
    m_fieldIdx.clear();
    for (const Column& c : m_columns)
        m_fieldIdx.append(m_ds ? m_ds->fieldIndex(c.field) : -1);
}

void DatasetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_autoColumns = columns.isEmpty();
    syncColumns();
    endResetModel();
}

int DatasetModel::columnOfField(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DatasetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

void DatasetModel::setColumnTitle(const QString& field, const QString& title)
{
    const int c = columnOfField(field);
    if (c < 0)
        return;
    m_columns[c].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

void DatasetModel::setMasked(const QString& field, bool masked)
{
    const int c = columnOfField(field);
    if (c < 0)
        return;
    m_columns[c].masked = masked;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

int DatasetModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    const int f = fieldIndexOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (f < 0)
            return {};
        const QVariant v = m_ds->valueAt(index.row(), f);
        if (m_columns[index.column()].masked)
            return v.isNull() || v.toString().isEmpty() ? QString() : QStringLiteral("********");
        return Dataset::displayText(v);
    }
    case Qt::EditRole:
        if (f < 0 || m_columns[index.column()].masked)
            return {};
        return m_ds->valueAt(index.row(), f);
    default:
        if (m_decorate)
            return m_decorate(*m_ds, index.row(), role);
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns[section].title : QVariant();
    return section + 1;
}
