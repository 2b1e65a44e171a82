#pragma once
#include "importexport/SheetCells.h"

#include <QString>

// Reads the first worksheet of an Excel 97-2003 workbook (.xls) through the
// FreeXL library: texts as they are, numbers and dates as the preview shows
// them (see CellText), the used range taken from the non-empty cells.
// Throws AppError naming the file when it cannot be read.
namespace XlsReader {

SheetCells read(const QString& path);

} // namespace XlsReader
