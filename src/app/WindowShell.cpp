/*
 * Adapts the main window to the Shell interface the areas use. Almost every call is forwarded to
 * TfMain or to its page control and named widgets. The constructor makes the adapter a child of
 * the window and relays the window's login, role and logout signals as Shell's own. slot, section
 * and action each map an enum value to one widget or action of the window. The member search is
 * the only thing held here, and it stays null until setMemberSearch is called.
 */
#include "app/WindowShell.h"

#include "app/TfMain.h"

#include <QTabWidget>

WindowShell::WindowShell(TfMain& window) : Shell(&window), m_window(window)
{
    setObjectName(QStringLiteral("shell"));
    // These are signal-to-signal connections, so Shell emits each time the window does.
    connect(&window, &TfMain::loggedIn, this, &Shell::loggedIn);
    connect(&window, &TfMain::roleApplied, this, &Shell::roleApplied);
    connect(&window, &TfMain::loggedOut, this, &Shell::loggedOut);
}

bool WindowShell::isLoggedIn() const { return m_window.isLoggedIn(); }
QString WindowShell::role() const { return m_window.role(); }
bool WindowShell::isAdmin() const { return m_window.isAdmin(); }
void WindowShell::requireAdmin() const { m_window.requireAdmin(); }

QString WindowShell::appPath() const { return m_window.AppPath(); }
QString WindowShell::tempFolder() const { return m_window.tempFolder(); }
QWidget* WindowShell::window() const { return &m_window; }

QWidget* WindowShell::tab(int index) const { return m_window.tab(index); }
// The tab queries and showTab go straight to the window's PageControl.
int WindowShell::currentTab() const { return m_window.PageControl->currentIndex(); }
QWidget* WindowShell::currentTabWidget() const { return m_window.PageControl->currentWidget(); }
void WindowShell::showTab(int index) { m_window.PageControl->setCurrentIndex(index); }

QBoxLayout* WindowShell::slot(Slot which) const
{
    switch (which) {
    case Slot::Search: return m_window.m_searchSlot;
    case Slot::Commands: return m_window.m_commandsSlot;
    case Slot::Filter: return m_window.m_filterSlot;
    }
    // Reached only for a value outside Slot. The same holds for the fallbacks in section and
    // action.
    return nullptr;
}

void WindowShell::setMemberSearch(MemberSearch* search)
{
    // Only the pointer is kept; the object is not owned.
    m_memberSearch = search;
}

Shell::MemberSearch* WindowShell::memberSearch() const
{
    return m_memberSearch;
}

QGroupBox* WindowShell::section(Section which) const
{
    switch (which) {
    case Section::Users: return m_window.GroupUtenti;
    case Section::Timer: return m_window.GroupTimer;
    case Section::Reports: return m_window.GroupReport;
    case Section::Lists: return m_window.GroupListe;
    case Section::Mail: return m_window.GroupMail;
    }
    return nullptr;
}

QAction* WindowShell::action(Action which) const
{
    switch (which) {
    case Action::MainFolder: return m_window.CartellaPrincipale;
    case Action::ReportFolder: return m_window.CartellaFolva6Report;
    case Action::SharedReportFolder: return m_window.CartellacondivisaFolvaReport;
    case Action::TempFolder: return m_window.CartellalocaleTempData1;
    case Action::HomePage: return m_window.FolvadiTavrennaHomePage;
    }
    return nullptr;
}

QString WindowShell::statusText(int panel) const { return m_window.statusText(panel); }
void WindowShell::setStatusText(int panel, const QString& text) { m_window.setStatusText(panel, text); }

ContextMenuKeeper* WindowShell::menuKeeper() const { return m_window.menuKeeper(); }
QVariant WindowShell::currentRowKey(QWidget* tab) const { return m_window.currentRowKey(tab); }

void WindowShell::setSaveRoutine(Dataset* dataset, std::function<void()> routine)
{
    m_window.setSaveRoutine(dataset, std::move(routine));
}
