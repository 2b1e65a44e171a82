#pragma once
#include <QObject>

class TfMain;
class Tdm;

// Puts the areas of the program into the main window: each area builds its
// tab (or section) and binds its behaviour to the window's login, role and
// logout. The main window knows none of them; this is the one place that
// knows them all.
class Program : public QObject {
    Q_OBJECT
public:
    Program(TfMain* window, Tdm* module);
    ~Program() override;
};
