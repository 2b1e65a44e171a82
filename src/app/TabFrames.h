#pragma once
#include <QObject>

class DbNavigator;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class Tdm;
class TfMain;

// The frames of the tabs whose full screens come with their own areas
// (schools, subject codes, polls): the grids over their datasets and
// the controls that the login, the role and the logout act on, under their
// form names, so that the role is applied to them from the first login. An
// area that builds the full tab takes these controls over by name.
class TabFrames : public QObject {
    Q_OBJECT
public:
    TabFrames(TfMain* window, Tdm* module, QObject* parent = nullptr);

    // Tab 3
    QWidget* PanelScuole = nullptr;
    QTableView* DBGridSCU = nullptr;
    DbNavigator* NavScuAdm = nullptr;
    DbNavigator* NavScuCol = nullptr;
    // Tab 4
    QTableView* DBGridCLA = nullptr;
    DbNavigator* NavClaAdm = nullptr;
    DbNavigator* NavClaCol = nullptr;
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

private:
    void applyRole(bool administrator);

    TfMain* m_window;
};
