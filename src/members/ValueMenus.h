#pragma once

#include "app/Shell.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class ContextMenuKeeper;
class MemberCardArea;
class Shell;
class ValueMenu;

// The four value menus of the member card: membership state, role, school
// grade and school municipality. Each press of a button builds its menu
// anew; the choice is written into the current member and saved at once.
class ValueMenus : public QObject {
    Q_OBJECT
public:
    explicit ValueMenus(MemberCardArea& card);

    // The window's one keeper of the newest run-time menu, made on first use
    // and bound to the window's right-click. A tab names the dataset whose
    // current row its menus belong to with this property (a dataset name of
    // the data module); tabs without it have no row.
    static ContextMenuKeeper* keeper(Shell* window);
    static constexpr const char* kRowDatasetProperty = Shell::kRowDatasetProperty;

    // Builders (a press on the button or on its arrow).
    void bCaricaMenuStatoIscrizioneClick();
    void bCaricaMenuRuoloClick();
    void bCaricaMenuGradoClick();
    void bCaricaComuneClick();

    // Handlers of the chosen item's data (a null QVariant is "CANCELLA").
    void OnClickInserisciStatoIscrizioneHandler(const QVariant& data);
    void OnClickInserisciTempoHandler(const QVariant& data);
    void OnClickInserisciGradoHandler(const QVariant& data);
    void OnClickInserisciComuneHandler(const QVariant& data);

    // The newest menu built by the card (nullptr once another one was built).
    ValueMenu* currentMenu() const;

    // Non-empty values, trimmed, sorted and made distinct without regard to
    // case (the first spelling met is kept).
    static QStringList distinctSorted(const QStringList& values);

private:
    ValueMenu* newMenu(int pointSize);
    MemberCardArea& m_card;
};
