/*
 * Serves a fixed table of rows, addressed by field name, through the ReportDataSource interface;
 * rows can be added and the open flag changed after construction, and each value lookup is counted
 * in reads.
 */
#pragma once
#include "reports/ReportDataSource.h"

#include <QVariantList>
#include <vector>

// An in-memory report dataset for the tests.
class MemorySource : public ReportDataSource {
public:
    MemorySource(QString name, QStringList fields, std::vector<QVariantList> rows = {}, bool open = true)
        : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows)), m_open(open)
    {
    }

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const override
    {
        ++reads;
        const qsizetype col = m_fields.indexOf(field);
        // An out-of-range row, an unknown field, or a row shorter than the field list each gives
        // an invalid QVariant instead of failing.
        if (row < 0 || row >= rowCount() || col < 0 || col >= m_rows[size_t(row)].size())
            return {};
        return m_rows[size_t(row)][col];
    }
    int currentRow() const override { return current; }

    void addRow(const QVariantList& row) { m_rows.push_back(row); }
    void setOpen(bool open) { m_open = open; }

    int current = 0;
    // Mutable so the const value() can count every lookup.
    mutable int reads = 0;

private:
    QString m_name;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    bool m_open;
};
