#pragma once
#include "data/Dataset.h"
#include "reports/ReportDataSource.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>

// A report dataset over one of the program's datasets. A report reads the
// rows the dataset shows at that moment, in its filter and order, straight
// from memory: the dataset's current row is never moved, nothing is queried
// again, and a dataset that is not open gives no rows (a report never opens
// one).
class DatasetReportSource : public ReportDataSource {
public:
    // `name` is the name templates use; the dataset is not owned.
    DatasetReportSource(const QString& name, Dataset* dataset);

    QString name() const override { return m_name; }
    // The fields offered to templates under this name.
    QStringList fieldNames() const override;
    bool isOpen() const override;
    int rowCount() const override;
    // A shown row's value (the edit buffer for a row being edited; a
    // deferred field read from the server). A field the dataset does not
    // have raises an AppError that names it. A masked field reads "********"
    // (nothing when it is empty) unless `revealed` says the user may read it.
    QVariant value(int row, const QString& field) const override;
    // Masks fields (passwords) for users `revealed` does not let read them;
    // it is asked at every read, so a report follows the role of the moment.
    void mask(const QStringList& fields, std::function<bool()> revealed);
    // The dataset's current row (0 when it has none).
    int currentRow() const override;

    Dataset* dataset() const { return m_dataset; }

private:
    int fieldIndex(const QString& field) const;

    QString m_name;
    QPointer<Dataset> m_dataset;
    QSet<QString> m_masked;
    std::function<bool()> m_revealed;
    // Field positions, checked against the dataset at every use: a dataset
    // opened again on another statement may have moved its columns.
    mutable QHash<QString, int> m_index;
};
