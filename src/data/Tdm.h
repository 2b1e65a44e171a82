#pragma once
#include "data/DatasetStatements.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <limits>

class Dataset;
namespace Sql {
class DirectWrites;
}
class DatasetModel;

struct ConnectionParams {
    QString host;       // empty: the database file is opened in-process (embedded engine)
    int port = 0;       // 0: the server's default
    QString database;   // path of the database (on the server, or the local file)
    QString user;
    QString password;   // not needed by the embedded engine
};

// Starts a transaction on a connection and rolls it back unless committed.
class Transaction {
public:
    explicit Transaction(const QString& connectionName);
    ~Transaction();
    void commit();
    void rollback();
    // True while a Transaction is open on the connection (reads there must
    // see what it has written).
    static bool isOpen(const QString& connectionName);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QString m_conn;
    bool m_open = false;
};

// The data module: both connections, one dataset and one grid model ("data
// source") per table, the key generator, the scratch query and the save
// routine. Created once at start-up, destroyed at exit.
class Tdm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kConn = "Conn";
    static constexpr const char* kConnComuni = "ConnComuni";

    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    // -- connections --------------------------------------------------------
    void connectServer(const ConnectionParams& params);   // throws DbError
    void disconnectServer();                                // closes every dataset first
    // Opens the connection again with the same parameters after it was lost;
    // the loaded rows (and any row being edited) stay as they are.
    void reconnect();
    // Asks the server for a trivial answer; false when the connection is gone.
    bool ping();
    bool isConnected() const;
    QSqlDatabase conn() const;
    const ConnectionParams& connectionParams() const { return m_params; }
    void connectComuni(const ConnectionParams& params);
    void disconnectComuni();
    QSqlDatabase connComuni() const;

    // -- datasets and their grid models ---------------------------------------
    // Each dataset knows its table, its key and its connection, but no
    // statement: the area that owns a table keeps the statements of its
    // dataset and gives the dataset its default one (Dataset::setSql) when
    // the area is built (members: ISC; schools: SCU, CLA; polls: POLL,
    // POLLRIS, POLLUSER, POLLLOG, POLLVOTI; e-mail archive: MSG; users'
    // and list names' panels: UTN, LISTEDES; tax code: COMUNI). A dataset
    // whose area is not part of the program has an empty statement, and
    // the login leaves it closed. MSG is declared with its attachment
    // ALLEGATO as a deferred field: the archive's list statements leave
    // that column out.
    Dataset* ISC;
    Dataset* SCU;
    Dataset* CLA;
    Dataset* UTN;
    Dataset* LISTEDES;
    Dataset* MSG;
    Dataset* POLL;
    Dataset* POLLRIS;
    Dataset* POLLUSER;
    Dataset* POLLLOG;
    Dataset* POLLVOTI;
    Dataset* COMUNI;

    DatasetModel* dsISC;
    DatasetModel* dsSCU;
    DatasetModel* dsCLA;
    DatasetModel* dsUTN;
    DatasetModel* dsLISTEDES;
    DatasetModel* dsMSG;
    DatasetModel* dsPOLL;
    DatasetModel* dsPOLLRIS;
    DatasetModel* dsPOLLUSER;
    DatasetModel* dsPOLLLOG;
    DatasetModel* dsPOLLVOTI;
    DatasetModel* dsCOMUNI;

    QList<Dataset*> serverDatasets() const;
    Dataset* dataset(const QString& name) const;

    // -- keys -----------------------------------------------------------------
    // Draws the next value of one of the schema's sequences (the generator
    // query GEN); `maxValue` guards keys narrower than 64 bits.
    qint64 drawKey(const QString& sequence, qint64 maxValue = std::numeric_limits<qint64>::max());
    qint64 lastKey() const { return m_genId; }   // the field ID of GEN

    // -- bulk writes: through the dataset or beside it ---------------------------
    // A command that writes many rows of a table edits them in the table's
    // dataset (posts, or held changes written by save() in one transaction)
    // or runs keyed statements beside it (execForKeys, execChunks,
    // updateIfUnchanged, a delete keyed by a parent). The table's rules
    // (DatasetRules) run only inside the dataset. So:
    //
    // - Through the dataset when a rule must judge the write: a check or a
    //   question that may refuse a row, a value derived from the columns
    //   written, a refusal told in the table's words.
    // - Beside it when none does: a table without rules, columns no rule
    //   reads, the rows tied to a parent deleted through its dataset (the
    //   parent's question named them).
    // - What the rules only fill in, the statement states itself: a key is
    //   drawn from the table's sequence in the statement; the save routine's
    //   stamp (ISC: MODDATA2 = today) is set where the statement stands for
    //   the save routine on the rows it changes (the bulk grade, the postcode
    //   fix, the imports), and not where it stands for rows only posted on the
    //   way, which a post leaves unstamped, nor for a flag set on the selected
    //   rows of a list (ISC: NAS, hide and show), which writes the flag alone.
    //   Defaults given to a row typed into the list (ISC: PROV) belong to that
    //   insert alone.
    // - Afterwards the dataset is refreshed, so it never shows a value the
    //   server no longer holds.

    // -- scratch query FQ -------------------------------------------------------
    // Every use sets its statement anew; nothing may rely on what FQ held.
    QSqlQuery FQ(const QString& sql, const QVariantList& params = {});
    // Runs "<head> (k1,k2,...) <tail>" over integer keys in chunks of at most
    // 1000 keys inside one transaction; returns the rows affected. `params`
    // bind the placeholders of head and tail, the same in every chunk.
    int execForKeys(const QString& head, const QVariantList& keys, const QString& tail = {},
                    const QVariantList& params = {});
    // The same chunks, inside a transaction the caller has started.
    int execChunks(const QString& head, const QVariantList& keys, const QString& tail = {},
                   const QVariantList& params = {});
    static constexpr int kKeyChunk = 1000;

    // The rows a keyed write is meant for: those of `table` whose `keyColumn`
    // holds one of the keys and, when given, that `where` selects (its
    // placeholders bound by `params`).
    struct KeyedRows {
        QString table;
        QString keyColumn;
        QString where;
        QVariantList params;
    };
    // What a keyed write met: the rows it changed and the keys that had no
    // row any more (deleted at another workstation), in the order given.
    struct KeyedResult {
        int affected = 0;
        QVariantList missing;
    };
    // The keys among `keys` that have no row in `rows`, read in chunks inside
    // the caller's transaction when there is one.
    QVariantList missingKeys(const KeyedRows& rows, const QVariantList& keys);
    // execForKeys that first reads, in the same transaction, which keys have
    // no row any more: those the write could not touch.
    KeyedResult execForKeys(const KeyedRows& rows, const QString& head, const QVariantList& keys,
                            const QString& tail = {}, const QVariantList& params = {});

    // -- writes computed from loaded rows ---------------------------------------------
    using ColumnValue = ::ColumnValue;
    // Writes `set` into the row of `table` whose `keyColumn` holds `key`, but
    // only while every column of `unchanged` still holds the value given
    // there (NULL-safe): the loaded values the new ones were computed from.
    // So a routine that walks many loaded rows never overwrites a newer
    // value written meanwhile at another workstation. Returns false, writing
    // nothing, when the row was changed or deleted there. Runs on the server
    // connection, inside the caller's transaction when there is one; a
    // routine that writes many rows in a batch of its own passes `writes`,
    // and the row is written there.
    bool updateIfUnchanged(const QString& table, const QString& keyColumn, const QVariant& key,
                           const QList<ColumnValue>& set, const QList<ColumnValue>& unchanged,
                           Sql::DirectWrites* writes = nullptr);

    // -- saving -------------------------------------------------------------------
    // Posts the current row of `q` and writes it in one transaction; on any
    // failure everything is rolled back, the row stays in edit with what the
    // user typed, and one DbError with the server's reason is thrown.
    void save(Dataset& q);
    // Writes the changes `q` holds (cached updates) in one transaction, after
    // the statements `first` runs in the same transaction. On a failure the
    // transaction is rolled back, the changes stay held and the first
    // failure's DbError is thrown.
    void applyHeld(Dataset& q, const std::function<void()>& first = {});
    void SaveISC();
    void SaveSCU();
    void SaveCLA();
    void SaveUTN();
    void SavePOLL();
    void SavePOLLRIS();

Q_SIGNALS:
    void connectionChanged(bool connected);

private:
    Dataset* makeDataset(const QString& name, const QString& table, const QStringList& keys, DatasetModel** model,
                         const char* connection = kConn);
    QList<Dataset*> m_all;
    ConnectionParams m_params;
    qint64 m_genId = 0;
};

extern Tdm* dm;
