#pragma once
#include "reports/ReportProgress.h"

#include <QElapsedTimer>
#include <memory>

class QProgressDialog;
class QWidget;

// A modal progress box for a long report step: it appears only when the
// step lasts, repaints at most ten times a second and takes no user input.
class ReportProgressDialog {
public:
    ReportProgressDialog(const QString& title, QWidget* parent);
    ~ReportProgressDialog();
    ReportProgress callback();

private:
    void update(const QString& step, int done, int total);

    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceUpdate;
};
