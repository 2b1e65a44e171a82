/*
 * A modal editor for a report template that keeps three views of one ReportDesignDocument in step:
 * the drawing, the XML text with its structure tree, and the properties panel, beside a list of
 * fields and variables to insert. Every edit from the drawing, the panel or a field insertion
 * arrives as a whole edited template in applyEdit, which hands it to the document; the document's
 * changed signal then reaches documentChanged, which refreshes every page from the document. Text
 * typed in the XML editor is held as pending (m_editorDirty) and reaches the document only through
 * commitXml: after 1.2 s without typing, on going back to the drawing, or at the start of most
 * commands, so they never act on stale text. New, close and reject pass through settleChanges,
 * which asks before unsaved changes are dropped.
 */
#include "reports/ReportDesignerDialog.h"

#include "data/Errors.h"
#include "data/ValueFormat.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportDesignDocument.h"
#include "reports/ReportDesignView.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportPropertiesPanel.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Item data roles: the structure tree stores each row's source line and column under the first
// two, and the field list stores the text a field inserts under the third.
constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kReferenceRole = Qt::UserRole + 2;
const QString kTitle = QStringLiteral("FOLVA TRESK: modifica report");
const QString kNewName = QStringLiteral("Nuovo report");

// Formats a millimetre value for the captions with format 'g' and precision 6 as
// ValueFormat::number takes them.
QString mm(double v)
{
    return ValueFormat::number(v, 'g', 6);
}

// One line of caption per object in the structure tree; a text object's text is cut to its first
// 60 characters.
QString describe(const ReportObject& o)
{
    switch (o.kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Testo \"%1\"").arg(o.text.left(60));
    case ReportObject::Kind::Line:
        return QStringLiteral("Linea (%1; %2) - (%3; %4)").arg(mm(o.x), mm(o.y), mm(o.x2), mm(o.y2));
    case ReportObject::Kind::Picture:
        return o.file.isEmpty() ? QStringLiteral("Immagine incorporata") : QStringLiteral("Immagine \"%1\"").arg(o.file);
    }
    // Reached only for a kind value the switch does not list.
    return {};
}

// Unknown codes fall back to the code itself, so a dataset missing from the table still gets a
// readable row.
QString datasetCaption(const QString& ds)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ISC"), QStringLiteral("Iscritti")},
        {QStringLiteral("SCU"), QStringLiteral("Scuole")},
        {QStringLiteral("CLA"), QStringLiteral("Classi di concorso")},
        {QStringLiteral("POLL"), QStringLiteral("Sondaggi")},
        {QStringLiteral("POLLRIS"), QStringLiteral("Risposte del sondaggio")},
        {QStringLiteral("POLLUSER"), QStringLiteral("Votanti del sondaggio")},
        {QStringLiteral("POLLLOG"), QStringLiteral("Accessi al sondaggio")},
        {QStringLiteral("POLLVOTI"), QStringLiteral("Voti del sondaggio")},
        {QStringLiteral("MSG"), QStringLiteral("Archivio e-mail")},
    };
    return captions.value(ds, ds);
}

// The dataset list hands a dragged field over as its reference.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // The drag carries the reference of the first item only; group rows (Variabili and the dataset
    // rows) have no reference, so returning nullptr means no drag starts from them.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.isEmpty())
            return nullptr;
        const QString ref = items.first()->data(0, kReferenceRole).toString();
        if (ref.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setText(ref);
        return data;
    }
};

} // namespace

