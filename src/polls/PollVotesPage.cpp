/*
 * Builds the votes tab. On the left is the grid of the loaded POLLVOTI rows, with a navigator and
 * two pickers (by title and by aggregation number) that reload the votes with a statement from
 * PollQueries. On the right is the aggregated table, which AggregatedTable builds from a snapshot
 * of the loaded votes; a click on a header title sorts it, and it can be exported to Excel. Every
 * load goes through withClosing and then afterLoad, which clears the selection, fits the grid and
 * recounts the rows. m_built records whether the last aggregation succeeded, and bExpToXLSClick
 * requires it; resetTable and resetSession return the page to its empty state.
 */
#include "polls/PollVotesPage.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "polls/AggregatedTable.h"
#include "polls/PollPicker.h"
#include "polls/PollQueries.h"
#include "polls/PollWidgets.h"
#include "polls/PollsArea.h"
#include "polls/VoteAggregation.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/FormRoutines.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/RowCounter.h"
#include "ui/StringTableModel.h"
#include "ui/ValueMenu.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PollWidgets;
using VoteAggregation::Mode;
using namespace PollQueries;

namespace {

// The empty table that resetTable leaves: one blank row under the header and twelve columns.
constexpr int kResetRows = 1;       // under the header
constexpr int kResetColumns = 12;
const QString kAll = QStringLiteral("TUTTI");

// The aggregated table draws horizontal grid lines only.
class RowLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paint comes first so the line is drawn over the cell; save and restore keep the
        // pen change from reaching later cells.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        // Only the bottom edge is drawn: with setShowGrid(false) on the table, this yields row
        // lines and no column lines.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// A bold, centred counter that starts at "0". Its colour is set through the WindowText palette
// role, and its minimum width is scaled by designWidth.
QLabel* counterLabel(const char* name, const QColor& colour, const QString& hint, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    l->setMinimumWidth(UiRoutines::designWidth(l, 45));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

PollVotesPage::PollVotesPage(Shell* window, Tdm* module, const PollsArea& area, QWidget* parent)
    : QWidget(parent), m_window(window), m_dm(module)
{
    setObjectName(QStringLiteral("PollVotesPage"));
    build(area);
    // Runs after build, because it clears GridVotiModel and the labels created there.
    resetTable();
}

// -- layout -------------------------------------------------------------------------------

void PollVotesPage::build(const PollsArea& area)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(heading(QStringLiteral(" 6.6.1 Risposte e grado scolastico"), this));
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("SplitterPOLLVOTI"));
    splitter->setChildrenCollapsible(false);
    QWidget* left = buildVotesPanel(area);
    left->setMinimumWidth(UiRoutines::designWidth(left, 100));
    left->setMaximumWidth(UiRoutines::designWidth(left, 800));
    splitter->addWidget(left);
    splitter->addWidget(buildTablePanel());
    splitter->setStretchFactor(1, 1);
    // Both panels start at the same design width; the stretch factor of 1 on the table panel gives
    // it any extra width, and the left panel stays between 100 and 800.
    splitter->setSizes({UiRoutines::designWidth(left, 660), UiRoutines::designWidth(left, 660)});
    layout->addWidget(splitter, 1);
}

QWidget* PollVotesPage::buildVotesPanel(const PollsArea& area)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelPOLLVOTI"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    using K = ColumnKind;
    constexpr ColumnAlign centre = ColumnAlign::Centre;
    static const QList<GridColumn> columns = {
        {QStringLiteral("ID_ISC"), QStringLiteral("ID votante"), 0, K::Key, centre},
        {QStringLiteral("GRADO"), QStringLiteral("Grado"), 0, K::Code, centre},
        {QStringLiteral("ID_POLL"), QStringLiteral("ID sondaggio"), 0, K::Key, centre},
        {QStringLiteral("ID_RIS"), QStringLiteral("ID risposta"), 0, K::Key, centre},
    };
    DBGridPOLLVOTI = makeGrid("DBGridPOLLVOTI", m_dm->dsPOLLVOTI, columns, {.minimumWidth = 50, .stretch = true}, panel);

    auto* bar = new QHBoxLayout;
    bAutoSizeDBGridPOLLVOTI = fitButton("bAutoSizeDBGridPOLLVOTI", DBGridPOLLVOTI, panel);
    DBNavigatorPOLLVOTI = FormBuilder::navigator("DBNavigatorPOLLVOTI", m_dm->POLLVOTI, browseRefreshButtons(), panel,
                                                 [w = m_window] { w->requireAdmin(); }, FormBuilder::MoveHints::Long);
    // true: the menu is headed by "TUTTI", whose key kAll loads every vote.
    cbSelPollByTitle3 = area.makePicker("cbSelPollByTitle3", true, panel);
    bSelByIDagg = new QToolButton(panel);
    bSelByIDagg->setObjectName(QStringLiteral("bSelByIDagg"));
    bSelByIDagg->setText(QStringLiteral("Seleziona per ID aggr."));
    bSelByIDagg->setToolTip(QStringLiteral("Seleziona sondaggio per ID aggregazione"));
    bSelByIDagg->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QWidget* w : std::initializer_list<QWidget*>{bAutoSizeDBGridPOLLVOTI, DBNavigatorPOLLVOTI, cbSelPollByTitle3,
                                                     bSelByIDagg})
        bar->addWidget(w);
    bar->addStretch();

    layout->addWidget(heading(QStringLiteral(" Tabella dati registrati"), panel));
    layout->addLayout(bar);
    layout->addWidget(DBGridPOLLVOTI, 1);

    connect(cbSelPollByTitle3, &PollPicker::chosen, this, [this](qint64 key) { OnClickSelPollByTitle3Handler(key); });
    // bindSplitButton runs bSelByIDaggClick on a press of the button or its arrow, and each run
    // builds a new menu.
    UiRoutines::bindSplitButton(bSelByIDagg, [this] { bSelByIDaggClick(); });
    return panel;
}

