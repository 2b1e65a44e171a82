#include "support/DataModuleTest.h"
#include "data/DatasetModel.h"
#include "ui/DataGrid.h"
#include "ui/GridDelegate.h"
#include "ui/GridFit.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

class DataGridTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        const char* const names[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GIALLI"};
        for (int i = 0; i < 5; ++i)
            addMember(i + 1, QLatin1String(names[i]), QStringLiteral("u%1").arg(i + 1));
        module->FQ(QStringLiteral("UPDATE ISC SET PSW = 'segreta' WHERE ID = 1"));
        previousHandler = Guard::setHandler([this](std::exception_ptr) { ++failures; });
    }
    void TearDown() override
    {
        Guard::setHandler(previousHandler);
        DataModuleTest::TearDown();
    }

    Dataset& isc() { return *module->ISC; }
    void open() { isc().open(QStringLiteral("SELECT ID, COGN, NOME, USN, PSW, NDATA FROM ISC ORDER BY ID")); }
    DataGrid* grid(const DataGrid::Options& options = {})
    {
        using K = ColumnKind;
        static const QList<GridColumn> columns = {
            {QStringLiteral("ID"), QStringLiteral("ID"), 40, K::Key},
            {QStringLiteral("COGN"), QStringLiteral("Cognome"), 0, K::Text, ColumnAlign::Centre},
            {QStringLiteral("NOME"), QStringLiteral("Nome"), 80, K::Text, ColumnAlign::Centre, ColumnAlign::Left},
            {QStringLiteral("USN"), QStringLiteral("Utente"), 60, K::Code, ColumnAlign::ByKind, ColumnAlign::Centre},
            {QStringLiteral("PSW"), QStringLiteral("Password"), 60, K::Password},
            {QStringLiteral("NDATA"), QStringLiteral("Nato il"), 60, K::Date, ColumnAlign::ByKind, ColumnAlign::ByKind,
             false},
        };
        view = std::make_unique<DataGrid>(QStringLiteral("DBGridProva"), module->dsISC, columns, options);
        view->resize(700, 300);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view.get();
    }
    int currentRow() const { return view->selectionModel()->currentIndex().row(); }
    // The user makes a row current, as a click or an arrow key does.
    void pick(int row) { view->selectionModel()->setCurrentIndex(view->model()->index(row, 1), QItemSelectionModel::NoUpdate); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return view->model()->data(view->model()->index(row, column), role);
    }

    std::unique_ptr<DataGrid> view;
    Guard::Handler previousHandler;
    int failures = 0;
};

TEST_F(DataGridTest, ColumnsComeFromTheirTable)
{
    open();
    DataGrid* g = grid({.minimumWidth = 50});
    EXPECT_EQ(g->objectName(), QStringLiteral("DBGridProva"));
    QAbstractItemModel* m = g->model();
    ASSERT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cognome"));
    EXPECT_EQ(cell(0, 1).toString(), QStringLiteral("ROSSI"));
    EXPECT_TRUE(g->isColumnHidden(5));
    EXPECT_FALSE(g->isColumnHidden(4));

    // Cells and titles: the kind's alignment, the column's own, the title's own.
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter), centre = int(Qt::AlignCenter);
    const struct {
        int column, cells, title;
    } aligned[] = {{0, left, left}, {1, centre, centre}, {2, centre, left}, {3, left, centre}};
    for (const auto& a : aligned) {
        SCOPED_TRACE(a.column);
        EXPECT_EQ(cell(0, a.column, Qt::TextAlignmentRole).toInt(), a.cells);
        EXPECT_EQ(m->headerData(a.column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), a.title);
    }

    // Design widths scaled to the font, a width of 0 fits the title, none
    // below the minimum (as the grid has them until a fit: each showing fits).
    g->setDesignWidths();
    const int minimum = UiRoutines::designWidth(g, 50);
    EXPECT_EQ(g->columnWidth(2), UiRoutines::designWidth(g, 80));
    EXPECT_EQ(g->columnWidth(1), std::max(minimum, UiRoutines::titleWidth(g->horizontalHeader(), QStringLiteral("Cognome")) + 10));
    EXPECT_EQ(g->columnWidth(0), std::max(minimum, UiRoutines::designWidth(g, 40)));
    EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), UiRoutines::designWidth(g, 23));

    // Passwords masked, in the display and in the edit value, until shown.
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("********"));
    EXPECT_FALSE(cell(0, 4, Qt::EditRole).isValid());
    EXPECT_TRUE(cell(1, 4).toString().isEmpty());   // no password, no asterisks
    g->setPasswordsShown(true);
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("segreta"));
    g->setPasswordsShown(false);
    EXPECT_EQ(cell(0, 4).toString(), QStringLiteral("********"));

    // The owner's roles for its cells.
    g->setCellRoles([](const Dataset& d, int row, const QString& field, int role) -> QVariant {
        if (role == Qt::ForegroundRole && field == QLatin1String("COGN") && d.valueAt(row, field).toString() == QLatin1String("VERDI"))
            return QColor(Qt::green);
        return {};
    });
    EXPECT_EQ(cell(2, 1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(cell(1, 1, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(2, 2, Qt::ForegroundRole).isValid());
}

TEST_F(DataGridTest, CurrentRowFollowsBothWays)
{
    open();
    grid();
    EXPECT_EQ(currentRow(), 0);

    // The dataset moves: the grid's current cell follows, the selection stays the user's.
    view->selectRow(4);
    isc().moveTo(2);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(view->selectedRows(), QList<int>{4});

    // The user moves: the dataset follows.
    pick(3);
    EXPECT_EQ(isc().recNo(), 3);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(isc().recNo(), 2);

    // A sort or a reload keeps the grid on the dataset's row.
    isc().setSortFields({QStringLiteral("COGN")});
    EXPECT_EQ(currentRow(), isc().recNo());
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("VERDI"));
    isc().refresh();
    EXPECT_EQ(currentRow(), isc().recNo());
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("VERDI"));

    // A closed dataset leaves the grid without a current row.
    isc().close();
    EXPECT_EQ(currentRow(), -1);
    EXPECT_EQ(failures, 0);
}

