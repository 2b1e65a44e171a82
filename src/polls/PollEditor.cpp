/*
 * Edits the poll list: a grid and navigator over POLL, a DataMapper binding the text fields and
 * labels to the current row, and date and hour pickers refilled from that row whenever it moves or
 * the dataset resets. Single-poll edits (title, question, answer limit) go into POLL and are saved
 * through PollRules. Flags, start and end moments and the aggregation number are written to all
 * selected grid rows at once through PollStore in runOnSelected, which then reloads POLL and
 * reports keys it could not change. The shown write commands call requireAdmin first, and
 * applyRole enables the panels only for administrators.
 */
#include "polls/PollEditor.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "data/ValueFormat.h"
#include "polls/PollRules.h"
#include "polls/PollStore.h"
#include "polls/PollWidgets.h"
#include "ui/DigitOnlyFilter.h"
#include "ui/FocusColours.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/MissingRows.h"
#include "ui/TextRoutines.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PollWidgets;

namespace {

const QString kDatesTitle = QStringLiteral("FOLVA TRESK: verifica campi obbligatori");
const QString kSelectPoll = QStringLiteral("Seleziona almeno un sondaggio");
// 23:00:00 fills the time pickers when a poll has no start or end, at construction and on
// resetSession.
const QTime kDefaultTime(23, 0, 0);

// Builds a time editor that starts at the default time, shows ValueFormat's time format and has
// focus colours.
QTimeEdit* timeEdit(const char* name, const QString& hint, QWidget* parent)
{
    auto* t = new QTimeEdit(kDefaultTime, parent);
    t->setObjectName(QLatin1String(name));
    t->setToolTip(hint);
    t->setDisplayFormat(ValueFormat::kTimeFormat);
    UiRoutines::installFocusColours(t, false);
    return t;
}

// Green or red bold text while the button can be used; a disabled one (a
// collaborator's) looks like any other disabled button.
class FlagButtonLook : public QObject {
public:
    // As the button's child, the object is deleted with it. The first update covers the enabled
    // state the button already has.
    explicit FlagButtonLook(QPushButton* button) : QObject(button) { button->installEventFilter(this); update(button); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange arrives after the state has changed, so isEnabled reads the new one.
        // Returning false lets the button handle the event as usual.
        if (event->type() == QEvent::EnabledChange)
            update(static_cast<QPushButton*>(watched));
        return false;
    }

private:
    static void update(QPushButton* button)
    {
        QFont f = button->font();
        f.setBold(button->isEnabled());
        button->setFont(f);
    }
};

// The colour rule applies only in the :enabled state, so a disabled button keeps the style's
// disabled look, and FlagButtonLook adds bold only while it is enabled.
QPushButton* flagButton(const char* name, bool yes, const QString& hint, QWidget* parent)
{
    QPushButton* b = button(name, yes ? QStringLiteral("SI") : QStringLiteral("NO"), hint, parent);
    b->setStyleSheet(yes ? QStringLiteral("QPushButton:enabled { color: rgb(0, 128, 0); }")
                         : QStringLiteral("QPushButton:enabled { color: rgb(255, 0, 0); }"));
    new FlagButtonLook(b);
    return b;
}

// A read-only field whose background tells "SI" (green) from anything else (red).
void colourFlag(QLineEdit* e)
{
    QPalette p = e->palette();
    // Only the exact text "SI" turns green; "NO", empty or any other text turns red, and the text
    // is white on both.
    p.setColor(QPalette::Base, e->text() == QLatin1String("SI") ? QColor(0, 128, 0) : QColor(255, 0, 0));
    p.setColor(QPalette::Text, Qt::white);
    e->setPalette(p);
}

} // namespace

PollEditor::PollEditor(Shell* window, Tdm* module, PollRules* rules, QWidget* parent)
    : QWidget(parent), m_window(window), m_dm(module), m_rules(rules)
{
    setObjectName(QStringLiteral("PollEditor"));
    build();
}

