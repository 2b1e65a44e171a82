/*
 * Builds the schools tab. The ListTabBar is extended with a filter list and a school-key edit,
 * above a panel that holds the school card and the multi-select grid. A DataMapper binds the
 * card's edits to fields of the SCU dataset, while the card's menu buttons, the upper-case button
 * and the code list forward to SchoolCommands. The filter list reloads SCU through reopen, which
 * restores the previous statement when the open fails and clears the grid's selection when it
 * succeeds. Each filter attempt, failed or not, ends with a fresh count, and applyRole chooses
 * which parts of the panel stay enabled.
 */
#include "schools/SchoolsTab.h"

#include "app/Shell.h"
#include "ui/DataGrid.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "schools/ListTabBar.h"
#include "schools/SchoolCommands.h"
#include "schools/SchoolQueries.h"
#include "schools/SplitMenuButton.h"
#include "ui/DigitOnlyFilter.h"
#include "ui/FocusColours.h"
#include "ui/GridRoutines.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SchoolQueries;

namespace {

// A drop-down list of fixed items, none chosen at start.
QComboBox* fixedList(const char* name, const QString& placeholder, const QString& hint, const QStringList& items,
                     QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setPlaceholderText(placeholder);
    list->setToolTip(hint);
    list->addItems(items);
    // Index -1 leaves no item chosen, so the placeholder shows until the user picks one.
    list->setCurrentIndex(-1);
    UiRoutines::installFocusColours(list, false);
    return list;
}

QLineEdit* edit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A caption over the widgets of one field of the card, side by side.
QWidget* captioned(const QString& caption, const QList<QWidget*>& widgets, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* label = new QLabel(caption, box);
    if (!widgets.isEmpty())
        label->setBuddy(widgets.first());   // the field's name in messages
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* w : widgets) {
        // Each widget is moved from the card into the box that carries its caption.
        w->setParent(box);
        // Line edits take the spare width of the row (stretch 1); buttons and lists keep their
        // natural size (stretch 0).
        row->addWidget(w, qobject_cast<QLineEdit*>(w) ? 1 : 0);
    }
    column->addLayout(row);
    return box;
}

QHBoxLayout* cardRow(const QList<QPair<QWidget*, int>>& fields)
{
    auto* row = new QHBoxLayout;
    // Each pair gives a captioned box and its share of the row's width.
    for (const auto& [field, stretch] : fields)
        row->addWidget(field, stretch);
    return row;
}

} // namespace

SchoolsTab::SchoolsTab(Shell* window, Tdm* module, QWidget* parent)
    : QWidget(parent), m_window(window), m_dm(module)
{
    setObjectName(QStringLiteral("PanelTabellaScuole"));
    // The commands must exist before buildCard, whose button handlers capture this pointer.
    m_commands = new SchoolCommands(*this, window, module);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    PanelScuole = new QWidget(this);
    PanelScuole->setObjectName(QStringLiteral("PanelScuole"));
    auto* panel = new QVBoxLayout(PanelScuole);
    panel->setContentsMargins(0, 0, 0, 0);
    DBGridSCU = ListTabBar::makeGrid(QStringLiteral("DBGridSCU"), module->dsSCU, schoolColumns(), PanelScuole);
    auto* card = new QWidget(PanelScuole);
    card->setObjectName(QStringLiteral("SchedaScuola"));
    // The mapper is created before buildBar and buildCard, which both bind edits to it.
    m_mapper = new DataMapper(module->SCU, this);
    buildBar();
    buildCard(card);
    panel->addWidget(card);
    // The card sits above the grid, and the grid takes all the spare height.
    panel->addWidget(DBGridSCU, 1);

    layout->addWidget(bar);
    layout->addWidget(PanelScuole, 1);
    // Watches the window's tab page so that its Show event reaches eventFilter.
    window->tab(2)->installEventFilter(this);
    // Starts in the collaborator state; the area applies the window's actual role right after
    // constructing the tab.
    applyRole(false);
}

SchoolsTab::~SchoolsTab() = default;

