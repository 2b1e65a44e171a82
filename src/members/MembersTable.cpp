/*
 * Builds tab 1's members grid and its toolbar over the ISC dataset, and carries out the toolbar
 * commands. Column layout goes through the grid's ColumnStretch: a fit sizes the columns, then
 * least widths and the fixed design widths are laid on top, then a restretch fills the grid.
 * Column sets and the login reset only choose which columns are hidden before they run that same
 * sequence. Hide/show and the postcode fix require the admin role and write through MemberStore or
 * MemberBulkUpdate. Showing tab 1 switches the shared search back on and refits.
 */
#include "members/MembersTable.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "data/ValueFormat.h"
#include "members/MemberBulkUpdate.h"
#include "members/MemberQueries.h"
#include "members/MemberSearchBar.h"
#include "members/MemberStore.h"
#include "members/MembersArea.h"
#include "ui/ColumnStretch.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/DataGrid.h"
#include "ui/DbNavigator.h"
#include "ui/FocusColours.h"
#include "ui/FormBuilder.h"
#include "ui/FormRoutines.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/MissingRows.h"
#include "ui/ValueMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/WaitCursor.h"

#include <algorithm>

using namespace MemberQueries;

namespace {

// The grid's minimum column width, in design pixels.
constexpr int kMinimumWidth = 50;

// True only for exactly four ASCII digits. For example, "1234" passes, while "01234", "123" and
// "12a4" fail, so a postcode that already has five digits is never prefixed again.
bool isFourDigits(const QString& s)
{
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// ---------------------------------------------------------------------------
// MembersTable

MembersTable::MembersTable(MembersArea& area, Shell* window, Tdm* module, QWidget* parent)
    : QWidget(parent), m_area(area), m_window(window), m_dm(module), m_ds(module->ISC)
{
    setObjectName(QStringLiteral("PanelTabellaIscritti"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildBar();
    buildGrid();
    // The bar is reached as the fit button's parent, because buildBar keeps no pointer to the bar
    // itself.
    layout->addWidget(bAutoSizeDBGridISC->parentWidget());
    layout->addWidget(DBGridISC, 1);
    // The window's tab is watched, not this widget, so Tab1Show runs each time the tab becomes
    // visible.
    window->tab(0)->installEventFilter(this);
    // The admin-only buttons start disabled until the window's roleApplied signal passes the real
    // role.
    applyRole(false);
}

void MembersTable::buildBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PanelTopTabellaIscritti"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);

    bAutoSizeDBGridISC = new QToolButton(bar);
    bAutoSizeDBGridISC->setObjectName(QStringLiteral("bAutoSizeDBGridISC"));
    bAutoSizeDBGridISC->setText(QStringLiteral("|=|"));
    bAutoSizeDBGridISC->setToolTip(QStringLiteral("Adatta larghezza colonne"));
    row->addWidget(bAutoSizeDBGridISC);

    NavISC1 = FormBuilder::navigator("NavISC1", m_ds,
                                     {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                                      DbNavigator::Refresh},
                                     bar, {}, FormBuilder::MoveHints::Long);
    row->addWidget(NavISC1);

    cbFiltroColonne = new QComboBox(bar);
    cbFiltroColonne->setObjectName(QStringLiteral("cbFiltroColonne"));
    cbFiltroColonne->setPlaceholderText(QStringLiteral("Filtro colonne"));
    cbFiltroColonne->setToolTip(QStringLiteral("Seleziona le colonne da visualizzare"));
    for (const ColumnSet& s : columnSets())
        cbFiltroColonne->addItem(s.caption);
    // Index -1 leaves no set chosen, so the placeholder shows until the user picks one.
    cbFiltroColonne->setCurrentIndex(-1);
    cbFiltroColonne->setMinimumWidth(190);
    UiRoutines::installFocusColours(cbFiltroColonne, false);
    row->addWidget(cbFiltroColonne);

    DataUltimaModifica = new QDateEdit(QDate::currentDate(), bar);
    DataUltimaModifica->setObjectName(QStringLiteral("DataUltimaModifica"));
    DataUltimaModifica->setDisplayFormat(ValueFormat::kDateFormat);
    DataUltimaModifica->setCalendarPopup(true);
    DataUltimaModifica->setToolTip(QStringLiteral("Seleziona data ultima modifica"));
    row->addWidget(DataUltimaModifica);
    const QString dateHint = QStringLiteral("Filtra iscritti in base alla data dell'ultima modifica registrata nel gestionale");
    auto dateButton = [&](const char* name, const QString& caption) {
        QPushButton* b = FormBuilder::button(name, caption, dateHint, bar);
        row->addWidget(b);
        return b;
    };
    bPrima = dateButton("bPrima", QStringLiteral("Prima"));
    bDopo = dateButton("bDopo", QStringLiteral("Dopo"));
    bUguale = dateButton("bUguale", QStringLiteral("Uguale"));

    bSelezionati = FormBuilder::button("bSelezionati", QStringLiteral("Selezionati"),
                                       QStringLiteral("Applica filtro sugli iscritti selezionati"), bar);
    row->addWidget(bSelezionati);

    bNascondiMostra = new QToolButton(bar);
    bNascondiMostra->setObjectName(QStringLiteral("bNascondiMostra"));
    bNascondiMostra->setText(QStringLiteral("Nascondi/Mostra..."));
    bNascondiMostra->setToolTip(QStringLiteral("Nascondi o mostra gli iscritti selezionati"));
    bNascondiMostra->setPopupMode(QToolButton::MenuButtonPopup);
    row->addWidget(bNascondiMostra);

    bEsporta = new QToolButton(bar);
    bEsporta->setObjectName(QStringLiteral("bEsporta"));
    bEsporta->setText(QStringLiteral("Esporta..."));
    bEsporta->setPopupMode(QToolButton::MenuButtonPopup);
    row->addWidget(bEsporta);

    LabelRowNum = new QLabel(QStringLiteral("..."), bar);
    LabelRowNum->setObjectName(QStringLiteral("LabelRowNum"));
    LabelRowNum->setToolTip(QStringLiteral("Numero della riga"));
    QFont bold = LabelRowNum->font();
    bold.setBold(true);
    LabelRowNum->setFont(bold);
    QPalette blue = LabelRowNum->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    LabelRowNum->setPalette(blue);
    row->addWidget(LabelRowNum);

    bCorreggiCAP = new QToolButton(bar);
    bCorreggiCAP->setObjectName(QStringLiteral("bCorreggiCAP"));
    bCorreggiCAP->setText(QStringLiteral("CAP"));
    bCorreggiCAP->setToolTip(QStringLiteral("Correggi CAP (aggiunge uno 0 a inizio codice)"));
    row->addWidget(bCorreggiCAP);

    ID_ISC1 = new QLineEdit(bar);
    ID_ISC1->setObjectName(QStringLiteral("ID_ISC1"));
    ID_ISC1->setToolTip(QStringLiteral("ID iscritto"));
    ID_ISC1->setMaximumWidth(80);
    UiRoutines::installFocusColours(ID_ISC1, true);
    row->addWidget(ID_ISC1);
    row->addStretch();
    m_mapper = new DataMapper(m_ds, this);
    m_mapper->bind(ID_ISC1, QStringLiteral("ID"), true);

    // Only this button passes GridFit::By::User; refits started by the program use the default,
    // Program.
    connect(bAutoSizeDBGridISC, &QToolButton::clicked, this, Guard::wrap([this] { bAutoSizeDBGridISCClick(GridFit::By::User); }));
    connect(cbFiltroColonne, &QComboBox::activated, this, [this](int item) { Guard::run([&] { cbFiltroColonneClick(item); }); });
    UiRoutines::bindSplitButton(bNascondiMostra, [this] { bNascondiMostraClick(); });
    connect(bCorreggiCAP, &QToolButton::clicked, this, Guard::wrap([this] { bCorreggiCAPClick(); }));
}

void MembersTable::buildGrid()
{
    DBGridISC = new DataGrid(QStringLiteral("DBGridISC"), m_dm->dsISC, gridColumns(),
                             {.rowHeight = 23, .titlesAsRows = true, .minimumWidth = kMinimumWidth, .stretch = true},
                             this);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(16);
    DBGridISC->horizontalHeader()->setFont(titleFont);
    // The sex and payment marks in their colours.
    DBGridISC->setCellRoles([](const Dataset& d, int row, const QString& field, int role) -> QVariant {
        const bool sex = field == QLatin1String("SESSO");
        if (role != Qt::ForegroundRole || (!sex && field != QLatin1String("PAGANTE")))
            return {};
        const int f = d.fieldIndex(field);
        const QString value = f >= 0 ? d.valueAt(row, f).toString() : QString();
        if (sex)
            return value == QLatin1String("M") ? kMale : kOtherSex;
        return value == QLatin1String("SI") ? kPaying : kNotPaying;
    }, {Qt::ForegroundRole});

    DBGridISC->setTitleClick([this](int c) { DBGridISCTitleClick(c); });
    connect(DBGridISC, &QTableView::doubleClicked, this, Guard::wrap([this] { DBGridISCDblClick(); }));
    // The row label is brought up to date when the grid emits released, not on every cursor move.
    connect(DBGridISC, &DataGrid::released, this, [this] { updateRowLabel(); });
}

bool MembersTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window->tab(0) && event->type() == QEvent::Show)
        Guard::run([this] { Tab1Show(); });
    // The event is always passed on to the base filter, so showing the tab is never swallowed.
    return QWidget::eventFilter(watched, event);
}

// -- columns -------------------------------------------------------------------

void MembersTable::setColumnWidth(const QString& field, int width)
{
    const int c = gridColumn(field);
    // A field the grid does not have (index -1) is ignored.
    if (c >= 0)
        DBGridISC->setExactWidth(c, width);
}

int MembersTable::designedWidth(const QString& field, int pixels) const
{
    const int c = gridColumn(field);
    // The scaled design width is the floor. For a known column it is raised to the title's width
    // and, for date fields, to the width of a sample date.
    int width = UiRoutines::designWidth(DBGridISC, pixels);
    if (c < 0)
        return width;
    const QHeaderView* header = DBGridISC->horizontalHeader();
    width = std::max(width, UiRoutines::titleWidth(header, gridColumns()[c].title));
    const int f = m_ds->fieldIndex(field);
    const QMetaType type = f >= 0 ? m_ds->field(f).type : QMetaType();
    if (type == QMetaType::fromType<QDate>() || type == QMetaType::fromType<QDateTime>()) {
        // A date as a cell shows it, with the cell's margins on both sides.
        const int margin = DBGridISC->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridISC) + 1;
        // The width of "00/00/0000" is measured in the grid's font, plus the focus-frame margin
        // and one pixel on each side.
        width = std::max(width, DBGridISC->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 2 * margin);
    }
    return width;
}

