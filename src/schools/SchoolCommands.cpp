/*
 * Carries out the commands that change schools, all on the module's school dataset. Menu commands
 * post any open edit, gather values and open a ValueMenu under their button through the window's
 * menu keeper, filed on tab(2) with the current school's bookmark. The chosen item comes back to a
 * handler member, which calls requireAdmin and then writes. Writes to several schools go through
 * writeToSelected, which refuses them all when a selected school is gone from the server and
 * otherwise holds the changes until SaveSCU; writes to one school go through saveCurrent.
 */
#include "schools/SchoolCommands.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "schools/SchoolQueries.h"
#include "schools/SchoolStore.h"
#include "schools/SchoolsTab.h"
#include "taxcode/ComuniDatabase.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/MissingRows.h"
#include "ui/ValueMenu.h"

#include <QStyle>
#include <QToolButton>

using namespace SchoolQueries;

namespace {

QVariant chosenText(const QVariant& data)
{
    // The cancel item becomes a null QVariant, so the field is written as NULL; any other choice
    // is written as its text.
    return ValueMenu::isCancel(data) ? QVariant() : QVariant(data.toString());
}

} // namespace

SchoolCommands::SchoolCommands(SchoolsTab& tab, Shell* window, Tdm* module)
    : QObject(&tab), m_tab(tab), m_window(window), m_dm(module)
{
}

Dataset& SchoolCommands::schools() const
{
    return *m_dm->SCU;
}

void SchoolCommands::postPending()
{
    // An open edit is posted first, so it is stored before the command moves to or edits other
    // rows.
    if (schools().isEditing())
        schools().post();
}

void SchoolCommands::popupMenu(QToolButton* button, const QStringList& values, Handler handler)
{
    // The menu is filed under tab(2) and the current school's bookmark, the same pair currentMenu
    // looks up.
    ValueMenu* menu = m_window->menuKeeper()->newMenu(m_window->tab(2), schools().bookmark());
    menu->addCancel(button->style()->standardIcon(QStyle::SP_DialogDiscardButton));
    menu->addValues(values, button->style()->standardIcon(QStyle::SP_ArrowRight));
    // The handler is a member-function pointer called on this, inside Guard::run like the other
    // commands.
    menu->setHandler([this, handler](const QVariant& data) { Guard::run([&] { (this->*handler)(data); }); });
    menu->popupBelow(button);
}

ValueMenu* SchoolCommands::currentMenu() const
{
    return m_window->menuKeeper()->menuFor(m_window->tab(2), schools().bookmark());
}

// -- several schools ------------------------------------------------------------------

void SchoolCommands::writeToSelected(const QString& field, const QVariant& value)
{
    Dataset& d = schools();
    if (!d.isActive())
        return;
    postPending();
    // The current school is remembered so the grid can return to it after the selected rows are
    // visited.
    const QVariant current = d.bookmark();
    const QList<int> rows = m_tab.DBGridSCU->selectedRows();
    if (rows.isEmpty()) {
        Msg::box(QStringLiteral("Seleziona uno o più scuole."), QStringLiteral("FOLVA TRESK: verifica scuole selezionate"),
                 MsgFlags::Warning);
        return;
    }
    // Schools another workstation deleted since the list was loaded: all or
    // none, as the save routine writes, so none is written; they are named
    // and the list is read again.
    const QVariantList gone = m_dm->missingKeys({QStringLiteral("SCU"), QStringLiteral("ID"), {}, {}}, d.keysOf(rows));
    if (!gone.isEmpty()) {
        QStringList missing;
        for (const QVariant& k : gone)
            missing << MissingRows::rowName(d, {{QStringLiteral("ID"), k}},
                                            {QStringLiteral("NOME"), QStringLiteral("COMUNE")}) +
                           QStringLiteral(" (ID %1)").arg(k.toLongLong());
        d.refresh();
        d.gotoBookmark(current);
        m_tab.DBGridSCU->selectCurrentRow();
        MissingRows::report(int(rows.size()), missing, MissingRows::Action::Refused,
                            QStringLiteral("FOLVA TRESK: verifica scuole selezionate"));
        return;
    }
    // Every change is held, then written by the save routine in one
    // transaction: a school the server refuses leaves every school as stored.
    d.setCachedUpdates(true);
    try {
        for (int r : rows) {
            d.moveTo(r);   // holds the school before
            d.edit();
            d.setValue(field, value);
        }
        m_dm->SaveSCU();
    } catch (...) {
        d.cancel();
        d.cancelUpdates();
        d.setCachedUpdates(false);
        d.gotoBookmark(current);
        throw;
    }
    d.gotoBookmark(current);
    m_tab.DBGridSCU->selectCurrentRow();
}

void SchoolCommands::saveCurrent(const QString& field, const QVariant& value)
{
    Dataset& d = schools();
    // No write without a current school; the value is saved at once, without held updates.
    if (!d.isActive() || d.recNo() < 0)
        return;
    d.edit();
    d.setValue(field, value);
    m_dm->SaveSCU();
}

