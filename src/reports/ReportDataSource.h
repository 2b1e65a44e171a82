#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

// The narrow cursor a report reads its data through. The data layer adapts
// its datasets to it: the rows a report sees are the rows the dataset shows
// at that moment, in its filter and order, and reading them must not move
// the dataset's own current row.
class ReportDataSource {
public:
    virtual ~ReportDataSource();

    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual bool isOpen() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString& field) const = 0;

    // The row the dataset stands on. A field printed outside the data band
    // of its own dataset (a poll's title above the list of its answers)
    // takes its value from this row.
    virtual int currentRow() const { return 0; }
};
