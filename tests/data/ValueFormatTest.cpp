/*
 * Checks ValueFormat's fixed texts for values: the screen form keeps seconds and two decimals for
 * doubles, while the print form drops a midnight time, seconds and surplus digits. The date, time
 * and number helpers are checked against those forms and against the picker format constants.
 * parseDate is run over day-first dates with slashes and over the malformed texts it must refuse.
 * Every form writes a comma for decimals and no thousands separator, and the last test shows the
 * process locale leaves them as they are. Cases sit in tables, and each failure streams its
 * expected text so the failing row is named.
 */
#include "data/ValueFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct ValueCase {
    QVariant value;
    QString text;
};

// Day and month differ, so a swapped order shows at once: 05/03/2024, never 03/05/2024.
const QDate kDay(2024, 3, 5);

TEST(ValueFormatTest, ValuesOnScreen)
{
    // Null values of a typed kind, such as a null Double, come out empty rather than as a zero or
    // a date.
    const ValueCase cases[] = {
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::QDate)), ""},
        {QVariant(QMetaType(QMetaType::QDateTime)), ""},
        {QVariant(QMetaType(QMetaType::Double)), ""},
        {kDay, "05/03/2024"},
        {QDate(1850, 12, 31), "31/12/1850"},
        {QDateTime(kDay, QTime(14, 7, 9)), "05/03/2024 14:07:09"},
        // On screen a midnight time stays: the value is shown whole.
        {QDateTime(kDay, QTime(0, 0)), "05/03/2024 00:00:00"},
        {QTime(9, 5, 3), "09:05:03"},
        {12.5, "12,50"},
        {2.0 / 3.0, "0,67"},
        {-1234567.891, "-1234567,89"},   // no thousands separator
        {42, "42"},
        {qlonglong(9000000000), "9000000000"},
        {QStringLiteral(" testo "), " testo "},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(ValueFormat::shown(c.value), c.text) << c.text.toStdString();
}

