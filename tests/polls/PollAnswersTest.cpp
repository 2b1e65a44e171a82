// The poll picker and sub-tab 2 in the running program: the titles offered,
// the choice by key, the answers of the chosen poll with their total and
// percentages, changes made by the web site, a new answer, and the shipped
// template that prints a poll with its answers.
#include "PollsFixture.h"

#include "reports/ReportLayout.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportsArea.h"
#include "ui/DbNavigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using PollAnswersTest = PollsFixture;

QStringList captions(ValueMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

TEST_F(PollAnswersTest, PickerOffersEachTitleOnceAndChoosesByKey)
{
    for (const char* values : {"(4, 'Mobilità 2025/26', 'Doppio'", "(5, 'MOBILITÀ 2025/26', 'Maiuscolo'",
                               "(6, '  Spazi & aule ', 'Con spazi'", "(7, 'TUTTI', 'Omonimo'"})
        module->FQ(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES ") + QString::fromUtf8(values)
                   + QStringLiteral(", '2025-01-01', '2025-01-02')"));
    showSubTab(0);   // the list read again
    showSubTab(1);

    // Titles trimmed, one per spelling that differs only in case (the first
    // met in the list's order, with that poll's key), sorted without regard
    // to case.
    int firstMobility = 0;
    while (polls().valueAt(firstMobility, QStringLiteral("TIT"))
               .toString()
               .compare(QStringLiteral("mobilità 2025/26"), Qt::CaseInsensitive)
           != 0)
        ++firstMobility;
    const QString mobility = polls().valueAt(firstMobility, QStringLiteral("TIT")).toString();
    const qint64 mobilityKey = polls().valueAt(firstMobility, QStringLiteral("ID")).toLongLong();
    QList<std::pair<QString, qint64>> entries;
    for (const PollPicker::Entry& e : PollPicker::entries(polls()))
        entries.append({e.title, e.key});
    EXPECT_EQ(entries, (QList<std::pair<QString, qint64>>{{QStringLiteral("Assemblea di fine anno"), 3},
                                                          {QStringLiteral("Contratto integrativo: priorità"), 2},
                                                          {mobility, mobilityKey},
                                                          {QStringLiteral("Spazi & aule"), 6},
                                                          {QStringLiteral("TUTTI"), 7}}));

    // The menu of sub-tab 2 has no "TUTTI" of its own; those of 5 and 6 do.
    const QVariant current = polls().bookmark();
    ValueMenu* menu = answersTab().cbSelPollByTitle2->cbSelPollByTitleClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(captions(menu).size(), 5);
    EXPECT_EQ(captions(menu).at(3), QStringLiteral("Spazi && aule"));
    menu->close();   // no choice: the current poll stays
    EXPECT_EQ(polls().bookmark(), current);
    EXPECT_EQ(captions(voters().picker->cbSelPollByTitleClick()),
              (QStringList{QStringLiteral("TUTTI"), QString() /* the separator */, QStringLiteral("Assemblea di fine anno"),
                           QStringLiteral("Contratto integrativo: priorità"), mobility,
                           QStringLiteral("Spazi && aule"), QStringLiteral("TUTTI")}));

    // A title written with blanks is found by its key.
    choose(answersTab().cbSelPollByTitle2, QStringLiteral("Spazi & aule"));
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 6);
    EXPECT_EQ(answersTab().eMostraQuesito2->text(), QStringLiteral("Con spazi"));
    // On sub-tab 5 the poll called "TUTTI" is a poll like the others.
    choose(voters().picker, QStringLiteral("Assemblea di fine anno"));
    QAction* own = voters().picker->menu()->actions().last();
    own->trigger();
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 7);
    EXPECT_EQ(module->POLLUSER->params(), QVariantList{7LL});

    // With no poll loaded: the warning and no menu.
    polls().open(QStringLiteral("SELECT * FROM POLL WHERE ID < 0"));
    responder->clear();
    EXPECT_EQ(answersTab().cbSelPollByTitle2->cbSelPollByTitleClick(), nullptr);
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Non ci sono sondaggi registrati")});
}

