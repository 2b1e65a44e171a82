/*
 * Builds the member register and wires it into the main window. The constructor installs the
 * record rules and default statements, lays the members table into the window's first tab, creates
 * the search bar and filter panel, and registers itself as the window's member search. Login and
 * logout signals drive startSession and endSession, which reset the shared ISC dataset, the search
 * and the labels. Other tabs reach the list through openMembers and ContaIscritti. The table is
 * created as a child of the tab, so it is held through a QPointer.
 */
#include "members/MembersArea.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberFilterPanel.h"
#include "members/MemberQueries.h"
#include "members/MemberRules.h"
#include "members/MemberSearchBar.h"
#include "members/MembersTable.h"
#include "members/ValueMenus.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/RowCounter.h"
#include "ui/ValueMenu.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

MembersArea::MembersArea(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module)
{
    setObjectName(QStringLiteral("MembersArea"));

    m_rules = new MemberRules(window, module, this);
    m_rules->install();
    MemberQueries::setDefaultStatements(*module);

    // The window's one keeper of run-time menus, shared with the card; a
    // menu built on tab 1 belongs to the current member.
    m_menus = ValueMenus::keeper(window);
    QWidget* tab = window->tab(0);
    tab->setProperty(ValueMenus::kRowDatasetProperty, QStringLiteral("ISC"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    m_table = new MembersTable(*this, window, module, tab);
    layout->addWidget(m_table);

    m_search = new MemberSearchBar(*this, window, module, this);
    m_filter = new MemberFilterPanel(*this, window, module, this);
    window->setMemberSearch(this);
    UiRoutines::followRowCount(m_filter->LabelNumIscritti, module->ISC);

    connect(window, &Shell::loggedIn, this, [this] { startSession(); });
    connect(window, &Shell::loggedOut, this, [this] { endSession(); });
    connect(window, &Shell::roleApplied, this, [this](bool admin) { m_table->applyRole(admin); });
}

MembersArea::~MembersArea()
{
    // Tab 1 belongs to the window but works for this area: it goes with it.
    delete m_table.data();
    // The registration is cleared only while it still points here, so a search registered later is
    // left in place.
    if (m_window->memberSearch() == this)
        m_window->setMemberSearch(nullptr);
}

MembersTable* MembersArea::table() const
{
    return m_table;
}

QTableView* MembersArea::grid() const
{
    return m_table->DBGridISC;
}

void MembersArea::ContaIscritti()
{
    Dataset& d = *m_dm->ISC;
    int n = 0;
    // n stays 0 for an inactive dataset, and it keeps the count already read if first() throws.
    try {
        if (d.isActive()) {
            n = d.recordCount();
            d.first();
        }
    } catch (...) {
        // The label shows the count on the failing path as well, before the error goes on.
        m_filter->LabelNumIscritti->setText(QString::number(n));
        throw;
    }
    m_filter->LabelNumIscritti->setText(QString::number(n));
}

void MembersArea::setSearchEnabled(bool on)
{
    m_search->setSearchEnabled(on);
}

void MembersArea::setSelectionCaption(const QString& caption)
{
    m_filter->LabelSelezione->setText(caption);
}

void MembersArea::openMembers(const QString& sql, const QVariantList& params, bool filterOff)
{
    Dataset& d = *m_dm->ISC;
    // The statement and parameters are saved before the open so that a failure can put them back.
    const QString oldSql = d.sql();
    const QVariantList oldParams = d.params();
    // Controls stay detached for the whole open; both the normal path and the rethrow enable them
    // again.
    d.disableControls();
    try {
        d.open(sql, params);
    } catch (...) {
        // The statement that failed is not kept: a refresh reruns the last good one.
        d.setSql(oldSql, oldParams);
        d.enableControls();
        throw;
    }
    // The filter is switched off only after a successful open; a failed load leaves the old filter
    // state as it was.
    if (filterOff)
        d.setFiltered(false);
    d.enableControls();
}

void MembersArea::startSession()
{
    Dataset& d = *m_dm->ISC;
    m_search->reset();
    // A reopen happens only when the last session left another statement, a filter or a sort;
    // otherwise the loaded rows are kept and only counted.
    if (d.sql() != MemberQueries::kDefaultSql || d.isFiltered() || !d.sortFields().isEmpty()) {
        d.disableControls();
        // Filter and sort are cleared before the open, so the fresh rows arrive unfiltered and
        // unsorted.
        d.setFiltered(false);
        d.setSortFields({});
        try {
            d.open(MemberQueries::kDefaultSql);
        } catch (...) {
            d.enableControls();
            throw;
        }
        d.enableControls();
    }
    ContaIscritti();
    // The column layout is reset after the count, so each login starts from the login column set.
    m_table->showLoginColumns();
}

void MembersArea::endSession()
{
    // The next login starts from the default list, whatever this one left.
    Dataset& d = *m_dm->ISC;
    // Only the statement is set here, without an open; together with the cleared filter and sort,
    // this is what the reopen check in startSession compares against.
    d.setSql(MemberQueries::kDefaultSql);
    d.setFiltered(false);
    d.setSortFields({});
    m_search->reset();
    m_filter->LabelSelezione->setText(QStringLiteral("..."));
    m_filter->LabelNumIscritti->setText(QStringLiteral("..."));
    m_table->LabelRowNum->setText(QStringLiteral("..."));
    m_table->clearSelection();
    // The kept run-time menu is dropped, so no menu tied to this session's rows outlives the
    // logout.
    m_menus->forget();
}
