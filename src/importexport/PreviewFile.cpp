/*
 * Turns a file chosen for the preview into a PreviewTable. load() first tells the content from the
 * file's first 64 KiB with contentOf(), whatever its extension. A zip workbook, a compound file or
 * an HTML table goes to its reader, and the result gets numbered column labels. Plain text is
 * decoded and read as a sending report when named .txt, and as semicolon CSV otherwise. ReadBounds
 * is applied along the way: readability is checked before opening, text files are refused by size
 * before they are read whole, and UsedRange refuses out-of-bounds cells as they arrive.
 */
#include "importexport/PreviewFile.h"

#include "data/Errors.h"
#include "importexport/CsvReader.h"
#include "importexport/HtmlTableReader.h"
#include "importexport/ReadBounds.h"
#include "importexport/XlsReader.h"
#include "importexport/XlsxReader.h"

#include <quazip/quazip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QList<QStringList> PreviewTable::rows() const
{
    QList<QStringList> out;
    out.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        // SheetCells::row gives the table's own width; padding to the header keeps every row as
        // wide as the grid even if the header is wider.
        QStringList row = cells.row(r);
        while (row.size() < columns())
            row.append(QString());
        out.append(row);
    }
    return out;
}

namespace PreviewFile {

namespace {

constexpr qsizetype kHeadBytes = 64 * 1024;

QByteArray readText(const QString& path)
{
    // Checked first so a missing file, a folder or missing permissions each get their own message
    // before the generic one below.
    ReadBounds::requireReadable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Il file \"%1\" non si può leggere.").arg(QDir::toNativeSeparators(path)));
    // The size is refused before readAll, so an oversized file never reaches memory.
    if (file.size() > ReadBounds::kMaxFileBytes)
        throw AppError(ReadBounds::refusal(path, QStringLiteral("supera i 64 MB che l'anteprima legge da un file di testo")));
    return file.readAll();
}

bool isZipWorkbook(const QString& path)
{
    QuaZip zip(path);
    // An archive that cannot be opened, or that lacks a workbook part, counts as no workbook, and
    // contentOf then reports Unknown.
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    const QStringList names = zip.getFileNameList();
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return name.compare(QLatin1String("xl/workbook.xml"), Qt::CaseInsensitive) == 0
            || name.endsWith(QLatin1String("/workbook.xml"), Qt::CaseInsensitive);
    });
}

// Text has no NUL byte (but in UTF-16 with its mark) and hardly any control
// character other than tab, line ends and form feed.
bool looksLikeText(const QByteArray& head)
{
    // A UTF-16 byte-order mark comes first because UTF-16 text is full of zero bytes, which the
    // loop below would reject.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    qsizetype controls = 0;
    for (char ch : head) {
        const uchar c = uchar(ch);
        if (c == 0)
            return false;
        // Form feed and 0x1A are not counted, along with tab and line ends.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            ++controls;
    }
    // At most one control character per hundred bytes: a full 64 KiB head (65,536 bytes) passes
    // with 655 of them and fails with 656.
    return controls * 100 <= head.size();
}

bool isHtmlTable(const QByteArray& head)
{
    const QString text = CsvReader::decode(head);
    qsizetype i = 0;
    // Leading blanks and a decoded byte-order mark are skipped, so the first real character must
    // open a tag.
    while (i < text.size() && (text.at(i).isSpace() || text.at(i) == QChar(0xFEFF)))
        ++i;
    if (i >= text.size() || text.at(i) != QLatin1Char('<'))
        return false;
    // "<table" is searched only within the head, so a page whose table starts after the first 64
    // KiB is read as plain text.
    return text.contains(QLatin1String("<table"), Qt::CaseInsensitive);
}

PreviewTable workbook(SheetCells cells, const QString& path, QStringList notes = {})
{
    // A first sheet with no used cells is refused here rather than shown as a grid with no
    // columns.
    if (cells.columns() == 0)
        throw AppError(QStringLiteral("Il primo foglio di lavoro del file \"%1\" è vuoto.").arg(QDir::toNativeSeparators(path)));
    PreviewTable t;
    t.kind = PreviewTable::Kind::Workbook;
    // Workbooks have no header line of their own, so the columns are labelled 1 to C, for example
    // "1", "2", "3" for three columns.
    for (int c = 1; c <= cells.columns(); ++c)
        t.header.append(QString::number(c));
    t.cells = std::move(cells);
    t.notes = std::move(notes);
    return t;
}

} // namespace

QString dialogFilter()
{
    return QStringLiteral("File supportati (*.xls *.xlsx *.csv *.txt *.XLS *.XLSX *.CSV *.TXT)");
}

