// Logins over TCP to a private server: the server goes away and comes back,
// or cannot be reached at all.
#include "support/FirebirdServer.h"
#include "support/TempDatabase.h"

#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberQueries.h"
#include "settings/TSettings.h"
#include "ui/Guard.h"
#include "ui/ScopedResponder.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A private server with the fixture database, and the main window alone
// whose settings point at it; the member list the login opens has the
// statement the members area would give it.
class ServerRecovery : public ::testing::Test {
protected:
    // Starts the private server and creates the database from the schema and fixture scripts. Then
    // builds settings, module and window in that order, setting each global as soon as its object
    // exists.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        file = server.createDatabase(QStringLiteral("folva.fdb"),
                                     {TempDatabase::script(QStringLiteral("schema.sql")),
                                      TempDatabase::script(QStringLiteral("fixture.sql"))},
                                     &error);
        ASSERT_FALSE(file.isEmpty()) << error.toStdString();
        settings = std::make_unique<TSettings>(folder.path());
        Settings = settings.get();
        // The host is given as "name/port", so the login reaches the private server on its own
        // port.
        settings->setHost(QStringLiteral("%1/%2").arg(server.hostName()).arg(server.port()));
        settings->setDatabase(file);
        settings->setAdminUser(server.user());
        settings->setAdminPassword(server.password());
        module = std::make_unique<Tdm>();
        MemberQueries::setDefaultStatements(*module);
        dm = module.get();
        window = std::make_unique<TfMain>();
        fMain = window.get();
    }

    // Logs out while the module still exists. Then it destroys the window before the module, and
    // clears the globals so that no later test sees pointers to destroyed objects.
    void TearDown() override
    {
        if (window && window->isLoggedIn())
            window->bCloseConn->click();
        window.reset();
        module.reset();
        fMain = nullptr;
        dm = nullptr;
        Settings = nullptr;
    }

    void tryLogin()
    {
        window->eUSN->setText(QStringLiteral("admin"));
        window->ePSW->setText(QStringLiteral("test-adm"));
        window->bAccedi->click();
    }

    // Declared first, so the server is destroyed after every other member.
    FirebirdServer server;
    QString file;
    QTemporaryDir folder;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<TfMain> window;
    ScopedResponder responder;
};

// Stopping the server kills the session's attachment, which the next ISC refresh runs into. The
// first box asks to repeat the query. The second is the reconnection question, answered Yes. The
// same row count afterwards shows the data was read again from the restarted server.
TEST_F(ServerRecovery, StoppedAndRestartedServerIsReconnectedOnYesWithRowsIntact)
{
    tryLogin();
    ASSERT_TRUE(window->isLoggedIn()) << responder.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window->statusText(0).endsWith(file)) << window->statusText(0).toStdString();
    const int rows = module->ISC->recordCount();

    server.stop();
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    responder.answerYes();
    Guard::run([&] { module->ISC->refresh(); });
    const QStringList texts = responder.boxTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Esegui nuovamente l'interrogazione al database."));
    // Connected again to the same database, which the status still names.
    EXPECT_EQ(window->statusText(0), QStringLiteral("Stato della connessione remota: APERTA su ") + file);
    EXPECT_EQ(module->ISC->recordCount(), rows);
    Guard::run([&] { module->ISC->refresh(); });
    // Still two boxes: the second refresh succeeds without asking anything.
    EXPECT_EQ(responder.boxTexts().size(), 2);
    EXPECT_EQ(module->ISC->recordCount(), rows);
}

TEST_F(ServerRecovery, LoginToAServerThatCannotBeReachedOrAWrongDatabaseIsAFailedLogin)
{
    // Were a reconnection offered, "Sì" would find the server up again.
    responder.setBoxHandler([&](const MsgCall&) {
        if (!server.isRunning())
            server.start();
        return int(QMessageBox::Yes);
    });

    // Each case must fail as a plain login failure. That means one box, the server's own reason in
    // its text, and never the reconnection question ("si è interrotta"). The panel keeps the user
    // name and the status shows the connection closed.
    struct Case {
        const char* what;
        bool serverDown;
        QString database;
        const char* reason;   // the server's words the box shows
    };
    const Case cases[] = {
        {"server not reachable", true, file, "Unable to complete network request"},
        {"wrong database path", false, folder.path() + QStringLiteral("/manca.fdb"), "manca.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.serverDown)
            server.stop();
        settings->setDatabase(c.database);
        responder.clear();
        tryLogin();

        const QList<MsgCall> boxes = responder.boxes();
        ASSERT_EQ(boxes.size(), 1) << responder.boxTexts().join(QLatin1Char('|')).toStdString();
        // The same flags as the unreachable database in LoginTest.
        EXPECT_EQ(boxes[0].flags, 16);
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.reason))) << boxes[0].text.toStdString();
        EXPECT_FALSE(boxes[0].text.contains(QString::fromUtf8("si è interrotta"))) << boxes[0].text.toStdString();
        EXPECT_FALSE(window->isLoggedIn());
        EXPECT_FALSE(module->isConnected());
        EXPECT_TRUE(window->PanelLogin->isVisibleTo(window.get()));
        EXPECT_EQ(window->eUSN->text(), QStringLiteral("admin"));
        EXPECT_EQ(window->statusText(0), QStringLiteral("Stato della connessione: CHIUSA"));
        QString error;
        // Brings the server back for the next case and for the final login.
        if (!server.isRunning()) {
            ASSERT_TRUE(server.start(&error)) << error.toStdString();
        }
    }

    // With the right database the same login goes through.
    settings->setDatabase(file);
    // The final login succeeds, so the failures left no state behind that would block it.
    tryLogin();
    EXPECT_TRUE(window->isLoggedIn()) << responder.boxTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
