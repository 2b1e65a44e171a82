/*
 * Puts reports and folders into the main window. It adds the section's path editor, the search
 * bar's "Stampa" and "Modifica report" split buttons, and the Esplora and home page actions, with
 * each handler wrapped by `Guard` so exceptions reach the program's handler. Template actions go
 * to `ReportService` with the report datasets and a `ReportUi`, while a `MemberRowKeeper` keeps
 * the member dataset on its row. The shared folder path is read and saved through `Settings`. The
 * home page opens through a replaceable opener.
 */
#include "reports/ReportsArea.h"

#include "reports/ReportDatasets.h"
#include "reports/ReportService.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/FileRoutines.h"
#include "ui/FocusColours.h"
#include "ui/FormRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QToolButton>
#include <QBoxLayout>
#include <QUrl>

namespace {

const QString kFolderTitle = QStringLiteral("FOLVA TRESK: verifica cartella dei report");
const QString kExploreTitle = QStringLiteral("FOLVA TRESK: esplora cartella");
const QString kHomeTitle = QStringLiteral("Folva: home page");
const QString kNoSharedFolder = QStringLiteral("Cartella condivisa dei report non ancora creata");
const QString kCheckFolder = QStringLiteral("Controlla che la cartella non sia stata spostata o rinominata.");

// An existing folder named by an absolute path. A relative path would depend
// on the folder the program happened to be started from.
bool isFolder(const QString& path)
{
    // An empty path is never a folder, even though an empty QFileInfo could refer to the current
    // folder.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isAbsolute() && info.isDir();
}

// Keeps the member dataset still while a report runs: its controls are
// disabled (the grid and the card neither flicker nor follow the report) and
// afterwards, however the report ended, enabled again with the dataset back
// on the row it stood on.
class MemberRowKeeper {
public:
    // The row is read before the controls are disabled; with no dataset, -1 means nothing will be
    // moved back.
    explicit MemberRowKeeper(Dataset* members) : m_members(members), m_row(members ? members->recNo() : -1)
    {
        if (m_members)
            m_members->disableControls();
    }
    // The destructor re-enables the controls first and only then moves the dataset back. A failure
    // to move is swallowed, so unwinding after a report exception never throws a second time.
    ~MemberRowKeeper()
    {
        if (!m_members)
            return;
        m_members->enableControls();
        try {
            if (m_members->isActive() && m_row >= 0 && m_members->recNo() != m_row)
                m_members->moveTo(m_row);
        } catch (...) {
            // the row could not be left (a pending edit refused): it stays put
        }
    }
    MemberRowKeeper(const MemberRowKeeper&) = delete;
    MemberRowKeeper& operator=(const MemberRowKeeper&) = delete;

private:
    // A QPointer, so a dataset destroyed while the report ran is left alone.
    QPointer<Dataset> m_members;
    int m_row;
};

} // namespace

