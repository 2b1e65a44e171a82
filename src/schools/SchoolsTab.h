#pragma once
#include <QWidget>

class DataGrid;
class DataMapper;
class DbNavigator;
class ListTabBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class SchoolCommands;
class Tdm;
class Shell;

// Tab 3, "3. Scuole": the schools of the province. The top bar (fit button,
// navigators, filter list, search, counter, school key), the school card
// with its value menus and the multi-select grid. The card and the grid stand
// on PanelScuole; a collaborator browses the grid and nothing else.
class SchoolsTab : public QWidget {
    Q_OBJECT
public:
    SchoolsTab(Shell* window, Tdm* module, QWidget* parent = nullptr);
    ~SchoolsTab() override;

    ListTabBar* bar = nullptr;
    QToolButton* bAutosizeDBScuole = nullptr;
    DbNavigator* NavScuAdm = nullptr;
    DbNavigator* NavScuCol = nullptr;
    QComboBox* cbFiltroScuole = nullptr;
    QComboBox* cbCercaScuola = nullptr;
    QLineEdit* eCercaScuola = nullptr;
    QToolButton* bAzzeraCercaScuole = nullptr;
    QLabel* LabelNumScuole = nullptr;
    QLineEdit* ID_SCU = nullptr;

    QWidget* PanelScuole = nullptr;
    QLineEdit* UFFICIO = nullptr;
    QToolButton* bMenuUfficio = nullptr;
    QLineEdit* NOME_SCU = nullptr;
    QToolButton* bUppercaseDenIst = nullptr;
    QLineEdit* TIPO = nullptr;
    QToolButton* bTipo = nullptr;
    QLineEdit* COD = nullptr;
    QComboBox* cbCodScuola = nullptr;
    QLineEdit* MAIL = nullptr;
    QLineEdit* PEC = nullptr;
    QLineEdit* TEL_SCU = nullptr;
    QLineEdit* COMUNE = nullptr;
    QToolButton* bComuneIstituto = nullptr;
    QLineEdit* IND_SCU = nullptr;
    QLineEdit* DS = nullptr;
    QLineEdit* DSREG = nullptr;
    DataGrid* DBGridSCU = nullptr;

    SchoolCommands* commands() const { return m_commands; }

    // -- commands (bound to the controls; they throw) --------------------------
    void Tab3Show();
    void cbFiltroScuoleClick(int item);
    // Reloads the list with the schools selected in the grid; false (after a
    // warning, the list unchanged) when none is selected.
    bool SelectFromDBGridSCU();
    void ContaScuole();

    void applyRole(bool administrator);
    void startSession();   // after the login opened the schools
    void endSession();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void buildCard(QWidget* card);
    void reopen(const QString& sql);

    Shell* m_window;
    Tdm* m_dm;
    SchoolCommands* m_commands;
    DataMapper* m_mapper;
};
