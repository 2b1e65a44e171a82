// Saves in the running program against a second workstation (a second
// attachment to the same database): a field changed at both is never
// overwritten without the user's decision, and a refused write tells why in
// Italian and puts the focus on the field it names.
#include "WholeProgramFixture.h"

#include "data/Dataset.h"
#include "ui/DbNavigator.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QTest>
#include <QUuid>

namespace {

// After the normal login, and after showing the window, the setup opens a second connection to the
// same database file under a unique name. That connection writes beside the program as a second
// workstation.
class SaveConflictTest : public WholeProgramFixture {
protected:
    void SetUp() override
    {
        WholeProgramFixture::SetUp();
        login();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A fresh UUID as the connection name keeps it apart from the program's own connection and
        // from those of earlier tests.
        other = QUuid::createUuid().toString();
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
        o.setDatabaseName(db.path());
        o.setUserName(QStringLiteral("SYSDBA"));
        o.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(o.open()) << o.lastError().text().toStdString();
    }
    void TearDown() override
    {
        // The connection is closed before it is removed. Passing false fetches it without opening
        // it again.
        QSqlDatabase::database(other, false).close();
        QSqlDatabase::removeDatabase(other);
        WholeProgramFixture::TearDown();
    }

    // The other workstation writes and commits.
    void elsewhere(const QString& sql, const QVariantList& params)
    {
        // Parameters bind by position, in list order. A failure to prepare or to execute stops the
        // helper and prints the driver's error text.
        QSqlQuery q(QSqlDatabase::database(other));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Selecting all first makes the typed keys replace the field's text; the test then expects the
    // bound dataset to be in editing.
    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    QString other;
};

// One case of the conflict test: the dataset and record, the field changed at both sides, the edit
// and caption that show it, and how the save is made (by the navigator when one is set, otherwise
// by the button).
struct Table {
    const char* dataset;
    const char* keyField;
    int key;
    const char* field;
    const char* editName;    // the card's edit bound to the field
    const char* caption;     // how the question names the field
    const char* navigator;   // saved by this navigator's post,
    const char* button;      // or by this button
};

TEST_F(SaveConflictTest, AFieldChangedAtBothWorkstationsIsSavedOnlyAsTheUserDecides)
{
    const Table tables[] = {
        {"ISC", "ID", 1, "COGN", "COGN", "Cognome", "NavIscAdm", nullptr},
        {"SCU", "ID", 1, "DSREG", "DSREG", "Reggente", "NavScuAdm", nullptr},
        {"POLL", "ID", 2, "TIT", "TIT", "Titolo del sondaggio (100 caratteri)", nullptr, "bSaveTitlePOLL"},
    };
    // The enum order matches the order of the three buttons the question must offer: Sovrascrivi,
    // Ricarica, Annulla.
    enum Answer { Overwrite, Reload, Cancel };
    for (const Table& t : tables) {
        for (Answer answer : {Overwrite, Reload, Cancel}) {
            SCOPED_TRACE(std::string(t.dataset) + " answer " + std::to_string(answer));
            Dataset& d = *module->dataset(QLatin1String(t.dataset));
            ASSERT_TRUE(d.locate(QLatin1String(t.keyField), t.key));
            const QString table = QLatin1String(t.dataset), field = QLatin1String(t.field);
            const QString storedSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, QLatin1String(t.keyField));
            // The answer's number makes each round's values unique, for example "SCRITTO 1" and
            // "ALTROVE 1" for Reload. A value left over from an earlier round therefore cannot
            // pass.
            const QString typed = QStringLiteral("SCRITTO %1").arg(answer);
            const QString theirs = QStringLiteral("ALTROVE %1").arg(answer);

            auto* edit = find<QLineEdit>(t.editName);
            typeInto(edit, typed);
            ASSERT_TRUE(d.isEditing());
            // The second workstation changes the same field only after the edit has begun here,
            // which is what must raise the question on save.
            elsewhere(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, field, QLatin1String(t.keyField)),
                      {theirs, t.key});
            responder->clear();
            responder->answer(answer);
            if (t.navigator)
                find<DbNavigator>(t.navigator)->click(DbNavigator::Post);
            else
                find<QPushButton>(t.button)->click();

            ASSERT_EQ(responder->boxes().size(), 1) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
            const MsgCall question = responder->last();
            EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Sovrascrivi"), QStringLiteral("Ricarica"),
                                                     QStringLiteral("Annulla")}));
            // The question must name the field by its caption and show both values: the one now
            // stored and the one typed here.
            EXPECT_TRUE(question.text.contains(QStringLiteral("- %1: ora «%2», scritto qui «%3»")
                                                   .arg(QLatin1String(t.caption), theirs, typed)))
                << question.text.toStdString();

            // Overwrite stores the typed value and ends editing. Reload keeps the other value and
            // shows it in both the dataset and the edit. Cancel keeps the other value stored but
            // leaves editing open with the typed text, so the round cancels and refreshes before
            // the next one.
            switch (answer) {
            case Overwrite:
                EXPECT_EQ(stored(storedSql, {t.key}).toString(), typed);
                EXPECT_FALSE(d.isEditing());
                EXPECT_EQ(edit->text(), typed);
                break;
            case Reload:
                EXPECT_EQ(stored(storedSql, {t.key}).toString(), theirs);
                EXPECT_FALSE(d.isEditing());
                EXPECT_EQ(d.text(field), theirs);
                EXPECT_EQ(edit->text(), theirs);
                break;
            case Cancel:
                EXPECT_EQ(stored(storedSql, {t.key}).toString(), theirs);
                EXPECT_TRUE(d.isEditing());
                EXPECT_EQ(edit->text(), typed);
                d.cancel();
                d.refresh();
                break;
            }
        }
    }
}

