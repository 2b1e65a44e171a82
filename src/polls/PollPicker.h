#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include "ui/ValueMenu.h"

class ContextMenuKeeper;
class Dataset;

// "Seleziona per titolo": the split button of the poll sub-tabs that pops up
// the titles of the loaded polls (headed by "TUTTI" where a sub-tab can show
// every poll). Both the button and its arrow build the menu anew; each item
// carries its poll's key, and a choice is announced by chosen(). Closing the
// menu without a choice changes nothing, the current poll included.
class PollPicker : public QToolButton {
    Q_OBJECT
public:
    // The key carried by "TUTTI".
    static constexpr qint64 kAll = -1;

    struct Entry {
        QString title;
        qint64 key;
    };

    // `tab` is the tab the menus belong to (a right-click there offers the
    // newest one again while the poll list stays on the same poll).
    PollPicker(const char* name, bool withAll, Dataset* polls, ContextMenuKeeper* keeper, QWidget* tab,
               QWidget* parent = nullptr);

    bool withAll() const { return m_withAll; }

    // One entry per title of the loaded polls, without leading and trailing
    // blanks, distinct and sorted without regard to letter case; of titles
    // that differ only in case the first met in the loaded order is kept,
    // with its poll's key. Polls without a title are left out.
    static QList<Entry> entries(const Dataset& polls);

    // The press on the button or on its arrow: with no poll loaded the
    // warning and nullptr, else the new menu, popped up under the button.
    ValueMenu* cbSelPollByTitleClick();
    ValueMenu* menu() const { return m_menu; }

    // Makes the poll with this key current; false (and the current poll
    // unchanged) when it is no longer loaded.
    static bool locate(Dataset& polls, qint64 key);

Q_SIGNALS:
    // The chosen item's key: a poll's ID, or kAll.
    void chosen(qint64 key);

private:
    bool m_withAll;
    QPointer<Dataset> m_polls;
    ContextMenuKeeper* m_keeper;
    QPointer<QWidget> m_tab;
    QPointer<ValueMenu> m_menu;
};
