#pragma once
#include "importexport/NationalImport.h"

#include <memory>

class BusyScope;
class QLabel;
class QPlainTextEdit;

// Where a national-database command stands, on tab 8's controls: the row or
// member reached in `rowLabel` (repainted about ten times a second), the
// memo lines appended to `memo`, and at the end the number of members stored
// in `countLabel`. While it lives the window keeps painting and takes no
// input; a message box that the run shows (a member the server refused)
// still takes its answer.
class MemoProgress : public ImportProgress {
public:
    MemoProgress(QLabel* rowLabel, QPlainTextEdit* memo, QLabel* countLabel);
    ~MemoProgress() override;

    void reached(int n) override;
    void report(const QStringList& lines) override;
    // Shows the last row reached and the number of members stored.
    void finish();
    int members() const { return m_members; }

private:
    void showRow();

    QLabel* m_rowLabel;
    QPlainTextEdit* m_memo;
    QLabel* m_countLabel;
    std::unique_ptr<BusyScope> m_busy;
    int m_n = 0;
    int m_members = 0;
};
