// The rules of the poll tables on a real database: keys and defaults, the
// checks before a poll or an answer is written, the percentage of each
// answer, the answers of one poll at a time, the reload guard and the delete
// of a poll with everything tied to it.
#include "support/DataModuleTest.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "polls/PollRules.h"
#include "ui/ScopedResponder.h"

#include <QMessageBox>
#include <QDateTime>

namespace {

const QString kPollCheck =
    QStringLiteral("Il campi obbligatori * Titolo del sondaggio * o * Quesito * non sono stati completati.");
const QString kAnswerCheck =
    QStringLiteral("Il campi obbligatori * Numero d'ordine * o * Risposta * non sono stati completati.");

// The fixture's polls: 1 (answers 1-3 with 1, 1 and 2 votes), 2 (answers 4-7
// with 2, 1, 1, 1 votes), 3 (no answers); voters, log rows and votes of 1 and 2.
class PollRulesTest : public DataModuleTest {
protected:
    PollRulesTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")}) {}

    void SetUp() override
    {
        DataModuleTest::SetUp();
        rules = std::make_unique<PollRules>(module.get());
        rules->install();
        rules->focusPollField = [this](const QString& f) { focused = f; };
        rules->focusAnswerField = rules->focusPollField;
        polls().open();
        answers().open();
    }
    void TearDown() override
    {
        rules.reset();
        DataModuleTest::TearDown();
    }

    Dataset& polls() const { return *module->POLL; }
    Dataset& answers() const { return *module->POLLRIS; }
    void gotoPoll(int id) { ASSERT_TRUE(polls().locate(QStringLiteral("ID"), id)); }

