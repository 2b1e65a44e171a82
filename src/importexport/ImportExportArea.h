#pragma once
#include <QObject>
#include <QPointer>

class ExportsMenu;
class ImportTab;
class MemberList;
class QToolButton;
class Tdm;
class Shell;

// Data import and export in the main window: tab 8 whole (the preview of a
// national-database export and its import and update commands) and the
// member exports behind tab 1's "Esporta..." button. It binds itself to the
// window's logout; the window knows nothing of it.
class ImportExportArea : public QObject {
    Q_OBJECT
public:
    // The import loads `members` again; the member exports open from
    // `exportButton` ("Esporta..." of the members table).
    ImportExportArea(Shell* window, Tdm* module, MemberList* members, QToolButton* exportButton,
                     QObject* parent = nullptr);
    ~ImportExportArea() override;

    ImportTab* tab() const;
    ExportsMenu* exports() const { return m_exports; }

private:
    QPointer<ImportTab> m_tab;
    ExportsMenu* m_exports = nullptr;
};
