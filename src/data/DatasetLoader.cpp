/*
 * Loads the whole result of one SELECT into a RowStore, along one of two paths. When direct fetch
 * is on, the statement has no parameters, the connection gives a client-library attachment and no
 * transaction is open on it, start() prepares it through the client library in its own read-only
 * transaction. Otherwise, or when a column has a type that path does not read, a forward-only
 * QSqlQuery runs it. start() describes the fields and executes; Run::read() then fetches every row
 * into the store and squeezes it, and load() does both. The added fields follow the selected
 * columns and are NULL in every row.
 */
#include "data/DatasetLoader.h"
#include "data/ClientLibrary.h"
#include "data/Sql.h"
#include "data/Tdm.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Firebird's type code for CHAR(n) (SQL_TEXT; the low bit marks "nullable").
constexpr int kSqlText = 452;
// BLOB (SQL_BLOB); the schema keeps only text in blobs.
constexpr int kSqlBlob = 520;

// Read by start() on each load; a change made through setDirectFetch() from another thread is seen
// without a data race.
std::atomic<bool> g_direct{true};

// -- the direct fetch ---------------------------------------------------------------

// One statement fetched through the client library: its own read-only
// transaction and statement handle, both released however the fetch ends.
class DirectFetch {
public:
    // The attachment handle is not owned; the transaction and statement handles stay zero until
    // prepare() creates them.
    explicit DirectFetch(isc_db_handle db) : m_db(db) {}
    // Drops the statement and commits the read-only transaction, whichever of them exists; the
    // status array is local and unchecked, so a failure here is neither reported nor thrown.
    ~DirectFetch()
    {
        ISC_STATUS_ARRAY s;
        if (m_stmt)
            isc_dsql_free_statement(s, &m_stmt, DSQL_drop);
        if (m_tr)
            isc_commit_transaction(s, &m_tr);
    }
    DirectFetch(const DirectFetch&) = delete;
    DirectFetch& operator=(const DirectFetch&) = delete;

    // Prepares `sql`; false when a column has a type the fetch does not read.
    bool prepare(const QByteArray& sql);
    std::vector<FieldDef> fields() const;
    void execute();
    void fetchInto(RowStore& store);

private:
    // Builds the thrown error from the status vector the last failed client call left in m_status.
    [[noreturn]] void fail() const
    {
        throw Sql::error(clientError(m_status, "Could not fetch next item"));
    }
    bool readable(const XSQLVAR& v) const;

    isc_db_handle m_db;
    isc_tr_handle m_tr = 0;
    isc_stmt_handle m_stmt = 0;
    ISC_STATUS_ARRAY m_status{};
    std::unique_ptr<char[]> m_sqlda;
    // The one row the client library writes each fetched row into, where it
    // stays in the processor's cache; what it holds is then packed into the
    // blocks the filler reads.
    std::unique_ptr<char[]> m_row;
    // The most a packed row takes.
    std::size_t m_packedMax = 0;

    XSQLDA* da() const { return reinterpret_cast<XSQLDA*>(m_sqlda.get()); }
};