QWidget* PollVotesPage::buildTablePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelGridVoti"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* caption = new QHBoxLayout;
    caption->setSpacing(0);
    QLabel* title = heading(QStringLiteral(" Tabella dati aggregati"), panel);
    LabelGridRow = heading(QStringLiteral("0"), panel);
    LabelGridRow->setObjectName(QStringLiteral("LabelGridRow"));
    LabelGridRow->setToolTip(QStringLiteral("Numero righe della tabella dati aggregati"));
    LabelGridRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelGridRow->setMinimumWidth(UiRoutines::designWidth(LabelGridRow, 60));
    caption->addWidget(title, 1);
    caption->addWidget(LabelGridRow);

    auto* bar = new QHBoxLayout;
    bAutoSizeGridVoti = new QToolButton(panel);
    bAutoSizeGridVoti->setObjectName(QStringLiteral("bAutoSizeGridVoti"));
    bAutoSizeGridVoti->setText(QStringLiteral("|=|"));
    bAutoSizeGridVoti->setToolTip(QStringLiteral("Adatta larghezza colonne tabella dati aggregati"));
    bStopAggrega = button("bStopAggrega", QStringLiteral("Stop"),
                          QStringLiteral("Ferma la procedura di aggregazione per risposte multiple"), panel);
    bStopAggrega->setEnabled(false);
    LabelCurRis = counterLabel("LabelCurRis", QColor(255, 0, 0), QStringLiteral("N° della riga processata in corso"), panel);
    LabelNumPollVoti = counterLabel("LabelNumPollVoti", QColor(0, 0, 255),
                                    QStringLiteral("Numero risposte visualizzate in tabella dati registrati"), panel);
    UiRoutines::followRowCount(LabelNumPollVoti, m_dm->POLLVOTI);
    bCreaTabella = button("bCreaTabella", QStringLiteral("Aggrega"),
                          QStringLiteral("Crea tabella dati aggregati (fino a 12 sondaggi)"), panel);
    cboxMulti = new QCheckBox(QStringLiteral("Risposte multiple"), panel);
    cboxMulti->setObjectName(QStringLiteral("cboxMulti"));
    cboxMulti->setToolTip(
        QStringLiteral("Metti la spunta per creare la tabella dati aggregati in caso di risposte multiple"));
    bExpToXLS = button("bExpToXLS", QStringLiteral("Crea XLS"),
                       QStringLiteral("Crea tabella con dati aggregati in formato Microsoft Excel"), panel);
    for (QWidget* w : std::initializer_list<QWidget*>{bAutoSizeGridVoti, bStopAggrega, LabelCurRis, LabelNumPollVoti,
                                                     bCreaTabella, cboxMulti, bExpToXLS})
        bar->addWidget(w);
    bar->addStretch();

    GridVoti = new QTableView(panel);
    GridVoti->setObjectName(QStringLiteral("GridVoti"));
    GridVotiModel = new StringTableModel(GridVoti);
    GridVotiModel->setObjectName(QStringLiteral("GridVotiModel"));
    GridVoti->setModel(GridVotiModel);
    GridVoti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVoti->setTabKeyNavigation(false);
    GridVoti->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridVoti->setSelectionMode(QAbstractItemView::SingleSelection);
    GridVoti->setSortingEnabled(false);
    GridVoti->setWordWrap(false);
    GridVoti->setShowGrid(false);
    GridVoti->setItemDelegate(new RowLinesDelegate(GridVoti));
    GridVoti->verticalHeader()->hide();
    QHeaderView* header = GridVoti->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Sorting is handled by this filter on the header viewport, because the sections are not
    // clickable and the view's own sorting is off.
    header->viewport()->installEventFilter(this);

    layout->addLayout(caption);
    layout->addLayout(bar);
    layout->addWidget(GridVoti, 1);

    // The run gets the grid, its model, the processed-row label, the row-count label and the Stop
    // button, which starts disabled.
    m_run = new AggregatedTable({GridVoti, GridVotiModel, LabelCurRis, LabelGridRow, bStopAggrega}, this);

    connect(bAutoSizeGridVoti, &QToolButton::clicked, this, Guard::wrap([this] { bAutoSizeGridVotiClick(); }));
    connect(bStopAggrega, &QPushButton::clicked, this, Guard::wrap([this] { bStopAggregaClick(); }));
    connect(bCreaTabella, &QPushButton::clicked, this, Guard::wrap([this] { bCreaTabellaClick(); }));
    connect(bExpToXLS, &QPushButton::clicked, this, Guard::wrap([this] { bExpToXLSClick(); }));
    return panel;
}

