/*
 * Shows the votes of one poll's answers, read from the POLLRIS dataset, on two pages: a bar chart
 * rebuilt from scratch on every answer load, and a panel of twelve fixed rows whose bar widths are
 * votes times the zoom for the chosen grade column. Every move through POLL (step buttons, picker,
 * entering the tab) records m_loads, moves, and then loads answers only if the move has not
 * already raised answersLoaded. That signal increments m_loads and redraws the chart. Page-2 bars
 * are redrawn on a grade choice, a zoom change, or a poll change while page 2 is open, and the
 * hidden eItemIndexGra carries the grade choice between these calls.
 */
#include "polls/PollCharts.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "polls/PollAnswers.h"
#include "polls/PollPicker.h"
#include "polls/PollRules.h"
#include "polls/PollWidgets.h"
#include "polls/PollsArea.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

using namespace PollWidgets;

namespace {

// Tab captions for pages 0 and 1; PageControlGraficiChange and afterPollChange test those indices,
// not these texts.
const QString kFirstPage = QStringLiteral("1. Tutti i voti");
const QString kSecondPage = QStringLiteral("2. Voti per grado scolastico");

// One row of the per-grade panel: the caption on top, the bar along the
// bottom edge from the left, as wide as the row unless its maximum width
// is smaller.
class BarRow : public QWidget {
public:
    // k is the 1-based row number, used in the object names and as the caption's first text; all
    // sizes are design units scaled by UiRoutines::designWidth.
    BarRow(int k, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Pan%1").arg(k));
        setFixedHeight(UiRoutines::designWidth(this, 42));
        caption = new QLabel(QStringLiteral(" %1").arg(k), this);
        caption->setObjectName(QStringLiteral("Lab%1").arg(k));
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(UiRoutines::designWidth(this, 16));
        caption->setFont(f);
        QPalette p = caption->palette();
        // The caption's text is blue through the palette's WindowText role.
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        caption->setPalette(p);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("G%1").arg(k));
        // The bar draws nothing but its background, so the Window colour set by paintBar is its
        // whole look.
        bar->setAutoFillBackground(true);
    }

    QLabel* caption;
    QWidget* bar;

protected:
    // The caption takes the top 21 design units and the bar the bottom 18 of the 42-unit row; each
    // resize recomputes both from the row's current width.
    void resizeEvent(QResizeEvent*) override
    {
        const int captionHeight = UiRoutines::designWidth(this, 21);
        const int barHeight = UiRoutines::designWidth(this, 18);
        caption->setGeometry(0, 0, width(), captionHeight);
        // The geometry is held to the bar's maximum width.
        bar->setGeometry(0, height() - barHeight, width(), barHeight);
    }
};

// A positive limit becomes the bar's maximum width, while zero or less lifts it to QWIDGETSIZE_MAX
// so the bar fills its row. The resize applies the limit at once rather than at the next
// resizeEvent: in a 300-pixel row a limit of 70 gives a 70-pixel bar, and a limit of 0 gives a
// 300-pixel one.
void setBarLimit(QWidget* bar, int limit)
{
    bar->setMaximumWidth(limit > 0 ? limit : QWIDGETSIZE_MAX);
    if (auto* row = bar->parentWidget())
        bar->resize(std::min(row->width(), bar->maximumWidth()), bar->height());
}

// Only the Window role changes; with autoFillBackground on, that role is the bar's fill.
void paintBar(QWidget* bar, const QColor& colour)
{
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, colour);
    bar->setPalette(p);
}

// Distinct colours for the bars of the chart, one per answer.
QColor chartColour(int k)
{
    static const QColor base[] = {QColor(255, 215, 0),  QColor(0, 170, 230),  QColor(0, 150, 70),
                                  QColor(220, 40, 40),  QColor(120, 200, 60), QColor(150, 90, 200),
                                  QColor(255, 140, 0),  QColor(0, 200, 190),  QColor(200, 60, 150),
                                  QColor(110, 110, 110), QColor(160, 120, 60), QColor(70, 90, 220)};
    // Indices 0 to 11 take the fixed table. From 12 on, the hue steps by 47 degrees at saturation
    // 200 and value 220: k = 12 gives hue 564 % 360 = 204, and k = 13 gives 251.
    constexpr int n = int(std::size(base));
    if (k < n)
        return base[k];
    return QColor::fromHsv((k * 47) % 360, 200, 220);
}

} // namespace