void PollEditor::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);

    using K = ColumnKind;
    // Static, so the column list is built once and shared by every editor.
    static const QList<GridColumn> columns = {
        {QStringLiteral("TIT"), QStringLiteral("Titolo del sondaggio"), 0, K::Text},
        {QStringLiteral("QUE"), QStringLiteral("Quesito del sondaggio"), 0, K::Text},
        {QStringLiteral("TOTVOTI"), QStringLiteral("Tot. votanti"), 0, K::Number},
        {QStringLiteral("DATASTART"), QStringLiteral("Data/ora di avvio"), 0, K::DateTime},
        {QStringLiteral("DATAEND"), QStringLiteral("Data/ora di chiusura"), 0, K::DateTime},
        {QStringLiteral("PUB"), QStringLiteral("Pubblicato"), 0, K::Code},
        {QStringLiteral("VIS"), QStringLiteral("Visibile"), 0, K::Code},
        {QStringLiteral("NUM"), QStringLiteral("N° risposte"), 0, K::Number},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, K::Key},
        {QStringLiteral("ID_AGG"), QStringLiteral("ID aggr."), 0, K::Number},
    };
    DBGridPOLL = makeGrid("DBGridPOLL", m_dm->dsPOLL, columns, {}, this);

    auto* bar = new QHBoxLayout;
    bAutoSizeDBGridPOLL = fitButton("bAutoSizeDBGridPOLL", DBGridPOLL, this);
    // The navigator gets requireAdmin as its callback for the edit buttons.
    DBNavigatorPOLL = FormBuilder::navigator("DBNavigatorPOLL", m_dm->POLL, editButtons(), this,
                                             [w = m_window] { w->requireAdmin(); }, FormBuilder::MoveHints::Long);
    // Delete runs requireAdmin and then PollRules::deletePoll in place of the navigator's own
    // delete.
    DBNavigatorPOLL->overrideAction(DbNavigator::Delete, [this] {
        m_window->requireAdmin();
        m_rules->deletePoll();
    });
    bSaveTitlePOLL = button("bSaveTitlePOLL", QStringLiteral("Salva"),
                            QStringLiteral("Salva titolo, quesito, opzioni e date di default"), this);
    bar->addWidget(bAutoSizeDBGridPOLL);
    bar->addWidget(DBNavigatorPOLL);
    bar->addWidget(bSaveTitlePOLL);
    bar->addStretch();
    layout->addLayout(bar);

    buildPanels(this);

    layout->addWidget(heading(QStringLiteral(" Elenco dei sondaggi registrati"), this));
    layout->addWidget(DBGridPOLL, 1);

    // Hidden and digit-only; DBGridPOLLRelease writes the current poll's ID into it.
    eCurPoll = field("eCurPoll", QString(), true, this);
    UiRoutines::installDigitOnlyFilter(eCurPoll);
    eCurPoll->hide();
    bNow = button("bNow", QString(), QString(), this);
    bNow->hide();

    // Binds the editors and the two moment labels to POLL's current-row columns; NUMPOLL shows the
    // NUM column.
    m_mapper = new DataMapper(m_dm->POLL, this);
    m_mapper->bind(TIT, QStringLiteral("TIT"));
    m_mapper->bind(QUE, QStringLiteral("QUE"));
    m_mapper->bind(NUMPOLL, QStringLiteral("NUM"), true);
    m_mapper->bind(PUB, QStringLiteral("PUB"), true);
    m_mapper->bind(VIS, QStringLiteral("VIS"), true);
    m_mapper->bind(DATASTARTPOLL, QStringLiteral("DATASTART"));
    m_mapper->bind(DATAENDPOLL, QStringLiteral("DATAEND"));

    connect(bSaveTitlePOLL, &QPushButton::clicked, this, Guard::wrap([this] { bSaveTitlePOLLClick(); }));
    connect(cbNumPoll, &QComboBox::activated, this, [this](int i) { Guard::run([&] { cbNumPollClick(i); }); });
    // The lists show the current poll's values, not the last one chosen.
    followCurrentRow(cbNumPoll, m_dm->POLL, [](const Dataset& d) { return d.value(QStringLiteral("NUM")); });
    // For a column name, builds a reader that gives the hour of that column's date-time, or a null
    // QVariant when the column is empty; 14:30 reads as 14.
    const auto hourOf = [](const char* field) {
        return [field](const Dataset& d) {
            const QVariant v = d.value(QLatin1String(field));
            return v.isNull() ? QVariant() : QVariant(v.toDateTime().time().hour());
        };
    };
    followCurrentRow(cbOraAvvio, m_dm->POLL, hourOf("DATASTART"));
    followCurrentRow(cbOraScadenza, m_dm->POLL, hourOf("DATAEND"));
    // The mapper does not cover the date and time pickers, so both a row move and a dataset reset
    // refill them.
    connect(m_dm->POLL, &Dataset::currentChanged, this, [this] { showCurrentMoments(); });
    connect(m_dm->POLL, &Dataset::reset, this, [this] { showCurrentMoments(); });
    // A text change in either flag recolours both.
    connect(PUB, &QLineEdit::textChanged, this, [this] { PUBChange(); });
    connect(VIS, &QLineEdit::textChanged, this, [this] { PUBChange(); });
    connect(bPubblicatoSI, &QPushButton::clicked, this, Guard::wrap([this] { bPubblicatoClick(true); }));
    connect(bPubblicatoNO, &QPushButton::clicked, this, Guard::wrap([this] { bPubblicatoClick(false); }));
    connect(bVisibileSI, &QPushButton::clicked, this, Guard::wrap([this] { bVisibileClick(true); }));
    connect(bVisibileNO, &QPushButton::clicked, this, Guard::wrap([this] { bVisibileClick(false); }));
    // Only a date change in the start picker empties the end choice.
    connect(DATASTART, &QDateEdit::dateChanged, this, [this] { DATASTARTChange(); });
    // Refills the end list just before its popup opens, so it always lists the 30 days after the
    // start currently shown.
    cbDATAEND->setBeforePopup([this] {
        cbDATAENDDropDown();
        return true;
    });
    // One slot serves both hour lists, and the list that fired is passed to it.
    for (QComboBox* hours : {cbOraAvvio, cbOraScadenza})
        connect(hours, &QComboBox::activated, this,
                [this, hours](int i) { Guard::run([&] { cbOraAvvioScadenzaClick(hours, i); }); });
    connect(bSalvaDatePOLL, &QPushButton::clicked, this, Guard::wrap([this] { bSalvaDatePOLLClick(); }));
    connect(bAttribuisciID, &QPushButton::clicked, this, Guard::wrap([this] { bAttribuisciIDClick(); }));
    connect(bCancellaID, &QPushButton::clicked, this, Guard::wrap([this] { bCancellaIDClick(); }));
    connect(bNow, &QPushButton::clicked, this, Guard::wrap([this] { bNowClick(); }));
    connect(DBGridPOLL, &DataGrid::released, this, Guard::wrap([this] { DBGridPOLLRelease(); }));
    // Colours PUB and VIS once for the state at construction.
    PUBChange();
}

