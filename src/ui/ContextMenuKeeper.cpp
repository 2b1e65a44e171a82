/*
 * Holds at most one run-time ValueMenu, together with the tab and the row key it was built for.
 * newMenu first drops the previous menu through forget. menuFor hands the menu out only when both
 * the tab and the key match. bindTo sends the window's custom context-menu requests through
 * popupAgain, so a right-click reopens the menu only where it still applies.
 */
#include "ui/ContextMenuKeeper.h"

#include "ui/ValueMenu.h"

#include <QWidget>

ContextMenuKeeper::ContextMenuKeeper(QWidget* owner)
    : QObject(owner), m_owner(owner)
{
}

ContextMenuKeeper::~ContextMenuKeeper() = default;

ValueMenu* ContextMenuKeeper::newMenu(QWidget* tab, const QVariant& rowKey, int pointSize)
{
    forget();
    m_menu = new ValueMenu(m_owner, pointSize);
    m_tab = tab;
    m_rowKey = rowKey;
    return m_menu;
}

ValueMenu* ContextMenuKeeper::menuFor(QWidget* tab, const QVariant& rowKey) const
{
    // m_tab is a QPointer, so after its tab is deleted it reads as null and the menu is no longer
    // offered.
    if (!m_menu || !m_tab || tab != m_tab)
        return nullptr;
    return rowKey == m_rowKey ? m_menu.data() : nullptr;
}

bool ContextMenuKeeper::popupAgain(QWidget* tab, const QVariant& rowKey, const QPoint& globalPos)
{
    ValueMenu* menu = menuFor(tab, rowKey);
    if (!menu)
        return false;
    menu->popup(globalPos);
    return true;
}

void ContextMenuKeeper::forget()
{
    if (m_menu) {
        // The old menu may be the one whose choice is being handled right
        // now: close it and let it go once control is back in the event loop.
        m_menu->hide();
        m_menu->deleteLater();
    }
    m_menu = nullptr;
    m_tab = nullptr;
    m_rowKey = QVariant();
}

void ContextMenuKeeper::bindTo(QWidget* window, std::function<QWidget*()> currentTab,
                               std::function<QVariant(QWidget* tab)> currentRowKey)
{
    if (!window)
        return;
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, this,
            [this, window, currentTab, currentRowKey](const QPoint& pos) {
                QWidget* tab = currentTab ? currentTab() : nullptr;
                // Without a row-key callback the null key is used, which matches only a menu built
                // with no row.
                const QVariant key = currentRowKey ? currentRowKey(tab) : QVariant();
                popupAgain(tab, key, window->mapToGlobal(pos));
            });
}