// Order matters: the widgets must exist before fillFields and before the document is loaded, and
// documentChanged is called directly afterwards so every page is filled whether or not open or
// startNew emitted changed.
ReportDesignerDialog::ReportDesignerDialog(const QString& path, const ReportUi& ui, QWidget* parent,
                                           const ReportDataRegistry* data)
    : QDialog(parent), m_initialPath(path), m_ui(ui), m_data(data)
{
    setObjectName(QStringLiteral("ReportDesignerDialog"));
    setModal(true);
    m_doc = new ReportDesignDocument(this);
    build();
    fillFields();
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportDesignerDialog::documentChanged);

    if (path.isEmpty()) {
        // No path: a new template on the ISC dataset named kNewName, with the current directory as
        // its folder.
        m_doc->startNew(ReportDesignEdit::newTemplate(QStringLiteral("ISC"), kNewName), QDir::currentPath());
    } else {
        // The fallback is a new ISC template named after the file, e.g. "elenco" for a path ending
        // in elenco.fqr; what open does with it is up to the document.
        ReportTemplate fallback = ReportDesignEdit::newTemplate(QStringLiteral("ISC"), QFileInfo(path).completeBaseName());
        m_doc->open(path, fallback);
    }
    documentChanged();
    // check() puts the error in the message line and moves the XML editor to the error's position.
    if (!m_doc->isValid())
        check(); // the reason, on the XML page
    else
        m_message->setText(QStringLiteral("Fai doppio clic su un campo (o trascinalo sul foglio) per aggiungerlo alla "
                                          "banda scelta; trascina i riquadri per spostarli, le maniglie per ridimensionarli."));
    resize(1360, 860);
}

void ReportDesignerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fitting waits for the first show so the view has its laid-out width; later shows keep
    // whatever zoom the user has chosen.
    if (!m_fitted) { // the whole width of the sheet at first sight
        m_fitted = true;
        m_view->fitWidth();
    }
}

ReportDesignerDialog::~ReportDesignerDialog() = default;

