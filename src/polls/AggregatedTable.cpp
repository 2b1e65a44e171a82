#include "polls/AggregatedTable.h"

#include "polls/PollWidgets.h"
#include "ui/BusyScope.h"
#include "ui/GridRoutines.h"
#include "ui/StringTableModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// For the span of a run: the window paints, and no input reaches anything
// but the one live control ("Stop"). Input travels from the window to the
// widget under the pointer (or with the focus); it is let through the window
// and stopped at every widget but that one.
class AggregationBusy : public BusyScope {
public:
    explicit AggregationBusy(QWidget* live) : m_live(live) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_live || watched->isWindowType())
            return false;
        return BusyScope::eventFilter(watched, event);
    }

private:
    QWidget* m_live;
};

} // namespace

AggregatedTable::AggregatedTable(const Widgets& widgets, QObject* parent) : QObject(parent), m_w(widgets) {}

bool AggregatedTable::run(const std::vector<VoteAggregation::Vote>& votes, VoteAggregation::Mode mode)
{
    StringTableModel& model = *m_w.model;
    int reached = 0;
    bool built = false;
    auto closing = [&] {
        // Written for rows processed only: over no votes it keeps its value.
        if (reached > 0)
            m_w.current->setText(QString::number(reached));
        m_w.stop->setEnabled(false);
        m_w.rows->setText(QString::number(model.rowCount()));
        if (model.rowCount() == 0)
            model.clear(1, model.columnCount());   // one empty row under the header
        model.setTitle(0, QStringLiteral("ID votante"));
        model.setTitle(1, QStringLiteral("Grado"));
    };
    PollWidgets::withClosing(
        [&] {
            AggregationBusy busy(m_w.stop);
            m_stop = false;
            m_w.stop->setEnabled(mode == VoteAggregation::Mode::Multiple);
            // A run that stops leaves the grid of the size it had, emptied.
            const int oldRows = model.rowCount();
            const int oldColumns = model.columnCount();
            model.clear(oldRows, oldColumns);
            auto breathe = [&] {
                m_w.current->setText(QString::number(reached));
                m_w.current->repaint();
                busy.breathe();
                return !m_stop;
            };
            std::optional<VoteAggregation::Table> table = VoteAggregation::build(votes, mode, [&](int done) {
                reached = done;
                if (busy.due())
                    breathe();
                return !m_stop;
            });
            // The table goes to the model as it is (no object per cell), then
            // the columns are fitted on a sample of rows: both bounded.
            if (table && breathe()) {
                model.setTable(std::move(table->header), std::move(table->rows));
                UiRoutines::showSortIndicator(m_w.grid, -1);   // a new table, in the order it was built
                UiRoutines::AutoSizeDBGrid(m_w.grid);
                built = breathe();
                if (!built)
                    model.clear(oldRows, oldColumns);
            }
            // Input made during the run is dropped here, never delivered later.
            breathe();
        },
        closing);
    return built;
}
