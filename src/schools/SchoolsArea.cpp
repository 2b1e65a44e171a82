/*
 * Places the schools page and the subject-codes page into the window's tabs at indexes 2 and 3. It
 * tags each tab with the dataset its run-time menus follow, and attaches the record rules, whose
 * delete callbacks clear the matching grid's selection. The window's login, logout and role
 * signals are then passed on to both tabs. The area deletes its rules and both tabs when it goes,
 * and the QPointer members read null if the window destroyed a tab first.
 */
#include "schools/SchoolsArea.h"

#include "app/Shell.h"
#include "schools/SchoolQueries.h"
#include "schools/SchoolRules.h"
#include "schools/SchoolsTab.h"
#include "schools/SubjectCodesTab.h"
#include "ui/DataGrid.h"

#include <QVBoxLayout>

namespace {
// Puts an area's page into one of the window's tabs, which names the dataset
// whose current row its run-time menus belong to.
template <class Page>
Page* fillTab(Shell* window, int index, const char* dataset, Page* page)
{
    QWidget* tab = window->tab(index);
    tab->setProperty(Shell::kRowDatasetProperty, QLatin1String(dataset));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return page;
}
} // namespace

SchoolsArea::SchoolsArea(Shell* window, Tdm* module, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SchoolsArea"));
    // The default statements are put on the module before either tab is built.
    SchoolQueries::setDefaultStatements(*module);
    m_schools = fillTab(window, 2, "SCU", new SchoolsTab(window, module));
    m_codes = fillTab(window, 3, "CLA", new SubjectCodesTab(window, module));

    m_rules = new SchoolRules(window, module, this);
    // Each callback captures this and reaches the grid through the QPointer, so it must not
    // outlive the area; the rules are deleted first in the destructor.
    m_rules->install([this] { m_schools->DBGridSCU->forgetSelection(); },
                     [this] { m_codes->DBGridCLA->forgetSelection(); });

    connect(window, &Shell::loggedIn, this, [this] { startSession(); });
    connect(window, &Shell::loggedOut, this, [this] { endSession(); });
    connect(window, &Shell::roleApplied, this, [this](bool admin) { applyRole(admin); });
    // Applies the role the window already has, so the tabs match it before any roleApplied signal
    // arrives.
    applyRole(window->isAdmin());
}

SchoolsArea::~SchoolsArea()
{
    // The tabs belong to the window but work for this area: they go with it.
    delete m_rules;
    // data() yields the raw pointer; if the window already destroyed the tab it is null, and
    // deleting null does nothing.
    delete m_schools.data();
    delete m_codes.data();
}

SchoolsTab* SchoolsArea::schools() const
{
    return m_schools;
}

SubjectCodesTab* SchoolsArea::subjectCodes() const
{
    return m_codes;
}

void SchoolsArea::ContaScuole()
{
    m_schools->ContaScuole();
}

void SchoolsArea::ContaClassi()
{
    m_codes->ContaClassi();
}

void SchoolsArea::startSession()
{
    m_schools->startSession();
    m_codes->startSession();
}

void SchoolsArea::endSession()
{
    m_schools->endSession();
    m_codes->endSession();
}

void SchoolsArea::applyRole(bool administrator)
{
    m_schools->applyRole(administrator);
    m_codes->applyRole(administrator);
}
