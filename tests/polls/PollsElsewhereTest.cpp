// The polls tab against a private server while another workstation (a
// second connection) deletes rows under it: an answer typed into a poll
// deleted there, the commands on selected rows that meet rows deleted there,
// a poll deleted there first; and a poll typed but not yet saved on which
// the commands of the selected polls act.
#include "PollsFixture.h"

#include "support/FirebirdServer.h"

#include "schools/SchoolCommands.h"
#include "schools/SchoolsArea.h"
#include "schools/SchoolsTab.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTimeEdit>

#include <memory>

namespace {

class PollsElsewhereTest : public PollsFixture {
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<FirebirdServer>();
        s_server->start(&s_error);
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // SetUp calls ProgramFixture::SetUp directly rather than PollsFixture::SetUp, because that one
    // logs in at once; here login must wait until the settings point at this test's database on
    // the server.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The server is started once per suite and never asserted there, so a failed start
        // surfaces here in every test with the message it left in s_error.
        ASSERT_TRUE(s_server && s_server->isRunning()) << s_error.toStdString();
        QString error;
        // The pre-increment gives each test its own file (polls1.fdb, polls2.fdb, ...), built from
        // the schema and fixture scripts, so rows deleted in one test never reach the next.
        const QString file = s_server->createDatabase(QStringLiteral("polls%1.fdb").arg(++s_files),
                                                      {TempDatabase::script(QStringLiteral("schema.sql")),
                                                       TempDatabase::script(QStringLiteral("fixture.sql"))},
                                                      &error);
        ASSERT_FALSE(file.isEmpty()) << error.toStdString();
        // The host is written as "host/port", e.g. a server on port 3051 gives "name/3051".
        settings->setHost(QStringLiteral("%1/%2").arg(s_server->hostName()).arg(s_server->port()));
        settings->setDatabase(file);
        settings->setAdminUser(s_server->user());
        settings->setAdminPassword(s_server->password());
        login();
        // A second named QIBASE connection to the same file, separate from the program's own,
        // plays the other workstation; what it deletes stays in the program's loaded datasets
        // until they reload.
        m_other = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), kOther);
        s_server->configure(m_other, file);
        ASSERT_TRUE(m_other.open()) << m_other.lastError().text().toStdString();
    }

    void TearDown() override
    {
        // The handle is closed and released before removeDatabase, since Qt warns when a
        // connection being removed is still referenced.
        m_other.close();
        m_other = QSqlDatabase();
        QSqlDatabase::removeDatabase(kOther);
        // Logging out through the button closes the program's connection before the base fixture
        // tears the window down.
        if (window && window->isLoggedIn())
            window->bCloseConn->click();
        ProgramFixture::TearDown();
    }

    // Statements of the other workstation, each committed at once.
    void elsewhere(const QStringList& statements)
    {
        for (const QString& s : statements) {
            QSqlQuery q(m_other);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    // Rows in the four tables keyed by ID_POLL go before the POLL row itself; each statement is
    // committed on its own connection as it runs.
    void deletePollElsewhere(int id)
    {
        QStringList statements;
        for (const char* table : {"POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI"})
            statements << QStringLiteral("DELETE FROM %1 WHERE ID_POLL = %2").arg(QLatin1String(table)).arg(id);
        statements << QStringLiteral("DELETE FROM POLL WHERE ID = %1").arg(id);
        elsewhere(statements);
    }
    // Reads the picker entries built from the loaded POLL dataset, not the database, so it reports
    // what the program still offers until polls() is refreshed.
    bool pollLoaded(int id) const
    {
        for (const PollPicker::Entry& e : PollPicker::entries(polls()))
            if (e.key == id)
                return true;
        return false;
    }

    static inline const QString kOther = QStringLiteral("other_workstation");
    static inline std::unique_ptr<FirebirdServer> s_server;
    static inline QString s_error;
    static inline int s_files = 0;
    QSqlDatabase m_other;
};

// Two ways of writing a new answer, the Salva button and the post() that leaving the row triggers,
// each after its poll was deleted on the other connection.
TEST_F(PollsElsewhereTest, AnAnswerIntoAPollDeletedElsewhereIsRefusedAndKeptAsTyped)
{
    struct Case {
        const char* how;
        std::function<void()> write;
    } cases[] = {
        {"Salva", [this] { answersTab().bSalvaPOLLRIS->click(); }},
        {"leaving the row", [this] { Guard::run([this] { answers().post(); }); }},
    };
    // The first case deletes poll 1, so the second case types into poll 2, which still exists.
    int poll = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        showSubTab(1);
        // Locating the poll on the polls list is what makes it the answers' master, as the next
        // assertion checks.
        ASSERT_TRUE(polls().locate(QStringLiteral("ID"), poll));
        ASSERT_EQ(area().rules()->answersPoll().toInt(), poll);
        answers().insert();
        answers().setValue(QStringLiteral("NUM"), 9);
        answers().setValue(QStringLiteral("RIS"), QStringLiteral("Risposta nuova"));
        // The deletion comes after the answer is typed, while the row is still in Insert state.
        deletePollElsewhere(poll);
        // Cleared here so the count below sees only the boxes raised by the write.
        responder->clear();

        c.write();

        ASSERT_EQ(responder->boxes().size(), 1) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(responder->last().text.contains(QStringLiteral("eliminato da un'altra postazione")))
            << responder->last().text.toStdString();
        // The refused row stays in Insert with its text, so nothing typed is lost, and no answer
        // reached POLLRIS.
        EXPECT_EQ(answers().state(), Dataset::State::Insert);
        EXPECT_EQ(answers().text(QStringLiteral("RIS")), QStringLiteral("Risposta nuova"));
        EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLRIS WHERE ID_POLL = ?"), {poll}), 0);

        // The next reload no longer offers the poll.
        EXPECT_TRUE(pollLoaded(poll));
        polls().refresh();
        EXPECT_FALSE(pollLoaded(poll));
        // Cancelling the insert and resyncing the answers returns them to Browse before the next
        // case locates its poll.
        answers().cancel();
        area().rules()->syncAnswers();
        poll = 2;
    }
}

