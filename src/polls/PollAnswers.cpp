/*
 * Builds and drives the answers sub-tab of the polls. The layout holds a toolbar (navigator, fit,
 * save, poll picker and step buttons), the shown poll's fields, the panel of the current answer
 * and the answers grid. The listed poll is the current row of POLL: picking a poll, stepping or
 * showing the tab moves that row and calls reloadCurrent, which asks PollRules to load the
 * answers. PollRules' answersLoaded signal then refreshes the vote total, title and question.
 * Moving between polls is refused while an answer is being edited, and the answer fields follow
 * POLLRIS through a DataMapper.
 */
#include "polls/PollAnswers.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "polls/PollPicker.h"
#include "polls/PollRules.h"
#include "polls/PollWidgets.h"
#include "ui/ColumnStretch.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PollWidgets;

PollAnswers::PollAnswers(Shell* window, Tdm* module, PollRules* rules, ContextMenuKeeper* keeper, QWidget* tab,
                         QWidget* parent)
    : QWidget(parent), m_window(window), m_dm(module), m_rules(rules)
{
    setObjectName(QStringLiteral("PollAnswers"));
    // The keeper and the tab are used only by the poll picker.
    build(keeper, tab);
}

void PollAnswers::build(ContextMenuKeeper* keeper, QWidget* tab)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);

    using K = ColumnKind;
    // The list is static, so it is built once and shared by every instance.
    static const QList<GridColumn> columns = {
        {QStringLiteral("NUM"), QStringLiteral("N°"), 0, K::Number},
        {QStringLiteral("RIS"), QStringLiteral("Testo della risposta"), 0, K::Text},
        {QStringLiteral("VOTI"), QStringLiteral("Voti"), 0, K::Number},
        {QStringLiteral("P"), QStringLiteral("%"), 0, K::Number},   // calculated: its title does not sort
        {QStringLiteral("VOTI12"), QStringLiteral("Inf.+Elem."), 0, K::Number},
        {QStringLiteral("VOTI1"), QStringLiteral("Infanzia"), 0, K::Number},
        {QStringLiteral("VOTI2"), QStringLiteral("Elementare"), 0, K::Number},
        {QStringLiteral("VOTI3"), QStringLiteral("Media"), 0, K::Number},
        {QStringLiteral("VOTI4"), QStringLiteral("Superiore"), 0, K::Number},
        {QStringLiteral("VOTI0"), QStringLiteral("Senza grado"), 0, K::Number},
        {QStringLiteral("ID_POLL"), QStringLiteral("ID sondaggio"), 0, K::Key},
        {QStringLiteral("ID_RIS"), QStringLiteral("ID risposta"), 0, K::Key},
    };
    // With a single selection, exactly one answer row is current at a time.
    DBGridPOLLRIS = makeGrid("DBGridPOLLRIS", m_dm->dsPOLLRIS, columns, {.multiSelect = false}, this);
    // The votes column is printed in bold.
    DBGridPOLLRIS->setCellRoles([](const Dataset&, int, const QString& field, int role) -> QVariant {
        // Every other role and field returns an invalid QVariant, which keeps the default look.
        if (role != Qt::FontRole || field != QLatin1String("VOTI"))
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    });
    // The answer's number keeps its design width, unless a hand width.
    DBGridPOLLRIS->setAfterFit([this] {
        // Runs after each fit. Column 0 takes the larger of its own width and a 70-unit design
        // width; for example, 50 becomes 70. A width set by hand is left alone.
        if (!ColumnStretch::of(DBGridPOLLRIS)->isHandWidth(0))
            DBGridPOLLRIS->setExactWidth(0, std::max(ColumnStretch::of(DBGridPOLLRIS)->ownWidth(0),
                                                     UiRoutines::designWidth(DBGridPOLLRIS, 70)));
    });

    auto* bar = new QHBoxLayout;
    DBNavigatorPOLLRIS = FormBuilder::navigator("DBNavigatorPOLLRIS", m_dm->POLLRIS, editButtons(), this,
                                                [w = m_window] { w->requireAdmin(); }, FormBuilder::MoveHints::Long);
    bAutoSizeDBGridPOLLRIS = fitButton("bAutoSizeDBGridPOLLRIS", DBGridPOLLRIS, this);
    bSalvaPOLLRIS = button("bSalvaPOLLRIS", QStringLiteral("Salva"),
                           QStringLiteral("Salva le risposte da utilizzare per il sondaggio selezionato"), this);
    // The picker moves the POLL dataset, while the grid shows POLLRIS.
    cbSelPollByTitle2 = new PollPicker("cbSelPollByTitle2", false, m_dm->POLL, keeper, tab, this);
    bPrevPoll = stepButton("bPrevPoll", true, this);
    bNextPoll = stepButton("bNextPoll", false, this);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigatorPOLLRIS, bAutoSizeDBGridPOLLRIS, bSalvaPOLLRIS,
                                                     cbSelPollByTitle2, bPrevPoll, bNextPoll})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);

    buildAnswerFields(layout);

    layout->addWidget(heading(QStringLiteral(" Elenco delle risposte inserite nel sondaggio selezionato"), this));
    layout->addWidget(DBGridPOLLRIS, 1);

    m_mapper = new DataMapper(m_dm->POLLRIS, this);
    m_mapper->bind(RIS, QStringLiteral("RIS"));
    m_mapper->bind(NUMPOLLRIS, QStringLiteral("NUM"), true);

    connect(cbSelPollByTitle2, &PollPicker::chosen, this, [this](qint64 key) { OnClickSelPollByTitle2Handler(key); });
    connect(bPrevPoll, &QToolButton::clicked, this, Guard::wrap([this] { bNavPollClick(true); }));
    connect(bNextPoll, &QToolButton::clicked, this, Guard::wrap([this] { bNavPollClick(false); }));
    // activated fires only on a user's choice and not on index changes made by code. So
    // followCurrentRow can move the combo without writing NUM back into the record.
    connect(cbNumRis, &QComboBox::activated, this, [this](int i) { Guard::run([&] { cbNumRisClick(i); }); });
    // Keeps the combo on the current answer's NUM as POLLRIS moves.
    followCurrentRow(cbNumRis, m_dm->POLLRIS, [](const Dataset& d) { return d.value(QStringLiteral("NUM")); });
    connect(bSalvaPOLLRIS, &QPushButton::clicked, this, Guard::wrap([this] { bSalvaPOLLRISClick(); }));
    // Both slots read the state PollRules holds after the load: first the total, then the poll
    // shown.
    connect(m_rules, &PollRules::answersLoaded, this, [this] {
        SommaVoti();
        showAnswersPoll();
    });
}

