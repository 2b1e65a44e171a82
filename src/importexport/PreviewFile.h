#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What the preview grid of tab 8 shows: a header row and the data rows below
// it, every row as wide as the grid.
struct PreviewTable {
    enum class Kind {
        Workbook,        // .xls, .xlsx: header "1".."C" over the first sheet's used range
        Csv,             // .csv: header from the first line
        SendingReport,   // .txt: "N° invio", "E-mail", "Iscritto"
    };
    Kind kind = Kind::Csv;
    QStringList header;
    QList<QStringList> rows;
    int columns() const { return int(header.size()); }
};

// Reading the files the preview accepts.
namespace PreviewFile {

// The caption of the open dialog's filter.
QString dialogFilter();

// The kind of file a name stands for, by its extension without regard to
// case; false for any other file.
bool kindOf(const QString& path, PreviewTable::Kind& kind);

// Reads a file the preview accepts into its table. Throws AppError when the
// file cannot be read (the caller checks the extension first).
PreviewTable load(const QString& path);

// The pieces of a text read as a sending report: lines split at "=", the
// first three parts in three columns, "0" where a line has fewer parts (an
// empty line has none).
PreviewTable sendingReport(const QString& text);
// Semicolon-separated text: the first line is the header; the column count
// is that of the longest line.
PreviewTable csv(const QString& text);

} // namespace PreviewFile
