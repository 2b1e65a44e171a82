/*
 * Exercises the main window's login panel on the fixture database. The tests cover the role each
 * account gets and what it unlocks, refused and failed logins, saved credentials, logout clean-up,
 * the save question the exit commands ask about a pending edit, the forced close, and saving the
 * window geometry. No message box is shown. The fixture's responder records each box's text, title
 * and flags and returns the answer set beforehand, so a test clears it before the step it checks.
 * Cases that log in end with bCloseConn, so the next case starts again at the login panel.
 */
#include "AppFixture.h"

#include "app/LoginService.h"
#include "app/QuitSignals.h"
#include "data/Dataset.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts how often a file of a folder is put in place (created, or renamed
// over the old one), which an atomic save does once per write.
class SaveCounter {
public:
    // IN_NONBLOCK makes read return -1 once no event is queued, which is what ends the loop in
    // take() instead of blocking the test.
    explicit SaveCounter(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // An atomic save writes a scratch file and renames it over the target, which gives
        // IN_MOVED_TO for the target's name. A first save gives IN_CREATE. Plain writes to the
        // file are not watched, so they are never counted.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~SaveCounter() { ::close(m_fd); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    // Saves of `name` since the last call.
    int take(const QString& name)
    {
        // Events have variable length: a header followed by e->len bytes of name. The buffer is
        // aligned so that the cast at the start of each record is aligned too.
        alignas(inotify_event) char buffer[4096];
        int saves = 0;
        ssize_t length = 0;
        // Reads until the queue is empty, so every event since the previous take() is counted,
        // however many reads that needs.
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + length;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // An event with len 0 concerns the watched folder itself. The name is NUL-padded,
                // and decodeName stops at the first NUL.
                if (e->len > 0 && QFile::decodeName(e->name) == name)
                    ++saves;
                // The next record starts after this header and its padded name.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return saves;
    }

private:
    int m_fd;
};

class LoginTest : public AppFixture {};

// One login attempt: the credentials typed, whether the window must accept them, and the role
// expected in status panel 1. The role is empty for refused attempts.
struct LoginCase {
    const char* user;
    const char* password;
    bool accepted;
    const char* role;
};

// Adds accounts whose roles are neither "A" nor "C", and one with a quote in both name and
// password. The quotes are doubled in the SQL literal, so the stored pair is o'brien / pw'q. The
// refused rows cover a wrong password, texts made of quotes and OR that must be taken as plain
// text, and "ADMIN", which shows that user names are compared case by case.
TEST_F(LoginTest, OutcomeTable)
{
    module->connectServer(db.params());
    module->FQ(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('minus', 'pw-a', 'a')"));
    module->FQ(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('other', 'pw-x', 'X')"));
    module->FQ(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('o''brien', 'pw''q', 'C')"));
    // Disconnects after inserting, so each login under test starts with the module closed.
    module->disconnectServer();

    const LoginCase cases[] = {
        {"admin", "test-adm", true, "A"},
        {"collab", "test-col", true, "C"},
        {"minus", "pw-a", true, "a"},
        {"other", "pw-x", true, "X"},
        {"o'brien", "pw'q", true, "C"},
        {"admin", "wrong", false, ""},
        {"admin", "' OR '1'='1", false, ""},
        {"' OR '1'='1", "' OR '1'='1", false, ""},
        {"ADMIN", "test-adm", false, ""},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        responder->clear();
        tryLogin(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(window->isLoggedIn(), c.accepted);
        if (c.accepted) {
            // Only the exact role "A" counts as administrator. The lower-case "a" and "X" both get
            // the collaborator's view: tabs 4, 6 and 7 and CloseAllConn hidden, tab 5 shown.
            const bool admin = QString::fromUtf8(c.role) == QLatin1String("A");
            EXPECT_EQ(window->statusText(1), QString::fromUtf8(c.role));
            EXPECT_TRUE(window->statusText(0).startsWith(QStringLiteral("Stato della connessione remota: APERTA su ")));
            EXPECT_FALSE(window->PanelLogin->isVisibleTo(window.get()));
            EXPECT_TRUE(window->PageControl->isVisibleTo(window.get()));
            EXPECT_EQ(window->PageControl->isTabVisible(4), admin);
            EXPECT_EQ(window->PageControl->isTabVisible(6), admin);
            EXPECT_EQ(window->PageControl->isTabVisible(7), admin);
            EXPECT_TRUE(window->PageControl->isTabVisible(5));
            EXPECT_EQ(window->CloseAllConn->isEnabled(), admin);
            // A login opens ISC but leaves MSG closed.
            EXPECT_TRUE(module->ISC->isActive());
            EXPECT_FALSE(module->MSG->isActive());
            // Logging out also disables CloseAllConn again, whatever the role was.
            window->bCloseConn->click();
            EXPECT_FALSE(module->isConnected());
            EXPECT_FALSE(window->CloseAllConn->isEnabled());
        } else {
            // Bad credentials give one box and clear both fields. Compare the unreachable database
            // in the next test, which keeps them.
            ASSERT_EQ(responder->boxTexts().size(), 1);
            EXPECT_EQ(responder->last().text, QStringLiteral("Impossibile accedere al database: credenziali errate"));
            EXPECT_EQ(responder->last().flags, 48);
            EXPECT_TRUE(window->eUSN->text().isEmpty());
            EXPECT_TRUE(window->ePSW->text().isEmpty());
            EXPECT_FALSE(module->isConnected());
            EXPECT_EQ(window->statusText(0), QStringLiteral("Stato della connessione: CHIUSA"));
        }
    }
}

// An empty password stops before any connection is tried. A database path that does not exist
// fails later, at opening, with other flags and a text of its own. The typed fields are kept, so
// the user can retry.
TEST_F(LoginTest, EmptyFieldsAndUnreachableDatabaseLeaveTheLoginPanel)
{
    tryLogin(QStringLiteral("admin"), QString());
    EXPECT_EQ(responder->last().text, QStringLiteral("Inserisci le tue credenziali in entrambi i campi."));
    EXPECT_FALSE(module->isConnected());

    settings->setDatabase(folder.path() + QStringLiteral("/missing.fdb"));
    responder->clear();
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().flags, 16);
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Impossibile aprire il database")));
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_EQ(window->eUSN->text(), QStringLiteral("admin"));   // the fields keep their text
    EXPECT_TRUE(window->PanelLogin->isVisibleTo(window.get()));
}

// Alternating roles checks that each login sets every tab's visibility anew, instead of keeping
// what the previous session showed.
TEST_F(LoginTest, CollaboratorAfterAdministratorAndBackGetsEachRoleWhole)
{
    tryLogin(QStringLiteral("collab"), QStringLiteral("test-col"));
    EXPECT_FALSE(window->PageControl->isTabVisible(6));
    window->bCloseConn->click();
    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    EXPECT_TRUE(window->PageControl->isTabVisible(6));
    EXPECT_TRUE(window->PageControl->isTabVisible(4));
    window->bCloseConn->click();
    tryLogin(QStringLiteral("collab"), QStringLiteral("test-col"));
    EXPECT_FALSE(window->PageControl->isTabVisible(4));
    EXPECT_FALSE(window->isAdmin());
}

// A user name alone is refused and nothing is stored. With both fields filled, a single save of
// the settings file holds the user name and the password, and the stored password is a
// 16-character text that differs from the typed one. The automatic login after bReimposta
// succeeds, so what was stored leads back to the right password.
TEST_F(LoginTest, SavedLoginIsEncipheredAndReplayed)
{
    window->eUSN->setText(QStringLiteral("admin"));
    window->bSalvaCredenziali->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Le credenziali sono incomplete."));
    EXPECT_TRUE(settings->LoadUsername().isEmpty());

    window->ePSW->setText(QStringLiteral("test-adm"));
    SaveCounter saves(folder.path());
    window->bSalvaCredenziali->click();
    EXPECT_EQ(responder->last().flags, 64);
    EXPECT_EQ(saves.take(QString::fromLatin1(TSettings::kFileName)), 1) << "user name and password in one save";
    EXPECT_NE(settings->LoadPassword(), QStringLiteral("test-adm"));
    EXPECT_EQ(settings->LoadPassword().size(), 16);

    window->bReimposta->click();
    window->bLoginAutomatico->click();
    EXPECT_TRUE(window->isLoggedIn());
    window->bCloseConn->click();

    // Drops the events from the login and logout, so that the next count covers only the delete.
    saves.take(QString::fromLatin1(TSettings::kFileName));
    window->bCancellaCredenzialSalvate->click();
    EXPECT_EQ(saves.take(QString::fromLatin1(TSettings::kFileName)), 1);
    // Deleting keeps the Username key but empties it, and sets IndexRuolo to "0". An automatic
    // login afterwards then asks for both fields.
    EXPECT_TRUE(settings->contains(QStringLiteral("LOGIN_ACCESSO"), QStringLiteral("Username")));
    EXPECT_TRUE(settings->LoadUsername().isEmpty());
    EXPECT_EQ(settings->readText(QStringLiteral("LOGIN_ACCESSO"), QStringLiteral("IndexRuolo")), QStringLiteral("0"));
    responder->clear();
    window->bLoginAutomatico->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Inserisci le tue credenziali in entrambi i campi."));
}

TEST_F(LoginTest, EnterInPasswordFieldLogsIn)
{
    window->eUSN->setText(QStringLiteral("admin"));
    // Return in the user field does not log in; only Return in the password field does.
    QTest::keyClick(window->eUSN, Qt::Key_Return);
    EXPECT_FALSE(window->isLoggedIn());
    window->ePSW->setText(QStringLiteral("test-adm"));
    QTest::keyClick(window->ePSW, Qt::Key_Return);
    EXPECT_TRUE(window->isLoggedIn());
}

TEST_F(LoginTest, LogoutEmptiesTheTemporaryFolderButKeepsItsSubfolders)
{
    const QString temp = window->tempFolder();
    // Covers a file with an extension, one without, and a hidden one. Logout must remove all
    // three, but leave the subfolder and what it holds.
    for (const char* name : {"a.txt", "noextension", ".hidden"}) {
        QFile f(temp + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(temp + QStringLiteral("/sub"));
    QFile keep(temp + QStringLiteral("/sub/inner.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    tryLogin(QStringLiteral("admin"), QStringLiteral("test-adm"));
    window->bCloseConn->click();
    const QStringList left = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QStringLiteral("sub")});
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/sub/inner.txt")));
    EXPECT_TRUE(window->eUSN->text().isEmpty());
}

// 5 commands × 4 answers = 20 cases, each with ISC's first row in edit and NOTE typed. Trace
// "close box, No": the answer leaves (true), but the close box does not log out (logsOut false).
// The window is then hidden yet still logged in, and NOTE keeps its old value. "Chiudi" logs out
// but keeps the window shown.
TEST_F(LoginTest, ChiudiEsciTheCloseBoxAndTheDesktopsSignalsAskWhetherToSaveAPendingEdit)
{
    struct Command {
        const char* what;
        std::function<void()> run;
        bool logsOut;
        bool staysVisible;
    };
    // The desktop's signals reach the window from the event loop, through
    // "Esci": waited for until the window closed or a box came, a few
    // seconds at most.
    const QuitSignals quitSignals(window->Esci1);
    // Waits in 20 ms slices. A box arriving also ends the wait, because after Annulla or a refused
    // save the window stays visible.
    auto signal = [this](int number) {
        ::raise(number);
        QElapsedTimer waited;
        waited.start();
        while (window->isVisible() && responder->boxes().isEmpty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    const Command commands[] = {
        {"Chiudi", [this] { window->bCloseConn->click(); }, true, true},
        {"Esci", [this] { window->Esci1->trigger(); }, true, false},
        {"close box", [this] { window->close(); }, false, false},
        {"SIGTERM", [&] { signal(SIGTERM); }, true, false},
        {"SIGHUP", [&] { signal(SIGHUP); }, true, false},
    };
    // The answer, whether the save is refused (the row deleted meanwhile at
    // another workstation), whether the command goes through, and what the
    // database holds afterwards.
    struct Answer {
        const char* what;
        int button;
        bool refused;
        bool leaves;
        bool stored;
    };
    const Answer answers[] = {
        {"Sì", QMessageBox::Yes, false, true, true},
        {"Sì, refused", QMessageBox::Yes, true, false, false},
        {"No", QMessageBox::No, false, true, false},
        {"Annulla", QMessageBox::Cancel, false, false, false},
    };
    const QString typed = QStringLiteral("scritto a mano");
    for (const Command& c : commands) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(c.what) + ", " + a.what);
            window->show();
            login();
            Dataset& isc = *module->ISC;
            isc.first();
            const QVariant id = isc.value(QStringLiteral("ID"));
            const QVariant before = isc.value(QStringLiteral("NOTE"));
            isc.edit();
            isc.setValue(QStringLiteral("NOTE"), typed);
            // The row is deleted through the module's own connection while ISC edits it, so the
            // save finds no row and is refused. An error box follows, and the command stops.
            if (a.refused)
                module->FQ(QStringLiteral("DELETE FROM ISC WHERE ID = ?"), {id});

            responder->clear();
            responder->answer(a.button);
            c.run();
            const QList<MsgCall> boxes = responder->boxes();
            ASSERT_EQ(boxes.size(), a.refused ? 2 : 1) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(boxes[0].text, QStringLiteral("Salvare le modifiche in corso?"));
            EXPECT_EQ(boxes[0].flags, MsgFlags::QuestionYesNoCancel);
            if (a.refused)
                EXPECT_EQ(boxes[1].flags, MsgFlags::Error);
            EXPECT_EQ(window->isLoggedIn(), !(a.leaves && c.logsOut));
            EXPECT_EQ(window->isVisible(), !a.leaves || c.staysVisible);
            if (a.leaves) {
                // After leaving, ISC is either closed or no longer in edit.
                EXPECT_FALSE(isc.isActive() && isc.isEditing());
            } else {
                // Still in the session, the row in edit with what was typed.
                EXPECT_TRUE(module->isConnected());
                EXPECT_TRUE(isc.isEditing());
                EXPECT_EQ(isc.text(QStringLiteral("NOTE")), typed);
                // Cancelling here lets the bCloseConn at the end log out without asking again.
                isc.cancel();
            }
            // Reconnects when the command closed the connection, only to read what the database
            // holds.
            if (!module->isConnected())
                module->connectServer(db.params());
            // A refused case has no row left to read. Otherwise "Sì" stored the typed text, while
            // "No" and "Annulla", the latter cancelled above, leave the old NOTE.
            if (!a.refused)
                EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM ISC WHERE ID = ?"), {id}).toString(),
                          a.stored ? typed : before.toString());
            window->bCloseConn->click();
            // ASSERT stops the loop if a case could not log out, since every later case relies on
            // starting at the panel.
            ASSERT_FALSE(window->isLoggedIn());
        }
    }
}

TEST_F(LoginTest, ExitCommandsAndForcedCloseAskFirst)
{
    int terminated = 0;
    // Replaces the window's terminate with a counter, so that the forced close does not end the
    // test process.
    window->terminate = [&] { ++terminated; };
    responder->answerNo();
    window->Forzachiusuraprogramma1->trigger();
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: conferma chiusura programma"));
    EXPECT_EQ(responder->last().flags, 36);
    responder->answerYes();
    window->Forzachiusuraprogramma1->trigger();
    EXPECT_EQ(terminated, 1);
    // bCloseConn2 reaches terminate as well, with the responder still answering Yes.
    window->bCloseConn2->click();
    EXPECT_EQ(terminated, 2);
}

TEST_F(LoginTest, GeometryIsSavedOnCloseAndAnUnwritableFileDoesNotBlockIt)
{
    window->show();
    window->resize(900, 700);
    window->close();
    const auto pos = settings->formPos();
    // Entries 2 and 3 of formPos hold the width and height given to resize.
    EXPECT_EQ(pos[2], 900);
    EXPECT_EQ(pos[3], 700);

    // A settings "file" that is a folder cannot be written: a warning, and the window still closes.
    const QString brokenFolder = folder.path() + QStringLiteral("/broken");
    // A folder with the settings file's name makes the write fail.
    QDir().mkpath(brokenFolder + QStringLiteral("/FolvaConf.ini"));
    TSettings broken(brokenFolder);
    // The global Settings is swapped so that the new TfMain uses the broken settings. It is
    // restored before the test ends, so the fixture's own settings are the ones in place
    // afterwards.
    Settings = &broken;
    TfMain other;
    other.show();
    other.close();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(responder->last().flags, 48);
    Settings = settings.get();
}

// With no colon in the path, the whole database path follows "APERTA su ". An empty address counts
// as available, while a host under the ".invalid" domain, which never resolves, does not.
TEST(LoginServiceText, OpenStateShowsThePartAfterTheLastColon)
{
    ConnectionParams p;
    p.host = QStringLiteral("server.example");
    p.database = QStringLiteral("/var/db/FOLVAQZ_2.FDB");
    EXPECT_EQ(LoginService::openStateText(p), QStringLiteral("Stato della connessione remota: APERTA su /var/db/FOLVAQZ_2.FDB"));
    EXPECT_TRUE(LoginService::internetAvailable(QString()));
    EXPECT_FALSE(LoginService::internetAvailable(QStringLiteral("ftp://example.invalid")));
}

} // namespace
