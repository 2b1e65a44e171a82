#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class DataGrid;
class Dataset;
class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;
class QWidget;
class Tdm;
class Shell;

// The archive of the e-mail messages sent to the members (table MSG), tab 5
// of the main window, shown to administrators only. The messages arrive from
// outside the program: here they are listed (all, all by date, or one day),
// narrowed by the beginning of their subject, read with their recipients and
// their text (tags included, never rendered) and deleted.
//
// The list never reads the attachment (ALLEGATO): it is a deferred field of
// the dataset, read from the server only where a report prints it.
//
// The area builds the tab and binds itself to the window's role and logout;
// the window knows nothing of it.
class MailArchiveArea : public QObject {
    Q_OBJECT
public:
    MailArchiveArea(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~MailArchiveArea() override;

    // -- controls, under their form names ------------------------------------------
    QPushButton* bEliminaMsg = nullptr;
    QPushButton* bOpenMsg = nullptr;
    QDateEdit* MailData = nullptr;
    QComboBox* cbCercaMail = nullptr;
    QLineEdit* eCercaMail = nullptr;
    QToolButton* bMailMostraTutte = nullptr;
    QToolButton* bSelAllMail = nullptr;
    QToolButton* bAutoSizeDBGridMSG = nullptr;
    QLabel* LabelNumMsg = nullptr;
    DataGrid* DBGridMSG = nullptr;
    QCheckBox* cbMostraMail = nullptr;
    QCheckBox* cbMostraPlainText = nullptr;
    QPlainTextEdit* MemoMail = nullptr;
    QPlainTextEdit* MemoMes = nullptr;

    // -- commands; they throw (Abort, AppError, DbError) and run through the
    //    application's handler when bound to a control -------------------------------
    // Every showing of the tab: open the list or read it again with its last
    // statement (the subject filter stays), count, today's date in the
    // picker (without selecting that day), fit the columns.
    void Tab5Show();
    void OpenMsg();
    void bOpenMsgClick();
    // The messages of one day; an invalid date changes nothing.
    void MailDataChange(const QDate& day);
    // The subject filter from the search text: subjects that begin with it,
    // letter case as typed; an empty text switches the filter off.
    void eCercaMailKeyUp();
    // The field choice of the search re-applies the archive's own filter.
    void cbCercaMailClick();
    void bMailMostraTutteClick();
    // The number of listed messages into LabelNumMsg; the first is current.
    void ContaMessaggi();
    void cbMostraMailClick();
    void cbMostraPlainTextClick();
    void bSelAllMailClick();
    // Deletes the selected messages that are shown, after one question, in
    // one transaction; a message already gone from the server counts as
    // deleted. The search is then dropped, the selection cleared and the
    // list counted, also when the delete fails.
    void bEliminaMsgClick();
    void DBGridMSGTitleClick(int column);

    // Shown rows selected in the grid, ascending.
    QList<int> selectedRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTab();
    void buildGrid(QWidget* parent);
    void buildMessagePanel(QSplitter* split);
    // Loads the list with `sql`; when the load fails nothing the user sees
    // changes (rows, statement) and the error is rethrown.
    void openMessages(const QString& sql, const QVariantList& params = {});
    // The column fit of every load and filter (the grid's shared fit).
    void fitColumns();
    void showRecipients();
    void endSession();

    Shell* m_window;
    Tdm* m_dm;
    Dataset* m_ds;
    QPointer<QWidget> m_page;
};
