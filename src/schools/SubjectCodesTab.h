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
class Tdm;
class Shell;

// Tab 4, "4. Classi di concorso": the subject codes of the ministry's SIDI
// system. The top bar (fit button, navigators, search, counter), the three
// edits of the current code and the multi-select grid; a double click on the
// grid opens the member card (bound by the card).
class SubjectCodesTab : public QWidget {
    Q_OBJECT
public:
    SubjectCodesTab(Shell* window, Tdm* module, QWidget* parent = nullptr);

    ListTabBar* bar = nullptr;
    QToolButton* bAutosizeDBGridCLA = nullptr;
    DbNavigator* NavClaAdm = nullptr;
    DbNavigator* NavClaCol = nullptr;
    QComboBox* cbCercaCLA = nullptr;
    QLineEdit* eCercaCLA = nullptr;
    QToolButton* bAzzeraCercaClassi = nullptr;
    QLabel* LabelNumClassi = nullptr;
    QLineEdit* SIDI = nullptr;
    QLineEdit* GRA = nullptr;
    QLineEdit* DEN = nullptr;
    DataGrid* DBGridCLA = nullptr;

    void ContaClassi();

    void applyRole(bool administrator);
    void startSession();
    void endSession();

private:
    Tdm* m_dm;
    DataMapper* m_mapper;
};
