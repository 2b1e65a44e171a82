#pragma once
#include <QMainWindow>
#include <QList>
#include <QPair>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>

class ConnectionSupervisor;
class QBoxLayout;
class Shell;
class WindowShell;
class ContextMenuKeeper;
class Dataset;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

// The one main window. It carries every screen of the program: the login
// panel, the search bar, the filter bar, the eight tabs, the status bar and
// the main menu. The window builds the frame and the controls of the bars;
// each area of the program fills its own tab and binds its own behaviour.
//
// Until a login succeeds only the login panel, the status bar and the menu
// are shown.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    // The window as the areas of the program see it.
    Shell& shell() const;

    // The folder of the executable (or the one given for tests), without a
    // trailing separator.
    QString AppPath() const;
    QString tempFolder() const;   // FolvaTempData, emptied at logout

    // -- frame -------------------------------------------------------------
    QWidget* PanelLogin = nullptr;
    QWidget* FloatPanel = nullptr;
    QWidget* PanelConn = nullptr;
    QWidget* PanelSQL = nullptr;
    QTabWidget* PageControl = nullptr;
    std::array<QWidget*, 8> Tabs{};   // Tab1 .. Tab8 (index 0 .. 7)
    QWidget* tab(int index) const { return Tabs[index]; }

    // -- login box -----------------------------------------------------------
    QLabel* PanelLabelLogin = nullptr;
    QToolButton* bCloseConn3 = nullptr;
    QPushButton* bLoginAutomatico = nullptr;
    QLineEdit* eUSN = nullptr;
    QLineEdit* ePSW = nullptr;
    QPushButton* bAccedi = nullptr;
    QPushButton* bReimposta = nullptr;
    QPushButton* bSalvaCredenziali = nullptr;
    QPushButton* bCancellaCredenzialSalvate = nullptr;

    // -- search bar (the areas fill its slots) ----------------------------------
    QPushButton* bCloseConn = nullptr;
    QToolButton* bCloseConn2 = nullptr;

    // -- tab 7 sections (filled by their areas) ---------------------------------
    QGroupBox* GroupUtenti = nullptr;    // 7.1
    QGroupBox* GroupTimer = nullptr;     // 7.2
    QGroupBox* GroupReport = nullptr;    // 7.3
    QGroupBox* GroupListe = nullptr;     // 7.4
    QGroupBox* GroupMail = nullptr;      // 7.5
    // Puts an area's section in place of the window's empty one.
    void replaceSection(QGroupBox*& section, QGroupBox* replacement);
    QSpinBox* SpinEditTimer = nullptr;
    QCheckBox* cbAttivaTimer = nullptr;

    // -- menu ------------------------------------------------------------------------
    QAction* Esci1 = nullptr;
    QAction* Forzachiusuraprogramma1 = nullptr;
    QAction* CountOpenConn = nullptr;
    QAction* CloseAllConn = nullptr;
    QAction* CartellaPrincipale = nullptr;
    QAction* CartellaFolva6Report = nullptr;
    QAction* CartellacondivisaFolvaReport = nullptr;
    QAction* CartellalocaleTempData1 = nullptr;
    QAction* FolvadiTavrennaHomePage = nullptr;

    QTimer* Timer = nullptr;
    ConnectionSupervisor* supervisor() const { return m_supervisor; }

    // The keeper of the newest run-time menu, shared by every area (see
    // Shell::menuKeeper).
    ContextMenuKeeper* menuKeeper() const { return m_menuKeeper; }
    QVariant currentRowKey(QWidget* tab) const;

    // -- status bar ------------------------------------------------------------------
    QLabel* statusPanel(int index) const { return m_status[index]; }
    QString statusText(int index) const;
    void setStatusText(int index, const QString& text);

    // -- role --------------------------------------------------------------------------
    const QString& role() const { return m_role; }
    bool isAdmin() const;
    // For the handlers of commands that change data: refuses, with a
    // message, a user who is not an administrator.
    void requireAdmin() const;
    bool isLoggedIn() const { return m_loggedIn; }

    // -- commands ----------------------------------------------------------------------
    void bAccediClick();
    void bReimpostaClick();
    void bSalvaCredenzialiClick();
    void bCancellaCredenzialSalvateClick();
    void bLoginAutomaticoClick();
    void bCloseConnClick();   // logout; stops, logged in, when a pending edit cannot be saved
    void Esci1Click();
    void Forzachiusuraprogramma1Click();
    void bCloseConn2Click();
    void CountOpenConnClick();
    void CloseAllConnClick();
    void CheckTimerAttivo();
    void TimerTimer();

    // The application-wide handler of every failure no routine catches.
    void handleError(std::exception_ptr error);
    // The question after a lost connection of a logged-in session, with the
    // server's reason under it; true when connected again. Without a
    // session nothing is asked and nothing connects.
    bool recoverConnection(const QString& reason = {});

    // -- pending edits -------------------------------------------------------
    // The save routine an area gives to its dataset; a dataset without one
    // is saved by the data module's save routine.
    void setSaveRoutine(Dataset* dataset, std::function<void()> routine);
    // Saves the edit in progress of every open dataset through its save
    // routine, before the session or the window ends; the first failure is
    // thrown (the row stays in edit with what was typed).
    void postPendingEdits();
    // Every way out of the session or the window (Chiudi, Esci, the close
    // box) comes here first: with edits in progress it asks whether to save
    // them ("Sì": postPendingEdits), drop them ("No") or stay ("Annulla",
    // a silent stop).
    void settlePendingEdits();

    // Ends the program at once (no logout, no geometry saved).
    std::function<void()> terminate;

Q_SIGNALS:
    // After the user was checked and the datasets opened, before the role is
    // applied and the working area shown: counters, member grid and the
    // areas' own start.
    void loggedIn();
    // Every area applies its own restrictions; also at start-up and at
    // logout with the collaborator's restrictions.
    void roleApplied(bool administrator);
    void loggedOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLoginPanel();
    void buildSearchBar();
    void buildFilterBar();
    void buildTabs();
    void buildStatusBar();
    void buildMenu();
    void buildTimerSection();
    void restoreGeometryFromSettings();
    void placeLoginBox();
    void orderBarsForKeyboard();
    void giveMnemonics();
    void focusSearchField();
    void applyRole(const QString& role);
    void showWorkingArea(bool on);
    void setLoginBusy(bool busy);
    // One step of Ctrl + keypad plus (grow) or minus (shrink).
    void scaleStep(bool grow);
    // Ctrl + keypad plus or minus, whichever control has the focus.
    bool scalingKey(QObject* watched, QEvent* event);
    void showLoginFailure(std::exception_ptr failure);

    friend class WindowShell;
    WindowShell* m_shell = nullptr;
    QBoxLayout* m_searchSlot = nullptr;
    QBoxLayout* m_commandsSlot = nullptr;
    QBoxLayout* m_filterSlot = nullptr;
    QString m_appPath;
    std::array<QLabel*, 5> m_status{};
    ConnectionSupervisor* m_supervisor = nullptr;
    ContextMenuKeeper* m_menuKeeper = nullptr;
    std::function<void(std::exception_ptr)> m_previousHandler;
    QList<QPair<Dataset*, std::function<void()>>> m_saveRoutines;
    QString m_role;
    bool m_loggedIn = false;
    bool m_firstShow = true;
    // The contents' size against the one they started with (1 = as built).
    double m_scale = 1.0;
    // The step a Ctrl + keypad key asked for (+1 grow, -1 shrink, 0 none),
    // taken when the first key of the pair goes up.
    int m_pendingScale = 0;
};

extern TfMain* fMain;
