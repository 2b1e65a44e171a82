#pragma once
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class DatasetRules;
class DataMapper;
class QDateTimeEdit;
class QLineEdit;
class QToolButton;
class Tdm;

// The names of the eight mailing lists (table LISTEDES). The table may hold
// several sets of names; the one that counts everywhere is the newest row
// (greatest DATA), whatever row the dataset stands on.

// The eight stored names of the newest row ("" for a name not set); eight
// empty texts when the dataset is closed or empty.
QStringList currentListNames(const Dataset& listedes);
// Shown row of the newest set of names, -1 when there is none.
int newestListRow(const Dataset& listedes);
// The name of list k (1..8) for the member columns L1..L8: the stored name,
// or "LISTA k" when it is empty.
QString listName(const QStringList& names, int k);
QString listName(const Dataset& listedes, int k);

// Section 7.4 of the users tab: edits the newest set of names. Older rows
// are listed in the grid, shown read-only when picked, and can be deleted
// from the grid (Ctrl+Del). On an empty table the first keystroke in a name
// creates the row, stamped with the current moment. The table's rules are
// attached to the LISTEDES dataset while the panel lives.
class ListNamesPanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kLists = 8;
    static constexpr int kNameLimit = 32;

    ListNamesPanel(Tdm& data, std::function<bool()> isAdmin, QWidget* parent = nullptr);
    ~ListNamesPanel() override;

    // The commands behind the controls (they throw; bound to controls they
    // run through the application's handler).
    void postNames();
    void cancelNames();
    void refreshNames();
    void deleteCurrent();          // Ctrl+Del in the grid
    void goToNewest();
    // An empty table gets its first row (what the first keystroke does).
    void createFirstRow();

Q_SIGNALS:
    void fieldClicked(const QString& reference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requireAdmin() const;
    void updateControls();

    Tdm& m_data;
    Dataset& m_ds;
    std::function<bool()> m_isAdmin;
    std::unique_ptr<DatasetRules> m_rules;   // of the LISTEDES dataset
    DataMapper* m_mapper;
    QDateTimeEdit* m_date;
    QList<QLineEdit*> m_names;
    DataGrid* m_grid;
};
