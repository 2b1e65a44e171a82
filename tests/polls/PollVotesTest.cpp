// Sub-tab 3 in the running program: the votes loaded by poll, by
// aggregation number or all of them, the table built from them in both
// modes, "Stop" while the rest of the window is locked, the header sort and
// the spreadsheet export of a finished table only.
#include "PollsFixture.h"

#include "polls/PollVotesPage.h"
#include "ui/GridExport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class PollVotesTest : public PollsFixture {
protected:
    PollVotesPage& page() const { return *area().votes(); }
    Dataset& votes() const { return *module->POLLVOTI; }

    // The table as lines: the header, then each row, cells joined by "|".
    QStringList table() const
    {
        const QAbstractItemModel* g = page().GridVoti->model();
        QStringList lines, header;
        for (int c = 0; c < g->columnCount(); ++c)
            header << g->headerData(c, Qt::Horizontal).toString();
        lines << header.join(QLatin1Char('|'));
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << g->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    QStringList loaded(const QString& field) const
    {
        QStringList out;
        for (int r = 0; r < votes().recordCount(); ++r)
            out << votes().valueAt(r, field).toString();
        return out;
    }

    void aggregate(bool multiple)
    {
        page().cboxMulti->setChecked(multiple);
        page().bCreaTabella->click();
    }

    // Runs `during` at the first moment the running aggregation lets
    // events through.
    void aggregateWhile(bool multiple, std::function<void()> during)
    {
        QTimer::singleShot(0, page().bCreaTabella, std::move(during));
        aggregate(multiple);
    }

    // A release of `button` on the header of the table at x.
    void releaseOnHeader(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* header = page().GridVoti->horizontalHeader()->viewport();
        QTest::mouseRelease(header, button, {}, QPoint(x, 3));
    }
};

TEST_F(PollVotesTest, LoadersCountTheVotesAndOrderThemByPollVoterAndAnswer)
{
    showSubTab(2);
    // Before any loader: every vote by voter, poll and answer.
    EXPECT_EQ(page().LabelNumPollVoti->text(), QStringLiteral("9"));
    EXPECT_EQ(loaded(QStringLiteral("ID_ISC")), (QStringList{"1", "1", "1", "2", "2", "2", "4", "9", "11"}));
    EXPECT_EQ(loaded(QStringLiteral("ID_RIS")), (QStringList{"1", "6", "7", "2", "4", "5", "3", "3", "4"}));
    EXPECT_EQ(votes().recNo(), 0);

    // One poll: it becomes the current poll, whose answers sub-tab follows.
    choose(page().cbSelPollByTitle3, QStringLiteral("Contratto integrativo: priorità"));
    EXPECT_EQ(page().LabelNumPollVoti->text(), QStringLiteral("5"));
    EXPECT_EQ(loaded(QStringLiteral("ID_ISC")), (QStringList{"1", "1", "2", "2", "11"}));
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(answersTab().ePollTitolo->text(), QStringLiteral("Contratto integrativo: priorità"));

    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    EXPECT_EQ(loaded(QStringLiteral("ID_POLL")), (QStringList{"1", "1", "1", "1", "2", "2", "2", "2", "2"}));
    EXPECT_EQ(loaded(QStringLiteral("ID_RIS")), (QStringList{"1", "2", "3", "3", "6", "7", "4", "5", "4"}));
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 2);   // unchanged

    // The aggregation numbers of the loaded polls (2, 10 and none), as text.
    ValueMenu* menu = page().bSelByIDaggClick();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"TUTTI", "10", "2"}));
    item(menu, QStringLiteral("10"))->trigger();
    EXPECT_EQ(loaded(QStringLiteral("ID_POLL")), QStringList(5, QStringLiteral("2")));
    EXPECT_EQ(votes().fieldCount(), 4);   // the votes' own columns only
    item(page().bSelByIDaggClick(), QStringLiteral("2"))->trigger();
    EXPECT_EQ(page().LabelNumPollVoti->text(), QStringLiteral("4"));

    // A poll without votes: an empty list and "0".
    choose(page().cbSelPollByTitle3, QStringLiteral("Assemblea di fine anno"));
    EXPECT_EQ(page().LabelNumPollVoti->text(), QStringLiteral("0"));
    EXPECT_TRUE(responder->boxTexts().isEmpty());

    // Showing the sub-tab again reads the same statement again.
    module->FQ(QStringLiteral("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS) VALUES (5, 3, 9)"));
    showSubTab(0);
    showSubTab(2);
    EXPECT_EQ(page().LabelNumPollVoti->text(), QStringLiteral("1"));
}