TEST_F(PollAnswersTest, AnswersOfTheChosenPollWithTotalAndPercentagesFollowTheWebSite)
{
    // The poll clicked last in the list is the one sub-tab 2 shows.
    showSubTab(0);
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 1));
    editor().DBGridPOLLRelease();
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 3));
    showSubTab(1);
    PollAnswers& a = answersTab();
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(a.ePollTitolo->text(), QStringLiteral("Mobilità 2025/26"));
    EXPECT_EQ(a.eSommaVoti->text(), QStringLiteral("4"));
    ASSERT_EQ(a.DBGridPOLLRIS->model()->rowCount(), 3);
    const int p = module->dsPOLLRIS->columnOfField(QStringLiteral("P"));
    auto shownP = [&] {
        QStringList out;
        for (int r = 0; r < a.DBGridPOLLRIS->model()->rowCount(); ++r)
            out << a.DBGridPOLLRIS->model()->index(r, p).data().toString();
        return out;
    };
    EXPECT_EQ(shownP(), QStringList({"25,00", "25,00", "50,00"}));

    // Votes added by the web site appear at the navigator's refresh, with
    // the new total and percentages from it.
    module->FQ(QStringLiteral("UPDATE POLLRIS SET VOTI = 6 WHERE ID_RIS = 3"));
    a.DBNavigatorPOLLRIS->click(DbNavigator::Refresh);
    EXPECT_EQ(a.eSommaVoti->text(), QStringLiteral("8"));
    EXPECT_EQ(shownP(), QStringList({"12,50", "12,50", "75,00"}));

    // The "%" title does not sort; the others do.
    a.DBGridPOLLRIS->titleClick(p);
    EXPECT_TRUE(answers().sortFields().isEmpty());
    a.DBGridPOLLRIS->titleClick(module->dsPOLLRIS->columnOfField(QStringLiteral("VOTI")));
    EXPECT_EQ(answers().sortFields(), QStringList{QStringLiteral("VOTI")});

    // Previous and next walk the list; at its end the button greys.
    a.bNextPoll->click();   // poll 1 is the last one
    EXPECT_FALSE(a.bNextPoll->isEnabled());
    EXPECT_EQ(a.eID_POLL->text(), QStringLiteral("1"));
    a.bPrevPoll->click();
    EXPECT_TRUE(a.bNextPoll->isEnabled());
    EXPECT_EQ(a.ePollTitolo->text(), QStringLiteral("Contratto integrativo: priorità"));
    EXPECT_EQ(a.eSommaVoti->text(), QStringLiteral("5"));
    EXPECT_EQ(a.DBGridPOLLRIS->model()->rowCount(), 4);
}

TEST_F(PollAnswersTest, NewAnswerTypedChosenAndSavedBelongsToTheShownPoll)
{
    showSubTab(1);
    choose(answersTab().cbSelPollByTitle2, QStringLiteral("Contratto integrativo: priorità"));
    PollAnswers& a = answersTab();
    a.DBNavigatorPOLLRIS->click(DbNavigator::Insert);
    ASSERT_EQ(answers().state(), Dataset::State::Insert);
    QTest::keyClicks(a.RIS, QStringLiteral("Mensa"));
    a.bSalvaPOLLRIS->click();   // no order number: refused, nothing lost
    EXPECT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(answers().state(), Dataset::State::Insert);
    EXPECT_EQ(a.RIS->text(), QStringLiteral("Mensa"));
    // Choosing another poll meanwhile changes nothing.
    choose(a.cbSelPollByTitle2, QStringLiteral("Mobilità 2025/26"));
    EXPECT_EQ(a.eID_POLL->text(), QStringLiteral("2"));
    a.cbNumRisClick(4);
    EXPECT_EQ(a.NUMPOLLRIS->text(), QStringLiteral("5"));
    a.bSalvaPOLLRIS->click();
    EXPECT_EQ(storedInt(QStringLiteral("SELECT ID_POLL FROM POLLRIS WHERE RIS = 'Mensa' AND NUM = 5 AND VOTI = 0")), 2);
    EXPECT_EQ(a.DBGridPOLLRIS->model()->rowCount(), 5);
    EXPECT_EQ(a.eSommaVoti->text(), QStringLiteral("5"));
}

TEST_F(PollAnswersTest, TemplatePrintsThePollWithItsAnswersVotesAndPercentages)
{
    showSubTab(1);
    choose(answersTab().cbSelPollByTitle2, QStringLiteral("Mobilità 2025/26"));
    auto* reports = areas->findChild<ReportsArea*>();
    ASSERT_NE(reports, nullptr);
    const ReportTemplate t =
        ReportTemplateReader::readFile(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/Sondaggio e risposte.fqr"));
    const ReportDocument doc = ReportLayout::run(t, reports->data());
    QStringList texts;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text)
                texts << item.text;
    for (const QString& expected : {QStringLiteral("Sondaggio: Mobilità 2025/26"), QStringLiteral("Tempi delle domande"),
                                    QStringLiteral("Vincoli triennali"), QStringLiteral("25,00"),
                                    QStringLiteral("50,00"), QStringLiteral("Risposte: 3")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << "\n" << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("25,00")), 2);
    EXPECT_FALSE(texts.contains(QStringLiteral("Formazione")));   // another poll's answer
}

} // namespace
