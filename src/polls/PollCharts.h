#pragma once
#include <QColor>
#include <QWidget>

#include <array>

class PollAnswers;
class PollPicker;
class PollRules;
class PollsArea;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class Tdm;

// Sub-tab 4 of the polls tab, "4. Grafici dei voti ottenuti": the votes of
// the answers of one poll (the current poll of the poll list, whose answers
// are loaded), drawn on page 1 as a bar chart that follows the loaded
// answers and on page 2 as one bar per answer for the chosen school grade,
// a zoom giving the pixels per vote. The counts are the web site's; nothing
// here writes to the database.
class PollCharts : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 12;   // rows of the per-grade panel

    PollCharts(Tdm* module, const PollsArea& area, QWidget* parent = nullptr);

    // -- tool bar ---------------------------------------------------------------
    QWidget* PanelTop = nullptr;
    PollPicker* cbSelPollByTitle4 = nullptr;
    QToolButton* bPrevGra = nullptr;
    QToolButton* bNextGra = nullptr;
    QComboBox* cbGraficoPerGrado = nullptr;
    QSpinBox* SpinEdit = nullptr;
    QLineEdit* eItemIndexGra = nullptr;   // hidden: the grade choice
    // -- the poll shown --------------------------------------------------------------
    QLineEdit* eMostraTitolo = nullptr;
    QLineEdit* eMostraQuesito = nullptr;
    // -- the two pages -----------------------------------------------------------------
    QTabWidget* PageControlGrafici = nullptr;
    QWidget* TabGrafici1 = nullptr;
    QWidget* TabGrafici2 = nullptr;
    QChartView* DBChart1 = nullptr;
    // Row k (0 .. 11) of the per-grade panel: its caption and its bar.
    std::array<QWidget*, kRows> Pan{};
    std::array<QLabel*, kRows> Lab{};
    std::array<QWidget*, kRows> G{};
    // Under the rows, when a poll has more answers than rows.
    QLabel* LabelRisposteNonMostrate = nullptr;

    // The count column each grade choice draws (0 "Tutti" .. 6 "Senza
    // grado scolastico").
    static QString countField(int gradeChoice);
    // The colour of the bars of row k (0 .. 11).
    static QColor rowColour(int row);
    // The bar's width limit in pixels; 0: none (the bar fills its row).
    static int barLimit(const QWidget* bar);

    // -- handlers ----------------------------------------------------------------------------
    // Entering the sub-tab: page 1, the first poll of the list with its chart.
    void TabPoll_4Show();
    void PageControlGraficiChange(int page);
    void bGraClick(bool previous);
    void OnClickSelPollByTitle4Handler(qint64 key);
    void cbGraficoPerGradoClick(int index);
    void SpinEditChange();
    // Draws the bars of the loaded answers for the grade choice and zoom.
    void AggiornaGraficiPerGrado();

    void resetSession();

private:
    void build(const PollsArea& area);
    QWidget* buildBars(QWidget* parent);
    void showPollTexts();
    // Loads the current poll's answers unless moving to it just did.
    void loadCurrentAnswers(int loadsBefore);
    void afterPollChange();
    void refreshChart();
    void resetBars();
    void showLeftOut(int left);

    Tdm* m_dm;
    PollRules* m_rules;
    PollAnswers* m_answers;
    int m_loads = 0;   // answer loads so far
};