void PollAnswers::buildAnswerFields(QVBoxLayout* layout)
{
    layout->addWidget(heading(QStringLiteral(" 6.2.1 Inserisci le risposte da attribuire al sondaggio selezionato"), this));
    auto* shown = new QGridLayout;
    ePollTitolo = field("ePollTitolo", QStringLiteral("Titolo del sondaggio"), true, this);
    eSommaVoti = field("eSommaVoti", QStringLiteral("Totale dei voti in questo sondaggio"), true, this);
    // It starts at "0", the same value resetSession puts back.
    eSommaVoti->setEnabled(false);
    eSommaVoti->setAlignment(Qt::AlignCenter);
    eSommaVoti->setText(QStringLiteral("0"));
    eSommaVoti->setMaximumWidth(UiRoutines::designWidth(eSommaVoti, 80));
    eMostraQuesito2 = field("eMostraQuesito2", QStringLiteral("Testo del quesito"), true, this);
    eID_POLL = field("eID_POLL", QString(), true, this);
    // Hidden: it carries the ID written by showAnswersPoll.
    eID_POLL->hide();
    FormBuilder::addCaptioned(shown, 0,
                              {{QStringLiteral(" Titolo del sondaggio"), {ePollTitolo}},
                               {QStringLiteral("Totale votanti"), {eSommaVoti}}});
    shown->addWidget(label(QStringLiteral(" Testo del quesito"), this), 2, 0, 1, 2);
    shown->addWidget(eMostraQuesito2, 3, 0, 1, 2);
    shown->setColumnStretch(0, 1);
    layout->addLayout(shown);

    PanelPOLLRIS = panel("PanelPOLLRIS", this);
    auto* answer = new QGridLayout(PanelPOLLRIS);
    answer->setContentsMargins(0, 0, 0, 0);
    NUMPOLLRIS = field("NUMPOLLRIS", QStringLiteral("N° per l'ordinamento delle risposte"), true, PanelPOLLRIS);
    NUMPOLLRIS->setAlignment(Qt::AlignCenter);
    NUMPOLLRIS->setMaximumWidth(UiRoutines::designWidth(NUMPOLLRIS, 40));
    cbNumRis = numberList("cbNumRis", 1, 12, QStringLiteral("Numero"),
                          QStringLiteral("Seleziona il numero per ordinare le risposte"), PanelPOLLRIS);
    RIS = field("RIS", QStringLiteral("Testo della risposta"), false, PanelPOLLRIS);
    // Matches the 60-character limit given in its caption.
    RIS->setMaxLength(60);
    FormBuilder::addCaptioned(answer, 0,
                              {{QStringLiteral(" N° ordine *"), {NUMPOLLRIS, cbNumRis}},
                               {QStringLiteral("Testo della risposta (60 caratteri) *"), {RIS}}});
    answer->setColumnStretch(2, 1);
    layout->addWidget(PanelPOLLRIS);
}

// -- the poll shown ------------------------------------------------------------------------

void PollAnswers::reloadCurrent()
{
    const Dataset& p = *m_dm->POLL;
    // With no active POLL or no current row, a null ID is loaded instead of reading a field from a
    // missing row. The grid is then fitted to the rows just loaded.
    m_rules->loadAnswers(p.isActive() && p.recNo() >= 0 ? p.value(QStringLiteral("ID")) : QVariant());
    DBGridPOLLRIS->fit();
}

