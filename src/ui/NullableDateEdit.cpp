/*
 * A line edit for a date that may be left empty. Every edit is parsed: an empty text gives a null
 * date, a complete existing date replaces m_date, and anything else sets m_refused and emits
 * dateRefused with the refusal text. dateEdited fires only when the held date changes or a refusal
 * ends. When editing finishes, a valid state rewrites the text in the usual form; a refused one
 * shows a warning and takes the focus back, unless the focus went to another window or a pop-up. A
 * calendar pop-up below the field sets the date by click.
 */
#include "ui/NullableDateEdit.h"

#include "data/ValueFormat.h"
#include "ui/FocusColours.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <QStyle>

NullableDateEdit::NullableDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setProperty(UiRoutines::kDatePickerProperty, true);
    setPlaceholderText(QString());
    // Ten characters fit exactly two-digit day and month, a four-digit year and two slashes.
    setMaxLength(10);
    // Digits and slashes only; the whole date is checked when it is complete.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), this));

    QAction* open = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("actCalendario"));
    open->setToolTip(QStringLiteral("Scegli la data dal calendario"));
    connect(open, &QAction::triggered, this, &NullableDateEdit::showCalendar);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->setGridVisible(true);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendar->hide();
    connect(m_calendar, &QCalendarWidget::clicked, this, &NullableDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &NullableDateEdit::pick);

    connect(this, &QLineEdit::textEdited, this, &NullableDateEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NullableDateEdit::onEditingFinished);
}

QString NullableDateEdit::refusalText(const QString& text)
{
    return QStringLiteral("\"%1\" non è una data valida: correggerla (gg/mm/aaaa) oppure annullare la modifica.")
        .arg(text.trimmed());
}

void NullableDateEdit::setDate(const QDate& date)
{
    // An invalid date is stored as the null QDate. Setting the date clears any refusal and emits
    // nothing.
    m_date = date.isValid() ? date : QDate();
    m_refused = false;
    const QString t = ValueFormat::date(m_date);
    if (text() != t)
        setText(t);
}

void NullableDateEdit::onTextEdited(const QString& text)
{
    // wasRefused lets the end of a refusal emit even when the date is unchanged: with date D held,
    // a refused partial text, then D typed whole again, dateEdited fires.
    const bool wasRefused = m_refused;
    if (text.trimmed().isEmpty()) {
        m_refused = false;
        // Emptying the field emits only when something was held before, either a valid date or a
        // refused text.
        if (m_date.isValid() || wasRefused) {
            m_date = QDate();
            Q_EMIT dateEdited(m_date);
        }
        return;
    }
    // A whole date needs its four-digit year and must exist.
    const QDate d = ValueFormat::parseDate(text);
    if (!d.isValid()) {
        m_refused = true;
        Q_EMIT dateRefused(refusalText(text));
        return;
    }
    m_refused = false;
    if (d != m_date || wasRefused) {
        m_date = d;
        Q_EMIT dateEdited(m_date);
    }
}

void NullableDateEdit::focusOutEvent(QFocusEvent* event)
{
    // The reason is kept only while the base handler runs, since QLineEdit emits editingFinished
    // from its focus-out; at any other time it reads OtherFocusReason.
    m_leaving = event->reason();
    QLineEdit::focusOutEvent(event);
    m_leaving = Qt::OtherFocusReason;
}

void NullableDateEdit::onEditingFinished()
{
    if (!m_refused) {
        setDate(m_date);   // the date in its usual form
        return;
    }
    // Another window or a pop-up took the focus: the user has not left the
    // field yet.
    if (m_leaving == Qt::ActiveWindowFocusReason || m_leaving == Qt::PopupFocusReason)
        return;
    // Return also finishes editing with the reason at OtherFocusReason, so a refused text is
    // warned about there too.
    Msg::box(refusalText(text()), QStringLiteral("Folva: verifica data"), MsgFlags::Warning);
    // Taking the focus back keeps the user in the field until the text is corrected or emptied.
    setFocus(Qt::OtherFocusReason);
}

void NullableDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    // The calendar opens on the held date, or on today when the field is empty.
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_calendar->adjustSize();
    // As a Popup window it is placed in screen coordinates, just under the field's bottom-left
    // corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void NullableDateEdit::pick(const QDate& date)
{
    m_calendar->hide();
    // On a read-only field the pop-up still closes, but the date stays.
    if (!date.isValid() || isReadOnly())
        return;
    setDate(date);
    // setDate emits nothing, so the pick is announced here, even when the same date is chosen
    // again.
    Q_EMIT dateEdited(m_date);
}
