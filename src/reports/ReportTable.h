#pragma once
#include "reports/ReportDocument.h"

#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

struct ReportTableCell {
    int column = 0;
    QString text;
    QVariant value; // raw value of a lone field reference, else invalid
    int style = 0;  // index in the document's textStyles
    double width = 0; // mm, the text box's width
};

// One row of the table: the texts of one band printed at one height, or a
// picture on its own.
struct ReportTableLine {
    ReportBandKind band = ReportBandKind::Detail;
    bool repeats = false; // a data header the template prints on every page
    std::vector<ReportTableCell> cells; // ordered by column
    int image = -1;                     // index in the document's images, or -1
    QSizeF imageSize;                   // mm
};

// A laid-out report read as one table, for the tabular exports (CSV, XLSX)
// and the flowing one (DOCX). The content is the report without its paper:
// the page header appears once (from the first page) unless left out, page
// footers and data headers repeated on following pages are left out. Each
// band line becomes a row. The columns are the data rows' fields: texts of
// data rows starting at the same distance from the margin share a column;
// any other text goes to the column its box overlaps most (columnFor).
struct ReportTable {
    std::vector<double> columnLefts;  // mm from the page's left margin
    std::vector<double> columnWidths; // mm
    std::vector<ReportTableLine> lines;

    int columnCount() const { return int(columnLefts.size()); }
    // The column of a box from `left` to `right` (mm from the margin) with
    // this alignment, for a text that is not a data row's field.
    int columnFor(double left, double right, Qt::Alignment align) const;

    static ReportTable fromDocument(const ReportDocument& doc, bool withPageHeader = true);
};
