#include "data/DatasetSorter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

template <typename T>
int threeWay(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The values one field gives the comparisons, side by side, one per shown
// row, so that the sort never goes back to the rows: text folded once per
// row, dates and numbers as plain integers.
struct SortKeys {
    enum Kind { Text, Number, Real, Other } kind = Other;
    int column = -1;
    std::vector<unsigned char> null;
    std::vector<QString> text;
    std::vector<qint64> number;
    std::vector<double> real;

    SortKeys(int field, QMetaType type, std::size_t n);
    void read(std::size_t i, const QVariant& v);
};

SortKeys::SortKeys(int field, QMetaType type, std::size_t n) : column(field), null(n)
{
    switch (type.id()) {
    case QMetaType::QString: kind = Text; text.resize(n); break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: kind = Number; number.resize(n); break;
    case QMetaType::Double:
    case QMetaType::Float: kind = Real; real.resize(n); break;
    default: kind = Other; break;
    }
}

void SortKeys::read(std::size_t i, const QVariant& v)
{
    if (v.isNull()) {
        null[i] = 1;
        return;
    }
    switch (kind) {
    case Text: text[i] = DatasetSorter::sortKey(v.toString()); break;
    case Real: real[i] = v.toDouble(); break;
    case Other: break;
    case Number:
        switch (v.typeId()) {
        case QMetaType::QDate: number[i] = v.toDate().toJulianDay(); break;
        case QMetaType::QDateTime: number[i] = v.toDateTime().toMSecsSinceEpoch(); break;
        case QMetaType::QTime: number[i] = v.toTime().msecsSinceStartOfDay(); break;
        default: number[i] = v.toLongLong(); break;
        }
        break;
    }
}

} // namespace

int DatasetSorter::compare(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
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
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

QString DatasetSorter::sortKey(const QString& s)
{
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0x7f; });
    if (ascii)
        return s.toUpper();
    QString d = s.normalized(QString::NormalizationForm_D);
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d.toUpper();
}

void DatasetSorter::sort(std::vector<int>& view, const std::vector<Dataset::Row>& rows,
                         const std::vector<FieldDef>& fields, const QList<int>& columns)
{
    const std::size_t n = view.size();
    if (columns.isEmpty() || n < 2)
        return;
    std::vector<SortKeys> keys;
    keys.reserve(columns.size());
    for (int column : columns) {
        SortKeys& key = keys.emplace_back(column, fields[column].type, n);
        for (std::size_t i = 0; i < n; ++i)
            key.read(i, rows[view[i]].at(column));
    }
    const auto before = [&](int a, int b) {
        for (const SortKeys& key : keys) {
            const bool an = key.null[a], bn = key.null[b];
            if (an || bn) {
                if (an != bn)
                    return an;   // no value first
                continue;
            }
            int r = 0;
            switch (key.kind) {
            case SortKeys::Text: r = key.text[a].compare(key.text[b]); break;
            case SortKeys::Number: r = threeWay(key.number[a], key.number[b]); break;
            case SortKeys::Real: r = threeWay(key.real[a], key.real[b]); break;
            case SortKeys::Other: r = compare(rows[view[a]].at(key.column), rows[view[b]].at(key.column)); break;
            }
            if (r != 0)
                return r < 0;
        }
        return false;
    };
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<int> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = view[order[i]];
    view.swap(sorted);
}
