#include "importexport/ImportExportArea.h"

#include "app/TfMain.h"
#include "importexport/ExportsMenu.h"
#include "importexport/ImportTab.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"

#include <QVBoxLayout>

namespace {
ImportExportArea* g_instance = nullptr;
}

ImportExportArea::ImportExportArea(TfMain* window, Tdm* module, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ImportExportArea"));
    g_instance = this;

    QWidget* page = window->tab(7);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tab = new ImportTab(window, module, page);
    layout->addWidget(m_tab);
    connect(window, &TfMain::loggedOut, m_tab, &ImportTab::reset);

    if (MembersArea* members = MembersArea::instance())
        m_exports = new ExportsMenu(window, module, members->table()->bEsporta, this);
}

ImportExportArea::~ImportExportArea()
{
    // Tab 8 belongs to the window but works for this area: it goes with it.
    delete m_tab.data();
    if (g_instance == this)
        g_instance = nullptr;
}

ImportExportArea* ImportExportArea::instance()
{
    return g_instance;
}

ImportTab* ImportExportArea::tab() const
{
    return m_tab;
}
