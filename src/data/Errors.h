#pragma once
#include <QString>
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
    const QString& serverCode() const { return m_serverCode; }
    const QString& serverText() const { return m_serverText; }

    // The server's words about a lost connection, which the error handler
    // answers with a reconnection.
    bool isLostConnection() const;

private:
    QString m_serverCode;
    QString m_serverText;
};
