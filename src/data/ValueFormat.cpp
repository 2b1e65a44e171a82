/*
 * Turns field values into text, and typed dates back into values, with fixed Italian conventions:
 * a decimal comma, dd/MM/yyyy dates and separate screen and print forms. The small formatters
 * (date, time, dateTime, printedTime, decimal) are the building blocks; shown() and printed() pick
 * one of them by the QVariant's type, so grids and reports stay consistent by going through these
 * two. Every function is stateless, and null or invalid input gives an empty string.
 */
#include "data/ValueFormat.h"

#include <QLocale>
#include <QRegularExpression>

namespace ValueFormat {

namespace {

// Print form only: hours and minutes, with no seconds.
const QString kPrintedTimeFormat = QStringLiteral("HH:mm");

} // namespace

QString date(const QDate& value)
{
    return value.isValid() ? value.toString(kDateFormat) : QString();
}

QString time(const QTime& value)
{
    return value.isValid() ? value.toString(kTimeFormat) : QString();
}

QString dateTime(const QDateTime& value)
{
    return value.isValid() ? value.toString(kDateTimeFormat) : QString();
}

QString printedDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // A midnight time stands for a date kept in a timestamp column, so only the date is printed:
    // 2024-03-05 00:00 gives "05/03/2024", while 2024-03-05 14:30:10 gives "05/03/2024 14:30".
    if (value.time() == QTime(0, 0))
        return date(value.date());
    return date(value.date()) + QLatin1Char(' ') + printedTime(value.time());
}

QString printedTime(const QTime& value)
{
    return value.isValid() ? value.toString(kPrintedTimeFormat) : QString();
}

QString number(double value, char format, int precision)
{
    // The comma is put in by replacing the C-locale point of QString::number, so the process
    // locale never matters: 12.5 with 'f', 2 gives "12,50".
    return QString::number(value, format, precision).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString decimal(double value, int places)
{
    // A negative `places` is passed as QLocale::FloatingPointShortest, which asks QString::number
    // for the fewest digits that round-trip: 12.5 gives "12,5".
    return number(value, 'f', places >= 0 ? places : int(QLocale::FloatingPointShortest));
}

QString percent(double value)
{
    return decimal(value, 2);
}

QString shown(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QDateTime:
        return dateTime(value.toDateTime());
    case QMetaType::QTime:
        return time(value.toTime());
    case QMetaType::Double:
        // Doubles on screen always get the default two places: 3.0 gives "3,00".
        return decimal(value.toDouble());
    default:
        return value.toString();
    }
}

bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& value)
{
    return isWholeNumber(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

QString printed(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    // With no decimals asked (0 or less), a whole number keeps its plain integer text. With 2
    // asked, 7 gives "7,00".
    if (isWholeNumber(value))
        return decimals > 0 ? decimal(value.toDouble(), decimals) : value.toString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QDateTime:
        return printedDateTime(value.toDateTime());
    case QMetaType::QTime:
        return printedTime(value.toTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // With the default decimals of -1, a double prints with the fewest digits it needs.
        return decimal(value.toDouble(), decimals);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case QMetaType::QByteArray:
        // Byte arrays are read as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // The pattern alone accepts 31/02/2024; QDate::isValid rejects it, and an invalid QDate is
    // returned.
    if (!QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

} // namespace ValueFormat
