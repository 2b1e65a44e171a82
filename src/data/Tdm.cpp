/*
 * Owns the program's two named Firebird connections and its Datasets, and runs writes inside
 * counted transactions. The constructor creates each Dataset with its update table, its keys and a
 * DatasetModel. openDatabase either reuses a connection name or replaces it, depending on whether
 * DbCall has abandoned the driver. Transaction keeps a per-connection count of open transactions,
 * which isOpen reports, and rolls back in its destructor unless committed. FQ is the one query
 * path used by drawKey, execChunks, missingKeys and updateIfUnchanged. save and applyHeld post a
 * dataset's held edits and apply them in one transaction.
 */
#include "data/Tdm.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/DatasetStatements.h"
#include "data/DbCall.h"
#include "data/DirectWrites.h"
#include "data/Errors.h"
#include "data/Sql.h"

#include <QSqlDriver>
#include <QSet>
#include <QHash>
#include <QSqlError>
#include <QUuid>

Tdm* dm = nullptr;

namespace {

// Detaching reaches the server too; a connection given up on is not touched.
void closeDatabase(QSqlDatabase& db)
{
    // Closed connections are skipped. So are abandoned ones, where a close would wait on a call
    // that never returned.
    if (!db.isOpen() || DbCall::isAbandoned(db.driver()))
        return;
    try {
        // The detach goes through DbCall, so it has a bound too. A DbError from it is swallowed.
        DbCall::run(db.driver(), [&] { db.close(); });
    } catch (const DbError&) {
        // Given up while detaching: the new attachment goes beside it.
    }
}

QSqlDatabase openDatabase(const QString& name, const ConnectionParams& p)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw DbError(QStringLiteral("Il driver Firebird per Qt (QIBASE) non è installato."));
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase old = QSqlDatabase::database(name, false);
        if (DbCall::isAbandoned(old.driver())) {
            // A call on the old attachment never returned: it is left as
            // it is (no detach, which would wait on it) and a new
            // connection object takes its name.
            DbCall::forget(old.driver());
            // This handle to the old connection is dropped before the name is added again.
            old = QSqlDatabase();
            QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        } else {
            closeDatabase(old);
        }
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.setHostName(p.host);
    // -1 is QSqlDatabase's value for no port. It is used for a local database or a port that is
    // not positive.
    db.setPort(p.host.isEmpty() || p.port <= 0 ? -1 : p.port);
    db.setDatabaseName(p.database);
    // An empty user name becomes SYSDBA.
    db.setUserName(p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user);
    // A password is sent only when a host is given. A local attachment gets none.
    db.setPassword(p.host.isEmpty() ? QString() : p.password);
    // Asks the server for UTF8 text on this attachment.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // The host (or a local marker) and the database are logged, never the user or the password.
    qCDebug(lcSql).noquote() << "connect" << name << (p.host.isEmpty() ? QStringLiteral("(locale)") : p.host)
                             << p.database;
    if (!db.open()) {
        const QSqlError e = db.lastError();
        // The error text starts with the database path, followed by the server's reason.
        throw Sql::error(e, QStringLiteral("Impossibile aprire il database %1.").arg(p.database));
    }
    return db;
}

} // namespace

// -- Transaction -------------------------------------------------------------------

namespace {
// Created on first use and keyed by connection name. Each value counts the Transactions currently
// open on that connection.
QHash<QString, int>& openTransactions()
{
    static QHash<QString, int> open;
    return open;
}
} // namespace

bool Transaction::isOpen(const QString& connectionName)
{
    // value() gives 0 for a name never seen, so an unknown connection reads as having no
    // transaction.
    return openTransactions().value(connectionName) > 0;
}

Transaction::Transaction(const QString& connectionName) : m_conn(connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    // If the start fails, the constructor throws before m_open or the count is touched. No
    // destructor runs.
    if (!DbCall::value(db.driver(), [&] { return db.transaction(); }))
        throw Sql::error(db.lastError(), QStringLiteral("Impossibile avviare la transazione."));
    m_open = true;
    ++openTransactions()[m_conn];
}

Transaction::~Transaction()
{
    // After a commit, m_open is false, so this does nothing.
    rollback();
}

void Transaction::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    // If the commit fails, m_open stays true. The destructor then rolls back and lowers the count.
    if (!DbCall::value(db.driver(), [&] { return db.commit(); }))
        throw Sql::error(db.lastError(), QStringLiteral("Impossibile confermare la transazione."));
    m_open = false;
    --openTransactions()[m_conn];
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // The flag and the count are cleared before the server call, so they stay right even when the
    // rollback fails.
    m_open = false;
    --openTransactions()[m_conn];
    QSqlDatabase db = QSqlDatabase::database(m_conn, false);
    try {
        DbCall::run(db.driver(), [&] { db.rollback(); });
    } catch (const DbError&) {
        // The connection is lost (or given up on): the server rolls back.
    }
}

