#pragma once
#include "reports/ReportUi.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct ReportTemplate;

// The modal template designer: the template's source text, its bands and
// objects as a tree, the report datasets and their fields to insert as
// references at the cursor, a check that names the line and column of a
// fault, and save. A file that does not exist starts from the default
// template. Closing saves only when the user says so.
class ReportDesignerDialog : public QDialog {
    Q_OBJECT
public:
    ReportDesignerDialog(const QString& path, const ReportUi& ui, QWidget* parent = nullptr);

    QString sourceText() const;
    void setSourceText(const QString& text);
    // Inserts text at the editor's cursor.
    void insertAtCursor(const QString& text);
    // Parses the text; shows the outcome and fills the tree. True when valid.
    bool check();
    // Writes the text to the file (even when the check fails, so nothing
    // typed is lost) and then checks it. False when writing failed.
    bool save();
    QString message() const;

public Q_SLOTS:
    // Closing (button, Escape, window frame) with unsaved changes asks
    // whether to save them first; "Annulla" keeps the designer open.
    void reject() override;

private:
    void build();
    void fillStructure(const ReportTemplate& t);
    void fillFields();
    void goToLine(int line, int column);

    QString m_path;
    ReportUi m_ui;
    QPlainTextEdit* m_editor = nullptr;
    QTreeWidget* m_structure = nullptr;
    QTreeWidget* m_fields = nullptr;
    QLabel* m_message = nullptr;
};
