/*
 * Tests how the member rules treat the ISC table when driven through an attached navigator or the
 * save routine. Each test checks three things: the message boxes the fixture's responder records,
 * the state and values of the dataset, and the rows read back from the database with stored().
 * StatementLog captures the program's SQL log category for the duration of one scope, so a test
 * can count the statements one click sends. Most tests call login() and then attach(), because the
 * navigator is built over module->ISC and handed to the rules object of the area that login
 * prepares.
 */
#include "MembersFixture.h"

#include "members/MemberRules.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QDate>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {

// The expected text for a duplicate USN or a duplicate PSW; a duplicate in any other unique column
// must produce a different message.
const QString kUnique = QStringLiteral("Attenzione: i campi Nome utente e Password devono essere univoci.");

// Statements the program sends while it lives (the SQL log category).
class StatementLog {
public:
    // Points the static list at this instance and turns on debug output for the folva.sql
    // category. The handler is a captureless lambda, because qInstallMessageHandler takes a plain
    // function pointer, so it can only reach the list through the static member. Messages from
    // every other category are dropped, not forwarded, while the log lives.
    StatementLog()
    {
        s_lines = &m_lines;
        QLoggingCategory::setFilterRules(QStringLiteral("folva.sql.debug=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
            if (s_lines && ctx.category && QByteArray(ctx.category) == "folva.sql")
                s_lines->append(msg);
        });
    }
    // Restores the previous handler before clearing the pointer and switches the category back
    // off, so output after the scope ends is neither captured nor written to a dangling list.
    ~StatementLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QStringLiteral("folva.sql.debug=false"));
        s_lines = nullptr;
    }
    // Compares after trimming and ignoring case but returns the lines untouched; for example "
    // update ISC set ..." matches "UPDATE".
    QStringList matching(const QString& start) const
    {
        QStringList out;
        for (const QString& l : m_lines)
            if (l.trimmed().startsWith(start, Qt::CaseInsensitive))
                out << l;
        return out;
    }

private:
    // Only one StatementLog can collect at a time, because a second one would repoint this shared
    // pointer.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

class MemberRulesTest : public MembersFixture {
protected:
    // Needs the module and area that login() sets up, so tests call it after logging in.
    void attach()
    {
        nav = std::make_unique<DbNavigator>(module->ISC, DbNavigator::allButtons());
        area().rules()->attachNavigator(nav.get());
    }
    // The failure message carries the id that could not be located.
    void go(int id) { ASSERT_TRUE(isc().locate(QStringLiteral("ID"), id)) << id; }
    // GEN_ID with an increment of 0 reads the generator's current value without advancing it, so
    // the test can see whether an action drew a key.
    qint64 sequence() { return stored(QStringLiteral("SELECT GEN_ID(GEN_ID_ISC, 0) FROM RDB$DATABASE")).toLongLong(); }

    std::unique_ptr<DbNavigator> nav;
};

// The first insert stores a placeholder row with key 101 and stays in Browse without a message. A
// second insert made from another row warns once and moves back to row 101; the generator still
// reads 101, which shows that no second key was drawn.
TEST_F(MemberRulesTest, InsertStoresOnePlaceholderThenLeadsBackToItWithoutDrawingAKey)
{
    login();
    attach();
    nav->click(DbNavigator::Insert);
    EXPECT_TRUE(responder->boxes().isEmpty());
    EXPECT_EQ(isc().state(), Dataset::State::Browse);
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("COGNOME"));
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 101);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = 101 AND COGN = 'COGNOME' AND NOME = 'NOME' "
                                    "AND PROV = 'QK' AND MODDATA2 IS NULL"))
                  .toInt(),
              1);

    isc().first();
    nav->click(DbNavigator::Insert);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: verifica iscritti non completati"));
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Attenzione, è già stato inserito")));
    EXPECT_EQ(responder->last().flags, 48);
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 101) << "the cursor goes to the placeholder";
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE COGN = 'COGNOME'")).toInt(), 1);
    EXPECT_EQ(sequence(), 101);
}

