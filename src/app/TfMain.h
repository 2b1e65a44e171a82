#pragma once
#include <QMainWindow>

// The one main window of the program.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);
};

extern TfMain* fMain;
