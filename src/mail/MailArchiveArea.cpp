#include "mail/MailArchiveArea.h"

#include "app/Shell.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Tdm.h"
#include "ui/DataGrid.h"
#include "data/ValueFormat.h"
#include "mail/MailQueries.h"
#include "mail/MailStore.h"
#include "ui/FocusColours.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/RowCounter.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kSubject = QStringLiteral("OGG");
const QString kBody = QStringLiteral("MSG");
const QString kRecipients = QStringLiteral("EMAIL");
const QString kAttachment = QStringLiteral("ALLEGATO");
const QString kFileName = QStringLiteral("FILENAME");

// The longest text a blob cell or its hint shows: the grid elides anyway, and
// a list of thousands of recipients would only cost.
constexpr int kCellChars = 300;
constexpr int kHintLines = 25;

// The control with its object name and hint.
template <class W>
W* named(W* w, const char* name, const QString& hint)
{
    w->setObjectName(QLatin1String(name));
    w->setToolTip(hint);
    return w;
}

QStringList linesOf(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n\r|\r|\n"));
    return text.split(breaks);
}

// How the blob columns appear in the grid: the body and the recipients on
// one line (the recipients separated by commas), the attachment, which the
// list never reads, as a mark on the messages that have one.
class MessageCellDelegate : public QStyledItemDelegate {
public:
    MessageCellDelegate(DatasetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const QString field = m_model->fieldOfColumn(index.column());
        if (event->type() != QEvent::ToolTip || (field != kBody && field != kRecipients))
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStringList lines = linesOf(index.data(Qt::EditRole).toString());
        if (lines.size() > kHintLines) {
            lines = lines.mid(0, kHintLines);
            lines << QStringLiteral("…");
        }
        QToolTip::showText(event->globalPos(), lines.join(QLatin1Char('\n')).left(kHintLines * kCellChars), view);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = m_model->fieldOfColumn(index.column());
        if (field == kBody || field == kRecipients) {
            const QString text = index.data(Qt::EditRole).toString().left(kCellChars);
            option->text = linesOf(text).join(field == kRecipients ? QStringLiteral(", ") : QStringLiteral(" "));
        } else if (field == kAttachment) {
            const Dataset* d = m_model->dataset();
            const bool has = d && !d->valueAt(index.row(), kFileName).toString().isEmpty();
            option->text = has ? QStringLiteral("(non caricato)") : QString();
        }
    }

private:
    DatasetModel* m_model;
};

} // namespace

// ---------------------------------------------------------------------------

MailArchiveArea::MailArchiveArea(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module), m_ds(module->MSG)
{
    setObjectName(QStringLiteral("MailArchiveArea"));
    MailQueries::setDefaultStatements(*module);
    buildTab();

    // The recipients memo follows the current message while it is asked for.
    connect(m_ds, &Dataset::currentChanged, this, [this] { showRecipients(); });
    window->tab(4)->installEventFilter(this);
    connect(window, &Shell::loggedOut, this, [this] { endSession(); });
}

MailArchiveArea::~MailArchiveArea()
{
    // Tab 5 belongs to the window but works for this area: its content goes
    // with it.
    delete m_page.data();
}

