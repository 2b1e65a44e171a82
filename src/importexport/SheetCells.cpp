#include "importexport/SheetCells.h"

#include <algorithm>

void UsedRange::add(int row, int column, const QString& text)
{
    if (text.isEmpty() || row < 0 || column < 0)
        return;
    m_cells.push_back({row, column, text});
    if (m_top < 0) {
        m_top = m_bottom = row;
        m_left = m_right = column;
        return;
    }
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
    m_left = std::min(m_left, column);
    m_right = std::max(m_right, column);
}

SheetCells UsedRange::cells() const
{
    SheetCells out;
    if (m_top < 0)
        return out;
    out.columns = m_right - m_left + 1;
    const QStringList empty(out.columns, QString());
    out.rows = QList<QStringList>(m_bottom - m_top + 1, empty);
    // A cell given twice keeps the later text, as a worksheet would.
    for (const Cell& c : m_cells)
        out.rows[c.row - m_top][c.column - m_left] = c.text;
    return out;
}