// The low bit of sqltype only marks nullability, so it is masked off first. A scaled integer is a
// NUMERIC or DECIMAL, which this path does not convert. Any rejected type makes prepare() return
// false, and start() then falls back to QSqlQuery.
bool DirectFetch::readable(const XSQLVAR& v) const
{
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return v.sqlsubtype != 1;   // CHARACTER SET OCTETS comes back as bytes
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return v.sqlscale == 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

bool DirectFetch::prepare(const QByteArray& sql)
{
    // Read-only, read committed with record versions, no wait: the fetch sees committed rows and
    // never waits on writers' locks.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    if (isc_start_transaction(m_status, &m_tr, 1, &m_db, short(sizeof tpb), tpb))
        fail();
    if (isc_dsql_allocate_statement(m_status, &m_db, &m_stmt))
        fail();
    // The first prepare uses a one-column descriptor only to learn sqld, the real column count.
    // With five columns, a five-column descriptor is allocated and describe fills it.
    m_sqlda = newSqlda(1);
    if (isc_dsql_prepare(m_status, &m_tr, &m_stmt, 0, sql.constData(), SQL_DIALECT_V6, da()))
        fail();
    const short n = da()->sqld;
    if (n > 1) {
        m_sqlda = newSqlda(n);
        if (isc_dsql_describe(m_status, &m_stmt, SQL_DIALECT_V6, da()))
            fail();
    }
    // All columns are checked before any buffer is laid out; on false the handles already made are
    // released by the destructor.
    for (short i = 0; i < n; ++i)
        if (!readable(da()->sqlvar[i]))
            return false;
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    // Each column's data starts on an 8-byte boundary. For a SMALLINT (sqllen 2) then a VARCHAR of
    // 40 bytes: 0..2, then 8..50 (with its 2-byte length), and the indicators start at 56.
    // m_packedMax for the two is (1+2)+(1+42)=46.
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = da()->sqlvar[i];
        // With the nullable bit set, the client library fills sqlind for every column, which the
        // packing reads to flag NULLs.
        v.sqltype |= 1;   // every column reports its NULLs
        at = (at + 7) & ~std::size_t(7);
        offsets.push_back(at);
        const std::size_t size = std::size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        at += size;
        // A flag, then a text's length and bytes, or the value as it is.
        m_packedMax += 1 + size + ((v.sqltype & ~1) == SQL_TEXT ? 2 : 0);
    }
    const std::size_t nulls = (at + 7) & ~std::size_t(7);
    // Zero-filled; one short indicator per column follows the aligned data.
    m_row.reset(new char[nulls + std::size_t(n) * sizeof(short)]());
    for (short i = 0; i < n; ++i) {
        XSQLVAR& v = da()->sqlvar[i];
        v.sqldata = m_row.get() + offsets[std::size_t(i)];
        v.sqlind = reinterpret_cast<short*>(m_row.get() + nulls) + i;
    }
    return true;
}

// Only meaningful after prepare() returned true; its switch covers exactly the types readable()
// accepts. A VARCHAR(10) reported as 40 bytes gets length 10.
std::vector<FieldDef> DirectFetch::fields() const
{
    // As the Qt driver describes them: the column's alias, its type, its
    // length in bytes (four per character in the connection's UTF8).
    std::vector<FieldDef> out;
    for (short i = 0; i < da()->sqld; ++i) {
        const XSQLVAR& v = da()->sqlvar[i];
        FieldDef d;
        d.name = QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
        switch (v.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING: d.type = QMetaType::fromType<QString>(); break;
        case SQL_SHORT:
        case SQL_LONG: d.type = QMetaType::fromType<int>(); break;
        case SQL_INT64: d.type = QMetaType::fromType<qlonglong>(); break;
        case SQL_FLOAT:
        case SQL_DOUBLE: d.type = QMetaType::fromType<double>(); break;
        case SQL_TYPE_DATE: d.type = QMetaType::fromType<QDate>(); break;
        case SQL_TYPE_TIME: d.type = QMetaType::fromType<QTime>(); break;
        case SQL_TIMESTAMP: d.type = QMetaType::fromType<QDateTime>(); break;
        }
        d.isChar = (v.sqltype & ~1) == SQL_TEXT;
        d.length = d.type.id() == QMetaType::QString ? int(v.sqllen) / 4 : 0;
        out.push_back(d);
    }
    return out;
}

// The fetch runs in the calling thread: each row comes into one row image
// and is packed into blocks; a second thread puts the rows into the store
// meanwhile and hands the blocks back for reuse, so that filling the store
// costs little more than the fetch itself. (The client library writing each
// row straight into the blocks was slower: every column landed on a cache
// line the second thread had just read.)
namespace {

// bytes counts the used part of data; a block handed back is reset to zero by spare().
struct RowBlock {
    std::unique_ptr<char[]> data;
    std::size_t bytes = 0;   // packed rows, one after the other
};

// A bounded queue between the fetching thread (spare, push, finish) and the filler (pop, giveBack,
// stop), all under one mutex. At most kQueued blocks wait, so push() holds the fetch back until
// the filler catches up. Capacity is kBytes or the largest packed row if that is bigger, so any
// row fits in an empty block.
class RowBlocks {
public:
    static constexpr std::size_t kBytes = 256 * 1024;
    static constexpr std::size_t kQueued = 8;

    explicit RowBlocks(std::size_t rowMax) : m_capacity(std::max(kBytes, rowMax)) {}
    std::size_t capacity() const { return m_capacity; }

