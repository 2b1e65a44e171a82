#include "importexport/PreviewFile.h"

#include "data/Errors.h"
#include "importexport/CsvReader.h"
#include "importexport/XlsReader.h"
#include "importexport/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace PreviewFile {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

void widen(PreviewTable& t, int columns)
{
    while (t.header.size() < columns)
        t.header.append(QString());
    for (QStringList& row : t.rows)
        while (row.size() < columns)
            row.append(QString());
}

} // namespace

QString dialogFilter()
{
    return QStringLiteral("File supportati (*.xls *.xlsx *.csv *.txt *.XLS *.XLSX *.CSV *.TXT)");
}

bool kindOf(const QString& path, PreviewTable::Kind& kind)
{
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

PreviewTable sendingReport(const QString& text)
{
    PreviewTable t;
    t.kind = PreviewTable::Kind::SendingReport;
    t.header = {QStringLiteral("N° invio"), QStringLiteral("E-mail"), QStringLiteral("Iscritto")};
    for (const QString& line : CsvReader::lines(text)) {
        const QStringList parts = line.isEmpty() ? QStringList() : line.split(QLatin1Char('='));
        QStringList row;
        for (int k = 0; k < 3; ++k)
            row.append(k < parts.size() ? parts.at(k) : QStringLiteral("0"));
        t.rows.append(row);
    }
    return t;
}

PreviewTable csv(const QString& text)
{
    PreviewTable t;
    t.kind = PreviewTable::Kind::Csv;
    QList<QStringList> records = CsvReader::parse(text);
    int columns = 1;
    for (const QStringList& r : std::as_const(records))
        columns = std::max(columns, int(r.size()));
    if (!records.isEmpty())
        t.header = records.takeFirst();
    t.rows = std::move(records);
    widen(t, columns);
    return t;
}

PreviewTable load(const QString& path)
{
    PreviewTable::Kind kind;
    if (!kindOf(path, kind))
        throw AppError(QStringLiteral("Formato di file non supportato: %1").arg(QDir::toNativeSeparators(path)));
    switch (kind) {
    case PreviewTable::Kind::SendingReport:
        return sendingReport(CsvReader::decode(readAll(path)));
    case PreviewTable::Kind::Csv:
        return csv(CsvReader::decode(readAll(path)));
    case PreviewTable::Kind::Workbook:
        break;
    }
    const bool xlsx = QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    SheetCells cells = xlsx ? XlsxReader::read(path) : XlsReader::read(path);
    if (cells.columns == 0)
        throw AppError(QStringLiteral("Il primo foglio di lavoro del file \"%1\" è vuoto.").arg(QDir::toNativeSeparators(path)));
    PreviewTable t;
    t.kind = PreviewTable::Kind::Workbook;
    for (int c = 1; c <= cells.columns; ++c)
        t.header.append(QString::number(c));
    t.rows = std::move(cells.rows);
    return t;
}

} // namespace PreviewFile