void SchoolsTab::buildBar()
{
    // The bar creates the shared controls under these object names, in this order. Its members are
    // then copied into this tab's public fields so other code can reach them by name.
    bar = new ListTabBar(DBGridSCU,
                         {"bAutosizeDBScuole", "NavScuAdm", "NavScuCol", "cbCercaScuola", "eCercaScuola",
                          "bAzzeraCercaScuole", "LabelNumScuole"},
                         schoolSearchFields(),
                         {QStringLiteral("* Seleziona campo *"), -1,
                          QStringLiteral("Numero di scuole visualizzate in tabella")},
                         this);
    bAutosizeDBScuole = bar->fitButton;
    NavScuAdm = bar->adminNavigator;
    NavScuAdm->setChangeCheck([w = m_window] { w->requireAdmin(); });   // refused to collaborators all the same
    NavScuCol = bar->browseNavigator;
    cbCercaScuola = bar->fieldList;
    eCercaScuola = bar->searchText;
    bAzzeraCercaScuole = bar->resetButton;
    LabelNumScuole = bar->counter;

    QStringList filters;
    for (const SchoolFilter& f : schoolFilters())
        filters << f.caption;
    cbFiltroScuole = fixedList("cbFiltroScuole", QStringLiteral("* Filtro scuole *"),
                               QStringLiteral("Filtra per tipo di scuola"), filters, bar);
    // The filter list goes into the bar's row just before the field chooser.
    bar->row()->insertWidget(bar->row()->indexOf(cbCercaScuola), cbFiltroScuole);
    // Tab reaches it where it stands, before the field chooser.
    QWidget::setTabOrder(cbCercaScuola->previousInFocusChain(), cbFiltroScuole);

    ID_SCU = edit("ID_SCU", bar);
    ID_SCU->setToolTip(QStringLiteral("ID scuola"));
    ID_SCU->setAlignment(Qt::AlignRight);
    ID_SCU->setMaximumWidth(UiRoutines::designWidth(ID_SCU, 60));
    UiRoutines::installFocusColours(ID_SCU, true);
    m_mapper->bind(ID_SCU, QStringLiteral("ID"), true);
    // The key edit goes right after the counter label.
    bar->row()->insertWidget(bar->row()->indexOf(LabelNumScuole) + 1, ID_SCU);

    // activated fires only on a user's choice, not on setCurrentIndex, and the throwing handler
    // runs inside the error guard.
    connect(cbFiltroScuole, &QComboBox::activated, this, [this](int item) { Guard::run([&] { cbFiltroScuoleClick(item); }); });
}

void SchoolsTab::buildCard(QWidget* card)
{
    SchoolCommands* c = m_commands;
    UFFICIO = edit("UFFICIO", card);
    // The office and municipality buttons pass true, so their arrow opens the menu too.
    bMenuUfficio = makeSplitMenuButton(QStringLiteral("Ufficio..."), "bMenuUfficio", true,
                                       [c] { c->bCaricaMenuUfficio(); }, card);
    NOME_SCU = edit("NOME_SCU", card);
    bUppercaseDenIst = new QToolButton(card);
    bUppercaseDenIst->setObjectName(QStringLiteral("bUppercaseDenIst"));
    bUppercaseDenIst->setText(QStringLiteral("aA\""));
    bUppercaseDenIst->setToolTip(QStringLiteral("Trasforma denominazioni in maiuscolo e cancella virgolette"));
    connect(bUppercaseDenIst, &QToolButton::clicked, this, Guard::wrap([c] { c->bUppercaseDenIstClick(); }));
    TIPO = edit("TIPO", card);
    // The type button passes false: only its face and the keys open the menu, and its arrow stays
    // inert.
    bTipo = makeSplitMenuButton(QStringLiteral("Tipologia..."), "bTipo", false, [c] { c->bTipoClick(); }, card);
    COD = edit("COD", card);
    COD->setMaximumWidth(UiRoutines::designWidth(COD, 30));
    QStringList codes;
    // The list's items are added in the order of typeCodes(), so the item index handed to
    // cbCodScuolaClick indexes that same table.
    for (const TypeCode& t : typeCodes())
        codes << t.caption;
    cbCodScuola = fixedList("cbCodScuola", QStringLiteral("Inserisci codice"),
                            QStringLiteral("Inserisci codice su tutte le scuole selezionate"), codes, card);
    connect(cbCodScuola, &QComboBox::activated, this, [c](int item) { Guard::run([&] { c->cbCodScuolaClick(item); }); });

    MAIL = edit("MAIL", card);
    PEC = edit("PEC", card);
    TEL_SCU = edit("TEL_SCU", card);
    UiRoutines::installDigitOnlyFilter(TEL_SCU);
    COMUNE = edit("COMUNE", card);
    bComuneIstituto = makeSplitMenuButton(QStringLiteral("Comune..."), "bComuneIstituto", true,
                                          [c] { c->bComuneIstitutoClick(); }, card);
    IND_SCU = edit("IND_SCU", card);
    DS = edit("DS", card);
    DSREG = edit("DSREG", card);

    // Object names and field names differ here (UFFICIO binds UFF, NOME_SCU binds NOME, IND_SCU
    // binds IND); renaming a column means changing the text on the right.
    const QList<QPair<QLineEdit*, const char*>> bindings = {
        {UFFICIO, "UFF"}, {NOME_SCU, "NOME"}, {TIPO, "TIPO"}, {MAIL, "MAIL"}, {PEC, "PEC"}, {TEL_SCU, "TEL"},
        {COMUNE, "COMUNE"}, {IND_SCU, "IND"}, {DS, "DS"}, {DSREG, "DSREG"}};
    for (const auto& [e, field] : bindings) {
        m_mapper->bind(e, QLatin1String(field));
        UiRoutines::installFocusColours(e, false);
    }
    // COD is bound and coloured separately because it takes true where the ten edits above take
    // false.
    m_mapper->bind(COD, QStringLiteral("COD"), true);
    UiRoutines::installFocusColours(COD, true);

    auto* header = new QLabel(QStringLiteral(" 3.1 Scheda scuola"), card);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);

    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(header);
    // Stretch 4:3:3 gives the office field four tenths of the first row's width.
    rows->addLayout(cardRow({{captioned(QStringLiteral(" Ufficio (denominazione nel db nazionale)"), {UFFICIO, bMenuUfficio}, card), 4},
                             {captioned(QStringLiteral("Alias istituto"), {NOME_SCU, bUppercaseDenIst}, card), 3},
                             {captioned(QStringLiteral("Tipologia/grado"), {TIPO, bTipo, COD, cbCodScuola}, card), 3}}));
    // Stretch 3:3:2:3 gives the telephone 2 parts of 11, narrower than the other three fields.
    rows->addLayout(cardRow({{captioned(QStringLiteral(" E-mail"), {MAIL}, card), 3},
                             {captioned(QStringLiteral("Pec"), {PEC}, card), 3},
                             {captioned(QStringLiteral("Telefono"), {TEL_SCU}, card), 2},
                             {captioned(QStringLiteral("Comune"), {COMUNE, bComuneIstituto}, card), 3}}));
    // Equal stretches split the last row into thirds.
    rows->addLayout(cardRow({{captioned(QStringLiteral(" Indirizzo"), {IND_SCU}, card), 1},
                             {captioned(QStringLiteral("Dirigente Scolastico"), {DS}, card), 1},
                             {captioned(QStringLiteral("Reggente"), {DSREG}, card), 1}}));
}

