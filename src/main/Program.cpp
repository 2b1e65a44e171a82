#include "main/Program.h"
#include "app/TfMain.h"

#include "app/ListNamesPanel.h"
#include "app/UsersPanel.h"
#include "data/Tdm.h"
#include "importexport/ImportExportArea.h"
#include "mail/MailAccountsPanel.h"
#include "mail/MailArchiveArea.h"
#include "members/MemberCardArea.h"
#include "members/MemberRules.h"
#include "members/MembersArea.h"
#include "polls/PollsArea.h"
#include "reports/ReportsArea.h"
#include "schools/SchoolsArea.h"
#include "settings/TSettings.h"
#include "members/MemberCardTaxCode.h"

#include <QPointer>

Program::Program(TfMain* window, Tdm* module)
{
    auto isAdmin = [window] { return window->isAdmin(); };

    // The member register: rules, search bar, filter panel, tab 1.
    new MembersArea(window, module, this);
    new MemberCardArea(window, module, MembersArea::instance()->rules(), this);
    // A member edit still in progress at logout or exit goes through the
    // member save routine.
    QPointer<MemberRules> rules = MembersArea::instance()->rules();
    window->setSaveRoutine(module->ISC, [rules, module] { rules ? rules->SaveISC() : module->SaveISC(); });

    // Tabs 3 and 4: schools and subject codes.
    new SchoolsArea(window, module, this);

    // Tab 8 and the member exports of tab 1 ("Esporta...").
    new ImportExportArea(window, module, this);

    // Tab 5: the e-mail archive.
    new MailArchiveArea(window, module, this);

    // Tab 6: the polls.
    new PollsArea(window, module, this);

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

    new ReportsArea(window, module, this);
    new MemberCardTaxCode(window, module, {}, this);
}

Program::~Program() = default;
