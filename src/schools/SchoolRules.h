#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class Dataset;
class Tdm;
class Shell;

// The rules of the school and subject-code records, run by their datasets
// whatever posts or deletes the row (a navigator, a command, a move to
// another row):
// - a new school draws its key from GEN_SCU just before its INSERT, within
//   the 16-bit range of the key;
// - a new school that cannot be written (the key range exhausted, the server
//   refusing it) leaves the list with a message: no row stays behind in insert
//   state. Only a lost connection keeps it as typed, to be written again;
// - deleting a school or a subject code asks first, administrators only;
//   afterwards the tab's grid has no selected rows.
class SchoolRules : public QObject {
    Q_OBJECT
public:
    SchoolRules(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~SchoolRules() override;

    // `schoolDeleted` and `codeDeleted` run after a delete (the grids forget
    // their selection).
    void install(std::function<void()> schoolDeleted, std::function<void()> codeDeleted);

private:
    void drawSchoolKey(Dataset& d);
    // Deleting a row of `d` asks `question` first, administrators only;
    // `after` runs once the row is gone.
    void guardDeletes(Dataset& d, const QString& question, const QString& title, std::function<void()> after);

    Shell* m_window;
    Tdm* m_dm;
    QPointer<Dataset> m_scu;
    QPointer<Dataset> m_cla;
};
