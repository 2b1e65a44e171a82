/*
 * The main window. It builds the frame: the login panel, the search and filter bars with slots for
 * the areas, eight tabs, the status bar and the menu. It runs login and logout through
 * LoginService against the data module dm. An application-wide event filter counts user activity
 * for the connection supervisor and handles the keypad zoom. Errors collected by Guard come to
 * handleError, which offers to reconnect when a logged-in session lost its connection. A login
 * sets the session, emits loggedIn, applies the role (emitting roleApplied), and only then shows
 * the working area. A logout settles pending edits first, using each dataset's save routine when
 * one was registered.
 */
#include "app/TfMain.h"
#include "app/ConnectionSupervisor.h"
#include "app/LoginService.h"
#include "app/TabKeys.h"
#include "app/WindowShell.h"

#include "ui/ColumnStretch.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Sql.h"
#include "data/Tdm.h"
#include "settings/Cipher.h"
#include "settings/TSettings.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/FocusColours.h"
#include "ui/FormRoutines.h"
#include "ui/BusyScope.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Global pointer to the main window. It starts null and is read by code outside the window, such
// as the navigators' change check.
TfMain* fMain = nullptr;

namespace {

const QColor kLoginGreen(153, 255, 187);
const QColor kSearchOrange(255, 124, 62);
const QColor kFilterBlue(140, 181, 255);

const QString kClosed = QStringLiteral("Stato della connessione: CHIUSA");
const QString kConnTitle = QStringLiteral("Folva: connessione al database");

// The size a window gets when the settings file holds none (or an unusable
// one): most of the screen it opens on.
QRect defaultGeometry()
{
    // Without a primary screen, a 1280x900 area at the origin is used.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
    // The size is capped at 1548x1041 and centred. On a 1920x1040 work area this gives 1548x1040
    // at offset ((1920-1548)/2, 0) = (186, 0).
    const QSize size(std::min(1548, area.width()), std::min(1041, area.height()));
    return QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void paint(QWidget* w, const QColor& c)
{
    // Without auto-fill, the palette's Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QToolButton* iconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("FOLVA DEGLI INSEGNANTI DI TAVRENNA"));
    setMinimumSize(80, 40);
    // The program folder comes from the settings when there are any, otherwise from the
    // executable's folder.
    m_appPath = Settings ? Settings->programFolder() : QCoreApplication::applicationDirPath();
    // Leaves the event loop with code 0 at once. It does not go through closeEvent, so no edit is
    // settled and the window's geometry is not saved.
    terminate = [] { QCoreApplication::exit(0); };

    m_supervisor = new ConnectionSupervisor(dm, this);
    // The supervisor may query only while no modal dialog is open.
    m_supervisor->setMayQuery([] { return QApplication::activeModalWidget() == nullptr; });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    m_shell = new WindowShell(*this);
    buildLoginPanel();
    buildSearchBar();
    buildFilterBar();
    buildTabs();
    // Both the login panel and the tabs get stretch 1. Since showWorkingArea shows one or the
    // other, the visible one takes the height.
    layout->addWidget(PanelLogin, 1);
    layout->addWidget(PanelConn);
    layout->addWidget(PanelSQL);
    layout->addWidget(PageControl, 1);
    buildStatusBar();
    buildMenu();
    // Forwards tab changes to the shell's signal, so areas can follow them without knowing this
    // class.
    connect(PageControl, &QTabWidget::currentChanged, m_shell, &Shell::currentTabChanged);
    // Parented to the window, so the key filter lives as long as the window.
    new TabKeys(this, PageControl);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // A one-second tick drives TimerTimer, which updates the idle counter and the address panels.
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, Guard::wrap([this] { TimerTimer(); }));
    Timer->start();
    // An application-wide filter: every event of every widget passes eventFilter, which notes user
    // input and catches the zoom keys.
    qApp->installEventFilter(this);

    // The previous handler is kept so the destructor can put it back.
    m_previousHandler = Guard::setHandler([this](std::exception_ptr e) { handleError(e); });
    BusyScope::followDatabaseCalls();
    // Data mapper failures are rethrown inside Guard::run, so they take the same route as errors
    // in any handler.
    DataMapper::setFailureHandler([](std::exception_ptr e) { Guard::run([&] { std::rethrow_exception(e); }); });

    m_menuKeeper = new ContextMenuKeeper(this);
    m_menuKeeper->setObjectName(QStringLiteral("menuKeeper"));
    // The keeper asks for the current tab and its row key each time, so a menu is offered again
    // only on the same tab and the same row.
    m_menuKeeper->bindTo(
        this, [this]() -> QWidget* { return PageControl->currentWidget(); },
        [this](QWidget* tab) { return currentRowKey(tab); });
    // No menu of a closed session is offered again.
    connect(this, &TfMain::loggedOut, this, [this] { m_menuKeeper->forget(); });

    restoreGeometryFromSettings();
    // mkpath also succeeds when the folder already exists, so this runs at every start.
    QDir().mkpath(m_appPath + QStringLiteral("/Folva_Mail-Inviate"));
    QDir().mkpath(tempFolder());

    // Starts on the login panel. The empty role hides the administrator tabs and emits
    // roleApplied(false).
    showWorkingArea(false);
    applyRole(QString());
}

TfMain::~TfMain()
{
    // Undoes the constructor's filter and handlers, putting back the handler that was in place
    // before.
    qApp->removeEventFilter(this);
    DataMapper::setFailureHandler({});
    Guard::setHandler(std::move(m_previousHandler));
}

Shell& TfMain::shell() const
{
    return *m_shell;
}

QString TfMain::AppPath() const
{
    return m_appPath;
}

QString TfMain::tempFolder() const
{
    return m_appPath + QStringLiteral("/FolvaTempData");
}

// ---------------------------------------------------------------------------
// Frame

void TfMain::buildLoginPanel()
{
    PanelLogin = named(new QWidget, "PanelLogin");
    paint(PanelLogin, kLoginGreen);

    // FloatPanel sits in no layout. It floats at the place placeLoginBox computes, with a fixed
    // size of 400x260.
    FloatPanel = named(new QFrame(PanelLogin), "FloatPanel");
    FloatPanel->setFixedSize(400, 260);
    static_cast<QFrame*>(FloatPanel)->setFrameShape(QFrame::StyledPanel);
    // Painted in the window's own colour, so the box stands out from the green panel.
    paint(FloatPanel, palette().color(QPalette::Window));
    auto* box = new QVBoxLayout(FloatPanel);
    box->setContentsMargins(0, 0, 0, 8);

    auto* titleBar = new QWidget(FloatPanel);
    paint(titleBar, kSearchOrange);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(6, 2, 2, 2);
    PanelLabelLogin = named(new QLabel(QStringLiteral(" FOLVA TRESK | v.1.0.7.9 del 08/08/2026"), titleBar),
                            "PanelLabelLogin");
    QFont bold = PanelLabelLogin->font();
    bold.setBold(true);
    PanelLabelLogin->setFont(bold);
    PanelLabelLogin->setStyleSheet(QStringLiteral("color: palette(base);"));
    bCloseConn3 = iconButton(titleBar, "bCloseConn3", QStyle::SP_TitleBarCloseButton,
                             QStringLiteral("Esci dal programma"));
    titleRow->addWidget(PanelLabelLogin, 1);
    titleRow->addWidget(bCloseConn3);
    box->addWidget(titleBar);

    auto* form = new QGridLayout;
    form->setContentsMargins(16, 8, 16, 0);
    bLoginAutomatico = named(new QPushButton(QStringLiteral("Login automatico")), "bLoginAutomatico");
    bLoginAutomatico->setToolTip(QStringLiteral("Effettua il login automatico (tramite credenziali salvate) "));
    eUSN = named(new QLineEdit, "eUSN");
    // Both fields accept at most 8 characters.
    eUSN->setMaxLength(8);
    eUSN->setToolTip(QStringLiteral("Inserisci il nome utente"));
    ePSW = named(new QLineEdit, "ePSW");
    ePSW->setMaxLength(8);
    ePSW->setEchoMode(QLineEdit::Password);
    ePSW->setToolTip(QStringLiteral("Inserisci la password"));
    auto* picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    form->addWidget(bLoginAutomatico, 0, 0, 1, 2);
    auto* userLabel = new QLabel(QStringLiteral("&Nome utente"));
    // The buddy lets the label's underlined letter move the focus to the field.
    userLabel->setBuddy(eUSN);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password"));
    passwordLabel->setBuddy(ePSW);
    form->addWidget(userLabel, 1, 0);
    form->addWidget(eUSN, 2, 0);
    form->addWidget(passwordLabel, 3, 0);
    form->addWidget(ePSW, 4, 0);
    form->addWidget(picture, 1, 1, 4, 1);
    box->addLayout(form);

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(16, 4, 16, 0);
    bAccedi = named(new QPushButton(QStringLiteral("Accedi")), "bAccedi");
    bAccedi->setToolTip(QStringLiteral("Effettua il login e apri la connessione al database"));
    bReimposta = named(new QPushButton(QStringLiteral("Reimposta")), "bReimposta");
    bReimposta->setToolTip(QStringLiteral("Cancella le credenziali (resetta i campi Nome utente e Password)"));
    bSalvaCredenziali = named(new QPushButton(QStringLiteral("Salva")), "bSalvaCredenziali");
    bSalvaCredenziali->setToolTip(QStringLiteral("Salva le credenziali (criptate) nel file di configurazione"));
    bCancellaCredenzialSalvate =
        named(new QPushButton(QStringLiteral("Cancella credenziali salvate")), "bCancellaCredenzialSalvate");
    bCancellaCredenzialSalvate->setToolTip(QStringLiteral("Cancella le credenziali salvate nel file di configurazione"));
    buttons->addWidget(bAccedi, 0, 0);
    buttons->addWidget(bReimposta, 0, 1);
    buttons->addWidget(bSalvaCredenziali, 1, 0);
    buttons->addWidget(bCancellaCredenzialSalvate, 1, 1);
    box->addLayout(buttons);
    box->addStretch();

    UiRoutines::installFocusColours(eUSN, false);
    UiRoutines::installFocusColours(ePSW, false);

    connect(bAccedi, &QPushButton::clicked, this, Guard::wrap([this] { bAccediClick(); }));
    // Enter in the password field logs in just like the button.
    connect(ePSW, &QLineEdit::returnPressed, this, Guard::wrap([this] { bAccediClick(); }));
    connect(bReimposta, &QPushButton::clicked, this, Guard::wrap([this] { bReimpostaClick(); }));
    connect(bSalvaCredenziali, &QPushButton::clicked, this, Guard::wrap([this] { bSalvaCredenzialiClick(); }));
    connect(bCancellaCredenzialSalvate, &QPushButton::clicked, this,
            Guard::wrap([this] { bCancellaCredenzialSalvateClick(); }));
    connect(bLoginAutomatico, &QPushButton::clicked, this, Guard::wrap([this] { bLoginAutomaticoClick(); }));
    // The login box's close button exits the program at once, like the one in the search bar.
    connect(bCloseConn3, &QToolButton::clicked, this, Guard::wrap([this] { bCloseConn2Click(); }));
}

void TfMain::buildSearchBar()
{
    PanelConn = named(new QWidget, "PanelConn");
    PanelConn->setFixedHeight(36);
    paint(PanelConn, kSearchOrange);
    auto* row = new QHBoxLayout(PanelConn);
    row->setContentsMargins(4, 2, 4, 2);

    bCloseConn = named(new QPushButton(QStringLiteral("Chiudi")), "bCloseConn");
    bCloseConn->setToolTip(QStringLiteral("Chiudi la connessione al database"));
    row->addWidget(bCloseConn);
    // The areas' controls: the member search, then the commands.
    m_searchSlot = new QHBoxLayout;
    m_commandsSlot = new QHBoxLayout;
    row->addLayout(m_searchSlot);
    row->addLayout(m_commandsSlot);
    // The stretch after the slots pushes the exit button to the right end whatever the areas add.
    row->addStretch();
    bCloseConn2 = iconButton(PanelConn, "bCloseConn2", QStyle::SP_TitleBarCloseButton,
                             QStringLiteral("Esci dal programma"));
    row->addWidget(bCloseConn2);

    connect(bCloseConn, &QPushButton::clicked, this, Guard::wrap([this] { bCloseConnClick(); }));
    connect(bCloseConn2, &QToolButton::clicked, this, Guard::wrap([this] { bCloseConn2Click(); }));
}

void TfMain::buildFilterBar()
{
    PanelSQL = named(new QWidget, "PanelSQL");
    PanelSQL->setFixedHeight(32);
    paint(PanelSQL, kFilterBlue);
    auto* row = new QHBoxLayout(PanelSQL);
    row->setContentsMargins(4, 2, 4, 2);
    m_filterSlot = new QHBoxLayout;
    row->addLayout(m_filterSlot);
    row->addStretch();
}

void TfMain::buildTabs()
{
    PageControl = named(new QTabWidget, "PageControl");
    const QStringList captions{QStringLiteral("1. Tabella iscritti"),  QStringLiteral("2. Scheda iscritto"),
                               QStringLiteral("3. Scuole"),            QStringLiteral("4. Classi di concorso"),
                               QStringLiteral("5. Archivio e-mail"),   QStringLiteral("6. Sondaggi"),
                               QStringLiteral("7. Utenti"),            QStringLiteral("8. Importazione dati")};
    QFont tabFont = PageControl->font();
    tabFont.setPixelSize(16);
    PageControl->tabBar()->setFont(tabFont);
    for (int i = 0; i < 8; ++i) {
        // Tabs[i] is tab i+1, the same numbering as Shell::tab.
        Tabs[i] = new QWidget;
        Tabs[i]->setObjectName(QStringLiteral("Tab%1").arg(i + 1));
        PageControl->addTab(Tabs[i], captions[i]);
    }

    // Tab 7: five sections, filled by their areas.
    auto* grid = new QGridLayout(Tabs[6]);
    auto group = [](const char* name, const QString& title) {
        auto* g = new QGroupBox(title);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    GroupUtenti = group("GroupUtenti", QStringLiteral(" 7.1 Utenti"));
    GroupTimer = group("GroupTimer", QStringLiteral(" 7.2 Impostazione timer"));
    GroupReport = group("GroupReport", QStringLiteral(" 7.3 Modifica percorso della cartella condivisa * FolvaQK_Report *"));
    GroupListe = group("GroupListe", QStringLiteral(" 7.4 Descrizioni assegnate alle 8 liste (32 caratteri max)"));
    GroupMail = group("GroupMail",
                      QStringLiteral(" 7.5 Impostazioni account per invio e-mail (è possibile impostare due account)"));
    grid->addWidget(GroupUtenti, 0, 0, 2, 1);
    grid->addWidget(GroupTimer, 0, 1);
    grid->addWidget(GroupReport, 1, 1);
    grid->addWidget(GroupListe, 2, 0);
    grid->addWidget(GroupMail, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    buildTimerSection();
}

void TfMain::replaceSection(QGroupBox*& section, QGroupBox* replacement)
{
    QLayout* layout = Tabs[6]->layout();
    // replaceWidget hands back the layout item that held the old box, and it is deleted along with
    // the box. The reference then points at the replacement, so the member names the new box.
    delete layout->replaceWidget(section, replacement);
    delete section;
    section = replacement;
}

void TfMain::buildTimerSection()
{
    auto* row = new QHBoxLayout(GroupTimer);
    SpinEditTimer = named(new QSpinBox, "SpinEditTimer");
    // The range comes from the supervisor's limits. The starting 10 is replaced at login by the
    // saved value.
    SpinEditTimer->setRange(ConnectionSupervisor::kMinInterval, ConnectionSupervisor::kMaxInterval);
    SpinEditTimer->setValue(10);
    cbAttivaTimer = named(new QCheckBox(QStringLiteral("Attiva/disattiva timer (v=attivo)")), "cbAttivaTimer");
    row->addWidget(new QLabel(QStringLiteral(" Invia query ogni")));
    row->addWidget(SpinEditTimer);
    row->addWidget(new QLabel(QStringLiteral("secondi ")));
    row->addSpacing(16);
    row->addWidget(cbAttivaTimer);
    row->addStretch();
    UiRoutines::installFocusColours(SpinEditTimer, false);

    // Runs on every text change, keystroke by keystroke, passing the text to the supervisor and to
    // the settings.
    connect(SpinEditTimer, &QSpinBox::textChanged, this, [this](const QString& text) {
        Guard::run([&] {
            m_supervisor->setIntervalText(text);
            if (Settings)
                Settings->SaveTimer(text);
        });
    });
    connect(cbAttivaTimer, &QCheckBox::toggled, this, [this](bool on) {
        Guard::run([&] {
            if (Settings)
                Settings->SaveTimerActive(on ? QStringLiteral("-1") : QStringLiteral("0"));
            // Applied after saving, so the supervisor and status panels follow the box.
            CheckTimerAttivo();
        });
    });
}

void TfMain::buildStatusBar()
{
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Five panels: 0 connection state, 1 role, 2 cleared at logout, 3 idle counter, 4 address. The
    // last one takes the spare width.
    const int widths[5] = {500, 200, 200, 50, 50};
    const QString texts[5] = {kClosed, QString(), QString(), QStringLiteral("off"), QStringLiteral("off")};
    for (int i = 0; i < 5; ++i) {
        m_status[i] = new QLabel(texts[i]);
        m_status[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_status[i]->setMinimumWidth(widths[i]);
        m_status[i]->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(m_status[i], i == 4 ? 1 : 0);
    }
}

void TfMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            // Application-wide context, so the key works while any window of the program is
            // active, not only this one.
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    Esci1 = action(file, "Esci1", QStringLiteral("&Esci"), QKeySequence(Qt::ALT | Qt::Key_F4));
    file->addSeparator();
    Forzachiusuraprogramma1 = action(file, "Forzachiusuraprogramma1", QStringLiteral("&Forza la chiusura programma"),
                                     QKeySequence(Qt::ALT | Qt::Key_Delete));
    QMenu* tools = bar->addMenu(QStringLiteral("&Strumenti"));
    tools->addSeparator();
    CountOpenConn = action(tools, "CountOpenConn",
                           QStringLiteral("&Mostra il n° di connessioni attive nei gestionali prima di quella corrente..."));
    CloseAllConn = action(tools, "CloseAllConn",
                          QStringLiteral("&Chiudi tutte le connessioni attive precedenti esclusa quella corrente"));
    QMenu* explore = bar->addMenu(QStringLiteral("&Esplora"));
    // F4 to F7 open the folders. These actions are connected by the areas through Shell::action,
    // not here.
    CartellaPrincipale = action(explore, "CartellaPrincipale", QStringLiteral("Cartella &principale..."), Qt::Key_F4);
    CartellaFolva6Report =
        action(explore, "CartellaFolva6Report", QStringLiteral("Cartella locale dei &report..."), Qt::Key_F5);
    CartellacondivisaFolvaReport = action(explore, "CartellacondivisaFolvaReport",
                                          QStringLiteral("Cartella &condivisa dei report..."), Qt::Key_F6);
    CartellalocaleTempData1 =
        action(explore, "CartellalocaleTempData1", QStringLiteral("Cartella locale &Mail-Inviate..."), Qt::Key_F7);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    FolvadiTavrennaHomePage = action(help, "FolvadiTavrennaHomePage", QStringLiteral("&Folva di Tavrenna: home page..."),
                                     QKeySequence(Qt::ALT | Qt::Key_F5));

    connect(Esci1, &QAction::triggered, this, Guard::wrap([this] { Esci1Click(); }));
    connect(Forzachiusuraprogramma1, &QAction::triggered, this, Guard::wrap([this] { Forzachiusuraprogramma1Click(); }));
    connect(CountOpenConn, &QAction::triggered, this, Guard::wrap([this] { CountOpenConnClick(); }));
    connect(CloseAllConn, &QAction::triggered, this, Guard::wrap([this] { CloseAllConnClick(); }));
}

// ---------------------------------------------------------------------------
// Geometry, scaling, events

void TfMain::restoreGeometryFromSettings()
{
    // Without settings, the window keeps the size Qt gives it.
    if (!Settings)
        return;
    const std::array<int, 4> pos = Settings->formPos();   // top, left, width, height
    // The saved order is top, left, width, height, while QRect takes left, top, width, height.
    QRect r(pos[1], pos[0], pos[2], pos[3]);
    // Nothing usable saved: most of the screen rather than a window of a few
    // pixels in a corner.
    if (r.width() < 200 || r.height() < 150)
        r = defaultGeometry();
    // A position left by a screen that is no longer there is moved onto one.
    bool onScreen = false;
    // A 100x50 piece at the window's top-left must overlap some work area. A window saved at
    // x=2500 on a removed second screen fails this and moves to the default position, keeping its
    // size.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(QRect(r.topLeft(), QSize(100, 50))))
            onScreen = true;
    if (!onScreen)
        r.moveTopLeft(defaultGeometry().topLeft());
    move(r.topLeft());
    resize(r.size());
}

void TfMain::closeEvent(QCloseEvent* event)
{
    // An edit in progress is saved or dropped as the user says; one that
    // cannot be saved, or "Annulla", keeps the window open with what was typed.
    bool settled = false;
    // settled becomes true only if settlePendingEdits returned without throwing. Abort from
    // "Annulla" and save failures both leave it false.
    Guard::run([&] {
        settlePendingEdits();
        settled = true;
    });
    if (!settled) {
        event->ignore();
        return;
    }
    // The window's geometry is kept for the next start; a settings file that
    // cannot be written is reported but never keeps the program open.
    if (Settings) {
        try {
            const QRect g = frameGeometry();
            // Indexes 0 to 3 are the same top, left, width, height order that
            // restoreGeometryFromSettings reads back.
            Settings->SaveFormPos(0, g.top());
            Settings->SaveFormPos(1, g.left());
            Settings->SaveFormPos(2, width());
            Settings->SaveFormPos(3, height());
        } catch (const std::exception& e) {
            Msg::box(QStringLiteral("La posizione della finestra non è stata salvata:\n\r%1").arg(QString::fromUtf8(e.what())),
                     QStringLiteral("Folva: impostazioni"), MsgFlags::Warning);
        }
    }
    event->accept();
}

void TfMain::placeLoginBox()
{
    const QRect outer = frameGeometry();
    // Centred horizontally, shifted 8 pixels left, at a fifth of the height. For a 1548x1041
    // frame, x = 774 - (200 + 8) = 566 and y = 208. max(0, …) keeps the box inside a narrow
    // window.
    FloatPanel->move(std::max(0, outer.width() / 2 - (FloatPanel->width() / 2 + 8)), outer.height() / 5);
}

void TfMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeLoginBox();
}

void TfMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShow)
        return;
    // Only the first show: by then the areas have filled the bars, so the tab order and the
    // mnemonics include their controls.
    m_firstShow = false;
    orderBarsForKeyboard();
    giveMnemonics();
    // Starts on tab 1 with the focus on the user name.
    PageControl->setCurrentIndex(0);
    placeLoginBox();
    eUSN->setFocus();
}

