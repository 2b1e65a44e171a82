/*
 * Builds, inside the window's tabs 3, 4 and 6, the grids over the data module's datasets, the
 * navigators, and the panels and buttons that the role governs, and keeps each in a public member
 * under its form name. The constructor lays out each tab in turn. It then connects applyRole to
 * the window's roleApplied signal and calls it once, so the controls match the role already in
 * force. grid() ties each grid to its dataset in both directions. navigator() makes every change
 * command pass the window's administrator check. applyRole shows administrators the full
 * navigators and buttons, shows collaborators the browse-only navigators, and enables panel
 * contents only for administrators.
 */
#include "app/TabFrames.h"
#include "app/TfMain.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Tdm.h"
#include "ui/DbNavigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A read-only grid that selects whole rows, kept in step with the dataset behind `model` by the
// two connections below.
QTableView* grid(const char* name, DatasetModel* model, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    Dataset* ds = model->dataset();
    // The grid follows the dataset's current row and moves it on a click.
    QObject::connect(ds, &Dataset::currentChanged, g, [g](int row) {
        // The range test skips rows the model does not have, such as -1 on an empty dataset. The
        // equality test leaves a matching index alone. The column kept is the current one, or 0
        // when there is none: std::max(0, -1) gives 0.
        if (row >= 0 && row < g->model()->rowCount() && g->currentIndex().row() != row)
            g->setCurrentIndex(g->model()->index(row, std::max(0, g->currentIndex().column())));
    });
    QObject::connect(g, &QTableView::clicked, ds, [ds](const QModelIndex& i) {
        // A click moves the dataset only while it is open and no row is being edited, so a click
        // on another row never leaves an unsaved edit behind.
        if (ds->isActive() && !ds->isEditing())
            ds->moveTo(i.row());
    });
    return g;
}

DbNavigator* navigator(const char* name, Dataset* ds, const DbNavigator::Buttons& buttons, QWidget* parent)
{
    // The change check reaches the window through the global fMain, which must point to it by the
    // time a change is tried. For a non-administrator, requireAdmin warns and throws Abort, which
    // stops the change.
    auto* n = new DbNavigator(ds, buttons, parent);
    n->setObjectName(QLatin1String(name));
    // Hidden from collaborators, and refused to them all the same.
    n->setChangeCheck([] { fMain->requireAdmin(); });
    return n;
}

// An empty named container; areas put their controls in it, and applyRole enables or disables its
// direct children.
QWidget* panel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    return p;
}

} // namespace

