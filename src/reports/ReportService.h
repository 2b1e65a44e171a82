#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportProgress.h"
#include "reports/ReportUi.h"

#include <QStringList>

class QWidget;
class ReportDataRegistry;

enum class ReportFormat { Pdf, Xlsx, Docx, Csv };

// How the program drives reports: load a template, lay it out over the
// report datasets, preview, design, print and export.
class ReportService {
public:
    // Reads a template file; throws ReportTemplateError.
    static ReportTemplate load(const QString& path);
    static ReportDocument prepare(const ReportTemplate& t, const ReportDataRegistry& data,
                                  const ReportProgress& progress = {});

    // Lays the template out and shows it in the modal preview. A missing
    // file shows nothing and says nothing (false); a bad template throws
    // before any dialog opens.
    static bool preview(const QString& path, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui = {});
    // Opens the modal designer on the template (a new one when the file does
    // not exist), then previews the file as it is on disk afterwards.
    static bool design(const QString& path, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui = {});
    // Opens the designer on a new member list meant for `folder`; once it
    // closes, previews the file it was saved as (nothing when it was not).
    static bool designNew(const QString& folder, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui = {});

    // Writes a laid-out report in a format, replacing outPath; throws AppError.
    static void exportDocument(ReportFormat format, const ReportDocument& doc, const QString& outPath,
                               const ReportProgress& progress = {});
    // Loads, lays out and exports in one go, without any dialog.
    static void exportTo(ReportFormat format, const QString& templatePath, const ReportDataRegistry& data,
                         const QString& outPath, const ReportProgress& progress = {});
    // Prints on the system's default printer; throws AppError when there is none.
    static void printToDefault(const ReportDocument& doc, const ReportProgress& progress = {});

    static QString formatName(ReportFormat format); // "PDF", "XLSX", ...
    static QString fileFilter(ReportFormat format); // for a save dialog
    static QString suffix(ReportFormat format);     // "pdf", "xlsx", ...

    // The template files of a folder: every file directly in it (hidden ones
    // and names without extension included, no subfolders), in the order the
    // listing gives them; empty when the folder does not exist.
    static QStringList templateFiles(const QString& folder);
};
