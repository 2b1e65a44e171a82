#pragma once
#include "data/Errors.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QString>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// Every statement the program sends is logged under this category
// (QT_LOGGING_RULES="folva.sql.debug=true"); parameter values are not, so
// that no password typed at the login ends up in a log.
Q_DECLARE_LOGGING_CATEGORY(lcSql)

namespace Sql {

// How a lost connection reads in every error the user sees; the error
// handler answers it with the reconnection question.
inline constexpr const char* kLostConnection = "La connessione al database si è interrotta.";

// True while a statement is being executed (a keep-alive tick waits).
bool busy();

// A refusal of the server told in the user's words: one Italian sentence,
// naming the field where the server names it (those fields in `columns`);
// an empty sentence for anything else. Not null, checks, foreign keys,
// truncation, numeric overflow, locks, update conflicts and deadlocks.
struct Refusal {
    QString sentence;
    QStringList columns;
};
Refusal refusal(const QString& serverText);

// The user-facing error for a failed database call: `what` (when given),
// the refusal's Italian sentence (when there is one), then the server's
// reason; it carries the server's code and the columns at fault.
DbError error(const QSqlError& e, const QString& what = {});

// The columns of the key a duplicate refusal names in the server's text
// ("Problematic key value is ("USN" = ...)"), whatever the constraint or
// unique index is called; empty for any other error.
QStringList keyColumns(const QString& serverText);

// Prepares `sql` on `q`, binds `params` in order and executes it; throws
// DbError with the server's reason on failure.
void exec(QSqlQuery& q, const QString& sql, const QVariantList& params = {});

// As exec(), and for a SELECT every row is read at once into the query's
// cache, so that walking the rows afterwards never waits on the server.
void query(QSqlQuery& q, const QString& sql, const QVariantList& params = {});

// Runs `work` as one bounded database call on the connection: the
// statements it runs (exec, query, DirectWrites::run) go to the server
// straight, without a hand-over each. The bound of the call covers the whole
// of `work`, so keep it to a short slice of a long job (a few dozen
// milliseconds of statements): then only a wait on a row held elsewhere
// reaches the bound. `work` must not touch widgets; whatever it throws is
// thrown here.
void together(const QString& connectionName, const std::function<void()>& work);

// Double-quoted identifier, as Firebird dialect 3 wants for names that may be
// reserved words.
QString ident(const QString& name);

// "<column> in (k1,k2,...)" over integer keys, in lists of at most 1000
// keys joined by OR (the server refuses longer lists).
QString keysCondition(const QString& column, const QVariantList& keys);

} // namespace Sql