void ReportDesignerDialog::build()
{
    // -- the dataset list
    m_fields = new FieldTree(this);
    m_fields->setObjectName(QStringLiteral("treeFields"));
    m_fields->setColumnCount(2);
    m_fields->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Descrizione")});
    m_fields->setDragEnabled(true);
    // The list is only a drag source; drops happen on the drawing, which reports them through
    // textDropped.
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_fields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_fields->setToolTip(QStringLiteral("Doppio clic o Invio: aggiunge il campo alla banda scelta. "
                                        "Si può anche trascinare il campo sul foglio."));
    auto* fieldsLabel = new QLabel(QStringLiteral("Ca&mpi e variabili:"), this);
    fieldsLabel->setBuddy(m_fields);
    m_bandChoice = new QComboBox(this);
    m_bandChoice->setObjectName(QStringLiteral("cbBandaCampi"));
    auto* bandLabel = new QLabel(QStringLiteral("Aggiungi nella &banda:"), this);
    bandLabel->setBuddy(m_bandChoice);
    auto* insert = new QPushButton(QStringLiteral("&Inserisci campo"), this);
    insert->setObjectName(QStringLiteral("bInserisci"));
    insert->setAutoDefault(false);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(fieldsLabel);
    leftLayout->addWidget(m_fields, 1);
    leftLayout->addWidget(bandLabel);
    leftLayout->addWidget(m_bandChoice);
    leftLayout->addWidget(insert);

    // -- the drawing
    m_view = new ReportDesignView(this);

    // -- the XML page
    m_structure = new QTreeWidget(this);
    m_structure->setObjectName(QStringLiteral("treeStructure"));
    m_structure->setHeaderLabel(QStringLiteral("Struttura del modello"));
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("editSource"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops two spaces wide in the editor's fixed font.
    m_editor->setTabStopDistance(m_editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    auto* xmlPage = new QSplitter(Qt::Horizontal, this);
    xmlPage->addWidget(m_structure);
    xmlPage->addWidget(m_editor);
    xmlPage->setStretchFactor(1, 1);
    xmlPage->setSizes({300, 700});

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPagine"));
    m_pages->addTab(m_view, QStringLiteral("&Disegno"));
    m_pages->addTab(xmlPage, QStringLiteral("&XML"));

    // -- the properties
    m_properties = new ReportPropertiesPanel(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_properties);
    scroll->setWidgetResizable(true);
    // The properties panel keeps at least its own preferred width plus 24 pixels.
    scroll->setMinimumWidth(m_properties->sizeHint().width() + 24);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(m_pages);
    split->addWidget(scroll);
    split->setStretchFactor(1, 1);
    // Initial widths of list, pages and properties; the stretch factor gives any extra width to
    // the pages.
    split->setSizes({260, 800, 300});

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblVerifica"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* verify = new QPushButton(QStringLiteral("&Verifica"), this);
    verify->setObjectName(QStringLiteral("bVerifica"));
    auto* saveButton = new QPushButton(QStringLiteral("&Salva"), this);
    saveButton->setObjectName(QStringLiteral("bSalva"));
    auto* close = new QPushButton(QStringLiteral("&Chiudi"), this);
    close->setObjectName(QStringLiteral("bChiudi"));
    // No button becomes the dialog's default, so Return used elsewhere, such as activating a field
    // in the list, does not also press Verifica or Salva.
    for (QPushButton* b : {verify, saveButton, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(verify);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("barraDesigner"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // As the layout's menu bar the toolbar sits above the splitter across the whole width.
    layout->setMenuBar(toolbar);
    layout->addWidget(split, 1);
    layout->addWidget(m_message);
    layout->addLayout(buttons);

    // -- actions
    auto action = [&](const QString& text, const char* name, const QKeySequence& key, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')), key.toString(QKeySequence::NativeText)));
        }
        connect(a, &QAction::triggered, this, slot);
        toolbar->addAction(a);
        addAction(a);
        return a;
    };
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("menuNuovo"));
    // One entry per dataset, e.g. "Iscritti (ISC)"; choosing it calls startNew with that dataset.
    for (const QString& ds : ReportDataRegistry::datasetNames()) {
        QAction* a = newMenu->addAction(QStringLiteral("%1 (%2)").arg(datasetCaption(ds), ds));
        a->setData(ds);
        connect(a, &QAction::triggered, this, [this, ds] { startNew(ds); });
    }
    auto* newButton = new QToolButton(this);
    newButton->setObjectName(QStringLiteral("bNuovo"));
    newButton->setText(QStringLiteral("&Nuovo modello"));
    newButton->setToolTip(QStringLiteral("Nuovo modello su un elenco: A4 verticale, margini di 10 mm"));
    newButton->setMenu(newMenu);
    newButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(newButton);
    action(QStringLiteral("Salva"), "aSalva", QKeySequence::Save, [this] { save(); });
    action(QStringLiteral("Salva con &nome..."), "aSalvaConNome", QKeySequence(QStringLiteral("Ctrl+Shift+S")), [this] { saveAs(); });
    toolbar->addSeparator();
    // Pending XML typing is committed first so it becomes its own undo step; otherwise undo would
    // work on the older state and the typing would be committed later over it.
    QAction* undo = action(QStringLiteral("Annulla"), "aAnnulla", QKeySequence::Undo, [this] {
        commitXml();
        m_doc->undoStack()->undo();
    });
    QAction* redo = action(QStringLiteral("Ripeti"), "aRipeti", QKeySequence(QStringLiteral("Ctrl+Y")), [this] {
        commitXml();
        m_doc->undoStack()->redo();
    });
    // Ctrl+Y is put first, followed by the platform's redo bindings; setShortcuts replaces the
    // single key set by action(), and the tooltip still shows Ctrl+Y.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(QStringLiteral("Ctrl+Y"))))
        redoKeys.prepend(QKeySequence(QStringLiteral("Ctrl+Y")));
    redo->setShortcuts(redoKeys);
    connect(m_doc->undoStack(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_doc->undoStack(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // Both start disabled because the undo stack's signals only fire when the state changes.
    undo->setEnabled(false);
    redo->setEnabled(false);
    toolbar->addSeparator();
    // These three get no shortcut here, so Ctrl+C, Ctrl+V and Del in the field list or the XML
    // editor keep their usual meaning.
    action(QStringLiteral("Copia"), "aCopia", {}, [this] { m_view->copySelection(); })->setToolTip(QStringLiteral("Copia i riquadri scelti (Ctrl+C sul foglio)"));
    action(QStringLiteral("Incolla"), "aIncolla", {}, [this] { m_view->paste(); })->setToolTip(QStringLiteral("Incolla nella banda scelta (Ctrl+V sul foglio)"));
    action(QStringLiteral("Elimina"), "aElimina", {}, [this] { m_view->deleteSelection(); })->setToolTip(QStringLiteral("Elimina i riquadri scelti (Canc sul foglio)"));
    toolbar->addSeparator();
    // Each step multiplies or divides by 1.25: 1.0 becomes 1.25, then 1.5625.
    action(QStringLiteral("Ingrandisci"), "aZoomPiu", QKeySequence::ZoomIn, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    action(QStringLiteral("Riduci"), "aZoomMeno", QKeySequence::ZoomOut, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    action(QStringLiteral("Zoom 100%"), "aZoom100", QKeySequence(QStringLiteral("Ctrl+0")), [this] { m_view->setZoom(1.0); });
    action(QStringLiteral("Adatta"), "aAdatta", QKeySequence(QStringLiteral("Ctrl+9")), [this] { m_view->fitWidth(); })
        ->setToolTip(QStringLiteral("Tutta la larghezza del foglio (Ctrl+9)"));
    toolbar->addSeparator();
    QAction* previewAction = action(QStringLiteral("Anteprima"), "aAnteprima", QKeySequence(Qt::Key_F5), [this] { preview(); });
    // Without a data registry there is nothing to lay the template out with; preview() also
    // returns early then.
    previewAction->setEnabled(m_data != nullptr);

    // Single shot and restarted on every keystroke, so the XML text is committed 1.2 s after the
    // last one.
    m_xmlIdle = new QTimer(this);
    m_xmlIdle->setSingleShot(true);
    m_xmlIdle->setInterval(1200);
    connect(m_xmlIdle, &QTimer::timeout, this, [this] { commitXml(); });

    // -- wiring
    auto insertCurrent = [this] {
        QTreeWidgetItem* item = m_fields->currentItem();
        const QString ref = item ? item->data(0, kReferenceRole).toString() : QString();
        if (ref.isEmpty())
            return;
        if (m_pages->currentIndex() == 1)
            insertAtCursor(ref);
        else
            insertField(ref);
    };
    connect(insert, &QPushButton::clicked, this, insertCurrent);
    // itemActivated covers double click and Return on a row.
    connect(m_fields, &QTreeWidget::itemActivated, this, insertCurrent);
    connect(verify, &QPushButton::clicked, this, [this] { check(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_structure, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The page row carries no location, so it reads as 0 and a click on it does not move the
        // cursor.
        const int line = item->data(0, kLineRole).toInt();
        if (line > 0)
            goToLine(line, item->data(0, kColumnRole).toInt());
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // documentChanged rewrites the editor with m_syncing set; without this guard that rewrite
        // would count as the user's typing.
        if (m_syncing)
            return;
        m_editorDirty = true;
        m_xmlIdle->start();
        updateTitle();
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        // Back on the drawing, pending typing is committed so the drawing shows it.
        if (page == 0)
            commitXml();
    });
    // The drawing and the properties panel both report edits as a whole template, applied the same
    // way.
    connect(m_view, &ReportDesignView::edited, this, &ReportDesignerDialog::applyEdit);
    connect(m_properties, &ReportPropertiesPanel::edited, this, &ReportDesignerDialog::applyEdit);
    // A click can change both the selection and the current band, so the panel and the band choice
    // are refreshed together.
    connect(m_view, &ReportDesignView::selectionChanged, this, [this] {
        m_properties->showState(m_doc->reportTemplate(), m_view->selection(), m_view->currentBand());
        fillBandChoice();
    });
    connect(m_view, &ReportDesignView::textDropped, this, [this](const QString& text, const ReportBandRef& band, QPointF at) {
        // The field goes into the band it was dropped on, at the drop point, and the new object
        // becomes the selection.
        ReportTemplate t = m_doc->reportTemplate();
        const ReportObjectRef ref = ReportDesignEdit::insertText(t, band, text, at);
        applyEdit(t, QStringLiteral("Inserisci campo"), {});
        m_view->setSelection({ref});
    });
    connect(m_bandChoice, &QComboBox::activated, this, [this](int i) {
        // The item data is the [kind, index] list fillBandChoice stores.
        const QVariantList v = m_bandChoice->itemData(i).toList();
        if (v.size() == 2)
            m_view->setCurrentBand({ReportBandKind(v[0].toInt()), v[1].toInt()});
    });

    setTabOrder(m_fields, m_bandChoice);
    setTabOrder(m_bandChoice, insert);
    setTabOrder(insert, m_pages);
    setTabOrder(m_pages, m_view);
    setTabOrder(m_view, m_properties);
}

void ReportDesignerDialog::fillFields()
{
    // First a "Variabili" group whose rows insert their own bracketed name, then one group per
    // dataset.
    auto* vars = new QTreeWidgetItem(m_fields, {QStringLiteral("Variabili"), QStringLiteral("pagina, data, righe...")});
    const std::pair<const char*, const char*> variables[] = {
        {"[Page]", "numero di pagina"},      {"[TotalPages]", "numero di pagine"},
        {"[Date]", "data di stampa"},        {"[Time]", "ora di stampa"},
        {"[Line]", "numero di riga (dati)"}, {"[Count]", "righe del dataset (dati)"},
    };
    for (const auto& [ref, what] : variables) {
        auto* item = new QTreeWidgetItem(vars, {QString::fromLatin1(ref), QString::fromUtf8(what)});
        item->setData(0, kReferenceRole, QString::fromLatin1(ref));
    }
    for (const QString& ds : ReportDataRegistry::datasetNames()) {
        auto* top = new QTreeWidgetItem(m_fields, {ds, datasetCaption(ds)});
        for (const QString& field : ReportDataRegistry::fieldsOf(ds)) {
            auto* item = new QTreeWidgetItem(top, {field, ReportDesignEdit::fieldCaption(ds, field)});
            // A field's reference names its dataset and the field in quotes, e.g. [ISC."Cognome"]
            // for a field Cognome of ISC.
            item->setData(0, kReferenceRole, QStringLiteral("[%1.\"%2\"]").arg(ds, field));
        }
    }
}

// ---------------------------------------------------------------------------
// Keeping the pages in step

void ReportDesignerDialog::documentChanged()
{
    // Set for the whole refresh so the editor's textChanged is not taken as the user's typing.
    m_syncing = true;
    const ReportTemplate& t = m_doc->reportTemplate();
    m_view->setTemplate(t);
    // While the text is invalid the view shows the document's template with the parse error under
    // the banner.
    m_view->setBanner(m_doc->isValid() ? QString()
                                       : QStringLiteral("Il testo del modello contiene un errore, il disegno mostra l'ultima "
                                                        "versione corretta. Correggilo nella pagina XML:\n")
                                             + m_doc->error());
    // The panel is disabled while the text has an error, since the drawing then shows an older
    // template.
    m_properties->setEnabled(m_doc->isValid());
    m_properties->showState(t, m_view->selection(), m_view->currentBand());
    // Uncommitted typing is never overwritten; otherwise the cursor keeps its position, clamped to
    // characterCount() - 1, the last valid position, when the new text is shorter.
    if (!m_editorDirty && m_editor->toPlainText() != m_doc->text()) {
        const int position = m_editor->textCursor().position();
        m_editor->setPlainText(m_doc->text());
        QTextCursor c = m_editor->textCursor();
        c.setPosition(qMin(position, m_editor->document()->characterCount() - 1));
        m_editor->setTextCursor(c);
    }
    // The structure tree is rebuilt only from valid text, so its line numbers stay those of the
    // last good parse.
    if (m_doc->isValid())
        fillStructure(t);
    fillBandChoice();
    // Expand the datasets the template prints.
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_fields->topLevelItem(i);
        for (const ReportDataBand& d : t.dataBands)
            if (item->text(0) == d.dataset)
                item->setExpanded(true);
    }
    updateTitle();
    m_syncing = false;
}

// Rebuilt from the template's bands; the view's current band is selected when found, and otherwise
// the combo stays on its first item.
void ReportDesignerDialog::fillBandChoice()
{
    const ReportTemplate& t = m_doc->reportTemplate();
    m_bandChoice->clear();
    const ReportBandRef current = m_view->currentBand();
    for (const ReportBandRef& ref : ReportDesignEdit::bands(t)) {
        m_bandChoice->addItem(ReportDesignEdit::bandName(t, ref), QVariantList{int(ref.kind), ref.data});
        if (ref == current)
            m_bandChoice->setCurrentIndex(m_bandChoice->count() - 1);
    }
}

void ReportDesignerDialog::commitXml()
{
    // The timer is stopped even when nothing is pending, so an already queued commit cannot fire
    // later.
    m_xmlIdle->stop();
    if (!m_editorDirty)
        return;
    // Cleared before setText so the documentChanged that setText may cause sees the editor as
    // committed.
    m_editorDirty = false;
    m_doc->setText(m_editor->toPlainText());
}

void ReportDesignerDialog::applyEdit(const ReportTemplate& t, const QString& what, const QString& mergeKey)
{
    // Pending typing goes in first so it is not lost under the incoming edit.
    commitXml();
    if (m_doc->apply(t, what, mergeKey)) {
        m_properties->setTextRefused(false);
        return;
    }
    // Refused (a reference to an unknown field, say): the drawing stays as
    // it was and the text typed stays in its box, marked.
    m_message->setText(QStringLiteral("Modifica non applicata: ") + m_doc->lastRefusal());
    m_properties->setTextRefused(true);
    // The view may already show its own edited copy, so it is put back to the document's template.
    m_view->setTemplate(m_doc->reportTemplate());
}

void ReportDesignerDialog::updateTitle()
{
    // The star also shows for typing not yet committed, e.g. "Modifica report - elenco *".
    const bool modified = m_doc->isModified() || m_editorDirty;
    setWindowTitle(QStringLiteral("Modifica report - %1%2").arg(m_doc->displayName(), modified ? QStringLiteral(" *") : QString()));
}

void ReportDesignerDialog::showDrawing()
{
    m_pages->setCurrentIndex(0);
}

void ReportDesignerDialog::showXml()
{
    m_pages->setCurrentIndex(1);
}

// ---------------------------------------------------------------------------
// Commands

QString ReportDesignerDialog::sourceText() const
{
    // Uncommitted editor text takes precedence over the document's.
    return m_editorDirty ? m_editor->toPlainText() : m_doc->text();
}

void ReportDesignerDialog::setSourceText(const QString& text)
{
    // Any pending typing is dropped rather than committed, so the loaded text is not overwritten
    // by it.
    m_editorDirty = false;
    m_xmlIdle->stop();
    if (!m_doc->load(text)) {
        showXml();
        m_message->setText(m_doc->error());
    }
}

void ReportDesignerDialog::insertAtCursor(const QString& text)
{
    // This goes through textChanged, so the insertion is committed like any other typing.
    m_editor->insertPlainText(text);
    m_editor->setFocus();
}

void ReportDesignerDialog::insertField(const QString& reference)
{
    commitXml();
    // Fields can't be placed into a template that does not parse; check() shows where the error
    // is.
    if (!m_doc->isValid()) {
        check();
        return;
    }
    ReportTemplate t = m_doc->reportTemplate();
    ReportBandRef band = m_view->currentBand();
    // The current band may no longer exist in the template; then nothing is inserted.
    if (!ReportDesignEdit::band(t, band))
        return;
    const ReportObjectRef ref = ReportDesignEdit::insertText(t, band, reference);
    applyEdit(t, QStringLiteral("Inserisci campo"), {});
    m_view->setSelection({ref});
    m_message->setText(QStringLiteral("Aggiunto %1 in \"%2\".").arg(reference, ReportDesignEdit::bandName(t, band)));
}

QString ReportDesignerDialog::message() const
{
    return m_message->text();
}

QString ReportDesignerDialog::filePath() const
{
    return m_doc->filePath();
}

// Returns true when the text is valid; otherwise it shows the error and places the cursor at its
// line when that line is known.
bool ReportDesignerDialog::check()
{
    commitXml();
    if (m_doc->isValid()) {
        fillStructure(m_doc->reportTemplate());
        m_message->setText(QStringLiteral("Verifica riuscita: nessun errore."));
        return true;
    }
    m_message->setText(m_doc->error());
    showXml();
    if (m_doc->errorLine() > 0)
        goToLine(m_doc->errorLine(), m_doc->errorColumn());
    return false;
}

bool ReportDesignerDialog::save()
{
    commitXml();
    // A document that was never saved goes through saveAs for a path.
    if (m_doc->filePath().isEmpty())
        return saveAs();
    try {
        m_doc->save();
    } catch (...) {
        m_ui.fail(this, std::current_exception());
        return false;
    }
    // The file is written even when the template has errors; the return is true in both cases,
    // only the message differs.
    if (check())
        m_message->setText(QStringLiteral("Modello salvato."));
    else
        m_message->setText(QStringLiteral("Modello salvato, ma contiene errori. ") + m_message->text());
    return true;
}

bool ReportDesignerDialog::saveAs()
{
    commitXml();
    const ReportTemplate& t = m_doc->reportTemplate();
    // Suggested name: the current file's base name, otherwise the template's name, otherwise
    // kNewName, in the document's folder; a template "Elenco" with no file gives Elenco.fqr there.
    const QString base = m_doc->filePath().isEmpty() ? (t.name.isEmpty() ? kNewName : t.name)
                                                     : QFileInfo(m_doc->filePath()).completeBaseName();
    const QString suggested = QDir(m_doc->folder()).filePath(base + QStringLiteral(".fqr"));
    QString path = Msg::saveFile(QStringLiteral("Salva il modello con nome"), QStringLiteral("Modelli di report (*.fqr)"),
                                 suggested);
    if (path.isEmpty())
        return false;
    // ".fqr" is added only when there is no suffix at all: "elenco" becomes "elenco.fqr",
    // "elenco.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fqr");
    // A new template still called "Nuovo report" takes the file's name as its title.
    if (m_doc->isValid() && t.name == kNewName) {
        // Applied before writing so the saved file carries the new name; a title whose first
        // object still reads kNewName is renamed too.
        ReportTemplate named = t;
        named.name = QFileInfo(path).completeBaseName();
        if (!named.title.objects.empty() && named.title.objects.front().text == kNewName)
            named.title.objects.front().text = named.name;
        m_doc->apply(named, QStringLiteral("Nome del report"));
    }
    try {
        m_doc->saveAs(path);
    } catch (...) {
        m_ui.fail(this, std::current_exception());
        return false;
    }
    // Refreshes the structure tree after saving; its message is then replaced.
    check();
    m_message->setText(QStringLiteral("Modello salvato come \"%1\".").arg(QDir::toNativeSeparators(path)));
    return true;
}

// True when nothing is modified, on No, or when Yes and the save succeed; false on Cancel or a
// failed save.
bool ReportDesignerDialog::settleChanges()
{
    commitXml();
    if (!m_doc->isModified())
        return true;
    const int answer = Msg::box(QStringLiteral("Il modello \"%1\" è stato modificato.\n\rSalvare le modifiche?")
                                    .arg(m_doc->displayName()),
                                kTitle, 32 + 3); // question, Sì/No/Annulla
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return save();
    return true;
}

bool ReportDesignerDialog::startNew(const QString& dataset, const QString& folder)
{
    if (!settleChanges())
        return false;
    // An empty folder keeps the document's current folder.
    m_doc->startNew(ReportDesignEdit::newTemplate(dataset, kNewName), folder.isEmpty() ? m_doc->folder() : folder);
    m_view->setSelection({});
    // The new template starts with the first data band's detail as the band fields go into.
    m_view->setCurrentBand({ReportBandKind::Detail, 0});
    showDrawing();
    m_message->setText(QStringLiteral("Nuovo modello su %1: fai doppio clic sui campi a sinistra per aggiungerli alla riga "
                                      "dei dati, poi \"Salva con nome\".")
                           .arg(datasetCaption(dataset)));
    return true;
}

void ReportDesignerDialog::preview()
{
    commitXml();
    // A template with errors is never laid out; check() shows the error instead.
    if (!m_data || !check())
        return;
    try {
        ReportTemplate t = m_doc->reportTemplate();
        // The layout runs on a copy of the template; both it and its result are then moved into
        // the preview dialog.
        ReportDocument doc = ReportLayout::run(t, *m_data);
        ReportPreviewDialog dialog(std::move(t), *m_data, std::move(doc), m_ui, this);
        dialog.exec();
    } catch (...) {
        m_ui.fail(this, std::current_exception());
    }
}

// Chiudi, Esc and closing the window all come here; Cancel in settleChanges keeps the dialog open.
void ReportDesignerDialog::reject()
{
    if (!settleChanges())
        return;
    QDialog::reject();
}

void ReportDesignerDialog::goToLine(int line, int column)
{
    // Line and column are 1-based; a line past the end leaves the cursor where it is.
    const QTextBlock block = m_editor->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // The column is clamped to the block, so column 50 on a 10-character line lands at its end
    // (block.length() counts the line separator, so the bound is 10).
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qBound(0, column - 1, block.length() - 1));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
}

void ReportDesignerDialog::fillStructure(const ReportTemplate& t)
{
    m_structure->clear();
    auto located = [](QTreeWidgetItem* item, int line, int column) {
        item->setData(0, kLineRole, line);
        item->setData(0, kColumnRole, column);
        return item;
    };
    const ReportPageSettings& p = t.page;
    // The page row gets no location, so clicking it does nothing.
    new QTreeWidgetItem(m_structure, {QStringLiteral("Pagina %1 %2, margini %3/%4/%5/%6 mm, %7 %8")
                                          .arg(p.paper, p.landscape ? QStringLiteral("orizzontale") : QStringLiteral("verticale"),
                                               mm(p.marginLeft), mm(p.marginTop), mm(p.marginRight), mm(p.marginBottom),
                                               p.fontFamily, mm(p.fontSize))});
    // Absent bands get no row; each band row and each of its objects carries its source line and
    // column.
    auto band = [&](QTreeWidgetItem* parent, const QString& name, const ReportBand& b) {
        if (!b.present)
            return;
        QString caption = QStringLiteral("%1 (altezza %2 mm)").arg(name, mm(b.height));
        if (b.repeat)
            caption += QStringLiteral(", ripetuta su ogni pagina");
        QTreeWidgetItem* item = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(m_structure, {caption});
        located(item, b.sourceLine, b.sourceColumn);
        for (const ReportObject& o : b.objects)
            located(new QTreeWidgetItem(item, {describe(o)}), o.sourceLine, o.sourceColumn);
    };
    band(nullptr, QStringLiteral("Intestazione di pagina"), t.pageHeader);
    band(nullptr, QStringLiteral("Titolo"), t.title);
    // Each data band is a group of its four sub-bands in print order: header, detail, footer and
    // the band used when there are no rows.
    for (const ReportDataBand& d : t.dataBands) {
        auto* item = located(new QTreeWidgetItem(m_structure, {QStringLiteral("Dati %1").arg(d.dataset)}), d.sourceLine,
                             d.sourceColumn);
        band(item, QStringLiteral("Intestazione"), d.header);
        band(item, QStringLiteral("Righe"), d.detail);
        band(item, QStringLiteral("Chiusura"), d.footer);
        band(item, QStringLiteral("Se non ci sono righe"), d.empty);
    }
    band(nullptr, QStringLiteral("Riepilogo"), t.summary);
    band(nullptr, QStringLiteral("Piè di pagina"), t.pageFooter);
    m_structure->expandAll();
}