// Another connection stores a placeholder with an explicit key of 500, so the generator stays at
// 100. The block scope destroys the QSqlDatabase handle before removeDatabase, which Qt expects.
// The insert is then refused with a warning, and the bookmark, the row count and the generator are
// all unchanged.
TEST_F(MemberRulesTest, PlaceholderOfAnotherWorkstationRefusesTheInsertAndKeepsTheCursor)
{
    login();
    attach();
    const QString other = QUuid::createUuid().toString();
    {
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
        o.setDatabaseName(db.path());
        o.setUserName(QStringLiteral("SYSDBA"));
        o.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(o.open());
        QSqlQuery q(o);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME) VALUES (500, 'COGNOME', 'NOME')")))
            << q.lastError().text().toStdString();
        o.close();
    }
    QSqlDatabase::removeDatabase(other);

    isc().moveTo(3);
    const QVariant before = isc().bookmark();
    nav->click(DbNavigator::Insert);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().flags, 48);
    EXPECT_EQ(isc().bookmark(), before);
    EXPECT_EQ(isc().recordCount(), 12);
    EXPECT_EQ(sequence(), 100);
}

// The date stamp travels in the same UPDATE as the edited e-mail, so the log must show exactly one
// UPDATE naming both MODDATA2 and EMAIL. The log is scoped to the click so that its handler is
// removed before the assertions that follow. The malformed address is still stored, and the
// warning comes afterwards; clearing the field stores NULL and shows no message.
TEST_F(MemberRulesTest, NavigatorPostIsOneStampedUpdateThenWarnsAboutAMalformedAddress)
{
    login();
    attach();
    go(8);
    isc().edit();
    isc().setValue(QStringLiteral("EMAIL"), QStringLiteral("chiara.ferrari.example.net"));
    {
        StatementLog log;
        nav->click(DbNavigator::Post);
        const QStringList updates = log.matching(QStringLiteral("UPDATE"));
        ASSERT_EQ(updates.size(), 1);
        EXPECT_TRUE(updates[0].contains(QLatin1String("MODDATA2")) && updates[0].contains(QLatin1String("EMAIL")));
    }
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("L'indirizzo e-mail inserito non è corretto."));
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: verifica indirizzo e-mail"));
    EXPECT_EQ(stored(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 8")).toString(),
              QStringLiteral("chiara.ferrari.example.net"));
    EXPECT_EQ(stored(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = 8")).toDate(), QDate::currentDate());

    responder->clear();
    isc().edit();
    isc().setValue(QStringLiteral("EMAIL"), QString());
    nav->click(DbNavigator::Post);
    EXPECT_TRUE(responder->boxes().isEmpty());
    EXPECT_TRUE(stored(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 8")).isNull());
}

// A change the server refuses stays as typed, in edit, with one message
// saying why, whether it was posted with the navigator or saved by a
// command; the navigator's cancel then gives the stored member back.
TEST_F(MemberRulesTest, RefusedChangeStaysAsTypedWithOneMessageUntilCancelled)
{
    login();
    attach();
    struct Case {
        int id;
        const char* field;
        const char* value;
        const char* message;   // the whole text, or its start when it ends with "..."
    };
    const Case cases[] = {
        {2, "USN", "10482913", "Attenzione: i campi Nome utente e Password devono essere univoci."},   // member 1's
        {2, "PSW", "73920155", "Attenzione: i campi Nome utente e Password devono essere univoci."},
        {2, "USN", "123456789", "Il campo USN accetta al massimo 8 caratteri: il valore scritto ne ha 9...."},
        {3, "NOTE", "deleted elsewhere", "Il record della tabella ISC non esiste più..."},
    };
    // The navigator pass runs first and the save-routine pass second, over the same cases.
    for (bool viaSaveRoutine : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + "=" + c.value + (viaSaveRoutine ? " (save routine)" : " (navigator)"));
            const QString field = QString::fromLatin1(c.field);
            // Row 3 is deleted from the server side before editing, and it is reinserted after
            // Cancel so that the second pass finds it again.
            if (c.id == 3)
                module->FQ(QStringLiteral("DELETE FROM ISC WHERE ID = 3"));   // another workstation's delete
            responder->clear();
            go(c.id);
            const QString before = isc().text(field);
            isc().edit();
            // CF is typed as well, to show that fields other than the refused one also survive the
            // refusal.
            isc().setValue(QStringLiteral("CF"), QStringLiteral("TYPEDCF"));
            isc().setValue(field, QString::fromUtf8(c.value));
            if (viaSaveRoutine)
                Guard::run([&] { area().rules()->SaveISC(); });
            else
                nav->click(DbNavigator::Post);

            ASSERT_EQ(responder->boxes().size(), 1);
            EXPECT_EQ(responder->last().flags, 16);
            const QString message = QString::fromUtf8(c.message);
            // For the USN case, chopping the three trailing dots leaves a prefix ending in "ne ha
            // 9.", and that matches the nine-character value 123456789.
            if (message.endsWith(QLatin1String("...")))
                EXPECT_TRUE(responder->last().text.startsWith(message.chopped(3))) << responder->last().text.toStdString();
            else
                EXPECT_EQ(responder->last().text, message);
            EXPECT_EQ(isc().state(), Dataset::State::Edit);
            EXPECT_EQ(isc().text(field), QString::fromUtf8(c.value));
            EXPECT_EQ(isc().text(QStringLiteral("CF")), QStringLiteral("TYPEDCF"));
            EXPECT_FALSE(isc().cachedUpdates());
            // Row 3 no longer exists on the server, so there is no stored value to compare.
            if (c.id != 3) {
                EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM ISC WHERE ID = ?").arg(field), {c.id}).toString(), before);
            }

            nav->click(DbNavigator::Cancel);
            EXPECT_EQ(isc().state(), Dataset::State::Browse);
            EXPECT_EQ(isc().text(field), before);
            if (c.id == 3)
                module->FQ(QStringLiteral("INSERT INTO ISC (ID, COGN) VALUES (3, 'RESTORED')"));
        }
    }
}

// The branch's database may call its unique keys anything: the server's
// message names the column, and that is what counts.
TEST_F(MemberRulesTest, UniquenessMessageWhateverTheUniqueIndexIsCalled)
{
    // Replaces the named USN and PSW constraints with unique indexes under other names and adds
    // one on CF. The message therefore has to be chosen from the column the server reports, not
    // from the index name.
    prepare({QStringLiteral("ALTER TABLE ISC DROP CONSTRAINT UQ_ISC_USN"),
             QStringLiteral("ALTER TABLE ISC DROP CONSTRAINT UQ_ISC_PSW"),
             QStringLiteral("CREATE UNIQUE INDEX ACCESSO_WEB ON ISC (USN)"),
             QStringLiteral("CREATE UNIQUE INDEX CHIAVE_2 ON ISC (PSW)"),
             QStringLiteral("CREATE UNIQUE INDEX IX_CF_UNICO ON ISC (CF)")});
    login();
    attach();
    const struct {
        const char* field;
        const char* value;   // member 1's
        bool uniqueness;
    } cases[] = {{"USN", "10482913", true}, {"PSW", "73920155", true}, {"CF", "RSSMRA70C15H501K", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        responder->clear();
        go(2);
        isc().edit();
        isc().setValue(QString::fromLatin1(c.field), QString::fromLatin1(c.value));
        nav->click(DbNavigator::Post);
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().text == kUnique, c.uniqueness) << responder->last().text.toStdString();
        if (!c.uniqueness) {
            EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("Il valore del campo CF è già presente")));
        }
        EXPECT_FALSE(responder->last().text.contains(QLatin1String(c.value))) << "no key value is shown";
        EXPECT_TRUE(isc().isEditing());
        isc().cancel();
    }
}