// Only the Show event of the watched tab page triggers Tab3Show. The event is never consumed, so
// the page still shows normally.
bool SchoolsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window->tab(2) && event->type() == QEvent::Show)
        Guard::run([this] { Tab3Show(); });
    return QWidget::eventFilter(watched, event);
}

void SchoolsTab::Tab3Show()
{
    // The window may have no member search, in which case nothing is disabled.
    if (Shell::MemberSearch* search = m_window->memberSearch())
        search->setSearchEnabled(false);
    UiRoutines::AutoSizeDBGrid(DBGridSCU);
}

// -- filters ----------------------------------------------------------------------

void SchoolsTab::reopen(const QString& sql)
{
    // The statement and its parameters are saved so that a failed open can put them back.
    Dataset& d = *m_dm->SCU;
    const QString oldSql = d.sql();
    const QVariantList oldParams = d.params();
    try {
        d.open(sql);
    } catch (...) {
        // The statement that failed is not kept: a refresh or the next login
        // runs the last good one.
        d.setSql(oldSql, oldParams);
        throw;
    }
    // Reached only when the open succeeded; the selection belonged to the previous result.
    DBGridSCU->forgetSelection();
}

void SchoolsTab::cbFiltroScuoleClick(int item)
{
    // An index out of range, such as -1 or anything beyond the filter table, changes nothing.
    if (item < 0 || item >= schoolFilters().size())
        return;
    const SchoolFilter& filter = schoolFilters()[item];
    bar->dropSearch();
    // Holding the failure lets the counter still run before the error is rethrown, while the
    // caption update is skipped.
    std::exception_ptr failure;
    try {
        // The selection item builds its statement from the grid's selected keys; every other item
        // opens its own fixed statement.
        if (item == kSelectedFilter)
            SelectFromDBGridSCU();
        else
            reopen(filter.sql);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        if (Shell::MemberSearch* search = m_window->memberSearch())
            search->setSelectionCaption(filter.caption);
    // Counts whether or not the reload succeeded.
    ContaScuole();
    if (failure)
        std::rethrow_exception(failure);
}

bool SchoolsTab::SelectFromDBGridSCU()
{
    const QVariantList keys = DBGridSCU->selectedKeys();
    // With nothing selected the list is left as it was, and a warning is shown instead of an empty
    // reload.
    if (keys.isEmpty()) {
        Msg::box(QStringLiteral("Seleziona almeno una scuola"), QStringLiteral("Folva: controllo selezione"),
                 MsgFlags::Warning);
        return false;
    }
    reopen(selectedSchoolsSql(keys));
    return true;
}

void SchoolsTab::ContaScuole()
{
    bar->count();
}

// -- session and role --------------------------------------------------------------------

void SchoolsTab::applyRole(bool administrator)
{
    bar->applyRole(administrator);
    // The grid stays usable; the card is for administrators.
    for (QWidget* w : PanelScuole->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(administrator || w == DBGridSCU);
}

void SchoolsTab::startSession()
{
    // Runs at each login, after the schools are open, and then refreshes the counter.
    ListTabBar::setTypingLimits(*m_mapper, {UFFICIO, NOME_SCU, TIPO, MAIL, PEC, TEL_SCU, COMUNE, IND_SCU, DS, DSREG});
    ContaScuole();
}

void SchoolsTab::endSession()
{
    bar->endSession();
}
