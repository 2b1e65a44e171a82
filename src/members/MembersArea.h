#pragma once
#include "app/Shell.h"
#include "members/MemberList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class ContextMenuKeeper;
class MemberFilterPanel;
class MemberRules;
class MemberSearchBar;
class MembersTable;
class QTableView;
class Tdm;

// The member register in the main window: the rules of the member record,
// the search bar, the filter panel and the members table of tab 1. It binds
// itself to the window's login, role and logout; the window knows nothing of
// it. Other tabs drive its search through the shell's MemberSearch.
class MembersArea : public QObject, public MemberList, public Shell::MemberSearch {
    Q_OBJECT
public:
    MembersArea(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~MembersArea() override;

    MemberRules* rules() const { return m_rules; }
    MemberSearchBar* searchBar() const { return m_search; }
    MemberFilterPanel* filterPanel() const { return m_filter; }
    MembersTable* table() const;
    QTableView* grid() const;
    // The window's keeper of the newest run-time menu (value-menu pattern,
    // shared with the member card).
    ContextMenuKeeper* menus() const { return m_menus; }

    // The member counter: the number of shown members into LabelNumIscritti,
    // the cursor on the first shown member.
    void ContaIscritti() override;

    // Loads the member list with `sql`. When the load fails, nothing the user
    // sees changes (rows, statement, filter) and the error is rethrown. With
    // `filterOff` the client-side filter is switched off for the new rows.
    void openMembers(const QString& sql, const QVariantList& params = {}, bool filterOff = true) override;

    // Every login starts from the default list, "TUTTI", no filter, no
    // search text, the first eight columns.
    void startSession();
    void endSession();

    void setSearchEnabled(bool on) override;
    void setSelectionCaption(const QString& caption) override;

private:
    Shell* m_window;
    Tdm* m_dm;
    MemberRules* m_rules;
    ContextMenuKeeper* m_menus;
    QPointer<MembersTable> m_table;
    MemberSearchBar* m_search;
    MemberFilterPanel* m_filter;
};
