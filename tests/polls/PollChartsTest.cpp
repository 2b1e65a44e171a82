// Sub-tab 4 in the running program: the first poll and its chart on
// entering, the chart's bars, the per-grade bars for every grade choice and
// zoom, previous and next with the vote total of each poll, and a poll with
// more answers than the panel has rows.
#include "PollsFixture.h"

#include "polls/PollCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class PollChartsTest : public PollsFixture {
protected:
    PollCharts& charts() const { return *area().charts(); }

    // The chart's bars: legend text, height and colour of each.
    struct Bar {
        QString legend;
        qreal votes;
        QColor colour;
    };
    QList<Bar> chartBars() const
    {
        QList<Bar> out;
        const QList<QAbstractSeries*> series = charts().DBChart1->chart()->series();
        if (series.isEmpty())
            return out;
        const auto* bars = qobject_cast<QStackedBarSeries*>(series.first());
        for (int k = 0; k < bars->count(); ++k) {
            QBarSet* set = bars->barSets()[k];
            qreal sum = 0;
            for (int j = 0; j < set->count(); ++j)
                sum += j == k ? set->at(j) : 0;
            EXPECT_EQ(set->sum(), sum) << "bar " << k << " stands outside its own place";
            out.append({set->label(), sum, set->color()});
        }
        return out;
    }
    QStringList categories() const
    {
        const auto axes = charts().DBChart1->chart()->axes(Qt::Horizontal);
        return axes.isEmpty() ? QStringList() : qobject_cast<QBarCategoryAxis*>(axes.first())->categories();
    }

    void chooseGrade(int index)
    {
        charts().cbGraficoPerGrado->setCurrentIndex(index);
        Q_EMIT charts().cbGraficoPerGrado->activated(index);
    }

    QColor barColour(int k) const { return charts().G[k]->palette().color(QPalette::Window); }
    QColor windowColour() const { return charts().palette().color(QPalette::Window); }
};

TEST_F(PollChartsTest, EnteringShowsTheFirstPollAndTheChartFollowsTheAnswers)
{
    showSubTab(1);
    choose(answersTab().cbSelPollByTitle2, QStringLiteral("Mobilità 2025/26"));
    EXPECT_TRUE(charts().DBChart1->isHidden());

    // The first poll of the list, whatever was current; page 1 without the
    // grade choice and the zoom.
    showSubTab(3);
    EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(charts().eMostraTitolo->text(), QStringLiteral("Assemblea di fine anno"));
    EXPECT_EQ(charts().eMostraQuesito->text(), QStringLiteral("In quale giorno preferisci l'assemblea di fine anno?"));
    EXPECT_EQ(charts().PageControlGrafici->currentIndex(), 0);
    EXPECT_TRUE(charts().cbGraficoPerGrado->isHidden());
    EXPECT_TRUE(charts().SpinEdit->isHidden());
    EXPECT_FALSE(charts().DBChart1->isHidden());
    EXPECT_TRUE(chartBars().isEmpty());   // that poll has no answers

    // A poll chosen by title: one bar per answer by order number, each in
    // its colour, labelled with its text and its votes.
    choose(charts().cbSelPollByTitle4, QStringLiteral("Mobilità 2025/26"));
    const QList<Bar> bars = chartBars();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(categories(), (QStringList{"Tempi delle domande", "Assegnazioni provvisorie", "Vincoli triennali"}));
    EXPECT_EQ(bars[0].legend, QStringLiteral("1 Tempi delle domande"));
    EXPECT_EQ(bars[2].legend, QStringLiteral("2 Vincoli triennali"));
    EXPECT_EQ((QList<qreal>{bars[0].votes, bars[1].votes, bars[2].votes}), (QList<qreal>{1, 1, 2}));
    EXPECT_NE(bars[0].colour, bars[1].colour);
    EXPECT_NE(bars[1].colour, bars[2].colour);
    EXPECT_EQ(answersTab().eID_POLL->text(), QStringLiteral("1"));
    EXPECT_EQ(answersTab().eSommaVoti->text(), QStringLiteral("4"));

    // Sorting the answers grid by another column leaves the bars in order.
    answersTab().DBGridPOLLRIS->titleClick(1);   // by text
    module->POLLRIS->refresh();
    EXPECT_EQ(categories().first(), QStringLiteral("Tempi delle domande"));

    // Page 2 brings the grade choice and the zoom.
    charts().PageControlGrafici->setCurrentIndex(1);
    EXPECT_FALSE(charts().cbGraficoPerGrado->isHidden());
    EXPECT_FALSE(charts().SpinEdit->isHidden());
}

