#pragma once
#include "reports/ReportUi.h"
#include "ui/ValueMenu.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class QUrl;
class ReportDataRegistry;
class ReportDatasets;
class Tdm;
class Shell;

// Reports and folders in the main window: the "Stampa" and "Modifica report"
// split buttons of the search bar with their list of the templates in
// Folva_Report, section 7.3 of tab 7 (the shared report folder), the Esplora
// menu, the Help menu's home page, and the report field reference that a
// click on any bound field writes into status panel 2.
class ReportsArea : public QObject {
    Q_OBJECT
public:
    // Opens a web address outside the program; false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    ReportsArea(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~ReportsArea() override;

    static constexpr const char* kReportFolder = "Folva_Report";
    static constexpr const char* kMailFolder = "Folva_Mail-Inviate";

    // <program folder>/Folva_Report: the templates listed by both buttons and
    // the default of the shared report folder.
    QString reportFolder() const;
    // The folder of an Esplora item (0 program folder, 1 Folva_Report, 2 the
    // stored shared folder or the text that stands for it, 3 Folva_Mail-Inviate).
    QString exploreFolder(int tag) const;

    // The nine report datasets over the data module.
    const ReportDataRegistry& data() const;
    // What the report dialogs use: the message service's save dialog and the
    // program's error handler.
    ReportUi ui() const;
    // Replaces the desktop opener (for tests).
    void setUrlOpener(UrlOpener opener);

    // -- search bar -------------------------------------------------------------
    // Each builds a new template list (the previous one is deleted) and pops
    // it up below its button; every item carries its template's path.
    // "Stampa" and "Modifica report", in the search bar's commands.
    QToolButton* bStampa = nullptr;
    QToolButton* bEditReport = nullptr;
    void bStampaClick();
    void bEditReportClick();
    // The newest template list, or nullptr.
    ValueMenu* templateMenu() const { return m_menu; }
    // Previews a template; designs, then previews it. The member dataset
    // stays on its row with its controls enabled whatever happens.
    void OnClickStampaHandler(const QString& path);
    void OnClickEditReportHandler(const QString& path);
    // "Nuovo modello..." at the foot of the "Modifica report" list: the
    // designer on a new member list, to be saved into Folva_Report.
    void newTemplate();

    // -- tab 7, section 7.3 ---------------------------------------------------------
    QLineEdit* eReportPath = nullptr;
    QToolButton* bSelReportPath = nullptr;
    QPushButton* bSaveReportPath = nullptr;
    QPushButton* bResetReportPath = nullptr;
    void bSelReportPathClick();
    void bSaveReportPathClick();
    void bResetReportPathClick();

    // -- menus ----------------------------------------------------------------------
    void EsploraCartelleClick(int tag);
    void FolvadiTavrennaHomePageClick();

private:
    void buildSection();
    void bindMenus();
    void showTemplateMenu(QToolButton* button, bool design);
    bool open(const QUrl& url) const;

    Shell* m_window;
    Tdm* m_module;
    std::unique_ptr<ReportDatasets> m_data;
    QPointer<ValueMenu> m_menu;
    UrlOpener m_opener;
};