// A decimals of -1 leaves the number with just the digits it holds; a count fixes the places,
// rounding 12.75 to 13 and padding 42 to 42,0. A midnight datetime prints as the date alone, while
// one second past midnight shows the time to the minute.
TEST(ValueFormatTest, ValuesInPrint)
{
    const struct {
        QVariant value;
        int decimals;
        QString text;
    } cases[] = {
        {QVariant(), -1, ""},
        {QVariant(QMetaType(QMetaType::QString)), -1, ""},
        {QVariant(QMetaType(QMetaType::QDateTime)), -1, ""},
        {kDay, -1, "05/03/2024"},
        {QDateTime(kDay, QTime(0, 0)), -1, "05/03/2024"},
        {QDateTime(kDay, QTime(0, 0, 1)), -1, "05/03/2024 00:00"},
        {QDateTime(kDay, QTime(14, 7, 9)), -1, "05/03/2024 14:07"},
        {QTime(14, 7, 9), -1, "14:07"},
        {12.5, -1, "12,5"},
        {12.5, 2, "12,50"},
        {12.75, 0, "13"},
        {1e7, -1, "10000000"},
        {0.1 + 0.2, -1, "0,30000000000000004"},   // every digit the number holds
        {42, -1, "42"},
        {42, 0, "42"},
        {qlonglong(42), 1, "42,0"},
        {true, -1, "Sì"},
        {false, -1, "No"},
        {QByteArray("città"), -1, "città"},
        {QStringLiteral("  testo "), -1, "  testo "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueFormat::printed(c.value, c.decimals), c.text) << c.text.toStdString();
}

// An invalid date, time or datetime gives empty text. The standalone time keeps seconds, while
// printedTime cuts them: 08:05:59 prints as 08:05, not rounded up to 08:06.
TEST(ValueFormatTest, DatesAndTimesAlone)
{
    EXPECT_EQ(ValueFormat::date(QDate()), "");
    EXPECT_EQ(ValueFormat::date(QDate(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(ValueFormat::time(QTime()), "");
    EXPECT_EQ(ValueFormat::time(QTime(23, 0)), "23:00:00");
    EXPECT_EQ(ValueFormat::dateTime(QDateTime()), "");
    EXPECT_EQ(ValueFormat::dateTime(QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59))), "14/03/2025 23:59:59");
    EXPECT_EQ(ValueFormat::printedDateTime(QDateTime()), "");
    EXPECT_EQ(ValueFormat::printedTime(QTime(8, 5, 59)), "08:05");
    // The picker formats write what the texts write.
    const QDateTime moment(QDate(2025, 3, 14), QTime(9, 15, 2));
    EXPECT_EQ(moment.toString(ValueFormat::kDateTimeFormat), ValueFormat::dateTime(moment));
    EXPECT_EQ(moment.date().toString(ValueFormat::kDateFormat), ValueFormat::date(moment.date()));
    EXPECT_EQ(moment.time().toString(ValueFormat::kTimeFormat), ValueFormat::time(moment.time()));
}

// A places of -1 writes the shortest digits with no exponent, as 0,000125 shows; number takes a
// 'g' or 'f' format with a precision, so 1234.5678 at six significant digits gives 1234,57 and
// 1.5e20 keeps an exponent.
TEST(ValueFormatTest, NumbersWithDecimalComma)
{
    const struct {
        double value;
        int places;
        QString text;
    } decimals[] = {
        {0, 2, "0,00"},         {12.5, 2, "12,50"},     {2.0 / 3.0, 2, "0,67"},  {-1.5, 1, "-1,5"},
        {1234567.5, 2, "1234567,50"}, {12.5, -1, "12,5"}, {3, -1, "3"},          {0.000125, -1, "0,000125"},
    };
    for (const auto& c : decimals)
        EXPECT_EQ(ValueFormat::decimal(c.value, c.places), c.text) << c.text.toStdString();

    EXPECT_EQ(ValueFormat::number(1234.5678, 'g', 6), "1234,57");
    EXPECT_EQ(ValueFormat::number(1.5e20, 'g', 15), "1,5e+20");
    EXPECT_EQ(ValueFormat::number(0.25, 'f', 3), "0,250");

    // Percentages: always two decimals, no sign.
    EXPECT_EQ(ValueFormat::percent(40), "40,00");
    // 100/3 is 33.333..., cut to 33,33; 200/3 is 66.666..., rounded up to 66,67.
    EXPECT_EQ(ValueFormat::percent(100.0 / 3.0), "33,33");
    EXPECT_EQ(ValueFormat::percent(200.0 / 3.0), "66,67");
    EXPECT_EQ(ValueFormat::percent(0), "0,00");
}

// The cases accept one- or two-digit day and month, four-digit years such as 1850 and 9999, and
// spaces around the text; they refuse impossible days, year 0000, two-digit years, a three-digit
// day, other separators and any trailing text.
TEST(ValueFormatTest, TypedDates)
{
    const struct {
        const char* text;
        QDate date;   // invalid: refused
    } cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)},
        {"5/3/2024", QDate(2024, 3, 5)},   // day first, always
        {" 05/06/2024 ", QDate(2024, 6, 5)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"31/12/9999", QDate(9999, 12, 31)},
        {"01/01/1850", QDate(1850, 1, 1)},
        {"29/02/2023", QDate()},   // not a leap year
        {"31/02/2024", QDate()},
        {"31/04/2024", QDate()},
        {"00/01/2024", QDate()},
        {"32/01/2024", QDate()},
        {"01/13/2024", QDate()},
        {"01/00/2024", QDate()},
        {"01/01/0000", QDate()},
        {"01/01/24", QDate()},
        {"001/01/2024", QDate()},
        {"2024-01-01", QDate()},
        {"01.01.2024", QDate()},
        {"01-01-2024", QDate()},
        {"01/01/2024x", QDate()},
        {"01/01/2024 10:00", QDate()},
        {"aa/bb/cccc", QDate()},
        {"", QDate()},
        {"   ", QDate()},
    };
    // Validity must match on every row; the date itself is compared only where the row expects
    // one.
    for (const auto& c : cases) {
        const QDate parsed = ValueFormat::parseDate(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.isValid(), c.date.isValid()) << c.text;
        if (c.date.isValid())
            EXPECT_EQ(parsed, c.date) << c.text;
    }
    // What is shown reads back as the same date.
    for (const QDate& d : {QDate(2024, 2, 29), QDate(1900, 1, 1), QDate(2025, 12, 31)})
        EXPECT_EQ(ValueFormat::parseDate(ValueFormat::date(d)), d);
}

TEST(ValueFormatTest, TheProcessLocaleChangesNothing)
{
    // A default-constructed QLocale captures the current default so it can be put back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString shownDate = ValueFormat::shown(QDateTime(kDay, QTime(14, 7, 9)));
    const QString shownNumber = ValueFormat::shown(1234.5);
    const QString printedNumber = ValueFormat::printed(1234.5);
    const QDate typed = ValueFormat::parseDate(QStringLiteral("05/03/2024"));
    // Restored right after the calls, so only those four calls run under English (United States).
    QLocale::setDefault(saved);

    // That locale would put the month first and write a decimal point; the results stay day-first
    // and keep the comma.
    EXPECT_EQ(shownDate, "05/03/2024 14:07:09");
    EXPECT_EQ(shownNumber, "1234,50");
    EXPECT_EQ(printedNumber, "1234,5");
    EXPECT_EQ(typed, kDay);
}

} // namespace
