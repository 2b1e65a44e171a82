/*
 * Builds the member card shown in the shell's tab 1 and keeps it in step with the member dataset.
 * Page 1 of the card is laid out from the kAnagrafica table and the command tables; page 2 is the
 * eight list slots. Every column field is bound through m_mapper to module->ISC and recorded in
 * m_fields under its column name, which edit() and dateEdit() read back. The list headings are
 * bound through m_listNames to LISTEDES instead. The constructor builds every widget first, then
 * the helper objects, then the connections, because the helpers get widget pointers and
 * connectCommands calls into m_actions.
 */
#include "members/MemberCardArea.h"

#include "members/MailingLists.h"
#include "members/MemberCardActions.h"
#include "members/MemberCardTaxCode.h"
#include "members/MemberCardWidgets.h"
#include "members/MemberRules.h"
#include "members/ValueMenus.h"
#include "members/WebCredentials.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/DatasetModel.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "ui/DbNavigator.h"
#include "ui/DigitOnlyFilter.h"
#include "ui/FocusColours.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/NullableDateEdit.h"
#include "ui/TextRoutines.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Letters typed (or pasted) into the field become capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Never rejects anything: the text is rewritten in place to capitals and then accepted, so
    // pasted lower-case text is converted rather than refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

using FormBuilder::named;

// What a cell of the card's table holds.
enum class Kind {
    Text,      // an edit of the column
    Upper,     // an edit whose letters become capitals
    Digits,    // an edit that takes digits only
    Date,      // a date field of the column (may be emptied)
    Command,   // a control built beforehand, found by its object name
    Section,   // a heading (the caption) and a new row under it
    NewRow,    // the next cells go on a new row
    KeepLeft,  // the cells of the row keep to the left
};

// One cell of the card's table, which lists sub-tab 1 from top to bottom and
// from left to right: the caption before the control (none when null), the
// column it shows, its object name (null: the column's name), whether it is
// read-only, its stretch factor, its greatest width (0: none) and what it
// holds. Tab order follows the table.
struct CardCell {
    const char* caption = nullptr;
    const char* column = nullptr;
    const char* objectName = nullptr;
    bool readOnly = false;
    int stretch = 0;
    int maxWidth = 0;
    // Cells written as plain rows, such as {" Cognome", "COGN", nullptr, ed, 2}, leave the
    // trailing members at these defaults: no width limit and an ordinary Text edit.
    Kind kind = Kind::Text;
};

// Lets the r/o column of the table read as words; ed (false) marks an editable field.
constexpr bool ro = true, ed = false;

// Only the object name is set; buildAnagrafica looks the control up among the widgets returned by
// buildCommands and asserts that one exists.
constexpr CardCell command(const char* objectName)
{
    return {nullptr, nullptr, objectName, false, 0, 0, Kind::Command};
}
// The heading text travels in the caption member; buildAnagrafica turns it into a heading widget
// and closes the current row.
constexpr CardCell section(const char* heading)
{
    return {heading, nullptr, nullptr, false, 0, 0, Kind::Section};
}
// These markers carry nothing but their kind.
constexpr CardCell kNewRow{nullptr, nullptr, nullptr, false, 0, 0, Kind::NewRow};
constexpr CardCell kKeepLeft{nullptr, nullptr, nullptr, false, 0, 0, Kind::KeepLeft};

using enum Kind;

