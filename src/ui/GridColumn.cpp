#include "ui/GridColumn.h"

namespace GridColumns {

namespace {

Qt::Alignment resolved(ColumnAlign align, Qt::Alignment otherwise)
{
    switch (align) {
    case ColumnAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlign::Centre:
        return Qt::AlignCenter;
    case ColumnAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::ByKind:
        break;
    }
    return otherwise;
}

} // namespace

Qt::Alignment kindAlignment(ColumnKind)
{
    // The lists show every kind from the left, numbers and keys included;
    // a column that reads better centred says so in its row.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::Alignment cellAlignment(const GridColumn& column)
{
    return resolved(column.cells, kindAlignment(column.kind));
}

Qt::Alignment titleAlignment(const GridColumn& column)
{
    return resolved(column.heading, cellAlignment(column));
}

bool isMasked(ColumnKind kind)
{
    return kind == ColumnKind::Password;
}

bool neverCut(ColumnKind kind)
{
    return kind != ColumnKind::Text && kind != ColumnKind::Password;
}

int indexOf(const QList<GridColumn>& columns, const QString& field)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace GridColumns
