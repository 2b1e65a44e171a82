#pragma once
#include "reports/ReportTemplate.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <vector>

// A laid-out report: pages of positioned primitives, in millimetres from the
// page's top left corner. Back-ends (screen, printer, PDF, XLSX, DOCX, CSV)
// read only this.

struct ReportTextStyle {
    QString family;       // as the template names it (written into office files)
    QString screenFamily; // the installed family that stands in for it when painting
    double size = 10;     // points
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    double frame = 0; // mm, 0 for none
};

// One printed instance of a band.
struct ReportBandInstance {
    ReportBandKind kind = ReportBandKind::Detail;
    int page = 0;
    bool repeated = false; // a data header printed again on a following page
    bool repeats = false;  // a data header the template prints again on every page
};

struct ReportItem {
    enum class Kind : quint8 { Text, Line, Image };
    Kind kind = Kind::Text;
    bool hasTotalPages = false; // internal to the layout's second pass
    int style = 0;              // Text: index in textStyles. Image: index in images.
    int band = 0;               // index in bands
    QRectF rect;                // Text, Image
    QLineF line;                // Line
    double lineWidth = 0;       // Line, mm
    // Text: the whole text, as the office exports write it.
    QString text;
    // Text: what the paper shows of it, fitted to the box: one line cut at
    // the box's right edge or, where the template lets it wrap, the lines
    // that fit the box's width, joined by '\n'. A data row grows to the
    // height of its wrapped texts; elsewhere lines below the box are left out.
    QString shown;
    // For a text made of one field reference (or [Line]): the raw value,
    // so that spreadsheets get numbers and dates as such.
    QVariant value;
};

struct ReportPage {
    std::vector<ReportItem> items;
};

// Where a running band's text holds the page number and the page count.
inline constexpr QChar kReportPageMark{u'\xE001'};
inline constexpr QChar kReportTotalPagesMark{u'\xE000'};

// The page header or footer as a word processor repeats it on every page:
// its items with rects from the band's top (x from the page's left edge, as
// on a page) and texts holding kReportPageMark and kReportTotalPagesMark in
// place of the numbers. No items: the template has no such band.
struct ReportRunningBand {
    double height = 0; // mm
    std::vector<ReportItem> items;
};

struct ReportDocument {
    QString title;
    double pageWidth = 210;  // mm
    double pageHeight = 297; // mm
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::vector<ReportTextStyle> textStyles;
    std::vector<QImage> images;
    std::vector<ReportBandInstance> bands;
    std::vector<ReportPage> pages;
    ReportRunningBand pageHeader;
    ReportRunningBand pageFooter;

    int pageCount() const { return int(pages.size()); }
    bool landscape() const { return pageWidth > pageHeight; }
};