int MembersTable::columnWidth(const QString& field) const
{
    const int c = gridColumn(field);
    // Returns -1 for a field that is not in the grid.
    return c < 0 ? -1 : DBGridISC->horizontalHeader()->sectionSize(c);
}

bool MembersTable::isColumnShown(const QString& field) const
{
    const int c = gridColumn(field);
    return c >= 0 && !DBGridISC->isColumnHidden(c);
}

QStringList MembersTable::shownColumns() const
{
    QStringList fields;
    for (const GridColumn& c : gridColumns())
        if (isColumnShown(c.field))
            fields << c.field;
    return fields;
}

void MembersTable::bAutoSizeDBGridISCClick(GridFit::By by)
{
    // PAGANTE is unhidden before every fit, so a column set that leaves it out still shows it
    // after the fit.
    DBGridISC->setColumnHidden(gridColumn(QStringLiteral("PAGANTE")), false);
    UiRoutines::AutoSizeDBGrid(DBGridISC, by);
    // The fit may leave a short title narrower than the grid's minimum,
    // which holds for every column but those of the fixed layout, also when
    // the columns give up width to fit the grid. The fixed
    // widths are the least ones: a value wider than its design keeps the
    // width it needs.
    const int minimum = UiRoutines::designWidth(DBGridISC, kMinimumWidth);
    ColumnStretch* stretch = ColumnStretch::of(DBGridISC);
    for (const GridColumn& c : gridColumns()) {
        const bool fixed = std::any_of(fixedWidths().begin(), fixedWidths().end(),
                                       [&](const auto& w) { return w.first == c.field; });
        const int column = gridColumn(c.field);
        // Hidden columns, fixed-layout columns and columns with a width set by hand get no least
        // width.
        if (!fixed && isColumnShown(c.field) && !stretch->isHandWidth(column))
            stretch->setLeastWidth(column, minimum);
    }
    // Fixed widths go on after the least widths, so each one is weighed against the width the fit
    // has just set.
    for (const auto& [field, width] : fixedWidths())
        widenTo(field, width);
    // The restretch comes last, once all least and fixed widths are in place, so the shown columns
    // share out the grid's width from them.
    stretchColumns();
}

