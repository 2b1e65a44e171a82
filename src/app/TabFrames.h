#pragma once
#include <QObject>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Tdm;
class TfMain;

// The frame of the import tab until its area builds the full screen: the
// controls that the login and the logout act on, under their form names.
class TabFrames : public QObject {
    Q_OBJECT
public:
    TabFrames(TfMain* window, Tdm* module, QObject* parent = nullptr);

    // Tab 8
    QPlainTextEdit* MemoAggiorna = nullptr;
    QPushButton* bGestioneGrid = nullptr;
    QLabel* LabelCurRow = nullptr;
    QLabel* LabelRowCount = nullptr;
    QLabel* LabelMemoCount = nullptr;

private:
    void resetImportTab();

    TfMain* m_window;
};
