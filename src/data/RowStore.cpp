/*
 * Keeps a dataset's rows column by column. reset() gives each column a storage kind from its field
 * type. A fetch then fills rows through beginRow() and the put calls, while edits go through
 * append, setRow and erase, and these mostly end in putValue. A text cell holds a string number
 * into its column's arena; addString shares repeats through a hash pool until stopPooling gives
 * up, which may also turn the arena into one byte a character, and widen turns it back when a
 * wider character arrives. NULL flags sit in one 64-bit word per 64 rows, kept in step with the
 * row count by growRow and erase.
 */
#include "data/RowStore.h"
#include "data/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// A text column's pool: after this many values, a pool that kept more than a
// quarter of them is dropped; no pool grows beyond the second limit.
constexpr int kPoolTrial = 2048;
constexpr std::size_t kPoolLimit = 65536;
constexpr qint64 kMsecsPerDay = 86400000;

// Int, Short and LongLong all share the 64-bit numbers, and value() gives back the field's own
// integer type; any type not listed here, such as bool or bytes, is kept whole as a QVariant.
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

// Only the pool uses this hash, masking it to the table size. Both the lookup in addString and the
// rebuild of a grown table must hash the same units this way, or a stored string would be sought
// in the wrong slot.
std::size_t hashOf(const char16_t* s, std::size_t n)
{
    std::size_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ s[i]) * 1099511628211ull;
    return h;
}

} // namespace

// A timestamp becomes one number. For example, julian day 2 with 1000 ms into the day gives 2 *
// 86400000 + 1000 = 172801000, and value() splits that back with / and %.
qint64 RowStore::dateTimeNumber(const QDate& d, qint64 msecsOfDay)
{
    return d.toJulianDay() * kMsecsPerDay + msecsOfDay;
}

// A text that fits in the current block just moves m_size. A text that crosses a block edge, or
// starts where no block exists yet, gets one new array covering blocks first..last, so its units
// are contiguous. For example, with m_size 0 and n 40000, first is 0 and last is 1, so a single
// array of 65536 units backs both blocks. For n 0 it returns nullptr, so callers test n before
// writing.
template <class Unit>
Unit* RowStore::Arena<Unit>::append(std::size_t n)
{
    if (n == 0)
        return nullptr;
    const std::size_t first = m_size >> kShift;
    const std::size_t last = (std::size_t(m_size) + n - 1) >> kShift;
    if (last > first || first >= m_chunks.size()) {
        // A text longer than a block starts on a block's edge (gapFor) and
        // gets blocks of its own, one after the other; what the blocks from
        // `first` held lies beyond the end and is let go.
        m_owned.emplace_back(new Unit[(last - first + 1) << kShift]);
        if (m_chunks.size() <= last)
            m_chunks.resize(last + 1, nullptr);
        for (std::size_t k = first; k <= last; ++k)
            m_chunks[k] = m_owned.back().get() + ((k - first) << kShift);
    }
    // The offset within the block is the low kShift bits of m_size.
    Unit* p = m_chunks[first] + (m_size & (kSize - 1));
    m_size += std::uint32_t(n);
    return p;
}

// Each text column's starts list begins with 0, so string id i spans starts[i] to starts[i+1] and
// stringCount is starts.size() - 1.
void RowStore::reset(const std::vector<FieldDef>& fields)
{
    m_columns.clear();
    m_columns.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_columns[i].type = fields[i].type;
        m_columns[i].kind = kindOf(fields[i].type);
        if (m_columns[i].kind == Kind::Text)
            m_columns[i].starts.push_back(0);
    }
    m_rows = 0;
    static std::atomic<std::uint64_t> spaces{0};
    // The shared counter starts at 0 and is pre-incremented, so any store that was reset holds an
    // idSpace of at least 1, different from every other reset.
    m_idSpace = ++spaces;
}

// Unlike stopPooling, this only turns pooling off and frees the tables: a column still kept two
// bytes a character stays that way.
void RowStore::squeeze()
{
    for (Column& c : m_columns) {
        c.pooling = false;
        c.pool = {};
    }
}

std::uint32_t RowStore::stringCount(int column) const
{
    return std::uint32_t(m_columns[std::size_t(column)].starts.size() - 1);
}

QString RowStore::string(int column, std::uint32_t id) const
{
    const Column& c = m_columns[std::size_t(column)];
    const std::uint32_t n = c.length(id);
    // A zero-length string may sit at an offset no block backs yet, so it is answered without
    // calling at().
    if (n == 0)
        return QString(QLatin1String(""));
    if (c.isLatin)
        return QString::fromLatin1(c.latin.at(c.start(id)), qsizetype(n));
    return QString(reinterpret_cast<const QChar*>(c.wide.at(c.start(id))), qsizetype(n));
}