// m_rules and m_answers come from the area. build runs before the load signal is connected, so it
// draws the first chart itself.
PollCharts::PollCharts(Tdm* module, const PollsArea& area, QWidget* parent)
    : QWidget(parent), m_dm(module), m_rules(area.rules()), m_answers(area.answers())
{
    setObjectName(QStringLiteral("PollCharts"));
    build(area);
    // Each answer load, whatever started it, is counted in m_loads and rebuilds the page-1 chart;
    // loadCurrentAnswers compares against this counter.
    connect(m_rules, &PollRules::answersLoaded, this, [this] {
        ++m_loads;
        refreshChart();
    });
}

// -- layout -------------------------------------------------------------------------------

void PollCharts::build(const PollsArea& area)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);

    PanelTop = panel("PanelTop", this);
    auto* bar = new QHBoxLayout(PanelTop);
    bar->setContentsMargins(0, 0, 0, 0);
    cbSelPollByTitle4 = area.makePicker("cbSelPollByTitle4", false, PanelTop);
    bPrevGra = stepButton("bPrevGra", true, PanelTop);
    bNextGra = stepButton("bNextGra", false, PanelTop);
    cbGraficoPerGrado = new QComboBox(PanelTop);
    cbGraficoPerGrado->setObjectName(QStringLiteral("cbGraficoPerGrado"));
    cbGraficoPerGrado->setToolTip(QStringLiteral("Aggiorna grafico per grado scolastico dei votanti"));
    // Item indices 0 to 6 line up with the column table in countField: 0 draws VOTI, 1 VOTI12, and
    // 6 VOTI0.
    cbGraficoPerGrado->addItems({QStringLiteral("Tutti"), QStringLiteral("Infanzia + Elementare"),
                                 QStringLiteral("Infanzia"), QStringLiteral("Elementare"), QStringLiteral("Media"),
                                 QStringLiteral("Superiore"), QStringLiteral("Senza grado scolastico")});
    cbGraficoPerGrado->setPlaceholderText(QStringLiteral("* Aggiorna per grado scolastico *"));
    // No item is selected at first, so the placeholder shows; an index of -1 is stored as 0
    // wherever eItemIndexGra is written.
    cbGraficoPerGrado->setCurrentIndex(-1);
    SpinEdit = new QSpinBox(PanelTop);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    // The zoom is pixels per vote on page 2: at 10, an answer with 7 votes gets a 70-pixel bar.
    SpinEdit->setRange(1, 50);
    SpinEdit->setValue(10);
    SpinEdit->setToolTip(QStringLiteral(
        "Zoom. Modificando il valore (1-50) si aggiorna proporzionalmente la visualizzazione dei grafici."));
    eItemIndexGra = field("eItemIndexGra", QString(), true, PanelTop);
    // Starts at "0", the all-votes column, so a redraw before any grade choice reads VOTI.
    eItemIndexGra->setText(QStringLiteral("0"));
    eItemIndexGra->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cbSelPollByTitle4, bPrevGra, bNextGra, cbGraficoPerGrado, SpinEdit})
        bar->addWidget(w);
    bar->addStretch();
    layout->addWidget(PanelTop);

    auto* texts = new QGridLayout;
    eMostraTitolo = field("eMostraTitolo", QStringLiteral("Titolo del sondaggio"), true, this);
    eMostraQuesito = field("eMostraQuesito", QStringLiteral("Testo del quesito"), true, this);
    texts->addWidget(label(QStringLiteral(" Titolo del sondaggio"), this), 0, 0);
    texts->addWidget(eMostraTitolo, 1, 0);
    texts->addWidget(label(QStringLiteral(" Testo del quesito"), this), 2, 0);
    texts->addWidget(eMostraQuesito, 3, 0);
    layout->addLayout(texts);

    PageControlGrafici = new QTabWidget(this);
    PageControlGrafici->setObjectName(QStringLiteral("PageControlGrafici"));
    TabGrafici1 = new QWidget;
    TabGrafici1->setObjectName(QStringLiteral("TabGrafìci1"));
    TabGrafici2 = new QWidget;
    TabGrafici2->setObjectName(QStringLiteral("TabGrafìci2"));
    PageControlGrafici->addTab(TabGrafici1, kFirstPage);
    PageControlGrafici->addTab(TabGrafici2, kSecondPage);
    layout->addWidget(PageControlGrafici, 1);

    auto* first = new QVBoxLayout(TabGrafici1);
    first->setContentsMargins(0, 0, 0, 0);
    DBChart1 = new QChartView(TabGrafici1);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    first->addWidget(DBChart1);
    DBChart1->hide();   // until a poll is shown
    // Builds a chart from whatever POLLRIS holds at construction, replacing the view's initial
    // chart.
    refreshChart();

    auto* second = new QVBoxLayout(TabGrafici2);
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(buildBars(TabGrafici2), 1);

    connect(cbSelPollByTitle4, &PollPicker::chosen, this, [this](qint64 key) { OnClickSelPollByTitle4Handler(key); });
    connect(bPrevGra, &QToolButton::clicked, this, Guard::wrap([this] { bGraClick(true); }));
    connect(bNextGra, &QToolButton::clicked, this, Guard::wrap([this] { bGraClick(false); }));
    // activated is emitted only for a user's pick, including picking the same grade again, so a
    // user pick redraws while programmatic index changes do not.
    connect(cbGraficoPerGrado, &QComboBox::activated, this,
            [this](int index) { Guard::run([&] { cbGraficoPerGradoClick(index); }); });
    connect(SpinEdit, &QSpinBox::valueChanged, this, [this] { Guard::run([&] { SpinEditChange(); }); });
    connect(PageControlGrafici, &QTabWidget::currentChanged, this,
            [this](int page) { Guard::run([&] { PageControlGraficiChange(page); }); });
    // The tab connection was made after the tabs were added, so it saw no page change; the call
    // hides the grade list and zoom for page 0 directly.
    PageControlGraficiChange(0);
}

