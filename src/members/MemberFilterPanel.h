#pragma once
#include "members/MemberQueries.h"

#include <QObject>

class MembersArea;
class QAction;
class QMenu;
class Tdm;
class TfMain;

// The filter panel's member views: the filter by school grade, the menu of
// predefined selections with the paying percentages, the reload of the
// members selected in the grid ("Selezionati") and the filter by date of
// last change.
class MemberFilterPanel : public QObject {
    Q_OBJECT
public:
    MemberFilterPanel(MembersArea& area, TfMain* window, Tdm* module, QObject* parent = nullptr);

    QMenu* PopMenu = nullptr;
    // The menu item of a selection (its Tag is in QAction::data()).
    QAction* item(int tag) const;

    void bEseguiClick();
    void bTogglecbOrdineClick();
    // Before the menu shows: list names into the mailing-list items, labels
    // emptied.
    void preparePopMenu();
    void ShowTag(QAction* item);
    // Loads the members selected in the grid (hidden ones too); false, after
    // the warning, when none is selected, leaving everything as it was.
    bool SelectFromDBGridISC(bool filterOff);
    void bSelezionatiClick();
    void bFiltraPerUltimaModificaClick(MemberQueries::DateFilter which);

    // The paying percentages of `grade` for the n members just loaded.
    void CalcolaPercentualePaganti(const QString& grade, int n);

private:
    void buildMenu();
    // What the panel's labels showed before the menu opened: a selection that
    // loads nothing gives it back.
    void restoreLabels();

    QString m_labelBeforeMenu;
    QString m_percentBeforeMenu;

    MembersArea& m_area;
    TfMain* m_window;
    Tdm* m_dm;
};