TEST_F(PollVotesTest, AggregationNumberMenuWithoutPollsOnlyWarns)
{
    module->FQ(QStringLiteral("DELETE FROM POLL"));
    showSubTab(0);
    showSubTab(2);
    EXPECT_EQ(page().bSelByIDaggClick(), nullptr);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Non ci sono sondaggi registrati"));
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: controllo sondaggi"));
    EXPECT_EQ(responder->last().flags, MsgFlags::Warning);
}

TEST_F(PollVotesTest, AggregatesTheLoadedVotesInBothModes)
{
    showSubTab(2);
    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    struct Case {
        bool multiple;
        QStringList table;
    } cases[] = {
        {false, {"ID votante|Grado|1|2", "1|2|1|6", "11|3||4", "2|3|2|4", "4|4|3|", "9|1|3|"}},
        {true, {"ID votante|Grado|1|2", "1|2|1|6,7", "11|3||4", "2|3|2|4,5", "4|4|3|", "9|1|3|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiple);
        bool stopLive = !c.multiple;
        aggregateWhile(c.multiple, [&] { stopLive = page().bStopAggrega->isEnabled(); });
        EXPECT_EQ(stopLive, c.multiple);   // "Stop" only for multiple answers
        EXPECT_EQ(table(), c.table);
        EXPECT_EQ(page().LabelGridRow->text(), QStringLiteral("5"));
        EXPECT_EQ(page().LabelCurRis->text(), QStringLiteral("9"));
        EXPECT_FALSE(page().bStopAggrega->isEnabled());
        EXPECT_TRUE(page().tableBuilt());
    }
    // Other votes loaded afterwards leave the table as it was built.
    choose(page().cbSelPollByTitle3, QStringLiteral("Assemblea di fine anno"));
    EXPECT_EQ(table(), cases[1].table);

    // No vote loaded: the header, two columns and one empty row.
    aggregate(false);
    EXPECT_EQ(table(), (QStringList{"ID votante|Grado", "|"}));
    EXPECT_EQ(page().LabelGridRow->text(), QStringLiteral("0"));
    EXPECT_TRUE(responder->boxTexts().isEmpty());

    // Showing the polls tab again resets the table and the counters.
    window->PageControl->setCurrentIndex(0);
    showSubTab(2);
    EXPECT_EQ(table(), (QStringList{QString(11, QLatin1Char('|')), QString(11, QLatin1Char('|'))}));
    EXPECT_EQ(page().LabelGridRow->text(), QStringLiteral("0"));
    EXPECT_EQ(page().LabelCurRis->text(), QStringLiteral("0"));
    EXPECT_FALSE(page().tableBuilt());
}

TEST_F(PollVotesTest, MoreThanTwelvePollsWarnBeforeTheTwelveColumnTable)
{
    for (int p = 20; p <= 32; ++p)
        module->FQ(QStringLiteral("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (7, %1, %2, 1)")
                       .arg(p)
                       .arg(p * 10));
    showSubTab(2);
    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    aggregate(true);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().flags, MsgFlags::Warning);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("15 sondaggi"))) << responder->last().text.toStdString();
    const QStringList t = table();
    // Polls 1, 2, 20 .. 32: 15 poll columns in text order; the three after
    // the twelfth (30, 31, 32) have their header only.
    ASSERT_EQ(page().GridVoti->model()->columnCount(), 17);
    EXPECT_EQ(t[0].split(QLatin1Char('|')).mid(2),
              (QStringList{"1", "2", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"}));
    const QStringList seven = t.filter(QRegularExpression(QStringLiteral("^7\\|"))).value(0).split(QLatin1Char('|'));
    EXPECT_EQ(seven.mid(2), (QStringList{"", "", "200", "210", "220", "230", "240", "250", "260", "270", "280", "290",
                                         "", "", ""}));
}

TEST_F(PollVotesTest, StopIsLiveWhileEverythingElseIsLockedAndLeavesNoTable)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showSubTab(2);
    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    aggregate(false);   // a table of 5 rows and 4 columns
    ASSERT_EQ(table().size(), 6);

    QTabBar* tabs = window->PageControl->tabBar();
    aggregateWhile(true, [&] {
        // Logout, a tab change, another "Aggrega" and the mode are dropped.
        QTest::mouseClick(window->bCloseConn, Qt::LeftButton);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTest::mouseClick(area().PageControlPoll->tabBar(), Qt::LeftButton, {},
                          area().PageControlPoll->tabBar()->tabRect(0).center());
        QTest::mouseClick(page().cboxMulti, Qt::LeftButton);
        QTest::mouseClick(page().bStopAggrega, Qt::LeftButton);
    });
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_EQ(window->PageControl->currentIndex(), 5);
    EXPECT_EQ(area().PageControlPoll->currentIndex(), 2);
    EXPECT_TRUE(page().cboxMulti->isChecked());
    EXPECT_TRUE(responder->boxTexts().isEmpty());

    // Stopped before the first vote: the earlier size, no cell but the two
    // titles, the rows of that size counted.
    EXPECT_EQ(table(), (QStringList{"ID votante|Grado||", "|||", "|||", "|||", "|||", "|||"}));
    EXPECT_EQ(page().LabelGridRow->text(), QStringLiteral("5"));
    EXPECT_EQ(page().LabelCurRis->text(), QStringLiteral("0"));
    EXPECT_FALSE(page().bStopAggrega->isEnabled());
    EXPECT_FALSE(page().tableBuilt());

    // A stopped table is not handed on.
    QString opened;
    page().opener = [&](const QString& path) { opened = path; };
    page().bExpToXLS->click();
    EXPECT_EQ(responder->boxTexts(),
              QStringList{QStringLiteral("Prima di creare il file Excel devi creare la tabella con i dati aggregati.")});
    EXPECT_TRUE(opened.isEmpty());

    // Once the run is over the window takes input again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(window->PageControl->currentIndex(), 0);
}

TEST_F(PollVotesTest, OnALargeVoteSetStopEndsTheRunAndAClickMadeMeanwhileIsDropped)
{
    module->FQ(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 60000) DO BEGIN "
                              "INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) VALUES (:i + 100, 1 + MOD(:i, 2), "
                              "1 + MOD(:i, 3), 1); i = i + 1; END END"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showSubTab(2);
    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    ASSERT_EQ(votes().recordCount(), 60009);

    // At the first breath of the run a click on the first tab is queued;
    // once the counter has moved, "Stop".
    QTabBar* tabs = window->PageControl->tabBar();
    const QPointF at = tabs->tabRect(0).center();
    bool queued = false;
    QString stoppedAt;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!queued) {
            queued = true;
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(tabs, new QMouseEvent(type, at, tabs->mapToGlobal(at), Qt::LeftButton,
                                                                  type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                  : Qt::NoButton,
                                                                  Qt::NoModifier));
        } else if (stoppedAt.isEmpty() && page().LabelCurRis->text() != QStringLiteral("0")) {
            stoppedAt = page().LabelCurRis->text();
            QTest::mouseClick(page().bStopAggrega, Qt::LeftButton);
        }
    });
    ticker.start();
    aggregate(true);
    ticker.stop();

    EXPECT_TRUE(queued);
    ASSERT_FALSE(stoppedAt.isEmpty());   // the counter moved and "Stop" was heard
    EXPECT_FALSE(page().tableBuilt());
    EXPECT_FALSE(page().bStopAggrega->isEnabled());
    // Nothing of the run's input is delivered afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->PageControl->currentIndex(), 5);

    // Without "Stop" the same votes make the whole table.
    aggregate(true);
    EXPECT_TRUE(page().tableBuilt());
    EXPECT_EQ(page().LabelGridRow->text(), QStringLiteral("60005"));
}

