#pragma once
#include "importexport/PreviewFile.h"

#include <QAbstractTableModel>

#include <vector>

// The preview grid's model: the table a file was read into, in the order the
// header sort gave its rows, without an object per cell. Before any file it
// shows 16 empty columns and one empty row.
class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PreviewModel(QObject* parent = nullptr);

    // Shows a table (its rows in the file's order).
    void setTable(PreviewTable table);
    const PreviewTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a cell, by shown row.
    QStringView text(int row, int column) const;
    // The rows as shown, each as wide as the grid.
    QList<QStringList> rows() const;

    // Sorts the rows ascending on one column, with the order and the
    // comparison of the program's grid sort (UiRoutines::exchangeSortOrder).
    void sortBy(int column);

private:
    PreviewTable m_table;
    std::vector<int> m_order;   // shown row -> row of the table
};