QWidget* PollCharts::buildBars(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("PanelGraficiPerGrado"));
    panel->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(0);
    // Rows show numbers 1 to 12 and are stored at 0 to 11 in Pan, Lab and G.
    for (int k = 0; k < kRows; ++k) {
        auto* row = new BarRow(k + 1, panel);
        Pan[k] = row;
        Lab[k] = row->caption;
        G[k] = row->bar;
        rows->addWidget(row);
    }
    LabelRisposteNonMostrate = new QLabel(panel);
    LabelRisposteNonMostrate->setObjectName(QStringLiteral("LabelRisposteNonMostrate"));
    LabelRisposteNonMostrate->hide();
    rows->addWidget(LabelRisposteNonMostrate);
    rows->addStretch();
    // Starts every row with its plain caption and an unlimited, background-coloured bar, so the
    // panel looks empty until a poll is drawn.
    resetBars();
    return panel;
}

void PollCharts::resetBars()
{
    for (int k = 0; k < kRows; ++k) {
        Lab[k]->setText(QStringLiteral(" %1").arg(k + 1));
        Lab[k]->show();
        G[k]->show();
        setBarLimit(G[k], 0);
        paintBar(G[k], palette().color(QPalette::Window));
    }
    LabelRisposteNonMostrate->hide();
}

// -- the values -------------------------------------------------------------------------------

QString PollCharts::countField(int gradeChoice)
{
    static const char* const fields[] = {"VOTI", "VOTI12", "VOTI1", "VOTI2", "VOTI3", "VOTI4", "VOTI0"};
    // Any choice outside 0 to 6 reads index 0, "VOTI". That includes -1 and text that toInt turns
    // into 0.
    return QLatin1String(fields[gradeChoice >= 0 && gradeChoice < int(std::size(fields)) ? gradeChoice : 0]);
}