void PollEditor::buildPanels(QWidget* area)
{
    // Relies on build having given area a QVBoxLayout before this call, because the cast is
    // unchecked.
    auto* layout = static_cast<QVBoxLayout*>(area->layout());
    layout->addWidget(heading(QStringLiteral(" 6.1.1 Crea/modifica sondaggio"), area));
    buildTitlePanels(layout, area);
    layout->addWidget(heading(QStringLiteral(" 6.1.2 Modifica data e orario di avvio sondaggio"), area));
    buildStartRow(layout, area);
    layout->addWidget(heading(QStringLiteral(" 6.1.3 Modifica data e orario di chiusura sondaggio"), area));
    buildEndPanel(layout, area);
}

void PollEditor::buildTitlePanels(QVBoxLayout* layout, QWidget* area)
{
    // Title, answer limit, flags.
    PanelPOLL1 = panel("PanelPOLL1", area);
    auto* g1 = new QGridLayout(PanelPOLL1);
    g1->setContentsMargins(0, 0, 0, 0);
    TIT = field("TIT", QStringLiteral("Titolo del sondaggio"), false, PanelPOLL1);
    TIT->setMaxLength(100);
    NUMPOLL = field("NUMPOLL", QStringLiteral("N° massimo di risposte ammesse"), true, PanelPOLL1);
    NUMPOLL->setAlignment(Qt::AlignCenter);
    NUMPOLL->setMaximumWidth(UiRoutines::designWidth(NUMPOLL, 40));
    // Offers 1 to 10; cbNumPollClick writes the picked item's data into NUM.
    cbNumPoll = numberList("cbNumPoll", 1, 10, QStringLiteral("Seleziona n°"),
                           QStringLiteral("Seleziona e inserisci il numero di risposte ammesse"), PanelPOLL1);
    PUB = field("PUB", QStringLiteral("Pubblicato su sondaggi in corso"), true, PanelPOLL1);
    VIS = field("VIS", QStringLiteral("Visibile in archivio sondaggi"), true, PanelPOLL1);
    for (QLineEdit* flag : {PUB, VIS}) {
        flag->setAlignment(Qt::AlignCenter);
        flag->setMaximumWidth(UiRoutines::designWidth(flag, 40));
    }
    bPubblicatoSI = flagButton("bPubblicatoSI", true,
                               QStringLiteral("Pubblicato su web = SI (si applica a tutti i sondaggi selezionati)"), PanelPOLL1);
    bPubblicatoNO = flagButton("bPubblicatoNO", false,
                               QStringLiteral("Non pubblicato su web = NO (si applica a tutti i sondaggi selezionati)"),
                               PanelPOLL1);
    bVisibileSI = flagButton("bVisibileSI", true,
                             QStringLiteral("Visibile su archivio web = SI (si applica a tutti i sondaggi selezionati)"),
                             PanelPOLL1);
    bVisibileNO = flagButton("bVisibileNO", false,
                             QStringLiteral("Non visibile su archivio web = NO (si applica a tutti i sondaggi selezionati)"),
                             PanelPOLL1);
    FormBuilder::addCaptioned(g1, 0,
                              {{QStringLiteral(" Titolo del sondaggio (100 caratteri) *"), {TIT}},
                               {QStringLiteral("N° risposte ammesse"), {NUMPOLL, cbNumPoll}},
                               {QStringLiteral("Pubblicato"), {PUB, bPubblicatoSI, bPubblicatoNO}},
                               {QStringLiteral("Visibile"), {VIS, bVisibileSI, bVisibileNO}}});
    g1->setColumnStretch(0, 1);
    layout->addWidget(PanelPOLL1);

    // Question.
    PanelPOLL2 = panel("PanelPOLL2", area);
    auto* g2 = new QVBoxLayout(PanelPOLL2);
    g2->setContentsMargins(0, 0, 0, 0);
    QUE = field("QUE", QStringLiteral("Quesito del sondaggio"), false, PanelPOLL2);
    QUE->setMaxLength(300);
    g2->addWidget(label(QStringLiteral(" Testo del quesito (300 caratteri) *"), PanelPOLL2));
    g2->addWidget(QUE);
    layout->addWidget(PanelPOLL2);
}

