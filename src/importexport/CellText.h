#pragma once
#include <QDateTime>
#include <QString>

// How a spreadsheet value reads as text in the preview, with the program's
// Italian conventions whatever the process locale: numbers with a decimal
// comma and up to 15 significant digits ("1234,5", "3331234567", "1,5E20"),
// dates "dd/MM/yyyy", times "HH:mm:ss", a date with a time both.
namespace CellText {

QString number(double value);

// A date, a time of day, or both: the date alone when the time is midnight,
// the time alone when the date is the epoch's day 0 (a pure time value).
QString dateTime(const QDateTime& value, bool timeOnly = false);

// An Excel serial date (days since the workbook's epoch, the fraction being
// the time of day) as text. `date1904` selects the Macintosh epoch.
QString serialDate(double serial, bool date1904);

// The QDateTime of a serial date, or an invalid one when it lies outside the
// range a worksheet can hold.
QDateTime fromSerial(double serial, bool date1904);

} // namespace CellText