void MailArchiveArea::buildTab()
{
    QWidget* tab = m_window->tab(4);
    tab->setProperty(Shell::kRowDatasetProperty, QStringLiteral("MSG"));
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(2, 2, 2, 2);
    m_page = new QWidget(tab);
    m_page->setObjectName(QStringLiteral("PanelMsg"));
    tabLayout->addWidget(m_page);
    auto* pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, m_page);
    pageLayout->addWidget(split);

    // 5.1: the list and its commands.
    auto* list = new QGroupBox(QStringLiteral(" 5.1 Archivio delle e-mail inviate"), split);
    list->setObjectName(QStringLiteral("GroupArchivioMail"));
    auto* listLayout = new QVBoxLayout(list);
    auto* bar = new QHBoxLayout;
    listLayout->addLayout(bar);

    bEliminaMsg = named(new QPushButton(QStringLiteral("Elimina"), list), "bEliminaMsg",
                        QStringLiteral("Elimina le righe selezionate"));
    bOpenMsg = named(new QPushButton(QStringLiteral("Tutti"), list), "bOpenMsg", QStringLiteral("Mostra tutti i messaggi"));
    MailData = named(new QDateEdit(QDate::currentDate(), list), "MailData", QStringLiteral("Filtra per data"));
    MailData->setDisplayFormat(ValueFormat::kDateFormat);
    MailData->setCalendarPopup(true);
    // The day is chosen when the typing is done (Enter, leaving the field),
    // an arrow or the calendar: not at every digit.
    MailData->setKeyboardTracking(false);
    cbCercaMail = named(new QComboBox(list), "cbCercaMail", QStringLiteral("Seleziona il campo su cui cercare"));
    cbCercaMail->addItem(QStringLiteral("Oggetto"));
    cbCercaMail->setCurrentIndex(0);
    eCercaMail = named(new QLineEdit(list), "eCercaMail",
                       QStringLiteral("Inserisci testo da cercare. Cancella stringa per eliminare il filtro."));
    eCercaMail->setPlaceholderText(QStringLiteral("Cerca..."));
    eCercaMail->setMaxLength(100);   // the subject's length
    bMailMostraTutte = named(new QToolButton(list), "bMailMostraTutte",
                             QStringLiteral("Annulla il filtro attivo di *Cerca* (non la selezione per data)"));
    bMailMostraTutte->setIcon(list->style()->standardIcon(QStyle::SP_DialogResetButton));
    bSelAllMail = named(new QToolButton(list), "bSelAllMail", QStringLiteral("Seleziona/deseleziona tutte le e-mail"));
    bSelAllMail->setIcon(list->style()->standardIcon(QStyle::SP_DialogApplyButton));
    LabelNumMsg = named(new QLabel(QStringLiteral("..."), list), "LabelNumMsg",
                        QStringLiteral("Numero messaggi visualizzati in tabella"));
    QFont bold = LabelNumMsg->font();
    bold.setBold(true);
    LabelNumMsg->setFont(bold);
    UiRoutines::followRowCount(LabelNumMsg, m_ds);

    buildGrid(list);
    bAutoSizeDBGridMSG = UiRoutines::makeAutoSizeButton(DBGridMSG, list);
    bAutoSizeDBGridMSG->setObjectName(QStringLiteral("bAutoSizeDBGridMSG"));

    for (QWidget* w : std::initializer_list<QWidget*>{bEliminaMsg, bOpenMsg, MailData, cbCercaMail, eCercaMail,
                                                      bMailMostraTutte, bSelAllMail, bAutoSizeDBGridMSG, LabelNumMsg})
        bar->addWidget(w);
    bar->setStretchFactor(eCercaMail, 1);
    listLayout->addWidget(DBGridMSG, 1);

    buildMessagePanel(split);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    UiRoutines::installFocusColours(eCercaMail, false);
    UiRoutines::installFocusColours(cbCercaMail, false);
    UiRoutines::installFocusColours(MemoMail, true);
    UiRoutines::installFocusColours(MemoMes, true);

    connect(bEliminaMsg, &QPushButton::clicked, this, Guard::wrap([this] { bEliminaMsgClick(); }));
    connect(bOpenMsg, &QPushButton::clicked, this, Guard::wrap([this] { bOpenMsgClick(); }));
    connect(MailData, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { Guard::run([&] { MailDataChange(day); }); });
    connect(eCercaMail, &QLineEdit::textEdited, this, Guard::wrap([this] { eCercaMailKeyUp(); }));
    connect(cbCercaMail, &QComboBox::activated, this, Guard::wrap([this] { cbCercaMailClick(); }));
    connect(bMailMostraTutte, &QToolButton::clicked, this, Guard::wrap([this] { bMailMostraTutteClick(); }));
    connect(bSelAllMail, &QToolButton::clicked, this, Guard::wrap([this] { bSelAllMailClick(); }));
    connect(cbMostraMail, &QCheckBox::toggled, this, Guard::wrap([this] { cbMostraMailClick(); }));
    connect(cbMostraPlainText, &QCheckBox::toggled, this, Guard::wrap([this] { cbMostraPlainTextClick(); }));
}

