#pragma once
#include "importexport/SheetCells.h"

#include <QString>

// Reads the first worksheet of an Excel workbook (.xlsx) straight from its
// zip container and XML parts, streaming, without the spreadsheet program:
// shared strings (rich text runs joined, phonetic runs left out), inline
// strings, numbers, booleans, error values and formula results; a number
// whose cell format is a date or time format reads as a date, with the
// workbook's 1904 flag. The used range is taken from the non-empty cells.
// Throws AppError naming the file when it cannot be read as a workbook.
namespace XlsxReader {

SheetCells read(const QString& path);

// True for a number format (built-in id, or the custom format code) that
// shows a date or a time.
bool isDateFormat(int numFmtId, const QString& formatCode);

} // namespace XlsxReader
