/*
 * Builds the import tab into the window page at index 7 and, given an export button, the member
 * exports menu; the tab is reset at each logout.
 */
#include "importexport/ImportExportArea.h"

#include "app/Shell.h"
#include "importexport/ExportsMenu.h"
#include "importexport/ImportTab.h"

#include <QVBoxLayout>

ImportExportArea::ImportExportArea(Shell* window, Tdm* module, MemberList* members, QToolButton* exportButton,
                                   QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ImportExportArea"));

    QWidget* page = window->tab(7);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tab = new ImportTab(window, module, members, page);
    layout->addWidget(m_tab);
    connect(window, &Shell::loggedOut, m_tab, &ImportTab::reset);

    if (exportButton)
        m_exports = new ExportsMenu(window, module, exportButton, this);
}

// m_tab is a QPointer: if the page already destroyed the tab it reads null and the delete does
// nothing.
ImportExportArea::~ImportExportArea()
{
    // Tab 8 belongs to the window but works for this area: it goes with it.
    delete m_tab.data();
}

ImportTab* ImportExportArea::tab() const
{
    return m_tab;
}
