#pragma once
#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <QHash>
#include <QPointer>
#include <QSet>

class Dataset;

// The grid's view of a dataset: one row per shown row, one column per field
// chosen for the grid, in the order chosen. Read-only: grids never edit cells
// in place; edits go through the card and the dataset.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        bool visible = true;
        bool masked = false;   // shown as asterisks (passwords)
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_ds; }

    // With no columns set, every field of the dataset is a column titled
    // with its name.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    int columnOfField(const QString& field) const;
    QString fieldOfColumn(int column) const;
    void setColumnTitle(const QString& field, const QString& title);
    void setMasked(const QString& field, bool masked);

    // Optional colouring of a whole row (e.g. alternate colours, states).
    using RowBrush = std::function<QVariant(const Dataset&, int shownRow, int role)>;
    void setRowDecorator(RowBrush fn) { m_decorate = std::move(fn); }
    bool hasRowDecorator() const { return bool(m_decorate); }

    // The text the display role gives for a cell, read from the dataset's
    // store without a QVariant: a view of the stored text, or of `scratch`
    // where the text is made (numbers, dates, the mask). Valid until the
    // dataset or `scratch` changes. Grids paint and measure cells with it.
    QStringView shownText(int shownRow, int column, QString& scratch) const;
    // Where a column shows its stored texts as they are (a text column, not
    // masked): the number of its strings (RowStore::stringCount); else 0.
    std::uint32_t shownStringCount(int column) const;
    // The string number behind a cell of such a column, -1 where the cell
    // shows something else (NULL, the edit buffer of the row being edited).
    qint64 shownStringId(int shownRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void syncColumns();
    int fieldIndexOfColumn(int column) const;

    QPointer<Dataset> m_ds;
    QList<Column> m_columns;
    bool m_autoColumns = true;
    mutable QList<int> m_fieldIdx;   // column -> dataset field index, refreshed on reset
    RowBrush m_decorate;
};
