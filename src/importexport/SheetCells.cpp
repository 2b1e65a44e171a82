/*
 * Holds the read-bound helpers and the compact cell table shared by every preview reader. Readers
 * feed cells in any order into a UsedRange, which checks every bound before storing anything.
 * take() then builds a SheetCells: per-row offsets into one array of entries sorted by column,
 * each entry pointing into a single shared text buffer by start and length. With trimming the
 * table starts at the top-left used cell; without it, the origin stays at row 0, column 0, and
 * extend() sizes count too.
 */
#include "importexport/SheetCells.h"

#include "data/Errors.h"
#include "importexport/ReadBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ReadBounds {

QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("Il file \"%1\" non si carica: %2.").arg(QDir::toNativeSeparators(path), reason);
}

void requireReadable(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw AppError(QStringLiteral("Il file \"%1\" non esiste.").arg(shown));
    if (info.isDir())
        throw AppError(QStringLiteral("\"%1\" è una cartella, non un file.").arg(shown));
    QFile file(path);
    // Permission bits alone are not relied on: the open must succeed too. The file closes when
    // `file` goes out of scope.
    if (!info.isReadable() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Il file \"%1\" non si può leggere: mancano i permessi di lettura.").arg(shown));
}

} // namespace ReadBounds

// -- the table -------------------------------------------------------------------------

QStringView SheetCells::at(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    const quint32 first = m_rowStart[size_t(row)], last = m_rowStart[size_t(row) + 1];
    if (first == last)
        return {};
    // A full row holds column c at its c-th entry; else look it up.
    const Entry* begin = m_entries.data() + first;
    const Entry* end = m_entries.data() + last;
    // Example: a row with entries for columns 0, 3 and 7. Column 3 first tries the fourth entry,
    // which lies past the end, so a binary search finds it. Column 2 lands on column 7, and the
    // search finds column 3, so the cell is empty.
    const Entry* e = begin + column;
    if (e >= end || e->column != quint32(column)) {
        e = std::lower_bound(begin, end, quint32(column), [](const Entry& a, quint32 c) { return a.column < c; });
        if (e == end || e->column != quint32(column))
            return {};
    }
    return QStringView(m_text).mid(e->start, e->length);
}

QStringList SheetCells::row(int r) const
{
    QStringList out(m_columns, QString());
    if (r < 0 || r >= m_rows)
        return out;
    for (quint32 i = m_rowStart[size_t(r)]; i < m_rowStart[size_t(r) + 1]; ++i) {
        const Entry& e = m_entries[i];
        // take() shifts every entry column below m_columns, so the index is in range.
        out[e.column] = QStringView(m_text).mid(e.start, e.length).toString();
    }
    return out;
}

QList<QStringList> SheetCells::rows() const
{
    QList<QStringList> out;
    out.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r)
        out.append(row(r));
    return out;
}

// -- the collector ------------------------------------------------------------------------

UsedRange::UsedRange(const QString& path, bool trim) : m_path(path), m_trim(trim) {}

void UsedRange::refuse(const QString& reason) const
{
    throw AppError(ReadBounds::refusal(m_path, reason));
}

void UsedRange::checkArea(qint64 rows, qint64 columns) const
{
    if (rows > ReadBounds::kMaxRows)
        refuse(QStringLiteral("ha più righe delle 1.048.576 che un foglio di calcolo può contenere"));
    if (columns > ReadBounds::kMaxColumns)
        refuse(QStringLiteral("ha più colonne delle 16.384 che un foglio di calcolo può contenere"));
    // Both factors are at most 1,048,576 and 16,384, so the product, some 17 billion, fits in 64
    // bits.
    if (rows * columns > ReadBounds::kMaxCells)
        refuse(QStringLiteral("la sua tabella supera i 5.000.000 di celle (%1 righe per %2 colonne), più di quante "
                              "l'anteprima ne carica")
                   .arg(rows)
                   .arg(columns));
}

