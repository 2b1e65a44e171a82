// The data module over TCP to a real Firebird server of the test's own.
#include "support/FirebirdServer.h"
#include "support/TempDatabase.h"

#include "data/Dataset.h"
#include "data/Tdm.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test gets its own Tdm connected over TCP plus a connection named "second" for reading back,
// while one server and one database serve the whole suite.
class ServerSaveTest : public ::testing::Test {
protected:
    // A start or creation failure is stored in startError rather than failing here, so every
    // test's SetUp reports it; schema.sql runs before fixture.sql.
    static void SetUpTestSuite()
    {
        server = new FirebirdServer;
        QString error;
        if (!server->start(&error)) {
            startError = error;
            return;
        }
        dbFile = server->createDatabase(QStringLiteral("folva.fdb"),
                                        {TempDatabase::script(QStringLiteral("schema.sql")),
                                         TempDatabase::script(QStringLiteral("fixture.sql"))},
                                        &error);
        if (dbFile.isEmpty())
            startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp stops googletest from running the test body.
        if (!startError.isEmpty())
            GTEST_FAIL() << "server not started: " << startError.toStdString();
        ConnectionParams p;
        p.host = server->hostName();
        p.port = server->port();
        p.database = dbFile;
        p.user = server->user();
        p.password = server->password();
        module = std::make_unique<Tdm>();
        module->connectServer(p);

        // A separate connection to the same file: what it reads has left the module's own
        // connection and reached the database.
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("second"));
        server->configure(o, dbFile);
        ASSERT_TRUE(o.open()) << o.lastError().text().toStdString();
    }
    void TearDown() override
    {
        // Removing the named connection lets the next SetUp add "second" again.
        module.reset();
        QSqlDatabase::database(QStringLiteral("second"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("second"));
    }

    // Returns the first column of the first row, or an invalid QVariant when there is no row; a
    // failed exec is only an expectation, so the test goes on.
    QVariant readBack(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("second")));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    static inline FirebirdServer* server = nullptr;
    static inline QString dbFile;
    static inline QString startError;
    std::unique_ptr<Tdm> module;
};

TEST_F(ServerSaveTest, KeysSaveRollbackAndTextOverTcp)
{
    // Keys from one generator are consecutive: a draw of 41 must be followed by 42.
    const qint64 a = module->drawKey(QStringLiteral("GEN_ID_ISC"));
    EXPECT_EQ(module->drawKey(QStringLiteral("GEN_ID_ISC")), a + 1);

    Dataset& isc = *module->ISC;
    isc.open(QStringLiteral("SELECT * FROM ISC"));
    ASSERT_TRUE(isc.locate(QStringLiteral("ID"), 1));
    isc.edit();
    isc.setValue(QStringLiteral("NOTE"), QStringLiteral("già àèìòù €"));
    isc.setValue(QStringLiteral("CAP"), QStringLiteral("123"));
    // Checks that the accented letters and the euro sign reach the server unchanged.
    module->SaveISC();
    EXPECT_EQ(readBack(QStringLiteral("SELECT NOTE FROM ISC WHERE ID = 1")).toString(), QStringLiteral("già àèìòù €"));
    isc.refresh();
    EXPECT_EQ(isc.text(QStringLiteral("CAP")), QStringLiteral("123"));   // CHAR(5) trimmed on read

    // Member 2 takes member 1's web user name: refused, rolled back, typed values kept.
    const QString taken = readBack(QStringLiteral("SELECT USN FROM ISC WHERE ID = 1")).toString();
    ASSERT_FALSE(taken.isEmpty());
    ASSERT_TRUE(isc.locate(QStringLiteral("ID"), 2));
    isc.edit();
    isc.setValue(QStringLiteral("NOTE"), QStringLiteral("non salvata"));
    isc.setValue(QStringLiteral("USN"), taken);
    // The save is refused with DbError, yet the dataset still shows the typed note.
    EXPECT_THROW(module->SaveISC(), DbError);
    EXPECT_EQ(isc.text(QStringLiteral("NOTE")), QStringLiteral("non salvata"));
    EXPECT_NE(readBack(QStringLiteral("SELECT COALESCE(NOTE, '') FROM ISC WHERE ID = 2")).toString(),
              QStringLiteral("non salvata"));
    isc.cancel();
}

TEST_F(ServerSaveTest, ChunkedKeyListOverTcp)
{
    QVariantList keys;
    for (int id = 1; id <= 13; ++id)
        keys << id;
    for (int id = 5000; id < 6600; ++id)   // keys that match nothing still make a 1,613-key list
        keys << id;
    // The statement ends at IN, the keys being passed apart; only ids 1 to 13 match rows, so the
    // whole list must report 13.
    EXPECT_EQ(module->execForKeys(QStringLiteral("UPDATE ISC SET MODDATA = '2026-01-02' WHERE ID in"), keys), 13);
    // The count through the other connection shows the update reached the database.
    EXPECT_EQ(readBack(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE MODDATA = '2026-01-02'")).toInt(), 13);
}

} // namespace
