/*
 * Writes batches of statements straight through the Firebird client API, on the attachment behind
 * a named Qt SQL connection, and returns the rows each statement touched. State holds that
 * attachment, at most one open transaction, and a cache of prepared statements keyed by their SQL
 * text. Every client call goes through DbCall::run, so it runs on the database worker. begin()
 * starts a transaction, and start() first clears the cache if the attachment has changed. run()
 * prepares or reuses a statement, binds its values, executes it and counts its rows. commit() and
 * rollback() end the transaction. The destructor rolls back and frees the statements only while
 * their attachment is still the connection's.
 */
#include "data/DirectWrites.h"

#include "data/ClientLibrary.h"
#include "data/DbCall.h"
#include "data/Errors.h"
#include "data/Sql.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QThread>
#include <QTime>

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace Sql {

namespace {

// The longest text a parameter carries.
constexpr int kMaxText = 32765;

// What the server declared for one parameter.
struct Declared {
    // `type` is stored with its nullable bit cleared (see prepared()), so it compares directly
    // with the SQL_ constants.
    short type;
    short scale;
    short subtype;
    short length;
};

// A statement prepared on the attachment, with room for its parameters. A
// prepared statement belongs to the attachment, not to a transaction: it is
// run again in the next batch's transaction.
struct Statement {
    isc_stmt_handle handle = 0;
    // Raw storage sized by newSqlda for the parameter count; da() views it as the XSQLDA the
    // client calls read and fill.
    std::unique_ptr<char[]> sqlda;
    std::vector<Declared> declared;
    // One byte buffer per parameter, which sqldata points into. The buffers live with the
    // statement, so they stay valid through the execute that reads them.
    std::vector<std::vector<char>> buffers;
    // One null indicator per parameter: -1 sends NULL, 0 sends the buffer's value.
    std::vector<short> nulls;
    // The item of the statement's information that counts its rows.
    char counted = 0;

    XSQLDA* da() const { return reinterpret_cast<XSQLDA*>(sqlda.get()); }
};

// Decodes a little-endian integer of `length` bytes, the byte order of the client's info buffers.
int vax(const char* p, short length)
{
    return int(isc_vax_integer(p, length));
}

} // namespace

struct DirectWrites::State {
    // Looks the connection up by name without opening it.
    explicit State(const QString& connectionName) : name(connectionName), db(QSqlDatabase::database(name, false)) {}

    const QString name;
    // Taken again on the window's thread before each transaction: a
    // reconnection may have put a new connection object under the name.
    QSqlDatabase db;
    isc_db_handle attachment = 0;
    isc_tr_handle tr = 0;
    // Keyed by the exact SQL text, so two texts that differ only in spacing are prepared
    // separately.
    std::map<QString, std::unique_ptr<Statement>> statements;
    // Filled by each client call; fail() reads it, so fail() must follow the failing call before
    // any other call overwrites it.
    ISC_STATUS_ARRAY status{};

    [[noreturn]] void fail(const char* step, const QString& what = {}) const
    {
        throw Sql::error(clientError(status, step), what);
    }

    // On the database's worker -----------------------------------------------

    void start()
    {
        const auto a = clientAttachment(db);
        if (!db.isOpen() || !a)
            throw DbError(QStringLiteral("La connessione al database non è aperta."));
        // Statements from an old attachment are dropped from the map without being freed, because
        // their handles belong to an attachment that is no longer used.
        if (*a != attachment) {
            // A new attachment (the connection was opened again): what was
            // prepared on the old one went with it, or stays with a call on
            // it that never returned; either way it is not touched again.
            statements.clear();
            attachment = *a;
        }
        // One database and no parameter block, so the transaction runs with the client's default
        // options.
        if (isc_start_transaction(status, &tr, 1, &attachment, 0, nullptr))
            fail("Could not start transaction", QStringLiteral("Impossibile avviare la transazione."));
    }

    Statement& prepared(const QString& sql)
    {
        auto found = statements.find(sql);
        if (found != statements.end())
            return *found->second;
        qCDebug(lcSql).noquote() << sql << "[prepared]";
        auto s = std::make_unique<Statement>();
        if (isc_dsql_allocate_statement(status, &attachment, &s->handle))
            fail("Could not allocate statement");
        const QByteArray text = sql.toUtf8();
        // Frees the half-built statement on every failure path before the throw, so a failed
        // prepare leaves no handle on the server.
        auto release = [&] {
            ISC_STATUS_ARRAY ignored;
            isc_dsql_free_statement(ignored, &s->handle, DSQL_drop);
        };
        if (isc_dsql_prepare(status, &tr, &s->handle, 0, text.constData(), SQL_DIALECT_V6, nullptr)) {
            release();
            fail("Could not prepare statement");
        }
        static const char items[] = {isc_info_sql_stmt_type};
        char info[16];
        if (isc_dsql_sql_info(status, &s->handle, sizeof items, items, sizeof info, info)) {
            release();
            fail("Could not get statement info");
        }
        // The info buffer holds the item byte, a two-byte length, then the value in that many
        // bytes. If the first byte is not the type item, the type is 0, which the default case
        // refuses.
        const int type = info[0] == isc_info_sql_stmt_type ? vax(info + 3, short(vax(info + 1, 2))) : 0;
        switch (type) {
        case isc_info_sql_stmt_insert: s->counted = isc_info_req_insert_count; break;
        case isc_info_sql_stmt_update: s->counted = isc_info_req_update_count; break;
        case isc_info_sql_stmt_delete: s->counted = isc_info_req_delete_count; break;
        // A procedure may insert, update and delete, so a zero here makes execute() add up all
        // three counts.
        case isc_info_sql_stmt_exec_procedure: s->counted = 0; break;
        default:
            release();
            throw DbError(QStringLiteral("Istruzione non adatta a una scrittura in serie:\n%1").arg(sql));
        }
        // The first describe has room for one parameter and reports the real count in sqld. Only
        // when there are more is the area enlarged and described again, so statements with zero or
        // one parameter need one describe.
        s->sqlda = newSqlda(1);
        if (isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, s->da())) {
            release();
            fail("Could not describe input statement");
        }
        const short n = s->da()->sqld;
        if (n > 1) {
            s->sqlda = newSqlda(n);
            if (isc_dsql_describe_bind(status, &s->handle, SQL_DIALECT_V6, s->da())) {
                release();
                fail("Could not describe input statement");
            }
        }
        for (short i = 0; i < n; ++i) {
            const XSQLVAR& v = s->da()->sqlvar[i];
            // The low bit of sqltype marks a nullable parameter. It is cleared here and set again
            // by bind(), so each parameter sends a null indicator.
            s->declared.push_back({short(v.sqltype & ~1), v.sqlscale, v.sqlsubtype, v.sqllen});
        }
        s->buffers.resize(std::size_t(n));
        s->nulls.assign(std::size_t(n), 0);
        return *statements.emplace(sql, std::move(s)).first->second;
    }

    // Puts `value` into parameter `i`, converted as Qt's driver converts it
    // for the declared type; a text goes with its own length, so that the
    // server, not the client, refuses one too long for its column.
    void bind(Statement& s, short i, const QVariant& value)
    {
        XSQLVAR& v = s.da()->sqlvar[i];
        const Declared& d = s.declared[std::size_t(i)];
        std::vector<char>& buf = s.buffers[std::size_t(i)];
        short& null = s.nulls[std::size_t(i)];
        v.sqlind = &null;
        // Scale and subtype are restored from the declaration on each bind, because a previous
        // bind may have sent the value under another type.
        v.sqlscale = d.scale;
        v.sqlsubtype = d.subtype;
        auto put = [&](short type, const void* data, std::size_t size) {
            // The buffer is kept at least 8 bytes long. The value is sent under the type given
            // here (for example SQL_INT64 for a SMALLINT column), and the server converts it to
            // the declared one.
            buf.resize(std::max<std::size_t>(size, 8));
            std::memcpy(buf.data(), data, size);
            v.sqltype = short(type | 1);
            v.sqllen = short(size);
            v.sqldata = buf.data();
            null = 0;
        };
        auto none = [&] {
            // A NULL keeps the declared type and length, with room for a two-byte length prefix,
            // so the description stays as the server declared it.
            buf.resize(std::max<std::size_t>(std::size_t(d.length) + 2, 8));
            v.sqltype = short(d.type | 1);
            v.sqllen = d.length;
            v.sqldata = buf.data();
            null = -1;
        };
        if (value.isNull())
            return none();
        switch (d.type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArray bytes = value.toString().toUtf8();
            // The UTF-8 bytes are capped at kMaxText and sent as VARYING, with a two-byte length
            // in native byte order ahead of them. For example, "città" goes as 6 bytes with the
            // prefix 6.
            const short n = short(std::min<qsizetype>(bytes.size(), kMaxText));
            buf.resize(std::size_t(n) + 2);
            std::memcpy(buf.data(), &n, sizeof n);
            std::memcpy(buf.data() + 2, bytes.constData(), std::size_t(n));
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = n;
            v.sqldata = buf.data();
            null = 0;
            return;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // A scaled column receives the value times 10 to the power of the scale's magnitude,
            // rounded half up. With a scale of -2, 12.345 gives floor(0.5 + 1234.5) = 1235.
            const ISC_INT64 x = d.scale < 0 ? ISC_INT64(std::floor(0.5 + value.toDouble() * std::pow(10.0, -d.scale)))
                                            : ISC_INT64(value.toLongLong());
            return put(SQL_INT64, &x, sizeof x);
        }
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            const double x = value.toDouble();
            return put(SQL_DOUBLE, &x, sizeof x);
        }
        case SQL_TYPE_DATE: {
            const QDate date = value.toDate();
            if (!date.isValid())
                return none();
            // Dates are sent as a day count from kFirebirdEpoch, taken from the Julian day number.
            const ISC_DATE x = ISC_DATE(date.toJulianDay() - kFirebirdEpoch);
            return put(SQL_TYPE_DATE, &x, sizeof x);
        }
        case SQL_TYPE_TIME: {
            const QTime time = value.toTime();
            if (!time.isValid())
                return none();
            // Firebird times are in tenths of a millisecond. For example, 00:00:01.5 is 1500 ms
            // and is sent as 15000.
            const ISC_TIME x = ISC_TIME(time.msecsSinceStartOfDay()) * 10;
            return put(SQL_TYPE_TIME, &x, sizeof x);
        }
        case SQL_TIMESTAMP: {
            const QDateTime at = value.toDateTime();
            if (!at.isValid())
                return none();
            ISC_TIMESTAMP x;
            x.timestamp_date = ISC_DATE(at.date().toJulianDay() - kFirebirdEpoch);
            x.timestamp_time = ISC_TIME(at.time().msecsSinceStartOfDay()) * 10;
            return put(SQL_TIMESTAMP, &x, sizeof x);
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN x = value.toBool() ? FB_TRUE : FB_FALSE;
            return put(SQL_BOOLEAN, &x, sizeof x);
        }
        case SQL_BLOB: {
            const QByteArray bytes = value.toByteArray();
            ISC_QUAD id{};
            isc_blob_handle blob = 0;
            // The blob is created in the current transaction, so it commits or rolls back with the
            // rows that refer to it.
            if (isc_create_blob2(status, &attachment, &tr, &blob, &id, 0, nullptr))
                fail("Unable to create BLOB");
            // Written in segments of at most 0x7fff bytes. For example, 70000 bytes go as 32767,
            // 32767 and 4466. An empty value creates a blob with no segments.
            for (qsizetype at = 0; at < bytes.size(); at += 0x7fff) {
                const auto size = static_cast<unsigned short>(std::min<qsizetype>(0x7fff, bytes.size() - at));
                if (isc_put_segment(status, &blob, size, bytes.constData() + at)) {
                    ISC_STATUS_ARRAY ignored;
                    isc_cancel_blob(ignored, &blob);
                    fail("Unable to write BLOB");
                }
            }
            if (isc_close_blob(status, &blob))
                fail("Unable to close BLOB");
            return put(SQL_BLOB, &id, sizeof id);
        }
        default:
            // Parameters are numbered from 1 in the message.
            throw DbError(QStringLiteral("Parametro %1 di un tipo che la scrittura in serie non gestisce.").arg(i + 1));
        }
    }

    int execute(Statement& s, const QVariantList& params)
    {
        const short n = s.da()->sqld;
        // The number of values must equal the number of placeholders; otherwise the statement is
        // not executed.
        if (params.size() != n)
            throw DbError(QStringLiteral("L'istruzione attende %1 valori, ne ha ricevuti %2.").arg(n).arg(params.size()));
        for (short i = 0; i < n; ++i)
            bind(s, i, params.at(i));
        // A statement without parameters is executed with no input area.
        if (isc_dsql_execute(status, &tr, &s.handle, SQL_DIALECT_V6, n > 0 ? s.da() : nullptr))
            fail("Unable to execute query");
        static const char items[] = {isc_info_sql_records};
        char info[64];
        if (isc_dsql_sql_info(status, &s.handle, sizeof items, items, sizeof info, info))
            fail("Could not get statement info");
        int count = 0;
        if (info[0] != isc_info_sql_records)
            return count;
        // After the records item and its two-byte length come sub-items: a kind byte, a two-byte
        // length and a value, until isc_info_end or the end of the buffer. Only the count of the
        // statement's own kind is kept; a procedure adds all three.
        for (const char* p = info + 3; p < info + sizeof info && *p != isc_info_end;) {
            const char item = *p++;
            const short length = short(vax(p, 2));
            p += 2;
            const int value = vax(p, length);
            p += length;
            const bool counts = s.counted ? item == s.counted
                                          : item == isc_info_req_insert_count || item == isc_info_req_update_count
                                                || item == isc_info_req_delete_count;
            if (counts)
                count += value;
        }
        return count;
    }

    void dropStatements()
    {
        // Freeing errors are ignored, because the map is cleared whatever the server answers.
        for (auto& [sql, s] : statements) {
            ISC_STATUS_ARRAY ignored;
            isc_dsql_free_statement(ignored, &s->handle, DSQL_drop);
        }
        statements.clear();
    }

    // On the calling thread ------------------------------------------------------

    // The connection under the name, looked up again where that is allowed.
    void refresh()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        // Off the application's thread, the connection object taken earlier is kept.
        if (app && QThread::currentThread() == app->thread())
            db = QSqlDatabase::database(name, false);
    }
    // True while the attachment the statements and the transaction belong
    // to is still the connection's: only then are they let go on the server.
    bool attached()
    {
        refresh();
        const auto a = clientAttachment(db);
        return a && *a == attachment && !DbCall::isAbandoned(db.driver());
    }
};