    // An empty block: one handed back, or a new one.
    RowBlock spare()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_spare.empty()) {
                RowBlock b = std::move(m_spare.back());
                m_spare.pop_back();
                b.bytes = 0;
                return b;
            }
        }
        // Allocated outside the lock; only the reuse list is guarded.
        return RowBlock{std::unique_ptr<char[]>(new char[m_capacity]), 0};
    }
    void giveBack(RowBlock&& block)
    {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(block));
    }
    void push(RowBlock&& block)
    {
        std::unique_lock lock(m_mutex);
        // When stopped, the block is dropped and the fetch carries on, but nothing more reaches
        // the store; the filler's error is rethrown after the join.
        m_room.wait(lock, [&] { return m_blocks.size() < kQueued || m_stopped; });
        if (m_stopped)
            return;
        m_blocks.push_back(std::move(block));
        m_ready.notify_one();
    }
    void finish()
    {
        std::lock_guard lock(m_mutex);
        // pop() returns false only once done and the queue is empty, so blocks pushed before
        // finish() are still unpacked.
        m_done = true;
        m_ready.notify_one();
    }
    // Stops taking blocks (the consumer has failed).
    void stop()
    {
        std::lock_guard lock(m_mutex);
        // Clearing the queue and waking every waiting push() keeps the fetching thread from
        // blocking on a consumer that has quit.
        m_stopped = true;
        m_blocks.clear();
        m_room.notify_all();
    }
    bool pop(RowBlock& block)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_blocks.empty() || m_done; });
        if (m_blocks.empty())
            return false;
        block = std::move(m_blocks.front());
        m_blocks.pop_front();
        // Frees room for one waiting push().
        m_room.notify_one();
        return true;
    }

private:
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<RowBlock> m_blocks;
    std::vector<RowBlock> m_spare;
    bool m_done = false;
    bool m_stopped = false;
};