bool kindOf(const QString& path, PreviewTable::Kind& kind)
{
    // The suffix is lowercased, so "DATI.CSV" gives Csv. On false, `kind` is left as the caller
    // set it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        kind = PreviewTable::Kind::Workbook;
    else if (suffix == QLatin1String("csv"))
        kind = PreviewTable::Kind::Csv;
    else if (suffix == QLatin1String("txt"))
        kind = PreviewTable::Kind::SendingReport;
    else
        return false;
    return true;
}

Content contentOf(const QString& path)
{
    ReadBounds::requireReadable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Il file \"%1\" non si può leggere.").arg(QDir::toNativeSeparators(path)));
    // Only the head is read, which is enough for every test below. The file is closed before
    // isZipWorkbook opens it again by path.
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return isZipWorkbook(path) ? Content::Xlsx : Content::Unknown;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Content::Xls;
    // Documents that are text at their start but no table.
    for (const char* magic : {"%PDF", "{\\rtf", "\x89PNG", "GIF8", "\xFF\xD8\xFF"})
        if (head.startsWith(magic))
            return Content::Unknown;
    if (!looksLikeText(head))
        return Content::Unknown;
    return isHtmlTable(head) ? Content::Html : Content::Text;
}

PreviewTable sendingReport(const QString& text, const QString& path)
{
    PreviewTable t;
    t.kind = PreviewTable::Kind::SendingReport;
    t.header = {QStringLiteral("N° invio"), QStringLiteral("E-mail"), QStringLiteral("Iscritto")};
    UsedRange range(path, false);
    int row = 0;
    const QString zero = QStringLiteral("0");
    CsvReader::forEachLine(text, [&](QStringView line) {
        int k = 0;
        if (!line.isEmpty()) {
            qsizetype start = 0;
            while (k < 3) {
                const qsizetype eq = line.indexOf(QLatin1Char('='), start);
                range.add(row, k++, line.mid(start, eq < 0 ? -1 : eq - start));
                if (eq < 0)
                    break;
                start = eq + 1;
            }
        }
        for (; k < 3; ++k)
            range.add(row, k, zero);
        ++row;
    });
    // Guarantees three columns and one row per line, even where every cell is empty.
    range.extend(row, 3);
    t.cells = range.take();
    return t;
}

PreviewTable csv(const QString& text, const QString& path)
{
    PreviewTable t;
    t.kind = PreviewTable::Kind::Csv;
    UsedRange range(path, false);
    int record = 0, column = 0, columns = 1;
    CsvReader::scan(
        text, QLatin1Char(';'), ReadBounds::kMaxCellChars,
        [&](const QString& field) {
            // The header fields are kept in t.header. Row 0 of the range also receives them, but
            // as empty strings, only so that an oversized header cell is refused. The first data
            // record then overwrites row 0 through record - 1.
            if (record == 0) {
                // The header grows outside the range, so its column bound is checked here.
                if (t.header.size() >= ReadBounds::kMaxColumns)
                    range.refuse(QStringLiteral("ha più colonne delle 16.384 che un foglio di calcolo può contenere"));
                range.add(0, column, field.size() > ReadBounds::kMaxCellChars ? field : QString());
                t.header.append(field);
            } else {
                range.add(record - 1, column, field);
            }
            ++column;
        },
        [&] {
            // Columns start at 1, so a text with no fields still yields one column. At the end of
            // data record r, extend(record, ...) makes the table r rows tall, including records
            // with no cells.
            columns = std::max(columns, column);
            if (record > 0)
                range.extend(record, columns);
            ++record;
            column = 0;
        });
    // Applies the widest line's width even when the file holds only a header.
    range.extend(0, columns);
    t.cells = range.take();
    // A data line longer than the header gets empty header labels for its extra columns.
    while (t.header.size() < columns)
        t.header.append(QString());
    return t;
}

PreviewTable load(const QString& path)
{
    switch (contentOf(path)) {
    case Content::Unknown:
        throw Unsupported();
    case Content::Xlsx:
        return workbook(XlsxReader::read(path), path);
    case Content::Xls: {
        QStringList notes;
        SheetCells cells = XlsReader::read(path, &notes);
        return workbook(std::move(cells), path, std::move(notes));
    }
    case Content::Html: {
        const QString text = CsvReader::decode(readText(path));
        return workbook(HtmlTableReader::read(text, path), path);
    }
    case Content::Text:
        break;
    }
    // Content::Text falls through to here. A .txt name gives a sending report; any other name,
    // .csv included, is read as CSV.
    const QString text = CsvReader::decode(readText(path));
    PreviewTable::Kind kind = PreviewTable::Kind::Csv;
    if (kindOf(path, kind) && kind == PreviewTable::Kind::SendingReport)
        return sendingReport(text, path);
    return csv(text, path);
}

} // namespace PreviewFile
