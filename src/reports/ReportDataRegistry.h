#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

class ReportDataSource;

// The report datasets offered to templates: a fixed table of names and
// fields, and the sources the program binds to those names. A template may
// use only the names and fields of the table, whatever a source would offer.
class ReportDataRegistry {
public:
    // The dataset names, in their canonical order.
    static const QStringList& datasetNames();
    static bool isDataset(const QString& dataset);
    // The fields a template may use from a dataset; empty for an unknown name.
    static QStringList fieldsOf(const QString& dataset);
    static bool hasField(const QString& dataset, const QString& field);

    // Binds a source to one of the names (the source is not owned and must
    // outlive the registry's use). Throws AppError for a name not in the table.
    void setSource(const QString& dataset, const ReportDataSource* source);
    // The source bound to a name, or nullptr.
    const ReportDataSource* source(const QString& dataset) const;

    // Rows a report reads from a dataset: 0 when nothing is bound or the
    // source is not open.
    int rowCount(const QString& dataset) const;

private:
    QHash<QString, const ReportDataSource*> m_sources;
};
