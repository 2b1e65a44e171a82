#include "app/TfMain.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The settings object comes first: the window reads its geometry from it.
    TSettings settings;
    Settings = &settings;
    QApplication::setApplicationName(QStringLiteral("Folva QZ"));
    QApplication::setApplicationDisplayName(QStringLiteral("Folva QZ"));

    // The data module is there before the window, whose supervisor of the
    // connection holds on to it.
    Tdm module;
    dm = &module;
    TfMain window;
    fMain = &window;
    window.show();
    const int rc = QApplication::exec();
    fMain = nullptr;
    dm = nullptr;
    Settings = nullptr;
    return rc;
}
