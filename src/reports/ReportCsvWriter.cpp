/*
 * Turns a ReportTable into CSV bytes and writes them to a file. toBytes walks the table's lines,
 * skips image lines, puts each cell at its column between ";" separators and encodes each line as
 * Windows-1252 ending in CRLF. write builds the table from the document first and replaces the
 * file through QSaveFile.
 */
#include "reports/ReportCsvWriter.h"

#include "data/Errors.h"
#include "reports/ReportTable.h"
#include "ui/Windows1252.h"

#include <QDir>
#include <QSaveFile>

namespace {

QString field(const QString& value)
{
    const bool quote = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
                       || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!quote)
        return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QByteArray ReportCsvWriter::toBytes(const ReportTable& table, const ReportProgress& progress)
{
    QByteArray out;
    const int columns = qMax(1, table.columnCount());
    const int total = int(table.lines.size());
    int done = 0;
    for (const ReportTableLine& line : table.lines) {
        ++done;
        if (line.image >= 0)
            continue;
        QString text;
        int col = 0;
        for (const ReportTableCell& cell : line.cells) {
            // Empty fields fill the gap before a cell; e.g. "a" at column 0 then "b" at column 3
            // gives "a;;;b".
            for (; col < cell.column; ++col)
                text += QLatin1Char(';');
            text += field(cell.text);
        }
        // Pads every line to the same number of fields; qMax(1) above keeps a table with no
        // columns from asking for any separator.
        for (; col < columns - 1; ++col)
            text += QLatin1Char(';');
        out += Windows1252::encode(text);
        out += "\r\n";
        // The count includes skipped image lines, and a last call always reports total.
        if (progress && done % 1000 == 0)
            progress(QStringLiteral("Esportazione CSV"), done, total);
    }
    if (progress)
        progress(QStringLiteral("Esportazione CSV"), total, total);
    return out;
}

void ReportCsvWriter::write(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    const QByteArray bytes = toBytes(ReportTable::fromDocument(doc), progress);
    QSaveFile f(path);
    // QSaveFile replaces the file only on commit, so any failed step leaves the old file and
    // throws with the path in native separators.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
}
