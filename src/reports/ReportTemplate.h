#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// A report template as read from its ".fqr" file. Lengths are millimetres,
// font sizes points; object positions are relative to their band's top left
// corner, which sits on the page's left margin.

// One piece of a text object's content.
struct ReportTextPart {
    enum class Kind { Literal, Field, Page, TotalPages, Date, Time, Line, Count };
    Kind kind = Kind::Literal;
    QString text;  // Literal: the text. Field: the dataset name.
    QString field; // Field: the field name.
};

struct ReportObject {
    enum class Kind { Text, Line, Picture };
    Kind kind = Kind::Text;
    int sourceLine = 0;
    int sourceColumn = 0;

    // Text and picture: box. Line: from (x, y) to (x2, y2).
    double x = 0, y = 0, width = 0, height = 0;
    double x2 = 0, y2 = 0;

    // Text
    QString text; // as written, references included
    std::vector<ReportTextPart> parts;
    QString fontFamily; // empty: the page's font
    double fontSize = 0; // 0: the page's size
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    double frame = 0; // frame line width, 0 for none
    int decimals = -1; // decimals for numeric fields, -1 as they come

    // Line
    double lineWidth = 0.2;

    // Picture: a file beside the template, or the image bytes themselves.
    QString file;
    QByteArray imageData; // embedded bytes (written back as base64)
    QImage image;
    bool keepAspect = true;
};

enum class ReportBandKind { Title, PageHeader, DataHeader, Detail, DataFooter, Summary, PageFooter, DataEmpty };

struct ReportBand {
    bool present = false;
    double height = 0;
    bool repeat = false; // data header: printed again at the top of each page
    int sourceLine = 0;
    int sourceColumn = 0;
    std::vector<ReportObject> objects;
};

struct ReportDataBand {
    QString dataset;
    int sourceLine = 0;
    int sourceColumn = 0;
    ReportBand header;
    ReportBand detail;
    ReportBand footer;
    ReportBand empty; // printed alone, in place of the block, when the dataset has no rows
};

struct ReportPageSettings {
    QString paper = QStringLiteral("A4"); // A3, A4, A5, Letter, Legal or Custom
    double paperWidth = 210;               // portrait width
    double paperHeight = 297;              // portrait height
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10;

    double pageWidth() const { return landscape ? paperHeight : paperWidth; }
    double pageHeight() const { return landscape ? paperWidth : paperHeight; }
    double contentWidth() const { return pageWidth() - marginLeft - marginRight; }

    // Portrait size of a named paper; false for an unknown name.
    static bool paperSize(const QString& paper, double* width, double* height);
};

struct ReportTemplate {
    QString name;     // shown as the document title
    QString filePath; // where it was read from, empty for a new one
    ReportPageSettings page;
    ReportBand title;
    ReportBand pageHeader;
    std::vector<ReportDataBand> dataBands;
    ReportBand summary;
    ReportBand pageFooter;

    // What a new template starts from: an A4 portrait page with 10 mm
    // margins in Arial 10, a title and a page footer with the page count.
    static ReportTemplate defaults();
};