void MembersTable::widenTo(const QString& field, int pixels)
{
    const int c = gridColumn(field);
    ColumnStretch* stretch = ColumnStretch::of(DBGridISC);
    if (c < 0 || stretch->isHandWidth(c))
        return;
    // The wider width is kept. For example, a fitted 120 with a designed 90 stays 120, while a
    // fitted 60 grows to 90.
    setColumnWidth(field, std::max(stretch->ownWidth(c), designedWidth(field, pixels)));
}

void MembersTable::stretchColumns()
{
    ColumnStretch::of(DBGridISC)->restretch();
}

void MembersTable::cbFiltroColonneClick(int item)
{
    // An index out of range, including -1 when nothing is chosen, does nothing.
    if (item < 0 || item >= columnSets().size())
        return;
    const ColumnSet& set = columnSets()[item];
    // Repaints are held off during the many hide and width changes, so the grid redraws once at
    // the end.
    DBGridISC->setUpdatesEnabled(false);
    for (int c = 0; c < gridColumns().size(); ++c)
        DBGridISC->setColumnHidden(c, !set.fields.isEmpty() && !set.fields.contains(gridColumns()[c].field));
    bAutoSizeDBGridISCClick();
    // The surname column is widened after the fit, so it needs one more restretch to fill the grid
    // again.
    widenTo(QStringLiteral("COGN"), 150);
    stretchColumns();
    DBGridISC->setUpdatesEnabled(true);
}

