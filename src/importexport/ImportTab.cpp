/*
 * Holds the tab where a spreadsheet, CSV or text file is previewed and then imported into, or
 * matched against, the member records. build creates the widgets once; loading runs
 * bSelezionaFileClick, loadFile, PreviewFile::load and showTable into the PreviewModel, while
 * m_kind remembers what kind of table was read. Header clicks reach GridMouseUp through
 * eventFilter and sort the model. The command button opens a menu whose choice reaches
 * ImportaDaDbNazionale or AggiornaDaDbNazionale, which check rights, layout and confirmation
 * before runCommand drives a NationalImport with a MemoProgress; each failed check throws Abort,
 * and the entry points run under Guard.
 */
#include "importexport/ImportTab.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "importexport/NationalFile.h"
#include "importexport/MemoProgress.h"
#include "importexport/NationalImport.h"
#include "importexport/PreviewModel.h"
#include "ui/FormRoutines.h"
#include "members/MemberQueries.h"
#include "members/MemberList.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/ValueMenu.h"
#include "ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCheckTitle = QStringLiteral("FOLVA TRESK: verifica dati");
const QString kConfirmTitle = QStringLiteral("FOLVA TRESK: richiesta di conferma");

// A bold label with its own text colour, object name and tooltip, used for the counters in the
// caption bars.
QLabel* label(const char* name, const QString& text, const QString& hint, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A caption bar over one side of the splitter.
QWidget* captionBar(QWidget* parent, QLabel* caption, const QList<QLabel*>& right)
{
    // Filled with the palette's Midlight colour so the caption stands apart from the grid and memo
    // below it.
    auto* bar = new QFrame(parent);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Midlight));
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(caption);
    row->addStretch();
    for (QLabel* l : right)
        row->addWidget(l);
    return bar;
}

} // namespace

ImportTab::ImportTab(Shell* window, Tdm* module, MemberList* members, QWidget* parent)
    : QWidget(parent), m_window(window), m_dm(module), m_members(members)
{
    setObjectName(QStringLiteral("PanelImportazione"));
    // build must come first: reset writes to MemoAggiorna and the labels, which are null until
    // build creates them.
    build();
    reset();
}

