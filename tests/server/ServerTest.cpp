/*
 * Runs private Firebird server processes through FirebirdServer and talks to them with Qt's QIBASE
 * driver. The tests check that accented text survives a TCP round trip, that bad credentials are
 * refused, that isql reaches the server through connectPath, and that the embedded engine cannot
 * open a file the server holds. They also check that two instances run apart and that a restart
 * keeps port, password and data. ServerTest shares one server and one database built from
 * schema.sql across its tests. A failed start or create leaves s_database empty, and every SetUp
 * then fails with the saved error.
 */
#include "support/FirebirdServer.h"

#include "data/DatabaseScripts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A named QIBASE connection that is removed again when it goes out of scope.
class Connection {
public:
    // Each instance takes a fresh name from the shared counter, so several connections can be open
    // at once without replacing each other in Qt's registry.
    Connection()
        : m_name(QStringLiteral("server_test_%1").arg(++s_counter))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    }
    ~Connection()
    {
        m_db.close();
        // The held handle is dropped before removeDatabase, since Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }

private:
    static inline int s_counter = 0;
    QString m_name;
    QSqlDatabase m_db;
};

QString schemaScript()
{
    return DatabaseScripts::scriptsDir() + QStringLiteral("/schema.sql");
}

bool processAlive(qint64 pid)
{
    // Signal 0 only probes whether the process exists. The pid > 0 check keeps kill away from 0
    // and negative values, which address process groups.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

bool portAccepts(int port)
{
    // A connect that succeeds within one second counts as a listening port; abort then drops the
    // socket at once.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    const bool ok = s.waitForConnected(1000);
    s.abort();
    return ok;
}

} // namespace

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<FirebirdServer>();
        // On failure, start fills s_setupError and the database is never created.
        if (!s_server->start(&s_setupError))
            return;
        s_database = s_server->createDatabase(QStringLiteral("folva.fdb"), {schemaScript()}, &s_setupError);
    }
    // Destroying the server at suite end stops it; the instance tests below check that a destroyed
    // server's process is gone.
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        // The QIBASE driver is checked first, so its absence reports a clear failure rather than a
        // failed open.
        ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")));
        ASSERT_FALSE(s_database.isEmpty()) << s_setupError.toStdString();
    }

    static inline std::unique_ptr<FirebirdServer> s_server;
    static inline QString s_database;
    static inline QString s_setupError;
};

TEST_F(ServerTest, RoundTripsAccentedTextOverTcp)
{
    // Every non-ASCII character here lies in the Basic Multilingual Plane, so the QString length
    // equals the character count the server reports.
    const QString text = QStringLiteral("Scuola dell’infanzia «Città di Forlì» – è già più perché: 5 €");
    {
        Connection c;
        s_server->configure(c.db(), s_database);
        ASSERT_TRUE(c.db().open()) << c.db().lastError().text().toStdString();

        QSqlQuery protocol(c.db());
        // A remote protocol of TCPv4 proves the attachment goes through the server over the
        // network and not through a local engine.
        ASSERT_TRUE(protocol.exec(QStringLiteral(
            "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
        ASSERT_TRUE(protocol.next());
        EXPECT_EQ(protocol.value(0).toString().trimmed(), QStringLiteral("TCPv4"));

        QSqlQuery insert(c.db());
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO CLA (SIDI, GRA, DEN) VALUES (?, ?, ?)")));
        insert.addBindValue(QStringLiteral("ZZ01"));
        insert.addBindValue(QStringLiteral("1"));
        insert.addBindValue(text);
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    // Read back on a fresh attachment: the row went to the server's file.
    Connection c;
    s_server->configure(c.db(), s_database);
    ASSERT_TRUE(c.db().open()) << c.db().lastError().text().toStdString();
    QSqlQuery select(c.db());
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT DEN, CHAR_LENGTH(DEN) FROM CLA WHERE SIDI = 'ZZ01'")));
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toString(), text);
    EXPECT_EQ(select.value(1).toInt(), text.size());
}

TEST_F(ServerTest, RefusesWrongCredentialsWithAClearError)
{
    const QString pw = s_server->password();
    struct Case {
        const char* what;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", s_server->user(), QStringLiteral("sbagliata")},
        {"empty password", s_server->user(), QString()},
        {"first eight characters only", s_server->user(), pw.left(8)},
        {"unknown user", QStringLiteral("NESSUNO"), pw},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Connection c;
        s_server->configure(c.db(), s_database);
        c.db().setUserName(k.user);
        c.db().setPassword(k.password);
        EXPECT_FALSE(c.db().open());
        // Every case must give the same error text, whichever part of the credentials is wrong.
        EXPECT_TRUE(c.db().lastError().text().contains(QStringLiteral("user name and password are not defined")))
            << c.db().lastError().text().toStdString();
    }
}

TEST_F(ServerTest, ConnectPathReachesTheServerFromIsql)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // The test is skipped, not failed, when the isql-fb tool cannot be found.
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb not installed";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q")});
    ASSERT_TRUE(p.waitForStarted(5000));
    p.write("CONNECT '" + s_server->connectPath(s_database).toUtf8() + "' USER 'SYSDBA' PASSWORD '"
            + s_server->password().toUtf8() + "';\n"
            "SELECT 'PROTO=' || MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS"
            " WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION;\n");
    // Closing stdin ends isql's input, so the process exits after the two statements and
    // waitForFinished can return.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(15000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(out.contains(QStringLiteral("PROTO=TCPv4"))) << out.toStdString();
}

