#pragma once
#include <QString>
#include <QWidget>

class ContextMenuKeeper;
class DataGrid;
class Dataset;
class DatasetModel;
class DbNavigator;
class PollPicker;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class Tdm;
class Shell;

// Sub-tabs 5 and 6 of the polls tab, built alike: what the web site recorded
// about the members, the voters of the polls ("5. Log votanti", POLLUSER) and
// the members who looked at poll results in the web archive ("6. Log archivio
// sondaggi", POLLLOG). All rows or one poll's rows, counted, sortable, the
// selected rows deletable by an administrator. The members' web passwords
// are masked unless an administrator asks to see them.
class PollLogPage : public QWidget {
    Q_OBJECT
public:
    struct Names {
        const char* table;         // "POLLUSER" / "POLLLOG"
        const char* key;           // the row's key besides its poll: "ID_USER" / "ID_LOG"
        const char* counter;       // counter label
        QString counterHint;
        const char* navigator;
        const char* fitButton;
        const char* picker;
        const char* deleteButton;
        QString deleteHint;
        const char* showPasswords;
        QString heading;
        const char* grid;
        QString dateTitle;         // the DATA column
        QString noneSelected;      // warning with no row selected
        QString question;          // before the delete
    };
    static Names voters();
    static Names archiveLog();

    PollLogPage(const Names& names, Shell* window, Tdm* module, ContextMenuKeeper* keeper, QWidget* tab,
                QWidget* parent = nullptr);

    QLabel* counter = nullptr;          // LabelNumPollUser / LabelNumPollLog
    DbNavigator* navigator = nullptr;
    QToolButton* fitButton = nullptr;
    PollPicker* picker = nullptr;       // cbSelPollByTitle5 / 6
    QPushButton* deleteButton = nullptr;   // bCancellaVotantiSel / bCancellaLogSel
    QCheckBox* showPasswords = nullptr;
    DataGrid* grid = nullptr;

    Dataset* dataset() const { return m_ds; }

    // Showing the sub-tab: the rows read again with the statement last set,
    // the columns fitted, the rows counted.
    void show();
    // ContaPollUser / ContaPollLog: the rows shown into the counter, the first
    // row current.
    void count();
    // A picker choice: one poll's rows (by key) or, for "TUTTI", every poll's.
    void choose(qint64 key);
    // Deletes exactly the selected rows, in one transaction.
    void deleteSelected();
    void showPasswordsToggled(bool on);

    void applyRole(bool administrator);
    void resetSession();

private:
    Names m_names;
    Shell* m_window;
    Tdm* m_dm;
    Dataset* m_ds;
    DatasetModel* m_model;
};
