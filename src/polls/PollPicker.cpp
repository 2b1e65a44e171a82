/*
 * A tool button that, on each press, builds a menu of poll titles from the poll dataset and emits
 * chosen with the picked poll's key; with withAll the menu starts with a TUTTI entry carrying
 * kAll. entries supplies the distinct titles in grid-text order, and locate moves the poll dataset
 * to a key for callers such as the log pages. Menus come from the keeper for the owning tab, given
 * the poll dataset's bookmark, and the last one is kept in m_menu.
 */
#include "polls/PollPicker.h"

#include "data/Dataset.h"
#include "polls/PollWidgets.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/FormRoutines.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/ValueMenu.h"

#include <algorithm>

PollPicker::PollPicker(const char* name, bool withAll, Dataset* polls, ContextMenuKeeper* keeper, QWidget* tab,
                       QWidget* parent)
    : QToolButton(parent), m_withAll(withAll), m_polls(polls), m_keeper(keeper), m_tab(tab)
{
    setObjectName(QLatin1String(name));
    setText(QStringLiteral("Seleziona per titolo"));
    setToolTip(QStringLiteral("Seleziona sondaggio per tittolo"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The menu is built at each press, of the button or of its arrow.
    UiRoutines::bindSplitButton(this, [this] { cbSelPollByTitleClick(); });
}

// Empty when the dataset is inactive or lacks the TIT or ID column; rows with a blank title or a
// null key are skipped.
QList<PollPicker::Entry> PollPicker::entries(const Dataset& polls)
{
    QList<Entry> list;
    if (!polls.isActive())
        return list;
    const int tit = polls.fieldIndex(QStringLiteral("TIT"));
    const int id = polls.fieldIndex(QStringLiteral("ID"));
    if (tit < 0 || id < 0)
        return list;
    for (int r = 0; r < polls.recordCount(); ++r) {
        const QString title = polls.valueAt(r, tit).toString().trimmed();
        const QVariant key = polls.valueAt(r, id);
        if (title.isEmpty() || key.isNull())
            continue;
        // Sorted as it grows: the first spelling met stays.
        const auto at = std::lower_bound(list.begin(), list.end(), title, [](const Entry& e, const QString& t) {
            return UiRoutines::compareGridText(e.title, t) < 0;
        });
        if (at != list.end() && UiRoutines::compareGridText(at->title, title) == 0)
            continue;
        list.insert(at, Entry{title, key.toLongLong()});
    }
    return list;
}

ValueMenu* PollPicker::cbSelPollByTitleClick()
{
    // Without polls, pollsOrWarn decides and no menu is built; the caller gets nullptr.
    if (!PollWidgets::pollsOrWarn(m_polls))
        return nullptr;
    ValueMenu* menu = m_keeper->newMenu(m_tab, m_polls->bookmark());
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (m_withAll) {
        // The all-polls entry, in italics and set apart from the titles, so
        // that a poll titled "TUTTI" is never taken for it.
        QAction* all = menu->addValue(QStringLiteral("TUTTI"), kAll, icon);
        QFont italic = all->font();
        italic.setItalic(true);
        all->setFont(italic);
        all->setToolTip(QStringLiteral("Tutti i sondaggi"));
        menu->addSeparator();
    }
    for (const Entry& e : entries(*m_polls))
        menu->addValue(e.title, e.key, icon);
    // The menu value is converted to qint64 before emitting, and the emission runs under
    // Guard::run.
    menu->setHandler([this](const QVariant& key) { Guard::run([&] { Q_EMIT chosen(key.toLongLong()); }); });
    m_menu = menu;
    menu->popupBelow(this);
    return menu;
}

// Found at the current row it returns true without moving; elsewhere it returns what moveTo
// reports; no ID column or no matching row gives false.
bool PollPicker::locate(Dataset& polls, qint64 key)
{
    const int id = polls.fieldIndex(QStringLiteral("ID"));
    if (id < 0)
        return false;
    for (int r = 0; r < polls.recordCount(); ++r) {
        const QVariant v = polls.valueAt(r, id);
        if (!v.isNull() && v.toLongLong() == key)
            return r == polls.recNo() || polls.moveTo(r);
    }
    return false;
}
