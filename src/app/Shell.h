#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class ContextMenuKeeper;
class QAction;
class Dataset;
class QBoxLayout;
class QGroupBox;
class QWidget;

// What an area of the program may ask of the window it lives in. The
// composition root hands it to every area; no area knows the window class.
//
// The window owns the frame: the login panel, the orange search bar and the
// blue filter bar (each with slots the areas fill), the eight tabs, the five
// sections of tab 7, the status bar and the menu. An area fills its tab and
// its slots and binds itself to the session through the signals below.
class Shell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // -- session and role -----------------------------------------------------
    virtual bool isLoggedIn() const = 0;
    virtual QString role() const = 0;
    virtual bool isAdmin() const = 0;
    // For the handlers of commands that change data: refuses, with a
    // message, a user who is not an administrator.
    virtual void requireAdmin() const = 0;

    // -- places ---------------------------------------------------------------
    // The folder of the executable (or the one given for tests), without a
    // trailing separator, and the temporary folder emptied at logout.
    virtual QString appPath() const = 0;
    virtual QString tempFolder() const = 0;
    // The main window: parent of dialogs and menus.
    virtual QWidget* window() const = 0;

    // -- tabs -----------------------------------------------------------------
    virtual QWidget* tab(int index) const = 0;   // Tab1 .. Tab8 as 0 .. 7
    virtual int currentTab() const = 0;
    virtual QWidget* currentTabWidget() const = 0;
    virtual void showTab(int index) = 0;

    // -- bars -------------------------------------------------------------------
    // The places the window leaves in its bars. The search bar holds "Chiudi",
    // then the search slot, the commands slot and, at its right end, the exit
    // button; the filter bar is one slot. Areas add their controls in order.
    enum class Slot { Search, Commands, Filter };
    virtual QBoxLayout* slot(Slot which) const = 0;

    // The member search of the bars as other tabs drive it: tab 3 takes the
    // search field over while it shows, and its filters name themselves in
    // the selection label. The members area puts its own in place.
    class MemberSearch {
    public:
        virtual ~MemberSearch() = default;
        virtual void setSearchEnabled(bool on) = 0;
        virtual void setSelectionCaption(const QString& caption) = 0;
    };
    virtual void setMemberSearch(MemberSearch* search) = 0;
    virtual MemberSearch* memberSearch() const = 0;   // nullptr until the members area is there

    // -- sections of tab 7 and the menu ------------------------------------------------
    enum class Section { Users, Timer, Reports, Lists, Mail };
    // The window's empty box of a section, for the area that fills it.
    virtual QGroupBox* section(Section which) const = 0;
    // The menu items whose handlers belong to an area: the "Esplora" menu's
    // folders and the organisation's home page.
    enum class Action { MainFolder, ReportFolder, SharedReportFolder, TempFolder, HomePage };
    virtual QAction* action(Action which) const = 0;

    // -- status bar -----------------------------------------------------------------
    virtual QString statusText(int panel) const = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;

    // -- run-time menus --------------------------------------------------------------
    // The one keeper of the newest run-time menu, shared by every area: a
    // right-click offers it again only on the tab it was built on, while that
    // tab shows the same row. A tab names the dataset of its row in the
    // property kRowDatasetProperty.
    static constexpr const char* kRowDatasetProperty = "folvaRowDataset";
    virtual ContextMenuKeeper* menuKeeper() const = 0;
    virtual QVariant currentRowKey(QWidget* tab) const = 0;

    // -- pending edits ----------------------------------------------------------------
    // The save routine an area gives to its dataset; a dataset without one
    // is saved by the data module's save routine when the session ends.
    virtual void setSaveRoutine(Dataset* dataset, std::function<void()> routine) = 0;

Q_SIGNALS:
    // After the user was checked and the datasets opened, before the role is
    // applied and the working area shown.
    void loggedIn();
    // Every area applies its own restrictions; also at start-up and at
    // logout with the collaborator's restrictions.
    void roleApplied(bool administrator);
    void loggedOut();
    void currentTabChanged(int index);
};
