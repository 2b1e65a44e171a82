/*
 * Drives a UsersPanel over the data module's UTN dataset through its widgets, which are found by
 * object name, and checks two things: the dataset's state, and what a read-back shows actually
 * reached the database. SetUp builds the panel with a callback that returns the fixture's `admin`
 * member, and then reopens UTN on the logged-in row alone. Most tests hold a ScopedResponder,
 * which records each message box with its text, title, flags and default answer and then answers
 * it. Tests therefore count the boxes and inspect the last one. The fixture holds two users,
 * "admin" and "collab", and showAll loads both.
 */
#include "PanelTestSupport.h"

#include "app/UsersPanel.h"
#include "data/DatasetModel.h"
#include "ui/ScopedResponder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The exact text shown when a required field is missing; tests compare against it, and they also
// check that refusals for other reasons do not reuse it.
const QString kThreeFields = QStringLiteral("Per poter salvare devi prima completare tutti i tre campi obbligatori.");

class UsersPanelTest : public PanelDatabaseTest {
protected:
    void SetUp() override
    {
        PanelDatabaseTest::SetUp();
        // The lambda captures this and reads `admin` each time it is called, so a test can set
        // admin = false after the panel exists and act as a non-administrator without rebuilding
        // it.
        panel = std::make_unique<UsersPanel>(*module, [this] { return admin; });
        panel->show();
        // What the login leaves: only the logged-in user's row.
        utn().open(QStringLiteral("SELECT * FROM UTN WHERE USN = ? AND PSW = ?"),
                   {QStringLiteral("admin"), QStringLiteral("test-adm")});
    }

    void TearDown() override
    {
        // The panel is destroyed before the base tears down, so it never outlives the module it
        // was given.
        panel.reset();
        PanelDatabaseTest::TearDown();
    }

    Dataset& utn() { return *module->UTN; }
    // Navigator buttons are searched only inside the "NavUTN" widget, not across the whole panel.
    QToolButton* nav(const char* name) { return panel->findChild<QWidget*>(QStringLiteral("NavUTN"))->findChild<QToolButton*>(QLatin1String(name)); }
    QLineEdit* edit(const char* name) { return panel->findChild<QLineEdit*>(QLatin1String(name)); }
    QComboBox* roles() { return panel->findChild<QComboBox*>(QStringLiteral("cbRuoloUtente")); }
    QTableView* grid() { return panel->findChild<QTableView*>(QStringLiteral("DBGridUTN")); }

    void showAll() { panel->findChild<QPushButton*>(QStringLiteral("bMostraTuttiUtenti"))->click(); }
    // QComboBox::setCurrentIndex does not emit activated, so the signal is emitted by hand to run
    // the panel's handler for a role choice, which is where saving happens.
    void pickRole(int index)
    {
        roles()->setCurrentIndex(index);
        Q_EMIT roles()->activated(index);
    }
    // Moves UTN's current row to the user with that name, and with it the panel's bound fields;
    // returns whether such a row was found.
    bool select(const QString& usn)
    {
        return utn().locate(QStringLiteral("USN"), usn);
    }
    // The insert button, then the user typing into the two fields.
    void typeNewUser(const QString& usn, const QString& psw)
    {
        nav("navInsert")->click();
        QTest::keyClicks(edit("USN_U"), usn);
        QTest::keyClicks(edit("PSW_U"), psw);
    }
    // Both helpers query the database rather than the dataset, so they report only what was really
    // written.
    int users() { return countOf(QStringLiteral("SELECT COUNT(*) FROM UTN")); }
    QString roleOnServer(const QString& usn)
    {
        return readBack(QStringLiteral("SELECT LEV FROM UTN WHERE USN = ?"), {usn}).toString().trimmed();
    }

    bool admin = true;
    std::unique_ptr<UsersPanel> panel;
};

// SetUp left just the login row (1); the show-all button reloads every user (2). LEV is shown
// read-only because the role is changed through the combo.
TEST_F(UsersPanelTest, LoginRowFirstThenEveryUser)
{
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    showAll();
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    EXPECT_EQ(roles()->placeholderText(), QStringLiteral("Inserisci ruolo"));
    EXPECT_TRUE(edit("LEV")->isReadOnly());
}