TEST_F(DataGridTest, AMoveTheDatasetRefusesPutsTheGridBack)
{
    open();
    grid();
    isc().moveTo(1);
    isc().edit();
    isc().setInputError(QStringLiteral("NDATA"), QStringLiteral("data non valida"));
    pick(3);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(isc().recNo(), 1);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(isc().isEditing());
    isc().cancel();
}

TEST_F(DataGridTest, AGridThatSelectsItsCurrentRow)
{
    open();
    grid({.multiSelect = false, .selectCurrent = true});
    isc().moveTo(3);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(view->selectedRows(), QList<int>{3});
    isc().first();
    EXPECT_EQ(view->selectedRows(), QList<int>{0});
}

TEST_F(DataGridTest, TitlesSortTheLoadedRowsButNeverByAHiddenOrCalculatedValue)
{
    isc().addCalculatedField(QStringLiteral("CALC"));
    open();
    DataGrid* g = grid();
    QHeaderView* titles = g->horizontalHeader();
    // The title shows which column sorts the rows, and in which direction.
    const auto indicator = [titles] {
        return titles->isSortIndicatorShown() && titles->sortIndicatorOrder() == Qt::AscendingOrder
                   ? titles->sortIndicatorSection()
                   : -1;
    };
    EXPECT_EQ(indicator(), -1);
    Q_EMIT g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(isc().sortFields(), QStringList{QStringLiteral("COGN")});
    EXPECT_EQ(isc().valueAt(0, QStringLiteral("COGN")).toString(), QStringLiteral("BIANCHI"));
    EXPECT_EQ(indicator(), 1);

    EXPECT_FALSE(g->sortByTitle(4));   // masked passwords
    EXPECT_EQ(indicator(), 1);
    g->setPasswordsShown(true);
    EXPECT_TRUE(g->sortByTitle(4));   // shown to whoever may see them
    EXPECT_EQ(isc().sortFields(), QStringList{QStringLiteral("PSW")});
    EXPECT_EQ(indicator(), 4);
    // A sort the dataset gets elsewhere moves the indicator too; no sort, none.
    isc().setSortFields({QStringLiteral("NOME")});
    EXPECT_EQ(indicator(), 2);
    isc().setSortFields({});
    EXPECT_FALSE(titles->isSortIndicatorShown());
    isc().setSortFields({QStringLiteral("PSW")});

    // The owner's own title click replaces the sort.
    QList<int> clicked;
    g->setTitleClick([&](int column) { clicked << column; });
    Q_EMIT g->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, QList<int>{2});
    EXPECT_EQ(isc().sortFields(), QStringList{QStringLiteral("PSW")});

    // A calculated column has no stored order; an empty table sorts nothing.
    DatasetModel model(&isc());
    DataGrid calculated(QStringLiteral("DBGridCalc"), &model, {{QStringLiteral("CALC"), QStringLiteral("Calcolato")}});
    EXPECT_FALSE(calculated.sortByTitle(0));
    isc().open(QStringLiteral("SELECT ID, COGN FROM ISC WHERE 1 = 0"));
    EXPECT_FALSE(g->sortByTitle(1));
}