// A new poll still being typed is the selected row when a selected-polls command runs: it must be
// posted first (Browse) and the command must write to the key it got, found again by its title.
TEST_F(PollsElsewhereTest, ThePollBeingTypedIsSavedFirstAndTheSelectedPollCommandActsOnItsKey)
{
    showSubTab(0);
    PollEditor& e = editor();
    struct Case {
        const char* title;
        std::function<void()> command;
        QString written;   // the stored value the command wrote, as text
        const char* column;
    } cases[] = {
        {"Salva date",
         [&] {
             e.DATASTART->setDate(QDate(2030, 5, 2));
             e.TIMESTART->setTime(QTime(9, 0));
             // The drop-down fills the end-date choices; with a 2 May start, index 2 gives the 5
             // May end that the expected value shows.
             e.cbDATAENDDropDown();
             e.cbDATAEND->setCurrentIndex(2);
             e.TIMEEND->setTime(QTime(18, 30));
             e.bSalvaDatePOLL->click();
         },
         QStringLiteral("2030-05-02 09:00:00|2030-05-05 18:30:00"), "CAST(DATASTART AS VARCHAR(24)) || '|' || CAST(DATAEND AS VARCHAR(24))"},
        {"SI", [&] { e.bPubblicatoSI->click(); }, QStringLiteral("SI"), "TRIM(PUB)"},
        {"Attribuisci ID",
         [&] {
             e.eID_AGG->setText(QStringLiteral("42"));
             e.bAttribuisciID->click();
         },
         QStringLiteral("42"), "ID_AGG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        polls().insert();
        polls().setValue(QStringLiteral("TIT"), QString::fromUtf8(c.title));
        polls().setValue(QStringLiteral("QUE"), QStringLiteral("Domanda"));
        // Makes the unsaved row the grid's selection, the rows the command acts on.
        e.DBGridPOLL->selectCurrentRow();
        responder->clear();
        // The scripted Yes answers the command's single confirmation question.
        responder->answerYes();
        c.command();
        EXPECT_EQ(polls().state(), Dataset::State::Browse) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
        // The new poll's ID is not known here, so it is found by its title, distinct in each case.
        QString written = storedText(QStringLiteral("SELECT %1 FROM POLL WHERE TIT = ?").arg(QLatin1String(c.column)),
                                     {QString::fromUtf8(c.title)});
        // The ".0000" fraction that the timestamp-to-text cast adds is stripped, so "2030-05-02
        // 09:00:00.0000" compares as written in the case.
        written.replace(QStringLiteral(".0000"), QString());
        EXPECT_EQ(written, c.written);
        // Only the question was asked: no poll was missing.
        EXPECT_EQ(responder->boxes().size(), 1) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
    }
}

// Each command acts on a multi-row selection in which one row was deleted on the other connection;
// the last box must be a Warning that begins with a count and lists the missing row after "- ",
// and the list must be reloaded.
TEST_F(PollsElsewhereTest, CommandsOnSelectedRowsNameTheRowsDeletedElsewhere)
{
    struct Case {
        const char* command;
        std::function<void()> select;   // three rows, the one deleted elsewhere among them
        QStringList deleteElsewhere;
        std::function<void()> run;
        QString named;      // how the message names the missing row
        QString header;     // how it counts them
        std::function<bool()> reloaded;   // the list no longer holds the row
    };
    // Header used by the poll commands, e.g. changed(3) gives "1 delle 3 righe selezionate non
    // c'era più".
    auto changed = [](int selected) {
        return QStringLiteral("1 delle %1 righe selezionate non c'era più").arg(selected);
    };
    const QString deleted = QStringLiteral("1 delle 3 righe selezionate era già stata eliminata");
    // Builds a selection step that opens the polls sub-tab and selects these IDs in its grid.
    auto pollsSelected = [this](QList<int> ids) {
        return [this, ids] {
            showSubTab(0);
            selectIds(editor().DBGridPOLL, QStringLiteral("ID"), ids);
        };
    };
    auto pollGone = [this](int id) {
        return [this, id] { return !polls().locate(QStringLiteral("ID"), id); };
    };
    const Case cases[] = {
        {"voters delete",
         [this] {
             // The voters page of poll 1 ("Mobilità 2025/26" in the fixture); user 4 of the three
             // selected is deleted on the other connection, and after the delete one row outside
             // the selection is left.
             showSubTab(3);
             choose(voters().picker, QStringLiteral("Mobilità 2025/26"));
             selectIds(voters().grid, QStringLiteral("ID_USER"), {1, 2, 4});
         },
         {QStringLiteral("DELETE FROM POLLUSER WHERE ID_POLL = 1 AND ID_USER = 4")},
         [this] { voters().deleteButton->click(); },
         QStringLiteral("D'ANGELO NICCOLÒ (sondaggio 1)"), deleted,
         [this] { return voters().dataset()->recordCount() == 1; }},
        {"log delete",
         [this] {
             // The log of poll 2; log 2 is deleted on the other connection, and after the delete
             // of the other two selected rows the page holds none.
             showSubTab(4);
             choose(archiveLog().picker, QStringLiteral("Contratto integrativo: priorità"));
             selectIds(archiveLog().grid, QStringLiteral("ID_LOG"), {1, 2, 4});
         },
         {QStringLiteral("DELETE FROM POLLLOG WHERE ID_LOG = 2")},
         [this] { archiveLog().deleteButton->click(); },
         QStringLiteral("Rossetti Anna (sondaggio 2)"), deleted,
         [this] { return archiveLog().dataset()->recordCount() == 0; }},
        {"school type",
         [this] {
             SchoolsTab& tab = *program().schools()->schools();
             // Page 2 of the main tabs shows the schools grid; school 4 is deleted on the other
             // connection and the type change must then touch none of the three.
             window->PageControl->setCurrentIndex(2);
             selectWhere(tab.DBGridSCU, [](const Dataset& d, int r) {
                 return QList<int>{1, 2, 4}.contains(d.valueAt(r, QStringLiteral("ID")).toInt());
             });
         },
         {QStringLiteral("DELETE FROM SCU WHERE ID = 4")},
         [this] {
             Guard::run([&] {
                 program().schools()->schools()->commands()->OnClickInserisciTipoHandler(QStringLiteral("ISTITUTO"));
             });
         },
         QStringLiteral("CPIA TAVRENNA SAN FELICE DEL LAGO (ID 4)"),
         QStringLiteral("1 delle 3 righe selezionate non c'era più (eliminata da un'altra postazione): nessuna delle "
                        "righe selezionate è stata modificata."),
         [this] { return !module->SCU->locate(QStringLiteral("ID"), 4); }},
        {"poll flag", pollsSelected({1, 2, 3}), {QStringLiteral("DELETE FROM POLL WHERE ID = 2")},
         [this] { editor().bVisibileNO->click(); },
         QStringLiteral("Contratto integrativo: priorità (ID 2)"), changed(3), pollGone(2)},
        {"grouping number", pollsSelected({1, 3}), {QStringLiteral("DELETE FROM POLL WHERE ID = 3")},
         [this] {
             editor().eID_AGG->setText(QStringLiteral("5"));
             editor().bAttribuisciID->click();
         },
         QStringLiteral("Assemblea di fine anno (ID 3)"), changed(2), pollGone(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The rows are selected before the deletion on the other connection, so the grid still
        // shows the row that is gone.
        c.select();
        elsewhere(c.deleteElsewhere);
        responder->clear();
        // Yes answers the confirmation, so the last box is the one reporting the missing row.
        responder->answerYes();
        c.run();
        const QList<MsgCall> boxes = responder->boxes();
        ASSERT_FALSE(boxes.isEmpty());
        const QString text = boxes.last().text;
        EXPECT_TRUE(text.startsWith(c.header)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("- ") + c.named)) << text.toStdString();
        EXPECT_EQ(boxes.last().flags, MsgFlags::Warning);
        EXPECT_TRUE(c.reloaded());
    }
    // The rows that were there got the change.
    EXPECT_EQ(storedText(QStringLiteral("SELECT TRIM(VIS) || ID_AGG FROM POLL WHERE ID = 1")), QStringLiteral("NO5"));
    // The schools are written all or none: none.
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM SCU WHERE TIPO = 'ISTITUTO'")), 0);
    // Voters 1 and 2 were deleted by the command, and 4 was gone already, so one row of poll 1
    // remains.
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER WHERE ID_POLL = 1")), 1);
}

// Poll 3 is deleted on the other connection before deletePoll runs on it.
TEST_F(PollsElsewhereTest, DeletingAPollAlreadyDeletedElsewhereSaysSoAndReloads)
{
    showSubTab(0);
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 3));
    deletePollElsewhere(3);
    responder->answerYes();
    Guard::run([&] { area().rules()->deletePoll(); });
    const QStringList texts = responder->boxTexts();
    // Two boxes: the confirmation answered Yes, then the report that the poll was already gone.
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Il sondaggio è già stato eliminato da un'altra postazione: l'elenco viene "
                                       "ricaricato."));
    EXPECT_FALSE(polls().locate(QStringLiteral("ID"), 3));
    // The reload leaves the fixture's other two polls, and the dataset is not left in
    // cached-updates mode.
    EXPECT_EQ(polls().recordCount(), 2);
    EXPECT_FALSE(polls().cachedUpdates());
}

} // namespace