void PollEditor::buildStartRow(QVBoxLayout* layout, QWidget* area)
{
    auto* start = new QGridLayout;
    start->setHorizontalSpacing(12);
    // cbOraAvvioScadenzaClick uses the item index directly as the hour, which matches these items
    // only while they run 0 to 23 from index 0.
    cbOraAvvio = numberList("cbOraAvvio", 0, 23, QStringLiteral("Ora"),
                            QStringLiteral("Seleziona orario di avvio arrotondato"), area);
    DATASTARTPOLL = new QLabel(area);
    DATASTARTPOLL->setObjectName(QStringLiteral("DATASTARTPOLL"));
    // Starts on today until showCurrentMoments sets the poll's start.
    DATASTART = new QDateEdit(QDate::currentDate(), area);
    DATASTART->setObjectName(QStringLiteral("DATASTART"));
    DATASTART->setToolTip(QStringLiteral("Seleziona data di avvio"));
    DATASTART->setDisplayFormat(ValueFormat::kDateFormat);
    DATASTART->setCalendarPopup(true);
    UiRoutines::installFocusColours(DATASTART, false);
    TIMESTART = timeEdit("TIMESTART", QStringLiteral("Seleziona orario di avvio"), area);
    FormBuilder::addCaptioned(start, 0,
                              {{QStringLiteral("Seleziona orario"), {cbOraAvvio}},
                               {QStringLiteral("Data e orario registrati"), {DATASTARTPOLL}},
                               {QStringLiteral("Seleziona data"), {DATASTART, TIMESTART}}});
    start->setColumnStretch(4, 1);
    layout->addLayout(start);
}