void PollAnswers::showAnswersPoll()
{
    // Looks for the ID that PollRules reports rather than the current row, so title and question
    // match the answers actually loaded. The loop stops at once if POLL is inactive, lacks an ID
    // column, or the ID is null; title and question then stay empty.
    const QVariant id = m_rules->answersPoll();
    const Dataset& p = *m_dm->POLL;
    QString title, question;
    const int idField = p.isActive() ? p.fieldIndex(QStringLiteral("ID")) : -1;
    for (int r = 0; idField >= 0 && !id.isNull() && r < p.recordCount(); ++r) {
        const QVariant v = p.valueAt(r, idField);
        // Null cells are skipped so they cannot match an ID of 0 through toLongLong.
        if (!v.isNull() && v.toLongLong() == id.toLongLong()) {
            title = p.valueAt(r, QStringLiteral("TIT")).toString();
            question = p.valueAt(r, QStringLiteral("QUE")).toString();
            break;
        }
    }
    ePollTitolo->setText(title);
    // Resetting the cursor shows the start of long texts.
    ePollTitolo->setCursorPosition(0);
    eMostraQuesito2->setText(question);
    eMostraQuesito2->setCursorPosition(0);
    // An empty text stands for no poll.
    eID_POLL->setText(id.isNull() ? QString() : QString::number(id.toLongLong()));
}

void PollAnswers::SommaVoti()
{
    eSommaVoti->setText(QString::number(m_rules->voteTotal()));
}

void PollAnswers::TabPoll_2Show(const QString& rememberedPoll)
{
    Dataset& p = *m_dm->POLL;
    // With POLL inactive, nothing is reloaded and the fields keep what they showed.
    if (!p.isActive())
        return;
    bool ok = false;
    // Text that is not a number, such as an empty one, skips locate and keeps the current poll.
    const qint64 remembered = rememberedPoll.toLongLong(&ok);
    if (ok)
        PollPicker::locate(p, remembered);   // when gone, the current poll stays
    reloadCurrent();
}

void PollAnswers::OnClickSelPollByTitle2Handler(qint64 key)
{
    // A pending answer keeps its poll: nothing moves while it is typed.
    if (m_dm->POLLRIS->isEditing())
        throw Abort();
    // Reached only when no answer is being edited. The move and the reload keep the listed answers
    // on the picked poll.
    PollPicker::locate(*m_dm->POLL, key);
    reloadCurrent();
}

void PollAnswers::bNavPollClick(bool previous)
{
    Dataset& p = *m_dm->POLL;
    // With no polls there is nothing to step to.
    if (!pollsOrWarn(&p))
        return;
    if (m_dm->POLLRIS->isEditing())
        throw Abort();
    // prior and next report whether the row moved; at the first or last poll the result is false.
    const bool moved = previous ? p.prior() : p.next();
    reloadCurrent();
    // The direction and whether a move happened decide the state of the two step buttons.
    setStepButtons(bPrevPoll, bNextPoll, previous, moved);
}

// -- the current answer ------------------------------------------------------------------------

void PollAnswers::cbNumRisClick(int index)
{
    m_window->requireAdmin();
    Dataset& d = *m_dm->POLLRIS;
    // A cleared combo (index -1) or a missing current answer changes nothing.
    if (index < 0 || !d.isActive() || d.recNo() < 0)
        return;
    // Edit mode is entered only when not already editing, so a typed answer and the new number
    // stay one pending change.
    if (!d.isEditing())
        d.edit();
    d.setValue(QStringLiteral("NUM"), cbNumRis->itemData(index));
}

void PollAnswers::bSalvaPOLLRISClick()
{
    m_window->requireAdmin();
    m_rules->SavePOLLRIS();
    // After saving, the answer rows are read again from the dataset's source.
    m_dm->POLLRIS->refresh();
}

void PollAnswers::focusField(const QString& field)
{
    // NUM maps to the combo rather than to NUMPOLLRIS; any other field name maps to RIS.
    QWidget* target = field == QLatin1String("NUM") ? static_cast<QWidget*>(cbNumRis) : RIS;
    // For non-administrators applyRole disables the panel's fields, so focus is not moved then.
    if (target->isEnabled())
        target->setFocus();
}

// -- role and session ---------------------------------------------------------------------------

void PollAnswers::applyRole(bool administrator)
{
    // Only the navigator and the answer panel depend on the role; the grid, the picker and the
    // step buttons stay usable.
    DBNavigatorPOLLRIS->setVisible(administrator);
    for (QWidget* w : PanelPOLLRIS->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(administrator);
}

void PollAnswers::resetSession()
{
    // Back to the state after build, with both step buttons enabled again.
    eSommaVoti->setText(QStringLiteral("0"));
    ePollTitolo->clear();
    eMostraQuesito2->clear();
    eID_POLL->clear();
    cbNumRis->setCurrentIndex(-1);
    bPrevPoll->setEnabled(true);
    bNextPoll->setEnabled(true);
}
