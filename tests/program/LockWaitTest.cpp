// Another workstation on the same server database: a row it holds, an
// attachment it cuts. The program never waits without bound, keeps its window
// running while it waits, drops what the user types meanwhile, keeps what
// was typed before, and writes nothing by halves.
#include "WholeProgramFixture.h"

#include "support/FirebirdServer.h"
#include "support/NationalRow.h"

#include "data/Dataset.h"
#include "data/DbCall.h"
#include "importexport/NationalFile.h"
#include "importexport/NationalImport.h"
#include "polls/PollRules.h"
#include "polls/PollsArea.h"
#include "ui/Guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Keeps every line the import reports, so a test can look for its messages afterwards; progress
// steps are ignored.
class Recorder : public ImportProgress {
public:
    void reached(int) override {}
    void report(const QStringList& l) override { lines += l; }
    QStringList lines;
};

// The whole program logged in to a private server; "other" is a second
// workstation on the same database.
class LockWait : public WholeProgramFixture {
protected:
    // One server for the whole suite, with two databases built from the same scripts: one for the
    // held-row test and one for the cut connection, so one test's leftovers never reach the other.
    // A failed start leaves its reason in startError, and each test asserts on that first.
    static void SetUpTestSuite()
    {
        server = new FirebirdServer;
        if (!server->start(&startError))
            return;
        const QStringList scripts = {TempDatabase::script(QStringLiteral("schema.sql")),
                                     TempDatabase::script(QStringLiteral("fixture.sql"))};
        heldFile = server->createDatabase(QStringLiteral("held.fdb"), scripts, &startError);
        cutFile = server->createDatabase(QStringLiteral("cut.fdb"), scripts, &startError);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Points the program's settings at the private server and logs in, then opens the second
    // workstation as a separate connection named "other", with a transaction of its own.
    void openOn(const QString& file)
    {
        settings->setHost(QStringLiteral("%1/%2").arg(server->hostName()).arg(server->port()));
        settings->setDatabase(file);
        settings->setAdminUser(server->user());
        settings->setAdminPassword(server->password());
        login();
        other = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("other"));
        server->configure(other, file);
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
    }

    // Cases change the bounds, so the defaults are put back for the tests after; rolling "other"
    // back releases any row it still holds before the program is torn down.
    void TearDown() override
    {
        DbCall::setLockBound(DbCall::kLockBoundMs);
        DbCall::setDeadBound(DbCall::kDeadBoundMs);
        if (other.isOpen()) {
            other.rollback();
            other.close();
        }
        // The handle is emptied before removeDatabase, which Qt expects when no copy of the
        // connection is still in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        WholeProgramFixture::TearDown();
    }

