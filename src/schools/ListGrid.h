#pragma once
#include "schools/SchoolQueries.h"

#include <QSet>
#include <QTableView>
#include <QString>
#include <QVariant>

class Dataset;
class DatasetModel;
class QIdentityProxyModel;

// The multi-select grid of a tab that lists one table: whole rows selected,
// several at once; titles that sort when clicked; alternate rows in the
// light 3D colour; rows and titles 23 design pixels high, columns at least
// 50; the widths, titles and alignments of its columns; text never wrapped.
// Measures are design pixels scaled to the font in use. The last column
// takes the room left over.
//
// The grid follows the dataset's current row and moves it when the user
// picks a row. Selected rows are remembered by their key: a filter or a sort
// keeps them selected, and rows selected while a filter hides them are
// selected again when they are shown, until a click or a move without Ctrl
// or Shift starts a new selection. Commands act on the selected rows shown.
class ListGrid : public QTableView {
    Q_OBJECT
public:
    ListGrid(DatasetModel* model, const QList<SchoolQueries::GridColumn>& columns, QWidget* parent = nullptr);

    Dataset* dataset() const { return m_ds; }
    const QList<SchoolQueries::GridColumn>& gridColumns() const { return m_columns; }
    QString fieldOfColumn(int column) const;

    // The design widths again (scaled to the font in use).
    void setDesignWidths();

    // The selected rows that are shown, ascending, and their keys.
    QList<int> selectedRows() const;
    QVariantList selectedKeys() const;
    void forgetSelection();
    // Marks the current row as the one selected row.
    void selectCurrentRow();

Q_SIGNALS:
    // A click on the title of the column showing `field`.
    void titleClicked(const QString& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDataset(int shownRow);
    void rowPicked(const QModelIndex& current);
    void rememberSelection();
    void restoreSelection();

    Dataset* m_ds;
    QIdentityProxyModel* m_proxy;
    QList<SchoolQueries::GridColumn> m_columns;
    QSet<QString> m_selectedKeys;   // keys as text
    bool m_following = false;
    bool m_resetting = false;
};