// -- Tdm -----------------------------------------------------------------------------

Tdm::Tdm(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    // Each dataset gets its name, its update table with key columns, and a model named "ds" plus
    // the name, stored through the pointer given.
    ISC = makeDataset(QStringLiteral("ISC"), QStringLiteral("ISC"), {QStringLiteral("ID")}, &dsISC);
    SCU = makeDataset(QStringLiteral("SCU"), QStringLiteral("SCU"), {QStringLiteral("ID")}, &dsSCU);
    CLA = makeDataset(QStringLiteral("CLA"), QStringLiteral("CLA"), {QStringLiteral("SIDI")}, &dsCLA);
    UTN = makeDataset(QStringLiteral("UTN"), QStringLiteral("UTN"), {QStringLiteral("USN"), QStringLiteral("PSW")},
                      &dsUTN);
    LISTEDES = makeDataset(QStringLiteral("LISTEDES"), QStringLiteral("LISTEDES"), {QStringLiteral("DATA")},
                           &dsLISTEDES);
    // The archive's list statements leave the attachment out.
    MSG = makeDataset(QStringLiteral("MSG"), QStringLiteral("MSG"), {QStringLiteral("ID")}, &dsMSG);
    // ALLEGATO is marked as a deferred field.
    MSG->addDeferredField(QStringLiteral("ALLEGATO"));
    POLL = makeDataset(QStringLiteral("POLL"), QStringLiteral("POLL"), {QStringLiteral("ID")}, &dsPOLL);
    POLLRIS = makeDataset(QStringLiteral("POLLRIS"), QStringLiteral("POLLRIS"), {QStringLiteral("ID_RIS")}, &dsPOLLRIS);
    POLLUSER = makeDataset(QStringLiteral("POLLUSER"), QStringLiteral("POLLUSER"),
                           {QStringLiteral("ID_USER"), QStringLiteral("ID_POLL")}, &dsPOLLUSER);
    POLLLOG = makeDataset(QStringLiteral("POLLLOG"), QStringLiteral("POLLLOG"), {QStringLiteral("ID_LOG")}, &dsPOLLLOG);
    POLLVOTI = makeDataset(QStringLiteral("POLLVOTI"), QStringLiteral("POLLVOTI"),
                           {QStringLiteral("ID_ISC"), QStringLiteral("ID_POLL"), QStringLiteral("ID_RIS")},
                           &dsPOLLVOTI);
    // An empty table means no update table is set. COMUNI is the only dataset on the second
    // connection.
    COMUNI = makeDataset(QStringLiteral("COMUNI"), QString(), {}, &dsCOMUNI, kConnComuni);
}

Tdm::~Tdm()
{
    // Datasets are closed before their connections go away.
    for (Dataset* d : std::as_const(m_all))
        d->close();
    for (const char* name : {kConn, kConnComuni}) {
        if (QSqlDatabase::contains(QLatin1String(name))) {
            {
                QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
                closeDatabase(db);
                DbCall::forget(db.driver());
            }
            QSqlDatabase::removeDatabase(QLatin1String(name));
        }
    }
}

Dataset* Tdm::makeDataset(const QString& name, const QString& table, const QStringList& keys, DatasetModel** model,
                          const char* connection)
{
    auto* d = new Dataset(name, this);
    d->setConnectionName(QLatin1String(connection));
    if (!table.isEmpty())
        d->setUpdateTable(table, keys);
    *model = new DatasetModel(d, this);
    (*model)->setObjectName(QStringLiteral("ds") + name);
    // m_all keeps creation order. dataset() returns the first name that matches, ignoring case.
    m_all.append(d);
    return d;
}

QList<Dataset*> Tdm::serverDatasets() const
{
    QList<Dataset*> list = m_all;
    // Every dataset except COMUNI, which uses the other connection.
    list.removeOne(COMUNI);
    return list;
}

Dataset* Tdm::dataset(const QString& name) const
{
    for (Dataset* d : m_all)
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void Tdm::connectServer(const ConnectionParams& params)
{
    // Closes the server datasets first, and signals false if a connection was open. params are
    // stored before the open, so reconnect() has them even if this open throws.
    disconnectServer();
    m_params = params;
    openDatabase(QLatin1String(kConn), params);
    Q_EMIT connectionChanged(true);
}

void Tdm::disconnectServer()
{
    for (Dataset* d : serverDatasets())
        d->close();
    if (QSqlDatabase::contains(QLatin1String(kConn))) {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConn), false);
        if (db.isOpen()) {
            closeDatabase(db);
            Q_EMIT connectionChanged(false);
        }
    }
}

