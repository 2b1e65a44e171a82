#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// A table of texts held compactly: every text in one buffer, each non-empty
// cell an entry of its column and its span in that buffer, each row the
// range of its entries. Empty cells take no room at all, so a sparse table
// costs what its texts cost.
class SheetCells {
public:
    int rowCount() const { return m_rows; }
    int columns() const { return m_columns; }

    // The text at `row`, `column` (empty outside the table or for an empty
    // cell); valid while the table lives unchanged.
    QStringView at(int row, int column) const;
    QString text(int row, int column) const { return at(row, column).toString(); }
    // One row, `columns()` wide.
    QStringList row(int row) const;
    // Every row, each `columns()` wide (for tests and small tables).
    QList<QStringList> rows() const;

private:
    friend class UsedRange;
    struct Entry {
        quint32 column;
        quint32 start;
        quint32 length;
    };
    QString m_text;
    std::vector<Entry> m_entries;      // by row, then column
    std::vector<quint32> m_rowStart;   // m_rows + 1 indexes into m_entries
    int m_rows = 0;
    int m_columns = 0;
};

// Collects the non-empty cells of a sheet in any order and lays them out,
// checking the bounds of ReadBounds at every cell: beyond them it throws
// AppError naming the file, before anything more is kept.
//
// A worksheet keeps its used range: the smallest rectangle that holds every
// non-empty cell, empty rows and columns before it left out. A text table
// (`trim` false) keeps its origin at the first row and column, and its size
// may be widened beyond its last non-empty cell by `extend`.
class UsedRange {
public:
    explicit UsedRange(const QString& path, bool trim = true);

    // Row and column counted from 0; an empty text is no cell at all. A
    // cell given twice keeps the later text.
    void add(int row, int column, QStringView text);
    // The table reaches at least `rows` rows and `columns` columns.
    void extend(int rows, int columns);
    // Room for about `cells` non-empty cells, as a file declares its size
    // (at most ReadBounds::kMaxCells; a hint, nothing is checked by it).
    void reserve(qint64 cells);
    // Lays out what was collected; the collector is empty afterwards.
    SheetCells take();

    // Throws the refusal of the file for `reason`.
    [[noreturn]] void refuse(const QString& reason) const;

private:
    void checkArea(qint64 rows, qint64 columns) const;

    struct Cell {
        quint32 row;
        quint32 column;
        quint32 start;
        quint32 length;
    };
    QString m_path;
    bool m_trim;
    QString m_text;
    std::vector<Cell> m_cells;
    bool m_ordered = true;
    int m_top = -1, m_left = -1, m_bottom = -1, m_right = -1;
    int m_rows = 0, m_columns = 0;   // the extent asked by extend()
};

// Texts kept one after another in one buffer, each by its span (a
// workbook's table of shared strings).
class TextList {
public:
    void append(QStringView text)
    {
        m_spans.push_back({quint32(m_text.size()), quint32(text.size())});
        m_text.append(text);
    }
    qsizetype size() const { return qsizetype(m_spans.size()); }
    qsizetype chars() const { return m_text.size(); }
    QStringView at(qsizetype i) const { return QStringView(m_text).mid(m_spans[size_t(i)].first, m_spans[size_t(i)].second); }

private:
    QString m_text;
    std::vector<std::pair<quint32, quint32>> m_spans;
};
