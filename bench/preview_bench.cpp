// A file loaded into the import preview exactly as tab 8 loads it (the
// reader by the file's content, then the grid's model), without a window.
// The last line reads
//
//   preview <rows> rows <columns> columns <ms> ms <MB> MB
//   refused <ms> ms <MB> MB: <the message the user reads>
//
// where MB is the process's peak resident memory. Exits 0 in both cases,
// non-zero only when something unexpected breaks.
//
//   preview_bench FILE [--view]            (--view also shows the grid, offscreen)
//   preview_bench --make-xlsx PATH ROWS COLS   (writes a national-like workbook)

#include "ProcStatus.h"
#include "data/Errors.h"
#include "importexport/PreviewFile.h"
#include "importexport/PreviewModel.h"
#include "ui/XlsxWriterApi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <exception>

namespace {

int makeXlsx(const QString& path, int rows, int columns)
{
    const XlsxWriterApi& x = XlsxWriterApi::get();
    lxw_workbook_options options{};
    lxw_workbook* book = x.workbookNew(QFile::encodeName(path).constData(), &options);
    if (!book)
        return 2;
    lxw_worksheet* sheet = x.addWorksheet(book, nullptr);
    static const char* surnames[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "COLOMBO", "ESPOSITO", "RICCI", "MARINO"};
    static const char* names[] = {"ANNA", "MARIO", "LUCA", "GIULIA", "FRANCESCA", "PAOLO", "SARA", "MARCO"};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QByteArray text;
            switch (c % 22) {
            case 1: text = QStringLiteral("RSSMRA%1A01H501Z").arg(r % 100, 2, 10, QLatin1Char('0')).toLatin1() + QByteArray::number(r); break;
            case 2: text = surnames[r % 8]; break;
            case 3: text = names[(r / 8) % 8]; break;
            case 4: text = QStringLiteral("%1/%2/19%3").arg(1 + r % 28).arg(1 + r % 12).arg(50 + r % 40).toLatin1(); break;
            case 8: x.writeNumber(sheet, lxw_row_t(r), lxw_col_t(c), 100000 + r, nullptr); continue;
            case 16: text = "VIA DEI MARTIRI DELLA LIBERTA " + QByteArray::number(r % 300); break;
            case 18: x.writeNumber(sheet, lxw_row_t(r), lxw_col_t(c), 10100 + r % 900, nullptr); continue;
            case 21: text = "socio" + QByteArray::number(r) + "@example.org"; break;
            default: text = "VALORE " + QByteArray::number(c) + "-" + QByteArray::number(r % 50); break;
            }
            x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
        }
    }
    if (x.workbookClose(book) != LXW_NO_ERROR)
        return 2;
    std::printf("written %s: %d rows %d columns\n", qPrintable(path), rows, columns);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() >= 5 && args.at(1) == QLatin1String("--make-xlsx"))
            return makeXlsx(args.at(2), args.at(3).toInt(), args.at(4).toInt());
        if (args.size() < 2) {
            std::fprintf(stderr, "usage: preview_bench FILE [--view] | --make-xlsx PATH ROWS COLS\n");
            return 2;
        }
        const bool view = args.contains(QLatin1String("--view"));
        QElapsedTimer clock;
        clock.start();
        PreviewModel model;
        try {
            model.setTable(PreviewFile::load(args.at(1)));
        } catch (const PreviewFile::Unsupported&) {
            std::printf("refused %lld ms %.1f MB: %s\n", clock.elapsed(), procStatusKb("VmHWM") / 1024.0,
                        "Il file scelto non è tra quelli supportati: scegli un file XLS, XLSX, CSV o TXT.");
            return 0;
        } catch (const AppError& e) {
            std::printf("refused %lld ms %.1f MB: %s\n", clock.elapsed(), procStatusKb("VmHWM") / 1024.0, qPrintable(e.message()));
            return 0;
        }
        if (view) {
            const qint64 loaded = clock.elapsed();
            QTableView grid;
            grid.resize(1200, 700);
            grid.setModel(&model);
            grid.show();
            QCoreApplication::processEvents();
            grid.scrollToBottom();
            QCoreApplication::processEvents();
            std::printf("loaded in %lld ms, shown in %lld ms\n", loaded, clock.elapsed());
        }
        std::printf("preview %d rows %d columns %lld ms %.1f MB\n", model.rowCount(), model.columnCount(), clock.elapsed(),
                    procStatusKb("VmHWM") / 1024.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failure: %s\n", e.what());
        return 1;
    }
}
