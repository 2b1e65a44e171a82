/*
 * Presents a Dataset as a read-only Qt table. m_columns holds the grid's columns and m_fieldIdx
 * maps each column to a dataset field index; syncColumns() rebuilds that map at construction, on
 * the dataset's reset signal and in setColumns(). data() answers the display and tooltip roles
 * through shownText(), which reads the dataset's RowStore directly and writes numbers and dates
 * into a caller's scratch string, so most cells cost no QVariant. The edit role returns the stored
 * value, and every other role goes to the optional row decorator. A masked column shows eight
 * asterisks for any non-empty value.
 */
#include "data/DatasetModel.h"
#include "data/Dataset.h"
#include "data/RowStore.h"

#include <QDate>

namespace {

// Writes the decimal digits of `n` at the end of `out` (at least `width`
// of them, zero-padded).
void appendDigits(char16_t*& out, qint64 n, int width = 1)
{
    // The digits are gathered least significant first and written out in reverse at the end.
    char16_t digits[24];
    int count = 0;
    // Taking the magnitude as unsigned keeps the lowest qint64 correct, where negating n itself
    // would overflow.
    quint64 u = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    // A do-while loop, so that zero still writes one digit, "0".
    do {
        digits[count++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    // Padding zeros are added before the reversal, so they come out in front: width 2 and n = 7
    // give digits {7, 0}, written as "07".
    while (count < width)
        digits[count++] = u'0';
    if (n < 0)
        *out++ = u'-';
    while (count > 0)
        *out++ = digits[--count];
}

} // namespace

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataset)
{
    // A reset may change the dataset's fields, so the columns and their field indexes are rebuilt
    // between begin and end, and views never read stale indexes.
    connect(m_ds, &Dataset::reset, this, [this] {
        beginResetModel();
        syncColumns();
        endResetModel();
    });
    // Rows outside the current count are ignored; a valid row repaints all its columns.
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    syncColumns();
}

void DatasetModel::syncColumns()
{
    // In automatic mode every dataset field becomes a column, in field order, titled with its
    // name, visible and not masked. Columns that were set explicitly are kept, and only their
    // field indexes are looked up again.
    if (m_autoColumns) {
        m_columns.clear();
        if (m_ds)
            for (int i = 0; i < m_ds->fieldCount(); ++i)
                m_columns.append({m_ds->field(i).name, m_ds->field(i).name, true, false});
    }
    // A column whose field the dataset lacks maps to -1, and it then shows nothing.
    m_fieldIdx.clear();
    for (const Column& c : m_columns)
        m_fieldIdx.append(m_ds ? m_ds->fieldIndex(c.field) : -1);
}

void DatasetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list switches back to automatic columns, so setColumns({}) restores every field.
    m_autoColumns = columns.isEmpty();
    syncColumns();
    endResetModel();
}

int DatasetModel::columnOfField(const QString& field) const
{
    // The match ignores case, and the first matching column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DatasetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

void DatasetModel::setColumnTitle(const QString& field, const QString& title)
{
    const int c = columnOfField(field);
    if (c < 0)
        return;
    m_columns[c].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

void DatasetModel::setMasked(const QString& field, bool masked)
{
    const int c = columnOfField(field);
    if (c < 0)
        return;
    m_columns[c].masked = masked;
    // Nothing is emitted when there are no rows, because the range would end at row -1.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

int DatasetModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // Counts the dataset's shown rows. Child indexes get 0, and so does a model whose dataset is
    // gone, since the QPointer then reads null.
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    const int f = fieldIndexOfColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (f < 0)
            return {};
        QString scratch;
        const QStringView text = shownText(index.row(), index.column(), scratch);
        // When shownText() built the text in scratch, that string is returned as it is. A view
        // into the store is copied into a new string instead.
        if (text.data() == scratch.constData() && text.size() == scratch.size())
            return scratch;
        return text.toString();
    }
    case Qt::EditRole:
        // A masked column also hides its value from the edit role.
        if (f < 0 || m_columns[index.column()].masked)
            return {};
        return m_ds->valueAt(index.row(), f);
    default:
        if (m_decorate)
            return m_decorate(*m_ds, index.row(), role);
        return {};
    }
}