namespace {

// The widgets under `layout` that take the keyboard focus, left to right.
void focusableIn(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A widget that takes Tab focus is taken itself. A widget that does not is skipped
        // together with its children, since only nested layouts are searched.
        if (QWidget* w = item->widget(); w && w->focusPolicy() & Qt::TabFocus)
            out << w;
        else if (item->layout())
            focusableIn(item->layout(), out);
    }
}

} // namespace

void TfMain::orderBarsForKeyboard()
{
    // The areas put their controls in the bars after the window was built:
    // Tab walks both bars left to right all the same.
    QList<QWidget*> chain;
    focusableIn(PanelConn->layout(), chain);
    focusableIn(PanelSQL->layout(), chain);
    // Chains neighbours in order: widgets a, b, c give a→b and b→c.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TfMain::giveMnemonics()
{
    // The areas filled the window before it first shows. The menu's letters
    // are always there; the login panel is shown alone, the two bars with
    // every tab.
    QSet<QChar> menu;
    for (QAction* a : menuBar()->actions())
        if (const QChar c = Mnemonics::of(a->text()); !c.isNull())
            menu.insert(c);
    // The login panel and the working area get separate copies of the menu letters because they
    // are never shown together. The two bars and the tabs share one set.
    QSet<QChar> login = menu;
    Mnemonics::assign(PanelLogin, login);
    QSet<QChar> bars = menu;
    Mnemonics::assign(PanelConn, bars);
    Mnemonics::assign(PanelSQL, bars);
    Mnemonics::assign(PageControl, bars);
}

void TfMain::focusSearchField()
{
    // The first text field of the search bar: the member search.
    QList<QWidget*> bar;
    focusableIn(PanelConn->layout(), bar);
    for (QWidget* w : std::as_const(bar)) {
        // Only an enabled line edit is taken, so a search field switched off by another tab is
        // passed over. With none enabled, the focus stays where it was.
        if (qobject_cast<QLineEdit*>(w) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TfMain::scaleStep(bool grow)
{
    const QFont f = font();
    // A font given in pixels is converted at 72 points per inch: 13 px at 96 dpi is 9.75 pt.
    const qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / logicalDpiY();
    double factor = grow ? 1.1 : 0.9;
    if (grow) {
        // A window as high as the work area grows no further, but contents
        // made smaller always grow back, up to their starting size.
        const QScreen* s = screen();
        const bool room = s && s->availableGeometry().height() > frameGeometry().height();
        if (!room) {
            if (m_scale >= 1.0)
                return;
            // Growing is capped so the scale comes back exactly to 1. From 0.81: ×1.1 gives 0.891,
            // ×1.1 gives 0.9801, then min(1.1, 1.0203) gives 1.0.
            factor = std::min(factor, 1.0 / m_scale);
        }
    } else if (size * factor < 7.0) {
        return;   // scaling down stops where text would no longer be readable
    }
    constexpr int kBase = 10000;
    // The factor is passed as an integer ratio over 10000: 1.1 becomes 11000/10000.
    UiRoutines::ScaleBy(this, int(std::lround(factor * kBase)), kBase);
    m_scale *= factor;
    // Snapping to exactly 1 lets the m_scale >= 1.0 test hold after the scale grows back.
    if (std::abs(m_scale - 1.0) < 1e-6)
        m_scale = 1.0;
    placeLoginBox();
}

bool TfMain::scalingKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    const bool plusOrMinus = key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus;
    // The step acts when the first key of the pair goes up, Ctrl or the
    // keypad key alike.
    if (event->type() == QEvent::KeyRelease) {
        // Auto-repeat releases are ignored, so holding the key down gives a single step when it
        // finally goes up. A release of Ctrl also performs the step but is passed on; a release of
        // plus or minus is taken.
        if (key->isAutoRepeat() || !m_pendingScale || (!plusOrMinus && key->key() != Qt::Key_Control))
            return false;
        const bool grow = m_pendingScale > 0;
        m_pendingScale = 0;
        scaleStep(grow);
        return plusOrMinus;
    }
    if (!plusOrMinus)
        return false;
    // Exactly Ctrl, on the numeric keypad: the press is taken from the
    // focused control.
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Only Ctrl with the keypad flag counts: Ctrl+Shift with keypad plus, or plus from the main
    // keyboard, is left to the control.
    if (!mods.testFlag(Qt::KeypadModifier) || (mods & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    // The press only records the direction; scaleStep runs on the release.
    m_pendingScale = key->key() == Qt::Key_Plus ? 1 : -1;
    return true;
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // These events count as user activity for the supervisor, whichever widget receives them.
        m_supervisor->userInput();
        break;
    default:
        break;
    }
    if (scalingKey(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Status and role

QVariant TfMain::currentRowKey(QWidget* tab) const
{
    if (!tab || !dm)
        return {};
    // An empty property, an unknown name or an inactive dataset all give an empty key. Otherwise
    // the key is the dataset's bookmark.
    const QString name = tab->property(Shell::kRowDatasetProperty).toString();
    const Dataset* d = name.isEmpty() ? nullptr : dm->dataset(name);
    return d && d->isActive() ? d->bookmark() : QVariant();
}

QString TfMain::statusText(int index) const
{
    // The index follows buildStatusBar's panels, 0 to 4.
    return m_status[index]->text();
}

void TfMain::setStatusText(int index, const QString& text)
{
    m_status[index]->setText(text);
}

bool TfMain::isAdmin() const
{
    // False whenever no one is logged in, whatever m_role holds.
    return m_loggedIn && LoginService::isAdministrator(m_role);
}

void TfMain::requireAdmin() const
{
    if (!isAdmin()) {
        Msg::box(QStringLiteral("Comando riservato agli amministratori."), QStringLiteral("Folva: permessi"),
                 MsgFlags::Warning);
        // The command that asked stops at this throw, after the message.
        throw Abort();
    }
}

void TfMain::applyRole(const QString& role)
{
    m_role = role;
    // Tabs 5, 7 and 8 (indexes 4, 6 and 7) and closing other connections are for administrators
    // only.
    const bool admin = m_loggedIn && LoginService::isAdministrator(role);
    PageControl->setTabVisible(4, admin);
    PageControl->setTabVisible(6, admin);
    PageControl->setTabVisible(7, admin);
    CloseAllConn->setEnabled(admin);
    // Emitted on every call, including with the empty role at start-up and at logout.
    Q_EMIT roleApplied(admin);
}

void TfMain::showWorkingArea(bool on)
{
    PanelLogin->setVisible(!on);
    PanelConn->setVisible(on);
    PanelSQL->setVisible(on);
    PageControl->setVisible(on);
}

void TfMain::setLoginBusy(bool busy)
{
    for (QWidget* w : {static_cast<QWidget*>(eUSN), static_cast<QWidget*>(ePSW), static_cast<QWidget*>(bAccedi),
                       static_cast<QWidget*>(bLoginAutomatico), static_cast<QWidget*>(bReimposta)})
        w->setEnabled(!busy);
}

// ---------------------------------------------------------------------------
// Login and logout

void TfMain::bAccediClick()
{
    // A second click while logged in does nothing.
    if (m_loggedIn)
        return;
    // The login controls are disabled only while the internet check runs.
    setLoginBusy(true);
    const bool online = LoginService::internetAvailable(Settings ? Settings->probeAddress() : QString());
    setLoginBusy(false);
    if (!online) {
        Msg::box(QStringLiteral("Impossibile accedere al database remoto: la connessione internet non è disponibile."),
                 QStringLiteral("Folva: controllo connessione internet"), MsgFlags::Warning);
        return;
    }
    if (eUSN->text().isEmpty() || ePSW->text().isEmpty()) {
        Msg::box(QStringLiteral("Inserisci le tue credenziali in entrambi i campi."), kConnTitle, MsgFlags::Warning);
        return;
    }

    ConnectionParams params;
    // The connection parameters come from the settings. The typed name and password go to
    // LoginService::login alongside them.
    if (Settings) {
        params.host = Settings->host();
        params.database = Settings->databasePath();
        params.user = Settings->adminUser();
        params.password = Settings->adminPassword();
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<QString> role;
    try {
        // An empty result means the server was reached but the credentials were refused. An
        // exception means the login failed for another reason.
        role = LoginService::login(*dm, params, eUSN->text(), ePSW->text());
    } catch (...) {
        // A server that cannot be reached, a wrong database, refused
        // administrator credentials: a failed login, with the server's
        // reason. Nothing stays connected and no reconnection is offered.
        QGuiApplication::restoreOverrideCursor();
        dm->disconnectServer();
        setStatusText(0, kClosed);
        showLoginFailure(std::current_exception());
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    if (!role) {
        Msg::box(QStringLiteral("Impossibile accedere al database: credenziali errate"), kConnTitle, MsgFlags::Warning);
        setStatusText(0, kClosed);
        eUSN->clear();
        ePSW->clear();
        return;
    }

    try {
        // Logged in and role set before loggedIn is emitted, so listeners already see isLoggedIn
        // and isAdmin true.
        m_loggedIn = true;
        m_role = *role;
        // Widths set by hand last until the next login.
        ColumnStretch::newSession();
        Q_EMIT loggedIn();

        setStatusText(0, LoginService::openStateText(params));
        setStatusText(1, m_role);
        if (Settings) {
            const QString interval = Settings->LoadTimer();
            // A saved "15" sets the box to 15. Text that is not a number, or is 0, sets the box to
            // its minimum. The raw text still goes to the supervisor.
            SpinEditTimer->setValue(interval.toInt() ? interval.toInt() : SpinEditTimer->minimum());
            m_supervisor->setIntervalText(interval);
            const QString active = Settings->LoadTimerActive().trimmed();
            if (!active.isEmpty()) {
                bool isNumber = false;
                const int n = active.toInt(&isNumber);
                // Any non-zero number is on and "0" is off. Non-numeric text is on only when it
                // reads "True" in any case. The blocker keeps toggled from writing the value back
                // to the settings.
                const bool on = isNumber ? n != 0 : active.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                const QSignalBlocker block(cbAttivaTimer);
                cbAttivaTimer->setChecked(on);
            }
        }
        // Called directly because the blocker kept the toggled handler from running.
        CheckTimerAttivo();
        // The role is in place before anything of the working area is seen.
        applyRole(m_role);
        showWorkingArea(true);
        focusSearchField();
    } catch (...) {
        // A login that fails half-way leaves nothing open behind it.
        m_loggedIn = false;
        // Undoes the login, then rethrows, so the error still reaches the caller.
        LoginService::logout(*dm, tempFolder());
        applyRole(QString());
        showWorkingArea(false);
        setStatusText(0, kClosed);
        throw;
    }
}

void TfMain::bReimpostaClick()
{
    eUSN->clear();
    ePSW->clear();
}

void TfMain::bSalvaCredenzialiClick()
{
    if (eUSN->text().isEmpty() || ePSW->text().isEmpty()) {
        Msg::box(QStringLiteral("Le credenziali sono incomplete."), QStringLiteral("FolvaTresk: verifica credenziali"),
                 MsgFlags::Warning);
        return;
    }
    const quint16 key = Settings->cipherKey();
    // Both values use the same key, which bLoginAutomaticoClick uses to decrypt them.
    Settings->SaveLogin(EncryptStr(eUSN->text(), key), EncryptStr(ePSW->text(), key));
    Msg::box(QStringLiteral("Le credenziali sono state memorizzate con successo."),
             QStringLiteral("Tessimo: salvataggio credenziali"), MsgFlags::Information);
}

void TfMain::bCancellaCredenzialSalvateClick()
{
    Settings->ClearLogin();
    Msg::box(QStringLiteral("Le credenziali sono state cancellate."), QStringLiteral("FolvaTresk informa"),
             MsgFlags::Information);
}

void TfMain::bLoginAutomaticoClick()
{
    const quint16 key = Settings->cipherKey();
    eUSN->setText(DecryptStr(Settings->LoadUsername(), key));
    ePSW->setText(DecryptStr(Settings->LoadPassword(), key));
    // After filling the fields, the normal login runs with all its checks.
    bAccediClick();
}

void TfMain::bCloseConnClick()
{
    // Nothing typed is dropped without a question: "Annulla", or an edit that
    // cannot be saved, stops the logout and the session goes on as it was.
    settlePendingEdits();
    eUSN->clear();
    ePSW->clear();
    // Cleared before the logout and the role reset, so isAdmin is false from here on.
    m_loggedIn = false;
    try {
        // Errors from the logout are swallowed.
        LoginService::logout(*dm, tempFolder());
    } catch (...) {
        // the window goes back to the login panel whatever the files say
    }
    showWorkingArea(false);
    PageControl->setCurrentIndex(0);
    // Nothing of the session stays on the status bar: neither the role nor
    // the last field clicked.
    setStatusText(0, kClosed);
    setStatusText(1, QString());
    setStatusText(2, QString());
    // The supervisor's idle count starts again while the window waits for a login.
    m_supervisor->restartIdle();
    applyRole(QString());
    // Emitted last, after roleApplied(false). The menu keeper forgets its menu on this signal.
    Q_EMIT loggedOut();
}

// ---------------------------------------------------------------------------
// Exit

void TfMain::Esci1Click()
{
    bCloseConnClick();   // throws, logged in, when an edit cannot be saved
    // close() still goes through closeEvent, which asks again only if an edit is still open.
    close();
}

void TfMain::setSaveRoutine(Dataset* dataset, std::function<void()> routine)
{
    // One routine per dataset: a second call replaces the first, so setSaveRoutine(d, a) followed
    // by setSaveRoutine(d, b) keeps only b.
    for (auto& [d, r] : m_saveRoutines)
        if (d == dataset) {
            r = std::move(routine);
            return;
        }
    m_saveRoutines.append({dataset, std::move(routine)});
}

void TfMain::settlePendingEdits()
{
    if (!dm)
        return;
    QList<Dataset*> editing;
    for (Dataset* d : dm->serverDatasets())
        if (d->isActive() && d->isEditing())
            editing << d;
    if (editing.isEmpty())
        return;
    // Yes saves all edits and No cancels them. "Annulla", or any other answer, throws Abort so the
    // caller stops.
    switch (Msg::box(QStringLiteral("Salvare le modifiche in corso?"), QStringLiteral("Folva: modifiche in corso"),
                     MsgFlags::QuestionYesNoCancel)) {
    case QMessageBox::Yes:
        // A save that fails throws AppError, which also stops the caller.
        postPendingEdits();
        return;
    case QMessageBox::No:
        for (Dataset* d : std::as_const(editing))
            d->cancel();
        return;
    default:
        throw Abort();
    }
}

void TfMain::postPendingEdits()
{
    if (!dm)
        return;
    for (Dataset* d : dm->serverDatasets()) {
        if (!d->isActive() || !d->isEditing())
            continue;
        std::function<void()> routine;
        // Looks up the routine registered for this dataset. Without one, the data module's save is
        // used.
        for (const auto& [owner, r] : std::as_const(m_saveRoutines))
            if (owner == d)
                routine = r;
        if (routine)
            routine();
        else
            dm->save(*d);
        // A row still in edit was not saved: the session must not end over it.
        if (d->isEditing())
            throw AppError(QStringLiteral("Le modifiche in corso alla tabella %1 non sono state salvate.").arg(d->name()));
    }
}

void TfMain::Forzachiusuraprogramma1Click()
{
    // Ends the program only after the user confirms.
    if (!Msg::askDestructive(QStringLiteral("Forzare la chiusura del programma?"), QStringLiteral("Folva: conferma chiusura programma"),
                  MsgFlags::Question))
        return;
    terminate();
}

void TfMain::bCloseConn2Click()
{
    terminate();
}

// ---------------------------------------------------------------------------
// Connection supervision

void TfMain::CheckTimerAttivo()
{
    const bool on = cbAttivaTimer->isChecked();
    m_supervisor->setKeepAlive(on);
    // Panel 3 shows "00" and panel 4 "IP" until the first tick puts the real values there.
    setStatusText(3, on ? QStringLiteral("00") : QStringLiteral("off"));
    setStatusText(4, on ? QStringLiteral("IP") : QStringLiteral("off"));
}

void TfMain::TimerTimer()
{
    // Each second the idle text is updated. The address is updated only when a query ran, and
    // panel 0 shows the connection closed when the query failed.
    const ConnectionSupervisor::Tick t = m_supervisor->tick();
    setStatusText(3, t.idle);
    if (t.queried)
        setStatusText(4, t.address);
    if (t.failed)
        setStatusText(0, kClosed);
}

void TfMain::CountOpenConnClick()
{
    if (!dm->isConnected()) {
        Msg::box(QStringLiteral("La connessione al database è ancora chiusa."),
                 QStringLiteral("FOLVA TRESK: controllo connessione"), MsgFlags::Warning);
        return;
    }
    // Counting is offered only once the connection is open.
    const int n = m_supervisor->countAttachments();
    Msg::box(QStringLiteral("N° di connessioni precedenti aperte con il gestionale: %1\n\r\n\r"
                            "Nel conteggio sono escluse eventuali connessioni avvenute dopo questa.")
                 .arg(n),
             QStringLiteral("Folva: conteggio connessioni attive"), MsgFlags::Information);
}

void TfMain::CloseAllConnClick()
{
    if (!dm->isConnected()) {
        Msg::box(QStringLiteral("La connessione al database è ancora chiusa."),
                 QStringLiteral("FOLVA TRESK: controllo connessione"), MsgFlags::Warning);
        return;
    }
    // The administrator check comes after the connection check, so a collaborator with no
    // connection sees the connection message first.
    requireAdmin();
    if (!Msg::askDestructive(QStringLiteral("Chiudere tutte le altre connessioni degli utenti al database?\n\r"
                                 "Chi sta lavorando con il gestionale perderà le modifiche non salvate."),
                  QStringLiteral("FOLVA TRESK: chiusura connessioni"), MsgFlags::WarningYesNo))
        return;
    // Runs only after the user confirms the destructive question.
    const int closed = m_supervisor->closeOtherAttachments();
    Msg::box(QStringLiteral("Connessioni chiuse: %1 (esclusa quella corrente e quelle di sistema).\n\r\n\r"
                            "Se vuoi verificare il numero delle connessioni attive utilizza il comando "
                            "*Mostra il n° di connessioni precedenti aperte dal gestionale.")
                 .arg(closed),
             QStringLiteral("FOLVA TRESK: chiusura connessioni"), MsgFlags::Information);
}

namespace {

// The words of the server under the program's own: a message without the
// line that tells of a lost connection.
QString serverReason(const QString& message)
{
    const QString lost = QString::fromUtf8(Sql::kLostConnection);
    QStringList lines = message.split(QLatin1Char('\n'));
    // Lines equal to the lost-connection text once trimmed are dropped, and the rest is joined and
    // trimmed: "X\nlost\nY" becomes "X\nY".
    lines.removeIf([&](const QString& line) { return line.trimmed() == lost; });
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

void TfMain::showLoginFailure(std::exception_ptr failure)
{
    try {
        // Rethrown to sort by type. Abort shows nothing. AppError shows the server's reason under
        // its own title, or the application title. Anything else goes to Guard::showError.
        std::rethrow_exception(failure);
    } catch (const Abort&) {
    } catch (const AppError& e) {
        Msg::box(serverReason(e.message()), e.title().isEmpty() ? Msg::applicationTitle() : e.title(),
                 MsgFlags::Error);
    } catch (...) {
        Guard::showError(failure);
    }
}

void TfMain::handleError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        // The lost-connection text is searched for anywhere in the message, without its last
        // character.
        const bool lost = e.message().contains(QString::fromUtf8(Sql::kLostConnection).chopped(1));
        // Only a session that was logged in has a connection to get back.
        if (!lost || !m_loggedIn) {
            Guard::showError(error);
            return;
        }
        // The user is asked to run the query again. Reconnection is offered only when the server
        // does not answer the ping.
        Msg::plain(QStringLiteral("Esegui nuovamente l'interrogazione al database."));
        if (!dm->ping())
            recoverConnection(serverReason(e.message()));
    } catch (...) {
        Guard::showError(error);
    }
}

bool TfMain::recoverConnection(const QString& reason)
{
    // Outside a session there is nothing to reconnect.
    if (!m_loggedIn)
        return false;
    setStatusText(0, QStringLiteral("Stato della connessione: INTERROTTA"));
    QString question = QStringLiteral("La connessione al database si è interrotta. Vuoi connetterti nuovamente?");
    if (!reason.isEmpty())
        question += QStringLiteral("\n\r\n\r") + reason;
    const bool again = Msg::ask(question, QStringLiteral("Folva: ripristino connessione"), MsgFlags::Question);
    bool connected = false;
    if (again) {
        try {
            dm->reconnect();
            // Reconnected only if a ping after the reconnect succeeds. An exception is shown and
            // the status falls back to closed.
            connected = dm->ping();
        } catch (const std::exception&) {
            Guard::showError(std::current_exception());
        }
    }
    // Panel 0 shows the open state for the parameters in use, or the closed text.
    setStatusText(0, connected ? LoginService::openStateText(dm->connectionParams()) : kClosed);
    return connected;
}
