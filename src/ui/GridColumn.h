#pragma once
#include <QList>
#include <QString>
#include <Qt>

// What a grid column shows. The kind decides how the column is aligned when
// its row gives no alignment of its own, whether its values are masked, and
// (for fitting) how its values may be measured.
enum class ColumnKind {
    Text,       // free text
    Key,        // a row's key or a reference to one
    Code,       // a short code (a postcode, a province, a state letter)
    Date,
    DateTime,
    Number,
    Phone,
    Email,
    Password,   // shown as asterisks unless the owner shows it
};

enum class ColumnAlign { ByKind, Left, Centre, Right };

// One column of a data grid, as the owning area writes it in its table of
// columns: {field, title, width, kind}, then the alignment where the column
// has one of its own (cells, then title) and whether it starts shown.
struct GridColumn {
    QString field;
    QString title;
    int width = 0;                            // design pixels; 0: as wide as the title needs
    ColumnKind kind = ColumnKind::Text;
    ColumnAlign cells = ColumnAlign::ByKind;
    ColumnAlign heading = ColumnAlign::ByKind;  // ByKind: as the cells
    bool visible = true;
};

namespace GridColumns {

// The alignment of a kind's cells: every kind reads from the left, in the
// middle of the row.
Qt::Alignment kindAlignment(ColumnKind kind);
// The alignment of a column's cells and of its title.
Qt::Alignment cellAlignment(const GridColumn& column);
Qt::Alignment titleAlignment(const GridColumn& column);
bool isMasked(ColumnKind kind);
// Whether a fit shows every value of the kind whole: keys, codes, dates,
// numbers, phone numbers and e-mail addresses are never cut; free text may be
// (it is capped, stretched and shrunk).
bool neverCut(ColumnKind kind);

// The position of a field's column (letter case ignored), -1 when absent.
int indexOf(const QList<GridColumn>& columns, const QString& field);

} // namespace GridColumns
