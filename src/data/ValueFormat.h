#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// How values read as text, with the program's Italian conventions fixed in
// code whatever the process locale: dates dd/MM/yyyy, times HH:mm:ss, a
// decimal comma, percentages with two decimals. Grids, cards, labels,
// previews and reports take their text from here, and a date typed by the
// user is read back here.
//
// Screen and print write date-times differently, on purpose:
// - on screen (grids, cards, date-time pickers) a timestamp is shown whole,
//   seconds and a midnight time included: it is a value the user compares,
//   filters by and edits, and two rows a second apart must not look alike;
// - in print (reports, and the workbooks written from them) a timestamp is
//   read, not worked on: it shows hours and minutes, and a midnight time (a
//   date kept in a timestamp column) is left out, so that the narrow columns
//   of a page hold it.
namespace ValueFormat {

// The display formats of the date and time pickers and of the texts below.
inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");
inline const QString kDateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// dd/MM/yyyy; empty for a null or invalid date.
QString date(const QDate& value);
// HH:mm:ss; empty for a null or invalid time.
QString time(const QTime& value);
// On screen: dd/MM/yyyy HH:mm:ss; empty for a null or invalid moment.
QString dateTime(const QDateTime& value);
// In print: dd/MM/yyyy HH:mm, the date alone at midnight.
QString printedDateTime(const QDateTime& value);
// In print: HH:mm.
QString printedTime(const QTime& value);

// A number as QString::number writes it (format 'f', 'g' or 'e' with its
// precision), with a decimal comma.
QString number(double value, char format, int precision);
// A number with `places` decimals and a decimal comma; with places < 0, the
// fewest digits that read back as the same number ("12,5", "10000000").
QString decimal(double value, int places = 2);
// A percentage: two decimals, a decimal comma, no sign ("40,00").
QString percent(double value);

// Whether a value holds a whole number (of any width), or any number.
bool isWholeNumber(const QVariant& value);
bool isNumber(const QVariant& value);

// A field value on screen, in grids and cards: NULL empty, dates, times and
// date-times as above, decimals with two places, anything else as its text.
QString shown(const QVariant& value);
// A field value in print: NULL empty, dates and date-times as printed,
// decimals and whole numbers with `decimals` places when that is 0 or more
// (decimals otherwise with as many as they need), true/false as "Sì"/"No".
QString printed(const QVariant& value, int decimals = -1);

// A date typed as dd/MM/yyyy: day and month of one or two digits, a year of
// four, blanks around the text ignored. A text that is not such a date, an
// impossible date (31/02/2024) or an empty text gives an invalid QDate.
QDate parseDate(const QString& text);

} // namespace ValueFormat
