/*
 * Keeps a template's text and the model read from it as one State, and makes each change an undo
 * step holding the whole State before and after it. open, startNew and load clear the stack and
 * mark the loaded state clean; apply and setText push SnapshotCommands, whose undo and redo call
 * restore; save and saveAs mark the current state clean. changed fires on each restore and each
 * change of the clean state, so views follow every step.
 */
#include "reports/ReportDesignDocument.h"

#include "data/Errors.h"
#include "reports/ReportTemplateError.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportTemplateWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// A step is the whole state before and after it: templates are small, and
// restoring the exact text keeps an undone file byte for byte.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(ReportDesignDocument* doc, ReportDesignDocument::State before, ReportDesignDocument::State after,
                    const QString& what, const QString& key)
        : QUndoCommand(what), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)), m_key(key)
    {
    }
    // -1 tells QUndoStack never to merge; every keyed command shares id 1, and mergeWith then
    // merges only equal keys, keeping the first step's before and the latest after.
    int id() const override { return m_key.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // The cast holds because only SnapshotCommand gives id 1 on this stack.
        const auto* next = static_cast<const SnapshotCommand*>(other);
        if (next->m_key != m_key)
            return false;
        m_after = next->m_after;
        return true;
    }
    void undo() override { m_doc->restore(m_before); }
    void redo() override { m_doc->restore(m_after); }

private:
    ReportDesignDocument* m_doc;
    ReportDesignDocument::State m_before;
    ReportDesignDocument::State m_after;
    QString m_key;
};

} // namespace

ReportDesignDocument::ReportDesignDocument(QObject* parent) : QObject(parent), m_undo(new QUndoStack(this))
{
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesignDocument::changed);
}

ReportDesignDocument::~ReportDesignDocument() = default;

QString ReportDesignDocument::sourceName() const
{
    // The name is also passed to the reader, which uses it in its error text.
    return m_path.isEmpty() ? QStringLiteral("Nuovo modello") : QFileInfo(m_path).fileName();
}

QString ReportDesignDocument::displayName() const
{
    return sourceName();
}

ReportDesignDocument::State ReportDesignDocument::read(const QString& text) const
{
    State s;
    s.text = text;
    try {
        s.model = ReportTemplateReader::readText(text, m_folder, sourceName());
        if (!m_path.isEmpty())
            s.model.filePath = QFileInfo(m_path).absoluteFilePath();
    } catch (const ReportTemplateError& e) {
        s.error = e.message();
        s.errorLine = e.line();
        s.errorColumn = e.column();
        // On a read error the state carries the current model, so the drawing does not go blank.
        s.model = m_state.model; // the drawing keeps the last template that read
    }
    return s;
}

void ReportDesignDocument::restore(const State& s)
{
    m_state = s;
    Q_EMIT changed();
}

bool ReportDesignDocument::open(const QString& path, const ReportTemplate& fallback)
{
    m_path = QFileInfo(path).absoluteFilePath();
    m_folder = QFileInfo(m_path).absolutePath();
    QFile f(path);
    // A missing file loads the fallback as the clean state; m_path is already set, so save writes
    // to that path.
    if (!f.exists()) {
        ReportTemplate t = fallback;
        if (t.name.isEmpty())
            t.name = QFileInfo(path).completeBaseName();
        return load(ReportTemplateWriter::toText(t));
    }
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Impossibile leggere il modello \"%1\": %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    // The file is decoded as UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return load(decoder.decode(f.readAll()));
}

void ReportDesignDocument::startNew(const ReportTemplate& t, const QString& folder)
{
    m_path.clear();
    m_folder = folder;
    load(ReportTemplateWriter::toText(t));
}

bool ReportDesignDocument::load(const QString& text)
{
    m_undo->clear();
    m_refusal.clear();
    restore(read(text));
    // After clear the stack may already be clean and emit no cleanChanged, so changed is emitted
    // again here.
    m_undo->setClean();
    Q_EMIT changed();
    return isValid();
}

bool ReportDesignDocument::apply(const ReportTemplate& edited, const QString& what, const QString& mergeKey)
{
    State next = read(ReportTemplateWriter::toText(edited));
    if (!next.error.isEmpty()) {
        m_refusal = next.error;
        return false;
    }
    m_refusal.clear();
    // An edit that writes the same text pushes no step but still counts as accepted.
    if (next.text == m_state.text)
        return true;
    // m_state is taken as the before state here; push calls redo, which restores next.
    m_undo->push(new SnapshotCommand(this, m_state, std::move(next), what, mergeKey));
    return true;
}

void ReportDesignDocument::setText(const QString& text)
{
    if (text == m_state.text)
        return;
    // An unreadable text is still pushed, its State carrying the reader's error.
    m_undo->push(new SnapshotCommand(this, m_state, read(text), QStringLiteral("Modifica del testo XML"), {}));
}

void ReportDesignDocument::save()
{
    if (m_path.isEmpty())
        throw AppError(QStringLiteral("Il modello non ha ancora un nome: usare \"Salva con nome\"."));
    ReportTemplateWriter::saveText(m_state.text, m_path);
    // The saved step becomes the clean index: undoing past it makes isModified true again.
    m_undo->setClean();
    Q_EMIT changed();
}

void ReportDesignDocument::saveAs(const QString& path)
{
    // The file is written first, so a throw leaves the path and folder unchanged.
    ReportTemplateWriter::saveText(m_state.text, path);
    m_path = QFileInfo(path).absoluteFilePath();
    m_folder = QFileInfo(m_path).absolutePath();
    m_undo->setClean();
    Q_EMIT changed();
}

bool ReportDesignDocument::isModified() const
{
    return !m_undo->isClean();
}