TEST_F(MemberRulesTest, SaveRoutineStampsTodayAndKeepsARefusedCredentialAsTyped)
{
    // Presets a future date so that the stamp is seen to be overwritten with today's date, not
    // just filled in.
    prepare({QStringLiteral("UPDATE ISC SET MODDATA2 = '2030-01-01' WHERE ID = 1")});
    login();
    go(1);
    isc().edit();
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral("Nuova nota"));
    area().rules()->SaveISC();
    EXPECT_EQ(stored(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = 1")).toDate(), QDate::currentDate());
    EXPECT_EQ(isc().value(QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    EXPECT_FALSE(isc().cachedUpdates());

    go(2);
    isc().edit();
    isc().setValue(QStringLiteral("USN"), QStringLiteral("10482913"));
    // Called without Guard, so the AppError reaches the test. The row keeps its fixture date
    // 2024-11-05, and after Cancel the dataset shows the stored USN again.
    try {
        area().rules()->SaveISC();
        ADD_FAILURE() << "a duplicate user name was saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kUnique);
    }
    EXPECT_EQ(isc().text(QStringLiteral("USN")), QStringLiteral("10482913"));
    EXPECT_TRUE(isc().isEditing());
    EXPECT_FALSE(isc().cachedUpdates());
    EXPECT_EQ(stored(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = 2")).toDate(), QDate(2024, 11, 5));
    isc().cancel();
    EXPECT_EQ(isc().text(QStringLiteral("USN")), QStringLiteral("20739104"));
}

// Posting by moving to the next row stores the note but leaves MODDATA2 at its fixture date;
// stamping belongs only to navigator posts and the save routine.
TEST_F(MemberRulesTest, MovingOnPostsWithoutStamping)
{
    login();
    go(4);
    isc().edit();
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral("Spostato"));
    isc().next();
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM ISC WHERE ID = 4")).toString(), QStringLiteral("Spostato"));
    EXPECT_EQ(stored(QStringLiteral("SELECT MODDATA2 FROM ISC WHERE ID = 4")).toDate(), QDate(2025, 3, 1));
}

// Answering No leaves the row in the table. Answering Yes deletes the last row, leaving 11 rows
// with the cursor on record 10.
TEST_F(MemberRulesTest, DeleteAsksFirstAndLeavesTheCursorOnTheNewLastRow)
{
    login();
    attach();
    isc().last();
    const int id = isc().value(QStringLiteral("ID")).toInt();
    responder->answerNo();
    nav->click(DbNavigator::Delete);
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Eliminare l'iscritto selezionato?"));
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: conferma eliminazione iscritto"));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().flags, 36);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = ?"), {id}).toInt(), 1);

    responder->answerYes();
    nav->click(DbNavigator::Delete);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(isc().recordCount(), 11);
    EXPECT_EQ(isc().recNo(), 10);
}

// Delete and Insert each give one refusal message. The attempted Post leaves NOTE null, the table
// at 13 rows and the generator at 100.
TEST_F(MemberRulesTest, CollaboratorCanNeitherInsertNorDeleteNorPost)
{
    loginCollaborator();
    attach();
    go(3);
    for (DbNavigator::Button b : {DbNavigator::Delete, DbNavigator::Insert}) {
        responder->clear();
        nav->click(b);
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().text, QStringLiteral("Comando riservato agli amministratori."));
    }
    isc().edit();
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral("x"));
    nav->click(DbNavigator::Post);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), 13);
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM ISC WHERE ID = 3")).isNull(), true);
    EXPECT_EQ(sequence(), 100);
}