QColor PollCharts::rowColour(int row)
{
    static const QColor colours[] = {
        QColor(255, 255, 0),   // yellow
        QColor(0, 255, 255),   // aqua
        QColor(0, 128, 0),     // green
        QColor(255, 0, 0),     // red
        QColor(0, 255, 0),     // lime
        QColor(185, 209, 234), // the gradient of an active window's caption
    };
    // Six colours serve twelve rows: row 6 repeats row 0's yellow, row 7 repeats row 1's aqua, and
    // so on.
    return colours[row % 6];
}

int PollCharts::barLimit(const QWidget* bar)
{
    // Inverts setBarLimit: an unlimited bar reads as 0, and AggiornaGraficiPerGrado paints such
    // bars in the background colour.
    return bar->maximumWidth() >= QWIDGETSIZE_MAX ? 0 : bar->maximumWidth();
}

// -- the poll shown -----------------------------------------------------------------------------

void PollCharts::showPollTexts()
{
    const Dataset& polls = *m_dm->POLL;
    // With no current row (recNo below 0), both text fields keep what they showed.
    if (polls.recNo() < 0)
        return;
    // A missing title or question leaves the text shown before.
    if (!polls.isNull(QStringLiteral("TIT")))
        eMostraTitolo->setText(polls.text(QStringLiteral("TIT")));
    if (!polls.isNull(QStringLiteral("QUE")))
        eMostraQuesito->setText(polls.text(QStringLiteral("QUE")));
    // Moving the cursor to 0 scrolls long texts back to their start.
    eMostraTitolo->setCursorPosition(0);
    eMostraQuesito->setCursorPosition(0);
}

// loadsBefore is m_loads read before the move. Example: 4 before, the move loads and makes it 5,
// so no second load; if the poll stayed, the count is still 4 and loadAnswers runs with the
// current ID.
void PollCharts::loadCurrentAnswers(int loadsBefore)
{
    // Moving the poll list loads the new poll's answers (the rules follow
    // the current poll); a poll that stayed is read again.
    if (m_loads == loadsBefore)
        m_rules->loadAnswers(m_dm->POLL->value(QStringLiteral("ID")));
}

void PollCharts::afterPollChange()
{
    // Page index 1 is the per-grade panel, whose bars are redrawn. On page 0, the chart already
    // rebuilt by the load is only made visible.
    if (PageControlGrafici->currentIndex() == 1)
        AggiornaGraficiPerGrado();
    else
        DBChart1->show();
    m_answers->DBGridPOLLRIS->fit();
    cbGraficoPerGrado->setEnabled(true);
}

void PollCharts::TabPoll_4Show()
{
    // The answers are read again before the pages are reset.
    readAgain(*m_dm->POLLRIS);
    PageControlGrafici->setCurrentIndex(0);
    // setCurrentIndex emits currentChanged only when the page actually changes, so the visibility
    // update is called directly.
    PageControlGraficiChange(0);
    Dataset& polls = *m_dm->POLL;
    // With an inactive or empty poll list, the texts, answers and chart stay as they were.
    if (!polls.isActive() || polls.isEmpty())
        return;
    const int loads = m_loads;
    // first() may itself trigger a load, which is why the count is taken just before it.
    polls.first();
    showPollTexts();
    loadCurrentAnswers(loads);
    DBChart1->show();
}

void PollCharts::PageControlGraficiChange(int page)
{
    // The grade choice and the zoom act on page 2 only; showing it does not
    // redraw the bars.
    cbGraficoPerGrado->setVisible(page == 1);
    SpinEdit->setVisible(page == 1);
}

