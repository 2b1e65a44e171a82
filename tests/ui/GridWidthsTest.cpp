#include "support/DataModuleTest.h"
#include "data/DatasetModel.h"
#include "ui/ColumnStretch.h"
#include "ui/GridRoutines.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <numeric>

namespace {

QList<int> widths(const QTableView& grid)
{
    QList<int> out;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        out << grid.columnWidth(c);
    return out;
}

int sum(const QList<int>& values)
{
    return std::accumulate(values.begin(), values.end(), 0);
}

} // namespace

TEST(ColumnStretch, RoomIsSharedInProportionAndGivenBackWhenTheGridNarrows)
{
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(900, 300);
    grid.show();
    ColumnStretch* stretch = ColumnStretch::of(&grid);
    ASSERT_EQ(ColumnStretch::of(&grid), stretch);   // one per grid
    stretch->setColumnWidth(0, 100);
    stretch->setColumnWidth(1, 200);
    stretch->setColumnWidth(2, 100);
    stretch->restretch();
    const int room = grid.viewport()->width();
    QList<int> w = widths(grid);
    EXPECT_EQ(sum(w), room);
    EXPECT_NEAR(double(w[1]) / w[0], 2.0, 0.05);   // proportions kept
    EXPECT_LT(w[2], room / 2);                     // the last column takes no more than its share

    // A narrow grid: the set widths again, and a scroll bar.
    grid.resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(widths(grid), (QList<int>{100, 200, 100}));

    // A column the user widened keeps its width through the next stretch.
    grid.resize(900, 300);
    QCoreApplication::processEvents();
    grid.horizontalHeader()->resizeSection(0, 150);
    stretch->restretch();
    EXPECT_GE(grid.columnWidth(0), 150);
    EXPECT_EQ(sum(widths(grid)), grid.viewport()->width());
}

class GridDateWidthTest : public DataModuleTest {};

TEST_F(GridDateWidthTest, FittingShowsWholeDatesAndTimesAndTitles)
{
    module->FQ(QStringLiteral("INSERT INTO ISC (ID, COGN, NDATA) VALUES (1, 'ROSSI', '1970-12-28')"));
    module->FQ(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (1, 'Prova', '?', '2025-12-28 23:59:58', '2025-12-29 23:59:58')"));
    Dataset& isc = *module->ISC;
    isc.open(QStringLiteral("SELECT ID, NDATA FROM ISC"));
    Dataset& poll = *module->POLL;
    poll.open(QStringLiteral("SELECT ID, DATASTART FROM POLL"));

    // Straight on the data, and through a proxy, as a filtering grid has it.
    QTableView members, polls;
    members.setModel(module->dsISC);
    QIdentityProxyModel proxy;
    proxy.setSourceModel(module->dsPOLL);
    polls.setModel(&proxy);
    for (QTableView* grid : {&members, &polls}) {
        UiRoutines::AutoSizeDBGrid(grid);
        const QString shown = grid->model()->index(0, 1).data().toString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_GT(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance(shown)) << shown.toStdString();
        // The key's title is whole too.
        EXPECT_GE(grid->columnWidth(0),
                  UiRoutines::titleWidth(grid->horizontalHeader(), grid->model()->headerData(0, Qt::Horizontal).toString()));
    }
}