TEST_F(PollChartsTest, BarsForEachGradeChoiceAndZoom)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showSubTab(3);
    charts().PageControlGrafici->setCurrentIndex(1);
    // Before the first drawing: the design rows, no bar to see.
    EXPECT_EQ(charts().Lab[11]->text(), QStringLiteral(" 12"));
    EXPECT_EQ(barColour(0), windowColour());

    choose(charts().cbSelPollByTitle4, QStringLiteral("Contratto integrativo: priorità"));
    const QStringList texts{"Formazione", "Orario di lavoro", "Fondo d'istituto", "Sicurezza"};
    struct Case {
        int choice;
        QList<int> counts;
    } cases[] = {{0, {2, 1, 1, 1}}, {1, {0, 0, 1, 1}}, {2, {0, 0, 0, 0}}, {3, {0, 0, 1, 1}},
                 {4, {2, 1, 0, 0}}, {5, {0, 0, 0, 0}}, {6, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        chooseGrade(c.choice);
        EXPECT_EQ(charts().eItemIndexGra->text(), QString::number(c.choice));
        for (int zoom : {10, 20}) {
            charts().SpinEdit->setValue(zoom);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(charts().Lab[k]->text(), QStringLiteral(" %1. %2: voti %3").arg(k + 1).arg(texts[k]).arg(c.counts[k]));
                EXPECT_EQ(PollCharts::barLimit(charts().G[k]), c.counts[k] * zoom);
                EXPECT_EQ(barColour(k), c.counts[k] > 0 ? PollCharts::rowColour(k) : windowColour());
                EXPECT_FALSE(charts().G[k]->isHidden());
            }
            for (int k = 4; k < PollCharts::kRows; ++k)
                EXPECT_TRUE(charts().Lab[k]->isHidden() && charts().G[k]->isHidden()) << k;
        }
    }
    // Drawn in pixels: 2 votes at zoom 10.
    chooseGrade(0);
    charts().SpinEdit->setValue(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(charts().G[0]->width(), 20);
    EXPECT_EQ(charts().G[0]->geometry().bottom(), charts().Pan[0]->height() - 1);

    // A count the web site left empty reads 0 and draws nothing.
    module->FQ(QStringLiteral("UPDATE POLLRIS SET VOTI = NULL WHERE ID_RIS = 4"));
    module->POLLRIS->refresh();
    chooseGrade(0);
    EXPECT_EQ(charts().Lab[0]->text(), QStringLiteral(" 1. Formazione: voti 0"));
    EXPECT_EQ(PollCharts::barLimit(charts().G[0]), 0);
    EXPECT_EQ(barColour(0), windowColour());

    // A poll chosen while page 1 shows: its chart, the bars stay as drawn.
    charts().PageControlGrafici->setCurrentIndex(0);
    choose(charts().cbSelPollByTitle4, QStringLiteral("Mobilità 2025/26"));
    EXPECT_EQ(chartBars().size(), 3);
    EXPECT_EQ(charts().Lab[0]->text(), QStringLiteral(" 1. Formazione: voti 0"));
    EXPECT_FALSE(charts().Lab[3]->isHidden());
}

TEST_F(PollChartsTest, PreviousAndNextStepThroughThePollsWithTheirTotals)
{
    showSubTab(3);   // on poll 3, the first of the list
    struct Step {
        bool previous;
        int poll;
        QString total;
        bool prevEnabled;
        bool nextEnabled;
    } steps[] = {
        {false, 2, "5", true, true},   // Contratto integrativo
        {false, 1, "4", true, true},   // Mobilità: the last, reached with a move
        {false, 1, "4", true, false},  // no further poll: the same one again
        {true, 2, "5", true, true},
        {true, 3, "0", true, true},
        {true, 3, "0", false, true},
    };
    for (const Step& s : steps) {
        (s.previous ? charts().bPrevGra : charts().bNextGra)->click();
        SCOPED_TRACE(s.poll);
        EXPECT_EQ(polls().value(QStringLiteral("ID")).toInt(), s.poll);
        EXPECT_EQ(answersTab().eSommaVoti->text(), s.total);
        EXPECT_EQ(charts().bPrevGra->isEnabled(), s.prevEnabled);
        EXPECT_EQ(charts().bNextGra->isEnabled(), s.nextEnabled);
        EXPECT_EQ(charts().eMostraTitolo->text(), polls().value(QStringLiteral("TIT")).toString());
    }
    // The percentages follow the total of the poll shown.
    charts().bNextGra->click();
    charts().bNextGra->click();
    EXPECT_EQ(module->POLLRIS->valueAt(0, QStringLiteral("P")).toString(), QStringLiteral("25,00"));
    EXPECT_TRUE(responder->boxTexts().isEmpty());

    module->FQ(QStringLiteral("DELETE FROM POLL"));
    polls().refresh();
    charts().bPrevGra->click();
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Non ci sono sondaggi registrati")});
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: controllo sondaggi"));
}

TEST_F(PollChartsTest, ThirteenAnswersDrawTwelveRowsAndSayWhatIsLeftOut)
{
    for (int k = 1; k <= 13; ++k)
        module->FQ(QStringLiteral("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM) VALUES (?, 3, ?, ?, ?)"),
                   {100 + k, QStringLiteral("Giorno %1").arg(k), k, k});
    showSubTab(3);   // poll 3 is the first
    EXPECT_EQ(chartBars().size(), 13);
    charts().PageControlGrafici->setCurrentIndex(1);
    chooseGrade(0);
    for (int k = 0; k < PollCharts::kRows; ++k) {
        EXPECT_FALSE(charts().Lab[k]->isHidden()) << k;
        EXPECT_EQ(PollCharts::barLimit(charts().G[k]), (k + 1) * 10);
    }
    EXPECT_EQ(charts().Lab[11]->text(), QStringLiteral(" 12. Giorno 12: voti 12"));
    EXPECT_EQ(barColour(6), QColor(255, 255, 0));      // row 7 like row 1
    EXPECT_EQ(barColour(11), QColor(185, 209, 234));   // row 12 like row 6
    EXPECT_FALSE(charts().LabelRisposteNonMostrate->isHidden());
    EXPECT_TRUE(charts().LabelRisposteNonMostrate->text().contains(QStringLiteral("1 altra risposta")));

    // A poll with fewer answers hides the note again.
    choose(charts().cbSelPollByTitle4, QStringLiteral("Mobilità 2025/26"));
    EXPECT_TRUE(charts().LabelRisposteNonMostrate->isHidden());
    EXPECT_TRUE(charts().Lab[3]->isHidden());
}

} // namespace
