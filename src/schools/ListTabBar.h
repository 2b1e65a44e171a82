#pragma once
#include "data/DatasetSearch.h"
#include "ui/GridColumn.h"

#include <QWidget>

class DataGrid;
class DataMapper;
class Dataset;
class DatasetModel;
class DbNavigator;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The top bar of a tab that lists one table, left to right: the column-fit
// button, the administrator's full navigator and the collaborator's browsing
// one, the search field list, the search text, the search reset and the row
// counter. The search, the counter and the sort by a grid title run on one
// DatasetSearch over the grid's dataset. A tab adds its own controls to row().
class ListTabBar : public QWidget {
    Q_OBJECT
public:
    // Object names of the bar's controls.
    struct Names {
        const char* fit;
        const char* adminNavigator;
        const char* browseNavigator;
        const char* fields;
        const char* text;
        const char* reset;
        const char* counter;
    };
    struct Texts {
        QString fieldsPlaceholder;   // shown while no field is chosen
        int firstField;              // the field chosen at start, -1 for none
        QString counterHint;
    };

    // The grid of such a tab: several rows selected at once and remembered
    // by their keys; titles that sort; rows and titles 23 design pixels high;
    // columns at their design widths, at least 50, filling the grid's width.
    static DataGrid* makeGrid(const QString& name, DatasetModel* model, const QList<GridColumn>& columns,
                              QWidget* parent);

    ListTabBar(DataGrid* grid, const Names& names, const QList<DatasetSearch::Field>& fields, const Texts& texts,
               QWidget* parent = nullptr);

    QToolButton* fitButton = nullptr;
    DbNavigator* adminNavigator = nullptr;
    DbNavigator* browseNavigator = nullptr;
    QComboBox* fieldList = nullptr;
    QLineEdit* searchText = nullptr;
    QToolButton* resetButton = nullptr;
    QLabel* counter = nullptr;

    QHBoxLayout* row() const { return m_row; }
    DatasetSearch& search() { return m_search; }

    // -- commands (bound to the controls; they throw) --------------------------
    void fieldChosen(int field);   // the text applies to the chosen field as typed
    void keyReleased();            // the text applies by the field's typing rule
    void resetSearch();            // text emptied, filter off, rows counted
    int count();                   // the counter; the first shown row current
    void sortBy(const QString& field);

    // The search text emptied and the filter off, without counting (a tab
    // that loads other rows counts afterwards).
    void dropSearch();
    void applyRole(bool administrator);
    // The end of a session: no text, no filter, no sort, counter "...".
    void endSession();

    // Each edit takes the length of the column it is bound to as its typing
    // limit (once the dataset is open).
    static void setTypingLimits(const DataMapper& mapper, const QList<QLineEdit*>& edits);

private:
    DataGrid* m_grid;
    Dataset* m_ds;
    DatasetSearch m_search;
    QHBoxLayout* m_row;
};
