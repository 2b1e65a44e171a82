#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"

#include <QDateTime>

class ReportDataRegistry;

// Lays a template out over the registry's data into pages. Pure: no dialog,
// no painting. Every text is fitted to its box (ReportTextMetrics): one line
// cut at the box's edge, or wrapped where the template says it may. A data
// row grows to the height of its tallest wrapped text; every other band keeps
// the height the template gives it. A band that does not fit above the page
// footer goes to a new page, which starts with the page header and, inside a
// data block whose header repeats, that header. [TotalPages] is filled in by
// a second pass once the pages are counted.
class ReportLayout {
public:
    static ReportDocument run(const ReportTemplate& t, const ReportDataRegistry& data,
                              const ReportProgress& progress = {},
                              const QDateTime& now = QDateTime::currentDateTime());

    // The room a framed text keeps free inside its frame on the left and
    // on the right (mm).
    static double framePadding(const ReportTextStyle& style);
};