void PollEditor::buildEndPanel(QVBoxLayout* layout, QWidget* area)
{
    // End of voting, aggregation number.
    PanelPOLL3 = panel("PanelPOLL3", area);
    auto* g3 = new QHBoxLayout(PanelPOLL3);
    g3->setContentsMargins(0, 0, 0, 0);
    DATAENDPOLL = new QLabel(PanelPOLL3);
    DATAENDPOLL->setObjectName(QStringLiteral("DATAENDPOLL"));
    bSalvaDatePOLL = button("bSalvaDatePOLL", QStringLiteral("Salva date"),
                            QStringLiteral("Salva date e orari di avvio e chiusura su tutti i sondaggi selezionati"),
                            PanelPOLL3);
    cbOraScadenza = numberList("cbOraScadenza", 0, 23, QStringLiteral("Ora"),
                               QStringLiteral("Seleziona orario di chiusura arrotondato"), PanelPOLL3);
    // A combo box with a hook that runs before its popup, used to refill the end dates.
    cbDATAEND = new PopupComboBox(PanelPOLL3);
    cbDATAEND->setObjectName(QStringLiteral("cbDATAEND"));
    cbDATAEND->setToolTip(
        QStringLiteral("Seleziona data di chiusura. Vengono caricate le 30 date successive alla data di avvio."));
    cbDATAEND->setPlaceholderText(QStringLiteral("Scegli data"));
    cbDATAEND->setMinimumWidth(UiRoutines::designWidth(cbDATAEND, 90));
    UiRoutines::installFocusColours(cbDATAEND, false);
    TIMEEND = timeEdit("TIMEEND", QStringLiteral("Seleziona orario di chiusura"), PanelPOLL3);
    bAttribuisciID = button("bAttribuisciID", QStringLiteral("Attribuisci ID"),
                            QStringLiteral("Seleziona i sondaggi e inserisci un ID di aggregazione"), PanelPOLL3);
    eID_AGG = field("eID_AGG", QStringLiteral("Inserisci il numero da utilizzare come ID di aggregazione"), false,
                    PanelPOLL3);
    // Limited to three digits by both the length and the digit filter, and aggregationNumber
    // checks the text again before use.
    eID_AGG->setMaxLength(3);
    eID_AGG->setAlignment(Qt::AlignCenter);
    eID_AGG->setMaximumWidth(UiRoutines::designWidth(eID_AGG, 40));
    UiRoutines::installDigitOnlyFilter(eID_AGG);
    bCancellaID = button("bCancellaID", QStringLiteral("Cancella ID"),
                         QStringLiteral("Seleziona i sondaggi e cancella ID di aggregazione"), PanelPOLL3);
    for (QWidget* w : std::initializer_list<QWidget*>{DATAENDPOLL, bSalvaDatePOLL, cbOraScadenza, cbDATAEND, TIMEEND,
                                                     bAttribuisciID, eID_AGG, bCancellaID})
        g3->addWidget(w);
    g3->addStretch();
    layout->addWidget(PanelPOLL3);
}

// -- showing ---------------------------------------------------------------------------

