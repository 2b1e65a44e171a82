/*
 * Catches the tab-switching keys across the whole application, keeps only those aimed at controls
 * of one window, and turns each into a move of one tab forward or back. step turns a key into +1,
 * -1 or 0. target walks up from the focused control to the tab widget to act on. move advances the
 * current index with wrap-around and skips hidden or disabled tabs. All three are static and use
 * no state of the filter.
 */
#include "app/TabKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

TabKeys::TabKeys(QWidget* window, QTabWidget* main) : QObject(window), m_window(window), m_main(main)
{
    // Key events go to the focused control, not to the window: the filter
    // watches the whole application and keeps to this window's controls.
    qApp->installEventFilter(this);
}

int TabKeys::step(const QKeyEvent& key)
{
    // The keypad flag is removed, so Ctrl+PgDn on the numeric keypad counts the same as the main
    // key.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        // Shift+Tab may come either as Key_Tab with Shift held or as Key_Backtab, so both cases
        // give -1 for Ctrl+Shift.
        return mods == Qt::ControlModifier ? 1 : mods == (Qt::ControlModifier | Qt::ShiftModifier) ? -1 : 0;
    case Qt::Key_Backtab:   // Shift+Tab arrives as Backtab
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? -1 : 0;
    case Qt::Key_PageDown:
        return mods == Qt::ControlModifier ? 1 : 0;
    case Qt::Key_PageUp:
        return mods == Qt::ControlModifier ? -1 : 0;
    default:
        return 0;
    }
}

QTabWidget* TabKeys::target(QWidget* focus, QTabWidget* main)
{
    // A hidden tab widget, or one with a single tab, is passed over, so the keys reach an outer
    // one.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(w);
        if (tabs && tabs->isVisible() && tabs->count() > 1)
            return tabs;
    }
    return main;
}

bool TabKeys::move(QTabWidget* tabs, int step)
{
    const int count = tabs ? tabs->count() : 0;
    if (count < 2 || step == 0)
        return false;
    const QTabBar* bar = tabs->tabBar();
    int index = tabs->currentIndex();
    for (int i = 1; i < count; ++i) {
        // The double modulo keeps the index in 0..count-1 when stepping back: with count 8, index
        // 0 and step -1, (-1 % 8 + 8) % 8 = 7. At most count-1 other tabs are tried, so false
        // comes back when every other tab is hidden or disabled.
        index = ((index + step) % count + count) % count;
        if (bar->isTabVisible(index) && bar->isTabEnabled(index)) {
            tabs->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

bool TabKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Nothing is taken while a popup such as a menu or a combo list is open, so the keys work
    // there as usual.
    if (!widget || !m_window || widget->window() != m_window || !m_main || !m_main->isVisible()
        || QApplication::activePopupWidget())
        return false;
    const int s = step(*static_cast<QKeyEvent*>(event));
    if (s == 0)
        return false;
    // No shortcut takes the key: it comes to the control as a key press.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        move(target(widget, m_main), s);
    return true;
}