void PollCharts::bGraClick(bool previous)
{
    Dataset& polls = *m_dm->POLL;
    if (!pollsOrWarn(&polls))
        return;
    // A pending answer keeps its poll: nothing moves while it is typed.
    if (m_dm->POLLRIS->isEditing())
        throw Abort();
    // moved is true only if prior or next changed the row. At either end of the list it stays
    // false, and setStepButtons receives that.
    bool moved = false;
    withClosing(
        [&] {
            const int loads = m_loads;
            moved = previous ? polls.prior() : polls.next();
            loadCurrentAnswers(loads);
            showPollTexts();
        },
        [&] {
            afterPollChange();
            setStepButtons(bPrevGra, bNextGra, previous, moved);
        });
}

void PollCharts::OnClickSelPollByTitle4Handler(qint64 key)
{
    if (m_dm->POLLRIS->isEditing())
        throw Abort();
    withClosing(
        [&] {
            const int loads = m_loads;
            PollPicker::locate(*m_dm->POLL, key);   // a poll gone leaves the current one
            loadCurrentAnswers(loads);
            showPollTexts();
        },
        [this] {
            DBChart1->show();
            afterPollChange();
        });
}

void PollCharts::cbGraficoPerGradoClick(int index)
{
    // An index of -1 from an unselected list is stored as 0.
    eItemIndexGra->setText(QString::number(std::max(0, index)));
    AggiornaGraficiPerGrado();
}

void PollCharts::SpinEditChange()
{
    AggiornaGraficiPerGrado();
}

// -- drawing -------------------------------------------------------------------------------------

void PollCharts::AggiornaGraficiPerGrado()
{
    const Dataset& answers = *m_dm->POLLRIS;
    // An inactive dataset counts as no answers. Every row is hidden, and showLeftOut gets -12,
    // which hides its label.
    const int n = answers.isActive() ? answers.recordCount() : 0;
    for (int k = 0; k < kRows; ++k) {
        Lab[k]->hide();
        G[k]->hide();
        // Limits are cleared first so hidden rows and rows without a count do not keep the
        // previous poll's widths.
        setBarLimit(G[k], 0);
    }
    for (int k = 0; k < std::min(n, kRows); ++k) {
        Lab[k]->show();
        G[k]->show();
    }
    withClosing(
        [&] {
            const int zoom = SpinEdit->value();
            const QString field = countField(eItemIndexGra->text().toInt());
            // Columns are looked up only when there are rows; with n = 0, neither
            // fieldIndexOrThrow runs.
            const int ris = n > 0 ? answers.fieldIndexOrThrow(QStringLiteral("RIS")) : -1;
            const int count = n > 0 ? answers.fieldIndexOrThrow(field) : -1;
            for (int k = 0; k < std::min(n, kRows); ++k) {
                const QVariant c = answers.valueAt(k, count);
                QString shown = QStringLiteral("0");
                // A null count shows "0" and leaves the bar unlimited, so the closing step paints
                // it in the background colour.
                if (!c.isNull()) {
                    shown = QString::number(c.toLongLong());
                    // Width is votes times zoom, clamped to [0, QWIDGETSIZE_MAX - 1] so any
                    // product stays a real limit. For example, 7 votes at zoom 10 give 70 pixels.
                    // Zero or negative votes give 0, which means no limit and an invisible
                    // full-width bar.
                    setBarLimit(G[k], int(std::clamp<qint64>(c.toLongLong() * zoom, 0, QWIDGETSIZE_MAX - 1)));
                }
                Lab[k]->setText(
                    QStringLiteral(" %1. %2: voti %3").arg(k + 1).arg(answers.valueAt(k, ris).toString(), shown));
            }
            showLeftOut(n - kRows);
        },
        [this] {
            for (int k = 0; k < kRows; ++k)
                paintBar(G[k], barLimit(G[k]) > 0 ? rowColour(k) : palette().color(QPalette::Window));
            // Writes the list's current choice back, with -1 stored as 0.
            eItemIndexGra->setText(QString::number(std::max(0, cbGraficoPerGrado->currentIndex())));
        });
}

