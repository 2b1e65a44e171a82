#pragma once
#include "ui/GridColumn.h"
#include "ui/GridFit.h"

#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QVariant>

#include <functional>

class Dataset;
class DatasetModel;
class QIdentityProxyModel;

// A list grid over a dataset, built from the table of its columns.
//
// It has the settings every list grid shares (UiRoutines::setupListGrid):
// whole rows selected, nothing edited in the cells, titles that do not sort
// the view but call the owner's title click, text never wrapped, alternate
// rows in the 3D-light colour, Tab leaving the grid (the arrow keys move
// inside it). Enter on a row is a double click on it. Rows (and, if asked,
// titles) are a design height high; columns get their design widths,
// aligned and masked as their table says.
//
// The grid's current row and the dataset's follow each other: a row the
// user makes current becomes the dataset's current row, a move of the
// dataset moves the grid's current cell (without touching the selection,
// which stays the user's, unless the grid selects its current row). A move
// the dataset refuses (a row that fails its checks) puts the grid back on
// the dataset's row. Failures go to the application's handler.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    struct Options {
        bool multiSelect = true;
        int rowHeight = 23;            // design pixels
        bool titlesAsRows = false;     // titles exactly as high as the rows
        int minimumWidth = 0;          // design pixels; 0: the style's
        bool stretch = false;          // the shown columns fill the width (ColumnStretch)
        bool alternateRows = true;
        bool rowNumbers = false;       // the row numbers at the left
        // The current row is also the one selected row, for grids whose
        // selection nothing acts on.
        bool selectCurrent = false;
        // Selected rows are remembered by their key: a filter or a sort keeps
        // them selected, and rows selected while a filter hides them are
        // selected again when they are shown, until a click or a key without
        // Ctrl or Shift starts a new selection.
        bool keepSelection = false;
    };

    // Roles a cell answers besides its text, its alignment and its edit value
    // (colours, fonts): asked with the dataset, the shown row and the field.
    using CellRoles = std::function<QVariant(const Dataset&, int shownRow, const QString& field, int role)>;

    // Gives `model` the columns of the table; the view shows them through a
    // proxy that adds their alignments.
    DataGrid(const QString& name, DatasetModel* model, const QList<GridColumn>& columns, const Options& options,
             QWidget* parent = nullptr);
    DataGrid(const QString& name, DatasetModel* model, const QList<GridColumn>& columns, QWidget* parent = nullptr)
        : DataGrid(name, model, columns, Options{}, parent)
    {
    }

    Dataset* dataset() const;
    DatasetModel* datasetModel() const;
    const QList<GridColumn>& gridColumns() const { return m_columns; }
    int columnOf(const QString& field) const { return GridColumns::indexOf(m_columns, field); }
    QString fieldOfColumn(int column) const;

    // -- columns ------------------------------------------------------------------
    // Every column at its design width (scaled to the font in use; a column
    // without one as wide as its title), at least the minimum; then the
    // stretch when the grid has one.
    void setDesignWidths();
    // Sets a column's width exactly, also below the minimum; under the
    // stretch it is the column's own width from then on.
    void setExactWidth(int column, int width);
    // AutoSizeDBGrid, then what the owner adds after each fit. A fit by the
    // program keeps the widths the user set by hand, the user's forgets them.
    void fit(GridFit::By by = GridFit::By::Program);
    void setAfterFit(std::function<void()> afterFit) { m_afterFit = std::move(afterFit); }
    // `given` names the roles they answer (none named: any role), so that
    // painting and fitting ask them only for those.
    void setCellRoles(CellRoles roles, const QList<int>& given = {});
    // Whether a cell may have a font of its own (the cell roles may give one).
    bool cellFonts() const;
    // The text a cell shows, without a QVariant (DatasetModel::shownText).
    QStringView shownText(int row, int column, QString& scratch) const;
    // The string numbers behind shown texts (DatasetModel::shownStringCount,
    // shownStringId), so a text a column repeats is measured once.
    std::uint32_t shownStringCount(int column) const;
    qint64 shownStringId(int row, int column) const;
    // Passwords in clear (true) or masked (false).
    void setPasswordsShown(bool shown);

    // -- titles --------------------------------------------------------------------
    // What a click on a title does, run through the error handler; by default
    // sortByTitle.
    void setTitleClick(std::function<void(int column)> handler) { m_titleClick = std::move(handler); }
    // Runs it for a column (throws what it throws).
    void titleClick(int column);
    // The loaded rows in ascending order of the column, without a query;
    // nothing happens while the dataset is closed or empty, nor for a masked
    // or calculated column (its order would tell what is hidden, or it has
    // no stored order). Returns whether it sorted. The sorting column's
    // title shows the sort indicator, ascending, whatever sorted the rows.
    bool sortByTitle(int column);

    // -- selection ------------------------------------------------------------------
    // The selected rows that are shown, ascending, each once.
    QList<int> selectedRows() const;
    // The values of one field on those rows; their keys.
    QVariantList selectedValues(const QString& field) const;
    QVariantList selectedKeys() const;
    // No row selected, remembered ones included.
    void forgetSelection();
    // The current row as the one selected row.
    void selectCurrentRow();

Q_SIGNALS:
    // A key or a mouse button was released on the grid.
    void released();

protected:
    // Each showing fits the columns to the rows loaded, and so does a load
    // into a grid on screen that had no rows (widths set by hand stay).
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followDataset(int shownRow);
    void showSort();
    void rowPicked(const QModelIndex& current);
    void startNewSelection(Qt::KeyboardModifiers modifiers);
    void rememberSelection();
    void restoreSelection();

    QPointer<Dataset> m_ds;
    QPointer<DatasetModel> m_model;
    QIdentityProxyModel* m_proxy;
    QList<GridColumn> m_columns;
    Options m_options;
    std::function<void()> m_afterFit;
    std::function<void(int)> m_titleClick;
    QSet<QString> m_selectedKeys;   // keys as text (keepSelection)
    bool m_following = false;
    bool m_resetting = false;
    bool m_wasEmpty = true;
};