void UsedRange::add(int row, int column, QStringView text)
{
    if (row < 0 || column < 0)
        return;
    if (row >= ReadBounds::kMaxRows)
        refuse(QStringLiteral("ha più righe delle 1.048.576 che un foglio di calcolo può contenere"));
    if (column >= ReadBounds::kMaxColumns)
        refuse(QStringLiteral("ha più colonne delle 16.384 che un foglio di calcolo può contenere"));
    if (text.size() > ReadBounds::kMaxCellChars)
        refuse(QStringLiteral("la cella alla riga %1, colonna %2 ha più dei 32.767 caratteri che una cella può contenere")
                   .arg(row + 1)
                   .arg(column + 1));
    // Empty cells are never stored and do not widen the range. Without trimming they are still
    // checked as if they did, so an empty cell far out is refused.
    if (text.isEmpty()) {
        if (!m_trim)
            checkArea(qint64(row) + 1, qint64(column) + 1);
        return;
    }
    const int top = m_top < 0 ? row : std::min(m_top, row);
    const int left = m_top < 0 ? column : std::min(m_left, column);
    const int bottom = std::max(m_bottom, row);
    const int right = std::max(m_right, column);
    // The bounds are checked on the range as it would be after this cell, so a refusal comes
    // before anything is stored.
    if (m_trim)
        checkArea(qint64(bottom) - top + 1, qint64(right) - left + 1);
    else
        checkArea(std::max<qint64>(bottom + 1, m_rows), std::max<qint64>(right + 1, m_columns));
    if (qint64(m_cells.size()) >= ReadBounds::kMaxCells)
        refuse(QStringLiteral("ha più di 5.000.000 di celle, più di quante l'anteprima ne carica"));
    if (qint64(m_text.size()) + text.size() > ReadBounds::kMaxTextChars)
        refuse(QStringLiteral("i suoi testi superano i 64 milioni di caratteri, più di quanti l'anteprima ne carica"));

    if (!m_cells.empty()) {
        const Cell& last = m_cells.back();
        // A cell that does not follow the last one in row-then-column order, a repeat included,
        // makes take() sort. Example: (1,0) after (2,3).
        if (quint32(row) < last.row || (quint32(row) == last.row && quint32(column) <= last.column))
            m_ordered = false;
    }
    // Offsets fit in 32 bits because the text is capped at 64 Mi characters.
    m_cells.push_back({quint32(row), quint32(column), quint32(m_text.size()), quint32(text.size())});
    m_text.append(text);
    m_top = top;
    m_left = left;
    m_bottom = bottom;
    m_right = right;
}

void UsedRange::extend(int rows, int columns)
{
    // The check covers the larger of the request, earlier extends and the stored cells. The stored
    // sizes then only grow.
    checkArea(std::max({qint64(rows), qint64(m_rows), qint64(m_bottom) + 1}),
              std::max({qint64(columns), qint64(m_columns), qint64(m_right) + 1}));
    m_rows = std::max(m_rows, rows);
    m_columns = std::max(m_columns, columns);
}

void UsedRange::reserve(qint64 cells)
{
    // A larger request is capped at the cell bound, so it cannot reserve more memory than a
    // permitted table.
    if (cells > 0)
        m_cells.reserve(size_t(std::min(cells, ReadBounds::kMaxCells)));
}

SheetCells UsedRange::take()
{
    SheetCells out;
    const bool any = m_top >= 0;
    // Example with trimming: cells at (3,2) and (5,4) give top 3 and left 2, a table of 3 by 3,
    // with the second cell at column 2. Without trimming the origin stays at 0,0.
    const int top = m_trim ? (any ? m_top : 0) : 0;
    const int left = m_trim ? (any ? m_left : 0) : 0;
    out.m_rows = any ? m_bottom - top + 1 : 0;
    out.m_columns = any ? m_right - left + 1 : 0;
    if (!m_trim) {
        out.m_rows = std::max(out.m_rows, m_rows);
        out.m_columns = std::max(out.m_columns, m_columns);
    }
    if (!m_ordered) {
        // Row by row, each row by column; of a cell given twice the later
        // one comes last, and is the one kept below.
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
    }
    out.m_entries.reserve(m_cells.size());
    out.m_rowStart.assign(size_t(out.m_rows) + 1, 0);
    size_t i = 0;
    for (int r = 0; r < out.m_rows; ++r) {
        out.m_rowStart[size_t(r)] = quint32(out.m_entries.size());
        while (i < m_cells.size() && m_cells[i].row == quint32(r + top)) {
            const Cell& c = m_cells[i++];
            const SheetCells::Entry e{c.column - quint32(left), c.start, c.length};
            // The size test confirms that the previous entry belongs to this row. Given the stable
            // sort, a repeated cell replaces the earlier one, so the value given last is kept.
            if (!out.m_entries.empty() && out.m_entries.size() > out.m_rowStart[size_t(r)]
                && out.m_entries.back().column == e.column)
                out.m_entries.back() = e;
            else
                out.m_entries.push_back(e);
        }
    }
    out.m_rowStart[size_t(out.m_rows)] = quint32(out.m_entries.size());
    out.m_text = std::move(m_text);
    // The collector is returned to its initial state, so it can gather another table.
    m_text.clear();
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_top = m_left = m_bottom = m_right = -1;
    m_rows = m_columns = 0;
    m_ordered = true;
    return out;
}
