/*
 * Exercises the panel that edits LISTEDES, a table whose rows each hold eight list names and a
 * DATA timestamp. The fixture data holds two rows, an older one and a newest one. The helpers
 * currentListNames, listName and newestListRow always work from the newest row. The panel edits
 * only that row and shows older ones read-only. The first keystroke on an empty table inserts a
 * row. Changes are allowed only while the predicate given at construction answers true.
 */
#include "PanelTestSupport.h"

#include "app/ListNamesPanel.h"
#include "data/DatasetModel.h"
#include "ui/ScopedResponder.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class ListNamesPanelTest : public PanelDatabaseTest {
protected:
    void SetUp() override
    {
        PanelDatabaseTest::SetUp();
        // The lambda reads the member `admin` on every call, so a test can turn the role off after
        // the panel is built.
        panel = std::make_unique<ListNamesPanel>(*module, [this] { return admin; });
        panel->show();
        lists().open();
    }

    void TearDown() override
    {
        panel.reset();
        PanelDatabaseTest::TearDown();
    }

    Dataset& lists() { return *module->LISTEDES; }
    QLineEdit* name(int k) { return panel->findChild<QLineEdit*>(QStringLiteral("L%1DES").arg(k)); }
    QToolButton* nav(const char* n)
    {
        return panel->findChild<QWidget*>(QStringLiteral("DBNavigatorLISTEDES"))->findChild<QToolButton*>(QLatin1String(n));
    }
    QTableView* grid() { return panel->findChild<QTableView*>(QStringLiteral("DBGridLISTEDES")); }
    int rows() { return countOf(QStringLiteral("SELECT COUNT(*) FROM LISTEDES")); }

    bool admin = true;
    std::unique_ptr<ListNamesPanel> panel;
};

TEST_F(ListNamesPanelTest, NamesComeFromTheNewestRow)
{
    // Names left empty stay empty here. listName alone supplies "LISTA n" for them.
    const QStringList expected{"Docenti", "", "Consiglio", "Precari", "Pensionati", "Personale ATA", "", "Newsletter"};
    // Wherever the dataset stands and however it is ordered.
    lists().first();
    EXPECT_EQ(currentListNames(lists()), expected);
    // Sorting by L1DES must not change which row counts as newest.
    lists().setSortFields({QStringLiteral("L1DES")});
    EXPECT_EQ(currentListNames(lists()), expected);
    lists().setSortFields({});

    EXPECT_EQ(listName(lists(), 1), QStringLiteral("Docenti"));
    EXPECT_EQ(listName(lists(), 2), QStringLiteral("LISTA 2"));
    EXPECT_EQ(listName(lists(), 7), QStringLiteral("LISTA 7"));
    // A name of only spaces counts as missing.
    EXPECT_EQ(listName(QStringList{"  "}, 1), QStringLiteral("LISTA 1"));

    lists().close();
    // QStringList(8) is eight empty strings: a closed dataset gives no names, and listName falls
    // back to "LISTA n".
    EXPECT_EQ(currentListNames(lists()), QStringList(8));
    EXPECT_EQ(listName(lists(), 8), QStringLiteral("LISTA 8"));
}

TEST_F(ListNamesPanelTest, SectionEditsTheNewestRowAndPostsIt)
{
    // Opening puts the section on the newest row.
    EXPECT_EQ(lists().recNo(), newestListRow(lists()));
    EXPECT_EQ(name(1)->text(), QStringLiteral("Docenti"));
    EXPECT_FALSE(name(1)->isReadOnly());

    name(2)->setFocus();
    // Typing puts the dataset in Edit. Posting writes only the newest row, and the older row's
    // L1DES stays as it was.
    QTest::keyClicks(name(2), QStringLiteral("Direttivo 2"));
    EXPECT_EQ(lists().state(), Dataset::State::Edit);
    nav("navPost")->click();
    EXPECT_EQ(lists().state(), Dataset::State::Browse);
    EXPECT_EQ(readBack(QStringLiteral("SELECT L2DES FROM LISTEDES WHERE DATA = '2025-09-01 09:30:00'")).toString(),
              QStringLiteral("Direttivo 2"));
    EXPECT_EQ(readBack(QStringLiteral("SELECT L1DES FROM LISTEDES WHERE DATA = '2024-01-10 10:00:00'")).toString(),
              QStringLiteral("Lista docenti"));

    // An older set picked in the grid is shown, not edited.
    grid()->selectRow(0);
    EXPECT_EQ(lists().recNo(), 0);
    EXPECT_EQ(name(1)->text(), QStringLiteral("Lista docenti"));
    EXPECT_TRUE(name(1)->isReadOnly());
    nav("navRefresh")->click();
    EXPECT_EQ(lists().recNo(), newestListRow(lists()));
    EXPECT_FALSE(name(1)->isReadOnly());
}

