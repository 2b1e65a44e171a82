#pragma once
#include "reports/ReportDesignEdit.h"
#include "reports/ReportUi.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ReportDataRegistry;
class ReportDesignDocument;
class ReportDesignView;
class ReportPropertiesPanel;

// The modal template designer. Its first page, "Disegno", draws the
// template as it prints and edits it directly (select, drag, resize, nudge,
// band heights, delete, copy and paste, undo and redo); the properties
// panel edits the selected boxes, the band and the page; the dataset list
// puts fields into the chosen band by a double click or a drag. Its second
// page, "XML", is the template's text with its structure, kept in step with
// the drawing both ways. "Nuovo modello" starts a template on a dataset,
// "Salva con nome" writes it into the report folder. A file the reader
// refuses opens on the XML page with the reason. Closing with unsaved
// changes asks whether to save them.
class ReportDesignerDialog : public QDialog {
    Q_OBJECT
public:
    // `data`, when given, lets the designer preview the template over the
    // program's datasets. An empty path starts a new template.
    ReportDesignerDialog(const QString& path, const ReportUi& ui, QWidget* parent = nullptr,
                         const ReportDataRegistry* data = nullptr);
    ~ReportDesignerDialog() override;

    // The text "Salva" writes (the XML page's text included).
    QString sourceText() const;
    // Takes a text as the unchanged state of the template.
    void setSourceText(const QString& text);
    // Inserts text at the XML editor's cursor.
    void insertAtCursor(const QString& text);
    // Reads the text; shows the outcome and fills the structure. True when valid.
    bool check();
    // Writes the text to its file (even when the check fails, so nothing
    // typed is lost; a new template asks for a name), then checks it.
    // False when nothing was written.
    bool save();
    // Asks for a name in the template's folder and writes a new ".fqr".
    bool saveAs();
    // Starts a new template on a dataset, after asking about unsaved changes.
    bool startNew(const QString& dataset, const QString& folder = QString());
    // Puts a box with a field reference or a variable into the chosen band,
    // beside its last box.
    void insertField(const QString& reference);
    QString message() const;
    // The file being designed (after "Salva con nome", the new one).
    QString filePath() const;

    void showDrawing();
    void showXml();
    ReportDesignDocument* document() const { return m_doc; }
    ReportDesignView* view() const { return m_view; }
    ReportPropertiesPanel* properties() const { return m_properties; }

public Q_SLOTS:
    // Closing (button, Escape, window frame) with unsaved changes asks
    // whether to save them first; "Annulla" keeps the designer open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildActions();
    void fillStructure(const ReportTemplate& t);
    void fillFields();
    void goToLine(int line, int column);
    // The XML page's typing becomes a step of the template.
    void commitXml();
    void documentChanged();
    void applyEdit(const ReportTemplate& t, const QString& what, const QString& mergeKey);
    // Sì / No / Annulla before unsaved changes are left; false for Annulla.
    bool settleChanges();
    void preview();
    void updateTitle();
    void fillBandChoice();

    QString m_initialPath;
    ReportUi m_ui;
    const ReportDataRegistry* m_data;
    ReportDesignDocument* m_doc = nullptr;
    ReportDesignView* m_view = nullptr;
    ReportPropertiesPanel* m_properties = nullptr;
    QTabWidget* m_pages = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QTreeWidget* m_structure = nullptr;
    QTreeWidget* m_fields = nullptr;
    QComboBox* m_bandChoice = nullptr;
    QLabel* m_message = nullptr;
    QTimer* m_xmlIdle = nullptr;
    bool m_editorDirty = false;
    bool m_syncing = false;
    bool m_fitted = false;
};
