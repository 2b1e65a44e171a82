#pragma once
#include "importexport/SheetCells.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the preview grid of tab 8 shows: a header row and the data rows below
// it, the rows held compactly (see SheetCells) and read as wide as the grid.
struct PreviewTable {
    enum class Kind {
        Workbook,        // .xls, .xlsx, HTML table: header "1".."C" over the first sheet's used range
        Csv,             // text: header from the first line
        SendingReport,   // text named .txt: "N° invio", "E-mail", "Iscritto"
    };
    Kind kind = Kind::Csv;
    QStringList header;
    SheetCells cells;
    // Cells the reader could not give, each named (shown in the result memo).
    QStringList notes;

    int columns() const { return int(header.size()); }
    int rowCount() const { return cells.rowCount(); }
    QStringView at(int row, int column) const { return cells.at(row, column); }
    // Every data row, `columns()` wide.
    QList<QStringList> rows() const;
};

// Reading the files the preview accepts.
namespace PreviewFile {

// What a file holds, told from its first bytes whatever its name.
enum class Content {
    Xlsx,      // a zip container with a workbook part
    Xls,       // a compound file (Excel 97-2003)
    Html,      // a web page with a table (a common "xls" of web portals)
    Text,      // text: CSV, or a sending report when named .txt
    Unknown,   // none of the above: no reader understands it
};

// The caption of the open dialog's filter.
QString dialogFilter();

// The kind of text file a name stands for, by its extension without regard
// to case; false for any other name.
bool kindOf(const QString& path, PreviewTable::Kind& kind);

// What the file holds. Throws AppError when it cannot be read at all (it
// does not exist, no permission to read it).
Content contentOf(const QString& path);

// Thrown by load() for a file none of the readers understands.
class Unsupported : public std::exception {
public:
    const char* what() const noexcept override { return "unsupported file"; }
};

// Reads a file into its table, by its content. Throws Unsupported for a
// file no reader understands, AppError when it cannot be read or lies
// beyond the bounds of ReadBounds (checked as it is read).
PreviewTable load(const QString& path);

// The pieces of a text read as a sending report: lines split at "=", the
// first three parts in three columns, "0" where a line has fewer parts (an
// empty line has none).
PreviewTable sendingReport(const QString& text, const QString& path = {});
// Semicolon-separated text: the first line is the header; the column count
// is that of the longest line.
PreviewTable csv(const QString& text, const QString& path = {});

} // namespace PreviewFile
