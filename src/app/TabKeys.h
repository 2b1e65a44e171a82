#pragma once
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QTabWidget;
class QWidget;

// The keys that change tabs, taken from whichever control of the window has
// the focus before the control sees them (a grid would move its cursor with
// them): Ctrl+Tab and Ctrl+PgDn show the next tab, Ctrl+Shift+Tab and
// Ctrl+PgUp the previous one, round from the last to the first. They act on
// the innermost tab widget holding the focus (a tab's own sub-tabs), and on
// the main one when the focus is in no tab widget (the search and filter
// bars). Hidden and disabled tabs are passed over.
class TabKeys : public QObject {
public:
    // Lives as long as `window`.
    TabKeys(QWidget* window, QTabWidget* main);

    // +1 for a key that shows the next tab, -1 for the previous one, 0 for
    // any other key.
    static int step(const QKeyEvent& key);
    // The tab widget the keys act on with the focus on `focus`.
    static QTabWidget* target(QWidget* focus, QTabWidget* main);
    // Shows the tab `step` places away (passing over hidden and disabled
    // ones); false when there is no other tab to show.
    static bool move(QTabWidget* tabs, int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QTabWidget> m_main;
};