TabFrames::TabFrames(TfMain* window, Tdm* module, QObject* parent) : QObject(parent), m_window(window)
{
    // Tab 3: schools.
    {
        // Tabs are counted from 0, so index 2 is tab 3. The property names the dataset whose
        // bookmark the window's currentRowKey returns for this tab.
        QWidget* tab = window->tab(2);
        tab->setProperty(TfMain::kRowDatasetProperty, QStringLiteral("SCU"));
        auto* layout = new QVBoxLayout(tab);
        auto* bar = new QHBoxLayout;
        // Both navigators work on the same dataset and sit side by side; applyRole shows exactly
        // one of them.
        NavScuAdm = navigator("NavScuAdm", module->SCU, DbNavigator::allButtons(), tab);
        NavScuCol = navigator("NavScuCol", module->SCU, DbNavigator::browseButtons(), tab);
        bar->addWidget(NavScuAdm);
        bar->addWidget(NavScuCol);
        bar->addStretch();
        layout->addLayout(bar);
        // The grid lives inside PanelScuole, so applyRole can disable every direct child of the
        // panel except the grid itself.
        PanelScuole = panel("PanelScuole", tab);
        auto* inner = new QVBoxLayout(PanelScuole);
        inner->setContentsMargins(0, 0, 0, 0);
        DBGridSCU = grid("DBGridSCU", module->dsSCU, PanelScuole);
        inner->addWidget(DBGridSCU);
        layout->addWidget(PanelScuole);
    }
    // Tab 4: subject codes.
    {
        QWidget* tab = window->tab(3);
        tab->setProperty(TfMain::kRowDatasetProperty, QStringLiteral("CLA"));
        auto* layout = new QVBoxLayout(tab);
        auto* bar = new QHBoxLayout;
        NavClaAdm = navigator("NavClaAdm", module->CLA, DbNavigator::allButtons(), tab);
        NavClaCol = navigator("NavClaCol", module->CLA, DbNavigator::browseButtons(), tab);
        bar->addWidget(NavClaAdm);
        bar->addWidget(NavClaCol);
        bar->addStretch();
        layout->addLayout(bar);
        // This grid sits directly in the tab, outside any panel, so applyRole never disables it.
        DBGridCLA = grid("DBGridCLA", module->dsCLA, tab);
        layout->addWidget(DBGridCLA);
    }
    // Tab 6: polls, six sub-tabs.
    {
        // Tab 6 sets no row dataset property, so currentRowKey gives an empty value for it.
        QWidget* tab = window->tab(5);
        auto* layout = new QVBoxLayout(tab);
        PageControlPOLL = new QTabWidget(tab);
        PageControlPOLL->setObjectName(QStringLiteral("PageControlPOLL"));
        layout->addWidget(PageControlPOLL);
        const QStringList captions{QStringLiteral("1. Crea/modifica"),          QStringLiteral("2. Risposte e voti ottenuti"),
                                   QStringLiteral("3. Risposte e grado scol."), QStringLiteral("4. Grafici dei voti ottenuti"),
                                   QStringLiteral("5. Log votanti"),            QStringLiteral("6. Log archivio sondaggi")};
        QList<QWidget*> pages;
        // Six pages named TabPOLL1 to TabPOLL6. Pages 3 and 4 (indexes 2 and 3) get nothing here.
        for (int i = 0; i < captions.size(); ++i) {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("TabPOLL%1").arg(i + 1));
            PageControlPOLL->addTab(page, captions[i]);
            pages << page;
        }
        auto* first = new QVBoxLayout(pages[0]);
        // First page: navigator on the left, three panels, then the grid with stretch 1, which
        // takes the height that is left.
        DBNavigatorPOLL = navigator("DBNavigatorPOLL", module->POLL, DbNavigator::allButtons(), pages[0]);
        first->addWidget(DBNavigatorPOLL, 0, Qt::AlignLeft);
        PanelPOLL1 = panel("PanelPOLL1", pages[0]);
        PanelPOLL2 = panel("PanelPOLL2", pages[0]);
        PanelPOLL3 = panel("PanelPOLL3", pages[0]);
        first->addWidget(PanelPOLL1);
        first->addWidget(PanelPOLL2);
        first->addWidget(PanelPOLL3);
        first->addWidget(grid("DBGridPOLL", module->dsPOLL, pages[0]), 1);

        auto* second = new QVBoxLayout(pages[1]);
        DBNavigatorPOLLRIS = navigator("DBNavigatorPOLLRIS", module->POLLRIS, DbNavigator::allButtons(), pages[1]);
        second->addWidget(DBNavigatorPOLLRIS, 0, Qt::AlignLeft);
        PanelPOLLRIS = panel("PanelPOLLRIS", pages[1]);
        second->addWidget(PanelPOLLRIS);
        second->addWidget(grid("DBGridPOLLRIS", module->dsPOLLRIS, pages[1]), 1);

        // Pages 5 and 6 each get an administrator-only delete button above their log grid.
        auto* fifth = new QVBoxLayout(pages[4]);
        bCancellaVotantiSel = new QPushButton(QStringLiteral("Elimina votanti selezionati"), pages[4]);
        bCancellaVotantiSel->setObjectName(QStringLiteral("bCancellaVotantiSel"));
        fifth->addWidget(bCancellaVotantiSel, 0, Qt::AlignLeft);
        fifth->addWidget(grid("DBGridPOLLUSER", module->dsPOLLUSER, pages[4]), 1);

        auto* sixth = new QVBoxLayout(pages[5]);
        bCancellaLogSel = new QPushButton(QStringLiteral("Elimina log selezionati"), pages[5]);
        bCancellaLogSel->setObjectName(QStringLiteral("bCancellaLogSel"));
        sixth->addWidget(bCancellaLogSel, 0, Qt::AlignLeft);
        sixth->addWidget(grid("DBGridPOLLLOG", module->dsPOLLLOG, pages[5]), 1);
    }
    // Connecting first and applying once means both the current role and every later change reach
    // these controls.
    connect(window, &TfMain::roleApplied, this, &TabFrames::applyRole);
    applyRole(window->isAdmin());
}

void TabFrames::applyRole(bool administrator)
{
    // Schools: a collaborator browses the grid and nothing else.
    for (QWidget* w : PanelScuole->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(administrator || w == DBGridSCU);
    NavScuAdm->setVisible(administrator);
    NavScuCol->setVisible(!administrator);
    NavClaAdm->setVisible(administrator);
    NavClaCol->setVisible(!administrator);
    // The poll navigators and the two delete buttons are hidden from collaborators, not just
    // disabled.
    for (QWidget* w : {static_cast<QWidget*>(DBNavigatorPOLL), static_cast<QWidget*>(DBNavigatorPOLLRIS),
                       static_cast<QWidget*>(bCancellaVotantiSel), static_cast<QWidget*>(bCancellaLogSel)})
        w->setVisible(administrator);
    // Panel contents stay visible but are disabled for collaborators.
    for (QWidget* p : {PanelPOLL1, PanelPOLL2, PanelPOLL3, PanelPOLLRIS})
        for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setEnabled(administrator);
}