// On an empty table, the first keystroke inserts a row stamped with the current time before any
// name is written. Posting then updates that same row, found by its timestamp, so the count stays
// at one.
TEST_F(ListNamesPanelTest, FirstKeystrokeOnAnEmptyTableCreatesTheRow)
{
    module->FQ(QStringLiteral("DELETE FROM LISTEDES"));
    lists().close();
    lists().open();
    ASSERT_TRUE(lists().isEmpty());
    // One second of slack on each side of the moment of typing.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    name(3)->setFocus();
    QTest::keyClicks(name(3), QStringLiteral("Precari"));
    EXPECT_EQ(rows(), 1) << "the row is written before any name";
    const QDateTime stamp = readBack(QStringLiteral("SELECT DATA FROM LISTEDES")).toDateTime();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(name(3)->text(), QStringLiteral("Precari"));

    // Posting the names updates that row through its timestamp key.
    nav("navPost")->click();
    EXPECT_EQ(readBack(QStringLiteral("SELECT L3DES FROM LISTEDES")).toString(), QStringLiteral("Precari"));
    EXPECT_EQ(lists().recordCount(), 1);
    EXPECT_EQ(panel->findChild<QDateTimeEdit*>(QStringLiteral("dtpDataListeDes"))->dateTime(), stamp);
}

TEST_F(ListNamesPanelTest, RefreshAfterRowsWereDeletedElsewhere)
{
    // `other` is a second connection to the same database, used like another workstation.
    QSqlQuery q(QSqlDatabase::database(other));
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM LISTEDES")));
    nav("navRefresh")->click();
    EXPECT_TRUE(lists().isEmpty());
    EXPECT_TRUE(name(1)->text().isEmpty());
    // Even with no row left, the field stays editable, because typing is what creates the first
    // row.
    EXPECT_FALSE(name(1)->isReadOnly()) << "typing creates the first row";
}

TEST_F(ListNamesPanelTest, CtrlDelDeletesThePickedRowAfterTheQuestion)
{
    ScopedResponder r;
    grid()->selectRow(0);
    // With No, the question is asked but both rows stay. Yes then deletes the picked row 0, the
    // older one, and the newest row's names remain shown.
    r.answerNo();
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(r.boxes().size(), 1);
    EXPECT_EQ(r.last().text, QStringLiteral("Eliminare la descrizione delle liste selezionata?"));
    EXPECT_EQ(r.last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: conferma eliminazione descrizione liste"));
    EXPECT_EQ(r.last().flags, 36);
    EXPECT_EQ(rows(), 2);

    r.answerYes();
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(readBack(QStringLiteral("SELECT L1DES FROM LISTEDES")).toString(), QStringLiteral("Docenti"));
    EXPECT_EQ(name(1)->text(), QStringLiteral("Docenti"));
}

TEST_F(ListNamesPanelTest, CollaboratorChangesNothing)
{
    ScopedResponder r;
    // Any question gets Yes. Nothing changes anyway, so it is the role check that stops each
    // command, not the answer.
    r.setDefaultAnswer(QMessageBox::Yes);
    admin = false;
    QTest::keyClicks(name(1), QStringLiteral("x"));
    nav("navPost")->click();
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    nav("navCancel")->click();
    EXPECT_EQ(readBack(QStringLiteral("SELECT L1DES FROM LISTEDES WHERE DATA = '2025-09-01 09:30:00'")).toString(),
              QStringLiteral("Docenti"));
    EXPECT_EQ(rows(), 2);

    module->FQ(QStringLiteral("DELETE FROM LISTEDES"));
    lists().close();
    lists().open();
    r.clear();
    // On an empty table a collaborator's keystroke creates no row and leaves the field empty. It
    // only shows the "riservata agli amministratori" box.
    QTest::keyClicks(name(1), QStringLiteral("y"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(name(1)->text().isEmpty());
    ASSERT_FALSE(r.boxes().isEmpty());
    EXPECT_EQ(r.last().text, QStringLiteral("Operazione riservata agli amministratori."));
}

} // namespace
