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

TabFrames::TabFrames(TfMain* window, Tdm*, QObject* parent) : QObject(parent), m_window(window)
{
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

    connect(window, &TfMain::loggedOut, this, &TabFrames::resetImportTab);
}

void TabFrames::resetImportTab()
{
    MemoAggiorna->clear();
    bGestioneGrid->setEnabled(false);
    LabelCurRow->setText(QStringLiteral("0"));
    LabelRowCount->setText(QStringLiteral("0"));
    LabelMemoCount->setText(QStringLiteral("..."));
}
