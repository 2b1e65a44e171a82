#pragma once
#include <QString>
#include <QStringList>

// Every message box, file dialog and folder dialog of the program goes
// through this service, so that tests can answer them without a person.
//
// Box flags are the numbers used throughout the program:
//   0  plain OK box, no icon, under the application title
//   16 error, 48 warning, 64 information (OK button)
//   36 Yes/No question, 52 Yes/No warning
// (icon = flags & 0xF0: 16 error, 32 question, 48 warning, 64 information;
//  buttons = flags & 0x0F: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No).
// A box returns QMessageBox::Ok, Yes, No or Cancel as an int.
namespace MsgFlags {
constexpr int Plain = 0;
constexpr int Error = 16;
constexpr int Question = 36;
constexpr int QuestionYesNoCancel = 35;
constexpr int Warning = 48;
constexpr int WarningYesNo = 52;
constexpr int Information = 64;
}

// One request made to the service, as a responder sees it.
struct MsgCall {
    enum Kind { Box, OpenFile, SaveFile, Folder };
    Kind kind = Box;
    QString title;
    QString text;   // box text exactly as the caller passed it
    int flags = 0;  // box flags; 0 for dialogs
    QString filter; // file dialogs
    QString dir;    // file dialogs: start folder or suggested file
    // A question with buttons of its own: their captions, left to right.
    // The answer is the index of the button pressed.
    QStringList buttons;
    int defaultButton = 0;
    // A box with standard buttons: the one that has the focus (Enter), as a
    // QMessageBox::StandardButton; 0 for the box's first button.
    int defaultAnswer = 0;
};

// Answers the service's requests. The default one shows real dialogs; tests
// install their own (see ScopedResponder).
class MessageResponder {
public:
    virtual ~MessageResponder() = default;
    // Returns QMessageBox::Ok / Yes / No / Cancel; for a box with buttons of
    // its own, the index of the one pressed.
    virtual int box(const MsgCall& call) = 0;
    // Returns the chosen path, or an empty text when the user cancels.
    virtual QString path(const MsgCall& call) = 0;
};

class MessageService {
public:
    static int box(const QString& text, const QString& title, int flags);
    // A Yes/No box (36 unless other flags are given); true for "Sì".
    static bool ask(const QString& text, const QString& title, int flags = MsgFlags::Question);
    // The question before deleting or overwriting something: a Yes/No box
    // whose default button is "No", so that Enter never destroys anything.
    static bool askDestructive(const QString& text, const QString& title, int flags = MsgFlags::Question);
    // A question with buttons of its own (`buttons`, left to right; the
    // default one has the focus): returns the index of the button pressed.
    // Closing the box any other way answers the last button.
    static int choose(const QString& text, const QString& title, const QStringList& buttons, int defaultButton = 0,
                      int flags = MsgFlags::Question);
    // The plain OK box under the application title.
    static void plain(const QString& text);
    static void error(const QString& text, const QString& title) { box(text, title, MsgFlags::Error); }
    static void warning(const QString& text, const QString& title) { box(text, title, MsgFlags::Warning); }
    static void information(const QString& text, const QString& title) { box(text, title, MsgFlags::Information); }

    static QString openFile(const QString& title, const QString& filter = {}, const QString& dir = {});
    static QString saveFile(const QString& title, const QString& filter = {}, const QString& dir = {});
    static QString folder(const QString& title);

    // Title of the plain boxes: "Folva QZ" unless set otherwise.
    static QString applicationTitle();
    static void setApplicationTitle(const QString& title);

    // Installs a responder (nullptr = real dialogs); returns the previous one.
    // The service does not take ownership.
    static MessageResponder* setResponder(MessageResponder* responder);
    static MessageResponder* responder();

    // The text as shown: each "\n\r" becomes one line break.
    static QString displayText(const QString& text);
};

using Msg = MessageService;
