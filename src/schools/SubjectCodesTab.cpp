/*
 * Builds the subject-codes tab, which stacks a ListTabBar, a bold header, a caption line, three
 * edits bound to the CLA dataset through a DataMapper, and the grid that takes the spare height.
 * applyRole switches the bar's controls and makes the edits read-only for collaborators.
 * startSession sets the typing limits of the edits and refreshes the counter.
 */
#include "schools/SubjectCodesTab.h"

#include "app/Shell.h"
#include "ui/DataGrid.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "schools/ListTabBar.h"
#include "schools/SchoolQueries.h"
#include "ui/DbNavigator.h"
#include "ui/FocusColours.h"
#include "ui/GridRoutines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SubjectCodesTab::SubjectCodesTab(Shell* window, Tdm* module, QWidget* parent)
    : QWidget(parent), m_dm(module)
{
    setObjectName(QStringLiteral("PanelClassi"));
    DBGridCLA = ListTabBar::makeGrid(QStringLiteral("DBGridCLA"), module->dsCLA, SchoolQueries::subjectCodeColumns(), this);
    bar = new ListTabBar(DBGridCLA,
                         {"bAutosizeDBGridCLA", "NavClaAdm", "NavClaCol", "cbCercaCLA", "eCercaCLA",
                          "bAzzeraCercaClassi", "LabelNumClassi"},
                         SchoolQueries::subjectCodeSearchFields(),
                         {QString(), 0, QStringLiteral("Numero di classi di concorso visualizzate in tabella")}, this);
    bAutosizeDBGridCLA = bar->fitButton;
    NavClaAdm = bar->adminNavigator;
    NavClaAdm->setChangeCheck([w = window] { w->requireAdmin(); });   // refused to collaborators all the same
    NavClaCol = bar->browseNavigator;
    cbCercaCLA = bar->fieldList;
    eCercaCLA = bar->searchText;
    bAzzeraCercaClassi = bar->resetButton;
    LabelNumClassi = bar->counter;

    auto* header = new QLabel(QStringLiteral(" 4.1 Classi di concorso SIDI"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    auto* captions = new QLabel(QStringLiteral(" Cod. SIDI    Grado  Denominazione"), this);

    m_mapper = new DataMapper(module->CLA, this);
    auto* edits = new QHBoxLayout;
    // Each tuple holds where to store the edit, the name used both as its object name and as its
    // field, and a design width. A width of 0 means no maximum width and stretch 1, so DEN fills
    // the rest of the row.
    for (auto [edit, name, width] : {std::tuple{&SIDI, "SIDI", 60}, std::tuple{&GRA, "GRA", 46}, std::tuple{&DEN, "DEN", 0}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(QLatin1String(name));
        if (width > 0)
            (*edit)->setMaximumWidth(UiRoutines::designWidth(*edit, width));
        m_mapper->bind(*edit, QLatin1String(name));
        UiRoutines::installFocusColours(*edit, false);
        edits->addWidget(*edit, width > 0 ? 0 : 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(header);
    layout->addWidget(captions);
    layout->addLayout(edits);
    layout->addWidget(DBGridCLA, 1);
    // Starts read-only until the area applies the window's role.
    applyRole(false);
}

void SubjectCodesTab::ContaClassi()
{
    bar->count();
}

void SubjectCodesTab::applyRole(bool administrator)
{
    bar->applyRole(administrator);
    // A collaborator cannot save, so cannot type either: a move to another
    // row would otherwise write what was typed.
    for (QLineEdit* e : {SIDI, GRA, DEN})
        e->setReadOnly(!administrator);
}

void SubjectCodesTab::startSession()
{
    // Set at each login for the three edits, followed by a fresh count of the codes.
    ListTabBar::setTypingLimits(*m_mapper, {SIDI, GRA, DEN});
    ContaClassi();
}

void SubjectCodesTab::endSession()
{
    bar->endSession();
}
