#pragma once
#include <QObject>
#include <QPointer>

class ExportsMenu;
class ImportTab;
class Tdm;
class TfMain;

// Data import and export in the main window: tab 8 whole (the preview of a
// national-database export and its import and update commands) and the
// member exports behind tab 1's "Esporta..." button. It binds itself to the
// window's logout; the window knows nothing of it.
class ImportExportArea : public QObject {
    Q_OBJECT
public:
    // The member register (MembersArea) must be in place: the exports bind to
    // its table's button.
    ImportExportArea(TfMain* window, Tdm* module, QObject* parent = nullptr);
    ~ImportExportArea() override;

    static ImportExportArea* instance();

    ImportTab* tab() const;
    ExportsMenu* exports() const { return m_exports; }

private:
    QPointer<ImportTab> m_tab;
    ExportsMenu* m_exports = nullptr;
};