DirectWrites::DirectWrites(const QString& connectionName) : d(std::make_unique<State>(connectionName)) {}

DirectWrites::~DirectWrites()
{
    // The rollback comes first. Statements are freed only while their attachment is still the
    // connection's and has not been abandoned.
    rollback();
    if (d->statements.empty() || !d->attached())
        return;
    try {
        DbCall::run(d->db.driver(), [&] { d->dropStatements(); });
    } catch (const DbError&) {
        // A connection given up on: its statements are left to it.
    }
}

void DirectWrites::begin()
{
    // While a transaction is open, begin() does nothing, so successive run() calls share one
    // transaction until commit() or rollback().
    if (d->tr)
        return;
    d->refresh();
    DbCall::run(d->db.driver(), [&] { d->start(); });
}

bool DirectWrites::isOpen() const
{
    return d->tr != 0;
}

int DirectWrites::run(const QString& sql, const QVariantList& params)
{
    begin();
    // Preparing and executing happen in one hand-over to the worker. The returned count is the
    // number of rows the statement touched.
    return DbCall::value(d->db.driver(), [&] { return d->execute(d->prepared(sql), params); });
}

void DirectWrites::commit()
{
    if (!d->tr)
        return;
    DbCall::run(d->db.driver(), [&] {
        // On success the client clears d->tr. If the commit fails, d->tr stays set, so a later
        // rollback() can still end the transaction.
        if (isc_commit_transaction(d->status, &d->tr))
            d->fail("Unable to commit transaction", QStringLiteral("Impossibile confermare la transazione."));
    });
}

void DirectWrites::rollback()
{
    if (!d->tr)
        return;
    try {
        // The server is asked to roll back only while the attachment is still the connection's.
        // d->tr is cleared either way, so the next begin() opens a new transaction.
        if (d->attached())
            DbCall::run(d->db.driver(), [&] { isc_rollback_transaction(d->status, &d->tr); });
    } catch (const DbError&) {
        // The connection is lost (or given up on): the server rolls back.
    }
    d->tr = 0;
}

} // namespace Sql
