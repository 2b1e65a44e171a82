#include "app/TabFrames.h"
#include "app/TfMain.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Tdm.h"
#include "ui/DbNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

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
        if (row >= 0 && row < g->model()->rowCount() && g->currentIndex().row() != row)
            g->setCurrentIndex(g->model()->index(row, std::max(0, g->currentIndex().column())));
    });
    QObject::connect(g, &QTableView::clicked, ds, [ds](const QModelIndex& i) {
        if (ds->isActive() && !ds->isEditing())
            ds->moveTo(i.row());
    });
    return g;
}

DbNavigator* navigator(const char* name, Dataset* ds, const DbNavigator::Buttons& buttons, QWidget* parent)
{
    auto* n = new DbNavigator(ds, buttons, parent);
    n->setObjectName(QLatin1String(name));
    // Hidden from collaborators, and refused to them all the same.
    n->setChangeCheck([] { fMain->requireAdmin(); });
    return n;
}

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
        QWidget* tab = window->tab(2);
        tab->setProperty(TfMain::kRowDatasetProperty, QStringLiteral("SCU"));
        auto* layout = new QVBoxLayout(tab);
        auto* bar = new QHBoxLayout;
        NavScuAdm = navigator("NavScuAdm", module->SCU, DbNavigator::allButtons(), tab);
        NavScuCol = navigator("NavScuCol", module->SCU, DbNavigator::browseButtons(), tab);
        bar->addWidget(NavScuAdm);
        bar->addWidget(NavScuCol);
        bar->addStretch();
        layout->addLayout(bar);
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
        DBGridCLA = grid("DBGridCLA", module->dsCLA, tab);
        layout->addWidget(DBGridCLA);
    }
    // Tab 8: import.
    {
        QWidget* tab = window->tab(7);
        auto* layout = new QVBoxLayout(tab);
        auto* bar = new QHBoxLayout;
        bGestioneGrid = new QPushButton(QStringLiteral("Importa"), tab);
        bGestioneGrid->setObjectName(QStringLiteral("bGestioneGrid"));
        LabelCurRow = new QLabel(tab);
        LabelCurRow->setObjectName(QStringLiteral("LabelCurRow"));
        LabelRowCount = new QLabel(tab);
        LabelRowCount->setObjectName(QStringLiteral("LabelRowCount"));
        LabelMemoCount = new QLabel(tab);
        LabelMemoCount->setObjectName(QStringLiteral("LabelMemoCount"));
        bar->addWidget(bGestioneGrid);
        bar->addWidget(LabelCurRow);
        bar->addWidget(LabelRowCount);
        bar->addWidget(LabelMemoCount);
        bar->addStretch();
        layout->addLayout(bar);
        MemoAggiorna = new QPlainTextEdit(tab);
        MemoAggiorna->setObjectName(QStringLiteral("MemoAggiorna"));
        MemoAggiorna->setReadOnly(true);
        layout->addWidget(MemoAggiorna);
        resetImportTab();
    }

    connect(window, &TfMain::roleApplied, this, &TabFrames::applyRole);
    connect(window, &TfMain::loggedOut, this, &TabFrames::resetImportTab);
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
}

void TabFrames::resetImportTab()
{
    MemoAggiorna->clear();
    bGestioneGrid->setEnabled(false);
    LabelCurRow->setText(QStringLiteral("0"));
    LabelRowCount->setText(QStringLiteral("0"));
    LabelMemoCount->setText(QStringLiteral("..."));
}