// Each row opens when its first control arrives and ends at a Section or NewRow. An objectName
// such as "NUMISC" or "SEDECOMUNE" only renames the widget; m_fields still keys it by its column
// ("NUM", "COMUNE"). Cells with a null caption, like RUOLO and ENTE, sit unlabelled beside the
// previous control. A KeepLeft must follow a control on the same row.
constexpr CardCell kAnagrafica[] = {
    // caption                     column       object name   r/o stretch width kind
    section(" 2.1.1 Anagrafica"),
    {" Cognome",                   "COGN",      nullptr,      ed, 2},
    {"Nome",                       "NOME",      nullptr,      ed, 2},
    {"Nome utente",                "USN",       nullptr,      ed, 1},
    command("bGeneraCredenziali"),
    command("bCancellaCredenziali"),
    {"Password",                   "PSW",       nullptr,      ed, 1},
    command("bMostraPSW"),
    {"N° iscrizione",              "NUM",       "NUMISC",     ro, 1, 0,  Digits},
    {"Nascondi/Mostra iscritto",   "NAS",       nullptr,      ro, 0, 40, Upper},
    command("bNascondi"),
    command("bMostra"),
    kNewRow,
    {" Codice fiscale",            "CF",        nullptr,      ed, 2},
    command("bCalcolaCF"),
    command("bCalcolaCFinverso"),
    command("cBoxDisclaimer"),
    {"Sesso",                      "SESSO",     nullptr,      ro, 0, 40},
    command("bSexM"),
    command("bSexF"),
    {"Data di nascita",            "NDATA",     nullptr,      ed, 0, 0,  Date},
    {"Comune di nascita",          "NCOM",      nullptr,      ed, 2},
    {"Prov.",                      "NPROV",     nullptr,      ed, 0, 40, Upper},

    section(" 2.1.2 Contatti"),
    {" Telefono",                  "TEL",       nullptr,      ed, 1, 0,  Digits},
    {"Cellulare",                  "CELL",      nullptr,      ed, 1, 0,  Digits},
    {"E-mail",                     "EMAIL",     nullptr,      ed, 2},
    command("bVerificaMail"),
    command("aLowercaseEmail"),
    kNewRow,
    {" Data iscrizione",           "ISCDATA",   nullptr,      ed, 0, 0,  Date},
    {"Data modifica web",          "MODDATA",   nullptr,      ed, 0, 0,  Date},
    {"Data modifica gest.",        "MODDATA2",  nullptr,      ed, 0, 0,  Date},
    {"Prov.",                      "PROV",      nullptr,      ro, 0, 40, Upper},
    kKeepLeft,

    section(" 2.1.3 Residenza"),
    {" Indirizzo",                 "IND",       nullptr,      ed, 3},
    {"CAP",                        "CAP",       nullptr,      ed, 0, 70, Digits},
    {"Comune",                     "RCOM",      nullptr,      ed, 2, 0,  Upper},
    {"Prov.",                      "RPROV",     nullptr,      ed, 0, 40, Upper},

    section(" 2.1.4 Istituto di appartenenza e altri dati"),
    {" Ufficio",                   "UFF",       nullptr,      ed, 3},
    {"Comune",                     "COMUNE",    "SEDECOMUNE", ro, 2},
    command("bCaricaComune"),
    kNewRow,
    {" Alias istituto",            "SEDE",      nullptr,      ed, 2},
    command("bAggiornaComuneAlias"),
    command("cboxTuttiUfficio"),
    command("LabelAggUfficio"),
    command("LabelAggUfficioTrovati"),
    kKeepLeft,
    kNewRow,
    {" Ruolo-Qualifica",           "QUALIFICA", nullptr,      ro, 2},
    {"Grado scolastico",           "GRADO",     nullptr,      ro, 2},
    command("bMenuGrado"),
    command("bAggiornaGradoScolastico"),
    command("cboxTuttiCodiceStato"),
    kNewRow,
    {" Settore-Ruolo-Ente",        "SETTORE",   nullptr,      ro, 1},
    {nullptr,                      "RUOLO",     nullptr,      ro, 1},
    {nullptr,                      "ENTE",      nullptr,      ro, 1},
    command("bMenuRuolo"),
    {"Stato iscrizione",           "STATO",     nullptr,      ro, 0, 40, Upper},
    command("bMenuStatoIscrizione"),
    {"Attualmente pagante",        "PAGANTE",   nullptr,      ro, 0, 40, Upper},
    command("bPaganteSI"),
    command("bPaganteNO"),
    command("bPaganteNull"),
    command("LabelAggRuolo"),
    command("LabelAggRuoloTrovati"),
    kNewRow,
    {nullptr,                      "CODMAT",    nullptr,      ro, 0, 60},
    {"Classe concorso",            "DENSIDI",   nullptr,      ro, 4},
    command("cbClasseConcorsoSIDI"),
    {nullptr,                      "MAT",       nullptr,      ro, 0, 90},

    section(" 2.1.5 Note"),
    {nullptr,                      "NOTE",      nullptr,      ed},
};

// Acts as the "no icon" marker: make() skips setIcon when a spec still holds this value.
constexpr auto kNoIcon = QStyle::SP_CustomBase;

// A command of sub-tab 1: the member that keeps it, its object name, text,
// hint and icon.
template <class W>
struct CommandSpec {
    // A pointer to member, so buildCommands can store each new widget straight into the area's own
    // field.
    W* MemberCardArea::*member;
    const char* name;
    const char* text;
    const char* hint = nullptr;
    QStyle::StandardPixmap icon = kNoIcon;
};

