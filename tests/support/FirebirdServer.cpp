/*
 * Runs a private Firebird 3 server for the test suites, built from the machine's installed engine.
 * start() prepares a temporary folder once, with links to the installed libraries and plugins,
 * empty aliases, firebird.conf and a private security database where isql sets a random SYSDBA
 * password. It then picks a free loopback port, rewrites firebird.conf with it and launches the
 * server, waiting until /proc shows the process listening; a port answered by another process is
 * replaced, up to three tries. configure() and connectPath() give clients host, port and password;
 * stop() or the destructor ends the process.
 */
#include "support/FirebirdServer.h"

#include "data/DatabaseScripts.h"
#include "data/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kStartAttempts = 3;         // fresh ports tried when one is taken
constexpr int kListenTimeoutMs = 12000;   // from process start to an open port
constexpr int kStopTimeoutMs = 5000;      // SIGTERM grace before SIGKILL

// Returns the helper's trimmed standard output, or an empty string when it does not start within 3
// s or end within 5 s; the exit code is not checked.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(3000) || !p.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Asks fb_config for one installation folder; empty when fb_config is not on PATH or does not
// answer in time.
QString fbConfig(const char* option)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("fb_config"));
    return tool.isEmpty() ? QString() : runTool(tool, {QString::fromLatin1(option)});
}

// A folder counts as a Firebird root only if it holds firebird.msg and a plugins folder.
bool isFirebirdRoot(const QString& dir)
{
    return !dir.isEmpty() && QFileInfo::exists(dir + QLatin1String("/firebird.msg"))
        && QFileInfo(dir + QLatin1String("/plugins")).isDir();
}

// Tries the folder fb_config reports first, then /usr/sbin, then the root's bin folder; the first
// executable wins, or empty when none is.
QString serverBinary(const QString& root)
{
    const QString sbin = fbConfig("--sbindir");
    QStringList candidates;
    if (!sbin.isEmpty())
        candidates << sbin + QLatin1String("/firebird");
    candidates << QStringLiteral("/usr/sbin/firebird") << root + QLatin1String("/bin/firebird");
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

// isql-fb found on PATH is preferred over the root's own isql.
QString isqlBinary(const QString& root)
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (!onPath.isEmpty())
        return onPath;
    const QString own = root + QLatin1String("/bin/isql");
    return QFileInfo(own).isExecutable() ? own : QString();
}

QString randomPassword()
{
    // sizeof minus one leaves out the terminating NUL, so it can never be picked; each of the 24
    // characters comes from the system generator.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QRandomGenerator* rng = QRandomGenerator::system();
    QString s;
    for (int i = 0; i < 24; ++i)
        s += QLatin1Char(alphabet[rng->bounded(int(sizeof(alphabet) - 1))]);
    return s;
}

// Listens on port 0 so the OS picks a free port, then releases it; another program can take it
// before the server binds, which launch() detects. Returns 0 when listening fails.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Doubles single quotes for an SQL string literal in the isql script: a'b becomes 'a''b'.
QString sqlQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Whether process `pid` holds a listening TCP socket on `port`, read
// from /proc. Tells our server's socket apart from another program's on a
// port someone grabbed between the probe and the start.
enum class Owner { Ours, NotOurs, Unknown };

// Collects the socket inodes from the fd links of pid, then scans that process's view of
// /proc/net/tcp and tcp6 for a row whose local address ends in the port as four upper-case hex
// digits, in state 0A (listening), with one of those inodes. Port 8080 becomes ":1F90". Unknown
// when the fd folder or both tables cannot be read.
Owner listenerOwner(qint64 pid, int port)
{
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    QDir dir(fdDir);
    if (!dir.exists())
        return Owner::Unknown;
    QSet<QByteArray> inodes;
    for (const QString& fd : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128];
        const QByteArray link = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        // mid(8, size - 9) keeps only the digits between the eight characters of "socket:[" and
        // the closing "]".
        const QByteArray t(target, int(n));
        if (t.startsWith("socket:[") && t.endsWith(']'))
            inodes.insert(t.mid(8, t.size() - 9));
    }
    const QByteArray portHex = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    bool readable = false;
    for (const char* table : {"tcp", "tcp6"}) {
        QFile f(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        readable = true;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> c = line.simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (c.size() > 9 && c[1].endsWith(portHex) && c[3] == "0A" && inodes.contains(c[9]))
                return Owner::Ours;
        }
    }
    if (!readable)
        return Owner::Unknown;
    return Owner::NotOurs;
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer()
{
    stop();
}

