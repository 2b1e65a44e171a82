#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

// A deliberate, silent stop: the action has already told the user what it had
// to say (or had nothing to say). The application-wide handler ignores it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Abort"; }
};

// A failure the user must hear about, with an Italian text and, when it comes
// from the database, the server's code and reason.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, const QString& title = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_title(title) {}
    const QString& message() const { return m_message; }
    const QString& title() const { return m_title; }

private:
    QString m_message;
    QString m_title;
};

class DbError : public AppError {
public:
    DbError(const QString& message, const QString& serverCode = {}, const QString& serverText = {})
        : AppError(message), m_serverCode(serverCode), m_serverText(serverText) {}
    // The same server error told with another message.
    DbError(const QString& message, const DbError& cause)
        : AppError(message), m_serverCode(cause.m_serverCode), m_serverText(cause.m_serverText),
          m_columns(cause.m_columns) {}
    const QString& serverCode() const { return m_serverCode; }
    const QString& serverText() const { return m_serverText; }

    // The columns at fault, where the server or the data layer knows them:
    // those of a refused duplicate key, those holding a value too long.
    const QStringList& columns() const { return m_columns; }
    void setColumns(const QStringList& columns) { m_columns = columns; }

    // The server's words about a lost connection, which the error handler
    // answers with a reconnection.
    bool isLostConnection() const;
    // A unique key or unique index refused the row.
    bool isDuplicateKey() const;
    // A text longer than its column.
    bool isTooLong() const;
    // Another transaction changed the row since this one began.
    bool isUpdateConflict() const;
    // The call waited on a row another workstation holds until it was
    // cancelled.
    bool isLockTimeout() const;

private:
    QString m_serverCode;
    QString m_serverText;
    QStringList m_columns;
};