void PollEditor::TabPoll_1Show()
{
    reloadPolls();   // the pickers show the current poll's moments
    // Fits the grid's columns to the reloaded rows.
    DBGridPOLL->fit();
    PUBChange();
}

void PollEditor::reloadPolls()
{
    readAgain(*m_dm->POLL);
    // The selection is cleared because the reloaded row set may differ, and runOnSelected reads
    // selected rows by position.
    DBGridPOLL->clearSelection();
}

// Sets the earliest start to today, the start time to now and the end time one hour later: 22:30
// gives 23:30, and 23:30 gives 00:30 with no change of date.
void PollEditor::bNowClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    DATASTART->setMinimumDate(now.date());
    TIMESTART->setTime(now.time());
    TIMEEND->setTime(now.addSecs(60 * 60).time());
}

void PollEditor::PUBChange()
{
    colourFlag(PUB);
    colourFlag(VIS);
}

void PollEditor::focusField(const QString& field)
{
    // "QUE" focuses the question field; any other name focuses the title.
    QLineEdit* target = field == QLatin1String("QUE") ? QUE : TIT;
    // applyRole disables these fields for non-administrators, and a disabled field is not focused.
    if (target->isEnabled())
        target->setFocus();
}

// -- the current poll -----------------------------------------------------------------------

void PollEditor::cbNumPollClick(int index)
{
    // Requires admin before anything. A negative index, an inactive dataset or no current row
    // changes nothing.
    m_window->requireAdmin();
    Dataset& d = *m_dm->POLL;
    if (index < 0 || !d.isActive() || d.recNo() < 0)
        return;
    if (!d.isEditing())
        d.edit();
    // The dataset stays in edit state with the new NUM; runOnSelected posts a pending change like
    // this before its bulk write.
    d.setValue(QStringLiteral("NUM"), cbNumPoll->itemData(index));
}

void PollEditor::bSaveTitlePOLLClick()
{
    m_window->requireAdmin();
    // The save is followed by a refresh so the grid shows the stored values.
    m_rules->SavePOLL();
    m_dm->POLL->refresh();
}

// Copies the clicked row's aggregation number and ID into eID_AGG and eCurPoll. A null column
// leaves the previous text in place.
void PollEditor::DBGridPOLLRelease()
{
    const Dataset& d = *m_dm->POLL;
    if (!d.isActive() || d.recNo() < 0)
        return;
    if (!d.isNull(QStringLiteral("ID_AGG")))
        eID_AGG->setText(d.text(QStringLiteral("ID_AGG")));
    if (!d.isNull(QStringLiteral("ID")))
        eCurPoll->setText(d.text(QStringLiteral("ID")));
}

// -- dates ------------------------------------------------------------------------------------

void PollEditor::showCurrentMoments()
{
    const Dataset& d = *m_dm->POLL;
    const bool row = d.isActive() && d.recNo() >= 0;
    const QDateTime start = row ? d.value(QStringLiteral("DATASTART")).toDateTime() : QDateTime();
    const QDateTime end = row ? d.value(QStringLiteral("DATAEND")).toDateTime() : QDateTime();
    // With no row or no stored start, the pickers show today and 23:00.
    DATASTART->setDate(start.isValid() ? start.date() : QDate::currentDate());
    TIMESTART->setTime(start.isValid() ? start.time() : kDefaultTime);
    // The end list offers the days after the start shown: filled as its
    // drop-down would fill it, then set on the poll's end.
    cbDATAENDDropDown();
    if (end.isValid())
        cbDATAEND->setCurrentIndex(cbDATAEND->findData(end.date()));
    TIMEEND->setTime(end.isValid() ? end.time() : kDefaultTime);
}

void PollEditor::cbDATAENDDropDown()
{
    const QDate start = DATASTART->date();
    cbDATAEND->clear();
    // Items are the 30 days after the start, each carrying its QDate: a start on day 10 lists day
    // 11 at index 0 through day 40 at index 29.
    for (int day = 1; day <= 30; ++day) {
        const QDate d = start.addDays(day);
        cbDATAEND->addItem(ValueFormat::date(d), d);
    }
    // Nothing is chosen after a refill, so endMoment is invalid until the user picks a day.
    cbDATAEND->setCurrentIndex(-1);
}

