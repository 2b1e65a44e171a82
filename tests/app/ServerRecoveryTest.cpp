// Login over TCP to a private server, then the server goes away and comes back.
#include "support/FirebirdServer.h"
#include "support/TempDatabase.h"

#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"
#include "ui/Guard.h"
#include "ui/ScopedResponder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ServerRecovery, StoppedAndRestartedServerIsReconnectedOnYesWithRowsIntact)
{
    FirebirdServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QString file = server.createDatabase(QStringLiteral("folva.fdb"),
                                               {TempDatabase::script(QStringLiteral("schema.sql")),
                                                TempDatabase::script(QStringLiteral("fixture.sql"))},
                                               &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();

    QTemporaryDir folder;
    TSettings settings(folder.path());
    Settings = &settings;
    settings.setHost(QStringLiteral("%1/%2").arg(server.hostName()).arg(server.port()));
    settings.setDatabase(file);
    settings.setAdminUser(server.user());
    settings.setAdminPassword(server.password());
    Tdm module;
    dm = &module;
    TfMain window;
    fMain = &window;
    ScopedResponder responder;

    window.eUSN->setText(QStringLiteral("admin"));
    window.ePSW->setText(QStringLiteral("test-adm"));
    window.bAccedi->click();
    ASSERT_TRUE(window.isLoggedIn()) << responder.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window.statusText(0).endsWith(file)) << window.statusText(0).toStdString();
    const int rows = module.ISC->recordCount();

    server.stop();
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    responder.answerYes();
    Guard::run([&] { module.ISC->refresh(); });
    const QStringList texts = responder.boxTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Esegui nuovamente l'interrogazione al database."));
    EXPECT_EQ(window.statusText(0), QStringLiteral("Stato della connessione remota: APERTA"));
    EXPECT_EQ(module.ISC->recordCount(), rows);
    Guard::run([&] { module.ISC->refresh(); });
    EXPECT_EQ(responder.boxTexts().size(), 2);
    EXPECT_EQ(module.ISC->recordCount(), rows);

    window.bCloseConn->click();
    fMain = nullptr;
    dm = nullptr;
    Settings = nullptr;
}

} // namespace
