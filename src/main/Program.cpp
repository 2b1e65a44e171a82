#include "main/Program.h"

#include "app/ListNamesPanel.h"
#include "app/Shell.h"
#include "app/TfMain.h"
#include "app/UsersPanel.h"
#include "data/Tdm.h"
#include "importexport/ImportExportArea.h"
#include "mail/MailAccountsPanel.h"
#include "mail/MailArchiveArea.h"
#include "members/MemberCardArea.h"
#include "members/MemberRules.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "polls/PollsArea.h"
#include "reports/ReportsArea.h"
#include "ui/DataGrid.h"
#include "schools/SchoolsArea.h"
#include "schools/SubjectCodesTab.h"
#include "settings/TSettings.h"

#include <QPointer>

Program::Program(TfMain* window, Tdm* module)
{
    Shell* shell = &window->shell();
    auto isAdmin = [window] { return window->isAdmin(); };

    // The member register: rules, search bar, filter panel, tab 1; the card
    // of tab 2 with its tax-code commands.
    m_members = new MembersArea(shell, module, this);
    m_card = new MemberCardArea(shell, module, m_members->rules(), this);
    // A member edit still in progress at logout or exit goes through the
    // member save routine.
    QPointer<MemberRules> rules = m_members->rules();
    shell->setSaveRoutine(module->ISC, [rules, module] { rules ? rules->SaveISC() : module->SaveISC(); });

    // Tabs 3 and 4: schools and subject codes. A double click on a member or
    // on a subject code opens the card.
    m_schools = new SchoolsArea(shell, module, this);
    m_card->openOnDoubleClick(m_members->grid());
    m_card->openOnDoubleClick(m_schools->subjectCodes()->DBGridCLA);

    // Tab 8, which loads the member list again after an import, and the
    // member exports of tab 1 ("Esporta...").
    m_importExport = new ImportExportArea(shell, module, m_members, m_members->table()->bEsporta, this);

    // Tab 5: the e-mail archive.
    m_mail = new MailArchiveArea(shell, module, this);

    // Tab 6: the polls.
    m_polls = new PollsArea(shell, module, this);

    // Tab 7: users, list names, mail accounts.
    auto* users = new UsersPanel(*module, isAdmin);
    window->replaceSection(window->GroupUtenti, users);
    auto* lists = new ListNamesPanel(*module, isAdmin);
    window->replaceSection(window->GroupListe, lists);
    if (Settings) {
        auto* mail = new MailAccountsPanel(*Settings, isAdmin);
        window->replaceSection(window->GroupMail, mail);
        QObject::connect(window, &TfMain::loggedIn, mail, &MailAccountsPanel::loadForLogin);
        QObject::connect(window, &TfMain::loggedOut, mail, &MailAccountsPanel::onLogout);
    }
    // After a login the users section shows the logged-in user's row alone
    // (what the login's own query left); "Mostra tutti" lists everyone.

    // The search bar's "Stampa" and "Modifica report", tab 7's report folder.
    m_reports = new ReportsArea(shell, module, this);
}

Program::~Program() = default;
