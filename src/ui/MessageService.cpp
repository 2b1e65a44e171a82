/*
 * Routes every message box, file dialog and folder dialog through one responder: the installed one
 * when set, otherwise a single static responder that shows real Qt dialogs. Each public call packs
 * its arguments into a MsgCall (boxCall for boxes), hands it to current(), and interprets what
 * comes back. ask and askDestructive reduce the int to "was it Yes", choose clamps it to a button
 * index, and the path calls pass the text through unchanged. The application title and the
 * installed responder are file-wide state read on every call, so a responder set with setResponder
 * answers everything until it is replaced.
 */
#include "ui/MessageService.h"

#include "ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

QString g_applicationTitle = QStringLiteral("Folva QZ");

// The responder used when none is installed: a modal QMessageBox over the active window for boxes,
// and a dialog made by FileDialog for paths.
class DialogResponder : public MessageResponder {
public:
    int box(const MsgCall& call) override
    {
        QMessageBox mb(QApplication::activeWindow());
        mb.setWindowTitle(call.title);
        mb.setText(MessageService::displayText(call.text));
        mb.setTextFormat(Qt::PlainText);
        // A call with captions of its own ignores the icon and buttons encoded in the flags and is
        // answered by choice as a button index.
        if (!call.buttons.isEmpty())
            return choice(mb, call);

        // The high nibble picks the icon, e.g. Warning (48) masks to 0x30; an unlisted value such
        // as 0x50 falls back to no icon.
        switch (call.flags & 0xF0) {
        case 0x10: mb.setIcon(QMessageBox::Critical); break;
        case 0x20: mb.setIcon(QMessageBox::Question); break;
        case 0x30: mb.setIcon(QMessageBox::Warning); break;
        case 0x40: mb.setIcon(QMessageBox::Information); break;
        default: mb.setIcon(QMessageBox::NoIcon); break;
        }

        QMessageBox::StandardButton first = QMessageBox::Ok;
        // The low nibble picks the buttons; 2 and values from 5 up fall to the plain OK box. first
        // stays Ok for the OK and OK/Cancel boxes and becomes Yes for the Yes/No families.
        switch (call.flags & 0x0F) {
        case 1:
            mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case 3:
            mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            first = QMessageBox::Yes;
            break;
        case 4:
            mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            first = QMessageBox::Yes;
            break;
        default:
            mb.setStandardButtons(QMessageBox::Ok);
            break;
        }
        // Standard buttons get Italian captions whatever Qt translation is loaded.
        if (auto* yes = mb.button(QMessageBox::Yes))
            yes->setText(QStringLiteral("Sì"));
        if (auto* no = mb.button(QMessageBox::No))
            no->setText(QStringLiteral("No"));
        if (auto* cancel = mb.button(QMessageBox::Cancel))
            cancel->setText(QStringLiteral("Annulla"));
        // defaultAnswer is honoured only when that button exists on this box, so asking for No on
        // an OK box leaves first in place.
        if (call.defaultAnswer && mb.button(QMessageBox::StandardButton(call.defaultAnswer)))
            first = QMessageBox::StandardButton(call.defaultAnswer);
        mb.setDefaultButton(first);

        // An arrow cursor covers any wait cursor set by the caller while the box is open, and is
        // removed right after exec.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int answer = mb.exec();
        QApplication::restoreOverrideCursor();
        // e.g. flags 52 give 52 & 0x0F = 4, so a box closed without a button answers No.
        if (answer == QMessageBox::Yes || answer == QMessageBox::No || answer == QMessageBox::Ok
            || answer == QMessageBox::Cancel)
            return answer;
        // Closed through the title bar: the box's escape answer.
        return (call.flags & 0x0F) == 4 ? QMessageBox::No
             : (call.flags & 0x0F) == 0 ? QMessageBox::Ok
                                        : QMessageBox::Cancel;
    }