// For a wide column the view points straight into the arena and holds while the arena is
// unchanged; for a Latin column it is expanded into `scratch` and holds while `scratch` is
// unchanged.
QStringView RowStore::view(const Column& c, std::uint32_t id, QString& scratch)
{
    const std::uint32_t n = c.length(id);
    if (n == 0)
        return QStringView(u"", 0);
    if (!c.isLatin)
        return QStringView(c.wide.at(c.start(id)), qsizetype(n));
    scratch.resize(qsizetype(n));
    const char* from = c.latin.at(c.start(id));
    QChar* to = scratch.data();
    for (std::uint32_t i = 0; i < n; ++i)
        to[i] = QChar(char16_t(static_cast<unsigned char>(from[i])));
    return scratch;
}

bool RowStore::sameText(const Column& c, std::uint32_t id, QStringView text)
{
    // An id with no string after it is refused before starts[id + 1] is read; on a column with no
    // strings yet, even id 0 is refused.
    if (id + 1 >= c.starts.size() || c.length(id) != std::uint32_t(text.size()))
        return false;
    if (text.isEmpty())
        return true;
    const char16_t* t = text.utf16();
    if (!c.isLatin)
        return std::memcmp(c.wide.at(c.start(id)), t, std::size_t(text.size()) * sizeof(char16_t)) == 0;
    const char* s = c.latin.at(c.start(id));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (char16_t(static_cast<unsigned char>(s[i])) != t[i])
            return false;
    return true;
}

QVariant RowStore::value(int row, int column) const
{
    const Column& c = m_columns[std::size_t(column)];
    // A NULL cell reads as a null of the field's type. An Other column returns its stored variant,
    // which putNull and putValue set to that same typed null.
    if (isNull(row, column))
        return c.kind == Kind::Other ? c.others[std::size_t(row)] : QVariant(c.type);
    const std::size_t r = std::size_t(row);
    switch (c.kind) {
    case Kind::Text: return QVariant(string(column, c.ids.get(r)));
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
        // For example, n = 172801000 splits into julian day 2 and 1000 ms into the day.
        return QVariant(QDateTime(QDate::fromJulianDay(n / kMsecsPerDay),
                                  QTime::fromMSecsSinceStartOfDay(int(n % kMsecsPerDay))));
    }
    case Kind::Real: return QVariant(c.reals[r]);
    case Kind::Other: return c.others[r];
    }
    return {};
}

