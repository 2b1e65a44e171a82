// Sub-tabs 5 and 6 in the running program: the lists of one poll or all,
// their counters, the delete of the selected rows and the masked passwords.
#include "PollsFixture.h"

#include "ui/ValueMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using PollLogsTest = PollsFixture;

// 300 rows more for poll 3 in the voters and in the archive log.
const QString kManyRows = QStringLiteral(
    "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
    "WHILE (i < 300) DO BEGIN "
    "INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, PSW, DATA) "
    "VALUES (:i + 1000, 3, 'VOTANTE', 'N' || :i, 'u' || :i, 'p' || :i, DATEADD(:i MINUTE TO TIMESTAMP '2026-05-20 08:00:00')); "
    "INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, DATA, TOTACC) "
    "VALUES (:i + 1000, 3, 'LETTORE', 'N' || :i, TIMESTAMP '2026-06-10 10:00:00', 1); "
    "i = i + 1; END END");

TEST_F(PollLogsTest, CountersFollowTheListShownAlsoAbove255Rows)
{
    module->FQ(kManyRows);
    struct Case {
        PollLogPage* page;
        int tab;
        int all;
    } cases[] = {{&voters(), 4, 307}, {&archiveLog(), 5, 304}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The rows the session loaded, counted before the sub-tab shows them.
        EXPECT_EQ(c.page->counter->text(), QString::number(c.page->dataset()->recordCount()));
        showSubTab(c.tab);   // the default list: every poll, newest first
        EXPECT_EQ(c.page->counter->text(), QString::number(c.all));
        EXPECT_EQ(c.page->dataset()->recNo(), 0);
        choose(c.page->picker, QStringLiteral("Assemblea di fine anno"));
        EXPECT_EQ(c.page->counter->text(), QStringLiteral("300"));
        EXPECT_EQ(c.page->dataset()->recNo(), 0);
        choose(c.page->picker, QStringLiteral("Contratto integrativo: priorità"));
        EXPECT_EQ(c.page->counter->text(), QStringLiteral("3"));
        choose(c.page->picker, QStringLiteral("TUTTI"));
        EXPECT_EQ(c.page->counter->text(), QString::number(c.all));
        // Ordered by poll, surname, first name and date.
        EXPECT_EQ(c.page->dataset()->valueAt(0, QStringLiteral("ID_POLL")).toInt(), 1);
        // Showing the sub-tab again reads the same statement again.
        choose(c.page->picker, QStringLiteral("Mobilità 2025/26"));
        module->FQ(QStringLiteral("DELETE FROM %1 WHERE ID_POLL = 1 AND COGN = 'ROSSI'")
                       .arg(c.tab == 4 ? QStringLiteral("POLLUSER") : QStringLiteral("POLLLOG")));
        showSubTab(0);
        showSubTab(c.tab);
        EXPECT_EQ(c.page->counter->text(), c.tab == 4 ? QStringLiteral("3") : QStringLiteral("1"));
    }
}

// The all-polls entry cannot be taken for a poll titled "TUTTI": it comes
// first, in italics and set apart, and each entry carries its own key.
TEST_F(PollLogsTest, TheAllPollsEntryIsSetApartFromAPollTitledTutti)
{
    module->FQ(QStringLiteral("UPDATE POLL SET TIT = 'TUTTI' WHERE ID = 2"));
    showSubTab(4);
    polls().refresh();
    ValueMenu* menu = voters().picker->cbSelPollByTitleClick();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[0]->data().toLongLong(), PollPicker::kAll);
    EXPECT_TRUE(actions[0]->font().italic());
    EXPECT_TRUE(actions[1]->isSeparator());
    QList<QAction*> titled;
    for (QAction* a : actions.mid(2))
        if (a->text() == QLatin1String("TUTTI"))
            titled << a;
    ASSERT_EQ(titled.size(), 1);
    EXPECT_EQ(titled[0]->data().toLongLong(), 2);
    EXPECT_FALSE(titled[0]->font().italic());
    // Choosing the poll shows its rows, not every poll's.
    titled[0]->trigger();
    for (int r = 0; r < voters().dataset()->recordCount(); ++r)
        EXPECT_EQ(voters().dataset()->valueAt(r, QStringLiteral("ID_POLL")).toInt(), 2);
    menu->close();
}

