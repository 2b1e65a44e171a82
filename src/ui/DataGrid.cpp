/*
 * A table view over a DatasetModel that keeps its current row in step with the dataset's record
 * position in both directions. It sizes columns from design widths or by fitting, sorts on a title
 * click, and can keep a selection across model resets. A GridColumnsModel proxy sits between the
 * view and the model and adds alignments and the cell roles the owner supplies. m_following and
 * m_resetting keep the two directions of row following from feeding back into each other. With
 * keepSelection, rememberSelection records the selected row keys and restoreSelection selects them
 * again after each reset.
 */
#include "ui/DataGrid.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "ui/ColumnStretch.h"
#include "ui/GridDelegate.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>

#include <algorithm>

namespace {

// What the grid adds to its dataset's model: the alignment of each column's
// cells and title, and the roles the owner gives its cells.
class GridColumnsModel : public QIdentityProxyModel {
public:
    GridColumnsModel(const QList<GridColumn>& columns, DatasetModel* source, QObject* parent)
        : QIdentityProxyModel(parent), m_columns(columns)
    {
        setSourceModel(source);
    }

    void setCellRoles(DataGrid::CellRoles roles, const QList<int>& given)
    {
        m_roles = std::move(roles);
        m_given = given;
    }
    // With no callback there are no extra roles; once one is set, an empty list of given roles
    // means it is asked for every role.
    bool gives(int role) const { return m_roles && (m_given.isEmpty() || m_given.contains(role)); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(GridColumns::cellAlignment(m_columns.value(index.column())));
        // Display, edit and tooltip text always come from the dataset model, so the callback only
        // adds other roles such as fonts or colours; an invalid answer falls back to the source as
        // well.
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole && gives(role)) {
            const auto* source = static_cast<const DatasetModel*>(sourceModel());
            if (const Dataset* ds = source->dataset()) {
                // The proxy's row is passed unchanged to the callback as the dataset row, as
                // rowPicked also assumes.
                const QVariant v = m_roles(*ds, index.row(), source->fieldOfColumn(index.column()), role);
                if (v.isValid())
                    return v;
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
            return int(GridColumns::titleAlignment(m_columns.value(section)));
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QList<GridColumn> m_columns;
    DataGrid::CellRoles m_roles;
    QList<int> m_given;   // the roles m_roles answers; empty: any
};

} // namespace

DataGrid::DataGrid(const QString& name, DatasetModel* model, const QList<GridColumn>& columns, const Options& options,
                   QWidget* parent)
    : QTableView(parent), m_ds(model->dataset()), m_model(model), m_columns(columns), m_options(options)
{
    setObjectName(name);
    // The model learns each column's field, title, visibility and masking before the proxy wraps
    // it, so column c of the view matches m_columns[c].
    QList<DatasetModel::Column> shown;
    for (const GridColumn& c : columns)
        shown.append({c.field, c.title, c.visible, GridColumns::isMasked(c.kind)});
    model->setColumns(shown);
    m_proxy = new GridColumnsModel(columns, model, this);
    setModel(m_proxy);

    setItemDelegate(new GridDelegate(this));
    UiRoutines::setupListGrid(this, options.multiSelect);
    setAlternatingRowColors(options.alternateRows);

    // One design-scaled height serves as the row height and, with titlesAsRows, as the height of
    // the title bar.
    const int rowHeight = UiRoutines::designWidth(this, options.rowHeight);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setVisible(options.rowNumbers);

    QHeaderView* titles = horizontalHeader();
    if (options.titlesAsRows)
        titles->setFixedHeight(rowHeight);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    for (int c = 0; c < columns.size(); ++c)
        setColumnHidden(c, !columns[c].visible);
    setDesignWidths();

    titles->setSortIndicatorShown(false);
    // The grid starts with no indicator; showSort puts one back whenever the dataset is sorted on
    // a single field.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    m_titleClick = [this](int column) { sortByTitle(column); };
    // Title clicks go through m_titleClick, which is set to sortByTitle just above, and run inside
    // Guard::run.
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) { Guard::run([&] { titleClick(column); }); });

    connect(m_ds, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::rowPicked);
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // m_resetting keeps rowPicked and rememberSelection from acting on the row changes the
        // reset itself causes; m_wasEmpty is taken while the old rows are still counted.
        m_resetting = true;
        m_wasEmpty = m_proxy->rowCount() == 0;
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        // Reselection runs while m_resetting is still true, so its select calls do not rewrite the
        // remembered keys through rememberSelection.
        if (m_options.keepSelection)
            restoreSelection();
        m_resetting = false;
        followDataset(m_ds ? m_ds->recNo() : -1);
        showSort();
        // Rows loaded into a grid on screen that had none: they are measured.
        if (m_wasEmpty && isVisible() && m_proxy->rowCount() > 0)
            Guard::run([this] { fit(); });
    });
    if (options.keepSelection)
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::rememberSelection);
    followDataset(m_ds ? m_ds->recNo() : -1);
}

