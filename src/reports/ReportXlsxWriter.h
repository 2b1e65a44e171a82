#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"

// XLSX export: the report's table (see ReportTable) on one worksheet, one
// row per band line, texts in the columns their positions give; numbers and
// dates printed alone in a text are written as numbers and dates, pictures
// as PNG images.
class ReportXlsxWriter {
public:
    // Writes the file, replacing it; throws AppError.
    static void write(const ReportDocument& doc, const QString& path, const ReportProgress& progress = {});
};
