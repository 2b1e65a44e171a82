#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date field that may also be empty, as the card's dates are: typed and
// shown as dd/MM/yyyy, with a calendar to pick from. Emptying the text means
// "no date". Text that is not a date (a date that does not exist, such as
// 31/02/1990, or one not typed whole) is reported as refused; leaving the
// field with such a text shows a message and the text stays, with the focus,
// for the user to correct it.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // A null QDate when the field is empty.
    QDate date() const { return m_date; }
    // Shows the date (a null or invalid one empties the field); reports nothing.
    void setDate(const QDate& date);
    bool isEmptyDate() const { return !m_date.isValid(); }
    // The text typed is not a date.
    bool hasRefusedText() const { return m_refused; }
    // What the user is told about a text that is not a date.
    static QString refusalText(const QString& text);

    // Opens the calendar under the field (also for tests).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    // The user typed a whole date, emptied the field or picked a day: the
    // new value, a null QDate meaning empty.
    void dateEdited(const QDate& date);
    // The user typed text that is not a date; `message` says so.
    void dateRefused(const QString& message);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void onEditingFinished();
    void pick(const QDate& date);

    QDate m_date;
    bool m_refused = false;
    // Why the focus is leaving, while it leaves.
    Qt::FocusReason m_leaving = Qt::OtherFocusReason;
    QCalendarWidget* m_calendar = nullptr;
};
