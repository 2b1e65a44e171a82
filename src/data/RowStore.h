#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct FieldDef;

// The loaded rows of a dataset, kept column by column.
//
// Each column holds one type: integers, dates, times and timestamps as plain
// 64-bit numbers, reals as doubles, text in one arena per column addressed by
// a string number per cell, NULLs in a bit per cell. Anything else (bytes,
// booleans, values the rules put in calculated fields of another type) is
// kept as a QVariant. Text that repeats in a column (codes, towns, schools,
// names) is stored once; a column whose values turn out mostly distinct stops
// looking for repeats, and from then on keeps its text one byte a character
// while every character it meets is Latin-1 (two bytes a character after the
// first that is not).
//
// Every column grows in fixed blocks: filling never moves what is already
// stored, so a load needs no more memory than its rows.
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
        // The stored text of a text column (empty for NULL), without a copy
        // where the column keeps two bytes a character; otherwise the text
        // is written into `scratch` (reusing its room).
        QStringView text(int column, QString& scratch) const { return m_store->text(m_row, column, scratch); }
        // The string number of a text cell (see RowStore::stringId).
        std::uint32_t stringId(int column) const { return m_store->stringId(m_row, column); }
        const RowStore& store() const { return *m_store; }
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
    // After a load: stops looking for repeats (what has been read stays
    // shared) and drops the tables that looked for them.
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
    // strings of a text column (numbers no cell uses may lie among them).
    std::uint32_t stringId(int row, int column) const { return m_columns[std::size_t(column)].ids.get(std::size_t(row)); }
    std::uint32_t stringCount(int column) const;
    QString string(int column, std::uint32_t id) const;
    // What the string numbers stand for: a number keeps its text until the
    // store is emptied, which gives the store a new value here (no two
    // stores ever share one), so a table by string number can tell when it
    // has gone stale.
    std::uint64_t idSpace() const { return m_idSpace; }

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
    // A growing array in fixed blocks of 2048 elements.
    template <class T>
    class Blocks {
    public:
        static constexpr std::size_t kShift = 11;
        static constexpr std::size_t kSize = std::size_t(1) << kShift;

        std::size_t size() const { return m_size; }
        T& operator[](std::size_t i) { return m_blocks[i >> kShift][i & (kSize - 1)]; }
        const T& operator[](std::size_t i) const { return m_blocks[i >> kShift][i & (kSize - 1)]; }
        T& back() { return (*this)[m_size - 1]; }
        void push_back(const T& v)
        {
            if ((m_size >> kShift) == m_blocks.size())
                m_blocks.emplace_back(new T[kSize]);
            (*this)[m_size++] = v;
        }
        void pop_back() { (*this)[--m_size] = T(); }
        void erase(std::size_t at)
        {
            for (std::size_t i = at; i + 1 < m_size; ++i)
                (*this)[i] = std::move((*this)[i + 1]);
            pop_back();
        }

    private:
        std::vector<std::unique_ptr<T[]>> m_blocks;
        std::size_t m_size = 0;
    };

    // A text column's string numbers, one, two or four bytes each: as
    // narrow as the largest number so far allows.
    class Ids {
    public:
        std::uint32_t get(std::size_t i) const
        {
            switch (m_width) {
            case 1: return m_narrow[i];
            case 2: return m_middle[i];
            default: return m_wide[i];
            }
        }
        void set(std::size_t i, std::uint32_t id)
        {
            fit(id);
            switch (m_width) {
            case 1: m_narrow[i] = std::uint8_t(id); break;
            case 2: m_middle[i] = std::uint16_t(id); break;
            default: m_wide[i] = id; break;
            }
        }
        void push_back(std::uint32_t id)
        {
            fit(id);
            switch (m_width) {
            case 1: m_narrow.push_back(std::uint8_t(id)); break;
            case 2: m_middle.push_back(std::uint16_t(id)); break;
            default: m_wide.push_back(id); break;
            }
        }
        void erase(std::size_t i)
        {
            switch (m_width) {
            case 1: m_narrow.erase(i); break;
            case 2: m_middle.erase(i); break;
            default: m_wide.erase(i); break;
            }
        }
        std::size_t size() const { return m_width == 1 ? m_narrow.size() : m_width == 2 ? m_middle.size() : m_wide.size(); }

    private:
        void fit(std::uint32_t id)
        {
            if (m_width == 1 && id > 0xff)
                widenTo(id > 0xffff ? 4 : 2);
            else if (m_width == 2 && id > 0xffff)
                widenTo(4);
        }
        void widenTo(int width)
        {
            Blocks<std::uint16_t> middle;
            Blocks<std::uint32_t> wide;
            for (std::size_t i = 0; i < size(); ++i) {
                if (width == 2)
                    middle.push_back(std::uint16_t(get(i)));
                else
                    wide.push_back(get(i));
            }
            m_narrow = {};
            m_middle = std::move(middle);
            m_wide = std::move(wide);
            m_width = width;
        }

        int m_width = 1;
        Blocks<std::uint8_t> m_narrow;
        Blocks<std::uint16_t> m_middle;
        Blocks<std::uint32_t> m_wide;
    };

    // One column's text: code units addressed by a 32-bit offset, in blocks
    // of 32768 units; a text never straddles two blocks (a longer one gets
    // blocks of its own, one after the other in memory).
    template <class Unit>
    class Arena {
    public:
        static constexpr std::uint32_t kShift = 15;
        static constexpr std::uint32_t kSize = std::uint32_t(1) << kShift;

        std::uint32_t size() const { return m_size; }
        const Unit* at(std::uint32_t offset) const { return m_chunks[offset >> kShift] + (offset & (kSize - 1)); }
        // The units to skip before `n` units fit in one block.
        std::uint32_t gapFor(std::size_t n) const
        {
            const std::uint32_t used = m_size & (kSize - 1);
            return used != 0 && used + n > kSize ? kSize - used : 0;
        }
        // Zeros to the end of the last block.
        void skip(std::uint32_t n)
        {
            std::fill_n(m_chunks[m_size >> kShift] + (m_size & (kSize - 1)), n, Unit(0));
            m_size += n;
        }
        // Room for `n` units at the end (after gapFor(n) was skipped).
        Unit* append(std::size_t n);
        void truncate(std::uint32_t size) { m_size = size; }

    private:
        std::vector<Unit*> m_chunks;
        std::vector<std::unique_ptr<Unit[]>> m_owned;
        std::uint32_t m_size = 0;
    };

    struct Column {
        Kind kind = Kind::Other;
        QMetaType type;
        Blocks<std::uint64_t> nulls;
        Blocks<qint64> numbers;
        Blocks<double> reals;
        Blocks<QVariant> others;
        // text
        Ids ids;
        Blocks<std::uint32_t> starts;   // string id -> start in the arena, one more at the end
        Arena<char16_t> wide;
        Arena<char> latin;
        bool isLatin = false;
        // Open-addressed table of string id + 1 (0: free), while the column
        // looks for repeats.
        std::vector<std::uint32_t> pool;
        std::size_t pooled = 0;
        bool pooling = true;
        int seen = 0;

        std::uint32_t start(std::uint32_t id) const { return starts[id]; }
        std::uint32_t length(std::uint32_t id) const { return starts[std::size_t(id) + 1] - starts[id]; }
    };

    void setNull(Column& c, int row, bool null);
    std::uint32_t addString(Column& c);   // the text appended to the arena last
    void addText(Column& c, QStringView text);
    void addLatin(Column& c, const char* text, std::size_t size);
    void stopPooling(Column& c);
    static void widen(Column& c);
    static bool sameText(const Column& c, std::uint32_t id, QStringView text);
    static QStringView view(const Column& c, std::uint32_t id, QString& scratch);
    void putValue(int column, int row, const QVariant& v);
    void growRow();

    std::vector<Column> m_columns;
    int m_rows = 0;
    std::uint64_t m_idSpace = 0;
};