// 5.2: the recipients and the text of the current message.
void MailArchiveArea::buildMessagePanel(QSplitter* split)
{
    auto* text = new QGroupBox(QStringLiteral(" 5.2 E-mail e messaggi registrati"), split);
    text->setObjectName(QStringLiteral("GroupMessaggio"));
    auto* textLayout = new QVBoxLayout(text);
    cbMostraMail = named(new QCheckBox(QStringLiteral("Mostra e-mail"), text), "cbMostraMail",
                         QStringLiteral("Mostra elenco e-mail"));
    cbMostraPlainText = named(new QCheckBox(QStringLiteral("Mostra testo (con tag)"), text), "cbMostraPlainText",
                              QStringLiteral("Mostra il messaggio in formato plain text"));
    MemoMail = named(new QPlainTextEdit(text), "MemoMail", QStringLiteral("Elenco e-mail inviate"));
    MemoMail->setReadOnly(true);
    // The body as plain text, tags and all: a QPlainTextEdit never renders it.
    MemoMes = named(new QPlainTextEdit(text), "MemoMes",
                    QStringLiteral("Testo del messaggio inviato (in formato plain text)"));
    auto* mapper = new DataMapper(m_ds, this);
    mapper->bind(MemoMes, kBody, true);
    MemoMes->hide();
    auto* checks = new QHBoxLayout;
    checks->addWidget(cbMostraMail);
    checks->addWidget(cbMostraPlainText);
    checks->addStretch();
    textLayout->addLayout(checks);
    textLayout->addWidget(MemoMail, 1);
    textLayout->addWidget(MemoMes, 2);
}

void MailArchiveArea::buildGrid(QWidget* parent)
{
    // Every column of the list, titled with its name. The current cell
    // follows the dataset without touching the selection: only the user
    // selects the messages to delete.
    using K = ColumnKind;
    static const QList<GridColumn> columns = {
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, K::Key},
        {QStringLiteral("DATA"), QStringLiteral("DATA"), 0, K::DateTime},
        {kSubject, kSubject, 0, K::Text},
        {kBody, kBody, 0, K::Text},
        {kFileName, kFileName, 0, K::Text},
        {kRecipients, kRecipients, 0, K::Text},   // a list of addresses: free text
        {kAttachment, kAttachment, 0, K::Text},
    };
    DBGridMSG = new DataGrid(QStringLiteral("DBGridMSG"), m_dm->dsMSG, columns, {.rowHeight = 21}, parent);
    DBGridMSG->setItemDelegate(new MessageCellDelegate(m_dm->dsMSG, DBGridMSG));
    DBGridMSG->setTitleClick([this](int column) { DBGridMSGTitleClick(column); });
}

bool MailArchiveArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window->tab(4) && event->type() == QEvent::Show)
        Guard::run([this] { Tab5Show(); });
    return QObject::eventFilter(watched, event);
}

// -- loading ---------------------------------------------------------------------

void MailArchiveArea::openMessages(const QString& sql, const QVariantList& params)
{
    const QString oldSql = m_ds->sql();
    const QVariantList oldParams = m_ds->params();
    m_ds->disableControls();
    try {
        m_ds->open(sql, params);
    } catch (...) {
        // The statement that failed is not kept: the next showing reads the
        // list again with the last one that worked.
        m_ds->setSql(oldSql, oldParams);
        m_ds->enableControls();
        throw;
    }
    m_ds->enableControls();
}

void MailArchiveArea::fitColumns()
{
    UiRoutines::AutoSizeDBGrid(DBGridMSG);
}

void MailArchiveArea::OpenMsg()
{
    if (!m_ds->isActive())
        openMessages(m_ds->sql(), m_ds->params());
}

void MailArchiveArea::Tab5Show()
{
    if (!m_window->isLoggedIn())
        return;
    if (m_ds->isActive()) {
        WaitCursor wait;
        m_ds->refresh();
    } else {
        OpenMsg();
    }
    ContaMessaggi();
    {
        const QSignalBlocker quiet(MailData);
        MailData->setDate(QDate::currentDate());
    }
    fitColumns();
}

void MailArchiveArea::bOpenMsgClick()
{
    openMessages(MailQueries::allByDateSql());
    // "Tutti" lists the messages by date: a column sort chosen before gives
    // way to it, and the subject filter goes off (its text stays).
    m_ds->setSortFields({});
    m_ds->setFiltered(false);
    ContaMessaggi();
    fitColumns();
}

