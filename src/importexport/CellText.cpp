/*
 * Renders spreadsheet cell values as preview text: numbers with a decimal comma and at most 15
 * significant digits, and Excel serial dates as dates, times or both. fromSerial maps a serial
 * onto a QDateTime for the 1900 or the 1904 epoch. serialDate uses it and falls back to number()
 * when the serial is out of range. The date and time text itself comes from ValueFormat.
 */
#include "importexport/CellText.h"

#include "data/ValueFormat.h"

#include <cmath>

namespace CellText {

QString number(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole values below 1e15 are printed as integers, so 3331234567.0 gives "3331234567" with no
    // exponent. Larger whole values take the 'g' path.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 15 significant digits, exponent only for very large or small values;
    // the exponent is written "E20", "E-5".
    QString text = ValueFormat::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The exponent is rewritten without its sign or leading zeros: "1,5e+20" becomes "1,5E20" and
    // "1e-05" becomes "1E-5".
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (negative || exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

QString dateTime(const QDateTime& value, bool timeOnly)
{
    if (!value.isValid())
        return {};
    const QTime t = value.time();
    if (timeOnly)
        return ValueFormat::time(t);
    if (t == QTime(0, 0))
        return ValueFormat::date(value.date());
    return ValueFormat::dateTime(value);
}

QDateTime fromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999)
        return {};
    const double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    qint64 days = qint64(whole);
    // Rounding the fraction can reach a full day, for example 0.999999999 days. The extra day is
    // carried so that addSecs never wraps to the same date.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61) {
        // From serial 61 on, the phantom 29 February is absorbed by starting one day earlier: 61
        // gives 1900-03-01.
        date = QDate(1899, 12, 30).addDays(days);
    } else if (days >= 1) {
        // The 1900 system counts a 29 February 1900 that never was: before
        // it the serials are one day further from the epoch.
        date = QDate(1899, 12, 31).addDays(std::min<qint64>(days, 59));
    } else {
        // Serial 0 is the epoch day itself. Below 1.0 in the 1900 system, serialDate shows the
        // time alone.
        date = QDate(1899, 12, 30);
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

QString serialDate(double serial, bool date1904)
{
    const QDateTime dt = fromSerial(serial, date1904);
    if (!dt.isValid())
        return number(serial);
    return dateTime(dt, !date1904 && serial < 1.0);
}

} // namespace CellText
