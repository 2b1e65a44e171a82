#pragma once
#include <QWidget>

class ContextMenuKeeper;
class DataGrid;
class DataMapper;
class DbNavigator;
class PollPicker;
class PollRules;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Tdm;
class Shell;

// Sub-tab 2 of the polls tab, "2. Risposte e voti ottenuti": the answers of
// one poll, entered, ordered and saved, with their votes, the vote total and
// each answer's percentage. The poll is the current one of the poll list,
// chosen here with the picker or the previous/next buttons.
class PollAnswers : public QWidget {
    Q_OBJECT
public:
    PollAnswers(Shell* window, Tdm* module, PollRules* rules, ContextMenuKeeper* keeper, QWidget* tab,
                QWidget* parent = nullptr);

    DbNavigator* DBNavigatorPOLLRIS = nullptr;
    QToolButton* bAutoSizeDBGridPOLLRIS = nullptr;
    QPushButton* bSalvaPOLLRIS = nullptr;
    PollPicker* cbSelPollByTitle2 = nullptr;
    QToolButton* bPrevPoll = nullptr;
    QToolButton* bNextPoll = nullptr;
    QLineEdit* ePollTitolo = nullptr;
    QLineEdit* eSommaVoti = nullptr;
    QLineEdit* eMostraQuesito2 = nullptr;
    QLineEdit* eID_POLL = nullptr;   // hidden: the ID of the poll whose answers are shown
    QWidget* PanelPOLLRIS = nullptr;
    QLineEdit* RIS = nullptr;
    QLineEdit* NUMPOLLRIS = nullptr;
    QComboBox* cbNumRis = nullptr;
    DataGrid* DBGridPOLLRIS = nullptr;

    // Shows the remembered poll (the ID clicked last in the poll list, when
    // still loaded) or else the current one, with its answers read again.
    void TabPoll_2Show(const QString& rememberedPoll);
    void OnClickSelPollByTitle2Handler(qint64 key);
    void bNavPollClick(bool previous);
    void cbNumRisClick(int index);
    void bSalvaPOLLRISClick();
    // The vote total of the loaded answers into eSommaVoti.
    void SommaVoti();

    void applyRole(bool administrator);
    void focusField(const QString& field);
    void resetSession();

private:
    void build(ContextMenuKeeper* keeper, QWidget* tab);
    // The poll shown and the fields of the current answer, under their heading.
    void buildAnswerFields(QVBoxLayout* layout);
    void reloadCurrent();
    void showAnswersPoll();

    Shell* m_window;
    Tdm* m_dm;
    PollRules* m_rules;
    DataMapper* m_mapper = nullptr;
};