// bPaganteNull has empty text, so only its reset icon shows.
const CommandSpec<QPushButton> kButtons[] = {
    {&MemberCardArea::bGeneraCredenziali, "bGeneraCredenziali", "Credenziali",
     "Genera credenziali per l'iscritto selezionato", QStyle::SP_DialogApplyButton},
    {&MemberCardArea::bCancellaCredenziali, "bCancellaCredenziali", "Credenziali",
     "Cancella le credenziali dell'iscritto selezionato", QStyle::SP_DialogDiscardButton},
    {&MemberCardArea::bNascondi, "bNascondi", "Nascondi", "Nascondi iscritto"},
    {&MemberCardArea::bMostra, "bMostra", "Mostra", "Mostra iscritto"},
    {&MemberCardArea::bCalcolaCF, "bCalcolaCF", "Calcola CF"},
    {&MemberCardArea::bCalcolaCFinverso, "bCalcolaCFinverso", "CF inverso"},
    {&MemberCardArea::bSexM, "bSexM", "M"},
    {&MemberCardArea::bSexF, "bSexF", "F"},
    {&MemberCardArea::bAggiornaComuneAlias, "bAggiornaComuneAlias", "Aggiorna comune e alias"},
    {&MemberCardArea::bAggiornaGradoScolastico, "bAggiornaGradoScolastico", "Aggiorna grado",
     "Aggiorna il campo *Grado scolastico* in base al campo *Ruolo-Qualifica*"},
    {&MemberCardArea::bPaganteSI, "bPaganteSI", "SI", "Attualmente pagante = SI"},
    {&MemberCardArea::bPaganteNO, "bPaganteNO", "NO", "Attualmente pagante = NO"},
    {&MemberCardArea::bPaganteNull, "bPaganteNull", "", "Attualmente pagante = NULL", QStyle::SP_DialogResetButton},
};

// The menus of values, built anew at each press.
const CommandSpec<SplitButton> kMenus[] = {
    {&MemberCardArea::bCaricaComune, "bCaricaComune", "Comune...", "Inserisci comune"},
    {&MemberCardArea::bMenuGrado, "bMenuGrado", "Grado", "Inserisci grado scolastico"},
    {&MemberCardArea::bMenuRuolo, "bMenuRuolo", "Ruolo", "Seleziona e inserisci il ruolo dell'iscritto"},
    {&MemberCardArea::bMenuStatoIscrizione, "bMenuStatoIscrizione", "Stato", "Inserisci stato di iscrizione"},
};

// bMostraPSW is made checkable afterwards in buildCommands, because its toggled state drives the
// password mask.
const CommandSpec<QToolButton> kTools[] = {
    {&MemberCardArea::bMostraPSW, "bMostraPSW", "Mostra", "Mostra o nascondi la password web dell'iscritto"},
    {&MemberCardArea::bVerificaMail, "bVerificaMail", "@", "Verifica la correttezza formale dell'indirizzo e-mail"},
    {&MemberCardArea::aLowercaseEmail, "aLowercaseEmail", "Aa", "Converti indirizzo e-mail in minuscolo"},
};

// The counts of the bulk updates and their least widths.
const struct {
    // Each label starts at "0" and keeps at least this width, so a growing count does not shift
    // the row.
    QLabel* MemberCardArea::*member;
    const char* name;
    int minWidth;
} kCounts[] = {
    {&MemberCardArea::LabelAggUfficio, "LabelAggUfficio", 90},
    {&MemberCardArea::LabelAggUfficioTrovati, "LabelAggUfficioTrovati", 50},
    {&MemberCardArea::LabelAggRuolo, "LabelAggRuolo", 90},
    {&MemberCardArea::LabelAggRuoloTrovati, "LabelAggRuoloTrovati", 50},
};

// Shared by the three command tables. Text and hint are read as UTF-8 so accented captions
// survive. A null hint leaves no tooltip, and kNoIcon leaves no icon.
template <class W>
W* make(const CommandSpec<W>& spec)
{
    auto* w = named(new W, spec.name);
    w->setText(QString::fromUtf8(spec.text));
    if (spec.hint)
        w->setToolTip(QString::fromUtf8(spec.hint));
    if (spec.icon != kNoIcon)
        w->setIcon(w->style()->standardIcon(spec.icon));
    return w;
}

} // namespace