TEST_F(PollLogsTest, DeletingSelectedRowsTakesExactlyThoseRows)
{
    showSubTab(4);
    choose(voters().picker, QStringLiteral("TUTTI"));
    PollLogPage& v = voters();
    // Nothing selected: the warning; "No": nothing.
    v.deleteButton->click();
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Seleziona almeno un votante")});
    auto rossiInPollOne = [](const Dataset& d, int r) {
        return d.valueAt(r, QStringLiteral("ID_USER")).toInt() == 1 && d.valueAt(r, QStringLiteral("ID_POLL")).toInt() == 1;
    };
    selectWhere(v.grid, rossiInPollOne);
    ASSERT_EQ(v.grid->selectedRows().size(), 1);
    responder->answerNo();
    v.deleteButton->click();
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER")), 7);

    // The same member's row in poll 2 stays, and so do the votes and counts
    // the web site wrote.
    responder->answerYes();
    v.deleteButton->click();
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER WHERE ID_USER = 1")), 1);
    EXPECT_EQ(storedInt(QStringLiteral("SELECT ID_POLL FROM POLLUSER WHERE ID_USER = 1")), 2);
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLVOTI WHERE ID_ISC = 1")), 3);
    EXPECT_EQ(storedInt(QStringLiteral("SELECT TOTVOTI FROM POLL WHERE ID = 1")), 4);
    EXPECT_EQ(v.counter->text(), QStringLiteral("6"));
    EXPECT_TRUE(v.grid->selectedRows().isEmpty());

    // Several rows of several polls at once; the archive log alike.
    selectWhere(v.grid, [](const Dataset& d, int r) { return d.valueAt(r, QStringLiteral("ID_USER")).toInt() == 2; });
    ASSERT_EQ(v.grid->selectedRows().size(), 2);
    responder->answerYes();
    v.deleteButton->click();
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER")), 4);

    showSubTab(5);
    selectIds(archiveLog().grid, QStringLiteral("ID_LOG"), {1, 4});
    responder->answerYes();
    archiveLog().deleteButton->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Sicuro di voler cancellare i log selezionati?"));
    EXPECT_EQ(storedText(QStringLiteral("SELECT LIST(ID_LOG) FROM (SELECT ID_LOG FROM POLLLOG ORDER BY ID_LOG)")),
              QStringLiteral("2,3"));
    EXPECT_EQ(archiveLog().counter->text(), QStringLiteral("2"));
}

TEST_F(PollLogsTest, PasswordsAreMaskedUnlessAnAdministratorAsks)
{
    showSubTab(4);
    for (PollLogPage* page : {&voters(), &archiveLog()}) {
        QAbstractItemModel* m = page->grid->model();
        const int psw = page->grid->datasetModel()->columnOfField(QStringLiteral("PSW"));
        const QString clear = page->dataset()->valueAt(0, QStringLiteral("PSW")).toString();
        ASSERT_FALSE(clear.isEmpty());
        EXPECT_EQ(m->index(0, psw).data().toString(), QStringLiteral("********"));
        EXPECT_TRUE(page->showPasswords->isVisibleTo(page));
        page->showPasswords->setChecked(true);
        EXPECT_EQ(m->index(0, psw).data().toString(), clear);
        // A collaborator sees them masked again and has no way to show them.
        window->bCloseConn->click();
        loginCollaborator();
        EXPECT_EQ(m->index(0, psw).data().toString(), QStringLiteral("********"));
        EXPECT_FALSE(page->showPasswords->isVisibleTo(page));
        EXPECT_FALSE(page->deleteButton->isVisibleTo(page));
        window->bCloseConn->click();
        login();
    }
}

} // namespace
