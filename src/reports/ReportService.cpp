/*
 * Front end for report work: load reads a template, and prepare lays it out against the data.
 * preview, design and designNew chain these with the progress box, the preview dialog and the
 * designer dialog. exportDocument sends a laid-out document to the writer for its format. exportTo
 * runs load, prepare and export in one step, passing the same progress callback to both. suffix,
 * formatName and fileFilter map a format to its extension, its upper-case name and its save-dialog
 * filter.
 */
#include "reports/ReportService.h"

#include "data/Errors.h"
#include "reports/ReportCsvWriter.h"
#include "reports/ReportDesignerDialog.h"
#include "reports/ReportDocxWriter.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportProgressDialog.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportXlsxWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

ReportTemplate ReportService::load(const QString& path)
{
    return ReportTemplateReader::readFile(path);
}

ReportDocument ReportService::prepare(const ReportTemplate& t, const ReportDataRegistry& data, const ReportProgress& progress)
{
    return ReportLayout::run(t, data, progress);
}

bool ReportService::preview(const QString& path, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui)
{
    // Returns false without loading when path is not an existing regular file.
    if (!QFileInfo(path).isFile())
        return false;
    ReportTemplate t = load(path);
    ReportDocument doc;
    {
        // The progress box lives only in this block, so its destructor closes it before the
        // preview opens and its callback is no longer used.
        ReportProgressDialog progress(QStringLiteral("Preparazione del report"), parent);
        doc = prepare(t, data, progress.callback());
    }
    ReportPreviewDialog dialog(std::move(t), data, std::move(doc), ui, parent);
    dialog.exec();
    return true;
}

bool ReportService::design(const QString& path, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui)
{
    QString designed;
    {
        // The designer is scoped so it is destroyed before the preview opens; its filePath is read
        // before that.
        ReportDesignerDialog designer(path, ui, parent, &data);
        designer.exec();
        designed = designer.filePath();
    }
    // The file as it is on disk now: the one saved last ("Salva con nome"
    // may have written a new one), or the one opened when nothing was saved.
    return !designed.isEmpty() && preview(designed, data, parent, ui);
}

bool ReportService::designNew(const QString& folder, const ReportDataRegistry& data, QWidget* parent, const ReportUi& ui)
{
    QString designed;
    {
        ReportDesignerDialog designer(QString(), ui, parent, &data);
        designer.startNew(QStringLiteral("ISC"), folder);
        designer.exec();
        designed = designer.filePath();
    }
    // An empty filePath skips the preview and gives false.
    return !designed.isEmpty() && preview(designed, data, parent, ui);
}

void ReportService::exportDocument(ReportFormat format, const ReportDocument& doc, const QString& outPath,
                                   const ReportProgress& progress)
{
    switch (format) {
    case ReportFormat::Pdf:
        ReportPainter::writePdf(doc, outPath, progress);
        break;
    case ReportFormat::Xlsx:
        ReportXlsxWriter::write(doc, outPath, progress);
        break;
    case ReportFormat::Docx:
        ReportDocxWriter::write(doc, outPath, progress);
        break;
    case ReportFormat::Csv:
        ReportCsvWriter::write(doc, outPath, progress);
        break;
    }
}

void ReportService::exportTo(ReportFormat format, const QString& templatePath, const ReportDataRegistry& data,
                             const QString& outPath, const ReportProgress& progress)
{
    const ReportTemplate t = load(templatePath);
    const ReportDocument doc = prepare(t, data, progress);
    exportDocument(format, doc, outPath, progress);
}

void ReportService::printToDefault(const ReportDocument& doc, const ReportProgress& progress)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Throws AppError when the system has no default printer. HighResolution prints at the
    // printer's own resolution.
    if (info.isNull())
        throw AppError(QStringLiteral("Nessuna stampante predefinita: impossibile stampare."));
    QPrinter printer(info, QPrinter::HighResolution);
    ReportPainter::print(doc, printer, progress);
}

QString ReportService::formatName(ReportFormat format)
{
    return suffix(format).toUpper();
}

QString ReportService::suffix(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Pdf:
        return QStringLiteral("pdf");
    case ReportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ReportFormat::Docx:
        return QStringLiteral("docx");
    case ReportFormat::Csv:
        return QStringLiteral("csv");
    }
    // Reached only for a value outside the listed formats, and gives an empty string.
    return {};
}

QString ReportService::fileFilter(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Pdf:
        return QStringLiteral("Documento PDF (*.pdf)");
    case ReportFormat::Xlsx:
        return QStringLiteral("Cartella di lavoro Excel (*.xlsx)");
    case ReportFormat::Docx:
        return QStringLiteral("Documento Word (*.docx)");
    case ReportFormat::Csv:
        return QStringLiteral("File CSV (*.csv)");
    }
    return {};
}

QStringList ReportService::templateFiles(const QString& folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // Lists every file, hidden and system ones included, with no name filter and in directory
    // order; an empty or missing folder gives an empty list.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}