// Every fixture password starts with "test-", so finding that text in either the display role or
// the tooltip role means a value is unmasked; a non-empty string means a mask is shown rather than
// a blank cell.
TEST_F(UsersPanelTest, PasswordsAreMaskedInFieldAndGrid)
{
    showAll();
    EXPECT_EQ(edit("PSW_U")->echoMode(), QLineEdit::Password);
    auto* model = grid()->model();
    const int col = module->dsUTN->columnOfField(QStringLiteral("PSW"));
    ASSERT_GE(col, 0);
    EXPECT_EQ(model->headerData(col, Qt::Horizontal).toString(), QStringLiteral("Password"));
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
            const QString shown = model->data(model->index(row, col), role).toString();
            EXPECT_FALSE(shown.contains(QStringLiteral("test-"))) << shown.toStdString();
            EXPECT_FALSE(shown.isEmpty());
        }
    }
}

// The quotes in the name and password check that they are stored as typed. Choosing index 1 saves
// at once: no box appears, the state returns to Browse, and the server holds LEV "C".
TEST_F(UsersPanelTest, NewUserWithRoleIsSavedAtOnce)
{
    ScopedResponder r;
    showAll();
    typeNewUser(QStringLiteral("o'brien"), QStringLiteral("pw'1"));
    pickRole(1);
    EXPECT_TRUE(r.boxes().isEmpty()) << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(utn().state(), Dataset::State::Browse);
    EXPECT_EQ(readBack(QStringLiteral("SELECT LEV FROM UTN WHERE USN = ? AND PSW = ?"),
                       {QStringLiteral("o'brien"), QStringLiteral("pw'1")})
                  .toString()
                  .trimmed(),
              QStringLiteral("C"));
}

// After the first save there are 3 users. Each case retries a name already stored: admin and
// collab from the fixture, and d'ami just saved.
TEST_F(UsersPanelTest, TakenUserNameIsRefusedAndTheTypedRowStays)
{
    ScopedResponder r;
    showAll();
    // A name with a quote, first saved, then asked for again.
    typeNewUser(QStringLiteral("d'ami"), QStringLiteral("uno"));
    pickRole(1);
    ASSERT_EQ(users(), 3);

    struct Case {
        QString usn;
        QString psw;
    } cases[] = {{"admin", "altra"}, {"d'ami", "due"}, {"collab", "test-col"}};
    for (const Case& c : cases) {
        r.clear();
        typeNewUser(c.usn, c.psw);
        pickRole(1);
        // Exactly one box per attempt, naming the refused user; cancel then discards the typed
        // row, so the count stays 3.
        ASSERT_EQ(r.boxes().size(), 1) << c.usn.toStdString();
        EXPECT_EQ(r.last().flags, 48);
        EXPECT_TRUE(r.last().text.contains(c.usn)) << r.last().text.toStdString();
        EXPECT_NE(r.last().text, kThreeFields);
        EXPECT_EQ(utn().state(), Dataset::State::Insert) << "what was typed stays";
        EXPECT_EQ(edit("USN_U")->text(), c.usn);
        nav("navCancel")->click();
        EXPECT_EQ(users(), 3);
    }

    // Renaming an existing user onto a taken name, through the post button.
    r.clear();
    ASSERT_TRUE(select(QStringLiteral("collab")));
    edit("USN_U")->selectAll();
    QTest::keyClicks(edit("USN_U"), QStringLiteral("admin"));
    // Confirms the keystrokes reached the dataset field before posting, so the post checks the new
    // name.
    ASSERT_EQ(utn().text(QStringLiteral("USN")), QStringLiteral("admin"));
    nav("navPost")->click();
    ASSERT_EQ(r.boxes().size(), 1) << int(utn().state());
    // The refused rename stays in Edit; after cancel, collab is still stored once.
    EXPECT_EQ(utn().state(), Dataset::State::Edit);
    nav("navCancel")->click();
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM UTN WHERE USN = 'collab'")), 1);

    // Changing only the password keeps the user's own name.
    r.clear();
    ASSERT_TRUE(select(QStringLiteral("collab")));
    edit("PSW_U")->selectAll();
    QTest::keyClicks(edit("PSW_U"), QStringLiteral("nuova"));
    // Posting collab with only a new password must pass, so the uniqueness check does not count
    // the row's own name against it.
    nav("navPost")->click();
    EXPECT_TRUE(r.boxes().isEmpty()) << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readBack(QStringLiteral("SELECT PSW FROM UTN WHERE USN = 'collab'")).toString(), QStringLiteral("nuova"));
}

