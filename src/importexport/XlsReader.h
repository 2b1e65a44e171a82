#pragma once
#include "importexport/SheetCells.h"

#include <QString>
#include <QStringList>

// Reads the first worksheet of an Excel 97-2003 workbook (.xls): the
// compound file and its BIFF8 records are read here (texts of any length,
// continued over several records), older BIFF versions through the FreeXL
// library. Texts as they are, numbers and dates as the preview shows them
// (see CellText), booleans "VERO"/"FALSO", error values as written
// ("#N/A"), and a formula cell by the result the workbook stored with it.
// The used range is taken from the non-empty cells, within the bounds of
// ReadBounds. A cell that must stay empty although it holds something (a
// formula without a stored result) is named in `notes`.
// Throws AppError naming the file when it cannot be read.
namespace XlsReader {

SheetCells read(const QString& path, QStringList* notes = nullptr);

} // namespace XlsReader
