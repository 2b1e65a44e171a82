#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class Dataset;

// A field another workstation changed on a row this one was saving: the
// value it holds now and the value typed here.
struct FieldConflict {
    QString column;
    QVariant stored;
    QVariant typed;
};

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
          m_reason(cause.m_reason), m_columns(cause.m_columns), m_conflicts(cause.m_conflicts), m_source(cause.m_source), m_rowKey(cause.m_rowKey) {}
    const QString& serverCode() const { return m_serverCode; }
    // The server's reason alone, without the Italian sentences put before it.
    const QString& reason() const { return m_reason.isEmpty() ? message() : m_reason; }
    void setReason(const QString& reason) { m_reason = reason; }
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
    // A foreign key refused the row (a reference to nothing, or a row still
    // referenced).
    bool isForeignKey() const;
    // Another transaction changed the row since this one began.
    bool isUpdateConflict() const;
    // The call waited on a row another workstation holds until it was
    // cancelled.
    bool isLockTimeout() const;

    // The dataset whose write of a row was refused, and that row's key
    // (null when the error did not come from a dataset's write).
    Dataset* source() const;
    const QVariant& rowKey() const { return m_rowKey; }
    void setSource(Dataset* dataset, const QVariant& rowKey);

    // The save found the row changed at another workstation on fields it
    // was writing, and wrote nothing: which fields, what they hold now and
    // what was typed.
    bool isSaveConflict() const { return !m_conflicts.isEmpty(); }
    const QList<FieldConflict>& conflicts() const { return m_conflicts; }
    void setConflicts(const QList<FieldConflict>& conflicts) { m_conflicts = conflicts; }

private:
    QString m_serverCode;
    QString m_serverText;
    QString m_reason;
    QStringList m_columns;
    QList<FieldConflict> m_conflicts;
    QPointer<Dataset> m_source;
    QVariant m_rowKey;
};