// Computed once per process and kept in a function-local static: fb_config's message folder, the
// parent of its plugins folder, then fixed paths; the first that passes isFirebirdRoot is returned
// with symlinks resolved, or empty.
QString FirebirdServer::systemRoot()
{
    static const QString root = [] {
        QStringList candidates;
        const QString msgDir = fbConfig("--msgdir");
        if (!msgDir.isEmpty())
            candidates << msgDir;
        const QString plugins = fbConfig("--pluginsdir");
        if (!plugins.isEmpty())
            candidates << QFileInfo(plugins).path();
        candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")
                   << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
        for (const QString& c : candidates)
            if (isFirebirdRoot(c))
                return QFileInfo(c).canonicalFilePath();
        return QString();
    }();
    return root;
}

// Returns the first regular file among fb_config's security folder, a fixed system path and the
// root, or empty when none exists.
QString FirebirdServer::systemSecurityDatabase()
{
    QStringList candidates;
    const QString secDir = fbConfig("--securedbdir");
    if (!secDir.isEmpty())
        candidates << secDir + QLatin1String("/security3.fdb");
    candidates << QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
    if (!systemRoot().isEmpty())
        candidates << systemRoot() + QLatin1String("/security3.fdb");
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

QString FirebirdServer::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

qint64 FirebirdServer::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

bool FirebirdServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString FirebirdServer::connectPath(const QString& databaseFile) const
{
    return QStringLiteral("%1/%2:%3").arg(hostName()).arg(m_port).arg(databaseFile);
}

// m_port and m_password are only usable after start() has succeeded.
void FirebirdServer::configure(QSqlDatabase& db, const QString& databaseFile) const
{
    db.setHostName(hostName());
    db.setPort(m_port);
    db.setDatabaseName(databaseFile);
    db.setUserName(user());
    db.setPassword(m_password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
}

// Needs the folder made by start(); relative names go under its data folder, absolute ones are
// kept by absoluteFilePath. Script errors come back through error with an empty return.
QString FirebirdServer::createDatabase(const QString& fileName, const QStringList& scripts,
                                       QString* error) const
{
    if (!m_dir) {
        if (error)
            *error = QStringLiteral("The server's folder is not prepared: call start() first.");
        return {};
    }
    const QString path = QDir(m_dir->path() + QLatin1String("/data")).absoluteFilePath(fileName);
    try {
        DatabaseScripts::createDatabase(path, scripts);
    } catch (const AppError& e) {
        if (error)
            *error = e.message();
        return {};
    }
    return path;
}

bool FirebirdServer::start(QString* error)
{
    QString dummy;
    // err refers to the caller's string or a local one, so the code below can assign without null
    // checks.
    QString& err = error ? *error : dummy;
    if (isRunning())
        return true;
    // The folder is prepared only once; starts after stop() reuse it and its password.
    if (!m_dir && !prepareFolder(&err))
        return false;

    // A restart keeps the port, so connections configured before it still
    // point at the server; a port found taken is replaced by a fresh one.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // The first attempt reuses an earlier port if there is one; every retry takes a fresh
        // port.
        if (m_port == 0 || attempt > 0)
            m_port = freeLoopbackPort();
        if (m_port == 0) {
            err = QStringLiteral("No free TCP port on 127.0.0.1.");
            return false;
        }
        // firebird.conf is rewritten with the chosen port before each launch.
        if (!writeConfig(m_port, &err))
            return false;
        bool portTaken = false;
        if (launch(&err, &portTaken))
            return true;
        // Any failure other than a taken port ends the attempts at once.
        if (!portTaken)
            return false;
    }
    err = QStringLiteral("Every port tried for the Firebird server was taken by another program.");
    return false;
}

// Stores the folder in m_dir only once it is built; if the config or password step fails, m_dir
// and m_password are reset, the QTemporaryDir removes the folder, and a later start() begins again
// from scratch.
bool FirebirdServer::prepareFolder(QString* error)
{
    const QString root = systemRoot();
    if (root.isEmpty()) {
        *error = QStringLiteral("Firebird 3 is not installed (no folder with plugins and firebird.msg found).");
        return false;
    }
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/folva-fbserver-XXXXXX"));
    if (!dir->isValid()) {
        *error = QStringLiteral("Cannot create the server's folder: %1").arg(dir->errorString());
        return false;
    }
    const QString path = dir->path();

    // lib, plugins, intl, UDF and the messages are the installed ones; the
    // plugins' own configuration comes along so the engine sees what the
    // system server sees.
    for (const char* name : {"lib", "plugins", "intl", "UDF", "firebird.msg", "plugins.conf"}) {
        const QString target = root + QLatin1Char('/') + QLatin1String(name);
        // Entries the installation lacks are skipped, not treated as errors.
        if (!QFileInfo::exists(target))
            continue;
        if (!QFile::link(target, path + QLatin1Char('/') + QLatin1String(name))) {
            *error = QStringLiteral("Cannot link %1 into the server's folder.").arg(target);
            return false;
        }
    }
    for (const char* sub : {"lock", "tmp", "data"})
        QDir(path).mkpath(QLatin1String(sub));

    // No aliases: the system's databases.conf would name its own security
    // database.
    QFile aliases(path + QLatin1String("/databases.conf"));
    if (!aliases.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write databases.conf in the server's folder.");
        return false;
    }
    aliases.write("# Private test server: no aliases.\n");
    aliases.close();

    m_dir = std::move(dir);
    m_password = randomPassword();
    // Written here with port 0 because isql, pointed at this folder by FIREBIRD, reads it; start()
    // writes it again with the real port before launching.
    if (!writeConfig(0, error) || !setSysdbaPassword(error)) {
        m_dir.reset();
        m_password.clear();
        return false;
    }
    return true;
}

// Truncates and rewrites the whole file each time; a short write counts as a failure.
bool FirebirdServer::writeConfig(int port, QString* error)
{
    const QString path = m_dir->path();
    QFile conf(path + QLatin1String("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("Cannot write firebird.conf in the server's folder.");
        return false;
    }
    // Super mode keeps an exclusive lock on each open database, which is what
    // stops the embedded engine (with its own lock folder) from opening a file
    // this server has open.
    QByteArray text = "# Private Firebird server for the test suites.\n"
                      "ServerMode = Super\n"
                      "RemoteBindAddress = 127.0.0.1\n";
    text += "RemoteServicePort = " + QByteArray::number(port) + '\n';
    text += "SecurityDatabase = " + QFile::encodeName(path + QLatin1String("/security3.fdb")) + '\n';
    text += "AuthServer = Srp\n"
            "UserManager = Srp\n";
    text += "TempDirectories = " + QFile::encodeName(path + QLatin1String("/tmp")) + '\n';
    if (conf.write(text) != text.size()) {
        *error = QStringLiteral("Cannot write firebird.conf in the server's folder.");
        return false;
    }
    return true;
}

namespace {

// The environment of every Firebird process of one instance: configuration
// and messages from the instance's folder, lock files in its own lock folder,
// nothing borrowed from the caller's Firebird variables.
QProcessEnvironment instanceEnvironment(const QString& folder)
{
    // Starts from the caller's environment so PATH and the library paths still apply.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"ISC_USER", "ISC_PASSWORD", "FIREBIRD_TMP", "FIREBIRD_MSG"})
        env.remove(QLatin1String(var));
    env.insert(QStringLiteral("FIREBIRD"), folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QLatin1String("/lock"));
    return env;
}

} // namespace

// Runs isql in the instance folder with the script on standard input: connect to the copied
// security database or create a new one, then create or alter SYSDBA with m_password and commit;
// SET BAIL ON stops at the first error.
bool FirebirdServer::setSysdbaPassword(QString* error)
{
    const QString path = m_dir->path();
    const QString isql = isqlBinary(systemRoot());
    if (isql.isEmpty()) {
        *error = QStringLiteral("The Firebird isql tool is not installed.");
        return false;
    }
    const QString secDb = path + QLatin1String("/security3.fdb");

    // A copy of the machine's security database; where it cannot be read (not
    // running as root or firebird), an empty database serves as well: the Srp
    // plugin creates its table in it on first use.
    const QString systemDb = systemSecurityDatabase();
    // QFile::copy does not overwrite and fails on an unreadable source; in either case the script
    // creates a new database instead.
    const bool copied = !systemDb.isEmpty() && QFile::copy(systemDb, secDb);
    if (copied)
        QFile::setPermissions(secDb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // FIREBIRD points the embedded engine at this folder's firebird.conf, so
    // the user is written to the copy and never to the machine's database.
    QByteArray sql = "SET BAIL ON;\n";
    sql += (copied ? "CONNECT " : "CREATE DATABASE ") + sqlQuoted(secDb).toUtf8() + " USER 'SYSDBA';\n";
    sql += "CREATE OR ALTER USER SYSDBA PASSWORD " + sqlQuoted(m_password).toUtf8() + " USING PLUGIN Srp;\n";
    sql += "COMMIT;\n";

    QProcess p;
    p.setProcessEnvironment(instanceEnvironment(path));
    p.setWorkingDirectory(path);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q")});
    if (!p.waitForStarted(5000)) {
        *error = QStringLiteral("Cannot run isql: %1").arg(p.errorString());
        return false;
    }
    p.write(sql);
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        *error = QStringLiteral("isql did not finish setting the SYSDBA password.");
        return false;
    }
    QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    // The password is masked in the captured output before it can reach an error message.
    out.replace(m_password, QLatin1String("***"));
    // Failure is an abnormal exit, a non-zero exit code, or any SQLSTATE in the output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || out.contains(QLatin1String("SQLSTATE"))) {
        *error = QStringLiteral("Setting the SYSDBA password in the private security database failed:\n%1").arg(out);
        return false;
    }
    return true;
}

// Polls for up to kListenTimeoutMs. Success is /proc showing our process listening on m_port, or
// an accepted connection while ownership cannot be ruled out. An accepted connection whose
// listener /proc shows as another process's sets portTaken and stops ours, so start() retries with
// a new port.
bool FirebirdServer::launch(QString* error, bool* portTaken)
{
    const QString path = m_dir->path();
    const QString binary = serverBinary(systemRoot());
    if (binary.isEmpty()) {
        *error = QStringLiteral("The Firebird server program is not installed.");
        return false;
    }
    const QString logFile = path + QLatin1String("/server-output.txt");

    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(instanceEnvironment(path));
    process->setWorkingDirectory(path);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // A file rather than a pipe: nobody reads a pipe while the tests run.
    process->setStandardOutputFile(logFile, QIODevice::Append);
    // The server ends with the test process even if the test crashes.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(binary, {});
    if (!process->waitForStarted(5000)) {
        *error = QStringLiteral("Cannot start %1: %2").arg(binary, process->errorString());
        return false;
    }
    // Kept in the member before the wait so stop() can end it on every failure path below.
    m_process = std::move(process);

    auto output = [&] {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
    };

    QElapsedTimer timer;
    timer.start();
    while (!timer.hasExpired(kListenTimeoutMs)) {
        if (m_process->state() != QProcess::Running) {
            *error = QStringLiteral("The Firebird server ended at start-up (exit code %1):\n%2")
                         .arg(m_process->exitCode())
                         .arg(output());
            // The process has already ended, so it is only dropped.
            m_process.reset();
            return false;
        }
        if (listenerOwner(m_process->processId(), m_port) == Owner::Ours)
            return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        const bool accepted = probe.waitForConnected(250);
        probe.abort();
        if (accepted) {
            // Asked again: the server may have come up since the first look.
            const Owner owner = listenerOwner(m_process->processId(), m_port);
            if (owner != Owner::NotOurs)
                return true;
            // Someone else answers on this port; ours would only keep
            // retrying the bind.
            *portTaken = true;
            stop();
            return false;
        }
        // Waits up to 100 ms, returning early if the server exits, which the next turn of the loop
        // reports.
        m_process->waitForFinished(100);
    }
    *error = QStringLiteral("The Firebird server did not open port %1 within %2 seconds:\n%3")
                 .arg(m_port)
                 .arg(kListenTimeoutMs / 1000)
                 .arg(output());
    stop();
    return false;
}

// Does nothing when no process was launched or it was already stopped; the folder and password
// stay for a later start().
void FirebirdServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate(); // SIGTERM to this process id only
        if (!m_process->waitForFinished(kStopTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}
