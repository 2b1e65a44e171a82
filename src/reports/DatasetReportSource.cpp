#include "reports/DatasetReportSource.h"

#include "data/Dataset.h"
#include "reports/ReportDataRegistry.h"

DatasetReportSource::DatasetReportSource(const QString& name, Dataset* dataset)
    : m_name(name), m_dataset(dataset)
{
}

QStringList DatasetReportSource::fieldNames() const
{
    return ReportDataRegistry::fieldsOf(m_name);
}

bool DatasetReportSource::isOpen() const
{
    return m_dataset && m_dataset->isActive();
}

int DatasetReportSource::rowCount() const
{
    return isOpen() ? m_dataset->recordCount() : 0;
}

int DatasetReportSource::fieldIndex(const QString& field) const
{
    const auto it = m_index.constFind(field);
    if (it != m_index.constEnd() && *it < m_dataset->fieldCount()
        && m_dataset->field(*it).name.compare(field, Qt::CaseInsensitive) == 0)
        return *it;
    const int i = m_dataset->fieldIndexOrThrow(field);
    m_index.insert(field, i);
    return i;
}

QVariant DatasetReportSource::value(int row, const QString& field) const
{
    if (!isOpen() || row < 0 || row >= m_dataset->recordCount())
        return {};
    const int i = fieldIndex(field);
    // A column the list leaves out (the archive's attachment) is read from
    // the server only for the rows a template prints it on.
    const QVariant v = m_dataset->field(i).deferred ? m_dataset->readDeferred(row, i) : m_dataset->valueAt(row, i);
    if (!m_masked.contains(field) || (m_revealed && m_revealed()))
        return v;
    // As the grids show it: whether there is a password, never what it is.
    return v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(QStringLiteral("********"));
}

void DatasetReportSource::mask(const QStringList& fields, std::function<bool()> revealed)
{
    m_masked = QSet<QString>(fields.begin(), fields.end());
    m_revealed = std::move(revealed);
}

int DatasetReportSource::currentRow() const
{
    return isOpen() ? qMax(0, m_dataset->recNo()) : 0;
}