TEST_F(SaveConflictTest, EditsOfDifferentFieldsMergeSilently)
{
    Dataset& d = *module->SCU;
    ASSERT_TRUE(d.locate(QStringLiteral("ID"), 1));
    typeInto(find<QLineEdit>("DSREG"), QStringLiteral("REGGENTE NUOVO"));
    // The other side changes DS while the program edits DSREG of the same record. The save must
    // ask nothing, and both changes must end up stored.
    elsewhere(QStringLiteral("UPDATE SCU SET DS = 'DIRIGENTE NUOVO' WHERE ID = 1"), {});
    responder->clear();
    find<DbNavigator>("NavScuAdm")->click(DbNavigator::Post);
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT DS || ' / ' || DSREG FROM SCU WHERE ID = 1")).toString(),
              QStringLiteral("DIRIGENTE NUOVO / REGGENTE NUOVO"));
}

TEST_F(SaveConflictTest, ARefusedWriteSaysWhyInItalianAndFocusesTheFieldItNames)
{
    // A subject code typed without its SIDI code: the server's NOT NULL.
    auto* nav = find<DbNavigator>("NavClaAdm");
    nav->click(DbNavigator::Insert);
    Dataset& cla = *module->CLA;
    ASSERT_EQ(cla.state(), Dataset::State::Insert);
    // GRA and DEN are filled and SIDI is left empty, so the server rejects the insert.
    typeInto(find<QLineEdit>("GRA"), QStringLiteral("1"));
    typeInto(find<QLineEdit>("DEN"), QStringLiteral("NUOVA CLASSE"));
    responder->clear();
    nav->click(DbNavigator::Post);
    ASSERT_EQ(responder->boxes().size(), 1);
    const QStringList lines = responder->last().text.split(QLatin1Char('\n'));
    // The first line of the box gives the reason in Italian and names the field; the lines after
    // it carry the server's own message.
    EXPECT_EQ(lines.first(), QStringLiteral("Il campo SIDI è obbligatorio: non può restare vuoto."));
    EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(QStringLiteral("validation error")))
        << responder->last().text.toStdString();
    // The record stays in insert with the typed values kept, and the focus moves to the SIDI edit
    // so the user can fill it in.
    EXPECT_EQ(cla.state(), Dataset::State::Insert);
    EXPECT_EQ(cla.text(QStringLiteral("DEN")), QStringLiteral("NUOVA CLASSE"));
    EXPECT_EQ(window->focusWidget(), find<QLineEdit>("SIDI"));
}

} // namespace