TEST_F(PollVotesTest, HeaderReleaseSortsByTheColumnUnderThePointer)
{
    showSubTab(2);
    choose(page().cbSelPollByTitle3, QStringLiteral("TUTTI"));
    aggregate(true);
    QHeaderView* h = page().GridVoti->horizontalHeader();
    auto column = [&](int c) {
        QStringList out;
        const QAbstractItemModel* m = page().GridVoti->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    };
    const int gradeMiddle = h->sectionViewportPosition(1) + h->sectionSize(1) / 2;
    // On the line between two titles, and on a data row: nothing moves.
    releaseOnHeader(h->sectionViewportPosition(1));
    QTest::mouseRelease(page().GridVoti->viewport(), Qt::LeftButton, {}, QPoint(gradeMiddle, 5));
    EXPECT_EQ(column(0), (QStringList{"1", "11", "2", "4", "9"}));
    // Any button on "Grado": by grade as text, rows whole.
    releaseOnHeader(gradeMiddle, Qt::RightButton);
    EXPECT_EQ(column(1), (QStringList{"1", "2", "3", "3", "4"}));
    EXPECT_EQ(column(0).first(), QStringLiteral("9"));
    EXPECT_EQ(column(3).value(1), QStringLiteral("6,7"));   // voter 1's row came along
    // On the title of poll 2: the multiple answers as text.
    releaseOnHeader(h->sectionViewportPosition(3) + 4);
    EXPECT_EQ(column(3), (QStringList{"", "", "4", "4,5", "6,7"}));
}

