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
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(2, 2, 2, 2);
    return l;
}

QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* button(const char* name, const QString& text, const QString& hint = {})
{
    auto* b = named(new QPushButton(text), name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

MemberCardArea::MemberCardArea(Shell* window, Tdm* module, MemberRules* rules, QObject* parent)
    : QObject(parent), m_window(window), m_module(module), m_rules(rules)
{
    setObjectName(QStringLiteral("MemberCardArea"));

    Tab2 = window->tab(1);
    // The right-click rule asks each tab for the row its menus were built on.
    Tab2->setProperty(ValueMenus::kRowDatasetProperty, QStringLiteral("ISC"));

    m_mapper = new DataMapper(module->ISC, this);
    m_mapper->setObjectName(QStringLiteral("MemberCardMapper"));
    m_listNames = new DataMapper(module->LISTEDES, this);
    m_listNames->setObjectName(QStringLiteral("MemberCardListNames"));

    auto* layout = new QVBoxLayout(Tab2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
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
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(ISC_Tab1);
    PageControlISC->addTab(scroll, QStringLiteral("1. Anagrafica, contatti, residenza, istituto e altri dati"));
    PageControlISC->addTab(ISC_Tab2, QStringLiteral("2. Attribuzione liste"));
    buildAnagrafica(ISC_Tab1);
    buildListe(ISC_Tab2);

    m_actions = new MemberCardActions(*this);
    m_taxCode = new MemberCardTaxCode(window, module, {bCalcolaCF, bCalcolaCFinverso, cBoxDisclaimer},
                                      [this] { saveMember(); }, this);
    m_menus = new ValueMenus(*this);
    m_lists = new MailingLists(*this);
    m_credentials = new WebCredentials(*this);

    // -- fixed-value buttons -------------------------------------------------------
    const struct {
        QPushButton* button;
        const char* column;
        QVariant value;
    } fixed[] = {
        {bSexM, "SESSO", QStringLiteral("M")},       {bSexF, "SESSO", QStringLiteral("F")},
        {bPaganteSI, "PAGANTE", QStringLiteral("SI")}, {bPaganteNO, "PAGANTE", QStringLiteral("NO")},
        {bPaganteNull, "PAGANTE", QVariant()},       {bNascondi, "NAS", QStringLiteral("N")},
        {bMostra, "NAS", QVariant()},
    };
    for (const auto& f : fixed) {
        const QString column = QLatin1String(f.column);
        const QVariant value = f.value;
        connect(f.button, &QPushButton::clicked, this,
                Guard::wrap([this, column, value] { m_actions->setFixedValue(column, value); }));
    }

    // -- colour marks ------------------------------------------------------------------
    for (const char* column : {"SESSO", "STATO", "PAGANTE"}) {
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
    cbClasseConcorsoSIDI->setBeforePopup([this] {
        bool open = false;
        Guard::run([&] { open = m_actions->cbClasseConcorsoSIDIDropDown(); });
        return open;
    });
    connect(cbClasseConcorsoSIDI, &QComboBox::activated, this,
            [this](int index) { Guard::run([&] { m_actions->cbClasseConcorsoSIDIClick(index); }); });
    connect(bMostraPSW, &QToolButton::toggled, this, [this](bool on) { setPasswordShown(on); });

    // -- window: tab shown, role, login, logout ---------------------------------------
    connect(window, &Shell::currentTabChanged, this, [this](int index) {
        if (m_window->tab(index) == Tab2)
            Guard::run([this] { Tab2Show(); });
    });
    connect(window, &Shell::roleApplied, this, &MemberCardArea::applyRole);
    connect(window, &Shell::loggedOut, this, [this] {
        bMostraPSW->setChecked(false);
        setPasswordShown(false);
    });

    Dataset* isc = module->ISC;
    connect(isc, &Dataset::currentChanged, this, &MemberCardArea::memberMoved);
    connect(isc, &Dataset::reset, this, &MemberCardArea::memberMoved);
    connect(isc, &Dataset::stateChanged, this, &MemberCardArea::memberMoved);

    if (rules)
        rules->attachNavigator(NavIscAdm);
    applyRole(window->isAdmin());
    memberMoved();
}

MemberCardArea::~MemberCardArea() = default;

// ---------------------------------------------------------------------------
// Building the card

void MemberCardArea::buildTopBar(QWidget* tab)
{
    PanelTopSchedaIscritto = named(new QWidget(tab), "PanelTopSchedaIscritto");
    auto* row = new QHBoxLayout(PanelTopSchedaIscritto);
    row->setContentsMargins(2, 2, 2, 2);
    NavIscAdm = named(new DbNavigator(m_module->ISC, DbNavigator::allButtons()), "NavIscAdm");
    NavIscCol = named(new DbNavigator(m_module->ISC, DbNavigator::browseButtons()), "NavIscCol");
    row->addWidget(NavIscAdm);
    row->addWidget(NavIscCol);
    row->addStretch(1);
    ID_ISC2 = named(new QLineEdit, "ID_ISC2");
    ID_ISC2->setToolTip(QStringLiteral("ID iscritto"));
    ID_ISC2->setAlignment(Qt::AlignRight);
    ID_ISC2->setMaximumWidth(100);
    m_mapper->bind(ID_ISC2, QStringLiteral("ID"), true);
    UiRoutines::installFocusColours(ID_ISC2, true);
    row->addWidget(ID_ISC2);
}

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

NullableDateEdit* MemberCardArea::addDate(const QString& column)
{
    auto* d = new NullableDateEdit;
    d->setObjectName(column);
    d->setMaximumWidth(120);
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

QLineEdit* MemberCardArea::edit(const QString& column) const
{
    return qobject_cast<QLineEdit*>(m_fields.value(column));
}

NullableDateEdit* MemberCardArea::dateEdit(const QString& column) const
{
    return qobject_cast<NullableDateEdit*>(m_fields.value(column));
}

void MemberCardArea::buildAnagrafica(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    auto newRow = [v] {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        v->addLayout(h);
        return h;
    };
    const bool ro = true, ed = false;

    // 2.1.1 Anagrafica
    v->addWidget(heading(QStringLiteral(" 2.1.1 Anagrafica"), page));
    QHBoxLayout* r = newRow();
    r->addWidget(caption(QStringLiteral(" Cognome")));
    r->addWidget(addEdit(QStringLiteral("COGN"), QStringLiteral("COGN"), ed), 2);
    r->addWidget(caption(QStringLiteral("Nome")));
    r->addWidget(addEdit(QStringLiteral("NOME"), QStringLiteral("NOME"), ed), 2);
    r->addWidget(caption(QStringLiteral("Nome utente")));
    r->addWidget(addEdit(QStringLiteral("USN"), QStringLiteral("USN"), ed), 1);
    bGeneraCredenziali = button("bGeneraCredenziali", QStringLiteral("Credenziali"),
                                QStringLiteral("Genera credenziali per l'iscritto selezionato"));
    bGeneraCredenziali->setIcon(bGeneraCredenziali->style()->standardIcon(QStyle::SP_DialogApplyButton));
    bCancellaCredenziali = button("bCancellaCredenziali", QStringLiteral("Credenziali"),
                                  QStringLiteral("Cancella le credenziali dell'iscritto selezionato"));
    bCancellaCredenziali->setIcon(bCancellaCredenziali->style()->standardIcon(QStyle::SP_DialogDiscardButton));
    r->addWidget(bGeneraCredenziali);
    r->addWidget(bCancellaCredenziali);
    r->addWidget(caption(QStringLiteral("Password")));
    QLineEdit* psw = addEdit(QStringLiteral("PSW"), QStringLiteral("PSW"), ed);
    psw->setEchoMode(QLineEdit::Password);
    psw->setMinimumWidth(90);
    r->addWidget(psw, 1);
    bMostraPSW = named(new QToolButton, "bMostraPSW");
    bMostraPSW->setText(QStringLiteral("Mostra"));
    bMostraPSW->setCheckable(true);
    bMostraPSW->setToolTip(QStringLiteral("Mostra o nascondi la password web dell'iscritto"));
    r->addWidget(bMostraPSW);
    r->addWidget(caption(QStringLiteral("N° iscrizione")));
    r->addWidget(addEdit(QStringLiteral("NUMISC"), QStringLiteral("NUM"), ro, false, true), 1);
    r->addWidget(caption(QStringLiteral("Nascondi/Mostra iscritto")));
    QLineEdit* nas = addEdit(QStringLiteral("NAS"), QStringLiteral("NAS"), ro, true);
    nas->setMaximumWidth(40);
    r->addWidget(nas);
    bNascondi = button("bNascondi", QStringLiteral("Nascondi"), QStringLiteral("Nascondi iscritto"));
    bMostra = button("bMostra", QStringLiteral("Mostra"), QStringLiteral("Mostra iscritto"));
    r->addWidget(bNascondi);
    r->addWidget(bMostra);

    r = newRow();
    r->addWidget(caption(QStringLiteral(" Codice fiscale")));
    r->addWidget(addEdit(QStringLiteral("CF"), QStringLiteral("CF"), ed), 2);
    bCalcolaCF = button("bCalcolaCF", QStringLiteral("Calcola CF"));
    bCalcolaCFinverso = button("bCalcolaCFinverso", QStringLiteral("CF inverso"));
    cBoxDisclaimer = named(new QCheckBox, "cBoxDisclaimer");
    r->addWidget(bCalcolaCF);
    r->addWidget(bCalcolaCFinverso);
    r->addWidget(cBoxDisclaimer);
    r->addWidget(caption(QStringLiteral("Sesso")));
    QLineEdit* sesso = addEdit(QStringLiteral("SESSO"), QStringLiteral("SESSO"), ro);
    sesso->setMaximumWidth(40);
    r->addWidget(sesso);
    bSexM = button("bSexM", QStringLiteral("M"));
    bSexF = button("bSexF", QStringLiteral("F"));
    r->addWidget(bSexM);
    r->addWidget(bSexF);
    r->addWidget(caption(QStringLiteral("Data di nascita")));
    r->addWidget(addDate(QStringLiteral("NDATA")));
    r->addWidget(caption(QStringLiteral("Comune di nascita")));
    r->addWidget(addEdit(QStringLiteral("NCOM"), QStringLiteral("NCOM"), ed), 2);
    r->addWidget(caption(QStringLiteral("Prov.")));
    QLineEdit* nprov = addEdit(QStringLiteral("NPROV"), QStringLiteral("NPROV"), ed, true, false);
    nprov->setMaximumWidth(40);
    r->addWidget(nprov);

    // 2.1.2 Contatti
    v->addWidget(heading(QStringLiteral(" 2.1.2 Contatti"), page));
    r = newRow();
    r->addWidget(caption(QStringLiteral(" Telefono")));
    r->addWidget(addEdit(QStringLiteral("TEL"), QStringLiteral("TEL"), ed, false, true), 1);
    r->addWidget(caption(QStringLiteral("Cellulare")));
    r->addWidget(addEdit(QStringLiteral("CELL"), QStringLiteral("CELL"), ed, false, true), 1);
    r->addWidget(caption(QStringLiteral("E-mail")));
    r->addWidget(addEdit(QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), ed), 2);
    bVerificaMail = named(new QToolButton, "bVerificaMail");
    bVerificaMail->setText(QStringLiteral("@"));
    bVerificaMail->setToolTip(QStringLiteral("Verifica la correttezza formale dell'indirizzo e-mail"));
    aLowercaseEmail = named(new QToolButton, "aLowercaseEmail");
    aLowercaseEmail->setText(QStringLiteral("Aa"));
    aLowercaseEmail->setToolTip(QStringLiteral("Converti indirizzo e-mail in minuscolo"));
    r->addWidget(bVerificaMail);
    r->addWidget(aLowercaseEmail);
    r = newRow();
    r->addWidget(caption(QStringLiteral(" Data iscrizione")));
    r->addWidget(addDate(QStringLiteral("ISCDATA")));
    r->addWidget(caption(QStringLiteral("Data modifica web")));
    r->addWidget(addDate(QStringLiteral("MODDATA")));
    r->addWidget(caption(QStringLiteral("Data modifica gest.")));
    r->addWidget(addDate(QStringLiteral("MODDATA2")));
    r->addWidget(caption(QStringLiteral("Prov.")));
    QLineEdit* prov = addEdit(QStringLiteral("PROV"), QStringLiteral("PROV"), ro, true);
    prov->setMaximumWidth(40);
    r->addWidget(prov);
    r->addStretch(1);

    // 2.1.3 Residenza
    v->addWidget(heading(QStringLiteral(" 2.1.3 Residenza"), page));
    r = newRow();
    r->addWidget(caption(QStringLiteral(" Indirizzo")));
    r->addWidget(addEdit(QStringLiteral("IND"), QStringLiteral("IND"), ed), 3);
    r->addWidget(caption(QStringLiteral("CAP")));
    QLineEdit* cap = addEdit(QStringLiteral("CAP"), QStringLiteral("CAP"), ed, false, true);
    cap->setMaximumWidth(70);
    r->addWidget(cap);
    r->addWidget(caption(QStringLiteral("Comune")));
    r->addWidget(addEdit(QStringLiteral("RCOM"), QStringLiteral("RCOM"), ed, true, false), 2);
    r->addWidget(caption(QStringLiteral("Prov.")));
    QLineEdit* rprov = addEdit(QStringLiteral("RPROV"), QStringLiteral("RPROV"), ed, true, false);
    rprov->setMaximumWidth(40);
    r->addWidget(rprov);

    // 2.1.4 Istituto di appartenenza e altri dati
    v->addWidget(heading(QStringLiteral(" 2.1.4 Istituto di appartenenza e altri dati"), page));
    r = newRow();
    r->addWidget(caption(QStringLiteral(" Ufficio")));
    r->addWidget(addEdit(QStringLiteral("UFF"), QStringLiteral("UFF"), ed), 3);
    r->addWidget(caption(QStringLiteral("Comune")));
    r->addWidget(addEdit(QStringLiteral("SEDECOMUNE"), QStringLiteral("COMUNE"), ro), 2);
    bCaricaComune = named(new SplitButton(QStringLiteral("Comune...")), "bCaricaComune");
    bCaricaComune->setToolTip(QStringLiteral("Inserisci comune"));
    r->addWidget(bCaricaComune);
    r = newRow();
    r->addWidget(caption(QStringLiteral(" Alias istituto")));
    r->addWidget(addEdit(QStringLiteral("SEDE"), QStringLiteral("SEDE"), ed), 2);
    bAggiornaComuneAlias = button("bAggiornaComuneAlias", QStringLiteral("Aggiorna comune e alias"));
    cboxTuttiUfficio = named(new QCheckBox(QStringLiteral("Tutti")), "cboxTuttiUfficio");
    LabelAggUfficio = named(new QLabel(QStringLiteral("0")), "LabelAggUfficio");
    LabelAggUfficioTrovati = named(new QLabel(QStringLiteral("0")), "LabelAggUfficioTrovati");
    LabelAggUfficio->setMinimumWidth(90);
    LabelAggUfficioTrovati->setMinimumWidth(50);
    r->addWidget(bAggiornaComuneAlias);
    r->addWidget(cboxTuttiUfficio);
    r->addWidget(LabelAggUfficio);
    r->addWidget(LabelAggUfficioTrovati);
    r->addStretch(1);

    r = newRow();
    r->addWidget(caption(QStringLiteral(" Ruolo-Qualifica")));
    r->addWidget(addEdit(QStringLiteral("QUALIFICA"), QStringLiteral("QUALIFICA"), ro), 2);
    r->addWidget(caption(QStringLiteral("Grado scolastico")));
    r->addWidget(addEdit(QStringLiteral("GRADO"), QStringLiteral("GRADO"), ro), 2);
    bMenuGrado = named(new SplitButton(QStringLiteral("Grado")), "bMenuGrado");
    bMenuGrado->setToolTip(QStringLiteral("Inserisci grado scolastico"));
    bAggiornaGradoScolastico = button("bAggiornaGradoScolastico", QStringLiteral("Aggiorna grado"),
                                      QStringLiteral("Aggiorna il campo *Grado scolastico* in base al campo "
                                                     "*Ruolo-Qualifica*"));
    cboxTuttiCodiceStato = named(new QCheckBox(QStringLiteral("Tutti")), "cboxTuttiCodiceStato");
    r->addWidget(bMenuGrado);
    r->addWidget(bAggiornaGradoScolastico);
    r->addWidget(cboxTuttiCodiceStato);

    r = newRow();
    r->addWidget(caption(QStringLiteral(" Settore-Ruolo-Ente")));
    r->addWidget(addEdit(QStringLiteral("SETTORE"), QStringLiteral("SETTORE"), ro), 1);
    r->addWidget(addEdit(QStringLiteral("RUOLO"), QStringLiteral("RUOLO"), ro), 1);
    r->addWidget(addEdit(QStringLiteral("ENTE"), QStringLiteral("ENTE"), ro), 1);
    bMenuRuolo = named(new SplitButton(QStringLiteral("Ruolo")), "bMenuRuolo");
    bMenuRuolo->setToolTip(QStringLiteral("Seleziona e inserisci il ruolo dell'iscritto"));
    r->addWidget(bMenuRuolo);
    r->addWidget(caption(QStringLiteral("Stato iscrizione")));
    QLineEdit* stato = addEdit(QStringLiteral("STATO"), QStringLiteral("STATO"), ro, true);
    stato->setMaximumWidth(40);
    r->addWidget(stato);
    bMenuStatoIscrizione = named(new SplitButton(QStringLiteral("Stato")), "bMenuStatoIscrizione");
    bMenuStatoIscrizione->setToolTip(QStringLiteral("Inserisci stato di iscrizione"));
    r->addWidget(bMenuStatoIscrizione);
    r->addWidget(caption(QStringLiteral("Attualmente pagante")));
    QLineEdit* pagante = addEdit(QStringLiteral("PAGANTE"), QStringLiteral("PAGANTE"), ro, true);
    pagante->setMaximumWidth(40);
    r->addWidget(pagante);
    bPaganteSI = button("bPaganteSI", QStringLiteral("SI"), QStringLiteral("Attualmente pagante = SI"));
    bPaganteNO = button("bPaganteNO", QStringLiteral("NO"), QStringLiteral("Attualmente pagante = NO"));
    bPaganteNull = button("bPaganteNull", QString(), QStringLiteral("Attualmente pagante = NULL"));
    bPaganteNull->setIcon(bPaganteNull->style()->standardIcon(QStyle::SP_DialogResetButton));
    r->addWidget(bPaganteSI);
    r->addWidget(bPaganteNO);
    r->addWidget(bPaganteNull);
    LabelAggRuolo = named(new QLabel(QStringLiteral("0")), "LabelAggRuolo");
    LabelAggRuoloTrovati = named(new QLabel(QStringLiteral("0")), "LabelAggRuoloTrovati");
    LabelAggRuolo->setMinimumWidth(90);
    LabelAggRuoloTrovati->setMinimumWidth(50);
    r->addWidget(LabelAggRuolo);
    r->addWidget(LabelAggRuoloTrovati);

    r = newRow();
    QLineEdit* codmat = addEdit(QStringLiteral("CODMAT"), QStringLiteral("CODMAT"), ro);
    codmat->setMaximumWidth(60);
    r->addWidget(codmat);
    r->addWidget(caption(QStringLiteral("Classe concorso")));
    r->addWidget(addEdit(QStringLiteral("DENSIDI"), QStringLiteral("DENSIDI"), ro), 4);
    cbClasseConcorsoSIDI = named(new PopupComboBox, "cbClasseConcorsoSIDI");
    cbClasseConcorsoSIDI->setPlaceholderText(QStringLiteral("Classe"));
    cbClasseConcorsoSIDI->setMaxVisibleItems(25);
    cbClasseConcorsoSIDI->setMinimumWidth(70);
    cbClasseConcorsoSIDI->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbClasseConcorsoSIDI->setMinimumContentsLength(6);
    // The drop-down list is wide enough for the whole description.
    cbClasseConcorsoSIDI->view()->setMinimumWidth(1200);
    r->addWidget(cbClasseConcorsoSIDI);
    QLineEdit* mat = addEdit(QStringLiteral("MAT"), QStringLiteral("MAT"), ro);
    mat->setMaximumWidth(90);
    r->addWidget(mat);

    // 2.1.5 Note
    v->addWidget(heading(QStringLiteral(" 2.1.5 Note"), page));
    v->addWidget(addEdit(QStringLiteral("NOTE"), QStringLiteral("NOTE"), ed));
    v->addStretch(1);
}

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
    v->addWidget(heading(QStringLiteral(" 2.2.1 Attribuzione liste"), page));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    for (int n = 1; n <= 8; ++n) {
        const int i = n - 1;
        auto* box = new QWidget;
        auto* slot = new QGridLayout(box);
        slot->setContentsMargins(0, 0, 0, 0);

        auto* name = new QLabel;
        name->setObjectName(n == 8 ? QStringLiteral("Label_L8DES") : QStringLiteral("LabelL%1DES").arg(n));
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        m_listNames->bind(name, QStringLiteral("L%1DES").arg(n), true);
        LabelLDES[i] = name;

        const QString column = QStringLiteral("L%1").arg(n);
        QLineEdit* value = addEdit(column, column, false);

        auto* clear = new QToolButton;
        clear->setObjectName(QStringLiteral("bCancL%1").arg(n));
        clear->setIcon(clear->style()->standardIcon(QStyle::SP_DialogDiscardButton));
        clear->setToolTip(QStringLiteral("Cancella regitrazione in lista %1").arg(n));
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
    connect(grid, &QAbstractItemView::doubleClicked, this, &MemberCardArea::openCard, Qt::UniqueConnection);
}

void MemberCardArea::openCard()
{
    m_window->showTab(1);
}

void MemberCardArea::Tab2Show()
{
    if (Shell::MemberSearch* search = m_window->memberSearch())
        search->setSearchEnabled(true);
    PageControlISC->setCurrentIndex(0);
    Dataset* names = m_module->LISTEDES;
    if (names->isActive() && !names->isEmpty())
        names->last();
}

void MemberCardArea::applyRole(bool admin)
{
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

bool MemberCardArea::hasMember() const
{
    const Dataset* isc = m_module->ISC;
    return isc->isActive() && isc->recNo() >= 0 && isc->state() != Dataset::State::Insert;
}

void MemberCardArea::saveMember()
{
    if (m_rules)
        m_rules->SaveISC();
    else
        m_module->SaveISC();
}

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
