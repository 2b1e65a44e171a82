#pragma once
#include <QObject>

class ImportExportArea;
class MailArchiveArea;
class MemberCardArea;
class MembersArea;
class PollsArea;
class ReportsArea;
class SchoolsArea;
class Tdm;
class TfMain;

// Puts the areas of the program into the main window: each area builds its
// tab (or section) and binds its behaviour to the window's login, role and
// logout through the shell it is handed. The main window knows none of them;
// this is the one place that knows them all and the one that lets two of
// them act on each other.
class Program : public QObject {
    Q_OBJECT
public:
    Program(TfMain* window, Tdm* module);
    ~Program() override;

    MembersArea* members() const { return m_members; }
    MemberCardArea* memberCard() const { return m_card; }
    SchoolsArea* schools() const { return m_schools; }
    ImportExportArea* importExport() const { return m_importExport; }
    MailArchiveArea* mailArchive() const { return m_mail; }
    PollsArea* polls() const { return m_polls; }
    ReportsArea* reports() const { return m_reports; }

private:
    MembersArea* m_members = nullptr;
    MemberCardArea* m_card = nullptr;
    SchoolsArea* m_schools = nullptr;
    ImportExportArea* m_importExport = nullptr;
    MailArchiveArea* m_mail = nullptr;
    PollsArea* m_polls = nullptr;
    ReportsArea* m_reports = nullptr;
};
