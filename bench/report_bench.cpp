// Lays out the shipped member list over 20,000 synthetic members, writes it
// to PDF and prints the time of each step and the peak memory (VmHWM).
//
//   report_bench [rows] [template] [output.pdf]
#include "ProcStatus.h"
#include "data/Errors.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportDataSource.h"
#include "reports/ReportService.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

// Members made up on the fly, in the member dataset's fields.
class SyntheticMembers : public ReportDataSource {
public:
    explicit SyntheticMembers(int rows) : m_rows(rows) {}

    // This name is the key under which main registers the source. fieldNames looks up the member
    // dataset's fields by it.
    QString name() const override { return QStringLiteral("ISC"); }
    QStringList fieldNames() const override { return ReportDataRegistry::fieldsOf(name()); }
    bool isOpen() const override { return true; }
    int rowCount() const override { return m_rows; }
    // Every value is computed from the row index on each call, so the source holds no rows in
    // memory. Any field not handled below returns a null QVariant.
    QVariant value(int row, const QString& field) const override
    {
        static const QString towns[] = {QStringLiteral("TAVRENNA"), QStringLiteral("MONTEVALLE"),
                                        QStringLiteral("CÀ DEL BOSCO"), QStringLiteral("SAN FELICE DEL LAGO"),
                                        QStringLiteral("BORGO SANT'ELIA")};
        if (field == QLatin1String("COGN"))
            return QStringLiteral("COGNOME%1").arg(row + 1, 5, 10, QLatin1Char('0'));
        if (field == QLatin1String("NOME"))
            return row % 3 == 0 ? QStringLiteral("NICCOLÒ") : QStringLiteral("ANNA MARIA");
        if (field == QLatin1String("RCOM"))
            return towns[row % 5];
        if (field == QLatin1String("CELL"))
            return QStringLiteral("3%1").arg(400000000 + row);
        if (field == QLatin1String("EMAIL"))
            return QStringLiteral("iscritto%1@example.org").arg(row + 1);
        if (field == QLatin1String("NDATA"))
            return QDate(1960, 1, 1).addDays(row % 15000);
        if (field == QLatin1String("ID"))
            return row + 1;
        return QVariant();
    }
    int currentRow() const override { return 0; }

private:
    int m_rows;
};

// Peak resident memory of the process, in kB (0 where /proc is missing).
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    // toInt returns 0 for a non-number, and the check below rejects that with exit code 2.
    const int rows = args.size() > 1 ? args[1].toInt() : 20000;
    const QString templatePath =
        args.size() > 2 ? args[2] : QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/Elenco iscritti.fqr");
    QTemporaryDir scratch;
    // Without a third argument the PDF goes into a temporary directory removed at exit, along with
    // the exports written beside it.
    const QString pdfPath = args.size() > 3 ? args[3] : scratch.filePath(QStringLiteral("elenco.pdf"));
    if (rows <= 0) {
        std::fprintf(stderr, "uso: report_bench [righe] [modello] [file.pdf]\n");
        return 2;
    }

    try {
        // members is declared before the registry that receives its address, so it is destroyed
        // after the registry.
        SyntheticMembers members(rows);
        ReportDataRegistry data;
        data.setSource(QStringLiteral("ISC"), &members);

        QElapsedTimer total;
        total.start();
        QElapsedTimer step;
        // step.restart returns the time since the last start and starts counting again, so each
        // figure covers exactly one step.
        step.start();
        const ReportTemplate t = ReportService::load(templatePath);
        const qint64 loadMs = step.restart();
        const ReportDocument doc = ReportService::prepare(t, data);
        const qint64 layoutMs = step.restart();
        ReportService::exportDocument(ReportFormat::Pdf, doc, pdfPath);
        const qint64 pdfMs = step.elapsed();
        // total spans template load to PDF written and leaves out the tabular exports that follow.
        const qint64 totalMs = total.elapsed();
        // The peak of the PDF run itself, before the other exports add theirs.
        const long pdfPeakKb = procStatusKb("VmHWM");

        // The tabular exports of the same document, beside the PDF.
        struct Other {
            ReportFormat format;
            QString path;
            qint64 ms;
        };
        QList<Other> others;
        for (ReportFormat f : {ReportFormat::Xlsx, ReportFormat::Docx, ReportFormat::Csv}) {
            const QFileInfo pdf(pdfPath);
            // Each export goes beside the PDF with the same base name and the format's own suffix.
            Other o{f, pdf.dir().filePath(pdf.completeBaseName() + QLatin1Char('.') + ReportService::suffix(f)), 0};
            step.restart();
            ReportService::exportDocument(f, doc, o.path);
            o.ms = step.elapsed();
            others << o;
        }

        std::printf("report benchmark: %s\n", qPrintable(QFileInfo(templatePath).fileName()));
        std::printf("  members           %d\n", rows);
        std::printf("  pages             %d\n", doc.pageCount());
        std::printf("  load template     %lld ms\n", static_cast<long long>(loadMs));
        std::printf("  layout            %lld ms\n", static_cast<long long>(layoutMs));
        std::printf("  write PDF         %lld ms (%.1f MB)\n", static_cast<long long>(pdfMs),
                    QFileInfo(pdfPath).size() / (1024.0 * 1024.0));
        std::printf("  total             %lld ms\n", static_cast<long long>(totalMs));
        for (const Other& o : others)
            std::printf("  write %-4s        %lld ms (%.1f MB)\n", qPrintable(ReportService::formatName(o.format)),
                        static_cast<long long>(o.ms), QFileInfo(o.path).size() / (1024.0 * 1024.0));
        std::printf("  peak memory       %ld kB (VmHWM, load to PDF)\n", pdfPeakKb);
        // VmHWM only ever rises, so this reading covers all exports and is never below the PDF
        // figure.
        std::printf("  peak memory       %ld kB (VmHWM, all exports)\n", procStatusKb("VmHWM"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
