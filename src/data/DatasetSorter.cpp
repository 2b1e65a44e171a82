/*
 * Sorts a view, a vector of store row indexes, by one or more fields of a RowStore, ascending,
 * with NULLs first and ties keeping their former order. For each field, SortKeys first turns every
 * shown row's value into a 64-bit key: a text's rank among its column's folded strings, a real's
 * order-preserving bits, or the stored integer. Fields of kind Other keep only their null flags
 * and are compared by compare() on their values. A single plain key is sorted together with its
 * entries; several keys, or any Other one, go through a comparator over the key vectors.
 */
#include "data/DatasetSorter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
int threeWay(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A double as an integer of the same order.
qint64 orderedBits(double d)
{
    // -0 equals +0 but has different bits, so it is replaced by +0 before its bits are read.
    if (d == 0)
        d = 0;   // -0 and +0 are equal
    qint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // A double with its sign bit set has magnitude bits that grow as the value falls, so those
    // bits are negated. -1.0 then maps below -0.5, while positive doubles already order as their
    // bits do.
    return bits < 0 ? -(bits & 0x7fffffffffffffffLL) : bits;
}

// What one field gives the comparisons, one entry per shown row: text as its
// rank among the column's strings (each distinct string folded once),
// numbers, dates and times as plain integers, so that the sort itself never
// converts a value.
struct SortKeys {
    int column = -1;
    // With this flag set, key stays empty and only null is filled.
    bool other = false;                 // compared as values (no plain key)
    std::vector<unsigned char> null;
    std::vector<qint64> key;

    SortKeys(const RowStore& rows, const std::vector<int>& view, int field);
};

// The rank of each string of a text column in the sort's order (equal
// folded texts share a rank).
std::vector<qint64> textRanks(const RowStore& rows, int column)
{
    // Each distinct string is folded once here, not once per row.
    const std::uint32_t n = rows.stringCount(column);
    std::vector<QString> folded(n);
    for (std::uint32_t id = 0; id < n; ++id)
        folded[id] = DatasetSorter::sortKey(rows.string(column, id));
    std::vector<std::uint32_t> ids(n);
    for (std::uint32_t id = 0; id < n; ++id)
        ids[id] = id;
    std::sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) { return folded[a] < folded[b]; });
    std::vector<qint64> rank(n);
    qint64 r = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The rank rises only where the folded text changes, so texts that fold alike share a
        // rank. Folded texts B, A, B give ranks 1, 0, 1.
        if (i > 0 && folded[ids[i]] != folded[ids[i - 1]])
            ++r;
        rank[ids[i]] = r;
    }
    return rank;
}

SortKeys::SortKeys(const RowStore& rows, const std::vector<int>& view, int field) : column(field)
{
    const std::size_t n = view.size();
    null.resize(n);
    const RowStore::Kind kind = rows.kind(field);
    // A value of kind Other has no integer key, so only its null flag is recorded.
    if (kind == RowStore::Kind::Other) {
        other = true;
        for (std::size_t i = 0; i < n; ++i)
            null[i] = rows.isNull(view[i], field);
        return;
    }
    key.resize(n);
    std::vector<qint64> rank;
    if (kind == RowStore::Kind::Text)
        rank = textRanks(rows, field);
    for (std::size_t i = 0; i < n; ++i) {
        const int r = view[i];
        // A NULL's key entry stays 0 and is never compared as a value.
        if (rows.isNull(r, field)) {
            null[i] = 1;
            continue;
        }
        switch (kind) {
        // Ranks are indexed by string number, so each row's lookup costs one array read.
        case RowStore::Kind::Text: key[i] = rank[rows.stringId(r, field)]; break;
        case RowStore::Kind::Real: key[i] = orderedBits(rows.real(r, field)); break;
        // Integer and date kinds use their stored integer as the key.
        default: key[i] = rows.number(r, field); break;
        }
    }
}

} // namespace

int DatasetSorter::compare(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    // A NULL sorts before any value, and two NULLs are equal.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // The type of a selects the comparison, and b is converted to that type.
    switch (a.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return threeWay(a.toLongLong(), b.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return threeWay(a.toDouble(), b.toDouble());
    case QMetaType::QDate:
        return threeWay(a.toDate(), b.toDate());
    case QMetaType::QDateTime:
        return threeWay(a.toDateTime(), b.toDateTime());
    default:
        // Any other type compares as text, ignoring case.
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

QString DatasetSorter::sortKey(const QString& s)
{
    // ASCII-only text needs no decomposition; upper-casing alone folds it. Other text is
    // decomposed and its nonspacing marks are removed, so an accented letter such as é sorts as E.
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0x7f; });
    if (ascii)
        return s.toUpper();
    QString d = s.normalized(QString::NormalizationForm_D);
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d.toUpper();
}

void DatasetSorter::sort(std::vector<int>& view, const RowStore& rows, const QList<int>& columns)
{
    const std::size_t n = view.size();
    // With no columns, or fewer than two rows, the view already is in order.
    if (columns.isEmpty() || n < 2)
        return;
    std::vector<SortKeys> keys;
    keys.reserve(columns.size());
    for (int column : columns)
        keys.emplace_back(rows, view, column);

    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = int(i);
    if (keys.size() == 1 && !keys.front().other) {
        // One plain key: the entries sorted side by side with their key.
        const SortKeys& k = keys.front();
        struct Entry {
            unsigned char present;
            qint64 key;
            int index;
        };
        std::vector<Entry> entries(n);
        for (std::size_t i = 0; i < n; ++i)
            entries[i] = {static_cast<unsigned char>(k.null[i] ? 0 : 1), k.null[i] ? 0 : k.key[i], int(i)};
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.present != b.present ? a.present < b.present : a.key < b.key;
        });
        for (std::size_t i = 0; i < n; ++i)
            order[i] = entries[i].index;
    } else {
        // a and b are positions in the view, which the key vectors share.
        const auto before = [&](int a, int b) {
            for (const SortKeys& key : keys) {
                const bool an = key.null[a], bn = key.null[b];
                if (an || bn) {
                    if (an != bn)
                        return an;   // no value first
                    continue;
                }
                // An Other field is read back from the store and compared as values on every
                // comparison.
                const int r = key.other ? compare(rows.value(view[a], key.column), rows.value(view[b], key.column))
                                        : threeWay(key.key[a], key.key[b]);
                if (r != 0)
                    return r < 0;
            }
            return false;
        };
        // The stable sort keeps rows that tie on every field in their previous order.
        std::stable_sort(order.begin(), order.end(), before);
    }
    // order holds positions in the old view; they are mapped back to store rows before replacing
    // it.
    std::vector<int> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = view[order[i]];
    view.swap(sorted);
}
