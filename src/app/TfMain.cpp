#include "app/TfMain.h"

TfMain* fMain = nullptr;

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Folva QZ"));
    setMinimumSize(80, 40);
}
