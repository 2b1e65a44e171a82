/*
 * Drives the export button of the members tab. The constructor wires the split button to
 * bEsportaClick, which pops up a menu with two entries. The chosen tag goes through
 * OnClickEsportaCSVHandler to one of the two exports. Both share exportShown: it asks for a new
 * file through askTarget, has MemberExports build the bytes from the members dataset ISC as
 * loaded, and writes them. Cancelling or choosing an existing file throws Abort, and nothing is
 * written.
 */
#include "importexport/ExportsMenu.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "importexport/MemberExports.h"
#include "ui/FileRoutines.h"
#include "ui/FormRoutines.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/ValueMenu.h"
#include "ui/WaitCursor.h"

#include <QFileInfo>
#include <QStyle>
#include <QToolButton>

namespace {

const QString kFilter = QStringLiteral("File CSV: dati delimitati da separatore di elenco (*.csv)");
const QString kTitle = QStringLiteral("FOLVA TRESK: esportazione in CSV (file delimitati da separatore di elenco)");

} // namespace

ExportsMenu::ExportsMenu(Shell* window, Tdm* module, QToolButton* bEsporta, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module), m_button(bEsporta)
{
    bEsporta->setToolTip(QStringLiteral("Esporta e-mail o contatti presenti in tabella in formato CSV"));
    // The button's click opens the menu, as a split button's arrow does.
    UiRoutines::bindSplitButton(bEsporta, [this] { bEsportaClick(); }, this);
}

void ExportsMenu::bEsportaClick()
{
    // The menu comes from the shell's menu keeper for the first tab, given the current ISC
    // bookmark.
    ValueMenu* menu = m_window->menuKeeper()->newMenu(m_window->tab(0), m_dm->ISC->bookmark());
    const QIcon icon = m_button->style()->standardIcon(QStyle::SP_DialogSaveButton);
    // The numbers passed with each entry are the tags that OnClickEsportaCSVHandler routes on: 0
    // for e-mail, 1 for contacts.
    menu->addValue(QStringLiteral("E-MAIL visualizzati in tabella"), 0, icon);
    menu->addValue(QStringLiteral("CONTATTI visualizzati in tabella"), 1, icon);
    // The export runs inside Guard::run, so the Abort thrown by askTarget, or an error while
    // writing, ends there and not in the menu.
    menu->setHandler([this](const QVariant& tag) { Guard::run([&] { OnClickEsportaCSVHandler(tag.toInt()); }); });
    menu->popupBelow(m_button);
}

void ExportsMenu::OnClickEsportaCSVHandler(int tag)
{
    if (tag == 0)
        EsportaMailToCSV();
    else if (tag == 1)
        EsportaContattiToCSV();
}

QString ExportsMenu::askTarget(const QString& title)
{
    QString path = Msg::saveFile(title, kFilter);
    if (path.isEmpty())
        throw Abort();
    // A name typed without an extension gets ".csv". A name with another extension keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // An existing file is never overwritten: the user is told why and the export is abandoned.
    if (QFileInfo::exists(path)) {
        Msg::box(QStringLiteral("Esportazione annullata: il nome del file che hai scelto è già utilizzato da un altro file."),
                 kTitle, MsgFlags::Error);
        throw Abort();
    }
    return path;
}

void ExportsMenu::exportShown(const QString& title, const std::function<QByteArray(const Dataset&)>& bytesOf)
{
    const QString path = askTarget(title);
    {
        // The wait cursor is scoped so that it is gone before the final message box appears.
        WaitCursor wait;
        Dataset& isc = *m_dm->ISC;
        MemberExports::writeFile(path, bytesOf(isc));
        // As after a walk through every row: the table stands on its last member.
        if (isc.isActive())
            isc.last();
    }
    // The confirmation is shown only after the file was written without an exception.
    Msg::information(UiRoutines::savedFileText(path), kTitle);
}

void ExportsMenu::EsportaMailToCSV()
{
    exportShown(QStringLiteral("Esportazione indirizzi e-mail in CSV (file delimitati da separatore di elenco)."),
                [](const Dataset& isc) { return MemberExports::mailList(MemberExports::addressesOf(isc)); });
}

void ExportsMenu::EsportaContattiToCSV()
{
    exportShown(QStringLiteral("Esportazione dei contatti in CSV (file delimitati da separatore di elenco)."),
                [](const Dataset& isc) { return MemberExports::contacts(MemberExports::contactsOf(isc)); });
}
