#pragma once
#include <QObject>

class DbNavigator;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class Tdm;
class TfMain;

// The frames of the tabs whose full screens come with their own areas
// (schools, subject codes, polls, import): the grids over their datasets and
// the controls that the login, the role and the logout act on, under their
// form names, so that the role is applied to them from the first login. An
// area that builds the full tab takes these controls over by name.
class TabFrames : public QObject {
    Q_OBJECT
public:
    TabFrames(TfMain* window, Tdm* module, QObject* parent = nullptr);

    // Tab 6
    QTabWidget* PageControlPOLL = nullptr;
    QWidget* PanelPOLL1 = nullptr;
    QWidget* PanelPOLL2 = nullptr;
    QWidget* PanelPOLL3 = nullptr;
    QWidget* PanelPOLLRIS = nullptr;
    DbNavigator* DBNavigatorPOLL = nullptr;
    DbNavigator* DBNavigatorPOLLRIS = nullptr;
    QPushButton* bCancellaVotantiSel = nullptr;
    QPushButton* bCancellaLogSel = nullptr;
    // Tab 8
    QPlainTextEdit* MemoAggiorna = nullptr;
    QPushButton* bGestioneGrid = nullptr;
    QLabel* LabelCurRow = nullptr;
    QLabel* LabelRowCount = nullptr;
    QLabel* LabelMemoCount = nullptr;

private:
    void applyRole(bool administrator);
    void resetImportTab();

    TfMain* m_window;
};