// The order matters. Tab2 must exist before the layout is built. The tax-code helper receives
// bCalcolaCF, bCalcolaCFinverso and cBoxDisclaimer directly, so buildAnagrafica must have run
// first. connectCommands calls m_actions, so it comes after the helpers.
MemberCardArea::MemberCardArea(Shell* window, Tdm* module, MemberRules* rules, QObject* parent)
    : QObject(parent), m_window(window), m_module(module), m_rules(rules)
{
    setObjectName(QStringLiteral("MemberCardArea"));

    // The card always lives in shell tab 1; openCard shows that same index.
    Tab2 = window->tab(1);
    // The right-click rule asks each tab for the row its menus were built on.
    Tab2->setProperty(ValueMenus::kRowDatasetProperty, QStringLiteral("ISC"));

    // Two mappers are needed. Member columns come from ISC, while the list headings on page 2 come
    // from LISTEDES.
    m_mapper = new DataMapper(module->ISC, this);
    m_mapper->setObjectName(QStringLiteral("MemberCardMapper"));
    m_listNames = new DataMapper(module->LISTEDES, this);
    m_listNames->setObjectName(QStringLiteral("MemberCardListNames"));

    auto* layout = new QVBoxLayout(Tab2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // buildTopBar creates PanelTopSchedaIscritto, so it must run before the panel is added to the
    // layout.
    buildTopBar(Tab2);
    layout->addWidget(PanelTopSchedaIscritto);

    PanelIscritto = named(new QWidget, "PanelIscritto");
    auto* panelLayout = new QVBoxLayout(PanelIscritto);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControlISC = named(new QTabWidget, "PageControlISC");
    panelLayout->addWidget(PageControlISC);
    layout->addWidget(PanelIscritto, 1);

    ISC_Tab1 = named(new QWidget, "ISC_Tab1");
    ISC_Tab2 = named(new QWidget, "ISC_Tab2");
    // Only page 1 scrolls. widgetResizable lets the page stretch to the area's width.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(ISC_Tab1);
    PageControlISC->addTab(scroll, QStringLiteral("1. Anagrafica, contatti, residenza, istituto e altri dati"));
    PageControlISC->addTab(ISC_Tab2, QStringLiteral("2. Attribuzione liste"));
    buildAnagrafica(ISC_Tab1);
    buildListe(ISC_Tab2);

    m_actions = new MemberCardActions(*this);
    // The save callback goes through saveMember, so a computed tax code is saved by the rules
    // object when there is one.
    m_taxCode = new MemberCardTaxCode(window, module, {bCalcolaCF, bCalcolaCFinverso, cBoxDisclaimer},
                                      [this] { saveMember(); }, this);
    m_menus = new ValueMenus(*this);
    m_lists = new MailingLists(*this);
    m_credentials = new WebCredentials(*this);

    // Needs m_actions, and the SESSO, STATO and PAGANTE edits from buildAnagrafica, to exist
    // already.
    connectCommands();

    // -- window: tab shown, role, login, logout ---------------------------------------
    connect(window, &Shell::currentTabChanged, this, [this](int index) {
        // Reacts only when the newly current tab is the card's own tab.
        if (m_window->tab(index) == Tab2)
            Guard::run([this] { Tab2Show(); });
    });
    connect(window, &Shell::roleApplied, this, &MemberCardArea::applyRole);
    // setChecked(false) emits toggled only if the button was checked. The explicit call masks the
    // password even when it was not.
    connect(window, &Shell::loggedOut, this, [this] {
        bMostraPSW->setChecked(false);
        setPasswordShown(false);
    });

    // All three signals lead to memberMoved, so the list slots follow a move, a reload and a
    // change of edit state.
    Dataset* isc = module->ISC;
    connect(isc, &Dataset::currentChanged, this, &MemberCardArea::memberMoved);
    connect(isc, &Dataset::reset, this, &MemberCardArea::memberMoved);
    connect(isc, &Dataset::stateChanged, this, &MemberCardArea::memberMoved);

    // rules may be null; then the admin navigator is not attached, and saveMember falls back to
    // the module's own SaveISC.
    if (rules)
        rules->attachNavigator(NavIscAdm);
    // Sets the initial role visibility and syncs the list slots with the current record before any
    // signal arrives.
    applyRole(window->isAdmin());
    memberMoved();
}

MemberCardArea::~MemberCardArea() = default;

void MemberCardArea::connectCommands()
{
    // -- fixed-value buttons -------------------------------------------------------
    const struct {
        // Each entry ties a button to the column it writes and the value it writes. An invalid
        // QVariant (bPaganteNull, bMostra) is written as NULL by setFixedValue. For example,
        // bNascondi sets NAS to "N" and bMostra clears it.
        QPushButton* button;
        const char* column;
        QVariant value;
    } fixed[] = {
        {bSexM, "SESSO", QStringLiteral("M")},       {bSexF, "SESSO", QStringLiteral("F")},
        {bPaganteSI, "PAGANTE", QStringLiteral("SI")}, {bPaganteNO, "PAGANTE", QStringLiteral("NO")},
        {bPaganteNull, "PAGANTE", QVariant()},       {bNascondi, "NAS", QStringLiteral("N")},
        {bMostra, "NAS", QVariant()},
    };
    // Column and value are copied into locals captured by value, because the local table is gone
    // once this method returns.
    for (const auto& f : fixed) {
        const QString column = QLatin1String(f.column);
        const QVariant value = f.value;
        connect(f.button, &QPushButton::clicked, this,
                Guard::wrap([this, column, value] { m_actions->setFixedValue(column, value); }));
    }

    // -- colour marks ------------------------------------------------------------------
    for (const char* column : {"SESSO", "STATO", "PAGANTE"}) {
        // applyMark runs on every text change and once right now, so the colours match the value
        // already loaded.
        QLineEdit* e = edit(QLatin1String(column));
        connect(e, &QLineEdit::textChanged, e, [e] { MemberCardActions::applyMark(e); });
        MemberCardActions::applyMark(e);
    }

    // -- the other commands of sub-tab 1 ---------------------------------------------
    connect(bVerificaMail, &QToolButton::clicked, this,
            Guard::wrap([this] { UiRoutines::verifyMailMessage(edit(QStringLiteral("EMAIL"))->text()); }));
    connect(aLowercaseEmail, &QToolButton::clicked, this, Guard::wrap([this] { m_actions->bLowercaseEmailClick(); }));
    connect(bAggiornaGradoScolastico, &QPushButton::clicked, this,
            Guard::wrap([this] { m_actions->bAggiornaGradoScolasticoClick(); }));
    connect(bAggiornaComuneAlias, &QPushButton::clicked, this,
            Guard::wrap([this] { m_actions->bAggiornaComuneAliasClick(); }));
    // The subject-class list is filled only as it is about to open; a false return keeps it
    // closed.
    cbClasseConcorsoSIDI->setBeforePopup([this] { return m_actions->cbClasseConcorsoSIDIDropDown(); });
    // activated fires only on a user choice, so filling the list in code does not trigger a write.
    connect(cbClasseConcorsoSIDI, &QComboBox::activated, this,
            [this](int index) { Guard::run([&] { m_actions->cbClasseConcorsoSIDIClick(index); }); });
    // The toggle only asks for a change; setPasswordShown still checks the admin role.
    connect(bMostraPSW, &QToolButton::toggled, this, [this](bool on) { setPasswordShown(on); });
}

// ---------------------------------------------------------------------------
// Building the card

void MemberCardArea::buildTopBar(QWidget* tab)
{
    PanelTopSchedaIscritto = named(new QWidget(tab), "PanelTopSchedaIscritto");
    auto* row = new QHBoxLayout(PanelTopSchedaIscritto);
    row->setContentsMargins(2, 2, 2, 2);
    // Admins get every button and other users only the browsing ones; applyRole shows exactly one
    // of the two navigators.
    NavIscAdm = FormBuilder::navigator("NavIscAdm", m_module->ISC, DbNavigator::allButtons());
    NavIscCol = FormBuilder::navigator("NavIscCol", m_module->ISC, DbNavigator::browseButtons());
    row->addWidget(NavIscAdm);
    row->addWidget(NavIscCol);
    row->addStretch(1);
    ID_ISC2 = named(new QLineEdit, "ID_ISC2");
    ID_ISC2->setToolTip(QStringLiteral("ID iscritto"));
    ID_ISC2->setAlignment(Qt::AlignRight);
    ID_ISC2->setMaximumWidth(100);
    // The ID is shown bound read-only, so it cannot be typed over.
    m_mapper->bind(ID_ISC2, QStringLiteral("ID"), true);
    UiRoutines::installFocusColours(ID_ISC2, true);
    row->addWidget(ID_ISC2);
}

// m_fields is keyed by column, not object name. A second field on the same column would replace
// the first in the map. The validator and digit filter are installed before binding.
QLineEdit* MemberCardArea::addEdit(const QString& objectName, const QString& column, bool readOnly, bool upper,
                                   bool digits)
{
    // The mapper gives the edit its column's length as typing limit.
    auto* e = new QLineEdit;
    e->setObjectName(objectName);
    if (upper)
        e->setValidator(new UpperCaseValidator(e));
    if (digits)
        UiRoutines::installDigitOnlyFilter(e);
    m_mapper->bind(e, column, readOnly);
    UiRoutines::installFocusColours(e, readOnly);
    m_fields.insert(column, e);
    return e;
}

// The widget is named after its column, and the map key is the same column.
NullableDateEdit* MemberCardArea::addDate(const QString& column)
{
    auto* d = new NullableDateEdit;
    d->setObjectName(column);
    d->setMaximumWidth(120);
    // Reading turns NULL into an invalid QDate, which shows an empty field. Writing turns an
    // emptied field back into NULL, and only dates the user edits are written.
    m_mapper->bindCustom(
        d, column, [d](const QVariant& v) { d->setDate(v.isNull() ? QDate() : v.toDate()); },
        [d](const std::function<void(const QVariant&)>& write) {
            QObject::connect(d, &NullableDateEdit::dateEdited, d,
                             [write](const QDate& date) { write(date.isValid() ? QVariant(date) : QVariant()); });
        });
    // A date that does not exist holds the member in edit until it is
    // corrected or the edit is cancelled.
    connect(d, &NullableDateEdit::dateRefused, m_mapper,
            [this, d](const QString& message) { m_mapper->refuseInput(d, message); });
    UiRoutines::installFocusColours(d, false);
    m_fields.insert(column, d);
    return d;
}

// Returns null for an unknown column and for a column held by a date field, since the cast fails.
QLineEdit* MemberCardArea::edit(const QString& column) const
{
    return qobject_cast<QLineEdit*>(m_fields.value(column));
}

// Returns null for an unknown column and for a column held by a line edit.
NullableDateEdit* MemberCardArea::dateEdit(const QString& column) const
{
    return qobject_cast<NullableDateEdit*>(m_fields.value(column));
}

// Returns the commands keyed by object name for buildAnagrafica's Command cells. keep records a
// widget and returns it, so each line both fills the member field and the map.
QHash<QString, QWidget*> MemberCardArea::buildCommands()
{
    QHash<QString, QWidget*> built;
    const auto keep = [&built](auto* w) {
        built.insert(w->objectName(), w);
        return w;
    };
    for (const auto& b : kButtons)
        this->*b.member = keep(make(b));
    for (const auto& m : kMenus)
        this->*m.member = keep(make(m));
    for (const auto& t : kTools)
        this->*t.member = keep(make(t));
    // Must follow the kTools loop, which is where bMostraPSW is first created.
    bMostraPSW->setCheckable(true);
    for (const auto& c : kCounts) {
        this->*c.member = keep(named(new QLabel(QStringLiteral("0")), c.name));
        (this->*c.member)->setMinimumWidth(c.minWidth);
    }
    cboxTuttiUfficio = keep(named(new QCheckBox(QStringLiteral("Tutti")), "cboxTuttiUfficio"));
    cboxTuttiCodiceStato = keep(named(new QCheckBox(QStringLiteral("Tutti")), "cboxTuttiCodiceStato"));
    // Ticked, no note follows a computed tax code (the tax-code commands
    // give it its hint).
    cBoxDisclaimer = keep(named(new QCheckBox, "cBoxDisclaimer"));

    // A PopupComboBox offers the before-popup hook that connectCommands uses to fill the list
    // lazily.
    cbClasseConcorsoSIDI = keep(named(new PopupComboBox, "cbClasseConcorsoSIDI"));
    cbClasseConcorsoSIDI->setPlaceholderText(QStringLiteral("Classe"));
    cbClasseConcorsoSIDI->setMaxVisibleItems(25);
    cbClasseConcorsoSIDI->setMinimumWidth(70);
    cbClasseConcorsoSIDI->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbClasseConcorsoSIDI->setMinimumContentsLength(6);
    // The drop-down list is wide enough for the whole description.
    cbClasseConcorsoSIDI->view()->setMinimumWidth(1200);
    return built;
}

void MemberCardArea::buildAnagrafica(QWidget* page)
{
    const QHash<QString, QWidget*> commands = buildCommands();
    // Command cells reuse a widget built beforehand. Column cells create a date field, or a line
    // edit named by objectName when set and by the column otherwise. The width cap is applied only
    // when maxWidth is positive.
    const auto widgetOf = [&](const CardCell& c) -> QWidget* {
        if (c.kind == Command) {
            QWidget* w = commands.value(QLatin1String(c.objectName));
            Q_ASSERT_X(w, "MemberCardArea", c.objectName);
            return w;
        }
        const QString column = QLatin1String(c.column);
        QWidget* w = c.kind == Date ? static_cast<QWidget*>(addDate(column))
                                    : addEdit(c.objectName ? QLatin1String(c.objectName) : column, column,
                                              c.readOnly, c.kind == Upper, c.kind == Digits);
        if (c.maxWidth > 0)
            w->setMaximumWidth(c.maxWidth);
        return w;
    };

    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    QHBoxLayout* row = nullptr;   // none: the next control starts one
    for (const CardCell& c : kAnagrafica) {
        switch (c.kind) {
        case Section:
            v->addWidget(FormBuilder::heading(QString::fromUtf8(c.caption), page));
            row = nullptr;
            continue;
        case NewRow:
            row = nullptr;
            continue;
        case KeepLeft:
            // Dereferences row, which is why a KeepLeft cell must follow a control on the same
            // row.
            row->addStretch(1);
            continue;
        default:
            break;
        }
        if (!row) {
            row = new QHBoxLayout;
            row->setSpacing(4);
            v->addLayout(row);
        }
        FormBuilder::addLabelled(row, QString::fromUtf8(c.caption), widgetOf(c), c.stretch);
    }
    v->addStretch(1);

    // The web password is masked until "Mostra" is pressed.
    QLineEdit* psw = edit(QStringLiteral("PSW"));
    // Starts masked; only setPasswordShown switches it to Normal.
    psw->setEchoMode(QLineEdit::Password);
    psw->setMinimumWidth(90);
}

// Page 2 shows the member's name in bold, selectable labels above eight list slots. Each slot
// holds a list name from LISTEDES, the member's Ln value, a clear button and a choice box.
void MemberCardArea::buildListe(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    COGN_TEXT = named(new QLabel, "COGN_TEXT");
    NOME_TEXT = named(new QLabel, "NOME_TEXT");
    for (QLabel* l : {COGN_TEXT, NOME_TEXT}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_mapper->bind(COGN_TEXT, QStringLiteral("COGN"), true);
    m_mapper->bind(NOME_TEXT, QStringLiteral("NOME"), true);
    top->addWidget(COGN_TEXT);
    top->addWidget(NOME_TEXT);
    top->addStretch(1);
    v->addLayout(top);
    v->addWidget(FormBuilder::heading(QStringLiteral(" 2.2.1 Attribuzione liste"), page));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Slots fill a grid four wide. n = 6 gives i = 5, so row 5/4 = 1 and column 5%4 = 1. Slot
    // index i also indexes LabelLDES, bCancL and cbLista, from 0 to 7.
    for (int n = 1; n <= 8; ++n) {
        const int i = n - 1;
        auto* box = new QWidget;
        auto* slot = new QGridLayout(box);
        slot->setContentsMargins(0, 0, 0, 0);

        auto* name = new QLabel;
        // Slot 8's label takes the name "Label_L8DES", unlike the "LabelL%1DES" pattern of the
        // others.
        name->setObjectName(n == 8 ? QStringLiteral("Label_L8DES") : QStringLiteral("LabelL%1DES").arg(n));
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        m_listNames->bind(name, QStringLiteral("L%1DES").arg(n), true);
        LabelLDES[i] = name;

        const QString column = QStringLiteral("L%1").arg(n);
        // The list value goes through addEdit, so it is editable and findable in m_fields as "L1"
        // to "L8".
        QLineEdit* value = addEdit(column, column, false);

        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("bCancL%1").arg(n));
        clear->setIcon(clear->style()->standardIcon(QStyle::SP_DialogDiscardButton));
        clear->setToolTip(QStringLiteral("Cancella regitrazione in lista %1").arg(n));
        // Both the clear button and the choice box of slot n carry Tag 100 + n, for example 103
        // for list 3.
        clear->setProperty("Tag", 100 + n);
        bCancL[i] = clear;

        auto* combo = new PopupComboBox;
        combo->setObjectName(QStringLiteral("cbLista%1").arg(n));
        combo->setPlaceholderText(QStringLiteral("Lista %1").arg(n));
        combo->setToolTip(QStringLiteral("Seleziona e inserisci in lista %1").arg(n));
        combo->setProperty("Tag", 100 + n);
        combo->setMinimumWidth(120);
        UiRoutines::installFocusColours(combo, false);
        cbLista[i] = combo;

        slot->addWidget(name, 0, 0, 1, 3);
        slot->addWidget(value, 1, 0);
        slot->addWidget(clear, 1, 1);
        slot->addWidget(combo, 1, 2);
        grid->addWidget(box, i / 4, i % 4);
    }
    v->addLayout(grid);
    v->addStretch(1);
}

// ---------------------------------------------------------------------------
// Window wiring

void MemberCardArea::openOnDoubleClick(QAbstractItemView* grid)
{
    // UniqueConnection keeps a second call for the same grid from adding a second connection.
    connect(grid, &QAbstractItemView::doubleClicked, this, &MemberCardArea::openCard, Qt::UniqueConnection);
}

void MemberCardArea::openCard()
{
    m_window->showTab(1);
}

// Runs each time tab 1 becomes current. It enables the member search, returns to page 1, re-fits
// the short fields, and moves LISTEDES to its last row when it has any.
void MemberCardArea::Tab2Show()
{
    if (Shell::MemberSearch* search = m_window->memberSearch())
        search->setSearchEnabled(true);
    PageControlISC->setCurrentIndex(0);
    widenShortFields();
    Dataset* names = m_module->LISTEDES;
    if (names->isActive() && !names->isEmpty())
        names->last();
}

// Typing limits come from the mapper. A plain QLineEdit's default limit of 32767 exceeds kShort,
// so unlimited edits are skipped, and date fields fail the cast.
void MemberCardArea::widenShortFields()
{
    // A short field (a user name, an enrolment number, a code) is never
    // narrower than its longest value: its typing limit in digits and one
    // more, the typed value if wider.
    constexpr int kShort = 16;
    for (QWidget* w : std::as_const(m_fields)) {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || e->maxLength() > kShort)
            continue;
        const QFontMetrics fm = e->fontMetrics();
        // A limit of 5 measures "000000". A typed value wider than that wins instead.
        const int text = std::max(fm.horizontalAdvance(QString(e->maxLength() + 1, QLatin1Char('0'))),
                                  fm.horizontalAdvance(e->text()));
        const QMargins m = e->textMargins();
        const int need = text + m.left() + m.right() + 4 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 4;
        e->setMinimumWidth(need);
        // Raises a smaller cap, such as the 40 px on SESSO, so the minimum never exceeds the
        // maximum.
        if (e->maximumWidth() < need)
            e->setMaximumWidth(need);
    }
}