void ImportTab::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bSelezionaFile = new QPushButton(QStringLiteral("Seleziona file..."), this);
    bSelezionaFile->setObjectName(QStringLiteral("bSelezionaFile"));
    bSelezionaFile->setToolTip(QStringLiteral("Seleziona il file XLS, XLSX o CSV da cui importare o aggiornare i dati; o "
                                              "file txt creati dal resoconto invio e-mail"));
    bGestioneGrid = new QToolButton(this);
    bGestioneGrid->setObjectName(QStringLiteral("bGestioneGrid"));
    bGestioneGrid->setText(QStringLiteral("Importa/Aggiorna dal database nazionale..."));
    bGestioneGrid->setToolTip(QStringLiteral("Seleziona il comando che vuoi utilizzare"));
    bGestioneGrid->setEnabled(false);
    bar->addWidget(bSelezionaFile);
    bar->addWidget(bGestioneGrid);
    bar->addStretch();
    layout->addLayout(bar);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    // The same note lines reappear in checkNationalLayout's message, which reads entries 1 and 2
    // of the list.
    Memo1->setPlainText(NationalFile::noteLines().join(QLatin1Char('\n')));
    QPalette yellow = Memo1->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 0));
    Memo1->setPalette(yellow);
    // Room for five text lines plus both frame edges and 8 pixels: with line spacing 15 and frame
    // width 1 that is 75 + 2 + 8 = 85.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 5 + 2 * Memo1->frameWidth() + 8);
    layout->addWidget(Memo1);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter1"));
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);

    auto* left = new QWidget(Splitter);
    left->setMinimumWidth(UiRoutines::designWidth(this, 200));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    LabelRowCount = label("LabelRowCount", QStringLiteral("0"), QStringLiteral("Numero di righe da verificare"), Qt::blue, left);
    LabelCurRow = label("LabelCurRow", QStringLiteral("0"), QStringLiteral("Numero della riga iscritti in lettura"), Qt::red, left);
    auto* gridCaption = new QLabel(QStringLiteral(" Tabella con l'anteprima dati da importare/aggiornare"), left);
    gridCaption->setObjectName(QStringLiteral("PanelGrid"));
    leftLayout->addWidget(captionBar(left, gridCaption, {LabelRowCount, LabelCurRow}));

    Grid = new QTableView(left);
    // Parented to the view, so the model is deleted with the grid.
    m_model = new PreviewModel(Grid);
    Grid->setModel(m_model);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setToolTip(QStringLiteral("Tabella con i dati importabili"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setTabKeyNavigation(false);
    Grid->setSortingEnabled(false);
    Grid->setWordWrap(false);
    Grid->verticalHeader()->hide();
    // Measured before the smaller font is set, so rows keep the height of the original font plus
    // 4.
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    QFont small = Grid->font();
    // One point smaller, but never below 6: 9 becomes 8, 6.5 becomes 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    Grid->setFont(small);
    QHeaderView* header = Grid->horizontalHeader();
    QFont bold = small;
    bold.setBold(true);
    header->setFont(bold);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Built-in header clicks are off; sorting comes instead from the viewport filter installed
    // below, which feeds eventFilter.
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultSectionSize(UiRoutines::designWidth(this, 64));
    header->viewport()->installEventFilter(this);
    leftLayout->addWidget(Grid, 1);

    auto* right = new QWidget(Splitter);
    right->setMinimumWidth(UiRoutines::designWidth(this, 100));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    PanelAggiornamento = new QLabel(QStringLiteral(" Dati trattati"), right);
    PanelAggiornamento->setObjectName(QStringLiteral("PanelAggiornamento"));
    LabelMemoCount = label("LabelMemoCount", QStringLiteral("..."), QStringLiteral("Numero di dati trattati dalla procedura eseguita"),
                           QColor(0, 128, 0), right);
    rightLayout->addWidget(captionBar(right, PanelAggiornamento, {LabelMemoCount}));
    MemoAggiorna = new QPlainTextEdit(right);
    MemoAggiorna->setObjectName(QStringLiteral("MemoAggiorna"));
    MemoAggiorna->setToolTip(QStringLiteral("Elenco iscritti importati o aggiornati"));
    MemoAggiorna->setReadOnly(true);
    MemoAggiorna->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoAggiorna->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoAggiorna->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rightLayout->addWidget(MemoAggiorna, 1);
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);

    connect(bSelezionaFile, &QPushButton::clicked, this, Guard::wrap([this] { bSelezionaFileClick(); }));
    UiRoutines::bindSplitButton(bGestioneGrid, [this] { bGestioneGridImportazione(); }, this);
}

void ImportTab::reset()
{
    // Leaves the grid, LabelRowCount and bGestioneGrid untouched.
    MemoAggiorna->clear();
    LabelCurRow->setText(QStringLiteral("0"));
    LabelMemoCount->setText(QStringLiteral("..."));
}

int ImportTab::dataRowCount() const
{
    return m_model->rowCount();
}

QList<QStringList> ImportTab::dataRows() const
{
    return m_model->rows();
}

// -- loading -----------------------------------------------------------------------

void ImportTab::bSelezionaFileClick()
{
    const QString path = Msg::openFile(QStringLiteral("Carica i dati in tabella dai file supportati."), PreviewFile::dialogFilter());
    // Whatever happens, a grid with data rows makes the commands available.
    struct Enable {
        ImportTab* tab;
        ~Enable()
        {
            if (tab->dataRowCount() > 0)
                tab->bGestioneGrid->setEnabled(true);
        }
    } enable{this};
    // An empty path loads nothing; the row counter below is still refreshed from the grid.
    if (!path.isEmpty())
        loadFile(path);
    LabelRowCount->setText(QString::number(dataRowCount()));
    LabelCurRow->repaint();
}

