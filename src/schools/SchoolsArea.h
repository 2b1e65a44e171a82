#pragma once
#include <QObject>
#include <QPointer>

class SchoolRules;
class SchoolsTab;
class SubjectCodesTab;
class Tdm;
class Shell;

// The schools and the subject codes in the main window: tabs 3 and 4 with
// the rules of their records. The area binds itself to the window's login
// (the counters), role and logout; the window knows nothing of it.
class SchoolsArea : public QObject {
    Q_OBJECT
public:
    SchoolsArea(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~SchoolsArea() override;

    SchoolsTab* schools() const;
    SubjectCodesTab* subjectCodes() const;

    // The counters of the two tabs (also run by the login).
    void ContaScuole();
    void ContaClassi();

private:
    void startSession();
    void endSession();
    void applyRole(bool administrator);

    SchoolRules* m_rules;
    QPointer<SchoolsTab> m_schools;
    QPointer<SubjectCodesTab> m_codes;
};