// Packed values follow a one-byte flag and are not aligned, so they are copied out rather than
// read through a cast pointer.
template <typename T>
T getRaw(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// No input descriptor: start() takes this path only when there are no parameters.
void DirectFetch::execute()
{
    if (isc_dsql_execute(m_status, &m_tr, &m_stmt, SQL_DIALECT_V6, nullptr))
        fail();
}

void DirectFetch::fetchInto(RowStore& store)
{
    // Each column's type, buffer, indicator and length are fixed after prepare(), so both threads
    // read this copy without locking.
    const short n = da()->sqld;
    struct Cell {
        int type;
        const char* data;
        const short* null;
        std::size_t length;
    };
    std::vector<Cell> cells;
    for (short i = 0; i < n; ++i) {
        const XSQLVAR& v = da()->sqlvar[i];
        cells.push_back({v.sqltype & ~1, v.sqldata, v.sqlind, std::size_t(v.sqllen)});
    }

    RowBlocks blocks(m_packedMax);
    std::exception_ptr failed;
    // Unpacks each block: flag 0 puts NULL; a text reads its 2-byte length and bytes, then
    // continues past them; any other value is c.length raw bytes. Dates add kFirebirdEpoch to the
    // day count; times in 1/10000 s are divided by 10 into milliseconds; a timestamp with day d
    // and time 36000000 becomes d*86400000 + 3600000.
    std::thread filler([&] {
        try {
            RowBlock block;
            while (blocks.pop(block)) {
                const char* p = block.data.get();
                const char* const end = p + block.bytes;
                while (p < end) {
                    store.beginRow();
                    for (short i = 0; i < n; ++i) {
                        const Cell& c = cells[std::size_t(i)];
                        if (*p++ == 0) {
                            store.putNull(i);
                            continue;
                        }
                        switch (c.type) {
                        case SQL_TEXT:
                        case SQL_VARYING: {
                            const auto len = std::size_t(getRaw<std::uint16_t>(p));
                            store.putUtf8(i, p + 2, len);
                            p += 2 + len;
                            continue;
                        }
                        case SQL_SHORT: store.putNumber(i, getRaw<short>(p)); break;
                        case SQL_LONG: store.putNumber(i, getRaw<ISC_LONG>(p)); break;
                        case SQL_INT64: store.putNumber(i, getRaw<ISC_INT64>(p)); break;
                        case SQL_FLOAT: store.putReal(i, double(getRaw<float>(p))); break;
                        case SQL_DOUBLE: store.putReal(i, getRaw<double>(p)); break;
                        case SQL_TYPE_DATE: store.putNumber(i, kFirebirdEpoch + getRaw<ISC_DATE>(p)); break;
                        case SQL_TYPE_TIME: store.putNumber(i, qint64(getRaw<ISC_TIME>(p)) / 10); break;
                        case SQL_TIMESTAMP: {
                            const ISC_TIMESTAMP x = getRaw<ISC_TIMESTAMP>(p);
                            store.putNumber(i, (kFirebirdEpoch + x.timestamp_date) * qint64(86400000)
                                                   + qint64(x.timestamp_time) / 10);
                            break;
                        }
                        }
                        p += c.length;
                    }
                    // The added fields are not fetched and are NULL in every row.
                    for (int i = n; i < store.columnCount(); ++i)
                        store.putNull(i);
                }
                blocks.giveBack(std::move(block));
            }
        } catch (...) {
            failed = std::current_exception();
            blocks.stop();
        }
    });

    // However the fetch ends, the filler is told and waited for.
    struct Join {
        RowBlocks& blocks;
        std::thread& thread;
        ~Join()
        {
            blocks.finish();
            if (thread.joinable())
                thread.join();
        }
    } join{blocks, filler};

    // Each row is fetched into the one row image, then packed: a flag for
    // NULL, a text as its length and its bytes (a CHAR without the blanks
    // that pad it), any other value as the client library gives it.
    ISC_STATUS rc = 0;
    RowBlock block = blocks.spare();
    while ((rc = isc_dsql_fetch(m_status, &m_stmt, SQL_DIALECT_V6, da())) == 0) {
        // Tested against the largest possible packed row, not this row's size, so packing never
        // needs to check bounds.
        if (block.bytes + m_packedMax > blocks.capacity()) {
            blocks.push(std::move(block));
            block = blocks.spare();
        }
        char* out = block.data.get() + block.bytes;
        for (const Cell& c : cells) {
            // A negative indicator means NULL; only the flag byte is written.
            if (*c.null < 0) {
                *out++ = 0;
                continue;
            }
            *out++ = 1;
            const char* text = c.data;
            std::size_t len = c.length;
            switch (c.type) {
            // A CHAR loses the blanks that pad it: CHAR(5) 'ab   ' packs as length 2 and "ab".
            case SQL_TEXT:
                while (len > 0 && text[len - 1] == ' ')
                    --len;
                break;
            case SQL_VARYING:
                // A VARCHAR's buffer starts with its 2-byte byte length, then the bytes.
                len = std::size_t(getRaw<short>(c.data));
                text = c.data + 2;
                break;
            // Numbers, dates and times are copied as the client library gives them, sqllen bytes.
            default:
                std::memcpy(out, c.data, len);
                out += len;
                continue;
            }
            // Written as the uint16 the filler reads back with getRaw.
            const auto size = std::uint16_t(len);
            std::memcpy(out, &size, sizeof size);
            std::memcpy(out + 2, text, len);
            out += 2 + len;
        }
        block.bytes = std::size_t(out - block.data.get());
    }
    // The last, partly filled block; finishing and joining before the checks lets the filler's
    // error take precedence. A fetch ending with 100 means the cursor is exhausted; any other code
    // is thrown as a fetch error.
    if (block.bytes > 0)
        blocks.push(std::move(block));
    blocks.finish();
    filler.join();
    if (failed)
        std::rethrow_exception(failed);
    if (rc != 100)
        fail();
}

} // namespace

// Only later start() calls see it; a run already started keeps its path.
void DatasetLoader::setDirectFetch(bool on)
{
    g_direct = on;
}

// The driver can hand a text blob back as bytes; those are decoded as UTF8, anything else goes
// through toString().
QVariant DatasetLoader::blobText(const QVariant& v)
{
    return QVariant(v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString());
}

// Trims only spaces and returns s itself when there is none to trim: "ab  " becomes "ab".
QString DatasetLoader::rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