// The datasets get the admin check as a callback that reads the shell through a QPointer, so it
// answers false once the shell is gone.
ReportsArea::ReportsArea(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_module(module),
      m_data(std::make_unique<ReportDatasets>(module, [w = QPointer<Shell>(window)] { return w && w->isAdmin(); }))
{
    m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    buildSection();
    bindMenus();

    // Every bound field tells, on a click, how a template names its value.
    QPointer<Shell> w = window;
    // The click observer is global to DataMapper, so the destructor resets it to empty.
    DataMapper::setClickObserver([w](const QString& reference) {
        if (w)
            w->setStatusText(2, reference);
    });
}

ReportsArea::~ReportsArea()
{
    DataMapper::setClickObserver({});
}

QString ReportsArea::reportFolder() const
{
    return QDir(m_window->appPath()).absoluteFilePath(QLatin1String(kReportFolder));
}

QString ReportsArea::exploreFolder(int tag) const
{
    switch (tag) {
    case 0:
        return QDir(m_window->appPath()).absolutePath();
    case 1:
        return reportFolder();
    // With no stored path, or no Settings, the result is the kNoSharedFolder text. It is not an
    // absolute folder, so EsploraCartelleClick reports it as not found and shows that text.
    case 2: {
        const QString stored = Settings ? Settings->LoadReportPath() : QString();
        return stored.isEmpty() ? kNoSharedFolder : stored;
    }
    case 3:
        return QDir(m_window->appPath()).absoluteFilePath(QLatin1String(kMailFolder));
    // Any other tag gives an empty path, which EsploraCartelleClick ignores.
    default:
        return {};
    }
}

const ReportDataRegistry& ReportsArea::data() const
{
    return m_data->registry();
}

ReportUi ReportsArea::ui() const
{
    ReportUi ui;
    ui.pickSavePath = [](const QString& title, const QString& filter) { return Msg::saveFile(title, filter); };
    // The failure is rethrown inside Guard::run, so the program's own error handler shows it as it
    // would any command's exception.
    ui.showError = [](std::exception_ptr failure) { Guard::run([failure] { std::rethrow_exception(failure); }); };
    ui.showInformation = [](const QString& text, const QString& title) { Msg::information(text, title); };
    return ui;
}

void ReportsArea::setUrlOpener(UrlOpener opener)
{
    m_opener = std::move(opener);
}

bool ReportsArea::open(const QUrl& url) const
{
    // With no opener set the address counts as not opened.
    return m_opener && m_opener(url);
}

// ---------------------------------------------------------------------------
// Building

void ReportsArea::buildSection()
{
    QGroupBox* group = m_window->section(Shell::Section::Reports);
    eReportPath = new QLineEdit(group);
    eReportPath->setObjectName(QStringLiteral("eReportPath"));
    UiRoutines::installFocusColours(eReportPath, false);
    bSelReportPath = new QToolButton(group);
    bSelReportPath->setObjectName(QStringLiteral("bSelReportPath"));
    bSelReportPath->setIcon(bSelReportPath->style()->standardIcon(QStyle::SP_DirOpenIcon));
    bSelReportPath->setToolTip(QStringLiteral("Seleziona percorso della cartella condivisa"));
    bSaveReportPath = new QPushButton(QStringLiteral("Salva nuovo percorso"), group);
    bSaveReportPath->setObjectName(QStringLiteral("bSaveReportPath"));
    bSaveReportPath->setToolTip(QStringLiteral("Salva il percorso della cartella condivisa"));
    bResetReportPath = new QPushButton(QStringLiteral("Ripristina default"), group);
    bResetReportPath->setObjectName(QStringLiteral("bResetReportPath"));
    bResetReportPath->setToolTip(QStringLiteral("Ripristina il percorso di default"));

    auto* grid = new QGridLayout(group);
    // Row 0: the path across two columns and the browse button; row 1: save and reset, side by
    // side in equal stretched columns.
    grid->addWidget(eReportPath, 0, 0, 1, 2);
    grid->addWidget(bSelReportPath, 0, 2);
    grid->addWidget(bSaveReportPath, 1, 0);
    grid->addWidget(bResetReportPath, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Guard::wrap sends any exception from a handler to the program's error handler instead of
    // into Qt's signal delivery.
    connect(bSelReportPath, &QToolButton::clicked, this, Guard::wrap([this] { bSelReportPathClick(); }));
    connect(bSaveReportPath, &QPushButton::clicked, this, Guard::wrap([this] { bSaveReportPathClick(); }));
    connect(bResetReportPath, &QPushButton::clicked, this, Guard::wrap([this] { bResetReportPathClick(); }));
}

void ReportsArea::bindMenus()
{
    // The two buttons go first among the search bar's commands.
    QBoxLayout* commands = m_window->slot(Shell::Slot::Commands);
    bStampa = new QToolButton(commands->parentWidget());
    bStampa->setObjectName(QStringLiteral("bStampa"));
    bStampa->setText(QStringLiteral("Stampa"));
    bStampa->setPopupMode(QToolButton::MenuButtonPopup);
    bEditReport = new QToolButton(commands->parentWidget());
    bEditReport->setObjectName(QStringLiteral("bEditReport"));
    bEditReport->setText(QStringLiteral("Modifica report"));
    bEditReport->setPopupMode(QToolButton::MenuButtonPopup);
    commands->insertWidget(0, bStampa);
    commands->insertWidget(1, bEditReport);

    // Both parts of each button build the list of templates.
    UiRoutines::bindSplitButton(bStampa, [this] { bStampaClick(); }, this);
    UiRoutines::bindSplitButton(bEditReport, [this] { bEditReportClick(); }, this);

    QAction* explore[] = {m_window->action(Shell::Action::MainFolder), m_window->action(Shell::Action::ReportFolder),
                          m_window->action(Shell::Action::SharedReportFolder), m_window->action(Shell::Action::TempFolder)};
    // The tag stored in each action's data is the index exploreFolder expects, so the four actions
    // must stay in this order.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* action = explore[tag];
        action->setData(tag);
        connect(action, &QAction::triggered, this,
                Guard::wrap([this, action] { EsploraCartelleClick(action->data().toInt()); }));
    }
    connect(m_window->action(Shell::Action::HomePage), &QAction::triggered, this,
            Guard::wrap([this] { FolvadiTavrennaHomePageClick(); }));
}

// ---------------------------------------------------------------------------
// Template lists

void ReportsArea::bStampaClick()
{
    showTemplateMenu(bStampa, false);
}

void ReportsArea::bEditReportClick()
{
    showTemplateMenu(bEditReport, true);
}

void ReportsArea::showTemplateMenu(QToolButton* button, bool design)
{
    QWidget* tab = m_window->currentTabWidget();
    // The menu is made through the keeper for the current tab and its current row's key.
    ValueMenu* menu = m_window->menuKeeper()->newMenu(tab, m_window->currentRowKey(tab));
    // m_menu is a QPointer, so templateMenu() gives nullptr once the keeper deletes this list.
    m_menu = menu;
    const QIcon icon = button->style()->standardIcon(design ? QStyle::SP_FileDialogContentsView : QStyle::SP_FileIcon);
    const QDir folder(reportFolder());
    for (const QString& name : ReportService::templateFiles(folder.path()))
        menu->addValue(name, folder.absoluteFilePath(name), icon);
    // The designer's list ends with a new template, saved into the folder.
    if (design) {
        menu->addSeparator();
        // The empty path marks this item; the handler below tells it apart from templates, whose
        // paths are never empty.
        menu->addValue(QStringLiteral("Nuovo modello..."), QString(), button->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    }
    menu->setHandler([this, design](const QVariant& data) {
        const QString path = data.toString();
        // The path is copied into the lambda, so the handler does not depend on the QVariant after
        // it returns.
        Guard::run([this, design, path] {
            if (design && path.isEmpty())
                newTemplate();
            else
                design ? OnClickEditReportHandler(path) : OnClickStampaHandler(path);
        });
    });
    menu->popupBelow(button);
}

void ReportsArea::OnClickStampaHandler(const QString& path)
{
    // The keeper is made before the preview starts and destroyed after it returns or throws.
    MemberRowKeeper keep(m_module->ISC);
    ReportService::preview(path, data(), m_window->window(), ui());
}

void ReportsArea::OnClickEditReportHandler(const QString& path)
{
    // The keeper is made before the file check, so even a skipped design restores the members at
    // once.
    MemberRowKeeper keep(m_module->ISC);
    // A file deleted since the list was built is neither designed nor shown.
    if (!QFileInfo(path).isFile())
        return;
    ReportService::design(path, data(), m_window->window(), ui());
}

void ReportsArea::newTemplate()
{
    MemberRowKeeper keep(m_module->ISC);
    // The folder is created when missing; a failure here is not checked and is left to the
    // designer.
    QDir().mkpath(reportFolder());
    ReportService::designNew(reportFolder(), data(), m_window->window(), ui());
}

// ---------------------------------------------------------------------------
// Shared report folder

void ReportsArea::bSelReportPathClick()
{
    QString folder;
    // Only the editor is filled; nothing is stored until "Salva nuovo percorso".
    if (UiRoutines::BrowseForFolder(folder, QStringLiteral("Seleziona la cartella Folva_Report")))
        eReportPath->setText(folder);
}

void ReportsArea::bSaveReportPathClick()
{
    // The admin check comes before any check of the path.
    m_window->requireAdmin();
    // Backslashes become slashes and blanks are trimmed. The cleaned form is stored, so a path
    // such as "C:\Rep\..\Share\" is stored as "C:/Share".
    const QString path = QDir::fromNativeSeparators(eReportPath->text().trimmed());
    if (!isFolder(path)) {
        Msg::box(QStringLiteral("Impossibile salvare: il percorso non risulta valido.\n\r") + kCheckFolder, kFolderTitle,
                 MsgFlags::Error);
        return;
    }
    Settings->SaveReportPath(QDir::cleanPath(path));
    Msg::box(QStringLiteral("Il percorso della cartella è stato salvato con successo."), kFolderTitle,
             MsgFlags::Information);
}

void ReportsArea::bResetReportPathClick()
{
    m_window->requireAdmin();
    // The default is restored only when Folva_Report exists; then the editor and the stored
    // setting both take it.
    const QString path = reportFolder();
    if (!isFolder(path)) {
        Msg::box(QStringLiteral("Impossibile ripristinare.\n\rIl percorso *%1* non risulta valido.\n\r").arg(path)
                     + kCheckFolder,
                 kFolderTitle, MsgFlags::Error);
        return;
    }
    eReportPath->setText(path);
    Settings->SaveReportPath(path);
    Msg::box(QStringLiteral("Il percorso della cartella di default è stato ripristinato con successo."), kFolderTitle,
             MsgFlags::Information);
}

// ---------------------------------------------------------------------------
// Esplora and Help

void ReportsArea::EsploraCartelleClick(int tag)
{
    static const char* const titles[] = {
        "Contenuto della cartella principale",
        "Contenuto della cartella Folva_Report",
        "Contenuto della cartella condivisa Folva_Report",
        "Contenuto della cartella Folva_Mail-Inviate",
    };
    const QString folder = exploreFolder(tag);
    // The range check keeps `titles[tag]` inside its four entries.
    if (folder.isEmpty() || tag < 0 || tag > 3)
        return;
    if (!isFolder(folder)) {
        Msg::box(QStringLiteral("La cartella \"%1\" non è stata trovata.").arg(folder), kExploreTitle, MsgFlags::Error);
        return;
    }
    // The file dialog only shows the folder's content: whatever the user
    // picks or cancels is ignored.
    Msg::openFile(QString::fromUtf8(titles[tag]), QString(), folder);
}

void ReportsArea::FolvadiTavrennaHomePageClick()
{
    const QString address = Settings ? Settings->homePage().trimmed() : QString();
    if (address.isEmpty()) {
        Msg::box(QStringLiteral("L'indirizzo della home page non è impostato."), kHomeTitle, MsgFlags::Error);
        return;
    }
    // Only an http or https address with a host is opened; text without a scheme has an empty
    // scheme and is refused with the message below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        Msg::box(QStringLiteral("L'indirizzo della home page \"%1\" non è valido: si aprono solo indirizzi che "
                                "iniziano con http:// o https://.")
                     .arg(address),
                 kHomeTitle, MsgFlags::Error);
        return;
    }
    // The opener's false answer, from the desktop or the one set by setUrlOpener, is the only
    // failure reported here.
    if (!open(url))
        Msg::box(QStringLiteral("Impossibile aprire la home page \"%1\".").arg(address), kHomeTitle, MsgFlags::Error);
}
