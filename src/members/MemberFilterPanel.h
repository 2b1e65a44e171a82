#pragma once
#include "members/MemberQueries.h"

#include <QObject>

#include <array>

class MembersArea;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QMenu;
class Tdm;
class Shell;

// The filter panel's member views: the filter by school grade, the menu of
// predefined selections with the paying percentages, the reload of the
// members selected in the grid ("Selezionati") and the filter by date of
// last change; its controls and the member counters fill the window's
// filter bar.
class MemberFilterPanel : public QObject {
    Q_OBJECT
public:
    MemberFilterPanel(MembersArea& area, Shell* window, Tdm* module, QObject* parent = nullptr);

    QToolButton* bTogglecbOrdine = nullptr;
    std::array<QCheckBox*, 4> cbGrado{};    // cb1 .. cb4
    QPushButton* bEsegui = nullptr;
    QToolButton* bSelezionaIscritti = nullptr;
    QLabel* LabelNumIscritti = nullptr;
    QLabel* LabelSelezione = nullptr;
    QLabel* LabelPercentuale = nullptr;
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
    void buildBar();
    void buildMenu();
    // What the panel's labels showed before the menu opened: a selection that
    // loads nothing gives it back.
    void restoreLabels();

    QString m_labelBeforeMenu;
    QString m_percentBeforeMenu;

    MembersArea& m_area;
    Shell* m_window;
    Tdm* m_dm;
};
