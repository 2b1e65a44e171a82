#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Small workbook files made by the tests.
namespace WorkbookFiles {

// A cell of a worksheet: a QString, a double or int, a QDate or QDateTime
// (written with a date format), at row and column counted from 0.
struct Cell {
    int row;
    int column;
    QVariant value;
};

// An .xlsx written by libxlsxwriter (shared strings); `second` fills a second
// worksheet, which the preview must ignore.
void writeXlsx(const QString& path, const QList<Cell>& cells, const QList<Cell>& second = {});

// An Excel 97-2003 workbook (.xls, BIFF8 in a compound file) with one
// worksheet; `date1904` sets the workbook's date system. The table of
// shared strings runs on in CONTINUE records as Excel writes it, so texts
// of any length fit.
//
// `formulas` are formula cells with the result stored for them: a double
// (a NUMBER result), a QString (a text result in the STRING record after
// the formula), a bool, a QByteArray holding an error code byte (0x07 for
// "#DIV/0!"), or an invalid QVariant (a text result whose STRING record is
// missing).
void writeXls(const QString& path, const QList<Cell>& cells, bool date1904 = false, const QList<Cell>& formulas = {});

// An .xlsx assembled part by part: the given workbook.xml, sheet1.xml,
// sharedStrings.xml (none when empty) and styles.xml (none when empty).
void writeParts(const QString& path, const QByteArray& workbook, const QByteArray& sheet,
                const QByteArray& sharedStrings = {}, const QByteArray& styles = {});

void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

} // namespace WorkbookFiles
