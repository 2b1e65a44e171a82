#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"

#include <QByteArray>

struct ReportTable;

// CSV export: the report's table (see ReportTable) with ";" between fields,
// Windows-1252 text, CRLF line ends, and quotes only around a value that
// holds a ";", a quote or a line break (quotes inside doubled).
class ReportCsvWriter {
public:
    static QByteArray toBytes(const ReportTable& table, const ReportProgress& progress = {});
    // Writes the file, replacing it; throws AppError.
    static void write(const ReportDocument& doc, const QString& path, const ReportProgress& progress = {});
};
