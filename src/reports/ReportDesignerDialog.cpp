#include "reports/ReportDesignerDialog.h"

#include "data/Errors.h"
#include "data/ValueFormat.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportTemplateError.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportTemplateWriter.h"
#include "ui/MessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLineRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kReferenceRole = Qt::UserRole + 2;

QString mm(double v)
{
    return ValueFormat::number(v, 'g', 6);
}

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
    return {};
}

} // namespace

ReportDesignerDialog::ReportDesignerDialog(const QString& path, const ReportUi& ui, QWidget* parent)
    : QDialog(parent), m_path(path), m_ui(ui)
{
    setObjectName(QStringLiteral("ReportDesignerDialog"));
    setWindowTitle(QStringLiteral("Modifica report - %1").arg(QFileInfo(path).fileName()));
    setModal(true);
    build();
    fillFields();

    QString text;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Impossibile leggere il modello \"%1\": %2").arg(path, f.errorString()));
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(f.readAll());
    } else {
        ReportTemplate t = ReportTemplate::defaults();
        t.name = QFileInfo(path).completeBaseName();
        if (!t.title.objects.empty()) {
            t.title.objects.front().text = t.name;
            t.title.objects.front().parts = {{ReportTextPart::Kind::Literal, t.name, {}}};
        }
        text = ReportTemplateWriter::toText(t);
    }
    setSourceText(text);
    check();
    resize(1100, 750);
}

void ReportDesignerDialog::build()
{
    m_structure = new QTreeWidget(this);
    m_structure->setObjectName(QStringLiteral("treeStructure"));
    m_structure->setHeaderLabel(QStringLiteral("Struttura del modello"));

    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("treeFields"));
    m_fields->setHeaderLabel(QStringLiteral("Dataset e campi (doppio clic per inserire)"));

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("editSource"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setTabStopDistance(m_editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblVerifica"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(m_structure);
    left->addWidget(m_fields);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(m_editor);
    split->setStretchFactor(1, 1);
    split->setSizes({330, 770});

    auto* insert = new QPushButton(QStringLiteral("Inserisci campo"), this);
    insert->setObjectName(QStringLiteral("bInserisci"));
    auto* verify = new QPushButton(QStringLiteral("Verifica"), this);
    verify->setObjectName(QStringLiteral("bVerifica"));
    auto* saveButton = new QPushButton(QStringLiteral("Salva"), this);
    saveButton->setObjectName(QStringLiteral("bSalva"));
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("bChiudi"));
    for (QPushButton* b : {insert, verify, saveButton, close})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(insert);
    buttons->addWidget(verify);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_message);
    layout->addLayout(buttons);

    auto insertCurrent = [this] {
        if (QTreeWidgetItem* item = m_fields->currentItem()) {
            const QString ref = item->data(0, kReferenceRole).toString();
            if (!ref.isEmpty())
                insertAtCursor(ref);
        }
    };
    connect(insert, &QPushButton::clicked, this, insertCurrent);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, insertCurrent);
    connect(verify, &QPushButton::clicked, this, [this] { check(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_structure, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int line = item->data(0, kLineRole).toInt();
        if (line > 0)
            goToLine(line, item->data(0, kColumnRole).toInt());
    });
}

void ReportDesignerDialog::fillFields()
{
    auto* vars = new QTreeWidgetItem(m_fields, {QStringLiteral("Variabili")});
    const std::pair<const char*, const char*> variables[] = {
        {"[Page]", "numero di pagina"},      {"[TotalPages]", "numero di pagine"},
        {"[Date]", "data di stampa"},        {"[Time]", "ora di stampa"},
        {"[Line]", "numero di riga (dati)"}, {"[Count]", "righe del dataset (dati)"},
    };
    for (const auto& [ref, what] : variables) {
        auto* item = new QTreeWidgetItem(vars, {QStringLiteral("%1  %2").arg(QLatin1String(ref), QString::fromUtf8(what))});
        item->setData(0, kReferenceRole, QString::fromLatin1(ref));
    }
    for (const QString& ds : ReportDataRegistry::datasetNames()) {
        auto* top = new QTreeWidgetItem(m_fields, {ds});
        for (const QString& field : ReportDataRegistry::fieldsOf(ds)) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, kReferenceRole, QStringLiteral("[%1.\"%2\"]").arg(ds, field));
        }
    }
}

QString ReportDesignerDialog::sourceText() const
{
    return m_editor->toPlainText();
}

void ReportDesignerDialog::setSourceText(const QString& text)
{
    m_editor->setPlainText(text);
}

void ReportDesignerDialog::insertAtCursor(const QString& text)
{
    m_editor->insertPlainText(text);
    m_editor->setFocus();
}

QString ReportDesignerDialog::message() const
{
    return m_message->text();
}

bool ReportDesignerDialog::check()
{
    try {
        const ReportTemplate t =
            ReportTemplateReader::readText(sourceText(), QFileInfo(m_path).absolutePath(), QFileInfo(m_path).fileName());
        fillStructure(t);
        m_message->setText(QStringLiteral("Verifica riuscita: nessun errore."));
        return true;
    } catch (const ReportTemplateError& e) {
        m_message->setText(e.message());
        if (e.line() > 0)
            goToLine(e.line(), e.column());
        return false;
    }
}

bool ReportDesignerDialog::save()
{
    try {
        ReportTemplateWriter::saveText(sourceText(), m_path);
    } catch (...) {
        m_ui.fail(this, std::current_exception());
        return false;
    }
    m_editor->document()->setModified(false);
    if (check())
        m_message->setText(QStringLiteral("Modello salvato."));
    else
        m_message->setText(QStringLiteral("Modello salvato, ma contiene errori. ") + m_message->text());
    return true;
}

void ReportDesignerDialog::reject()
{
    if (m_editor->document()->isModified()) {
        const int answer = Msg::box(QStringLiteral("Il modello \"%1\" è stato modificato.\n\rSalvare le modifiche?")
                                        .arg(QFileInfo(m_path).fileName()),
                                    QStringLiteral("FOLVA TRESK: modifica report"), 32 + 3); // question, Sì/No/Annulla
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !save())
            return;
    }
    QDialog::reject();
}

void ReportDesignerDialog::goToLine(int line, int column)
{
    const QTextBlock block = m_editor->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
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
    new QTreeWidgetItem(m_structure, {QStringLiteral("Pagina %1 %2, margini %3/%4/%5/%6 mm, %7 %8")
                                          .arg(p.paper, p.landscape ? QStringLiteral("orizzontale") : QStringLiteral("verticale"),
                                               mm(p.marginLeft), mm(p.marginTop), mm(p.marginRight), mm(p.marginBottom),
                                               p.fontFamily, mm(p.fontSize))});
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