void MailArchiveArea::MailDataChange(const QDate& day)
{
    if (!day.isValid())
        return;
    // The day travels as two bound timestamps, never as text: no locale or
    // date format of the machine can change which messages come back.
    openMessages(MailQueries::daySql(), MailQueries::dayParams(day));
    ContaMessaggi();
    fitColumns();
}

// -- subject search -------------------------------------------------------------------

void MailArchiveArea::eCercaMailKeyUp()
{
    if (cbCercaMail->currentText() == QLatin1String("Oggetto")) {
        const QString typed = eCercaMail->text();
        const int subject = m_ds->fieldIndex(kSubject);
        m_ds->setFilter([subject, typed](const Dataset::RowRef& row) {
            QString scratch;
            return subject >= 0 && !row.isNull(subject) && row.text(subject, scratch).startsWith(typed, Qt::CaseSensitive);
        });
    }
    if (!eCercaMail->text().isEmpty()) {
        m_ds->setFiltered(true);
    } else {
        m_ds->setFiltered(false);
        if (m_ds->isActive())
            m_ds->first();
    }
    ContaMessaggi();
    fitColumns();
}

void MailArchiveArea::cbCercaMailClick()
{
    eCercaMailKeyUp();
}

void MailArchiveArea::bMailMostraTutteClick()
{
    eCercaMail->clear();
    m_ds->setFiltered(false);
    ContaMessaggi();
    fitColumns();
}

void MailArchiveArea::ContaMessaggi()
{
    int n = 0;
    if (m_ds->isActive()) {
        n = m_ds->recordCount();
        m_ds->first();
    }
    LabelNumMsg->setText(QString::number(n));
}

void MailArchiveArea::DBGridMSGTitleClick(int column)
{
    DBGridMSG->sortByTitle(column);
}

// -- recipients and text ----------------------------------------------------------------

void MailArchiveArea::showRecipients()
{
    if (!cbMostraMail->isChecked()) {
        MemoMail->clear();
        return;
    }
    const QString stored = m_ds->isActive() && m_ds->recNo() >= 0 ? m_ds->text(kRecipients) : QString();
    MemoMail->setPlainText(stored.isEmpty() ? QString() : linesOf(stored).join(QLatin1Char('\n')));
}

void MailArchiveArea::cbMostraMailClick()
{
    showRecipients();
}

void MailArchiveArea::cbMostraPlainTextClick()
{
    MemoMes->setVisible(cbMostraPlainText->isChecked());
}

// -- selection and delete ------------------------------------------------------------------

QList<int> MailArchiveArea::selectedRows() const
{
    return DBGridMSG->selectedRows();
}

void MailArchiveArea::bSelAllMailClick()
{
    if (!m_ds->isActive() || m_ds->isEmpty())
        return;
    if (selectedRows().isEmpty())
        DBGridMSG->selectAll();
    else
        DBGridMSG->clearSelection();
    m_ds->last();
}

void MailArchiveArea::bEliminaMsgClick()
{
    m_window->requireAdmin();
    // The keys of the selected messages that are shown, taken before
    // anything moves.
    const QVariantList keys = m_ds->isActive() ? m_ds->keysOf(selectedRows()) : QVariantList();
    if (keys.isEmpty()) {
        Msg::box(QStringLiteral("Seleziona almeno una riga da eliminare."),
                 QStringLiteral("FOLVA TRESK: controllo righe selezionate"), MsgFlags::Information);
        return;
    }
    if (!Msg::askDestructive(QStringLiteral("Eliminare il messaggio selezionato?"), QStringLiteral("FOLVA TRESK: richiesta di conferma")))
        return;

    std::exception_ptr failure;
    {
        WaitCursor wait;
        try {
            // All or nothing; a message deleted meanwhile elsewhere is simply
            // not there any more, which is what was asked. The archive has no
            // rules: a keyed statement, then a reload (Tdm.h, bulk writes).
            MailStore(*m_dm).deleteMessages(keys);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            m_ds->refresh();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    bMailMostraTutteClick();
    DBGridMSG->clearSelection();
    ContaMessaggi();
    if (failure)
        std::rethrow_exception(failure);
}

// -- session ------------------------------------------------------------------------------------

void MailArchiveArea::endSession()
{
    // The list stays closed until the tab is shown again; the statement it
    // last used is kept for that showing.
    DBGridMSG->clearSelection();
    LabelNumMsg->setText(QStringLiteral("..."));
}
