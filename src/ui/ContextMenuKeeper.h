#pragma once

#include "ui/ValueMenu.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QPoint;
class QWidget;

// Keeps the newest run-time menu of the main window. Building a new menu
// deletes the previous one. A right-click offers the newest menu again only
// on the tab that built it and only while that tab shows the same current
// row (rowKey; a null key for menus not tied to a row).
class ContextMenuKeeper : public QObject {
    Q_OBJECT
public:
    explicit ContextMenuKeeper(QWidget* owner);
    ~ContextMenuKeeper() override;

    // A new, empty menu owned by the main window, built for `tab` and the row
    // whose key is `rowKey`. The previous menu is closed and deleted.
    ValueMenu* newMenu(QWidget* tab, const QVariant& rowKey = {}, int pointSize = 12);

    ValueMenu* current() const { return m_menu; }
    // The newest menu when asked from its tab with its row, else nullptr.
    ValueMenu* menuFor(QWidget* tab, const QVariant& rowKey) const;
    // Pops the newest menu up at `globalPos` when menuFor allows it; returns
    // whether it did.
    bool popupAgain(QWidget* tab, const QVariant& rowKey, const QPoint& globalPos);
    // Deletes the newest menu (for instance at logout).
    void forget();

    // Makes right-clicks on `window` (where no control has a menu of its own)
    // offer the newest menu, asking the window which tab it shows and that
    // tab's current row key.
    void bindTo(QWidget* window, std::function<QWidget*()> currentTab,
                std::function<QVariant(QWidget* tab)> currentRowKey);

private:
    QWidget* m_owner;
    QPointer<ValueMenu> m_menu;
    QPointer<QWidget> m_tab;
    QVariant m_rowKey;
};
