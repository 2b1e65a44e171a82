#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"

#include <QImage>
#include <QPageLayout>

class QPainter;
class QPrinter;

// The paper back-end: paints laid-out pages on any painter whose device
// origin is the paper's top left corner (screen image, printer, PDF).
class ReportPainter {
public:
    static void paintPage(QPainter& painter, const ReportDocument& doc, int page);
    // A page as an image at `dpi` dots per inch, on white.
    static QImage renderPage(const ReportDocument& doc, int page, double dpi);
    // Writes every page to a PDF file, replacing it; throws AppError.
    static void writePdf(const ReportDocument& doc, const QString& path, const ReportProgress& progress = {});
    // Prints every page on the printer as it is set up; throws AppError.
    static void print(const ReportDocument& doc, QPrinter& printer, const ReportProgress& progress = {});
    // The paper of a document, for printers and PDF writers.
    static QPageLayout pageLayout(const ReportDocument& doc);
};