TEST_F(DataGridTest, KeptSelectionOutlivesFiltersAndSortsUntilANewSelectionStarts)
{
    open();
    DataGrid* g = grid({.keepSelection = true});
    const auto selectIds = [&](const QList<int>& ids) {
        QItemSelection sel;
        for (int r = 0; r < isc().recordCount(); ++r)
            if (ids.contains(isc().valueAt(r, QStringLiteral("ID")).toInt()))
                sel.select(g->model()->index(r, 0), g->model()->index(r, g->model()->columnCount() - 1));
        g->selectionModel()->select(sel, QItemSelectionModel::Select);
    };
    const auto selectedIds = [&] {
        QList<int> ids;
        for (const QVariant& k : g->selectedKeys())
            ids << k.toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    selectIds({2, 4});
    isc().setSortFields({QStringLiteral("COGN")});
    EXPECT_EQ(selectedIds(), (QList<int>{2, 4}));

    // Hidden by a filter, selected again when shown.
    isc().setFilter([](const Dataset::Row& row) { return row.at(0).toInt() != 4; });
    isc().setFiltered(true);
    EXPECT_EQ(selectedIds(), QList<int>{2});
    isc().setFiltered(false);
    EXPECT_EQ(selectedIds(), (QList<int>{2, 4}));
    EXPECT_EQ(g->selectedValues(QStringLiteral("COGN")).size(), 2);

    // A click without Ctrl or Shift starts a new selection, hidden rows included.
    isc().setFiltered(true);
    const int row = isc().recordCount() - 1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
    EXPECT_EQ(isc().recNo(), row);
    isc().setFiltered(false);
    EXPECT_EQ(g->selectedRows(), QList<int>{isc().recNo()});

    g->forgetSelection();
    isc().refresh();
    EXPECT_TRUE(g->selectedRows().isEmpty());
    g->selectCurrentRow();
    EXPECT_EQ(g->selectedRows(), QList<int>{isc().recNo()});
}

TEST_F(DataGridTest, ReleasedAfterAClickOrAKey)
{
    open();
    DataGrid* g = grid();
    int released = 0;
    QObject::connect(g, &DataGrid::released, g, [&] { ++released; });
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 1)).center());
    EXPECT_EQ(isc().recNo(), 2);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(isc().recNo(), 3);
    EXPECT_EQ(released, 2);
}

} // namespace

TEST_F(DataGridTest, CellsShowTheStoredValuesAsTheirTextsAndTheRowInEditItsBuffer)
{
    module->FQ(QStringLiteral("UPDATE ISC SET NDATA = '1975-03-16' WHERE ID = 2"));
    module->FQ(QStringLiteral("UPDATE ISC SET NDATA = '2001-11-05' WHERE ID = 4"));
    open();
    DataGrid* g = grid();
    g->setColumnHidden(5, false);
    // Every cell as the dataset's own text for its value: keys, text,
    // NULLs, dates; the password masked.
    const auto expected = [&](int row, int column) {
        const QVariant v = isc().valueAt(row, g->fieldOfColumn(column));
        if (column == 4)
            return v.isNull() || v.toString().isEmpty() ? QString() : QStringLiteral("********");
        return Dataset::displayText(v);
    };
    const auto checkAll = [&] {
        for (int r = 0; r < isc().recordCount(); ++r)
            for (int c = 0; c < 6; ++c) {
                SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
                EXPECT_EQ(cell(r, c).toString(), expected(r, c));
                QString scratch;
                EXPECT_EQ(g->shownText(r, c, scratch).toString(), expected(r, c));
            }
    };
    checkAll();
    EXPECT_EQ(cell(1, 5).toString(), QStringLiteral("16/03/1975"));
    EXPECT_EQ(cell(3, 5).toString(), QStringLiteral("05/11/2001"));
    EXPECT_TRUE(cell(0, 5).toString().isEmpty());
    EXPECT_EQ(cell(2, 0).toString(), QStringLiteral("3"));

    // The row in edit shows what is typed, before it is posted.
    isc().moveTo(2);
    isc().edit();
    isc().setValue(QStringLiteral("COGN"), QStringLiteral("VERDONI"));
    isc().setValue(QStringLiteral("NDATA"), QDate(1999, 12, 31));
    EXPECT_EQ(cell(2, 1).toString(), QStringLiteral("VERDONI"));
    EXPECT_EQ(cell(2, 5).toString(), QStringLiteral("31/12/1999"));
    checkAll();
    isc().cancel();
    EXPECT_EQ(cell(2, 1).toString(), QStringLiteral("VERDI"));
}

