#pragma once
#include <QGroupBox>
#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class DatasetRules;
class DbNavigator;
class DataMapper;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class Tdm;

// Section 7.1 of the users tab: the program's own users (table UTN), added,
// given a role and deleted by an administrator.
//
// The table's rules are attached to the UTN dataset while the panel lives, so
// that every way of posting or deleting a row goes through them: before a post the three
// fields must be there, the user name must not belong to another user, and
// the last administrator keeps the role; before a delete the last
// administrator is kept and the user is asked. Every command also checks the
// role of the user who is logged in (`isAdmin`), whatever the state of the
// buttons.
class UsersPanel : public QGroupBox {
    Q_OBJECT
public:
    UsersPanel(Tdm& data, std::function<bool()> isAdmin, QWidget* parent = nullptr);
    ~UsersPanel() override;

    // The commands behind the controls; they throw (Abort, AppError,
    // DbError) and run through the application's handler when bound to a
    // control.
    void insertUser();          // navigator "insert": focus to the user name, new row
    void deleteUser();          // navigator "delete" and Ctrl+Del in the grid
    void postUser();            // navigator "post": the row is written at once
    void cancelUser();          // navigator "cancel"
    void refreshUsers();        // navigator "refresh"
    void showAllUsers();        // "Mostra tutti"
    void chooseRole(int index); // 0 "A", 1 "C": written and saved at once
    void sortByColumn(int column);

Q_SIGNALS:
    // A click on a bound field: "UTN.\"USN\"" etc., for status panel 2.
    void fieldClicked(const QString& reference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requireAdmin() const;
    // The user's three fields and the role list, bound to UTN.
    void buildFields();
    void updateControls();

    Tdm& m_data;
    Dataset& m_utn;
    std::function<bool()> m_isAdmin;
    std::unique_ptr<DatasetRules> m_rules;   // of the UTN dataset
    DataMapper* m_mapper;
    DbNavigator* m_nav;
    QPushButton* m_bMostraTutti;
    QLineEdit* m_usn;
    QLineEdit* m_psw;
    QLineEdit* m_lev;
    QComboBox* m_cbRuolo;
    DataGrid* m_grid;
};