    // A value as the other workstation reads it, in a transaction of its own.
    QVariant otherReads(const QString& sql)
    {
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    static inline FirebirdServer* server = nullptr;
    static inline QString heldFile, cutFile, startError;
    QSqlDatabase other;
};

TEST_F(LockWait, ARowHeldElsewhereEndsTheWaitWithinTheBoundKeepingWhatWasTyped)
{
    ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
    openOn(heldFile);
    const QString typed = QStringLiteral("scritta qui");

    struct Case {
        const char* what;
        int boundMs;
        QString hold;                        // the other workstation's change, left open
        QString check;                       // read on the server afterwards
        std::function<void()> act;           // the user's action
        std::function<void()> keptTyped;     // what the window must still show
    };
    const Case cases[] = {
        {"member save", 2000, QStringLiteral("UPDATE ISC SET NOTE = NOTE WHERE ID = 1"),
         QStringLiteral("SELECT COALESCE(NOTE, '') FROM ISC WHERE ID = 1"),
         [&] {
             Dataset& isc = *dm->ISC;
             // An ASSERT inside the lambda ends only the lambda, not the test.
             ASSERT_TRUE(isc.locate(QStringLiteral("ID"), 1));
             isc.edit();
             isc.setValue(QStringLiteral("NOTE"), typed);
             Guard::run([] { dm->SaveISC(); });
         },
         [&] {
             EXPECT_TRUE(dm->ISC->isEditing());
             EXPECT_EQ(dm->ISC->text(QStringLiteral("NOTE")), typed);
             dm->ISC->cancel();
         }},
        {"school save", 2000, QStringLiteral("UPDATE SCU SET DS = DS WHERE ID = 1"),
         QStringLiteral("SELECT COALESCE(DS, '') FROM SCU WHERE ID = 1"),
         [&] {
             Dataset& scu = *dm->SCU;
             if (!scu.isActive())
                 scu.open();
             ASSERT_TRUE(scu.locate(QStringLiteral("ID"), 1));
             scu.edit();
             scu.setValue(QStringLiteral("DS"), typed);
             Guard::run([] { dm->SaveSCU(); });
         },
         [&] {
             EXPECT_TRUE(dm->SCU->isEditing());
             EXPECT_EQ(dm->SCU->text(QStringLiteral("DS")), typed);
             dm->SCU->cancel();
         }},
        {"poll delete with its answers and voters", 2000,
         QStringLiteral("UPDATE POLLUSER SET GRADO = GRADO WHERE ID_POLL = 1"),
         QStringLiteral("SELECT (SELECT COUNT(*) FROM POLL WHERE ID = 1) || '/' || "
                        "(SELECT COUNT(*) FROM POLLRIS WHERE ID_POLL = 1) || '/' || "
                        "(SELECT COUNT(*) FROM POLLUSER WHERE ID_POLL = 1) FROM RDB$DATABASE"),
         [&] {
             Dataset& poll = *dm->POLL;
             if (!poll.isActive())
                 poll.open();
             ASSERT_TRUE(poll.locate(QStringLiteral("ID"), 1));
             responder->answerYes();
             Guard::run([&] { program().polls()->rules()->deletePoll(); });
         },
         [&] { EXPECT_TRUE(dm->POLL->locate(QStringLiteral("ID"), 1)); }},
        // The other workstation is inserting a member under the key the
        // import draws next: the import's first insert waits on it.
        {"import batch of new members", 2000,
         QStringLiteral("INSERT INTO ISC (ID, COGN, NOME) VALUES (GEN_ID(GEN_ID_ISC, 0) + 1, 'ALTRA', 'POSTAZIONE')"),
         QStringLiteral("SELECT COUNT(*) FROM ISC"),
         [&] {
             Recorder memo;
             const QList<QStringList> rows = {national(QStringLiteral("VRDLGU70C15H501K"), QStringLiteral("VERDI"),
                                                          QStringLiteral("LUIGI"))};
             Guard::run([&] { NationalImport(*dm, memo).importMembers(rows); });
         },
         [] {}},
        // The real bound, once.
        {"update batch of the national import", DbCall::kLockBoundMs,
         QStringLiteral("UPDATE ISC SET NOTE = NOTE WHERE ID = 1"),
         QStringLiteral("SELECT COALESCE(EMAIL, '') || '/' || COALESCE(TEL, '') FROM ISC WHERE ID = 1"),
         [&] {
             Recorder memo;
             const QList<QStringList> rows = {national(QStringLiteral("RSSMRA70C15H501K"), QStringLiteral("ROSSI"),
                                                          QStringLiteral("MARIO"),
                                                          {{NationalFile::Email, QStringLiteral("nuova@example.org")},
                                                           {NationalFile::Telefono, QStringLiteral("0999000000")}})};
             Guard::run([&] { NationalImport(*dm, memo).updateMembers(rows); });
             // The import's own report must say it stopped.
             EXPECT_TRUE(memo.lines.join(QLatin1Char('|')).contains(QStringLiteral("Procedura interrotta")))
                 << memo.lines.join(QLatin1Char('|')).toStdString();
         },
         [] {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own bound: 2000 ms keeps the test short, and the last case runs the
        // real bound once.
        DbCall::setLockBound(c.boundMs);
        const QVariant before = otherReads(c.check);
        // Ends the read's transaction, so the hold below starts in a fresh one.
        other.commit();
        // An explicit transaction keeps the change uncommitted, so the row stays held for the
        // whole of the program's wait.
        ASSERT_TRUE(other.transaction());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec(c.hold)) << hold.lastError().text().toStdString();

        // The window keeps running: a timer ticks, and a key typed meanwhile
        // into a field is dropped, not delivered when the wait ends.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QLineEdit field;
        field.show();
        // At 300 ms the program is still waiting, since every bound is at least 2000 ms, so the
        // key arrives during the wait.
        QTimer::singleShot(300, [&] {
            QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        });

        responder->clear();
        QElapsedTimer clock;
        clock.start();
        c.act();
        const qint64 waited = clock.elapsed();
        ticker.stop();
        // Delivers whatever is still queued, so a key kept back and handed over after the wait
        // would show in the field.
        QCoreApplication::processEvents();

        // For a 2000 ms bound the wait must last between 1500 and 5000 ms.
        EXPECT_GE(waited, c.boundMs - 500);
        EXPECT_LT(waited, c.boundMs + 3000);
        EXPECT_GT(ticks, 0);
        EXPECT_TRUE(field.text().isEmpty()) << field.text().toStdString();
        // One message (after the delete's own question), with the server's reason.
        const QStringList boxes = responder->boxTexts();
        const QString all = boxes.join(QLatin1Char('|'));
        // Exactly one box names the other workstation, counting across all the boxes, and it must
        // be the last one, carrying the server's reason as well.
        EXPECT_EQ(all.count(QStringLiteral("in uso su un'altra postazione")), 1) << all.toStdString();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.last().contains(QStringLiteral("in uso su un'altra postazione"))) << all.toStdString();
        EXPECT_TRUE(boxes.last().contains(QStringLiteral("operation was cancelled"))) << all.toStdString();
        c.keptTyped();

        // Rolling back frees the row; the check must then read what it read before the action, so
        // nothing was written by halves.
        ASSERT_TRUE(other.rollback());
        EXPECT_EQ(otherReads(c.check), before);
        other.commit();
        // The program goes on working on the same connection.
        EXPECT_TRUE(dm->ping());
    }
}

TEST_F(LockWait, ACutConnectionDuringALongImportEndsInTheReconnectionQuestion)
{
    ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
    openOn(cutFile);
    // The program's own attachment on the server, which the killer thread ends.
    const qint64 attachment = stored(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
    const int before = otherReads(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt();
    other.commit();

    QList<QStringList> rows;
    // 20000 rows, so that the import is still running when the cut comes a second in.
    for (int i = 0; i < 20000; ++i)
        rows << national(QString::number(70000000000LL + i), QStringLiteral("COGNOME%1").arg(i),
                            QStringLiteral("NOME"));

    // The other workstation ends this one's attachment a second into the run.
    std::atomic<bool> cut{false};
    // The killer's connection is created, used and removed inside its own thread, with the inner
    // braces letting the handle go before removeDatabase.
    std::thread killer([&] {
        {
            QSqlDatabase k = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("killer"));
            server->configure(k, cutFile);
            if (k.open()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                QSqlQuery q(k);
                // Deleting a row of MON$ATTACHMENTS makes the server end that attachment.
                cut = q.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachment));
                k.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
    });

    Recorder memo;
    // Answers "Sì" to the reconnection question when it comes.
    responder->answerYes();
    QElapsedTimer clock;
    clock.start();
    // Stays -1 unless importMembers returns, so -1 afterwards shows the run was broken off.
    int imported = -1;
    Guard::run([&] { imported = NationalImport(*dm, memo).importMembers(rows); });
    const qint64 waited = clock.elapsed();
    killer.join();

    ASSERT_TRUE(cut.load());
    EXPECT_EQ(imported, -1) << "the import ran to its end before the cut";
    EXPECT_LT(waited, 16000);
    const QStringList boxes = responder->boxTexts();
    ASSERT_GE(boxes.size(), 2) << boxes.join(QLatin1Char('|')).toStdString();
    // The first box asks to run the query again, and the second asks whether to reconnect.
    EXPECT_EQ(boxes[0], QStringLiteral("Esegui nuovamente l'interrogazione al database."));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("La connessione al database si è interrotta. Vuoi connetterti"))) << boxes[1].toStdString();
    // "Sì": a fresh attachment, and the program reads and writes again.
    EXPECT_TRUE(window->statusText(0).startsWith(QStringLiteral("Stato della connessione remota: APERTA su ")))
        << window->statusText(0).toStdString();
    EXPECT_TRUE(dm->ping());
    // Whole batches only: what was committed is a multiple of the batch.
    const int added = otherReads(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt() - before;
    // If, say, three batches were committed before the cut, the count grows by three times kBatch;
    // a batch cut halfway adds nothing.
    EXPECT_EQ(added % NationalImport::kBatch, 0) << added;
}

} // namespace