    // A box with buttons of its own: the index of the one pressed.
    static int choice(QMessageBox& mb, const MsgCall& call)
    {
        mb.setIcon(QMessageBox::Question);
        QList<QPushButton*> buttons;
        for (const QString& caption : call.buttons)
            buttons << mb.addButton(caption, QMessageBox::ActionRole);
        // buttons is never empty here, since choice is reached only when call.buttons is not; an
        // out-of-range defaultButton falls back to the first button through QList::value.
        mb.setDefaultButton(buttons.value(call.defaultButton, buttons.first()));
        // Escape presses the last button, which is the answer choose gives for a box closed any
        // other way.
        mb.setEscapeButton(buttons.last());
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        mb.exec();
        QApplication::restoreOverrideCursor();
        // A null or unknown clicked button gives -1 from indexOf, mapped to the last index: with
        // three buttons, closing the box answers 2.
        const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(mb.clickedButton())));
        return pressed < 0 ? int(buttons.size()) - 1 : pressed;
    }

    QString path(const MsgCall& call) override
    {
        FileDialog::Kind kind = FileDialog::Kind::Open;
        switch (call.kind) {
        case MsgCall::OpenFile: kind = FileDialog::Kind::Open; break;
        case MsgCall::SaveFile: kind = FileDialog::Kind::Save; break;   // exports replace a file without asking
        case MsgCall::Folder: kind = FileDialog::Kind::Folder; break;
        // A Box call has no path to choose and answers with the empty text, the same as a cancel.
        case MsgCall::Box: return {};
        }
        std::unique_ptr<QFileDialog> dialog(
            FileDialog::create(kind, QApplication::activeWindow(), call.title, call.dir, call.filter));
        // Both a cancel and an empty selection give the empty text; the unique_ptr deletes the
        // dialog on every return.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return {};
        return dialog->selectedFiles().constFirst();
    }
};

// With g_responder null, g_dialogs answers. An installed pointer is used as is on every call until
// replaced.
DialogResponder g_dialogs;
MessageResponder* g_responder = nullptr;

MessageResponder& current()
{
    return g_responder ? *g_responder : static_cast<MessageResponder&>(g_dialogs);
}

MsgCall boxCall(const QString& text, const QString& title, int flags)
{
    MsgCall call;
    call.kind = MsgCall::Box;
    call.title = title;
    call.text = text;
    call.flags = flags;
    return call;
}

} // namespace

int MessageService::box(const QString& text, const QString& title, int flags)
{
    return current().box(boxCall(text, title, flags));
}

bool MessageService::ask(const QString& text, const QString& title, int flags)
{
    // True only for Yes: Ok, No and Cancel all give false, so flags without a Yes button always
    // answer false.
    return box(text, title, flags) == QMessageBox::Yes;
}

bool MessageService::askDestructive(const QString& text, const QString& title, int flags)
{
    MsgCall call = boxCall(text, title, flags);
    call.defaultAnswer = QMessageBox::No;
    return current().box(call) == QMessageBox::Yes;
}

int MessageService::choose(const QString& text, const QString& title, const QStringList& buttons, int defaultButton,
                           int flags)
{
    MsgCall call = boxCall(text, title, flags);
    call.buttons = buttons;
    call.defaultButton = defaultButton;
    const int answer = current().box(call);
    // An answer outside 0..size-1 becomes the last index. With an empty buttons list the box takes
    // the standard path, and the result is -1.
    return answer >= 0 && answer < buttons.size() ? answer : int(buttons.size()) - 1;
}

void MessageService::plain(const QString& text)
{
    box(text, applicationTitle(), MsgFlags::Plain);
}

QString MessageService::openFile(const QString& title, const QString& filter, const QString& dir)
{
    MsgCall call;
    call.kind = MsgCall::OpenFile;
    call.title = title;
    call.filter = filter;
    call.dir = dir;
    return current().path(call);
}

QString MessageService::saveFile(const QString& title, const QString& filter, const QString& dir)
{
    MsgCall call;
    call.kind = MsgCall::SaveFile;
    call.title = title;
    call.filter = filter;
    call.dir = dir;
    return current().path(call);
}

QString MessageService::folder(const QString& title)
{
    MsgCall call;
    call.kind = MsgCall::Folder;
    call.title = title;
    return current().path(call);
}

QString MessageService::applicationTitle()
{
    return g_applicationTitle;
}

void MessageService::setApplicationTitle(const QString& title)
{
    g_applicationTitle = title;
}

MessageResponder* MessageService::setResponder(MessageResponder* responder)
{
    MessageResponder* previous = g_responder;
    g_responder = responder;
    return previous;
}

MessageResponder* MessageService::responder()
{
    return g_responder;
}

QString MessageService::displayText(const QString& text)
{
    QString shown = text;
    // Only the "\n\r" pair is collapsed, which is the separator MissingRows::text joins its lines
    // with; a lone "\r" or "\r\n" is left as it is.
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return shown;
}