bool PollVotesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridVoti->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The position is in viewport coordinates, which is what logicalIndexAt and
        // sectionViewportPosition expect.
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        Guard::run([&] { GridVotiMouseUp(x); });
    }
    // The release is not consumed, so the header still finishes its own resizing and moving of
    // sections.
    return QWidget::eventFilter(watched, event);
}

// -- the votes loaded ---------------------------------------------------------------------------

void PollVotesPage::TabPoll_3Show()
{
    // Showing the tab reloads the votes with whatever statement POLLVOTI holds now.
    withClosing([this] { readAgain(*m_dm->POLLVOTI); }, [this] { afterLoad(); });
}

void PollVotesPage::loadVotes(const QString& sql, const QVariantList& params)
{
    withClosing([&] { m_dm->POLLVOTI->open(sql, params); }, [this] { afterLoad(); });
}

void PollVotesPage::afterLoad()
{
    DBGridPOLLVOTI->clearSelection();
    DBGridPOLLVOTI->fit();
    ContaPollVoti();
}

void PollVotesPage::ContaPollVoti()
{
    Dataset& votes = *m_dm->POLLVOTI;
    // With no active or non-empty dataset the count is 0 and the cursor is not moved.
    if (!votes.isActive() || votes.isEmpty()) {
        LabelNumPollVoti->setText(QStringLiteral("0"));
        return;
    }
    LabelNumPollVoti->setText(QString::number(votes.recordCount()));
    // After counting, the cursor goes back to the first vote.
    votes.first();
}

void PollVotesPage::OnClickSelPollByTitle3Handler(qint64 key)
{
    if (key == PollPicker::kAll) {
        loadVotes(kAllVotesSql);
        return;
    }
    // The chosen poll becomes current; one that is gone leaves the current
    // poll, whose votes are loaded. A pending answer keeps its poll:
    // nothing moves while it is typed.
    if (m_dm->POLLRIS->isEditing())
        throw Abort();
    Dataset& polls = *m_dm->POLL;
    // The result is ignored: when the poll is gone, the current poll stays and its ID is used
    // below.
    PollPicker::locate(polls, key);
    const QVariant id = polls.recNo() >= 0 ? polls.value(QStringLiteral("ID")) : QVariant();
    // Picking key 42 while that poll is still loaded binds 42. If it is gone and poll 17 is
    // current, the votes of 17 load. With no current row, 42 itself is bound.
    loadVotes(kVotesOfPollSql, {id.isNull() ? QVariant(key) : id});
}

ValueMenu* PollVotesPage::bSelByIDaggClick()
{
    const Dataset& polls = *m_dm->POLL;
    // With no poll loaded, pollsOrWarn warns and no menu is built.
    if (!pollsOrWarn(&polls))
        return nullptr;
    std::vector<qint64> numbers;
    // A missing ID_AGG column throws here instead of giving -1.
    const int field = polls.fieldIndexOrThrow(QStringLiteral("ID_AGG"));
    for (int r = 0; r < polls.recordCount(); ++r) {
        const QVariant v = polls.valueAt(r, field);
        // Polls without an aggregation number add nothing to the menu.
        if (!v.isNull())
            numbers.push_back(v.toLongLong());
    }
    QWidget* tab = m_window->tab(5);
    // The menu belongs to tab 5, together with that tab's current row key, through the window's
    // menu keeper.
    ValueMenu* menu = m_window->menuKeeper()->newMenu(tab, m_window->currentRowKey(tab));
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    // The "TUTTI" item carries the string itself as its value; the handler tells it apart from the
    // numeric items by its type.
    menu->addValue(kAll, kAll, icon);
    for (qint64 n : VoteAggregation::distinctInTextOrder(numbers))
        menu->addValue(QString::number(n), n, icon);
    // The choice runs under Guard::run, as a button click runs under Guard::wrap.
    menu->setHandler([this](const QVariant& value) { Guard::run([&] { OnClickSelPollByIDaggHandler(value); }); });
    menu->popupBelow(bSelByIDagg);
    return menu;
}