TEST_F(PollVotesTest, OnlyABuiltTableIsHandedToTheSpreadsheet)
{
    QString opened;
    page().opener = [&](const QString& path) { opened = path; };
    showSubTab(2);
    const QString refused = QStringLiteral("Prima di creare il file Excel devi creare la tabella con i dati aggregati.");
    page().bExpToXLS->click();   // the reset table of a tab just shown
    EXPECT_EQ(responder->boxTexts(), QStringList{refused});
    EXPECT_EQ(responder->last().flags, MsgFlags::Plain);

    // Saved where the user chooses, a new table in the documents folder
    // suggested; the message names the file written.
    aggregate(false);
    QTemporaryDir chosen;
    responder->pickPath(chosen.filePath(QStringLiteral("voti")));
    page().bExpToXLS->click();
    const MsgCall asked = responder->calls().value(1);
    EXPECT_EQ(asked.kind, MsgCall::SaveFile);
    EXPECT_EQ(QFileInfo(asked.dir).absolutePath(), QFileInfo(GridExport::documentsFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(asked.dir).fileName().startsWith(QLatin1String("Tabella_"))) << asked.dir.toStdString();
    const QString saved = chosen.filePath(QStringLiteral("voti.xlsx"));
    EXPECT_EQ(opened, saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(responder->boxTexts(), (QStringList{refused, QStringLiteral("Il file \"%1\" è stato salvato.").arg(saved)}));
    EXPECT_EQ(responder->last().flags, MsgFlags::Information);

    // A cancelled dialog writes and opens nothing.
    opened.clear();
    page().bExpToXLS->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(responder->boxTexts().size(), 2);

    // After the polls tab is shown again the table is the reset one.
    window->PageControl->setCurrentIndex(0);
    showSubTab(2);
    page().bExpToXLS->click();
    EXPECT_EQ(responder->boxTexts().last(), refused);
    EXPECT_TRUE(opened.isEmpty());

    // What the user was told is saved outlives the session.
    window->bCloseConn->click();
    ASSERT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(QFileInfo::exists(saved));
}

} // namespace