std::uint32_t DatasetModel::shownStringCount(int column) const
{
    const int f = fieldIndexOfColumn(column);
    // Only an unmasked text column shows its stored strings unchanged, so every other column
    // reports 0.
    if (f < 0 || !m_ds || m_columns[column].masked || m_ds->store().kind(f) != RowStore::Kind::Text)
        return 0;
    return m_ds->store().stringCount(f);
}

qint64 DatasetModel::shownStringId(int shownRow, int column) const
{
    const int f = fieldIndexOfColumn(column);
    // The row being edited shows its edit buffer, not a stored string, so it has no string number.
    if (f < 0 || !m_ds || shownRow < 0 || shownRow >= m_ds->recordCount() || m_columns[column].masked
        || (m_ds->isEditing() && shownRow == m_ds->recNo()))
        return -1;
    const RowStore& store = m_ds->store();
    // Shown rows are mapped to store rows, because filtering and sorting change which store row
    // sits at each shown position.
    const int row = m_ds->storeRowOf(shownRow);
    if (store.kind(f) != RowStore::Kind::Text || store.isNull(row, f))
        return -1;
    return store.stringId(row, f);
}

QStringView DatasetModel::shownText(int shownRow, int column, QString& scratch) const
{
    const int f = fieldIndexOfColumn(column);
    if (f < 0 || !m_ds || shownRow < 0 || shownRow >= m_ds->recordCount())
        return {};
    // The row being edited shows its edit buffer.
    if (m_ds->isEditing() && shownRow == m_ds->recNo()) {
        // The edit buffer is read through the dataset, because the store does not hold it yet.
        const QVariant v = m_ds->valueAt(shownRow, f);
        if (m_columns[column].masked)
            scratch = v.isNull() || v.toString().isEmpty() ? QString() : QStringLiteral("********");
        else
            scratch = Dataset::displayText(v);
        return scratch;
    }
    const RowStore& store = m_ds->store();
    const int row = m_ds->storeRowOf(shownRow);
    // A NULL cell shows an empty view.
    if (store.isNull(row, f))
        return {};
    if (m_columns[column].masked) {
        const RowStore::Kind kind = store.kind(f);
        // Masking tells only empty from non-empty. An empty stored text or value shows blank; a
        // non-empty one, and any integer, real or date kind, shows the asterisks. The asterisks
        // come from a literal, so scratch is not needed for them.
        const bool empty = kind == RowStore::Kind::Text ? store.text(row, f, scratch).isEmpty()
                         : kind == RowStore::Kind::Other ? store.value(row, f).toString().isEmpty()
                                                          : false;
        return empty ? QStringView() : QStringView(u"********");
    }
    switch (store.kind(f)) {
    case RowStore::Kind::Text:
        return store.text(row, f, scratch);
    case RowStore::Kind::Integer: {
        // 24 characters hold any qint64, which is at most 19 digits and a sign. scratch is then
        // cut to what was written, so 1234 leaves a length of 4.
        scratch.resize(24);
        char16_t* out = reinterpret_cast<char16_t*>(scratch.data());
        char16_t* const begin = out;
        appendDigits(out, store.number(row, f));
        scratch.resize(out - begin);
        return scratch;
    }
    case RowStore::Kind::Date: {
        // dd/MM/yyyy, as ValueFormat writes dates, made here without a
        // QDate format for each cell.
        int y = 0, m = 0, d = 0;
        // The store keeps a date as its Julian day number.
        QDate::fromJulianDay(store.number(row, f)).getDate(&y, &m, &d);
        // Only four-digit years fit the fixed ten-character layout: day 5 and month 3 write
        // "05/03/" followed by the year. Other years fall through to displayText().
        if (y >= 1000 && y <= 9999) {
            scratch.resize(10);
            char16_t* out = reinterpret_cast<char16_t*>(scratch.data());
            appendDigits(out, d, 2);
            *out++ = u'/';
            appendDigits(out, m, 2);
            *out++ = u'/';
            appendDigits(out, y, 4);
            return scratch;
        }
        break;
    }
    default:
        break;
    }
    // The fallback covers reals, other kinds and dates whose year has no four digits.
    scratch = Dataset::displayText(store.value(row, f));
    return scratch;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns[section].title : QVariant();
    // Vertical headers number the rows from 1.
    return section + 1;
}