TEST_F(DataGridTest, CellsLookAsTheStylePaintsThem)
{
    module->FQ(QStringLiteral("UPDATE ISC SET NDATA = '1975-03-16' WHERE ID = 2"));
    // Kerned pairs (Ta, AV, Yo) and a ligature (ffi), besides plain names.
    module->FQ(QString::fromUtf8("UPDATE ISC SET NOME = CASE ID WHEN 1 THEN 'Tavù AV' WHEN 3 THEN 'Raffi' "
                                 "ELSE 'Yo-Yo' END WHERE ID IN (1, 3, 4)"));
    open();
    DataGrid* g = grid();
    g->setColumnHidden(5, false);
    ASSERT_NE(qobject_cast<GridDelegate*>(g->itemDelegate()), nullptr);
    // The owner's colours, a centred column, a column too narrow for its
    // texts (elided), selected rows and the current cell with the focus.
    g->setCellRoles([](const Dataset& d, int row, const QString& field, int role) -> QVariant {
        if (role == Qt::ForegroundRole && field == QLatin1String("NOME") && row % 2 == 0)
            return QColor(Qt::red);
        return {};
    }, {Qt::ForegroundRole});
    g->setExactWidth(3, 12);
    QItemSelection rows;
    rows.select(g->model()->index(1, 0), g->model()->index(2, 5));
    g->selectionModel()->select(rows, QItemSelectionModel::Select);
    pick(3);
    g->setFocus();
    const auto sameAsTheStyle = [&](const char* state) {
        SCOPED_TRACE(state);
        // The cells of the rows, as painted on the grid's viewport.
        const QRect cells(0, 0, g->viewport()->width(), g->rowViewportPosition(4) + g->rowHeight(4));
        QAbstractItemDelegate* own = g->itemDelegate();
        const QImage drawn = g->viewport()->grab(cells).toImage();
        QStyledItemDelegate plain;
        g->setItemDelegate(&plain);
        const QImage styled = g->viewport()->grab(cells).toImage();
        g->setItemDelegate(own);
        EXPECT_EQ(drawn, styled);
    };
    sameAsTheStyle("enabled");
    g->setEnabled(false);
    sameAsTheStyle("disabled");
    g->setEnabled(true);
    g->setAlternatingRowColors(false);
    sameAsTheStyle("plain rows");
    // A style that paints the panel of every cell, selected or not.
    class PaintedPanels : public QProxyStyle {
    public:
        void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const override
        {
            if (element == PE_PanelItemViewItem && !(option->state & State_Selected))
                painter->fillRect(option->rect.adjusted(1, 1, -1, -1), QColor(0, 128, 255, 60));
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    };
    PaintedPanels panels;
    g->setStyle(&panels);
    sameAsTheStyle("a style that paints every cell");
    g->setStyle(nullptr);
}

namespace {

// A grid's code column, fitted from the dataset's store, is exactly as wide
// as its widest text: texts that tie on their estimated width, pairs the
// font kerns, accented letters, letters beyond the Latin ones.
TEST_F(DataGridTest, AFittedCodeColumnIsExactlyAsWideAsItsWidestStoredText)
{
    const struct {
        const char* what;
        QStringList values;
    } cases[] = {
        {"ties", {"IC TAV 1", "IC TAV 2", "IC TAV 7", "IC TAV 4", "IC TAV 9", "IC TAV 3"}},
        // Kerning takes the text of the widest bound below one it bounds
        // lower.
        {"kerned pairs", {"VAVAVAVA", "TATATATA", "PHPHPHPH", "iiiiiiii"}},
        {"accented", {"NICCOLÒ", "CÀ BOSCO", "ÉÉÉÉÉÉÉÉ"}},
        {"beyond Latin", {"ΩΩΩΩΩΩ", "ABCDEFGH", "ЖЖЖЖЖЖ"}},
        // Each text measured once however many rows repeat it.
        {"repeated", {"IC 1", "IC 1", "IC 1", "WWWWWWWW 2", "IC 1", "WWWWWWWW 2", "IC 1", "ΩΩ 3", "ΩΩ 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        module->FQ(QStringLiteral("DELETE FROM ISC"));
        // The values as surnames (which may repeat), shown in the code column.
        for (int r = 0; r < c.values.size(); ++r)
            addMember(r + 1, c.values[r], QStringLiteral("u%1").arg(r + 1));
        isc().open(QStringLiteral("SELECT ID, COGN, NOME, COGN AS USN, PSW, NDATA FROM ISC ORDER BY ID"));
        DataGrid* g = grid();
        UiRoutines::AutoSizeDBGrid(g);
        int widest = GridFit::titleNeed(g, 3);
        for (const QString& v : c.values)
            widest = std::max(widest, g->fontMetrics().horizontalAdvance(v) + GridFit::cellMargins(g));
        EXPECT_EQ(g->columnWidth(3), widest);
    }
}

} // namespace
