#pragma once
#include <QObject>

#include <functional>
#include <memory>

class DatasetRules;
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

    // Attaches the rules of both tables to their datasets (they leave them
    // with these rules). `schoolDeleted` and `codeDeleted` run after a delete
    // (the grids forget their selection).
    void install(std::function<void()> schoolDeleted, std::function<void()> codeDeleted);

private:
    Shell* m_window;
    Tdm* m_dm;
    std::unique_ptr<DatasetRules> m_scuRules;
    std::unique_ptr<DatasetRules> m_claRules;
};
