/*
 * Shows a dataset in a table view through a proxy that aligns each column's cells and title. It
 * keeps the view's current row and the dataset's record in step in both directions, with
 * `m_following` stopping each side from echoing the other. The selection is remembered as record
 * keys, so rows hidden by a filter or lost in a model reset are selected again afterwards. A click
 * on a column title emits that column's field name.
 */
#include "schools/ListGrid.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "ui/ColumnStretch.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputEvent>

#include <algorithm>

namespace {

constexpr int kRowHeight = 23;
constexpr int kMinimumWidth = 50;

// The alignment of each column's cells and title.
class AlignedColumns : public QIdentityProxyModel {
public:
    AlignedColumns(const QList<SchoolQueries::GridColumn>& columns, QObject* parent)
        : QIdentityProxyModel(parent), m_columns(columns)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.isValid())
            return alignment(m_columns.value(index.column()).centred);
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
            return alignment(m_columns.value(section).titleCentred);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    static QVariant alignment(bool centred)
    {
        return int(centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }

    QList<SchoolQueries::GridColumn> m_columns;
};

} // namespace

ListGrid::ListGrid(DatasetModel* model, const QList<SchoolQueries::GridColumn>& columns, QWidget* parent)
    : QTableView(parent), m_ds(model->dataset()), m_columns(columns)
{
    QList<DatasetModel::Column> shown;
    for (const SchoolQueries::GridColumn& c : columns)
        shown.append({c.field, c.title, true, false});
    model->setColumns(shown);
    m_proxy = new AlignedColumns(columns, this);
    m_proxy->setSourceModel(model);
    setModel(m_proxy);

    UiRoutines::setupListGrid(this);

    // One design-scaled height serves both the rows and the title bar; the minimum section of 1
    // lets the fixed height go below Qt's default minimum.
    const int rowHeight = UiRoutines::designWidth(this, kRowHeight);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->hide();

    QHeaderView* titles = horizontalHeader();
    titles->setFixedHeight(rowHeight);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    setDesignWidths();

    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        const QString field = fieldOfColumn(column);
        if (!field.isEmpty())
            Q_EMIT titleClicked(field);
    });
    connect(m_ds, &Dataset::currentChanged, this, &ListGrid::followDataset);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ListGrid::rowPicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListGrid::rememberSelection);
    // m_resetting stays true from here until restoreSelection, so selection and row changes made
    // during the reset are ignored.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &ListGrid::restoreSelection);
    // Key presses reach the view itself, mouse presses its viewport, so the filter watches both.
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

QString ListGrid::fieldOfColumn(int column) const
{
    // An out-of-range column gives an empty field, and no signal is sent.
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

void ListGrid::setDesignWidths()
{
    QHeaderView* titles = horizontalHeader();
    titles->setMinimumSectionSize(UiRoutines::designWidth(this, kMinimumWidth));
    for (int c = 0; c < m_columns.size(); ++c) {
        const SchoolQueries::GridColumn& col = m_columns[c];
        // A column with no width gets its title's width plus 10: a title 60 wide gives 70. Every
        // column is at least the scaled minimum of 50.
        const int width = col.width > 0 ? UiRoutines::designWidth(this, col.width)
                                         : UiRoutines::titleWidth(titles, col.title) + 10;
        titles->resizeSection(c, std::max(width, titles->minimumSectionSize()));
    }
    // The columns fill the grid's width, in proportion to these widths.
    ColumnStretch::of(this)->restretch();
}

// -- current row ------------------------------------------------------------------

void ListGrid::followDataset(int shownRow)
{
    // The guard is set while the view moves, so rowPicked ignores the change it causes and does
    // not move the dataset back.
    if (m_following)
        return;
    m_following = true;
    QItemSelectionModel* sm = selectionModel();
    if (shownRow < 0 || shownRow >= m_proxy->rowCount()) {
        // A row outside the view clears the current index; NoUpdate leaves the selection as it is.
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (sm->currentIndex().row() != shownRow) {
        // The current column is kept, or 0 when there is none.
        const QModelIndex at = m_proxy->index(shownRow, std::max(0, sm->currentIndex().column()));
        sm->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        scrollTo(at);
    }
    m_following = false;
}

void ListGrid::rowPicked(const QModelIndex& current)
{
    if (m_following || m_resetting || !current.isValid())
        return;
    // A failure to move goes to the program's error handler; the check below then pulls the view
    // back to the dataset's actual row.
    Guard::run([&] {
        if (m_ds->isActive() && current.row() != m_ds->recNo())
            m_ds->moveTo(current.row());
    });
    // A refused post keeps the dataset where it was: the grid follows it.
    if (m_ds->recNo() != current.row())
        followDataset(m_ds->recNo());
}

// -- selection ----------------------------------------------------------------------

QList<int> ListGrid::selectedRows() const
{
    return UiRoutines::selectedRows(this);
}

QVariantList ListGrid::selectedKeys() const
{
    return m_ds->keysOf(selectedRows());
}

void ListGrid::forgetSelection()
{
    selectionModel()->clearSelection();
    m_selectedKeys.clear();
}

void ListGrid::selectCurrentRow()
{
    // Rows hidden by a filter are forgotten too, so only the current row stays selected.
    forgetSelection();
    const int row = m_ds->recNo();
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    selectionModel()->select(m_proxy->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListGrid::rememberSelection()
{
    if (m_resetting)
        return;
    // Selected rows that a filter hides stay selected; the shown ones are
    // selected as the view says.
    QList<int> all;
    // Every shown record's key is dropped, then the view's selected keys are added again. Keys of
    // hidden records survive: with A and B selected, B filtered out and C added, the set becomes
    // A, B and C.
    for (int r = 0; r < m_ds->recordCount(); ++r)
        all << r;
    for (const QVariant& k : m_ds->keysOf(all))
        m_selectedKeys.remove(k.toString());
    for (const QVariant& k : selectedKeys())
        m_selectedKeys.insert(k.toString());
}

bool ListGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A click or a move without Ctrl or Shift starts a new selection: the
    // hidden selected rows go too.
    if ((watched == viewport() && event->type() == QEvent::MouseButtonPress) || (watched == this && event->type() == QEvent::KeyPress)) {
        const auto* input = static_cast<QInputEvent*>(event);
        // The clear runs before the view handles the event, so the selection change that follows
        // starts from the shown rows only.
        if (!(input->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            m_selectedKeys.clear();
    }
    return QTableView::eventFilter(watched, event);
}

void ListGrid::restoreSelection()
{
    if (!m_selectedKeys.isEmpty() && m_ds->isActive()) {
        QList<int> rows;
        for (int r = 0; r < m_ds->recordCount(); ++r)
            rows << r;
        const QVariantList keys = m_ds->keysOf(rows);
        QItemSelection again;
        for (int r = 0; r < keys.size(); ++r)
            if (m_selectedKeys.contains(keys[r].toString()))
                again.select(m_proxy->index(r, 0), m_proxy->index(r, m_proxy->columnCount() - 1));
        // This selection change arrives while m_resetting is still true, so rememberSelection
        // skips it and the hidden keys are kept. The flag is cleared only afterwards.
        selectionModel()->select(again, QItemSelectionModel::Select);
    }
    m_resetting = false;
    followDataset(m_ds->recNo());
}
