#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A table of texts for a grid built in one go (a computed table, a preview):
// the column titles and one list of texts per row, held as given, with no
// object per cell. A row may be shorter than the header: its missing cells
// are empty. Read-only to the view.
class StringTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringTableModel(QObject* parent = nullptr);

    // The whole table at once (one reset of the view).
    void setTable(QStringList header, QList<QStringList> rows);
    // `rows` empty rows under `columns` empty titles.
    void clear(int rows, int columns);
    // A column title; the column count grows to hold it.
    void setTitle(int column, const QString& title);

    const QStringList& header() const { return m_header; }
    QString text(int row, int column) const;
    // The header row first, then every row, each as wide as the header.
    QList<QStringList> table() const;

    // The rows in the grid's sort order on one column (UiRoutines::
    // exchangeSortOrder), moved in one change of layout.
    void sortByColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_header;
    QList<QStringList> m_rows;
};
