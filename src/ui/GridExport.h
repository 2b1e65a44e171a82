#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTableWidget;

// A grid handed to the spreadsheet program: the grid's cells are written,
// every one as text, into the first worksheet of a new .xlsx workbook saved
// where the user chooses (a new name in the documents folder suggested),
// which is then opened with the desktop's default program for .xlsx files.
// Row i of the grid (from 0, the header row included) becomes worksheet row
// i + 1, column j column j + 1.
//
// Any area may use it, e.g. for a table it has built:
//
//     GridExport::SaveAndOpen(GridVoti, GridExport::documentsFolder());
//
// and tests answer the save dialog through the message service and pass
// their own opener, so that nothing is opened:
//
//     QString opened;
//     GridExport::SaveAndOpen(rows, dir.path(), [&](const QString& p) { opened = p; });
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

// The folder a saved table is suggested in: the user's documents folder, or
// the home folder when there is none.
QString documentsFolder();

// A name for a new table in `folder`: "Tabella_<date and time>.xlsx", with
// "_2", "_3"... while a file of that name exists.
QString newTablePath(const QString& folder);

// Asks where to save the rows (the save dialog, suggesting newTablePath of
// `folder`; ".xlsx" added to a name without it; an existing file replaced
// only after a Yes), writes them there, opens the workbook with `open` (the
// desktop's program when none is given) and tells the user the file's full
// path. Returns the path written, or an empty text when the user cancels.
QString SaveAndOpen(const QList<QStringList>& rows, const QString& folder, const Opener& open = {});
QString SaveAndOpen(const QTableWidget* grid, const QString& folder, const Opener& open = {});

} // namespace GridExport
