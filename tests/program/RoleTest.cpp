// The role applied to the whole window, tab by tab, as the login leaves it.
#include "WholeProgramFixture.h"

#include "data/Dataset.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Helpers that read the state a role leaves in the window: whether a control is visible within its
// parent, the enabled state of a panel's direct children, and the full layout an administrator
// must see.
class RoleTest : public WholeProgramFixture {
protected:
    // isVisibleTo the parent ignores whether the window itself is shown. It therefore tells only
    // whether the control was hidden, even in tests that never show the window.
    bool shown(const char* name) const { return find(name)->isVisibleTo(find(name)->parentWidget()); }
    // Every control placed directly on the panel is enabled (or, with
    // `except`, every one but that).
    bool panelEnabled(const char* panel, const char* except = nullptr) const
    {
        for (QWidget* w : find(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if ((!except || w->objectName() != QLatin1String(except)) && !w->isEnabled())
                return false;
        return true;
    }
    // The mirror of panelEnabled: every direct child other than except must be disabled. Nested
    // children are not examined.
    bool panelDisabled(const char* panel, const char* except = nullptr) const
    {
        for (QWidget* w : find(panel)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if ((!except || w->objectName() != QLatin1String(except)) && w->isEnabled())
                return false;
        return true;
    }

    // An administrator must see all eight main tabs, the card's page control enabled, the
    // administrator navigators shown and the collaborator ones hidden. The poll navigators and
    // delete buttons must be shown, and closing all connections must be enabled.
    void expectAdministratorWindow()
    {
        for (int tab = 0; tab < 8; ++tab)
            EXPECT_TRUE(window->PageControl->isTabVisible(tab)) << tab;
        EXPECT_TRUE(find("PageControlISC")->isEnabled());
        EXPECT_TRUE(shown("NavIscAdm"));
        EXPECT_FALSE(shown("NavIscCol"));
        EXPECT_TRUE(panelEnabled("PanelScuole"));
        EXPECT_TRUE(shown("NavScuAdm"));
        EXPECT_FALSE(shown("NavScuCol"));
        EXPECT_TRUE(shown("NavClaAdm"));
        EXPECT_FALSE(shown("NavClaCol"));
        for (const char* name : {"DBNavigatorPOLL", "DBNavigatorPOLLRIS", "bCancellaVotantiSel", "bCancellaLogSel"})
            EXPECT_TRUE(shown(name)) << name;
        EXPECT_TRUE(window->CloseAllConn->isEnabled());
    }
};

TEST_F(RoleTest, CollaboratorIsRestrictedTabByTabAndAnAdministratorAfterwardsGetsEverythingBack)
{
    loginCollaborator();
    // Status panel 1 shows the role; "C" is expected after a collaborator login.
    EXPECT_EQ(window->statusText(1), QStringLiteral("C"));
    for (int tab : {0, 1, 2, 3, 5})
        EXPECT_TRUE(window->PageControl->isTabVisible(tab)) << tab;
    for (int tab : {4, 6, 7})
        EXPECT_FALSE(window->PageControl->isTabVisible(tab)) << tab;
    EXPECT_FALSE(find("PageControlISC")->isEnabled());   // the card's page control
    EXPECT_FALSE(shown("NavIscAdm"));
    EXPECT_TRUE(shown("NavIscCol"));
    // The schools grid is the one direct child of the panel left enabled, so a collaborator can
    // still browse the rows.
    EXPECT_TRUE(panelDisabled("PanelScuole", "DBGridSCU"));
    EXPECT_TRUE(find("DBGridSCU")->isEnabled());
    EXPECT_FALSE(shown("NavScuAdm"));
    EXPECT_TRUE(shown("NavScuCol"));
    EXPECT_FALSE(shown("NavClaAdm"));
    EXPECT_TRUE(shown("NavClaCol"));
    for (const char* name : {"DBNavigatorPOLL", "DBNavigatorPOLLRIS", "bCancellaVotantiSel", "bCancellaLogSel"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_FALSE(window->CloseAllConn->isEnabled());

    // Logging out and back in as administrator must undo every restriction, which the helper
    // checks control by control.
    window->bCloseConn->click();
    login();
    expectAdministratorWindow();
}

TEST_F(RoleTest, LogoutClearsTheImportResultsButKeepsThePreviewCounter)
{
    login();
    find<QPlainTextEdit>("MemoAggiorna")->setPlainText(QStringLiteral("riga"));
    find<QLabel>("LabelRowCount")->setText(QStringLiteral("12"));
    find<QLabel>("LabelCurRow")->setText(QStringLiteral("5"));
    find<QLabel>("LabelMemoCount")->setText(QStringLiteral("3"));
    window->bCloseConn->click();
    EXPECT_TRUE(find<QPlainTextEdit>("MemoAggiorna")->toPlainText().isEmpty());
    EXPECT_FALSE(find("bGestioneGrid")->isEnabled());   // no file was loaded
    // The logout leaves the row counter as it was, while it resets the current-row and memo
    // counters to "0" and "...".
    EXPECT_EQ(find<QLabel>("LabelRowCount")->text(), QStringLiteral("12"));
    EXPECT_EQ(find<QLabel>("LabelCurRow")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLabel>("LabelMemoCount")->text(), QStringLiteral("..."));
}

TEST_F(RoleTest, TabGridsShowTheLoadedRows)
{
    login();
    EXPECT_EQ(find<QTableView>("DBGridSCU")->model()->rowCount(), module->SCU->recordCount());
    EXPECT_GT(find<QTableView>("DBGridCLA")->model()->rowCount(), 0);
}

TEST_F(RoleTest, UsersSectionShowsTheLoggedInUserAloneUntilShowAll)
{
    login();
    const int everyone = stored(QStringLiteral("SELECT COUNT(*) FROM UTN")).toInt();
    ASSERT_GT(everyone, 1);
    auto* grid = find<QTableView>("DBGridUTN");
    // Right after login the users grid is filtered down to one row, the logged-in admin, even
    // though the table holds more users.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(module->UTN->text(QStringLiteral("USN")), QStringLiteral("admin"));
    find<QPushButton>("bMostraTuttiUtenti")->click();
    EXPECT_EQ(grid->model()->rowCount(), everyone);
}

} // namespace

namespace {

TEST_F(RoleTest, TabNavigatorsRefuseChangesToCollaboratorsInTheirHandler)
{
    loginCollaborator();
    const int schools = module->SCU->recordCount();
    auto* nav = find<DbNavigator>("NavScuAdm");
    // The administrator navigator is clicked directly, even though it is hidden for a
    // collaborator. Its own handler must refuse both commands: two refusal boxes, no record added
    // or deleted, and no edit left open.
    nav->click(DbNavigator::Insert);
    nav->click(DbNavigator::Delete);
    EXPECT_EQ(responder->boxTexts(), QStringList(2, QStringLiteral("Comando riservato agli amministratori.")));
    EXPECT_EQ(module->SCU->recordCount(), schools);
    EXPECT_FALSE(module->SCU->isEditing());
}

} // namespace
