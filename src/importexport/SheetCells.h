#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The used range of a worksheet as text: the smallest rectangle that holds
// every non-empty cell, empty rows and columns before it left out. Every row
// has `columns` cells.
struct SheetCells {
    QList<QStringList> rows;
    int columns = 0;
};

// Collects the non-empty cells of a worksheet in any order and lays out their
// used range.
class UsedRange {
public:
    // Row and column counted from 0; an empty text is no cell at all.
    void add(int row, int column, const QString& text);
    SheetCells cells() const;

private:
    struct Cell {
        int row;
        int column;
        QString text;
    };
    std::vector<Cell> m_cells;
    int m_top = -1, m_left = -1, m_bottom = -1, m_right = -1;
};