// A NULL gives an empty, null view. A cell that is not text is formatted through its QVariant into
// `scratch`.
QStringView RowStore::text(int row, int column, QString& scratch) const
{
    const Column& c = m_columns[std::size_t(column)];
    if (isNull(row, column))
        return {};
    if (c.kind == Kind::Text)
        return view(c, c.ids.get(std::size_t(row)), scratch);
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
    // For example, row 70 is word 1, bit 6.
    std::uint64_t& w = c.nulls[std::size_t(row) >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    w = null ? (w | bit) : (w & ~bit);
}

// Every column gets a cell of its kind with value 0, id 0 or an invalid QVariant, with the NULL
// bit clear. At each row index that is a multiple of 64, a new NULL word is added as well.
void RowStore::growRow()
{
    const std::size_t r = std::size_t(m_rows);
    for (Column& c : m_columns) {
        if ((r & 63) == 0)
            c.nulls.push_back(0);
        switch (c.kind) {
        case Kind::Text: c.ids.push_back(0); break;
        case Kind::Real: c.reals.push_back(0); break;
        case Kind::Other: c.others.push_back(QVariant()); break;
        default: c.numbers.push_back(0); break;
        }
    }
    ++m_rows;
}

// The put calls write into row m_rows - 1, and putNumber and putReal go through back(), so each
// row must start here.
void RowStore::beginRow()
{
    growRow();
}

std::uint32_t RowStore::addString(Column& c)
{
    // The text is at the end of the arena; it becomes a new string unless
    // the pool already holds it. Only a column kept two bytes a character
    // looks for repeats.
    const std::uint32_t fresh = std::uint32_t(c.starts.size() - 1);
    if (!c.pooling) {
        c.starts.push_back(c.isLatin ? c.latin.size() : c.wide.size());
        return fresh;
    }
    const std::uint32_t start = c.starts[fresh];
    const std::size_t size = c.wide.size() - start;
    // A matched duplicate is cut back off the arena's end, and starts is not extended, so the
    // repeat costs no units and no id.
    const char16_t* s = size ? c.wide.at(start) : u"";
    if (c.pool.empty())
        c.pool.assign(1024, 0);
    const std::size_t mask = c.pool.size() - 1;
    std::size_t slot = hashOf(s, size) & mask;
    // Slots hold id + 1, with 0 for free. The table is doubled once it is more than half full, so
    // a probe always reaches a free slot.
    while (const std::uint32_t held = c.pool[slot]) {
        const std::uint32_t id = held - 1;
        if (c.length(id) == size && (size == 0 || std::memcmp(c.wide.at(c.start(id)), s, size * sizeof(char16_t)) == 0)) {
            c.wide.truncate(start);
            ++c.seen;
            return id;
        }
        slot = (slot + 1) & mask;
    }
    c.pool[slot] = fresh + 1;
    c.starts.push_back(c.wide.size());
    ++c.pooled;
    ++c.seen;
    // For example, if 600 of the first 2048 texts were new, 600 > 512 and the pool is dropped.
    // Past 65536 distinct strings it is dropped whatever the ratio.
    if ((c.seen == kPoolTrial && c.pooled > std::size_t(c.seen / 4)) || c.pooled > kPoolLimit) {
        stopPooling(c);   // mostly distinct: looking for repeats would only cost
    } else if (c.pooled * 2 > c.pool.size()) {
        std::vector<std::uint32_t> bigger(c.pool.size() * 2, 0);
        const std::size_t m = bigger.size() - 1;
        for (std::uint32_t held : c.pool) {
            if (!held)
                continue;
            const std::uint32_t n = c.length(held - 1);
            std::size_t k = hashOf(n ? c.wide.at(c.start(held - 1)) : u"", n) & m;
            while (bigger[k])
                k = (k + 1) & m;
            bigger[k] = held;
        }
        c.pool.swap(bigger);
    }
    return fresh;
}

void RowStore::stopPooling(Column& c)
{
    c.pooling = false;
    c.pool = {};
    // Text that is all Latin-1 so far goes on one byte a character; the
    // strings keep their offsets (both arenas cut their blocks alike).
    const std::uint32_t count = std::uint32_t(c.starts.size() - 1);
    // If any unit is above 0xff, the column stays wide, with pooling already off.
    for (std::uint32_t id = 0; id < count; ++id) {
        const std::uint32_t n = c.length(id);
        const char16_t* s = n ? c.wide.at(c.start(id)) : nullptr;
        for (std::uint32_t i = 0; i < n; ++i)
            if (s[i] > 0xff)
                return;
    }
    Arena<char> latin;
    // Gap strings from addText are copied like any other, which is what keeps every later string
    // at the same offset.
    for (std::uint32_t id = 0; id < count; ++id) {
        const std::uint32_t n = c.length(id);
        char* to = latin.append(n);
        const char16_t* from = n ? c.wide.at(c.start(id)) : nullptr;
        for (std::uint32_t i = 0; i < n; ++i)
            to[i] = char(from[i]);
    }
    c.latin = std::move(latin);
    c.wide = {};
    c.isLatin = true;
}

void RowStore::widen(Column& c)
{
    // This reverses stopPooling: each byte becomes one UTF-16 unit at the same offset, gap strings
    // included.
    Arena<char16_t> wide;
    const std::uint32_t count = std::uint32_t(c.starts.size() - 1);
    for (std::uint32_t id = 0; id < count; ++id) {
        const std::uint32_t n = c.length(id);
        char16_t* to = wide.append(n);
        const char* from = n ? c.latin.at(c.start(id)) : nullptr;
        for (std::uint32_t i = 0; i < n; ++i)
            to[i] = char16_t(static_cast<unsigned char>(from[i]));
    }
    c.wide = std::move(wide);
    c.latin = {};
    c.isLatin = false;
}

// The column is widened before anything is written, so the new text never lands in a one-byte
// arena. A text that does not fit in the rest of the current block gets padding up to the edge.
// For example, with 32760 units used and n = 20, the gap is 8.
void RowStore::addText(Column& c, QStringView text)
{
    const std::size_t n = std::size_t(text.size());
    const char16_t* t = text.utf16();
    if (c.isLatin && std::any_of(t, t + n, [](char16_t u) { return u > 0xff; }))
        widen(c);
    if (c.isLatin) {
        if (const std::uint32_t gap = c.latin.gapFor(n)) {
            c.latin.skip(gap);   // a string no cell uses
            c.starts.push_back(c.latin.size());
        }
        char* to = c.latin.append(n);
        for (std::size_t i = 0; i < n; ++i)
            to[i] = char(t[i]);
    } else {
        if (const std::uint32_t gap = c.wide.gapFor(n)) {
            c.wide.skip(gap);
            c.starts.push_back(c.wide.size());
        }
        if (n)
            std::memcpy(c.wide.append(n), t, n * sizeof(char16_t));
    }
}

// The bytes are taken as Latin-1. The only caller, putUtf8, passes pure ASCII, and a wide column
// gets each byte zero-extended, so no sign extension occurs.
void RowStore::addLatin(Column& c, const char* text, std::size_t n)
{
    if (c.isLatin) {
        if (const std::uint32_t gap = c.latin.gapFor(n)) {
            c.latin.skip(gap);
            c.starts.push_back(c.latin.size());
        }
        if (n)
            std::memcpy(c.latin.append(n), text, n);
    } else {
        if (const std::uint32_t gap = c.wide.gapFor(n)) {
            c.wide.skip(gap);
            c.starts.push_back(c.wide.size());
        }
        char16_t* to = c.wide.append(n);
        for (std::size_t i = 0; i < n; ++i)
            to[i] = char16_t(static_cast<unsigned char>(text[i]));
    }
}

void RowStore::putNull(int column)
{
    Column& c = m_columns[std::size_t(column)];
    // This marks the row begun last. The number or id left in the cell stays there, but value()
    // never reads it past the NULL bit.
    setNull(c, m_rows - 1, true);
    if (c.kind == Kind::Other)
        c.others.back() = QVariant(c.type);
}

void RowStore::putText(int column, QStringView text)
{
    Column& c = m_columns[std::size_t(column)];
    addText(c, text);
    // set() may widen the id array once the new number passes 0xff or 0xffff.
    c.ids.set(std::size_t(m_rows - 1), addString(c));
}

void RowStore::putUtf8(int column, const char* bytes, std::size_t size)
{
    Column& c = m_columns[std::size_t(column)];
    // Bytes with the high bit clear mean the same character in UTF-8, Latin-1 and UTF-16, so they
    // are copied without decoding; a single byte with the high bit set sends the whole text
    // through QString::fromUtf8.
    bool ascii = true;
    for (std::size_t i = 0; i < size && ascii; ++i)
        ascii = (static_cast<unsigned char>(bytes[i]) & 0x80) == 0;
    if (ascii) {
        addLatin(c, bytes, size);
        c.ids.set(std::size_t(m_rows - 1), addString(c));
    } else {
        putText(column, QString::fromUtf8(bytes, qsizetype(size)));
    }
}

// The caller passes the already encoded number: a julian day, milliseconds of the day, or the
// result of dateTimeNumber.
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
    // Both a null and an invalid QVariant store NULL. The old flag is read before it is
    // overwritten, so sameText is tried only on a cell that really held a string.
    const bool null = v.isNull() || !v.isValid();
    const bool wasNull = isNull(row, column);
    setNull(c, row, null);
    if (c.kind == Kind::Other) {
        c.others[r] = null ? QVariant(c.type) : v;
        return;
    }
    if (null)
        return;
    switch (c.kind) {
    case Kind::Text: {
        const QString s = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
        // A text written again as it was (a row put back whole) keeps its
        // string.
        if (!wasNull && sameText(c, c.ids.get(r), s))
            break;
        // A changed text always appends a new string, and the old one stays in the arena with no
        // cell using it.
        addText(c, s);
        c.ids.set(r, addString(c));
        break;
    }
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
    // values.value(c) gives an invalid QVariant past the end of a short row, and putValue stores
    // that as NULL.
    growRow();
    for (int c = 0; c < columnCount(); ++c)
        putValue(c, m_rows - 1, values.value(c));
}

void RowStore::setRow(int row, const Row& values)
{
    for (int c = 0; c < columnCount(); ++c)
        putValue(c, row, values.value(c));
}

// The row's cell is removed by moving every later cell down one, so cost grows with the rows after
// it; string numbers and arena text are left as they were.
void RowStore::erase(int row)
{
    const std::size_t r = std::size_t(row);
    for (Column& c : m_columns) {
        // The NULL bits above the row move down by one.
        const std::size_t words = c.nulls.size();
        std::size_t w = r >> 6;
        // For example, erasing row 3 keeps bits 0 to 2, shifts the higher bits down one, and bit
        // 63 takes bit 0 of the next word.
        const std::uint64_t low = (std::uint64_t(1) << (r & 63)) - 1;
        std::uint64_t word = c.nulls[w];
        word = (word & low) | ((word >> 1) & ~low);
        if (w + 1 < words)
            word |= (c.nulls[w + 1] & 1) << 63;
        c.nulls[w] = word;
        for (++w; w < words; ++w)
            c.nulls[w] = (c.nulls[w] >> 1) | (w + 1 < words ? (c.nulls[w + 1] & 1) << 63 : 0);
        switch (c.kind) {
        case Kind::Text: c.ids.erase(r); break;
        case Kind::Real: c.reals.erase(r); break;
        case Kind::Other: c.others.erase(r); break;
        default: c.numbers.erase(r); break;
        }
        // If the old last row was alone in its word, that word is now empty and is dropped, so the
        // word count matches what growRow keeps.
        if ((std::size_t(m_rows - 1) & 63) == 0)
            c.nulls.pop_back();
    }
    --m_rows;
}
