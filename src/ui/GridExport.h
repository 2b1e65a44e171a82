#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTableWidget;

// A grid handed to the spreadsheet program: the grid's cells are written,
// every one as text, into the first worksheet of a new .xlsx workbook in a
// folder (the program's temporary folder, emptied at logout), which is then
// opened with the desktop's default program for .xlsx files. Row i of the
// grid (from 0, the header row included) becomes worksheet row i + 1, column
// j column j + 1.
//
// Any area may use it, e.g. for a table it has built:
//
//     GridExport::OpenInExcel(GridVoti, fMain->tempFolder());
//
// and tests pass their own opener, so that nothing is opened:
//
//     QString opened;
//     GridExport::OpenInExcel(rows, dir.path(), [&](const QString& p) { opened = p; });
namespace GridExport {

// Opens a written workbook; throws AppError when it cannot.
using Opener = std::function<void(const QString& path)>;

// The desktop's default program for the file (QDesktopServices).
Opener desktopOpener();

// The cells of a string grid as rows of text: the horizontal header labels
// first (the grid's header row; empty where a column has none), then every
// row of the grid, each as wide as the grid.
QList<QStringList> tableOf(const QTableWidget* grid);

// Writes the rows into the first worksheet ("Foglio1") of a new workbook at
// `path`, each non-empty cell as text (cut to the 32,767 characters a cell
// holds). Written under a temporary name and renamed, so a failure leaves
// no partial file. Throws AppError.
void writeWorkbook(const QList<QStringList>& rows, const QString& path);

// Writes the rows into a new workbook in `folder` (created if missing), named
// "Tabella_<date and time>.xlsx", and opens it with `open` (the desktop's
// program when none is given). Returns the workbook's path.
QString OpenInExcel(const QList<QStringList>& rows, const QString& folder, const Opener& open = {});
QString OpenInExcel(const QTableWidget* grid, const QString& folder, const Opener& open = {});

} // namespace GridExport
