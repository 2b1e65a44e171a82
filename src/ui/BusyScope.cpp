/*
 * Marks a busy period for as long as an instance lives. It shows a wait cursor, filters every
 * event of the application to swallow the input that DbCall::isUserInput reports and to refuse
 * closing windows, and counts nesting in s_depth. breathe lets pending events run; due limits it
 * to every 100 ms, and a negative m_last counts as due at once.
 */
#include "ui/BusyScope.h"

#include "data/DbCall.h"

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
    // Undone in the reverse order of the constructor.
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
    if (DbCall::isUserInput(event))
        return true;
    if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        // The window stays open until the walk has finished.
        event->ignore();
        return true;
    }
    return false;
}

void BusyScope::followDatabaseCalls()
{
    DbCall::setWaitHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                         [] { QApplication::restoreOverrideCursor(); });
}