void PollEditor::DATASTARTChange()
{
    // A new start makes the chosen end meaningless: the list is opened again.
    cbDATAEND->setCurrentIndex(-1);
}

// The index is the hour, with minutes and seconds at zero: index 9 gives 09:00:00. An index of -1
// from a cleared list is ignored.
void PollEditor::cbOraAvvioScadenzaClick(QComboBox* sender, int index)
{
    if (index < 0)
        return;
    (sender == cbOraScadenza ? TIMEEND : TIMESTART)->setTime(QTime(index, 0, 0));
}

QDateTime PollEditor::startMoment() const
{
    // Combines the picked date and time as local time; the pickers always hold a valid start.
    return QDateTime(DATASTART->date(), TIMESTART->time());
}

QDateTime PollEditor::endMoment() const
{
    // With no item chosen, the end date is invalid, and the moment is invalid too.
    const QDate end = cbDATAEND->currentIndex() < 0 ? QDate() : cbDATAEND->currentData().toDate();
    return end.isValid() ? QDateTime(end, TIMEEND->time()) : QDateTime();
}

void PollEditor::bSalvaDatePOLLClick()
{
    m_window->requireAdmin();
    Dataset& d = *m_dm->POLL;
    // Opens POLL if it is closed, so the emptiness test reads real rows.
    if (!d.isActive())
        d.open();
    if (d.isEmpty()) {
        Msg::box(QStringLiteral("Non ci sono sondaggi registrati, per iniziare devi creare un nuovo sondaggio."),
                 kDatesTitle, MsgFlags::Information);
        return;
    }
    // checkPoll runs on the current row only when one exists.
    if (d.recNo() >= 0)
        m_rules->checkPoll(d);
    const QDateTime start = startMoment();
    const QDateTime end = endMoment();
    // A missing end date stops the command with a message and moves focus to the end list; nothing
    // is written.
    if (!end.isValid()) {
        Msg::box(QStringLiteral("Seleziona una data dal menu * Scegli data *."), kDatesTitle, MsgFlags::Information);
        cbDATAEND->setFocus();
        return;
    }
    // Writes both moments to every selected poll through PollStore::setDates.
    runOnSelected(QStringLiteral("Salvare le date sui sondaggi selezionati?"),
                  [&](PollStore& store, const QVariantList& keys) { return store.setDates(keys, start, end); });
}

// -- flags and aggregation number on the selected polls -----------------------------------------

void PollEditor::runOnSelected(const QString& question, const Write& write)
{
    m_window->requireAdmin();
    Dataset& d = *m_dm->POLL;
    // Rows are taken before the confirmation and the post, as positions in the grid.
    const QList<int> rows = DBGridPOLL->selectedRows();
    selectedOrWarn(DBGridPOLL, QStringLiteral("ID"), kSelectPoll);
    // A refusal throws Abort before anything is posted or written.
    if (!confirm(question))
        throw Abort();
    // A change in progress is written first, with its checks: a new poll
    // gets its key there, and the command acts on it too. Posting moves no
    // row, so the selected rows are read after it.
    if (d.isEditing())
        d.post();
    QVariantList keys;
    // Rows with a null ID are skipped: three selected rows, one without an ID, give two keys, and
    // the report counts those two.
    for (int r : rows) {
        const QVariant k = d.valueAt(r, QStringLiteral("ID"));
        if (!k.isNull())
            keys << k;
    }
    // Flags, group number, both dates: no poll rule judges them, so one
    // keyed statement beside the dataset, then a reload (Tdm.h, bulk writes).
    Tdm::KeyedResult result;
    // If the write fails, the grid selection is cleared and the exception passes on to the caller.
    try {
        PollStore store(*m_dm);
        result = write(store, keys);
    } catch (...) {
        DBGridPOLL->clearSelection();
        throw;
    }
    QStringList missing;
    // Names each key the store could not change by its title, if found, and its ID: "X (ID 42)",
    // or just "(ID 42)" when there is no title.
    for (const QVariant& k : std::as_const(result.missing)) {
        const QString title = MissingRows::rowName(d, {{QStringLiteral("ID"), k}}, {QStringLiteral("TIT")});
        missing << (title.isEmpty() ? QString() : title + QLatin1Char(' ')) +
                       QStringLiteral("(ID %1)").arg(k.toLongLong());
    }
    // Reloads before the report so the grid already shows the new values; the reload also clears
    // the selection.
    reloadPolls();
    MissingRows::report(int(keys.size()), missing, MissingRows::Action::Changed,
                        QStringLiteral("FOLVA TRESK: sondaggi selezionati"));
}