void ImportTab::loadFile(const QString& path)
{
    // The file is read by what it holds, whatever its name; a file that
    // cannot be read, or lies beyond the bounds, leaves the preview as it was.
    PreviewTable table;
    // Only Unsupported is handled here; any other error from the load escapes to the caller's
    // Guard before anything on the tab has changed. The wait cursor ends with this block, before
    // any message appears.
    try {
        WaitCursor wait;
        table = PreviewFile::load(path);
    } catch (const PreviewFile::Unsupported&) {
        Msg::box(QStringLiteral("Il file scelto non è tra quelli supportati: scegli un file XLS, XLSX, CSV o TXT."),
                 kCheckTitle, MsgFlags::Error);
        throw Abort();
    }
    // The labels and memo are cleared only after a successful read; LabelRowCount is set again by
    // bSelezionaFileClick.
    MemoAggiorna->clear();
    LabelCurRow->setText(QStringLiteral("0"));
    LabelRowCount->setText(QStringLiteral("0"));
    LabelMemoCount->setText(QStringLiteral("..."));
    // Cells the reader could not give are named in the memo.
    if (!table.notes.isEmpty())
        MemoAggiorna->setPlainText(table.notes.join(QLatin1Char('\n')));
    // Read before the move, after which the table's contents are no longer to be relied on.
    m_kind = table.kind;
    showTable(std::move(table));
}

void ImportTab::showTable(PreviewTable table)
{
    WaitCursor wait;
    Grid->clearSelection();
    m_model->setTable(std::move(table));
    // Called with -1 rather than a column index, the same call GridMouseUp makes after sorting by
    // a column.
    UiRoutines::showSortIndicator(Grid, -1);
    UiRoutines::AutoSizeDBGrid(Grid);
}

// -- header sort ---------------------------------------------------------------------

bool ImportTab::eventFilter(QObject* watched, QEvent* event)
{
    // A press is remembered and the release compared with it; afterwards the press goes back to
    // (-1, -1), whose negative y lies outside the header, so a release with no recorded press
    // never sorts.
    if (watched == Grid->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPress = static_cast<QMouseEvent*>(event)->position().toPoint();
        else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            Guard::run([&] { GridMouseUp(at, m_headerPress); });
            m_headerPress = QPoint(-1, -1);
        }
    }
    // The event is always passed on, so the header still handles resizing and the rest itself.
    return QWidget::eventFilter(watched, event);
}

void ImportTab::GridMouseUp(const QPoint& pos, const QPoint& pressedAt)
{
    QHeaderView* header = Grid->horizontalHeader();
    // The column whose cell lies strictly around the pointer; the edges, where
    // a drag resizes a column, belong to none.
    const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    // Example: section 2 at viewport x 100, 64 wide, with a grip of 4: right is 163 and only x
    // from 105 to 158 counts as that column.
    auto columnAt = [&](const QPoint& p) {
        if (p.y() < 0 || p.y() >= header->height())
            return -1;
        const int c = header->logicalIndexAt(p.x());
        if (c < 0)
            return -1;
        const int left = header->sectionViewportPosition(c);
        const int right = left + header->sectionSize(c) - 1;
        return p.x() > left + grip && p.x() < right - grip ? c : -1;
    };
    const int column = columnAt(pos);
    // Press and release must both fall inside the same column, so a resize drag from an edge, or a
    // drag across columns, sorts nothing.
    if (column < 0 || columnAt(pressedAt) != column)
        return;
    WaitCursor wait;
    m_model->sortBy(column);
    UiRoutines::showSortIndicator(Grid, column);
}

// -- commands --------------------------------------------------------------------------

