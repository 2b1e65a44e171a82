#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"

#include <QByteArray>

// DOCX export: the report's content (see ReportTable) as a flowing Word
// document on the report's paper: a line of several texts becomes a table
// row (consecutive ones form one table), a lone text a paragraph, a picture
// an inline PNG image.
class ReportDocxWriter {
public:
    static QByteArray toBytes(const ReportDocument& doc, const ReportProgress& progress = {});
    // Writes the file, replacing it; throws AppError.
    static void write(const ReportDocument& doc, const QString& path, const ReportProgress& progress = {});
};
