#pragma once
#include "importexport/SheetCells.h"

#include <QString>

// Reads the table of a web page, as web portals export it under an ".xls"
// name and as a spreadsheet program opens it: every <tr> a row, every <td>
// or <th> a cell (a colspan leaves its columns empty), the text of a cell
// with its tags left out, white space run together as a browser shows it,
// <br> a line break, character references decoded; scripts, styles and
// comments left out. The used range is taken as for a worksheet; the bounds
// of ReadBounds hold as for the other readers (AppError naming `path`).
namespace HtmlTableReader {

SheetCells read(const QString& html, const QString& path);

// The text with its character references (&amp;, &egrave;, &#232;, &#xE8;)
// decoded; an unknown one stays as written.
QString decodeEntities(QStringView text);

} // namespace HtmlTableReader
