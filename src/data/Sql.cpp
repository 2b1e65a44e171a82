/*
 * Classifies Firebird errors, puts them in the user's words, and sends statements to the server
 * through DbCall. The DbError predicates look for a server code or a known phrase in the message
 * joined with the server text. refusal() turns that text into one Italian sentence plus the
 * columns at fault, and error() builds the DbError the user sees from it. exec(), query() and
 * together() each hold a BusyScope while they run, so busy() can report work that is in progress.
 * They hand prepare, bind and execute to DbCall on the query's driver, and throw on failure.
 */
#include "data/Sql.h"
#include "data/DbCall.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

Q_LOGGING_CATEGORY(lcSql, "folva.sql", QtWarningMsg)

bool DbError::isLostConnection() const
{
    // Firebird's own words for a connection that went away under us; the
    // driver passes them through in its error text.
    static const char* const markers[] = {
        "connection lost", "connection shutdown", "Error writing data to the connection",
        "Error reading data from the connection", "connection rejected by remote",
        "Unable to complete network request", "La connessione al database si è interrotta",
    };
    // Message and server text are joined so that a marker in either one counts. The match ignores
    // case.
    const QString all = message() + QLatin1Char('\n') + serverText();
    for (const char* m : markers)
        if (all.contains(QString::fromUtf8(m), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {

// The same message-plus-server text that the predicates below search.
QString allText(const DbError& e)
{
    return e.message() + QLatin1Char('\n') + e.serverText();
}

} // namespace

bool DbError::isForeignKey() const
{
    // Either the SQLCODE or the phrase is enough on its own.
    return m_serverCode == QLatin1String("-530")
        || allText(*this).contains(QLatin1String("violation of FOREIGN KEY constraint"), Qt::CaseInsensitive);
}

bool DbError::isLockTimeout() const
{
    // The server's words for a call the program cancelled; it cancels only
    // a call that waited past its bound.
    return allText(*this).contains(QLatin1String("operation was cancelled"), Qt::CaseInsensitive);
}

bool DbError::isDuplicateKey() const
{
    // SQLCODE -803: a primary key, unique constraint or unique index. A
    // foreign key names its key the same way, but is not a duplicate.
    if (isForeignKey())
        return false;
    const QString all = allText(*this);
    // Any of these four tests is enough. The three phrase tests here are case-sensitive, unlike
    // those of the other predicates.
    return m_serverCode == QLatin1String("-803") || all.contains(QLatin1String("Problematic key value is"))
        || all.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"))
        || all.contains(QLatin1String("attempt to store duplicate value"));
}

bool DbError::isTooLong() const
{
    return allText(*this).contains(QLatin1String("string right truncation"), Qt::CaseInsensitive);
}

bool DbError::isUpdateConflict() const
{
    // SQLCODE -913, or the phrase in any case.
    return m_serverCode == QLatin1String("-913")
        || allText(*this).contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive);
}

namespace Sql {

QStringList keyColumns(const QString& serverText)
{
    // Firebird names the key it refused whatever the constraint or the
    // unique index is called:  Problematic key value is ("USN" = 'abc', "X" = 2)
    // Values are read past, quotes and all, so that a value can never pass
    // for a column.
    static const QLatin1String marker("Problematic key value is (");
    QStringList columns;
    // With no marker in the text, the result is an empty list.
    qsizetype i = serverText.indexOf(marker);
    if (i < 0)
        return columns;
    i += marker.size();
    const qsizetype n = serverText.size();
    auto skipBlanks = [&] {
        while (i < n && serverText.at(i).isSpace())
            ++i;
    };
    // A quoted run ("..." or '...', the quote doubled inside); i is on the
    // opening quote, ends past the closing one.
    auto quoted = [&](QChar q) {
        // On a closing quote that is not doubled, i is left just past it.
        QString text;
        for (++i; i < n; ++i) {
            if (serverText.at(i) != q) {
                text.append(serverText.at(i));
            } else if (i + 1 < n && serverText.at(i + 1) == q) {
                // A doubled quote inside the run adds one quote to the text, and the second quote
                // is stepped over.
                text.append(q);
                ++i;
            } else {
                ++i;
                return text;
            }
        }
        // An unterminated run yields an empty string with i at the end. For a name, the empty
        // string makes the loop below stop.
        return QString();
    };
    // Example: for ("USN" = 'abc', "X" = 2), the loop reads USN, skips the quoted 'abc', finds a
    // comma, reads X, then scans the bare 2 up to ')'. No comma follows, so the result is [USN,
    // X].
    while (i < n) {
        skipBlanks();
        if (i >= n || serverText.at(i) != QLatin1Char('"'))
            break;
        const QString name = quoted(QLatin1Char('"'));
        skipBlanks();
        // The loop stops, keeping the columns found so far, if a name is empty or is not followed
        // by '='.
        if (i >= n || serverText.at(i) != QLatin1Char('=') || name.isEmpty())
            break;
        columns << name;
        ++i;
        skipBlanks();
        // A quoted value is read past as a whole, so a comma or ')' inside it cannot end it. A
        // bare value runs to the next ',' or ')'.
        if (i < n && serverText.at(i) == QLatin1Char('\''))
            quoted(QLatin1Char('\''));
        else
            while (i < n && serverText.at(i) != QLatin1Char(',') && serverText.at(i) != QLatin1Char(')'))
                ++i;
        skipBlanks();
        if (i >= n || serverText.at(i) != QLatin1Char(','))
            break;
        ++i;
    }
    return columns;
}

Refusal refusal(const QString& serverText)
{
    const QString& t = serverText;
    auto has = [&](const char* words) { return t.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // The branches are tried in this order and the first match wins. Text that matches none leaves
    // both the sentence and the columns empty.
    Refusal r;
    // validation error for column "CLA"."SIDI", value "*** null ***"
    // (older servers leave the quotes and the table out)
    static const QRegularExpression validation(
        QString::fromLatin1(R"re(validation error for column (?:"?[^".,]+"?\.)?"?([^",]+)"?, value "(.*)")re"));
    static const QRegularExpression check(
        QString::fromLatin1(R"re(CHECK constraint "?([^" ]+)"? on view or table "?([^" \n]+)"?)re"));
    static const QRegularExpression foreign(
        QString::fromLatin1(R"re(FOREIGN KEY constraint "?([^" ]+)"? on table "?([^" \n]+)"?)re"));
    // Capture 1 is the column without any table prefix. Capture 2 is the value. For column
    // "CLA"."SIDI", value "*** null ***" the captures are SIDI and the null marker, which selects
    // the mandatory-field sentence.
    if (const QRegularExpressionMatch m = validation.match(t); m.hasMatch()) {
        r.columns << m.captured(1);
        r.sentence = m.captured(2) == QLatin1String("*** null ***")
            ? QStringLiteral("Il campo %1 è obbligatorio: non può restare vuoto.").arg(m.captured(1))
            : QStringLiteral("Il valore del campo %1 non è ammesso.").arg(m.captured(1));
    } else if (const QRegularExpressionMatch m = check.match(t); m.hasMatch()) {
        // A CHECK refusal names the rule and the table but no column.
        r.sentence = QStringLiteral("Un valore non rispetta la regola %1 della tabella %2: il record non è stato "
                                    "salvato.")
                         .arg(m.captured(1), m.captured(2));
    } else if (const QRegularExpressionMatch m = foreign.match(t); m.hasMatch()) {
        // The columns come from the key the server lists. When it lists none, fields is empty and
        // a generic word stands in for them in the plural sentence.
        r.columns = keyColumns(t);
        const QString fields = r.columns.join(QStringLiteral(", "));
        if (has("references are present"))
            r.sentence = QStringLiteral("Il record è ancora collegato ad altri record (vincolo %1): non può essere "
                                        "cancellato né cambiato nella chiave.")
                             .arg(m.captured(1));
        else if (r.columns.size() == 1)
            r.sentence = QStringLiteral("Il valore del campo %1 non corrisponde ad alcun record collegato (vincolo %2).")
                             .arg(fields, m.captured(1));
        else
            r.sentence = QStringLiteral("I valori dei campi %1 non corrispondono ad alcun record collegato (vincolo %2).")
                             .arg(fields.isEmpty() ? QStringLiteral("collegati") : fields, m.captured(1));
    } else if (has("string right truncation")) {
        // None of the branches from here on sets any columns.
        r.sentence = QStringLiteral("Un testo è più lungo di quanto il suo campo possa contenere.");
    } else if (has("numeric value is out of range") || has("numeric overflow") || has("Integer overflow")) {
        r.sentence = QStringLiteral("Un valore numerico è fuori dall'intervallo che il suo campo può contenere.");
    } else if (has("lock conflict on no wait transaction") || has("lock time-out on wait transaction")) {
        r.sentence = QStringLiteral("Il record è in uso su un'altra postazione: riprovare tra qualche istante.");
    } else if (has("update conflicts with concurrent update")) {
        r.sentence = QStringLiteral("Il record è stato modificato da un'altra postazione mentre veniva salvato: "
                                    "riprovare.");
    } else if (has("deadlock")) {
        r.sentence = QStringLiteral("Due postazioni hanno cercato di modificare gli stessi dati nello stesso "
                                    "momento: l'operazione è stata annullata, riprovare.");
    }
    return r;
}

DbError error(const QSqlError& e, const QString& what)
{
    // The reason comes from the database text, or the driver text if that is empty, or a fixed
    // phrase if both are empty.
    QString reason = e.databaseText().trimmed();
    if (reason.isEmpty())
        reason = e.driverText().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("errore sconosciuto del database");
    // A refusal the server explains in English is told in Italian first.
    const Refusal told = refusal(e.text());
    // With what given, the result is what, the Italian sentence, then the reason, each on its own
    // line. Without a sentence it is only what and the reason.
    QString text = told.sentence.isEmpty() ? reason : told.sentence + QLatin1Char('\n') + reason;
    if (!what.isEmpty())
        text = what + QLatin1Char('\n') + text;
    // The full e.text() is kept as server text, so the predicates see everything the driver
    // reported.
    DbError plain(text, e.nativeErrorCode(), e.text());
    plain.setReason(reason);
    // refusal() has no duplicate-key branch, so a duplicate's columns come from keyColumns() here
    // instead.
    plain.setColumns(told.columns.isEmpty() ? keyColumns(e.text()) : told.columns);
    // The lost-connection prefix is added only once. Lost connection is checked before lock
    // timeout, so it wins when both match.
    if (plain.isLostConnection() && !text.contains(QString::fromUtf8(kLostConnection)))
        return DbError(QString::fromUtf8(kLostConnection) + QLatin1Char('\n') + text, plain);
    // The bound is rounded to the nearest multiple of 1000 before division: a bound of 7600 gives
    // (7600+500)/1000 = 8.
    if (plain.isLockTimeout())
        return DbError(QStringLiteral("Il record è in uso su un'altra postazione: l'operazione è stata annullata dopo "
                                      "%1 secondi di attesa e nulla è stato scritto. Riprovare tra poco.")
                               .arg((DbCall::lockBound() + 500) / 1000)
                           + QLatin1Char('\n') + text,
                       plain);
    return plain;
}

namespace {
// Statements may run on the database worker (together()) while the
// window's thread asks.
std::atomic<int> g_busy{0};
// The count is decreased in the destructor, so a statement that throws still leaves busy()
// accurate.
struct BusyScope {
    BusyScope() { ++g_busy; }
    ~BusyScope() { --g_busy; }
};
} // namespace

bool busy()
{
    // A keep-alive that checks here also waits for a call that DbCall itself has running.
    return g_busy > 0 || DbCall::busy();
}

void exec(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    BusyScope scope;
    // Only the SQL text and the number of parameters are logged, never the values.
    qCDebug(lcSql).noquote() << sql << (params.isEmpty() ? QString() : QStringLiteral("[%1 param]").arg(params.size()));
    // Prepare, positional binding and execution run as one DbCall::value call on the query's own
    // driver. Any false result throws from q.lastError() with no `what`.
    const bool ok = DbCall::value(q.driver(), [&] {
        if (!q.prepare(sql))
            return false;
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        return q.exec();
    });
    if (!ok)
        throw error(q.lastError());
}

void query(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    BusyScope scope;
    qCDebug(lcSql).noquote() << sql << (params.isEmpty() ? QString() : QStringLiteral("[%1 param]").arg(params.size()));
    // A scrollable query is needed for last() and seek(-1) below.
    q.setForwardOnly(false);
    const bool ok = DbCall::value(q.driver(), [&] {
        if (!q.prepare(sql))
            return false;
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        if (!q.exec())
            return false;
        // (A block without output columns has no rows to read.)
        if (q.isSelect() && q.record().count() > 0) {
            // Every row into the query's cache; reading stays on this side.
            q.last();
            // A fetch error met while reading to the last row counts as a failed statement.
            if (q.lastError().isValid())
                return false;
            // Moves back before the first row, so the caller's first next() returns row one.
            q.seek(-1);
        }
        return true;
    });
    if (!ok)
        throw error(q.lastError());
}

void together(const QString& connectionName, const std::function<void()>& work)
{
    // The BusyScope covers the whole of work. The connection is looked up without being opened.
    BusyScope scope;
    DbCall::run(QSqlDatabase::database(connectionName, false).driver(), work);
}

QString ident(const QString& name)
{
    QString s;
    s.reserve(name.size() + 2);
    s += QLatin1Char('"');
    // An embedded quote is doubled: a"b becomes "a""b".
    if (name.contains(QLatin1Char('"')))
        s += QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        s += name;
    s += QLatin1Char('"');
    return s;
}

QString keysCondition(const QString& column, const QVariantList& keys)
{
    // Example: 2500 keys give lists of 1000, 1000 and 500 joined by OR. No keys give an empty
    // string. Each key is written through toLongLong.
    constexpr qsizetype kChunk = 1000;
    QStringList lists;
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        QStringList ids;
        for (const QVariant& k : keys.mid(from, kChunk))
            ids << QString::number(k.toLongLong());
        lists << column + QStringLiteral(" in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return lists.join(QStringLiteral(" OR "));
}

} // namespace Sql