void PollEditor::setFlags(const QString& field, bool yes, const QString& question)
{
    // The same bulk path serves both flags, with the column name and the value chosen by the
    // caller.
    runOnSelected(question, [&](PollStore& store, const QVariantList& keys) { return store.setFlag(keys, field, yes); });
}

void PollEditor::bPubblicatoClick(bool yes)
{
    setFlags(QStringLiteral("PUB"), yes,
             QStringLiteral("Mostrare/nascondere i sondaggi selezionati dai sondaggi in corso?"));
}

void PollEditor::bVisibileClick(bool yes)
{
    setFlags(QStringLiteral("VIS"), yes,
             QStringLiteral("Mostrare/nascondere i sondaggi selezionati dall'archivio sondaggi?"));
}

// Accepts 1 to 3 ASCII digits after trimming, so any result lies from 0 to 999. For example, " 07
// " gives 7, while "1234", "-1" or an empty text give no value.
std::optional<int> PollEditor::aggregationNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

void PollEditor::bAttribuisciIDClick()
{
    m_window->requireAdmin();
    const std::optional<int> number = aggregationNumber(eID_AGG->text());
    if (!number) {
        Msg::box(QStringLiteral("Inserisci un numero nel campo ID aggregazione"),
                 QStringLiteral("FOLVA TRESK: verifica ID attribuito"), MsgFlags::Warning);
        eID_AGG->setFocus();
        return;
    }
    runOnSelected(QStringLiteral("Attribuire un indice di *ID aggregazione* ai sondaggi selezionati?"),
                  [&](PollStore& store, const QVariantList& keys) { return store.setGroupNumber(keys, *number); });
}

void PollEditor::bCancellaIDClick()
{
    // This command has no requireAdmin of its own; runOnSelected calls it first.
    runOnSelected(QStringLiteral("Sicuro di voler cancellare l'indice di *ID aggregazione* dai sondaggi selezionati?"),
                  [](PollStore& store, const QVariantList& keys) { return store.clearGroupNumber(keys); });
}

// -- role and session ------------------------------------------------------------------------

void PollEditor::applyRole(bool administrator)
{
    // The navigator is shown only to administrators.
    DBNavigatorPOLL->setVisible(administrator);
    // Only direct children of the three panels are toggled. The start-row pickers are children of
    // the area itself, so they are not among them.
    for (QWidget* p : {PanelPOLL1, PanelPOLL2, PanelPOLL3})
        for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setEnabled(administrator);
}

void PollEditor::resetSession()
{
    eCurPoll->clear();
    DBGridPOLL->clearSelection();
    // The next user finds the date and time pickers as the program starts.
    for (QComboBox* hours : {cbOraAvvio, cbOraScadenza}) {
        // The blocker keeps clearing the hour lists from emitting any signals.
        const QSignalBlocker block(hours);
        hours->setCurrentIndex(-1);
    }
    // Removes the earliest date that bNowClick may have set.
    DATASTART->clearMinimumDate();
    DATASTART->setDate(QDate::currentDate());
    TIMESTART->setTime(kDefaultTime);
    TIMEEND->setTime(kDefaultTime);
    // The end list is left empty until its next popup or the next row change refills it.
    cbDATAEND->clear();
    cbDATAEND->setCurrentIndex(-1);
}
