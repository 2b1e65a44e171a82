#include "ui/DigitOnlyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace UiRoutines {

namespace {

bool isAllowedChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

} // namespace

bool OnlyNumKeyPress(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut))
        return true;

    switch (event->key()) {
    case Qt::Key_Backspace:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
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
        QString kept;
        for (const QChar c : commit)
            if (isAllowedChar(c))
                kept.append(c);
        if (kept != commit)
            im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        return false;
    }
    return false;
}

void installDigitOnlyFilter(QWidget* w)
{
    if (w)
        w->installEventFilter(new DigitOnlyFilter(w));
}

} // namespace UiRoutines