Dataset* DataGrid::dataset() const
{
    return m_ds;
}

DatasetModel* DataGrid::datasetModel() const
{
    return m_model;
}

QString DataGrid::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

// -- columns ----------------------------------------------------------------------

void DataGrid::setDesignWidths()
{
    QHeaderView* titles = horizontalHeader();
    if (m_options.minimumWidth > 0)
        titles->setMinimumSectionSize(UiRoutines::designWidth(this, m_options.minimumWidth));
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn& col = m_columns[c];
        // A column without a design width gets its title's width plus 10 pixels, e.g. a 64-pixel
        // title gives 74; every width is then raised to the header's minimum.
        const int width = col.width > 0 ? UiRoutines::designWidth(this, col.width)
                                         : UiRoutines::titleWidth(titles, col.title) + 10;
        setExactWidth(c, std::max(width, titles->minimumSectionSize()));
    }
    if (m_options.stretch)
        ColumnStretch::of(this)->restretch();
}

void DataGrid::setExactWidth(int column, int width)
{
    // Once the grid has a stretcher, widths go through it, so its record of own widths and floors
    // follows each width set here.
    if (m_options.stretch || findChild<ColumnStretch*>(QString(), Qt::FindDirectChildrenOnly)) {
        ColumnStretch::of(this)->setColumnWidth(column, width);
        return;
    }
    QHeaderView* titles = horizontalHeader();
    if (titles->minimumSectionSize() > width)
        titles->setMinimumSectionSize(width);
    titles->resizeSection(column, width);
}

void DataGrid::fit(GridFit::By by)
{
    UiRoutines::AutoSizeDBGrid(this, by);
    // The hook runs after the automatic sizing, and the stretch is redone after it, so it starts
    // from the widths the hook left.
    if (m_afterFit) {
        m_afterFit();
        ColumnStretch::of(this)->restretch();
    }
}

void DataGrid::setCellRoles(CellRoles roles, const QList<int>& given)
{
    // m_proxy is always the GridColumnsModel made in the constructor, which is what the downcast
    // relies on; the viewport is repainted so the new roles show at once.
    static_cast<GridColumnsModel*>(m_proxy)->setCellRoles(std::move(roles), given);
    viewport()->update();
}

bool DataGrid::cellFonts() const
{
    return static_cast<const GridColumnsModel*>(m_proxy)->gives(Qt::FontRole) || !m_model
        || m_model->hasRowDecorator();
}

QStringView DataGrid::shownText(int row, int column, QString& scratch) const
{
    return m_model ? m_model->shownText(row, column, scratch) : QStringView();
}

std::uint32_t DataGrid::shownStringCount(int column) const
{
    return m_model ? m_model->shownStringCount(column) : 0;
}

qint64 DataGrid::shownStringId(int row, int column) const
{
    return m_model ? m_model->shownStringId(row, column) : -1;
}

void DataGrid::setPasswordsShown(bool shown)
{
    for (const GridColumn& c : std::as_const(m_columns))
        if (GridColumns::isMasked(c.kind))
            m_model->setMasked(c.field, !shown);
}

// -- titles --------------------------------------------------------------------------

void DataGrid::titleClick(int column)
{
    if (m_titleClick)
        m_titleClick(column);
}

bool DataGrid::sortByTitle(int column)
{
    // Returns false without sorting when the dataset is closed or empty, when the column's field
    // is unknown or calculated, or when the column is masked.
    if (!m_ds || !m_ds->isActive() || m_ds->recordCount() == 0)
        return false;
    const int f = m_ds->fieldIndex(fieldOfColumn(column));
    if (f < 0 || m_ds->field(f).calculated || m_model->columns().value(column).masked)
        return false;
    // A click replaces the whole sort order with this single field.
    m_ds->setSortFields({m_ds->field(f).name});
    showSort();
    return true;
}

void DataGrid::showSort()
{
    // The indicator follows the dataset's order: on the column of its one
    // sort field, hidden when it is sorted otherwise or not at all.
    int column = -1;
    if (m_ds && m_ds->sortFields().size() == 1)
        column = columnOf(m_ds->sortFields().first());
    if (column >= 0 && isColumnHidden(column))
        column = -1;
    UiRoutines::showSortIndicator(this, column);
}

// -- current row -----------------------------------------------------------------------