// Clicking the search area's apply button reconnects without any message, and the row count and
// bookmark are the same as before.
TEST_F(MemberRulesTest, ApplyOnlineReconnectsKeepingRowsAndCursor)
{
    login();
    isc().moveTo(5);
    const QVariant mark = isc().bookmark();
    search().bApplica->click();
    EXPECT_TRUE(responder->boxes().isEmpty());
    EXPECT_TRUE(module->isConnected());
    EXPECT_EQ(isc().recordCount(), 12);
    EXPECT_EQ(isc().bookmark(), mark);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), 13);
}

} // namespace

namespace {

// Deleting the other rows of MON$ATTACHMENTS ends those attachments in Firebird, which cuts this
// program's connection while the edit is open. After the save fails, the record must still be in
// edit with the typed note, and no uniqueness message may appear among the boxes.
TEST_F(MemberRulesTest, SaveCutOffByALostConnectionKeepsWhatWasTyped)
{
    login();
    go(1);
    isc().edit();
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral("scritta prima del guasto"));

    // Another attachment ends this program's one, as a server restart would.
    const QString other = QUuid::createUuid().toString();
    {
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
        o.setDatabaseName(db.path());
        o.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(o.open());
        QSqlQuery kill(o);
        ASSERT_TRUE(kill.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION")));
        o.close();
    }
    QSqlDatabase::removeDatabase(other);

    responder->answerNo();   // stay offline
    Guard::run([&] { area().rules()->SaveISC(); });
    EXPECT_TRUE(isc().isEditing());
    EXPECT_EQ(isc().text(QStringLiteral("NOTE")), QStringLiteral("scritta prima del guasto"));
    EXPECT_FALSE(responder->boxTexts().contains(kUnique));
}

} // namespace