void Tdm::reconnect()
{
    // Uses the stored parameters. openDatabase replaces the connection object if DbCall has given
    // up on it.
    openDatabase(QLatin1String(kConn), m_params);
    Q_EMIT connectionChanged(true);
}

bool Tdm::ping()
{
    // Any DbError, a lost connection included, reads as false rather than being thrown.
    if (!isConnected())
        return false;
    try {
        QSqlQuery q(conn());
        Sql::query(q, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        return q.next();
    } catch (const DbError&) {
        return false;
    }
}

bool Tdm::isConnected() const
{
    // contains() is tested first so that a name never added reads as not connected.
    return QSqlDatabase::contains(QLatin1String(kConn)) && QSqlDatabase::database(QLatin1String(kConn), false).isOpen();
}

QSqlDatabase Tdm::conn() const
{
    return QSqlDatabase::database(QLatin1String(kConn), false);
}

void Tdm::connectComuni(const ConnectionParams& params)
{
    disconnectComuni();
    openDatabase(QLatin1String(kConnComuni), params);
}

void Tdm::disconnectComuni()
{
    // COMUNI is closed even when its connection does not exist. No connectionChanged is emitted
    // for this connection.
    COMUNI->close();
    if (QSqlDatabase::contains(QLatin1String(kConnComuni))) {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnComuni), false);
        closeDatabase(db);
    }
}

QSqlDatabase Tdm::connComuni() const
{
    return QSqlDatabase::database(QLatin1String(kConnComuni), false);
}

qint64 Tdm::drawKey(const QString& sequence, qint64 maxValue)
{
    // The sequence name is pasted into the SQL text, so only names in this list reach it.
    static const QStringList known = {QStringLiteral("GEN_ID_ISC"), QStringLiteral("GEN_SCU"),
                                      QStringLiteral("GEN_POLL"), QStringLiteral("GEN_POLLRIS")};
    if (!known.contains(sequence))
        throw AppError(QStringLiteral("Sequenza sconosciuta: %1").arg(sequence));
    // GEN_ID advances the sequence on every call, including one whose value is then refused below.
    QSqlQuery gen = FQ(QStringLiteral("SELECT GEN_ID(%1, 1) AS ID FROM RDB$DATABASE").arg(sequence));
    if (!gen.next())
        throw DbError(QStringLiteral("La sequenza %1 non ha restituito alcun valore.").arg(sequence));
    const qint64 id = gen.value(0).toLongLong();
    // Example: with maxValue 32767, a drawn 32768 throws. The sequence has still moved on, and
    // m_genId keeps its earlier value.
    if (id > maxValue)
        throw AppError(QStringLiteral("La sequenza %1 ha raggiunto il valore %2, oltre il massimo (%3) che la "
                                      "tabella può memorizzare.")
                           .arg(sequence)
                           .arg(id)
                           .arg(maxValue));
    m_genId = id;
    return id;
}

QSqlQuery Tdm::FQ(const QString& sql, const QVariantList& params)
{
    if (!isConnected())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    QSqlQuery q(conn());
    Sql::query(q, sql, params);
    return q;
}

int Tdm::execForKeys(const QString& head, const QVariantList& keys, const QString& tail, const QVariantList& params)
{
    // No keys means no transaction and no statement: the result is 0.
    if (keys.isEmpty())
        return 0;
    // All chunks share one transaction. If any chunk throws, the destructor rolls back every
    // chunk.
    Transaction tx{QLatin1String(kConn)};
    const int affected = execChunks(head, keys, tail, params);
    tx.commit();
    return affected;
}

int Tdm::execChunks(const QString& head, const QVariantList& keys, const QString& tail, const QVariantList& params)
{
    QStringList ids;
    ids.reserve(keys.size());
    // Every key is checked as an integer before any statement runs, so a bad key means nothing is
    // sent.
    for (const QVariant& k : keys) {
        bool ok = false;
        const qlonglong v = k.toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("Chiave non numerica: %1").arg(k.toString()));
        ids << QString::number(v);
    }
    int affected = 0;
    // Each statement is head, then "(k1,...)" with at most kKeyChunk keys, then tail, with the
    // same params bound each time.
    for (qsizetype i = 0; i < ids.size(); i += kKeyChunk) {
        const QString list = ids.mid(i, kKeyChunk).join(QLatin1Char(','));
        QSqlQuery q = FQ(head + QStringLiteral(" (") + list + QStringLiteral(") ") + tail, params);
        // A driver that reports -1 for an unknown count adds nothing.
        affected += std::max(0, q.numRowsAffected());
    }
    return affected;
}