void DataGrid::followDataset(int shownRow)
{
    // The flag blocks re-entry through currentRowChanged and rowPicked while the grid moves its
    // own current index.
    if (m_following)
        return;
    m_following = true;
    QItemSelectionModel* sm = selectionModel();
    // A position outside the shown rows, including -1 when there is no dataset, clears the current
    // index without touching the selection.
    if (shownRow < 0 || shownRow >= model()->rowCount()) {
        if (sm->currentIndex().isValid())
            sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (sm->currentIndex().row() != shownRow) {
        // The column the user was in, else the first one shown.
        int column = sm->currentIndex().isValid() ? sm->currentIndex().column() : 0;
        // Hidden columns are skipped to the right, stopping at the last column even when it is
        // hidden: with three columns of which 0 and 1 are hidden, it lands on 2.
        while (column < model()->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex at = model()->index(shownRow, column);
        // With selectCurrent the whole row becomes the only selection; otherwise only the current
        // index moves.
        sm->setCurrentIndex(at, m_options.selectCurrent ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                        : QItemSelectionModel::NoUpdate);
        scrollTo(at);
    }
    m_following = false;
}

void DataGrid::rowPicked(const QModelIndex& current)
{
    // Ignores invalid indexes and the row changes made by followDataset or by a model reset.
    if (m_following || m_resetting || !current.isValid() || !m_ds)
        return;
    Guard::run([&] {
        if (m_ds->isActive() && current.row() != m_ds->recNo())
            m_ds->moveTo(current.row());
    });
    // A refused post keeps the dataset where it was: the grid follows it.
    if (m_ds && m_ds->recNo() != current.row())
        followDataset(m_ds->recNo());
}

// -- selection ------------------------------------------------------------------------------

QList<int> DataGrid::selectedRows() const
{
    return UiRoutines::selectedRows(this);
}

QVariantList DataGrid::selectedValues(const QString& field) const
{
    QVariantList values;
    const int f = m_ds->fieldIndexOrThrow(field);
    for (int r : selectedRows())
        values << m_ds->valueAt(r, f);
    return values;
}

QVariantList DataGrid::selectedKeys() const
{
    return m_ds->keysOf(selectedRows());
}

void DataGrid::forgetSelection()
{
    selectionModel()->clearSelection();
    // Clearing the remembered keys as well drops from the selection the rows a filter hides.
    m_selectedKeys.clear();
}

void DataGrid::selectCurrentRow()
{
    forgetSelection();
    const int row = m_ds ? m_ds->recNo() : -1;
    if (row < 0 || row >= model()->rowCount())
        return;
    // Selecting cell (row, 0) with the Rows flag selects the whole row.
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::startNewSelection(Qt::KeyboardModifiers modifiers)
{
    // A click or a key without Ctrl or Shift starts a new selection: the
    // remembered rows a filter hides go too.
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        m_selectedKeys.clear();
}

void DataGrid::rememberSelection()
{
    if (m_resetting || !m_ds)
        return;
    // Selected rows that a filter hides stay selected; the shown ones are
    // selected as the view says.
    QList<int> all;
    // The keys of every row the dataset now holds are removed, then the view's selected ones are
    // added back, so only keys of rows outside the dataset survive unchanged. E.g. remembered
    // {A,B,C}, dataset rows B,C,D with C and D selected: the result is {A,C,D}.
    for (int r = 0; r < m_ds->recordCount(); ++r)
        all << r;
    for (const QVariant& k : m_ds->keysOf(all))
        m_selectedKeys.remove(k.toString());
    for (const QVariant& k : selectedKeys())
        m_selectedKeys.insert(k.toString());
}

void DataGrid::restoreSelection()
{
    if (m_selectedKeys.isEmpty() || !m_ds || !m_ds->isActive())
        return;
    QList<int> rows;
    for (int r = 0; r < m_ds->recordCount(); ++r)
        rows << r;
    const QVariantList keys = m_ds->keysOf(rows);
    QItemSelection again;
    // Matching goes by key string, so a row keeps its selection even when the reset moved it to
    // another position; each match selects every column of its row.
    for (int r = 0; r < keys.size(); ++r)
        if (m_selectedKeys.contains(keys[r].toString()))
            again.select(model()->index(r, 0), model()->index(r, model()->columnCount() - 1));
    // Select adds to the selection the view already has rather than replacing it.
    selectionModel()->select(again, QItemSelectionModel::Select);
}

// -- input ------------------------------------------------------------------------------------

void DataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Only shows made by the program refit the columns, not those the window system sends, such as
    // restoring a minimized window.
    if (!event->spontaneous())
        Guard::run([this] { fit(); });
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Runs before the base handler, so the remembered keys are dropped before the view changes the
    // selection.
    startNewSelection(event->modifiers());
    // Enter on a row does what a double click on it does, for the grids that
    // give the double click a meaning; elsewhere it goes on to the window
    // (a dialog's default button).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // KeypadModifier is masked out so the keypad's Enter counts as plain Enter; Enter with Shift,
    // Ctrl or Alt goes on to the view.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()
        && isSignalConnected(QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked))) {
        // Accepting the event keeps the key from reaching the dialog's default button.
        event->accept();
        Q_EMIT doubleClicked(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    startNewSelection(event->modifiers());
    QTableView::mousePressEvent(event);
}

void DataGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    // released is emitted after the base handling, so its receivers see the current row and
    // selection that the key or click left.
    Q_EMIT released();
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    Q_EMIT released();
}