// The server holds its open files exclusively: the embedded engine is turned
// away instead of writing to the same file behind the server's back.
TEST_F(ServerTest, EmbeddedEngineCannotOpenAFileTheServerHasOpen)
{
    Connection remote;
    s_server->configure(remote.db(), s_database);
    ASSERT_TRUE(remote.db().open()) << remote.db().lastError().text().toStdString();

    // Without configure, the plain file path and user make the driver use the embedded engine on
    // the same file.
    Connection local;
    local.db().setDatabaseName(s_database);
    local.db().setUserName(QStringLiteral("SYSDBA"));
    local.db().setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    EXPECT_FALSE(local.db().open());
    EXPECT_TRUE(local.db().lastError().text().contains(QStringLiteral("already opened")))
        << local.db().lastError().text().toStdString();
}

TEST(FirebirdServerInstances, RunSideBySideAndStopOnlyTheirOwnProcess)
{
    // The machine's security database is checked before and after, to show the instances never
    // write to it.
    const QString systemSecurity = FirebirdServer::systemSecurityDatabase();
    const QFileInfo before(systemSecurity);

    FirebirdServer a;
    QString error;
    ASSERT_TRUE(a.start(&error)) << error.toStdString();
    const QString aFile = a.createDatabase(QStringLiteral("a.fdb"), {schemaScript()}, &error);
    ASSERT_FALSE(aFile.isEmpty()) << error.toStdString();

    auto b = std::make_unique<FirebirdServer>();
    ASSERT_TRUE(b->start(&error)) << error.toStdString();
    const QString bFile = b->createDatabase(QStringLiteral("b.fdb"), {schemaScript()}, &error);
    ASSERT_FALSE(bFile.isEmpty()) << error.toStdString();

    // Two running instances must differ in port, password and process.
    EXPECT_NE(a.port(), b->port());
    EXPECT_NE(a.password(), b->password());
    EXPECT_NE(a.processId(), b->processId());

    {   // Each instance has its own security database.
        Connection c;
        b->configure(c.db(), bFile);
        // B's database is opened with A's password and must be refused.
        c.db().setPassword(a.password());
        EXPECT_FALSE(c.db().open());
    }
    {
        Connection c;
        b->configure(c.db(), bFile);
        EXPECT_TRUE(c.db().open()) << c.db().lastError().text().toStdString();
    }

    // Pid, port and folder are saved first, since b is destroyed next.
    const qint64 bPid = b->processId();
    const int bPort = b->port();
    const QString bFolder = b->folder();
    ASSERT_TRUE(processAlive(bPid));
    b.reset();
    EXPECT_FALSE(processAlive(bPid));
    EXPECT_FALSE(portAccepts(bPort));
    // Destroying b must end its process, free its port and remove its folder.
    EXPECT_FALSE(QFileInfo::exists(bFolder));

    // The other instance is untouched.
    EXPECT_TRUE(a.isRunning());
    Connection c;
    a.configure(c.db(), aFile);
    EXPECT_TRUE(c.db().open()) << c.db().lastError().text().toStdString();

    // Passwords went into the private copies, never into the machine's file.
    if (!systemSecurity.isEmpty()) {
        const QFileInfo after(systemSecurity);
        EXPECT_EQ(after.lastModified(), before.lastModified());
        EXPECT_EQ(after.size(), before.size());
    }
}

TEST(FirebirdServerInstances, RestartKeepsPortPasswordAndData)
{
    FirebirdServer s;
    QString error;
    ASSERT_TRUE(s.start(&error)) << error.toStdString();
    const QString file = s.createDatabase(QStringLiteral("r.fdb"), {schemaScript()}, &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    const int port = s.port();
    const QString password = s.password();

    // After stop the port no longer accepts connections. The restart must reuse the same port and
    // password.
    s.stop();
    EXPECT_FALSE(s.isRunning());
    EXPECT_FALSE(portAccepts(port));
    ASSERT_TRUE(s.start(&error)) << error.toStdString();
    EXPECT_EQ(s.port(), port);
    EXPECT_EQ(s.password(), password);

    Connection c;
    s.configure(c.db(), file);
    ASSERT_TRUE(c.db().open()) << c.db().lastError().text().toStdString();
    QSqlQuery q(c.db());
    // Counting CLA rows after the restart shows the database file is still readable.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM CLA")) && q.next());
}
