#include "ui/BusyScope.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

int BusyScope::s_depth = 0;

namespace {
constexpr qint64 kRepaintMs = 100;
}

BusyScope::BusyScope()
{
    ++s_depth;
    m_clock.start();
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope()
{
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    --s_depth;
}

bool BusyScope::due() const
{
    return m_last < 0 || m_clock.elapsed() - m_last >= kRepaintMs;
}

void BusyScope::breathe()
{
    m_last = m_clock.elapsed();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool BusyScope::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    case QEvent::Close:
        // The window stays open until the walk has finished.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