void MembersTable::showLoginColumns()
{
    DBGridISC->setUpdatesEnabled(false);
    // Only the login set's columns stay visible; the fit then unhides PAGANTE as usual.
    for (int c = 0; c < gridColumns().size(); ++c)
        DBGridISC->setColumnHidden(c, !loginColumns().contains(gridColumns()[c].field));
    bAutoSizeDBGridISCClick();
    DBGridISC->setUpdatesEnabled(true);
}

// -- sort, row label, card ---------------------------------------------------------

void MembersTable::DBGridISCTitleClick(int column)
{
    DBGridISC->sortByTitle(column);
}

void MembersTable::updateRowLabel()
{
    // recNo is zero-based and is shown one-based, so recNo 0 reads "Riga 1". With no active
    // dataset or no current row, the label is left as it was.
    if (m_ds->isActive() && m_ds->recNo() >= 0)
        LabelRowNum->setText(QStringLiteral("Riga %1").arg(m_ds->recNo() + 1));
}

void MembersTable::DBGridISCDblClick()
{
    m_window->showTab(1);
}

void MembersTable::Tab1Show()
{
    // Other tabs may have taken over and disabled the search; it is switched back on whenever the
    // members grid shows.
    m_area.searchBar()->setSearchEnabled(true);
    bAutoSizeDBGridISCClick();
    // The date-of-change filter is reset to today each time the tab is shown.
    DataUltimaModifica->setDate(QDate::currentDate());
}

// -- selection ------------------------------------------------------------------------

QList<int> MembersTable::selectedRows() const
{
    return DBGridISC->selectedRows();
}

void MembersTable::clearSelection()
{
    DBGridISC->clearSelection();
}

// -- hide and show ------------------------------------------------------------------------

void MembersTable::bNascondiMostraClick()
{
    // The role is checked before the menu is built, and again in setSelectedHidden when a choice
    // runs.
    m_window->requireAdmin();
    // The menu is tied to tab 1 and the current row's bookmark through the window's shared keeper.
    ValueMenu* menu = m_area.menus()->newMenu(m_window->tab(0), m_ds->bookmark());
    menu->addValue(QStringLiteral("Nascondi gli iscritti selezionati in tabella"), 0,
                   style()->standardIcon(QStyle::SP_DialogDiscardButton));
    menu->addValue(QStringLiteral("Mostra gli iscritti selezionati in tabella"), 1,
                   style()->standardIcon(QStyle::SP_DialogApplyButton));
    menu->setHandler([this](const QVariant& tag) { Guard::run([&] { OnClickMostraNascondiHandler(tag.toInt()); }); });
    menu->popupBelow(bNascondiMostra);
}

