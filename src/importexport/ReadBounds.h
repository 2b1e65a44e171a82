#pragma once
#include <QString>

// How much of a file from outside the preview reads. The first three are a
// spreadsheet's own limits: a file beyond them is no worksheet any program
// could show. The others are this program's: a national export of a
// province holds some tens of thousands of members in 22 columns, so five
// million cells leave ample room while keeping the preview, and the import
// that reads it, within a few hundred megabytes. Every reader checks them as
// it reads, so that a file beyond them is refused before memory grows.
namespace ReadBounds {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxCellChars = 32767;

// Cells of the grid (rows times columns of what it shows, empty ones too).
constexpr qint64 kMaxCells = 5000000;
// Characters of all the texts together.
constexpr qint64 kMaxTextChars = 64LL * 1024 * 1024;
// Bytes of a text file (CSV, sending report, HTML table) or of an .xls.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
// Uncompressed bytes of one part of an .xlsx container.
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;
// A part may expand to at most this many times its compressed size once it
// is past kRatioFreeBytes (small parts compress as they like).
constexpr qint64 kMaxRatio = 100;
constexpr qint64 kRatioFreeBytes = 16LL * 1024 * 1024;
// A run of characters between two XML tags (no cell text comes near it;
// it keeps one hostile text from filling the memory before it is measured).
constexpr qint64 kMaxXmlRunBytes = 1024 * 1024;

// The refusal of the file at `path`: "Il file "<path>" non si carica: <reason>."
QString refusal(const QString& path, const QString& reason);

// Throws AppError, in Italian, when the file cannot be opened for reading:
// it does not exist, it is a folder, there is no permission to read it.
void requireReadable(const QString& path);

} // namespace ReadBounds
