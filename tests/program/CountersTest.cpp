// The counters beside the lists always give the number of rows the grid
// shows, whichever command changed the rows: a search, the navigator's
// refresh, a row added or deleted while a search is on.
#include "WholeProgramFixture.h"

#include "support/TextPrinting.h"

#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "ui/DataGrid.h"
#include "ui/DbNavigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace {

class CountersTest : public WholeProgramFixture {
protected:
    // Members whose surname begins with `text` (typed on the search bar).
    void searchSurnames(const QString& text)
    {
        MemberSearchBar& bar = *program().members()->searchBar();
        bar.cbCercaIscrittoDropDown();
        const int at = bar.cbCercaIscritto->findData(QStringLiteral("COGN"));
        ASSERT_GE(at, 0);
        bar.cbCercaIscritto->setCurrentIndex(at);
        bar.cbCercaIscrittoClick(at);
        bar.eCercaIscritto->setText(text);
        bar.eCercaIscrittoKeyUp();
    }
};

TEST_F(CountersTest, EachCounterMatchesTheRowsShownAfterTheCommandsThatChangeThem)
{
    login();
    struct Case {
        const char* title;
        const char* counter;
        const char* grid;
        Dataset* rows;
        std::function<void()> before;   // the search in force, or another workstation's change
        std::function<void()> command;
        int shownBefore;
        int shownAfter;
    } cases[] = {
        {"schools: the navigator's refresh after a school added elsewhere", "LabelNumScuole", "DBGridSCU", module->SCU,
         [&] {
             window->PageControl->setCurrentIndex(2);
             module->FQ(QStringLiteral("INSERT INTO SCU (ID, COD, NOME) VALUES (90, 'C', 'IC NUOVO')"));
         },
         [&] { find<DbNavigator>("NavScuAdm")->click(DbNavigator::Refresh); }, 6, 7},
        {"members: a delete under a search", "LabelNumIscritti", "DBGridISC", module->ISC,
         [&] { searchSurnames(QStringLiteral("ROS")); },
         [&] {
             responder->answerYes();
             find<DbNavigator>("NavIscAdm")->click(DbNavigator::Delete);
         },
         2, 1},
        {"members: a member added during a search", "LabelNumIscritti", "DBGridISC", module->ISC,
         [&] { searchSurnames(QStringLiteral("ros")); },
         [&] { find<DbNavigator>("NavIscAdm")->click(DbNavigator::Insert); }, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* counter = find<QLabel>(c.counter);
        auto* grid = find<DataGrid>(c.grid);
        ASSERT_TRUE(counter && grid);
        c.before();
        ASSERT_EQ(c.rows->recordCount(), c.shownBefore);
        EXPECT_EQ(counter->text(), QString::number(c.shownBefore));
        c.command();
        ASSERT_EQ(c.rows->recordCount(), c.shownAfter);
        EXPECT_EQ(grid->model()->rowCount(), c.shownAfter);
        EXPECT_EQ(counter->text(), QString::number(c.shownAfter));
    }
}

} // namespace
