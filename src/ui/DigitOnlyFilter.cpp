/*
 * Limits widgets to the digits 0-9 and the dot in two layers. DigitOnlyFilter drops key presses
 * that would type anything else and strips such characters from input-method commits.
 * DigitsValidator strips them from any text that reaches a line edit, pasted or dropped included,
 * then hands the rest to the edit's earlier validator. installDigitOnlyFilter sets up both,
 * putting the validator on a combo box's line edit.
 */
#include "ui/DigitOnlyFilter.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QWidget>

namespace UiRoutines {

namespace {

bool isAllowedChar(QChar c)
{
    // Only ASCII digits and the dot: no sign, comma or space.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

// Whatever reaches the edit (typed, pasted, dropped) loses the characters a
// digit-only field does not take; a validator the edit had already then
// judges what is left.
class DigitsValidator : public QValidator {
public:
    DigitsValidator(const QValidator* inner, QObject* parent) : QValidator(parent), m_inner(inner) {}

    State validate(QString& input, int& pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        // Counts the kept characters before the cursor: "1a2b3" with pos 3 becomes "123" with pos
        // 2.
        int keptPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!isAllowedChar(input.at(i)))
                continue;
            kept.append(input.at(i));
            if (i < pos)
                ++keptPos;
        }
        if (kept.size() != input.size()) {
            input = kept;
            pos = keptPos;
        }
        // Without an earlier validator, whatever is left is Acceptable; the QPointer turns null if
        // that validator is destroyed.
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

private:
    QPointer<const QValidator> m_inner;
};

} // namespace

QString digitsOnly(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (isAllowedChar(c))
            kept.append(c);
    return kept;
}

bool OnlyNumKeyPress(const QKeyEvent* event)
{
    // Clipboard keys pass; the validator cleans what is pasted.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::SelectAll))
        return true;

    switch (event->key()) {
    case Qt::Key_Backspace:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Reported as not allowed, so the filter swallows them and the widget never sees them.
        return false;
    // Keys that type no character.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        break;
    }

    const QString text = event->text();
    // Modifiers and function keys type no text, so they pass.
    if (text.isEmpty())
        return true; // modifiers, function keys: nothing typed
    for (const QChar c : text)
        if (!isAllowedChar(c))
            return false;
    // A Ctrl or Alt chord types a control code in the original key handling,
    // whatever text the platform attaches to it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return true;
}

bool DigitOnlyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return !OnlyNumKeyPress(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        const QString kept = digitsOnly(commit);
        // Only the committed text is rewritten; returning false lets the event go on to the
        // widget.
        if (kept != commit)
            im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        return false;
    }
    return false;
}

void installDigitOnlyFilter(QWidget* w)
{
    if (!w)
        return;
    // The filter is parented to the widget, so it is deleted with it.
    w->installEventFilter(new DigitOnlyFilter(w));
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        edit = combo->lineEdit();
    if (edit)
        edit->setValidator(new DigitsValidator(edit->validator(), edit));
}

} // namespace UiRoutines