void MembersTable::OnClickMostraNascondiHandler(int tag)
{
    if (tag == 0)
        NascondiIscrittiSelezionati();
    else if (tag == 1)
        MostraIscrittiSelezionati();
}

void MembersTable::NascondiIscrittiSelezionati()
{
    setSelectedHidden(true);
}

void MembersTable::MostraIscrittiSelezionati()
{
    setSelectedHidden(false);
}

void MembersTable::setSelectedHidden(bool hide)
{
    m_window->requireAdmin();
    // The rows are read before anything else, and a pending edit is posted before the server write
    // and the refresh.
    const QList<int> rows = selectedRows();
    if (m_ds->isEditing())
        m_ds->post();
    QStringList missing;   // members deleted at another workstation meanwhile
    // An empty selection only warns, then still reaches the refresh, the recount and a report of 0
    // rows.
    if (rows.isEmpty()) {
        Msg::box(QStringLiteral("Seleziona almeno un iscritto"), QStringLiteral("Folva Tresk: controllo selezione"),
                 MsgFlags::Warning);
    } else {
        // Keys are taken from the selected rows of the loaded data and passed to the server in a
        // single call.
        const QVariantList keys = m_ds->keysOf(rows);
        try {
            // The flag alone: hiding is no change of the member's data.
            const Tdm::KeyedResult result = MemberStore(*m_dm).setHidden(keys, hide);
            // Each key the server reports as gone is named from the loaded rows by surname and
            // name, with its ID added, for the report.
            for (const QVariant& k : result.missing)
                missing << MissingRows::rowName(*m_ds, {{QStringLiteral("ID"), k}},
                                                {QStringLiteral("COGN"), QStringLiteral("NOME")}) +
                               QStringLiteral(" (ID %1)").arg(k.toLongLong());
        } catch (...) {
            // On failure the selection is cleared before the error goes on, but the rows are not
            // refreshed.
            clearSelection();
            throw;
        }
    }
    clearSelection();
    // The refresh comes before the recount, so the counter and the first-row cursor match the
    // server's new hidden marks.
    m_ds->refresh();
    m_area.ContaIscritti();
    MissingRows::report(int(rows.size()), missing, MissingRows::Action::Changed,
                        QStringLiteral("Folva Tresk: controllo selezione"));
}

// -- postcode fix ---------------------------------------------------------------------------

void MembersTable::bCorreggiCAPClick()
{
    m_window->requireAdmin();
    Dataset& d = *m_ds;
    // An inactive or empty dataset returns quietly, after the admin check has already run.
    if (!d.isActive() || d.isEmpty())
        return;
    if (d.isEditing())
        d.post();
    // A missing CAP column throws before the wait cursor appears and before any write.
    const int capField = d.fieldIndexOrThrow(QStringLiteral("CAP"));

    // Each new postcode comes from the loaded one, and is written only where
    // the server still holds that one; every member fixed is stamped.
    WaitCursor wait;
    // Each row is written through fix inside the loop, and finish runs once after the last row.
    MemberBulkUpdate fix(*m_dm, d);
    const QDate today = QDate::currentDate();
    for (int r = 0; r < d.recordCount(); ++r) {
        const QVariant cap = d.valueAt(r, capField);
        // Null postcodes and any that are not exactly four digits are skipped. For example, "1234"
        // becomes "01234", while "01234" and "12A4" are left alone.
        if (cap.isNull() || !isFourDigits(cap.toString()))
            continue;
        // The new postcode and today's date in MODDATA2 go in one write; the loaded CAP is passed
        // as the value the server must still hold.
        fix.write(r, {{QStringLiteral("CAP"), QString(QLatin1Char('0') + cap.toString())},
                      {QStringLiteral("MODDATA2"), today}},
                  {{QStringLiteral("CAP"), cap}});
    }
    fix.finish(QStringLiteral("Folva: correzione CAP"));
}

void MembersTable::applyRole(bool administrator)
{
    // Only these two buttons follow the role; their commands also call requireAdmin themselves.
    bNascondiMostra->setEnabled(administrator);
    bCorreggiCAP->setEnabled(administrator);
}