void PollVotesPage::OnClickSelPollByIDaggHandler(const QVariant& value)
{
    // Only a QString equal to "TUTTI" loads every vote; any other value is bound as the
    // aggregation number of kVotesOfGroupSql.
    if (value.typeId() == QMetaType::QString && value.toString() == kAll)
        loadVotes(kAllVotesSql);
    else
        loadVotes(kVotesOfGroupSql, {value.toLongLong()});
}

// -- the aggregated table ---------------------------------------------------------------------------

void PollVotesPage::bCreaTabellaClick()
{
    // The check box is read once, at the click; changing it during the run has no effect on that
    // run.
    const Mode mode = cboxMulti->isChecked() ? Mode::Multiple : Mode::Single;
    // The votes loaded now: later loads do not change the table.
    const std::vector<VoteAggregation::Vote> votes = VoteAggregation::votesOf(*m_dm->POLLVOTI);
    // Cleared before the run, so a run that fails, throws or returns false leaves the export
    // refused.
    m_built = false;
    const int polls = VoteAggregation::pollCount(votes);
    // With N loaded polls above kFilledPolls, the message gives N, kFilledPolls and N minus
    // kFilledPolls; the warning does not stop the run.
    if (polls > VoteAggregation::kFilledPolls)
        Msg::box(QStringLiteral("I voti caricati riguardano %1 sondaggi: la tabella dati aggregati mostra le risposte "
                                "dei primi %2, le colonne degli altri %3 restano vuote.")
                     .arg(polls)
                     .arg(VoteAggregation::kFilledPolls)
                     .arg(polls - VoteAggregation::kFilledPolls),
                 QStringLiteral("Folva: tabella dati aggregati"), MsgFlags::Warning);

    // The export is allowed only when the run reports success.
    m_built = m_run->run(votes, mode);
}

void PollVotesPage::bStopAggregaClick()
{
    m_run->stop();
}

void PollVotesPage::GridVotiMouseUp(int x)
{
    const QHeaderView* header = GridVoti->horizontalHeader();
    // logicalIndexAt gives -1 past the last section, and a release there does nothing.
    const int column = header->logicalIndexAt(x);
    if (column < 0)
        return;
    // Only a point strictly inside a title counts, not the line between two.
    const int left = header->sectionViewportPosition(column);
    // For a section at 100 with width 80, releases at 101 to 179 sort, while 100 and 180 (the
    // lines between titles) do not.
    if (x > left && x < left + header->sectionSize(column)) {
        // The model sorts its own rows, and the indicator is set apart from that because the
        // view's sorting is disabled.
        GridVotiModel->sortByColumn(column);
        UiRoutines::showSortIndicator(GridVoti, column);
    }
}

void PollVotesPage::bAutoSizeGridVotiClick()
{
    UiRoutines::AutoSizeDBGrid(GridVoti, GridFit::By::User);
}

void PollVotesPage::bExpToXLSClick()
{
    // The blank row that resetTable leaves does not count, because m_built is false until an
    // aggregation succeeds.
    if (!m_built || GridVotiModel->rowCount() < 1) {
        Msg::plain(QStringLiteral("Prima di creare il file Excel devi creare la tabella con i dati aggregati."));
        return;
    }
    // Saved where the user chooses, out of the temporary folder that the
    // logout empties.
    GridExport::SaveAndOpen(GridVotiModel->table(), GridExport::documentsFolder(), opener);
}

void PollVotesPage::resetTable()
{
    // The table shrinks back to the blank grid of kResetRows by kResetColumns.
    GridVotiModel->clear(kResetRows, kResetColumns);
    m_built = false;
    for (QLabel* l : {LabelCurRis, LabelNumPollVoti, LabelGridRow})
        l->setText(QStringLiteral("0"));
}

void PollVotesPage::resetSession()
{
    resetTable();
    Dataset& votes = *m_dm->POLLVOTI;
    // Sort fields are cleared so the next session loads the votes in the statement's own order.
    votes.setSortFields({});
    DBGridPOLLVOTI->clearSelection();
}