void PollCharts::showLeftOut(int left)
{
    // The panel has twelve rows: the answers after the twelfth are counted,
    // not drawn.
    LabelRisposteNonMostrate->setVisible(left > 0);
    // Exactly one leftover uses the singular text. With 15 answers, left is 3 and the plural text
    // shows 3. Left at 0 or below only hides the label.
    if (left == 1)
        LabelRisposteNonMostrate->setText(
            QStringLiteral(" 1 altra risposta non è mostrata: il grafico per grado ne mostra al massimo 12."));
    else if (left > 1)
        LabelRisposteNonMostrate->setText(
            QStringLiteral(" %1 altre risposte non sono mostrate: il grafico per grado ne mostra al massimo 12.").arg(left));
}

void PollCharts::refreshChart()
{
    struct Bar {
        int num;
        QString text;
        qint64 votes;
    };
    QList<Bar> bars;
    const Dataset& answers = *m_dm->POLLRIS;
    // Inactive or empty answers give a chart with no bars and no categories.
    if (answers.isActive() && answers.recordCount() > 0) {
        const int num = answers.fieldIndexOrThrow(QStringLiteral("NUM"));
        const int ris = answers.fieldIndexOrThrow(QStringLiteral("RIS"));
        const int votes = answers.fieldIndexOrThrow(QStringLiteral("VOTI"));
        for (int r = 0; r < answers.recordCount(); ++r)
            bars.append({answers.valueAt(r, num).toInt(), answers.valueAt(r, ris).toString(),
                         answers.valueAt(r, votes).toLongLong()});
        // Placed by their order number, whatever order the answers grid shows.
        std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.num < b.num; });
    }

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // The gradient runs top to bottom over the chart's bounds, from the Base colour to the Window
    // colour.
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, palette().color(QPalette::Base));
    background.setColorAt(1, palette().color(QPalette::Window));
    chart->setBackgroundBrush(background);
    chart->legend()->setAlignment(Qt::AlignRight);

    // One set per answer, standing in its own category only, so that each
    // bar has its colour and its line in the legend.
    auto* series = new QStackedBarSeries(chart);
    QStringList categories;
    qint64 highest = 0;
    for (int k = 0; k < bars.size(); ++k) {
        QString category = bars[k].text;
        // Equal answer texts would collide on the axis. If answers 1 and 3 are both "A", the third
        // category becomes "A (3)", while the legend still says "A".
        if (categories.contains(category))
            category += QStringLiteral(" (%1)").arg(k + 1);   // the axis needs distinct names
        categories.append(category);
        auto* set = new QBarSet(QStringLiteral("%1 %2").arg(bars[k].votes).arg(bars[k].text));
        // A set holds its votes only at its own index and zeros elsewhere. Stacked, the zeros add
        // nothing, so each category shows one bar.
        for (int j = 0; j < bars.size(); ++j)
            set->append(j == k ? qreal(bars[k].votes) : 0.0);
        set->setColor(chartColour(k));
        set->setLabelColor(palette().color(QPalette::WindowText));
        series->append(set);
        highest = std::max(highest, bars[k].votes);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis(chart);
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis(chart);
    y->setLabelsVisible(false);
    // The top sits 10% above the highest count and is at least 1.1: highest 40 gives 44, and all
    // zeros give 0 to 1.1. Counts are read from the bar labels and legend, since the axis has no
    // labels.
    y->setRange(0, std::max<qint64>(highest, 1) * 1.1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    // setChart hands ownership of the previous chart back to the caller, so it is deleted after
    // the swap, together with the series and axes parented to it.
    QChart* old = DBChart1->chart();
    DBChart1->setChart(chart);
    delete old;
}

void PollCharts::resetSession()
{
    // Clears the texts, hides the chart and rebuilds it from POLLRIS as it now stands, then
    // empties the bars and re-enables both step buttons.
    eMostraTitolo->clear();
    eMostraQuesito->clear();
    DBChart1->hide();
    refreshChart();
    resetBars();
    bPrevGra->setEnabled(true);
    bNextGra->setEnabled(true);
    // If page 2 was open, this emits currentChanged, which hides the grade list and zoom again.
    PageControlGrafici->setCurrentIndex(0);
}