// The four cases are an empty name, an empty password with role 0, no role chosen (posted
// directly), and a name of spaces only, which counts as missing.
TEST_F(UsersPanelTest, MissingFieldsShowTheThreeFieldsBoxAndLeaveNoRow)
{
    ScopedResponder r;
    showAll();
    struct Case {
        QString usn;
        QString psw;
        int role;   // -1: none chosen, post button
    } cases[] = {{"", "pw", 1}, {"nuovo", "", 0}, {"nuovo", "pw", -1}, {"   ", "pw", 1}};
    for (const Case& c : cases) {
        r.clear();
        typeNewUser(c.usn, c.psw);
        if (c.role < 0)
            nav("navPost")->click();
        else
            pickRole(c.role);
        ASSERT_EQ(r.boxes().size(), 1) << c.usn.toStdString() << "/" << c.psw.toStdString();
        EXPECT_EQ(r.last().text, kThreeFields);
        EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: verifica campi obbligatori"));
        EXPECT_EQ(r.last().flags, 16);
        // After the box the typed row is dropped: the state is back to Browse with 2 rows loaded
        // and 2 on the server.
        EXPECT_EQ(utn().state(), Dataset::State::Browse);
        EXPECT_EQ(utn().recordCount(), 2);
        EXPECT_EQ(users(), 2);
    }
}

TEST_F(UsersPanelTest, ServerRefusalShowsTheServersReason)
{
    ScopedResponder r;
    showAll();
    // Longer than the column: the field limit is bypassed on purpose.
    nav("navInsert")->click();
    utn().setValue(QStringLiteral("USN"), QStringLiteral("nomelunghissimo"));
    utn().setValue(QStringLiteral("PSW"), QStringLiteral("pw"));
    // Both attempts run on the same typed row, so the first failure must leave it in Insert for
    // the second post to retry it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        r.clear();
        if (attempt == 0)
            pickRole(1);               // through the save routine
        else
            nav("navPost")->click();    // direct post
        ASSERT_EQ(r.boxes().size(), 1) << attempt;
        EXPECT_EQ(r.last().flags, 16);
        EXPECT_NE(r.last().text, kThreeFields);
        EXPECT_TRUE(r.last().text.contains(QStringLiteral("truncat"), Qt::CaseInsensitive)
                    || r.last().text.contains(QStringLiteral("overflow"), Qt::CaseInsensitive))
            << r.last().text.toStdString();
        EXPECT_EQ(utn().state(), Dataset::State::Insert) << "the typed row stays";
        EXPECT_EQ(utn().text(QStringLiteral("USN")), QStringLiteral("nomelunghissimo"));
        // After the failed save the dataset is not in cached-updates mode.
        EXPECT_FALSE(utn().cachedUpdates());
    }
    EXPECT_EQ(users(), 2);
}

