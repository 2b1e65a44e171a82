#include "main/Program.h"
#include "app/QuitSignals.h"
#include "app/TfMain.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"
#include "ui/FormRoutines.h"
#include "ui/MessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs, standard buttons and calendars speak Italian too,
    // before any widget is made.
    UiRoutines::useItalianLocale();
    UiRoutines::installQtTranslation();
    UiRoutines::installVisibleFocus();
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
    Program program(&window, &module);
    // The desktop's SIGTERM and SIGHUP leave as "Esci" does.
    QuitSignals quitSignals(window.Esci1);
    window.show();
    if (settings.loadError())
        Msg::box(QStringLiteral("Il file delle impostazioni non è leggibile; si usano i valori predefiniti.\n\r%1")
                     .arg(settings.errorText()),
                 QStringLiteral("Folva: impostazioni"), MsgFlags::Warning);
    const int rc = QApplication::exec();
    fMain = nullptr;
    dm = nullptr;
    Settings = nullptr;
    return rc;
}
