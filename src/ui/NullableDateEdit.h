#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date field that may also be empty, as the card's dates are: typed and
// shown as dd/MM/yyyy, with a calendar to pick from. Emptying the text means
// "no date". While the typed text is not yet a whole date nothing is
// reported; leaving the field with such a text puts the last good date back.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // A null QDate when the field is empty.
    QDate date() const { return m_date; }
    // Shows the date (a null or invalid one empties the field); reports nothing.
    void setDate(const QDate& date);
    bool isEmptyDate() const { return !m_date.isValid(); }

    // Opens the calendar under the field (also for tests).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    // The user typed a whole date, emptied the field or picked a day: the
    // new value, a null QDate meaning empty.
    void dateEdited(const QDate& date);

private:
    void onTextEdited(const QString& text);
    void onEditingFinished();
    void pick(const QDate& date);

    QDate m_date;
    QCalendarWidget* m_calendar = nullptr;
};