QVariantList Tdm::missingKeys(const KeyedRows& rows, const QVariantList& keys)
{
    QSet<qlonglong> found;
    // Builds SELECT "key" FROM "table" WHERE (where) AND "key" in. The where part is left out when
    // it is empty.
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE ")
                             .arg(Sql::ident(rows.keyColumn), Sql::ident(rows.table)) +
                         (rows.where.isEmpty() ? QString() : QStringLiteral("(") + rows.where + QStringLiteral(") AND ")) +
                         Sql::ident(rows.keyColumn) + QStringLiteral(" in");
    for (qsizetype i = 0; i < keys.size(); i += kKeyChunk) {
        QStringList ids;
        for (const QVariant& k : keys.mid(i, kKeyChunk))
            ids << QString::number(k.toLongLong());
        QSqlQuery q = FQ(head + QStringLiteral(" (") + ids.join(QLatin1Char(',')) + QStringLiteral(")"), rows.params);
        while (q.next())
            found.insert(q.value(0).toLongLong());
    }
    QVariantList missing;
    // Missing keys keep their input order and original values. They are compared through
    // toLongLong.
    for (const QVariant& k : keys)
        if (!found.contains(k.toLongLong()))
            missing << k;
    return missing;
}

Tdm::KeyedResult Tdm::execForKeys(const KeyedRows& rows, const QString& head, const QVariantList& keys,
                                  const QString& tail, const QVariantList& params)
{
    KeyedResult result;
    if (keys.isEmpty())
        return result;
    Transaction tx{QLatin1String(kConn)};
    // The missing keys are read inside the same transaction before the writes, so they show the
    // rows as they were just before the change.
    result.missing = missingKeys(rows, keys);
    result.affected = execChunks(head, keys, tail, params);
    tx.commit();
    return result;
}

bool Tdm::updateIfUnchanged(const QString& table, const QString& keyColumn, const QVariant& key,
                            const QList<ColumnValue>& set, const QList<ColumnValue>& unchanged,
                            Sql::DirectWrites* writes)
{
    // An empty set returns true without sending a statement.
    if (set.isEmpty())
        return true;
    // The statement and its parameters come from DatasetStatements::guardedUpdate, given the key
    // pair and the unchanged list.
    const BoundStatement s = DatasetStatements::guardedUpdate(table, set, {{keyColumn, key}}, unchanged);
    const QString& sql = s.sql;
    const QVariantList& params = s.params;
    try {
        if (!writes)
            return FQ(sql, params).numRowsAffected() > 0;
        return writes->run(sql, params) > 0;
    } catch (const DbError& e) {
        // Changed by a transaction that ended after this one began.
        if (e.isUpdateConflict())
            return false;
        throw;
    }
}

void Tdm::save(Dataset& q)
{
    if (!q.isActive())
        throw AppError(QStringLiteral("La tabella %1 non è aperta.").arg(q.name()));
    // Cached updates are on so that post() holds the row until applyHeld sends it.
    q.setCachedUpdates(true);
    try {
        // A row not in edit is put into edit first, so post() always has a row to post.
        if (!q.isEditing())
            q.edit();
        q.post();
        applyHeld(q);
    } catch (...) {
        // Transaction's destructor has rolled back; the row goes back into
        // edit with what the user typed.
        q.restorePendingToEdit();
        // Cached updates are turned off on both the failure path and the success path.
        q.setCachedUpdates(false);
        throw;
    }
    q.setCachedUpdates(false);
}

void Tdm::applyHeld(Dataset& q, const std::function<void()>& first)
{
    // The transaction is opened on the dataset's own connection. first runs inside it, before the
    // held rows are sent.
    Transaction tx(q.connectionName());
    if (first)
        first();
    // A positive result from applyUpdates is treated as failure. The dataset's last apply error is
    // thrown, and the destructor rolls back.
    if (q.applyUpdates() > 0) {
        const DbError e = *q.lastApplyError();
        throw e;
    }
    tx.commit();
    // The held rows are marked done only after the server commit has succeeded.
    q.commitUpdates();
}

// Each Save function runs save() on its own dataset.
void Tdm::SaveISC() { save(*ISC); }
void Tdm::SaveSCU() { save(*SCU); }
void Tdm::SaveCLA() { save(*CLA); }
void Tdm::SaveUTN() { save(*UTN); }
void Tdm::SavePOLL() { save(*POLL); }
void Tdm::SavePOLLRIS() { save(*POLLRIS); }
