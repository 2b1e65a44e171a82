/*
 * Exports a grid of text to an .xlsx workbook and opens it. SaveAndOpen drives the flow: it asks
 * for a path through the message service, suggesting newTablePath, and confirms any replacement.
 * It then writes the rows with writeWorkbook under a wait cursor and hands the path to the opener.
 * tableOf turns a QTableWidget into the same rows, header labels first, so both overloads share
 * one path.
 */
#include "ui/GridExport.h"

#include "data/Errors.h"
#include "ui/FileRoutines.h"
#include "ui/MessageService.h"
#include "ui/WaitCursor.h"
#include "ui/XlsxWriterApi.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>

namespace GridExport {

namespace {

// Worksheet limits: the characters a cell holds, and the rows and columns a sheet holds.
constexpr int kMaxCellText = 32767;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

} // namespace

Opener desktopOpener()
{
    // The returned opener throws AppError when no program takes the file; the file itself has
    // already been saved.
    return [](const QString& path) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw AppError(QStringLiteral("Nessun programma del sistema apre il file \"%1\".\n\rIl file è stato salvato "
                                          "e si può aprire dalla cartella.")
                               .arg(QDir::toNativeSeparators(path)),
                           QStringLiteral("FOLVA TRESK: esportazione in Excel"));
    };
}

QList<QStringList> tableOf(const QTableWidget* grid)
{
    QList<QStringList> rows;
    // A null grid yields no rows at all, not even a header row. Otherwise the result has rowCount
    // + 1 rows.
    if (!grid)
        return rows;
    const int columns = grid->columnCount();
    QStringList header;
    for (int c = 0; c < columns; ++c) {
        const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
        header.append(h ? h->text() : QString());
    }
    rows.append(header);
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            row.append(item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

void writeWorkbook(const QList<QStringList>& rows, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    // The count includes the header row, so a grid of 1048576 data rows is refused.
    if (rows.size() > kMaxRows || columns > kMaxColumns)
        throw AppError(QStringLiteral("La tabella ha %1 righe e %2 colonne: un foglio di Excel ne contiene al più %3 e %4.")
                           .arg(rows.size())
                           .arg(columns)
                           .arg(kMaxRows)
                           .arg(kMaxColumns));

    const QFileInfo target(path);
    // A hidden sibling ".name.part" in the same folder, so the final rename never crosses folders;
    // any leftover from an earlier run is removed first.
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(part);
    const XlsxWriterApi& x = XlsxWriterApi::get();
    lxw_workbook_options options{};
    // Constant-memory mode needs rows written in ascending order, which the row-by-row loop below
    // keeps.
    options.constant_memory = LXW_TRUE;   // rows are written in order
    lxw_workbook* book = x.workbookNew(QFile::encodeName(part).constData(), &options);
    if (!book)
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(shown));
    lxw_worksheet* sheet = x.addWorksheet(book, "Foglio1");
    lxw_error err = LXW_NO_ERROR;
    for (int r = 0; r < rows.size() && err == LXW_NO_ERROR; ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size() && err == LXW_NO_ERROR; ++c) {
            if (row.at(c).isEmpty())
                continue;
            // The cut counts UTF-16 units and is made before the UTF-8 encoding.
            const QByteArray text = row.at(c).left(kMaxCellText).toUtf8();
            err = x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
        }
    }
    // The workbook is closed even after a write error, so it is always released. Its own error is
    // reported only when every write succeeded.
    const lxw_error closed = x.workbookClose(book);
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR) {
        QFile::remove(part);
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\" (%2).").arg(shown, QString::fromUtf8(x.strError(err))));
    }
    // The old file goes first because QFile::rename does not overwrite an existing target.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(shown));
    }
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString newTablePath(const QString& folder)
{
    const QString stem = QStringLiteral("Tabella_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".xlsx"));
    // Suffixes start at 2: when "<stem>.xlsx" and "<stem>_2.xlsx" exist, "<stem>_3.xlsx" is
    // returned.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1_%2.xlsx").arg(stem).arg(n));
    return path;
}

QString SaveAndOpen(const QList<QStringList>& rows, const QString& folder, const Opener& open)
{
    const QString title = QStringLiteral("FOLVA TRESK: esportazione in Excel");
    QString path = Msg::saveFile(QStringLiteral("Salva la tabella in formato Excel"),
                                 QStringLiteral("Cartella di lavoro Excel (*.xlsx)"), newTablePath(folder));
    if (path.isEmpty())
        return {};
    // The check ignores case: "a.XLSX" is kept, "a" becomes "a.xlsx", and "a.txt" becomes
    // "a.txt.xlsx".
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(path)
        && !Msg::askDestructive(
            QStringLiteral("Il file \"%1\" esiste già. Sostituirlo?").arg(QDir::toNativeSeparators(path)), title,
            MsgFlags::WarningYesNo))
        return {};
    {
        // The scope holds the wait cursor only while writing, so it is gone before the opener runs
        // and the message appears.
        WaitCursor wait;
        writeWorkbook(rows, path);
    }
    (open ? open : desktopOpener())(path);
    Msg::information(UiRoutines::savedFileText(path), title);
    return path;
}

QString SaveAndOpen(const QTableWidget* grid, const QString& folder, const Opener& open)
{
    return SaveAndOpen(tableOf(grid), folder, open);
}

} // namespace GridExport
