#include "data/RowStore.h"
#include "data/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace {

// A text column's pool: after this many values, a pool that kept more than a
// quarter of them is dropped; no pool grows beyond the second limit.
constexpr int kPoolTrial = 2048;
constexpr std::size_t kPoolLimit = 65536;
constexpr qint64 kMsecsPerDay = 86400000;

RowStore::Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString: return RowStore::Kind::Text;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: return RowStore::Kind::Integer;
    case QMetaType::QDate: return RowStore::Kind::Date;
    case QMetaType::QDateTime: return RowStore::Kind::DateTime;
    case QMetaType::QTime: return RowStore::Kind::Time;
    case QMetaType::Double: return RowStore::Kind::Real;
    default: return RowStore::Kind::Other;
    }
}

std::size_t hashOf(const char16_t* s, std::size_t n)
{
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ s[i]) * 1099511628211ull;
    return h;
}

} // namespace

qint64 RowStore::dateTimeNumber(const QDate& d, qint64 msecsOfDay)
{
    return d.toJulianDay() * kMsecsPerDay + msecsOfDay;
}

void RowStore::reset(const std::vector<FieldDef>& fields)
{
    m_columns.clear();
    m_columns.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_columns[i].type = fields[i].type;
        m_columns[i].kind = kindOf(fields[i].type);
    }
    m_rows = 0;
}

void RowStore::reserve(std::size_t rows)
{
    for (Column& c : m_columns) {
        c.nulls.reserve((rows + 63) / 64);
        switch (c.kind) {
        case Kind::Text: c.ids.reserve(rows); break;
        case Kind::Real: c.reals.reserve(rows); break;
        case Kind::Other: c.others.reserve(rows); break;
        default: c.numbers.reserve(rows); break;
        }
    }
}

void RowStore::squeeze()
{
    for (Column& c : m_columns) {
        c.nulls.shrink_to_fit();
        c.numbers.shrink_to_fit();
        c.reals.shrink_to_fit();
        c.others.shrink_to_fit();
        c.ids.shrink_to_fit();
        c.starts.shrink_to_fit();
        c.arena.shrink_to_fit();
    }
}

std::uint32_t RowStore::stringCount(int column) const
{
    return std::uint32_t(m_columns[std::size_t(column)].starts.size() - 1);
}

QStringView RowStore::string(int column, std::uint32_t id) const
{
    const Column& c = m_columns[std::size_t(column)];
    const std::uint32_t b = c.starts[id], e = c.starts[id + 1];
    return QStringView(c.arena.data() + b, qsizetype(e - b));
}

QVariant RowStore::value(int row, int column) const
{
    const Column& c = m_columns[std::size_t(column)];
    if (isNull(row, column))
        return c.kind == Kind::Other ? c.others[std::size_t(row)] : QVariant(c.type);
    const std::size_t r = std::size_t(row);
    switch (c.kind) {
    case Kind::Text: return QVariant(string(column, c.ids[r]).toString());
    case Kind::Integer:
        if (c.type.id() == QMetaType::LongLong)
            return QVariant(c.numbers[r]);
        if (c.type.id() == QMetaType::Short)
            return QVariant::fromValue(short(c.numbers[r]));
        return QVariant(int(c.numbers[r]));
    case Kind::Date: return QVariant(QDate::fromJulianDay(c.numbers[r]));
    case Kind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(c.numbers[r])));
    case Kind::DateTime: {
        const qint64 n = c.numbers[r];
        return QVariant(QDateTime(QDate::fromJulianDay(n / kMsecsPerDay),
                                  QTime::fromMSecsSinceStartOfDay(int(n % kMsecsPerDay))));
    }
    case Kind::Real: return QVariant(c.reals[r]);
    case Kind::Other: return c.others[r];
    }
    return {};
}

QStringView RowStore::text(int row, int column, QString& scratch) const
{
    const Column& c = m_columns[std::size_t(column)];
    if (isNull(row, column))
        return {};
    if (c.kind == Kind::Text)
        return string(column, c.ids[std::size_t(row)]);
    scratch = value(row, column).toString();
    return scratch;
}

