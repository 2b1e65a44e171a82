#include "app/Program.h"
#include "app/TfMain.h"

#include "app/ListNamesPanel.h"
#include "app/TabFrames.h"
#include "app/UsersPanel.h"
#include "data/Tdm.h"
#include "importexport/ImportExportArea.h"
#include "mail/MailAccountsPanel.h"
#include "members/MemberCardArea.h"
#include "members/MembersArea.h"
#include "reports/ReportsArea.h"
#include "settings/TSettings.h"
#include "taxcode/TaxCodeArea.h"

Program::Program(TfMain* window, Tdm* module)
{
    auto isAdmin = [window] { return window->isAdmin(); };

    // The member register: rules, search bar, filter panel, tab 1.
    new MembersArea(window, module, this);
    new MemberCardArea(window, module, MembersArea::instance()->rules(), this);

    // Tab 8 and the member exports of tab 1 ("Esporta...").
    new ImportExportArea(window, module, this);

    // Tabs 3, 4 and 6: their frames and the controls the role acts on.
    new TabFrames(window, module, this);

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
    new TaxCodeArea(window, module, {}, this);
}

Program::~Program() = default;
