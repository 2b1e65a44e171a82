#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

struct FieldDef;

// The loaded rows of a dataset, kept column by column.
//
// Each column holds one type: integers, dates, times and timestamps as plain
// 64-bit numbers, reals as doubles, text in one arena of UTF-16 characters
// addressed by a string number per cell, NULLs in a bit per cell. Anything
// else (bytes, booleans, values the rules put in calculated fields of another
// type) is kept as a QVariant. Text that repeats in a column (codes, towns,
// schools, names) is stored once; a column whose values turn out mostly
// distinct stops looking for repeats.
//
// A value read back is the QVariant of its field's type, as the driver would
// have given it; a NULL is a null of that type.
class RowStore {
public:
    using Row = QList<QVariant>;

    // A read-only view of one stored row.
    class Ref {
    public:
        Ref(const RowStore& store, int row) : m_store(&store), m_row(row) {}
        int index() const { return m_row; }
        QVariant value(int column) const { return m_store->value(m_row, column); }
        QVariant at(int column) const { return m_store->value(m_row, column); }
        bool isNull(int column) const { return m_store->isNull(m_row, column); }
        // The stored text of a text column (empty for NULL), without a copy;
        // for any other column the value's text in `scratch`.
        QStringView text(int column, QString& scratch) const { return m_store->text(m_row, column, scratch); }
        // The whole row, as the edit buffer holds it.
        Row row() const { return m_store->row(m_row); }
        operator Row() const { return row(); }

    private:
        const RowStore* m_store;
        int m_row;
    };

    enum class Kind : std::uint8_t { Text, Integer, Date, DateTime, Time, Real, Other };

    RowStore() = default;
    explicit RowStore(const std::vector<FieldDef>& fields) { reset(fields); }
    RowStore(RowStore&&) = default;
    RowStore& operator=(RowStore&&) = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Empties the store and sets its columns.
    void reset(const std::vector<FieldDef>& fields);
    void reserve(std::size_t rows);
    // Gives back the room the columns grew into beyond their rows (after a
    // load).
    void squeeze();

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    Kind kind(int column) const { return m_columns[std::size_t(column)].kind; }

    bool isNull(int row, int column) const
    {
        const Column& c = m_columns[std::size_t(column)];
        return (c.nulls[std::size_t(row) >> 6] >> (row & 63)) & 1u;
    }
    QVariant value(int row, int column) const;
    QStringView text(int row, int column, QString& scratch) const;
    Row row(int row) const;
    Ref ref(int row) const { return Ref(*this, row); }

    // Plain numbers behind a cell (not NULL): integers, dates as julian days,
    // times as milliseconds of the day, timestamps as milliseconds since the
    // julian day 0; reals as doubles.
    qint64 number(int row, int column) const { return m_columns[std::size_t(column)].numbers[std::size_t(row)]; }
    double real(int row, int column) const { return m_columns[std::size_t(column)].reals[std::size_t(row)]; }
    // A text cell's string number (shared by equal pooled texts) and the
    // strings of a text column.
    std::uint32_t stringId(int row, int column) const { return m_columns[std::size_t(column)].ids[std::size_t(row)]; }
    std::uint32_t stringCount(int column) const;
    QStringView string(int column, std::uint32_t id) const;

    // Rows as the edit buffer holds them.
    void append(const Row& values);
    void setRow(int row, const Row& values);
    void erase(int row);

    // -- filling straight from a fetch: one call per cell, in column order,
    // after beginRow(); `column` counts from 0.
    void beginRow();
    void putNull(int column);
    void putText(int column, QStringView text);
    void putUtf8(int column, const char* bytes, std::size_t size);   // trailing blanks already cut
    void putNumber(int column, qint64 n);
    void putReal(int column, double d);
    void putVariant(int column, const QVariant& v);

    static qint64 dateTimeNumber(const QDate& d, qint64 msecsOfDay);

private:
    struct Column {
        Kind kind = Kind::Other;
        QMetaType type;
        std::vector<std::uint64_t> nulls;
        std::vector<qint64> numbers;
        std::vector<double> reals;
        std::vector<QVariant> others;
        // text
        std::vector<std::uint32_t> ids;
        std::vector<std::uint32_t> starts{0};   // string id -> start in the arena, one more at the end
        std::vector<char16_t> arena;
        // Open-addressed table of string id + 1 (0: free), while the column
        // looks for repeats.
        std::vector<std::uint32_t> pool;
        std::size_t pooled = 0;
        bool pooling = true;
        int seen = 0;
    };

    void setNull(Column& c, int row, bool null);
    std::uint32_t addString(Column& c, int column);   // the text appended to the arena last
    void putValue(int column, int row, const QVariant& v);
    void growRow();

    std::vector<Column> m_columns;
    int m_rows = 0;
};