namespace {

enum class CellKind : std::uint8_t { Plain, Char, Blob };

// Describes each selected column from the QSqlRecord, masking the nullable bit off the type code;
// a blob becomes a QString with no length, other texts get bytes divided by four. The added fields
// follow, the store is reset to all of them, and the returned kinds tell loadQuery() how to read
// each selected column.
std::vector<CellKind> describeQuery(const QSqlQuery& query, const std::vector<FieldDef>& added,
                                    DatasetLoader::Result& out)
{
    const QSqlRecord rec = query.record();
    const int stored = rec.count();
    std::vector<CellKind> kinds(std::size_t(stored), CellKind::Plain);
    for (int i = 0; i < stored; ++i) {
        const QSqlField f = rec.field(i);
        FieldDef d;
        d.name = f.name();
        d.type = f.metaType();
        d.isChar = (f.typeID() & ~1) == kSqlText;
        const bool blob = (f.typeID() & ~1) == kSqlBlob;
        if (blob)
            d.type = QMetaType::fromType<QString>();
        // A text BLOB has no declared length (the driver gives the size of
        // its id); other texts their length in characters (UTF8: 4 bytes).
        d.length = d.type.id() == QMetaType::QString && !blob ? int(f.length()) / 4 : 0;
        kinds[std::size_t(i)] = blob ? CellKind::Blob : (d.isChar ? CellKind::Char : CellKind::Plain);
        out.fields.push_back(d);
    }
    for (const FieldDef& c : added)
        out.fields.push_back(c);
    out.rows.reset(out.fields);
    return kinds;
}

// A CHAR is trimmed through a QStringView chop without copying; a CHAR value that is not a QString
// falls through to the plain path. next() also returns false on error, hence the lastError() check
// after the loop.
void loadQuery(QSqlQuery& query, const std::vector<CellKind>& kinds, DatasetLoader::Result& out)
{
    const int stored = int(kinds.size());
    while (query.next()) {
        out.rows.beginRow();
        for (int i = 0; i < stored; ++i) {
            const QVariant v = query.value(i);
            if (v.isNull()) {
                out.rows.putNull(i);
                continue;
            }
            switch (kinds[std::size_t(i)]) {
            case CellKind::Blob: out.rows.putVariant(i, DatasetLoader::blobText(v)); break;
            case CellKind::Char:
                if (v.typeId() == QMetaType::QString) {
                    QStringView s = *static_cast<const QString*>(v.constData());
                    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
                        s.chop(1);
                    out.rows.putText(i, s);
                    break;
                }
                [[fallthrough]];
            case CellKind::Plain: out.rows.putVariant(i, v); break;
            }
        }
        for (int i = stored; i < int(out.fields.size()); ++i)
            out.rows.putNull(i);
    }
    if (query.lastError().isValid())
        throw Sql::error(query.lastError());
}

} // namespace

// start() sets exactly one of fetch and query; kinds is only filled for the query path.
struct DatasetLoader::Run::State {
    std::unique_ptr<DirectFetch> fetch;
    std::unique_ptr<QSqlQuery> query;
    std::vector<CellKind> kinds;
    Result out;
};

DatasetLoader::Run::Run() = default;
DatasetLoader::Run::~Run() = default;
DatasetLoader::Run::Run(Run&&) noexcept = default;
DatasetLoader::Run& DatasetLoader::Run::operator=(Run&&) noexcept = default;

// Moving the state out releases the statement, transaction or query when read() returns or throws.
DatasetLoader::Result DatasetLoader::Run::read()
{
    // The statement is let go however the reading ends.
    const std::unique_ptr<State> state = std::move(m_state);
    Result& out = state->out;
    if (state->fetch)
        state->fetch->fetchInto(out.rows);
    else
        loadQuery(*state->query, state->kinds, out);
    out.rows.squeeze();
    return std::move(out);
}

// Throws DbError when the connection is invalid or closed. If prepare() refuses a column type, the
// DirectFetch is destroyed leaving the if, releasing its handles, and the statement runs again
// through QSqlQuery, forward-only with the given parameters.
DatasetLoader::Run DatasetLoader::start(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                                        const std::vector<FieldDef>& added)
{
    const QString connectionName = db.connectionName();
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    Run run;
    run.m_state = std::make_unique<Run::State>();
    Result& out = run.m_state->out;
    const auto attachment = clientAttachment(db);
    if (g_direct && params.isEmpty() && attachment && !Transaction::isOpen(connectionName)) {
        qCDebug(lcSql).noquote() << sql;
        auto fetch = std::make_unique<DirectFetch>(*attachment);
        if (fetch->prepare(sql.toUtf8())) {
            out.fields = fetch->fields();
            for (const FieldDef& c : added)
                out.fields.push_back(c);
            out.rows.reset(out.fields);
            fetch->execute();
            run.m_state->fetch = std::move(fetch);
            return run;
        }
    }
    run.m_state->query = std::make_unique<QSqlQuery>(db);
    QSqlQuery& q = *run.m_state->query;
    q.setForwardOnly(true);
    Sql::exec(q, sql, params);
    run.m_state->kinds = describeQuery(q, added, out);
    return run;
}

// Starts and reads at once; the statement is released before the result is returned.
DatasetLoader::Result DatasetLoader::load(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                                          const std::vector<FieldDef>& added)
{
    return start(db, sql, params, added).read();
}

