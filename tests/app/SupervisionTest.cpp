/*
 * Exercises the connection supervisor through the main window: the idle-time text, the keep-alive
 * query after the configured idle seconds, the wait while a dialog is open, what happens when the
 * server drops the attachment, and the commands that count and close attachments. The supervisor's
 * clock is replaced by the member `now`. Tests move time on by adding milliseconds and call
 * TimerTimer themselves instead of waiting. Other workstations are extra QIBASE connections opened
 * under unique names, which TearDown closes and removes.
 */
#include "AppFixture.h"

#include "app/ConnectionSupervisor.h"
#include "data/Dataset.h"
#include "ui/Guard.h"

#include <QSpinBox>

#include <QAction>
#include <QCheckBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

TEST(IdleText, HoursMinutesSecondsWithTwoDigitsAtLeast)
{
    // 67000 ms is 67 s, which gives "00:01:07". Hours are not cut to two digits: 100 h plus 5 s
    // gives "100:00:05".
    EXPECT_EQ(ConnectionSupervisor::idleText(67'000), QStringLiteral("00:01:07"));
    EXPECT_EQ(ConnectionSupervisor::idleText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(ConnectionSupervisor::idleText(100LL * 3600 * 1000 + 5000), QStringLiteral("100:00:05"));
}

class SupervisionTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // From here on, the supervisor reads time only through this clock, so `now` alone decides
        // the idle time.
        window->supervisor()->setClock([this] { return now; });
    }

    // A second attachment to the same database, as another workstation.
    QString openOther()
    {
        // A fresh UUID keeps each connection distinct in Qt's list of connections. Adding one
        // under a name already in use would replace that connection.
        const QString name = QUuid::createUuid().toString();
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        o.setDatabaseName(db.path());
        o.setUserName(QStringLiteral("SYSDBA"));
        // EXPECT rather than ASSERT, since this function returns a value.
        EXPECT_TRUE(o.open());
        others << name;
        return name;
    }

    void TearDown() override
    {
        for (const QString& n : others) {
            // database(n, false) fetches the connection without reopening it. It is closed before
            // removeDatabase drops it.
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
        AppFixture::TearDown();
    }

    qint64 now = 1'000'000;
    QStringList others;
};

TEST_F(SupervisionTest, KeepAliveRunsAfterTheIntervalOfIdleTimeAndRestartsTheCount)
{
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    ASSERT_TRUE(window->isLoggedIn());
    window->SpinEditTimer->setValue(12);
    window->SpinEditTimer->setValue(10);
    window->cbAttivaTimer->setChecked(true);
    // A checked box is stored as "-1", an unchecked one as "0", and the interval as text.
    EXPECT_EQ(settings->LoadTimerActive(), QStringLiteral("-1"));
    EXPECT_EQ(settings->LoadTimer(), QStringLiteral("10"));
    EXPECT_EQ(window->statusText(4), QStringLiteral("IP"));

    // Counting starts here, so 9 s later the idle panel reads "09" and no query has run: panel 4
    // still shows "IP".
    window->supervisor()->restartIdle();
    now += 9'000;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(3), QStringLiteral("09"));
    EXPECT_EQ(window->statusText(4), QStringLiteral("IP"));
    // At 10 s the interval is reached and the query runs. On the next tick the count has
    // restarted, so one more second reads "01".
    now += 1'000;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(4), QString());   // embedded: no remote address, but the query answered
    now += 1'000;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(3), QStringLiteral("01"));

    // Input keeps restarting the count: no query.
    for (int i = 0; i < 30; ++i) {
        now += 1'000;
        window->supervisor()->userInput();
        window->TimerTimer();
        EXPECT_EQ(window->statusText(3), QStringLiteral("00"));
    }

    window->cbAttivaTimer->setChecked(false);
    EXPECT_EQ(settings->LoadTimerActive(), QStringLiteral("0"));
    // The last input set the idle time to zero, so 67 s later panel 3 reads idleText(67000).
    now += 67'000;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(3), QStringLiteral("00:01:07"));
}

TEST_F(SupervisionTest, KeepAliveWaitsWhileADialogIsOpen)
{
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    bool dialogOpen = true;
    // While mayQuery returns false, no keep-alive runs, even with 12 s of idle time. Once it
    // returns true, the next tick runs the query.
    window->supervisor()->setMayQuery([&] { return !dialogOpen; });
    window->cbAttivaTimer->setChecked(true);
    window->supervisor()->restartIdle();
    now += 12'000;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(4), QStringLiteral("IP"));
    dialogOpen = false;
    window->TimerTimer();
    EXPECT_EQ(window->statusText(4), QString());
}

TEST_F(SupervisionTest, LostConnectionAsksAndYesReconnectsWithRowsIntact)
{
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    const int rows = module->ISC->recordCount();
    ASSERT_GT(rows, 0);
    const QString opened = window->statusText(0);   // "... APERTA su <database>"
    ASSERT_TRUE(opened.startsWith(QStringLiteral("Stato della connessione remota: APERTA su "))) << opened.toStdString();
    const QString other = openOther();
    QSqlQuery kill(QSqlDatabase::database(other));
    // Removes every attachment except the deleting one, which shuts down the window's attachment
    // from the server's side.
    ASSERT_TRUE(kill.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")))
        << kill.lastError().text().toStdString();

    responder->answerYes();
    Guard::run([&] { module->ISC->refresh(); });
    const QStringList texts = responder->boxTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Esegui nuovamente l'interrogazione al database."));
    // The question, and the server's reason under it.
    const QString question = QStringLiteral("La connessione al database si è interrotta. Vuoi connetterti nuovamente?\n\r\n\r");
    EXPECT_TRUE(texts[1].startsWith(question)) << texts[1].toStdString();
    const QString reason = texts[1].mid(question.size());
    EXPECT_TRUE(reason.contains(QStringLiteral("connection shutdown"))) << texts[1].toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("si è interrotta"))) << texts[1].toStdString();
    EXPECT_EQ(window->statusText(0), opened);   // connected again, to the same database
    EXPECT_EQ(module->ISC->recordCount(), rows);
    Guard::run([&] { module->ISC->refresh(); });   // works again
    EXPECT_EQ(responder->boxTexts().size(), 2);
}

// Answering No leaves the connection closed, but ISC stays in Edit with the typed NOTE, so nothing
// typed is lost.
TEST_F(SupervisionTest, LostConnectionAnsweredNoKeepsWhatWasTyped)
{
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    module->ISC->first();
    module->ISC->edit();
    module->ISC->setValue(QStringLiteral("NOTE"), QStringLiteral("scritto a mano"));
    const QString other = openOther();
    QSqlQuery kill(QSqlDatabase::database(other));
    ASSERT_TRUE(kill.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")));

    responder->answerNo();
    Guard::run([&] { module->SaveISC(); });
    EXPECT_EQ(window->statusText(0), QStringLiteral("Stato della connessione: CHIUSA"));
    EXPECT_EQ(module->ISC->state(), Dataset::State::Edit);
    EXPECT_EQ(module->ISC->text(QStringLiteral("NOTE")), QStringLiteral("scritto a mano"));
}

TEST_F(SupervisionTest, AttachmentCommands)
{
    window->CountOpenConn->trigger();
    EXPECT_EQ(responder->last().text, QStringLiteral("La connessione al database è ancora chiusa."));

    tryLogin(QStringLiteral("collab"), QStringLiteral("test-col"));
    openOther();
    responder->clear();
    // Called directly, past the menu's disabled state, to check the role test in the handler
    // itself.
    Guard::run([&] { window->CloseAllConnClick(); });   // the handler checks the role, not only the menu's state
    EXPECT_EQ(responder->last().text, QStringLiteral("Comando riservato agli amministratori."));
    window->bCloseConn->click();

    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    window->CountOpenConn->trigger();
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("N° di connessioni precedenti aperte con il gestionale: 2")))
        << responder->last().text.toStdString();
    responder->answerNo();
    window->CloseAllConn->trigger();
    EXPECT_EQ(responder->last().flags, 52);
    responder->answerYes();
    window->CloseAllConn->trigger();
    // Closing the other attachments leaves the window's own, which still answers ping.
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Connessioni chiuse: 1"))) << responder->last().text.toStdString();
    EXPECT_TRUE(module->ping());
}

} // namespace