RowStore::Row RowStore::row(int r) const
{
    Row out;
    out.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out.append(value(r, c));
    return out;
}

// -- writing ---------------------------------------------------------------------

void RowStore::setNull(Column& c, int row, bool null)
{
    std::uint64_t& w = c.nulls[std::size_t(row) >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    w = null ? (w | bit) : (w & ~bit);
}

void RowStore::growRow()
{
    const std::size_t r = std::size_t(m_rows);
    for (Column& c : m_columns) {
        if ((r & 63) == 0)
            c.nulls.push_back(0);
        switch (c.kind) {
        case Kind::Text: c.ids.push_back(0); break;
        case Kind::Real: c.reals.push_back(0); break;
        case Kind::Other: c.others.emplace_back(); break;
        default: c.numbers.push_back(0); break;
        }
    }
    ++m_rows;
}

void RowStore::beginRow()
{
    growRow();
}

std::uint32_t RowStore::addString(Column& c, int)
{
    // The text is at the end of the arena; it becomes a new string unless
    // the pool already holds it.
    const std::uint32_t start = c.starts.back();
    const std::size_t size = c.arena.size() - start;
    const char16_t* s = c.arena.data() + start;
    const std::uint32_t fresh = std::uint32_t(c.starts.size() - 1);
    if (c.pooling) {
        if (c.pool.empty())
            c.pool.assign(1024, 0);
        const std::size_t mask = c.pool.size() - 1;
        std::size_t slot = hashOf(s, size) & mask;
        while (const std::uint32_t held = c.pool[slot]) {
            const std::uint32_t id = held - 1;
            const std::uint32_t b = c.starts[id], e = c.starts[id + 1];
            if (e - b == size && std::memcmp(c.arena.data() + b, s, size * sizeof(char16_t)) == 0) {
                c.arena.resize(start);
                ++c.seen;
                return id;
            }
            slot = (slot + 1) & mask;
        }
        c.pool[slot] = fresh + 1;
        ++c.pooled;
        ++c.seen;
        if ((c.seen == kPoolTrial && c.pooled > std::size_t(c.seen / 4)) || c.pooled > kPoolLimit) {
            c.pooling = false;   // mostly distinct: looking for repeats would only cost
            c.pool = {};
        } else if (c.pooled * 2 > c.pool.size()) {
            std::vector<std::uint32_t> bigger(c.pool.size() * 2, 0);
            const std::size_t m = bigger.size() - 1;
            for (std::uint32_t held : c.pool) {
                if (!held)
                    continue;
                const std::uint32_t b = c.starts[held - 1];
                const std::uint32_t e = held == fresh + 1 ? std::uint32_t(c.arena.size()) : c.starts[held];
                std::size_t k = hashOf(c.arena.data() + b, e - b) & m;
                while (bigger[k])
                    k = (k + 1) & m;
                bigger[k] = held;
            }
            c.pool.swap(bigger);
        }
    }
    c.starts.push_back(std::uint32_t(c.arena.size()));
    return fresh;
}

void RowStore::putNull(int column)
{
    Column& c = m_columns[std::size_t(column)];
    setNull(c, m_rows - 1, true);
    if (c.kind == Kind::Other)
        c.others.back() = QVariant(c.type);
}

void RowStore::putText(int column, QStringView text)
{
    Column& c = m_columns[std::size_t(column)];
    c.arena.insert(c.arena.end(), reinterpret_cast<const char16_t*>(text.utf16()),
                   reinterpret_cast<const char16_t*>(text.utf16()) + text.size());
    c.ids.back() = addString(c, column);
}

void RowStore::putUtf8(int column, const char* bytes, std::size_t size)
{
    Column& c = m_columns[std::size_t(column)];
    bool ascii = true;
    for (std::size_t i = 0; i < size && ascii; ++i)
        ascii = (static_cast<unsigned char>(bytes[i]) & 0x80) == 0;
    if (ascii) {
        const std::size_t at = c.arena.size();
        c.arena.resize(at + size);
        char16_t* out = c.arena.data() + at;
        for (std::size_t i = 0; i < size; ++i)
            out[i] = char16_t(static_cast<unsigned char>(bytes[i]));
        c.ids.back() = addString(c, column);
    } else {
        putText(column, QString::fromUtf8(bytes, qsizetype(size)));
    }
}

void RowStore::putNumber(int column, qint64 n)
{
    m_columns[std::size_t(column)].numbers.back() = n;
}

void RowStore::putReal(int column, double d)
{
    m_columns[std::size_t(column)].reals.back() = d;
}

void RowStore::putVariant(int column, const QVariant& v)
{
    putValue(column, m_rows - 1, v);
}

void RowStore::putValue(int column, int row, const QVariant& v)
{
    Column& c = m_columns[std::size_t(column)];
    const std::size_t r = std::size_t(row);
    const bool null = v.isNull() || !v.isValid();
    setNull(c, row, null);
    if (c.kind == Kind::Other) {
        c.others[r] = null ? QVariant(c.type) : v;
        return;
    }
    if (null)
        return;
    switch (c.kind) {
    case Kind::Text:
        if (v.typeId() == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            c.arena.insert(c.arena.end(), reinterpret_cast<const char16_t*>(s.utf16()),
                           reinterpret_cast<const char16_t*>(s.utf16()) + s.size());
        } else {
            const QString s = v.toString();
            c.arena.insert(c.arena.end(), reinterpret_cast<const char16_t*>(s.utf16()),
                           reinterpret_cast<const char16_t*>(s.utf16()) + s.size());
        }
        c.ids[r] = addString(c, column);
        break;
    case Kind::Integer: c.numbers[r] = v.toLongLong(); break;
    case Kind::Date: c.numbers[r] = v.toDate().toJulianDay(); break;
    case Kind::Time: c.numbers[r] = v.toTime().msecsSinceStartOfDay(); break;
    case Kind::DateTime: {
        const QDateTime t = v.toDateTime();
        c.numbers[r] = dateTimeNumber(t.date(), t.time().msecsSinceStartOfDay());
        break;
    }
    case Kind::Real: c.reals[r] = v.toDouble(); break;
    case Kind::Other: break;
    }
}

void RowStore::append(const Row& values)
{
    growRow();
    for (int c = 0; c < columnCount(); ++c)
        putValue(c, m_rows - 1, values.value(c));
}

void RowStore::setRow(int row, const Row& values)
{
    for (int c = 0; c < columnCount(); ++c)
        putValue(c, row, values.value(c));
}

void RowStore::erase(int row)
{
    const std::size_t r = std::size_t(row);
    for (Column& c : m_columns) {
        // The NULL bits above the row move down by one.
        const std::size_t words = c.nulls.size();
        std::size_t w = r >> 6;
        const std::uint64_t low = (std::uint64_t(1) << (r & 63)) - 1;
        std::uint64_t word = c.nulls[w];
        word = (word & low) | ((word >> 1) & ~low);
        if (w + 1 < words)
            word |= (c.nulls[w + 1] & 1) << 63;
        c.nulls[w] = word;
        for (++w; w < words; ++w)
            c.nulls[w] = (c.nulls[w] >> 1) | (w + 1 < words ? (c.nulls[w + 1] & 1) << 63 : 0);
        switch (c.kind) {
        case Kind::Text: c.ids.erase(c.ids.begin() + qsizetype(r)); break;
        case Kind::Real: c.reals.erase(c.reals.begin() + qsizetype(r)); break;
        case Kind::Other: c.others.erase(c.others.begin() + qsizetype(r)); break;
        default: c.numbers.erase(c.numbers.begin() + qsizetype(r)); break;
        }
        if ((std::size_t(m_rows - 1) & 63) == 0)
            c.nulls.pop_back();
    }
    --m_rows;
}
