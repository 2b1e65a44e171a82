#pragma once
#include "data/Tdm.h"
#include "ui/FormBuilder.h"

#include <QComboBox>
#include <QDateTime>
#include <QWidget>

#include <optional>

class DataGrid;
class DataMapper;
class DbNavigator;
class PollRules;
class PollStore;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class Tdm;
class Shell;

// Sub-tab 1 of the polls tab, "1. Crea/modifica": the poll's title,
// question and answer limit, the start and end of voting written into the
// selected polls, the publication and archive flags and the aggregation
// number of the selected polls, and the list of the polls.
class PollEditor : public QWidget {
    Q_OBJECT
public:
    PollEditor(Shell* window, Tdm* module, PollRules* rules, QWidget* parent = nullptr);

    // -- bar ----------------------------------------------------------------
    QToolButton* bAutoSizeDBGridPOLL = nullptr;
    DbNavigator* DBNavigatorPOLL = nullptr;
    QPushButton* bSaveTitlePOLL = nullptr;
    // -- panels the role acts on ------------------------------------------------
    QWidget* PanelPOLL1 = nullptr;
    QWidget* PanelPOLL2 = nullptr;
    QWidget* PanelPOLL3 = nullptr;
    QLineEdit* TIT = nullptr;
    QLineEdit* NUMPOLL = nullptr;
    QComboBox* cbNumPoll = nullptr;
    QLineEdit* PUB = nullptr;
    QPushButton* bPubblicatoSI = nullptr;
    QPushButton* bPubblicatoNO = nullptr;
    QLineEdit* VIS = nullptr;
    QPushButton* bVisibileSI = nullptr;
    QPushButton* bVisibileNO = nullptr;
    QLineEdit* QUE = nullptr;
    // -- start --------------------------------------------------------------------
    QLabel* DATASTARTPOLL = nullptr;
    QDateEdit* DATASTART = nullptr;
    QTimeEdit* TIMESTART = nullptr;
    QComboBox* cbOraAvvio = nullptr;
    // -- end, aggregation -------------------------------------------------------------
    QLabel* DATAENDPOLL = nullptr;
    QPushButton* bSalvaDatePOLL = nullptr;
    QComboBox* cbOraScadenza = nullptr;
    // Filled with the 30 days after the start date each time it drops down.
    PopupComboBox* cbDATAEND = nullptr;
    QTimeEdit* TIMEEND = nullptr;
    QPushButton* bAttribuisciID = nullptr;
    QLineEdit* eID_AGG = nullptr;
    QPushButton* bCancellaID = nullptr;
    // -- list ---------------------------------------------------------------------------
    DataGrid* DBGridPOLL = nullptr;
    // The poll last clicked or reached by keyboard in the list (its ID;
    // empty until then). Hidden.
    QLineEdit* eCurPoll = nullptr;
    QPushButton* bNow = nullptr;   // hidden: what a right-click on the tab runs

    // -- handlers -------------------------------------------------------------------------
    void TabPoll_1Show();
    void bNowClick();
    void PUBChange();
    void cbNumPollClick(int index);
    void bSaveTitlePOLLClick();
    void cbDATAENDDropDown();
    void DATASTARTChange();
    void cbOraAvvioScadenzaClick(QComboBox* sender, int index);
    void bSalvaDatePOLLClick();
    void bPubblicatoClick(bool yes);
    void bVisibileClick(bool yes);
    void bAttribuisciIDClick();
    void bCancellaIDClick();
    void DBGridPOLLRelease();   // key or mouse released on the list
    // The start and end that "Salva date" writes (invalid end: no end chosen).
    QDateTime startMoment() const;
    QDateTime endMoment() const;
    // The date and time pickers on the current poll's start and end: the
    // start date and time, the end date among the 30 days the list offers
    // after the start (none when the end is not among them) and the end
    // time. Without a current poll, or for a moment not stored, they are as
    // the program starts: today, 23:00:00, no end date. A choice made in
    // them stays until another poll becomes current or the list is read
    // again; editing the poll's other fields keeps it.
    void showCurrentMoments();
    // The aggregation number typed, when it is a whole number from 0 to 999.
    static std::optional<int> aggregationNumber(const QString& text);

    void applyRole(bool administrator);
    void focusField(const QString& field);
    // Empties what the last session left (at logout).
    void resetSession();

private:
    void build();
    void buildPanels(QWidget* area);
    void buildTitlePanels(QVBoxLayout* layout, QWidget* area);
    void buildStartRow(QVBoxLayout* layout, QWidget* area);
    void buildEndPanel(QVBoxLayout* layout, QWidget* area);
    // Runs `write` on the keys of the selected polls after the question (a
    // poll being typed is written first and counts with its new key); then
    // reads the polls again and names those that were no longer there.
    using Write = std::function<Tdm::KeyedResult(PollStore& store, const QVariantList& keys)>;
    void runOnSelected(const QString& question, const Write& write);
    void setFlags(const QString& field, bool yes, const QString& question);
    void reloadPolls();

    Shell* m_window;
    Tdm* m_dm;
    PollRules* m_rules;
    DataMapper* m_mapper = nullptr;
};