    QStringList column(const QString& field) const
    {
        QStringList out;
        for (int r = 0; r < answers().recordCount(); ++r)
            out << answers().valueAt(r, field).toString();
        return out;
    }
    int rowsOfPoll(int id)
    {
        int n = 0;
        for (const char* table : {"POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI"})
            n += countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_POLL = ?").arg(QLatin1String(table)), {id});
        return n + countOf(QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID = ?"), {id});
    }

    ScopedResponder responder;
    std::unique_ptr<PollRules> rules;
    QString focused;
};

TEST(PollPercent, SharesOfTheTotalWithTwoDecimals)
{
    struct Case {
        QVariant votes;
        qint64 total;
        QString expected;   // null: empty
    } cases[] = {
        {1, 4, QStringLiteral("25,00")},  {2, 4, QStringLiteral("50,00")}, {QVariant(), 4, QStringLiteral("0,00")},
        {1, 3, QStringLiteral("33,33")},  {2, 3, QStringLiteral("66,67")}, {3, 3, QStringLiteral("100,00")},
        {0, 7, QStringLiteral("0,00")},   {5, 0, QString()},               {5, -2, QString()},
    };
    for (const Case& c : cases) {
        const QString p = PollRules::percentText(c.votes, c.total);
        EXPECT_EQ(p, c.expected) << c.votes.toString().toStdString() << "/" << c.total;
        EXPECT_EQ(p.isNull(), c.expected.isNull());
    }
}

TEST_F(PollRulesTest, AnswersFollowTheCurrentPollWithTheirOwnTotal)
{
    // The answers of one poll at a time, never all of them mixed.
    gotoPoll(1);
    EXPECT_EQ(rules->answersPoll(), QVariant(1LL));
    EXPECT_EQ(column(QStringLiteral("ID_POLL")), QStringList(3, QStringLiteral("1")));
    EXPECT_EQ(rules->voteTotal(), 4);
    EXPECT_EQ(column(QStringLiteral("P")), QStringList({"25,00", "25,00", "50,00"}));

    gotoPoll(2);
    EXPECT_EQ(rules->voteTotal(), 5);
    EXPECT_EQ(column(QStringLiteral("P")), QStringList({"40,00", "20,00", "20,00", "20,00"}));

    gotoPoll(3);   // no answers: total 0, nothing to show
    EXPECT_EQ(answers().recordCount(), 0);
    EXPECT_EQ(rules->voteTotal(), 0);

    // Ties, and a total of 0 leaving every P empty, after changes made by
    // the web site and read at the next load.
    execOther(QStringLiteral("UPDATE POLLRIS SET VOTI = 3 WHERE ID_POLL = 1"));
    rules->loadAnswers(1);
    EXPECT_EQ(rules->voteTotal(), 9);
    EXPECT_EQ(column(QStringLiteral("P")), QStringList(3, QStringLiteral("33,33")));
    execOther(QStringLiteral("UPDATE POLLRIS SET VOTI = NULL WHERE ID_POLL = 1"));
    answers().refresh();
    EXPECT_EQ(rules->voteTotal(), 0);
    EXPECT_EQ(column(QStringLiteral("P")), QStringList(3, QString()));
    EXPECT_TRUE(answers().valueAt(0, QStringLiteral("P")).isNull());
}

TEST_F(PollRulesTest, NewPollGetsItsKeyAndDefaultsAndLeavesTheOthersAlone)
{
    gotoPoll(2);
    polls().insert();
    EXPECT_EQ(polls().value(QStringLiteral("TOTVOTI")), QVariant(0));
    EXPECT_EQ(polls().value(QStringLiteral("NUM")).toInt(), 1);
    // A new poll has no answers yet, and none can be added to it.
    EXPECT_TRUE(rules->answersPoll().isNull());
    EXPECT_EQ(answers().recordCount(), 0);
    EXPECT_THROW(answers().insert(), Abort);
    EXPECT_FALSE(answers().isEditing());
    ASSERT_EQ(responder.boxes().size(), 1);
    EXPECT_EQ(responder.last().title, QStringLiteral("Folva: controllo sondaggi"));

    polls().setValue(QStringLiteral("TIT"), QStringLiteral("Nuovo"));
    polls().setValue(QStringLiteral("QUE"), QStringLiteral("Che cosa?"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    rules->SavePOLL();
    const QVariant id = polls().value(QStringLiteral("ID"));
    EXPECT_EQ(id.toLongLong(), 101);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID = 101 AND NUM = 1 AND TOTVOTI = 0")), 1);
    EXPECT_EQ(countOf(QStringLiteral("SELECT NUM FROM POLL WHERE ID = 2")), 2);
    // No dates given: voting starts now and ends exactly five days later.
    const QDateTime start = readBack(QStringLiteral("SELECT DATASTART FROM POLL WHERE ID = 101")).toDateTime();
    const QDateTime end = readBack(QStringLiteral("SELECT DATAEND FROM POLL WHERE ID = 101")).toDateTime();
    EXPECT_GE(start, before);
    EXPECT_EQ(start.addDays(5), end);
    // Saved, the poll takes answers.
    EXPECT_EQ(rules->answersPoll(), id);

    // A poll that has its dates keeps them.
    gotoPoll(1);
    polls().edit();
    polls().setValue(QStringLiteral("TIT"), QStringLiteral("Mobilità"));
    rules->SavePOLL();
    EXPECT_EQ(readBack(QStringLiteral("SELECT DATAEND FROM POLL WHERE ID = 1")).toDateTime(),
              QDateTime(QDate(2025, 2, 28), QTime(23, 59)));
}

TEST_F(PollRulesTest, AnIncompletePollIsRefusedAndKeepsWhatWasTyped)
{
    struct Case {
        const char* title;
        const char* question;
        const char* focus;
    } cases[] = {{"Titolo", "", "QUE"}, {"", "Quesito", "TIT"}, {"   ", "Quesito", "TIT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        responder.clear();
        focused.clear();
        gotoPoll(1);
        polls().insert();
        polls().setValue(QStringLiteral("TIT"), QString::fromUtf8(c.title));
        polls().setValue(QStringLiteral("QUE"), QString::fromUtf8(c.question));
        // By "Salva" and by leaving the row alike.
        EXPECT_THROW(rules->SavePOLL(), Abort);
        EXPECT_THROW(polls().next(), Abort);
        EXPECT_EQ(responder.boxTexts(), QStringList(2, kPollCheck));
        EXPECT_EQ(responder.last().flags, MsgFlags::Plain);
        EXPECT_EQ(focused, QLatin1String(c.focus));
        EXPECT_EQ(polls().state(), Dataset::State::Insert);
        EXPECT_EQ(polls().text(QStringLiteral("TIT")), QString::fromUtf8(c.title));
        polls().cancel();
    }
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLL")), 3);
}

TEST_F(PollRulesTest, NewAnswerBelongsToTheShownPollAndPassesItsChecks)
{
    gotoPoll(2);
    answers().insert();
    EXPECT_EQ(answers().value(QStringLiteral("ID_POLL")).toInt(), 2);
    EXPECT_EQ(answers().value(QStringLiteral("VOTI")).toInt(), 0);
    answers().setValue(QStringLiteral("RIS"), QStringLiteral("Mensa"));
    EXPECT_THROW(rules->SavePOLLRIS(), Abort);   // no order number
    EXPECT_EQ(responder.boxTexts(), QStringList{kAnswerCheck});
    EXPECT_EQ(focused, QStringLiteral("NUM"));
    EXPECT_EQ(answers().state(), Dataset::State::Insert);
    EXPECT_EQ(answers().text(QStringLiteral("RIS")), QStringLiteral("Mensa"));

    // While it is typed the poll list moves, and the answers stay: so does
    // the poll the answer belongs to.
    gotoPoll(1);
    EXPECT_EQ(rules->answersPoll(), QVariant(2LL));
    answers().setValue(QStringLiteral("NUM"), 5);
    rules->SavePOLLRIS();
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLLRIS WHERE ID_RIS = 101 AND ID_POLL = 2 AND VOTI = 0")), 1);
}

TEST_F(PollRulesTest, APendingAnswerIsNeverReloadedAway)
{
    gotoPoll(1);
    answers().first();
    answers().edit();
    answers().setValue(QStringLiteral("RIS"), QStringLiteral("In corso"));
    EXPECT_THROW(answers().refresh(), Abort);
    EXPECT_THROW(rules->loadAnswers(2), Abort);
    EXPECT_EQ(rules->answersPoll(), QVariant(1LL));
    EXPECT_EQ(answers().state(), Dataset::State::Edit);
    EXPECT_EQ(answers().text(QStringLiteral("RIS")), QStringLiteral("In corso"));
    EXPECT_TRUE(responder.calls().isEmpty());
    // Nor is the poll it belongs to deleted under it.
    EXPECT_THROW(rules->deletePoll(), Abort);
    EXPECT_EQ(responder.boxes().size(), 1);
    EXPECT_EQ(responder.last().flags, MsgFlags::Warning);
    EXPECT_EQ(rowsOfPoll(1), 1 + 3 + 4 + 1 + 4);
}

TEST_F(PollRulesTest, DeletingAPollTakesEverythingTiedToItOrNothing)
{
    module->POLLUSER->open();
    module->POLLLOG->open();
    const int voters = module->POLLUSER->recordCount();
    const int pollTwo = rowsOfPoll(2);

    // "No" deletes nothing.
    gotoPoll(1);
    responder.answerNo();
    EXPECT_THROW(rules->deletePoll(), Abort);
    EXPECT_EQ(rowsOfPoll(1), 13);

    // A failure on the last statement (the poll's own row) leaves every row.
    module->FQ(QStringLiteral("CREATE EXCEPTION E_TEST_NODELETE 'cancellazione rifiutata'"));
    module->FQ(QStringLiteral("CREATE TRIGGER T_TEST_NODELETE FOR POLL BEFORE DELETE AS "
                              "BEGIN IF (OLD.ID = 1) THEN EXCEPTION E_TEST_NODELETE; END"));
    responder.answerYes();
    EXPECT_THROW(rules->deletePoll(), DbError);
    EXPECT_EQ(rowsOfPoll(1), 13);
    EXPECT_EQ(polls().recordCount(), 3);
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_FALSE(polls().cachedUpdates());
    EXPECT_EQ(rules->answersPoll(), QVariant(1LL));
    module->FQ(QStringLiteral("DROP TRIGGER T_TEST_NODELETE"));

    responder.answerYes();
    rules->deletePoll();
    EXPECT_EQ(rowsOfPoll(1), 0);
    EXPECT_EQ(rowsOfPoll(2), pollTwo);
    EXPECT_EQ(polls().recordCount(), 2);
    // The lists no longer show the deleted poll's rows; the answers shown
    // are the new current poll's.
    EXPECT_EQ(module->POLLUSER->recordCount(), voters - 4);
    EXPECT_EQ(module->POLLLOG->recordCount(), 3);
    EXPECT_EQ(rules->answersPoll(), polls().value(QStringLiteral("ID")));

    // A poll without answers, voters or votes still asks, then goes alone.
    gotoPoll(3);
    responder.clear();
    responder.answerYes();
    rules->deletePoll();
    EXPECT_EQ(responder.boxes().size(), 1);
    EXPECT_EQ(responder.last().title, QStringLiteral("FOLVA TRESK: conferma cancellazione sondaggio"));
    EXPECT_EQ(responder.last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(rowsOfPoll(3), 0);
    EXPECT_EQ(rowsOfPoll(2), pollTwo);
}

TEST_F(PollRulesTest, DeletingAnAnswerAsksAndTheTotalFollows)
{
    gotoPoll(1);
    answers().last();   // 2 votes of 4
    responder.answerNo();
    EXPECT_THROW(answers().remove(), Abort);
    EXPECT_EQ(answers().recordCount(), 3);
    responder.answerYes();
    answers().remove();
    EXPECT_EQ(responder.last().title, QStringLiteral("Folva: conferma cancellazione risposta"));
    EXPECT_EQ(responder.last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(rules->voteTotal(), 2);
    EXPECT_EQ(column(QStringLiteral("P")), QStringList({"50,00", "50,00"}));
}

} // namespace