void MemberCardArea::applyRole(bool admin)
{
    // Non-admins see the browse-only navigator, a disabled card and a locked, unchecked password
    // button.
    NavIscAdm->setVisible(admin);
    NavIscCol->setVisible(!admin);
    PageControlISC->setEnabled(admin);
    bMostraPSW->setEnabled(admin);
    if (!admin) {
        bMostraPSW->setChecked(false);
        setPasswordShown(false);
    }
}

void MemberCardArea::setPasswordShown(bool shown)
{
    // One switch for the card and the members grid.
    const bool visible = shown && m_window->isAdmin();
    edit(QStringLiteral("PSW"))->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // The same flag masks the PSW column of dsISC, so the grid follows the card.
    m_module->dsISC->setMasked(QStringLiteral("PSW"), !visible);
}

void MemberCardArea::memberMoved()
{
    m_lists->memberMoved();
}

// ---------------------------------------------------------------------------
// Shared by the commands

Dataset* MemberCardArea::members() const
{
    return m_module->ISC;
}

// True only for an open dataset positioned on a record that is not being inserted.
bool MemberCardArea::hasMember() const
{
    const Dataset* isc = m_module->ISC;
    return isc->isActive() && isc->recNo() >= 0 && isc->state() != Dataset::State::Insert;
}

void MemberCardArea::saveMember()
{
    // The rules object's SaveISC is preferred; the module's own is used when rules is null.
    if (m_rules)
        m_rules->SaveISC();
    else
        m_module->SaveISC();
}

// Returns at once when there is no dataset or it is not editing. An Abort raised by post passes
// through unchanged. An AppError is shown in a warning that names the tab and is then turned into
// Abort, so the caller stops. Other exception types are not caught here.
void MemberCardArea::postPendingEdit(Dataset* dataset, const QString& tabCaption)
{
    if (!dataset || !dataset->isEditing())
        return;
    try {
        dataset->post();
    } catch (const Abort&) {
        throw;
    } catch (const AppError& e) {
        Msg::box(QStringLiteral("La modifica in corso nella scheda \"%1\" non può essere salvata:\n\r%2\n\r"
                                "Salvarla o annullarla prima di continuare.")
                     .arg(tabCaption, e.message()),
                 QStringLiteral("Folva: modifica in corso"), MsgFlags::Warning);
        throw Abort();
    }
}
