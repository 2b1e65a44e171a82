/*
 * Colours the background of text-entry controls while they have the focus: an event filter on each
 * control calls the enter colour on FocusIn and restores the application palette's colours on
 * FocusOut. Only the Base role, and for a combo box without an edit field the Button role, are
 * changed, so other palette settings of the control survive.
 */
#include "ui/FocusColours.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace UiRoutines {

namespace {

bool paintsWithButtonColour(const QWidget* w)
{
    // A combo box without an edit field paints its face with the button colour.
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && !combo->isEditable();
}

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    if (paintsWithButtonColour(w))
        pal.setColor(QPalette::Button, colour);
    w->setPalette(pal);
}

class FocusColourFilter : public QObject {
public:
    // Parented to the control, the filter is deleted with it.
    FocusColourFilter(QWidget* w, bool readOnly)
        : QObject(w), m_readOnly(readOnly) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_readOnly ? ColorEnterGrey(w) : ColorEnter(w);
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                ColorExit(w);
        }
        // Never consumes the event, so the control still handles its focus changes.
        return false;
    }

private:
    bool m_readOnly;
};

} // namespace

bool isTextEntryControl(const QWidget* w)
{
    if (!w)
        return false;
    // QDateTimeEdit also covers QDateEdit and QTimeEdit; QComboBox covers editable and
    // non-editable combo boxes alike.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QDateTimeEdit*>(w) || w->property(kDatePickerProperty).toBool();
}

void ColorEnter(QWidget* w)
{
    if (isTextEntryControl(w))
        setBackground(w, kEnterColour);
}

void ColorEnterGrey(QWidget* w)
{
    if (isTextEntryControl(w))
        setBackground(w, QApplication::palette(w).color(QPalette::Midlight));
}

void ColorExit(QWidget* w)
{
    if (!isTextEntryControl(w))
        return;
    // The application palette for the control's class gives the colours that class has by default.
    const QPalette standard = QApplication::palette(w);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, standard.color(QPalette::Base));
    if (paintsWithButtonColour(w))
        pal.setColor(QPalette::Button, standard.color(QPalette::Button));
    w->setPalette(pal);
}

void installFocusColours(QWidget* w, bool readOnly)
{
    // Any widget takes the filter; for controls that are not text-entry ones the colour calls do
    // nothing.
    if (w)
        w->installEventFilter(new FocusColourFilter(w, readOnly));
}

} // namespace UiRoutines