void SchoolCommands::cbCodScuolaClick(int item)
{
    // An index outside the list writes nothing; index 0 carries an empty code, written as NULL,
    // and index 2 writes S. requireAdmin runs before anything is written.
    if (item < 0 || item >= typeCodes().size())
        return;
    m_window->requireAdmin();
    const QString code = typeCodes()[item].code;
    writeToSelected(QStringLiteral("COD"), code.isEmpty() ? QVariant() : QVariant(code));
}

// -- office -----------------------------------------------------------------------------

void SchoolCommands::bCaricaMenuUfficio()
{
    Dataset& d = schools();
    if (!d.isActive() || d.isEmpty())
        return;
    postPending();
    // The offices of the schools shown; then every school is shown again and
    // the school that was current is current again: the office goes to it.
    const QVariant current = d.bookmark();
    // recordCount is read while the filter is still on, so only the filtered rows' offices are
    // gathered.
    const int uff = d.fieldIndexOrThrow(QStringLiteral("UFF"));
    QStringList offices;
    for (int r = 0; r < d.recordCount(); ++r)
        offices << d.valueAt(r, uff).toString();
    if (d.isFiltered())
        d.setFiltered(false);
    d.gotoBookmark(current);

    popupMenu(m_tab.bMenuUfficio, ValueMenu::distinctSorted(offices), &SchoolCommands::OnClickInserisciUfficioHandler);
}

void SchoolCommands::OnClickInserisciUfficioHandler(const QVariant& data)
{
    m_window->requireAdmin();
    saveCurrent(QStringLiteral("UFF"), chosenText(data));
}

// -- type -----------------------------------------------------------------------------------

void SchoolCommands::bTipoClick()
{
    Dataset& d = schools();
    if (!d.isActive())
        return;
    postPending();
    if (d.isFiltered())
        d.setFiltered(false);   // the search text and the counter stay as they are

    // The types come from SchoolStore, not from the loaded rows; an empty result shows a message
    // and opens no menu.
    const QStringList types = SchoolStore(*m_dm).schoolTypes();
    if (types.isEmpty()) {
        Msg::plain(QStringLiteral("La tabella scuole è vuota."));
        return;
    }

    popupMenu(m_tab.bTipo, ValueMenu::distinctSorted(types), &SchoolCommands::OnClickInserisciTipoHandler);
}

void SchoolCommands::OnClickInserisciTipoHandler(const QVariant& data)
{
    m_window->requireAdmin();
    writeToSelected(QStringLiteral("TIPO"), chosenText(data));
}

// -- municipality -------------------------------------------------------------------------------

void SchoolCommands::bComuneIstitutoClick()
{
    Dataset& d = schools();
    // Unlike the type menu, this one needs a current school, because its handler writes to that
    // one school.
    if (!d.isActive() || d.recNo() < 0)
        return;
    postPending();
    // A query of its own on the municipalities database: the table the tax
    // code searches stays whole.
    OpenConnToComuni();
    QStringList names;
    for (const Municipality& m : provinceMunicipalities(kBranchProvince))
        names << m.name;
    names = ValueMenu::distinctSorted(names);
    // The check is made after distinctSorted, on the list the menu would show.
    if (names.isEmpty()) {
        Msg::plain(QStringLiteral("La tabella comuni è vuota."));
        return;
    }

    popupMenu(m_tab.bComuneIstituto, names, &SchoolCommands::OnClickInserisciComuneIstitutoHandler);
}

void SchoolCommands::OnClickInserisciComuneIstitutoHandler(const QVariant& data)
{
    m_window->requireAdmin();
    const QVariant name = chosenText(data);
    const Dataset& d = schools();
    const int f = d.fieldIndexOrThrow(QStringLiteral("COMUNE"));
    // A limit of zero or less skips the check; with a limit of 30, a 35-character name shows the
    // warning and Abort is thrown before saveCurrent. The cancel item, null, always passes and
    // writes NULL.
    const int limit = d.field(f).length;
    // A name the column cannot hold is refused whole, never cut.
    if (!name.isNull() && limit > 0 && name.toString().size() > limit) {
        Msg::box(QStringLiteral("Il nome del comune %1 è più lungo dei %2 caratteri che il campo Comune della scuola "
                                "può contenere: il comune non è stato inserito.")
                     .arg(name.toString())
                     .arg(limit),
                 QStringLiteral("FOLVA TRESK: comune della scuola"), MsgFlags::Warning);
        throw Abort();
    }
    saveCurrent(QStringLiteral("COMUNE"), name);
}

// -- aliases -------------------------------------------------------------------------------------

void SchoolCommands::bUppercaseDenIstClick()
{
    m_window->requireAdmin();
    // The change needs an administrator and a confirmation; answering no leaves every school
    // untouched.
    if (!Msg::askDestructive(QStringLiteral("Trasformare tutte le denominazioni degli istituti in maiuscolo e togliere le virgolette?"),
                  QStringLiteral("Folva: conferma modifiche"), MsgFlags::WarningYesNo))
        return;
    Dataset& d = schools();
    postPending();
    // The open edit is posted before the statement runs over every school.
    SchoolStore(*m_dm).normaliseAliases();
    // The list shows what is stored now, with its own statement, and the
    // counter agrees with it.
    if (d.isActive()) {
        d.refresh();
        m_tab.DBGridSCU->forgetSelection();
    }
    // The count runs even when the dataset is closed.
    m_tab.ContaScuole();
}
