#include "ui/NullableDateEdit.h"

#include "ui/FocusColours.h"
#include "ui/TextRoutines.h"

#include <QAction>
#include <QCalendarWidget>
#include <QRegularExpressionValidator>
#include <QStyle>

NullableDateEdit::NullableDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setProperty(UiRoutines::kDatePickerProperty, true);
    setPlaceholderText(QString());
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

void NullableDateEdit::setDate(const QDate& date)
{
    m_date = date.isValid() ? date : QDate();
    const QString t = UiRoutines::formatDate(m_date);
    if (text() != t)
        setText(t);
}

void NullableDateEdit::onTextEdited(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        if (m_date.isValid()) {
            m_date = QDate();
            Q_EMIT dateEdited(m_date);
        }
        return;
    }
    // A whole date needs its four-digit year; anything shorter is still being typed.
    const QDate d = UiRoutines::parseDate(text);
    if (d.isValid() && d != m_date) {
        m_date = d;
        Q_EMIT dateEdited(m_date);
    }
}

void NullableDateEdit::onEditingFinished()
{
    // Half-typed or impossible dates are not kept: the field shows the date
    // it holds, in its usual form.
    setDate(m_date);
}

void NullableDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void NullableDateEdit::pick(const QDate& date)
{
    m_calendar->hide();
    if (!date.isValid() || isReadOnly())
        return;
    setDate(date);
    Q_EMIT dateEdited(m_date);
}