// Only "admin" has role "A" at the start. Delete is refused before any confirmation, and demoting
// with index 1 is refused too: server and dataset keep "A", and the combo goes back to index 0.
TEST_F(UsersPanelTest, LastAdministratorIsNeitherDeletedNorDemoted)
{
    ScopedResponder r;
    r.setDefaultAnswer(QMessageBox::Yes);
    showAll();
    ASSERT_TRUE(select(QStringLiteral("admin")));

    nav("navDelete")->click();
    ASSERT_EQ(r.boxes().size(), 1) << "refused before any question";
    EXPECT_EQ(r.last().flags, 48);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM UTN WHERE USN = 'admin'")), 1);

    pickRole(1);
    ASSERT_EQ(r.boxes().size(), 2);
    EXPECT_EQ(r.last().flags, 48);
    EXPECT_EQ(roleOnServer(QStringLiteral("admin")), QStringLiteral("A"));
    EXPECT_EQ(utn().text(QStringLiteral("LEV")), QStringLiteral("A"));
    EXPECT_EQ(roles()->currentIndex(), 0);

    // With a second administrator both become possible.
    ASSERT_TRUE(select(QStringLiteral("collab")));
    // Index 0 promotes collab to "A", after which admin can be demoted to "C" and deleted. The
    // delete asks once with No as the default, and the Yes default answer removes admin, leaving 1
    // user.
    pickRole(0);
    EXPECT_EQ(roleOnServer(QStringLiteral("collab")), QStringLiteral("A"));
    ASSERT_TRUE(select(QStringLiteral("admin")));
    pickRole(1);
    EXPECT_EQ(roleOnServer(QStringLiteral("admin")), QStringLiteral("C"));
    ASSERT_TRUE(select(QStringLiteral("admin")));
    r.clear();
    nav("navDelete")->click();
    ASSERT_EQ(r.boxes().size(), 1);
    EXPECT_EQ(r.last().text, QStringLiteral("Eliminare l'utente selezionato?"));
    EXPECT_EQ(r.last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: conferma eliminazione utente"));
    EXPECT_EQ(r.last().flags, 36);
    EXPECT_EQ(users(), 1);

    // Now "collab" is the only administrator.
    ASSERT_TRUE(select(QStringLiteral("collab")));
    r.clear();
    // Ctrl+Delete on the grid is a second way into deletion, and it meets the same
    // last-administrator rule as the button.
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(r.boxes().size(), 1);
    EXPECT_EQ(r.last().flags, 48);
    EXPECT_EQ(users(), 1);
}

// With No the user and the loaded row stay (2); with Yes, Ctrl+Delete removes collab. Two boxes in
// total show that each delete asked once.
TEST_F(UsersPanelTest, DeleteAsksAndNoKeepsTheUser)
{
    ScopedResponder r;
    showAll();
    ASSERT_TRUE(select(QStringLiteral("collab")));
    r.answerNo();
    nav("navDelete")->click();
    EXPECT_EQ(users(), 2);
    EXPECT_EQ(utn().recordCount(), 2);
    r.answerYes();
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(r.boxes().size(), 2);
}

// Once admin is false, each of the six commands must add exactly one box, so after the loop
// expected has reached 6. The server still holds both users and collab's "C".
TEST_F(UsersPanelTest, CollaboratorIsRefusedInEveryCommand)
{
    ScopedResponder r;
    r.setDefaultAnswer(QMessageBox::Yes);
    showAll();
    admin = false;
    ASSERT_TRUE(select(QStringLiteral("collab")));

    const std::function<void()> commands[] = {
        [&] { nav("navInsert")->click(); },
        [&] { pickRole(0); },
        [&] { nav("navDelete")->click(); },
        [&] { QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier); },
        [&] { showAll(); },
        [&] {
            QTest::keyClicks(edit("USN_U"), QStringLiteral("x"));
            nav("navPost")->click();
        },
    };
    int expected = 0;
    for (const auto& command : commands) {
        command();
        ++expected;
        ASSERT_EQ(r.boxes().size(), expected);
        EXPECT_EQ(r.last().flags, 16);
        EXPECT_EQ(r.last().text, QStringLiteral("Operazione riservata agli amministratori."));
    }
    EXPECT_EQ(users(), 2);
    EXPECT_EQ(roleOnServer(QStringLiteral("collab")), QStringLiteral("C"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM UTN WHERE USN = 'collab'")), 1);

    // Straight on the dataset (another control bound to it): the same rule.
    nav("navCancel")->click();
    // After cancel leaves the edit, calling remove straight on the dataset still throws AppError,
    // so the rule holds on the dataset and not only in the panel.
    EXPECT_THROW(utn().remove(), AppError);
    EXPECT_EQ(users(), 2);
}

// Clicking LEV sorts by it, but clicking the masked PSW column leaves LEV in place. The sort is
// cleared before reopening on a statement that returns no row, so the final check sees only what
// the click on the empty table did.
TEST_F(UsersPanelTest, TitleClickSortsLoadedRowsAndIgnoresAnEmptyTable)
{
    showAll();
    const int lev = module->dsUTN->columnOfField(QStringLiteral("LEV"));
    panel->sortByColumn(lev);
    EXPECT_EQ(utn().sortFields(), QStringList{QStringLiteral("LEV")});
    panel->sortByColumn(module->dsUTN->columnOfField(QStringLiteral("PSW")));
    EXPECT_EQ(utn().sortFields(), QStringList{QStringLiteral("LEV")}) << "not by the masked passwords";
    utn().setSortFields({});
    utn().close();
    utn().open(QStringLiteral("SELECT * FROM UTN WHERE 1 = 0"));
    panel->sortByColumn(lev);
    EXPECT_TRUE(utn().sortFields().isEmpty());
}

} // namespace
