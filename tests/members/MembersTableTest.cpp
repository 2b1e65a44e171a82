/*
 * Exercises the members grid: the column sets and their widths, how spare width is shared on a
 * shown window, the colour marks and masked password, sorting by a title click, the row label,
 * hiding and showing selected members, the postcode fix and its administrator check, and the
 * double click. Helpers map field names to grid columns and member keys to rows. idsFrom and
 * stored read the database directly, so the test can compare what the grid shows with what is
 * stored. Rows changed through module->FQ are checked after the program reloads or refreshes.
 */
#include "MembersFixture.h"

#include "members/MemberQueries.h"
#include "ui/ColumnStretch.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QTest>

using namespace MemberQueries;

namespace {

class MembersTableTest : public MembersFixture {
protected:
    int column(const char* field) const { return gridColumn(QString::fromLatin1(field)); }
    // A column's own width, before it stretches or shrinks to the grid's width.
    int own(const QString& field) const { return ColumnStretch::of(table().DBGridISC)->ownWidth(gridColumn(field)); }
    // Reads the grid's model directly, so the value is what the grid draws for that role, such as
    // a foreground colour or the masked display text.
    QVariant cell(int row, const char* field, int role) const
    {
        QAbstractItemModel* m = table().DBGridISC->model();
        return m->data(m->index(row, column(field)), role);
    }
    // Returns the member's row in the shown order, or -1 when the member is not loaded.
    int rowOf(int id) const { return shownIds().indexOf(id); }
    // Collects the first column of each result row as an int, in the order the query returns them.
    QList<int> idsFrom(const QString& sql)
    {
        QList<int> ids;
        QSqlQuery q = module->FQ(sql);
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
};

TEST_F(MembersTableTest, ColumnSetsShowTheirColumnsAndAlwaysThePayingMark)
{
    login();
    EXPECT_EQ(table().shownColumns(), (QStringList{QStringLiteral("COGN"), QStringLiteral("NOME"), QStringLiteral("NDATA"),
                                                   QStringLiteral("CELL"), QStringLiteral("EMAIL"), QStringLiteral("SEDE"),
                                                   QStringLiteral("RUOLO"), QStringLiteral("STATO"),
                                                   QStringLiteral("PAGANTE")}));
    for (int item = 0; item < columnSets().size(); ++item) {
        SCOPED_TRACE(item);
        // Column sets are chosen by index; a set with an empty field list stands for every grid
        // column.
        table().cbFiltroColonneClick(item);
        QStringList expected = columnSets()[item].fields;
        if (expected.isEmpty())
            for (const GridColumn& c : gridColumns())
                expected << c.field;
        EXPECT_EQ(table().shownColumns(), expected);
        // The design widths, at the font in use, as the least widths of the
        // columns (before they stretch or shrink to the grid's width).
        EXPECT_GE(own(QStringLiteral("COGN")), table().designedWidth(QStringLiteral("COGN"), 150));
        EXPECT_GE(own(QStringLiteral("PAGANTE")), table().designedWidth(QStringLiteral("PAGANTE"), 60));
        // SESSO is designed at 40, under the grid's 50-pixel minimum, and its own width stays
        // below that minimum instead of being raised to it.
        if (table().isColumnShown(QStringLiteral("SESSO"))) {
            // below the grid's minimum of 50
            EXPECT_GE(own(QStringLiteral("SESSO")), table().designedWidth(QStringLiteral("SESSO"), 40));
            EXPECT_LT(own(QStringLiteral("SESSO")), UiRoutines::designWidth(table().DBGridISC, 50));
        }
        if (table().isColumnShown(QStringLiteral("SEDE"))) {
            EXPECT_GE(own(QStringLiteral("SEDE")), table().designedWidth(QStringLiteral("SEDE"), 50));
        }
    }
    // With nothing loaded the fixed widths still apply.
    search().eCercaIscritto->setText(QStringLiteral("nessuno"));
    // A search that matches nobody empties the dataset, and column set 4 must still give its
    // columns their designed widths.
    search().eCercaIscrittoKeyUp();
    ASSERT_EQ(isc().recordCount(), 0);
    table().cbFiltroColonneClick(4);
    EXPECT_GE(own(QStringLiteral("COGN")), table().designedWidth(QStringLiteral("COGN"), 150));
    EXPECT_GE(own(QStringLiteral("STATO")), table().designedWidth(QStringLiteral("STATO"), 40));
}

TEST_F(MembersTableTest, OnAWideGridTheRoomLeftIsSharedOutAmongTheColumns)
{
    const auto designed = [this](const char* field, int pixels) {
        return table().designedWidth(QLatin1String(field), pixels);
    };
    login();
    // A 2400-pixel window leaves room beyond the designed widths. The window is shown and exposed
    // so that the grid has a real viewport to share out.
    window->resize(2400, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QHeaderView* header = table().DBGridISC->horizontalHeader();
    for (int item : {0, 3}) {
        SCOPED_TRACE(item);
        table().cbFiltroColonneClick(item);
        const QStringList shown = table().shownColumns();
        ASSERT_EQ(shown.last(), QStringLiteral("PAGANTE"));
        // Each text column takes a share in proportion to its width; a code
        // keeps its own.
        const int room = table().DBGridISC->viewport()->width();
        // Text columns grow past their design while PAGANTE, a code column, keeps its own width.
        EXPECT_GT(table().columnWidth(QStringLiteral("COGN")), designed("COGN", 150));
        EXPECT_GT(table().columnWidth(QStringLiteral("NOME")), designed("NOME", 120));
        EXPECT_EQ(table().columnWidth(QStringLiteral("PAGANTE")), own(QStringLiteral("PAGANTE")));
        // The shown widths add up to exactly the viewport width, no column reaches half of it, and
        // the header reports the same total.
        int total = 0;
        for (const QString& f : shown) {
            total += table().columnWidth(f);
            EXPECT_LT(table().columnWidth(f), room / 2) << f.toStdString();
        }
        EXPECT_EQ(total, room);
        EXPECT_EQ(header->length(), total);
    }
    // A narrower grid: the text columns give up width down to their titles,
    // the codes keep theirs.
    window->resize(500, 800);
    // The wait lets the resize reach the grid before any width is read.
    QTest::qWait(50);
    EXPECT_EQ(table().columnWidth(QStringLiteral("PAGANTE")), own(QStringLiteral("PAGANTE")));
    EXPECT_GE(table().columnWidth(QStringLiteral("PAGANTE")), designed("PAGANTE", 60));
    // On the narrow grid COGN drops below its designed 150 pixels but never below the width of its
    // title text.
    EXPECT_LT(table().columnWidth(QStringLiteral("COGN")), designed("COGN", 150));
    EXPECT_GE(table().columnWidth(QStringLiteral("COGN")),
              UiRoutines::titleWidth(header, table().DBGridISC->model()->headerData(gridColumn(QStringLiteral("COGN")), Qt::Horizontal).toString()));
}

TEST_F(MembersTableTest, SexAndPaymentMarksAndMaskedPasswords)
{
    login();
    struct Case {
        int id;
        QColor sex, paying;
    };
    // Member 7 has no payment value and still gets the not-paying colour. NOME gets no foreground
    // colour of its own.
    const Case cases[] = {
        {1, MembersTable::kMale, MembersTable::kPaying},       // M, SI
        {2, MembersTable::kOtherSex, MembersTable::kNotPaying}, // F, NO
        {7, MembersTable::kMale, MembersTable::kNotPaying},     // M, no payment set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(cell(rowOf(c.id), "SESSO", Qt::ForegroundRole).value<QColor>(), c.sex);
        EXPECT_EQ(cell(rowOf(c.id), "PAGANTE", Qt::ForegroundRole).value<QColor>(), c.paying);
        EXPECT_FALSE(cell(rowOf(c.id), "NOME", Qt::ForegroundRole).isValid());
    }
    EXPECT_EQ(cell(0, "PAGANTE", Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Member 1's password cell shows eight asterisks instead of the stored value.
    EXPECT_EQ(cell(rowOf(1), "PSW", Qt::DisplayRole).toString(), QStringLiteral("********"));

    // An empty sex is not the male mark.
    module->FQ(QStringLiteral("UPDATE ISC SET SESSO = NULL WHERE ID = 1"));
    // After the refresh, member 1's NULL sex takes the other-sex colour, not the male one.
    isc().refresh();
    EXPECT_EQ(cell(rowOf(1), "SESSO", Qt::ForegroundRole).value<QColor>(), MembersTable::kOtherSex);
}

TEST_F(MembersTableTest, TitleClickSortsAscendingByTypeAndTheOrderOutlivesReloads)
{
    login();
    // An NDATA sort puts members without a date first (13, then 5). The shown members are those
    // with NAS NULL, so the order must equal the server's NULLS FIRST order for them.
    table().DBGridISCTitleClick(column("NDATA"));
    EXPECT_EQ(shownIds(), (QList<int>{13, 5, 10, 1, 9, 4, 6, 2, 8, 3, 7, 11}));   // no date first
    EXPECT_EQ(shownIds(), idsFrom(QStringLiteral("SELECT ID FROM ISC WHERE NAS IS NULL ORDER BY NDATA NULLS FIRST")));

    // Radio 3 reloads from the server, and the NDATA sort is applied again to the new rows.
    search().Radio[3]->click();   // a reload keeps the order
    EXPECT_EQ(shownIds(), (QList<int>{10, 1, 9, 4, 6, 3}));

    // Clearing NAS for member 12 makes the next reload show all 13 members.
    module->FQ(QStringLiteral("UPDATE ISC SET NAS = NULL WHERE ID = 12"));
    search().Radio[0]->click();
    table().DBGridISCTitleClick(column("ID"));
    // Every title click sorts ascending; clicking the same title again does not switch to
    // descending.
    table().DBGridISCTitleClick(column("ID"));   // a second click keeps ascending
    EXPECT_EQ(shownIds(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    search().eCercaIscritto->setText(QStringLiteral("nessuno"));
    search().eCercaIscrittoKeyUp();
    // With no rows loaded the click is ignored and the ID sort stays.
    table().DBGridISCTitleClick(column("COGN"));   // nothing shown: nothing changes
    EXPECT_EQ(isc().sortFields(), QStringList{QStringLiteral("ID")});
}

TEST_F(MembersTableTest, RowLabelFollowsTheGrid)
{
    login();
    const QModelIndex idx = table().DBGridISC->model()->index(11, column("COGN"));
    // Setting the current index moves the dataset to row 11, but the row label changes only on a
    // key release.
    table().DBGridISC->setCurrentIndex(idx);
    EXPECT_EQ(isc().recNo(), 11);
    EXPECT_EQ(table().LabelRowNum->text(), QStringLiteral("..."));
    // Releasing Down without a press leaves the row at 11 and writes the 1-based number, "Riga
    // 12".
    QTest::keyRelease(table().DBGridISC, Qt::Key_Down);
    EXPECT_EQ(table().LabelRowNum->text(), QStringLiteral("Riga 12"));
    // Moving the dataset moves the grid's current row back with it.
    isc().first();
    EXPECT_EQ(table().DBGridISC->currentIndex().row(), 0);
}

TEST_F(MembersTableTest, HideAndShowManySelectedMembersInChunks)
{
    {
        // 1600 extra members (keys 1000 to 2599) are inserted in one transaction before login, so
        // the first load shows 12 + 1600 = 1612.
        module->connectServer(db.params());
        QSqlDatabase c = module->conn();
        c.transaction();
        QSqlQuery q(c);
        q.prepare(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME) VALUES (?, ?, 'EXTRA')"));
        for (int id = 1000; id < 2600; ++id) {
            q.bindValue(0, id);
            q.bindValue(1, QStringLiteral("ZETA%1").arg(id));
            ASSERT_TRUE(q.exec());
        }
        c.commit();
        module->disconnectServer();
    }
    login();
    ASSERT_EQ(count(), QStringLiteral("1612"));
    QList<int> extra;
    for (int id = 1000; id < 2600; ++id)
        extra << id;

    // With nothing selected, hiding warns and writes nothing.
    table().NascondiIscrittiSelezionati();   // nothing selected
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona almeno un iscritto"));
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva Tresk: controllo selezione"));

    // More keys than the server takes in one list: "Selezionati" loads them all.
    selectMembers(extra);
    // 1600 keys are more than one list of 1000 (see keysStatement), so the load joins two lists
    // and still returns all 1600 rows.
    table().bSelezionati->click();
    EXPECT_EQ(isc().recordCount(), 1600);
    search().Radio[0]->click();

    selectMembers(extra);
    ASSERT_EQ(table().selectedRows().size(), 1600);
    // The button opens a two-item menu whose first item hides the selected rows.
    table().bNascondiMostraClick();
    ValueMenu* menu = area().menus()->current();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions().at(0)->trigger();   // "Nascondi gli iscritti selezionati in tabella"
    // The only box is the earlier warning, so hiding 1600 rows raised no further message.
    EXPECT_EQ(responder->boxes().size(), 1) << responder->last().text.toStdString();
    // 1601 hidden members are the 1600 extras plus member 12, which was already hidden.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE NAS = 'N'")).toInt(), 1601);
    // the flag alone: the date of the last change stays as it was
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID >= 1000 AND MODDATA2 IS NOT NULL")).toInt(), 0);
    // After the hide, the reload shows the 12 fixture members again and the selection is cleared.
    EXPECT_EQ(isc().recordCount(), 12);
    EXPECT_EQ(count(), QStringLiteral("12"));
    EXPECT_TRUE(table().selectedRows().isEmpty());

    // Selection 14 loads the hidden members, so the extras can be selected and shown again,
    // leaving only member 12 hidden and on screen.
    filter().preparePopMenu();
    filter().item(14)->trigger();   // NASCOSTI
    selectMembers(extra);
    table().MostraIscrittiSelezionati();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE NAS = 'N'")).toInt(), 1);
    EXPECT_EQ(shownIds(), (QList<int>{12}));
    EXPECT_EQ(count(), QStringLiteral("1"));
}

TEST_F(MembersTableTest, HidingMembersDeletedMeanwhileNamesThemAndHidesTheRest)
{
    login();
    selectMembers({1, 2, 3});
    // Member 3 disappears after it was selected and before the hide runs.
    module->FQ(QStringLiteral("DELETE FROM ISC WHERE ID = 3"));   // as another workstation would
    table().NascondiIscrittiSelezionati();
    ASSERT_EQ(responder->boxes().size(), 1);
    // The warning counts the selected rows that no longer exist and names each one by surname,
    // name and key.
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("1 delle 3 righe selezionate non c'era più")))
        << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("- rosati giulia (ID 3)")))
        << responder->last().text.toStdString();
    EXPECT_EQ(responder->last().flags, MsgFlags::Warning);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE NAS = 'N' AND ID IN (1, 2)")).toInt(), 2);
    // The rows that still exist are hidden, and member 3 is dropped from the loaded rows as well.
    EXPECT_FALSE(isc().locate(QStringLiteral("ID"), 3));
}

TEST_F(MembersTableTest, HideShowAndPostcodeFixAreForAdministrators)
{
    prepare({QStringLiteral("UPDATE ISC SET CAP = '1234' WHERE ID = 1")});
    // A collaborator sees both buttons disabled. Calling the commands directly inside Guard::run
    // still meets the administrator check, which answers with the second box.
    loginCollaborator();
    EXPECT_FALSE(table().bCorreggiCAP->isEnabled());
    EXPECT_FALSE(table().bNascondiMostra->isEnabled());
    selectMembers({2});
    Guard::run([this] { table().NascondiIscrittiSelezionati(); });
    Guard::run([this] { table().bCorreggiCAPClick(); });
    ASSERT_EQ(responder->boxes().size(), 2);
    EXPECT_EQ(responder->last().text, QStringLiteral("Comando riservato agli amministratori."));
    // Neither the hide flag nor the postcode was written.
    EXPECT_TRUE(stored(QStringLiteral("SELECT NAS FROM ISC WHERE ID = 2")).isNull());
    EXPECT_EQ(stored(QStringLiteral("SELECT CAP FROM ISC WHERE ID = 1")).toString().trimmed(), QStringLiteral("1234"));
}

TEST_F(MembersTableTest, PostcodeFixAddsTheZeroToFourDigitsOnlyAndStampsOnlyWhatItChanged)
{
    // The four-digit codes of members 1, 3, 9 and 10 ("0999") get a leading zero. A three-digit
    // code, a NULL and one with letters are left alone.
    prepare({QStringLiteral("UPDATE ISC SET CAP = '1234' WHERE ID IN (1, 3, 9)"),
             QStringLiteral("UPDATE ISC SET CAP = '123' WHERE ID = 2"),
             QStringLiteral("UPDATE ISC SET CAP = NULL WHERE ID = 4"),
             QStringLiteral("UPDATE ISC SET CAP = 'AB12' WHERE ID = 5"),
             QStringLiteral("UPDATE ISC SET CAP = '0999' WHERE ID = 10")});
    login();
    // Sorting by CAP first means each fixed value moves its row during the fix, yet every
    // four-digit row must still be reached.
    table().DBGridISCTitleClick(column("CAP"));   // the fix must not skip rows it moves
    table().bCorreggiCAPClick();
    EXPECT_TRUE(responder->boxes().isEmpty());
    struct Case {
        int id;
        const char* cap;
        QDate stamp;
    };
    // Changed rows carry today's date in MODDATA2, while rows left alone, such as member 2 with
    // "123", keep the stamp they had in the fixture.
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {1, "01234", today}, {3, "01234", today}, {9, "01234", today}, {10, "00999", today},
        {2, "123", QDate(2024, 11, 5)}, {4, "", QDate(2025, 3, 1)}, {5, "AB12", QDate(2023, 6, 30)},
        {11, "99010", QDate(2025, 1, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(stored(QStringLiteral("SELECT CAP FROM ISC WHERE ID = ?"), {c.id}).toString().trimmed(),
                  QString::fromLatin1(c.cap));
        EXPECT_EQ(stored(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = ?"), {c.id}).toDate(), c.stamp);
        // The loaded row shows the fixed value as well, and the dataset is not left in
        // cached-update mode.
        ASSERT_TRUE(isc().locate(QStringLiteral("ID"), c.id));
        EXPECT_EQ(isc().text(QStringLiteral("CAP")), QString::fromLatin1(c.cap));
        EXPECT_FALSE(isc().cachedUpdates());
    }

    // Nothing left to fix: nothing is written.
    const int stampedToday = stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE MODDATA2 = CURRENT_DATE")).toInt();
    // The four fixed rows are stamped back to an older date. A second run finds nothing to fix and
    // restamps nothing, so today's count falls by exactly 4.
    module->FQ(QStringLiteral("UPDATE ISC SET MODDATA2 = '2020-01-01' WHERE ID IN (1, 3, 9, 10)"));
    table().bCorreggiCAPClick();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE MODDATA2 = CURRENT_DATE")).toInt(), stampedToday - 4);
}

TEST_F(MembersTableTest, DoubleClickOpensTheCard)
{
    login();
    // A double click switches the main page control to page 1.
    table().DBGridISCDblClick();
    EXPECT_EQ(window->PageControl->currentIndex(), 1);
}

} // namespace
