#pragma once
#include "reports/ReportTemplate.h"

#include <QObject>
#include <QString>

class QUndoStack;

// The template the designer works on, without any widget: its text (what
// "Salva" writes) and, when that text reads, the template it describes.
// Every change is one step of an undo stack, whether it comes from the
// drawing (an edited template, whose text is written afresh) or from the XML
// view (a new text, read again). Undoing every step gives back the text
// exactly as opened, so a template saved without changes is the same file.
class ReportDesignDocument : public QObject {
    Q_OBJECT
public:
    explicit ReportDesignDocument(QObject* parent = nullptr);
    ~ReportDesignDocument() override;

    // Opens a file; a missing one starts from `fallback`. False when the
    // reader refuses the text: it is kept as it is and error() says why.
    // Throws AppError when the file cannot be read.
    bool open(const QString& path, const ReportTemplate& fallback);
    // Starts an unsaved template in `folder` (no file yet).
    void startNew(const ReportTemplate& t, const QString& folder);
    // Takes a text as the unchanged state (nothing to undo, nothing to save).
    bool load(const QString& text);

    const QString& text() const { return m_state.text; }
    const ReportTemplate& reportTemplate() const { return m_state.model; }
    bool isValid() const { return m_state.error.isEmpty(); }
    // Why the text does not read, as the reader says it ("... riga 3, colonna 7: ...").
    QString error() const { return m_state.error; }
    int errorLine() const { return m_state.errorLine; }
    int errorColumn() const { return m_state.errorColumn; }

    // The file it was opened from or saved as; empty for a new template.
    QString filePath() const { return m_path; }
    // Where pictures are looked for and "Salva con nome" starts.
    QString folder() const { return m_folder; }
    QString displayName() const;

    // One undoable step: the template becomes `edited` and its text is
    // written afresh. Refused (false, nothing changes, lastRefusal() says
    // why) when that text does not read, e.g. a reference to an unknown
    // field. Steps with the same non-empty mergeKey in a row make one step.
    bool apply(const ReportTemplate& edited, const QString& what, const QString& mergeKey = {});
    // One undoable step from the XML view; an unreadable text is kept too.
    void setText(const QString& text);
    QString lastRefusal() const { return m_refusal; }

    // Writes the text to the file (atomically); throws AppError.
    void save();
    void saveAs(const QString& path);
    bool isModified() const;
    QUndoStack* undoStack() const { return m_undo; }

    struct State {
        QString text;
        ReportTemplate model;
        QString error;
        int errorLine = 0;
        int errorColumn = 0;
    };
    // Reads a text into a state (the model stays empty when it does not read).
    State read(const QString& text) const;
    void restore(const State& s);

Q_SIGNALS:
    // The text, the template or the saved state changed.
    void changed();

private:
    QString sourceName() const;

    State m_state;
    QString m_path;
    QString m_folder;
    QString m_refusal;
    QUndoStack* m_undo;
};
