#pragma once
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QSqlDatabase;
class QTemporaryDir;

// A private Firebird 3 SuperServer for the suites that need TCP access.
//
// Each instance lives in its own temporary folder: links to the installed
// Firebird's lib, plugins, intl, UDF and firebird.msg, a private copy of the
// security database whose SYSDBA password is a fresh random one, its own
// lock folder and a firebird.conf that listens on a free loopback port. The
// server never touches the machine's own configuration, security database or
// lock files, so a Firebird service already running is left alone, and any
// number of instances can run side by side.
//
// The server runs in Super mode, which holds an exclusive lock on every
// database it opens: a file opened through the server cannot be opened by
// the embedded engine at the same time (the embedded side gets "Database
// already opened with engine instance"). Create database files before
// connecting to them through the server (createDatabase()), and never open
// them embedded afterwards.
//
// The process is stopped by its id in stop() or in the destructor; it is also
// told to end if the test process dies first. The folder and everything in it
// goes with the object.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Prepares the folder and starts the server; returns once the server is
    // accepting connections on its port (at most about 15 seconds). On failure
    // returns false with the reason (and the server's own output) in *error.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    QString hostName() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    qint64 processId() const;

    // The instance's temporary folder; gone after the object is destroyed.
    QString folder() const;

    // "127.0.0.1/PORT:/absolute/path/file.fdb", the form isql and the client
    // library take for a database on this server.
    QString connectPath(const QString& databaseFile) const;

    // Sets host, port, database, SYSDBA credentials and the UTF8 connection
    // character set on a QIBASE connection (which it does not open).
    void configure(QSqlDatabase& db, const QString& databaseFile) const;

    // Creates `fileName` inside the instance's folder from the given scripts
    // (DatabaseScripts::createDatabase, embedded engine) and returns its
    // absolute path, or an empty string with the reason in *error. The file is
    // new, so the server has never opened it; connect to it only through the
    // server from then on.
    QString createDatabase(const QString& fileName, const QStringList& scripts,
                           QString* error = nullptr) const;

    // The installed Firebird's root folder (the one holding plugins and
    // firebird.msg), and the machine's security database; empty when not found.
    static QString systemRoot();
    static QString systemSecurityDatabase();

private:
    bool prepareFolder(QString* error);
    bool setSysdbaPassword(QString* error);
    bool writeConfig(int port, QString* error);
    bool launch(QString* error, bool* portTaken);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_password;
    int m_port = 0;
};