void ImportTab::bGestioneGridImportazione()
{
    // Fewer than 2 data rows is refused; the handler checks again since it is public and may be
    // reached without this menu.
    if (dataRowCount() < 2) {
        Msg::box(QStringLiteral("Seleziona il file XLS o CSV da cui importare i dati."), kCheckTitle, MsgFlags::Error);
        throw Abort();
    }
    ValueMenu* menu = m_window->menuKeeper()->newMenu(m_window->tab(7));
    menu->addValue(QStringLiteral("IMPORTA i dati dei nuovi iscritti"), 0, style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    menu->addValue(QStringLiteral("AGGIORNA i dati degli iscritti"), 1, style()->standardIcon(QStyle::SP_BrowserReload));
    // The choice runs later from the menu, outside the button's own guard, so it is wrapped in
    // Guard::run for the Abort it may throw.
    menu->setHandler([this](const QVariant& tag) { Guard::run([&] { OnClickGestioneGridImportazioneHandler(tag.toInt()); }); });
    menu->popupBelow(bGestioneGrid);
}

void ImportTab::OnClickGestioneGridImportazioneHandler(int tag)
{
    if (dataRowCount() < 2) {
        Msg::box(QStringLiteral("Apri il file XLS o CSV da cui importare i dati."), kCheckTitle, MsgFlags::Error);
        throw Abort();
    }
    MemoAggiorna->clear();
    // Any tag other than 0 or 1 does nothing beyond clearing the memo.
    if (tag == 0)
        ImportaDaDbNazionale();
    else if (tag == 1)
        AggiornaDaDbNazionale();
}

void ImportTab::checkNationalLayout() const
{
    // Before any load m_kind is empty, which compares unequal to SendingReport, so only the column
    // count decides.
    if (m_kind != PreviewTable::Kind::SendingReport && m_model->columnCount() >= NationalFile::kColumns)
        return;
    const QStringList note = NationalFile::noteLines();
    Msg::box(QStringLiteral("La tabella non contiene un'esportazione del database nazionale: servono almeno %1 colonne, "
                            "in questo ordine:\n\r%2\n\r%3")
                 .arg(NationalFile::kColumns)
                 .arg(note.at(1), note.at(2)),
             kCheckTitle, MsgFlags::Error);
    throw Abort();
}

// The inner scope destroys progress and engine before afterwards runs on success; on failure
// afterwards runs inside the catch, its own exception is swallowed and the command's exception is
// rethrown.
void ImportTab::runCommand(const std::function<void(NationalImport&)>& command, const std::function<void()>& afterwards)
{
    {
        MemoProgress progress(LabelCurRow, MemoAggiorna, LabelMemoCount);
        NationalImport engine(*m_dm, progress);
        try {
            command(engine);
        } catch (...) {
            progress.finish();
            // The error the user hears about is the run's, not this one's.
            try {
                afterwards();
            } catch (...) {
            }
            throw;
        }
        progress.finish();
    }
    afterwards();
}

void ImportTab::ImportaDaDbNazionale()
{
    m_window->requireAdmin();
    checkNationalLayout();
    if (!Msg::ask(QStringLiteral("Procedere con l'importazione dei nuovi iscritti?\n\r\n\r"
                                 "N.B. I dati degli iscritti già inseriti NON saranno MODIFICATI."),
                  kConfirmTitle, MsgFlags::Question))
        throw Abort();
    MemoAggiorna->clear();
    // Copied before the run; the command lambda captures it by reference and it outlives
    // runCommand.
    const QList<QStringList> rows = dataRows();
    // For the import the counter shows preview rows; the update shows the member record count
    // instead.
    LabelRowCount->setText(QString::number(rows.size()));
    PanelAggiornamento->setText(QStringLiteral("Iscritti inseriti"));
    runCommand([&](NationalImport& engine) { engine.importMembers(rows); },
               [this] {
                   // The standard list again, with the new members; a search
                   // filter in force stays in force.
                   if (m_members && m_dm->isConnected()) {
                       m_members->openMembers(MemberQueries::kDefaultSql, {}, false);
                       m_members->ContaIscritti();
                   }
               });
}

void ImportTab::AggiornaDaDbNazionale()
{
    m_window->requireAdmin();
    checkNationalLayout();
    if (!Msg::askDestructive(QStringLiteral("Procedere con l'aggiornamento dati degli iscritti già registrati?\n\r\n\r"
                                 "N.B. Saranno aggiornati quei dati, che possono cambiare nel tempo, degli iscritti con lo "
                                 "stesso CF."),
                  kConfirmTitle, MsgFlags::Question))
        throw Abort();
    MemoAggiorna->clear();
    PanelAggiornamento->setText(QStringLiteral("Iscritti aggiornati"));
    // The members in scope: the standard list under the search filter in force.
    MemberList* members = m_members;
    // With a member list the records are reopened through it, so the list's own state follows;
    // without one the ISC dataset is opened directly.
    if (members)
        members->openMembers(MemberQueries::kDefaultSql, {}, false);
    else
        m_dm->ISC->open(MemberQueries::kDefaultSql);
    LabelRowCount->setText(QString::number(m_dm->ISC->recordCount()));
    const QList<QStringList> rows = dataRows();
    runCommand([&](NationalImport& engine) { engine.updateMembers(rows); },
               [this, members] {
                   // Read again once, to show what is stored now, and
                   // counted again, on the first member.
                   if (m_dm->ISC->isActive() && m_dm->isConnected())
                       m_dm->ISC->refresh();
                   if (members)
                       members->ContaIscritti();
                   else if (m_dm->ISC->isActive())
                       m_dm->ISC->first();
               });
}
