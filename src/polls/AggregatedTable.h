#pragma once
#include "polls/VoteAggregation.h"

#include <QObject>

class QLabel;
class QPushButton;
class QTableView;
class StringTableModel;

// One run of "Aggrega" on the widgets of the aggregated table: the table
// built from the votes, handed whole to the grid's model and fitted on a
// sample of rows, all inside one busy span. While it runs the window paints,
// the row counter moves about ten times a second and only "Stop" takes
// input (enabled in the multiple-answer mode); input made meanwhile is
// dropped, never delivered after the run. The widgets need no window.
class AggregatedTable : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QTableView* grid = nullptr;
        StringTableModel* model = nullptr;
        QLabel* current = nullptr;   // the vote reached
        QLabel* rows = nullptr;      // the rows of the table
        QPushButton* stop = nullptr;
    };
    explicit AggregatedTable(const Widgets& widgets, QObject* parent = nullptr);

    // Builds the table of `votes`; false when stopped, which leaves the grid
    // of the size it had, emptied but for the two first titles. Either way
    // the grid keeps at least one row under its header.
    bool run(const std::vector<VoteAggregation::Vote>& votes, VoteAggregation::Mode mode);
    // "Stop": the running build ends at its next breath.
    void stop() { m_stop = true; }

private:
    Widgets m_w;
    bool m_stop = false;
};
