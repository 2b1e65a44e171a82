#pragma once
#include "importexport/PreviewFile.h"

#include <QWidget>

#include <functional>
#include <optional>

class NationalImport;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class PreviewModel;
class QSplitter;
class QTableView;
class QToolButton;
class Tdm;
class MemberList;
class Shell;

// Tab 8, "8. Importazione dati": the preview grid of a national-database
// export (or of an e-mail sending report), its command menu, the progress
// labels and the result memo of the import and the update.
class ImportTab : public QWidget {
    Q_OBJECT
public:
    // `members` is the member list the import loads again (none in tests of
    // the tab alone).
    ImportTab(Shell* window, Tdm* module, MemberList* members, QWidget* parent = nullptr);

    QPushButton* bSelezionaFile = nullptr;
    QToolButton* bGestioneGrid = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LabelRowCount = nullptr;
    QLabel* LabelCurRow = nullptr;
    QTableView* Grid = nullptr;
    QLabel* PanelAggiornamento = nullptr;
    QLabel* LabelMemoCount = nullptr;
    QPlainTextEdit* MemoAggiorna = nullptr;
    QSplitter* Splitter = nullptr;

    // -- commands (bound to the controls; they throw) --------------------------
    void bSelezionaFileClick();
    // Loads a chosen file into the grid (what the dialog's choice does).
    void loadFile(const QString& path);
    void bGestioneGridImportazione();                 // the command menu
    void OnClickGestioneGridImportazioneHandler(int tag);   // 0 import, 1 update
    void ImportaDaDbNazionale();
    void AggiornaDaDbNazionale();
    // A mouse button released at `pos` (grid viewport coordinates of the
    // header) sorts by the header cell under it.
    void GridMouseUp(const QPoint& pos, const QPoint& pressedAt);

    // The data rows as the grid holds them now (its order), every row
    // at least as wide as the grid.
    QList<QStringList> dataRows() const;
    int dataRowCount() const;
    PreviewModel* model() const { return m_model; }

    // At logout: the result memo and the progress labels back to their
    // start. The preview, its row counter and the command button stay as
    // they are until the next load.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showTable(PreviewTable table);
    // Refuses, with a message naming the expected layout, a grid that is no
    // national-database export.
    void checkNationalLayout() const;
    // Runs a command with the tab's progress; `afterwards` runs also when the
    // command fails.
    void runCommand(const std::function<void(NationalImport&)>& command, const std::function<void()>& afterwards);

    Shell* m_window;
    Tdm* m_dm;
    MemberList* m_members;
    PreviewModel* m_model = nullptr;
    std::optional<PreviewTable::Kind> m_kind;   // what the grid holds, once a file was loaded
    QPoint m_headerPress{-1, -1};
};
