/*
 * Wraps a QProgressDialog that starts as a busy indicator (range 0 to 0) and becomes a bar on the
 * first update. The callback captures this, so it must not be called after the object is
 * destroyed.
 */
#include "reports/ReportProgressDialog.h"

#include <QProgressDialog>

ReportProgressDialog::ReportProgressDialog(const QString& title, QWidget* parent)
    : m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setRange(0, 0);
}

ReportProgressDialog::~ReportProgressDialog()
{
    m_dialog->close();
}

ReportProgress ReportProgressDialog::callback()
{
    return [this](const QString& step, int done, int total) { update(step, done, total); };
}

void ReportProgressDialog::update(const QString& step, int done, int total)
{
    // Drops an update that arrives within 100 ms of the last one shown, unless done has reached
    // total, so the final state is never skipped.
    if (m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < 100 && done < total)
        return;
    m_sinceUpdate.start();
    m_dialog->setLabelText(step + QStringLiteral("..."));
    m_dialog->setMaximum(qMax(1, total));
    m_dialog->setValue(qBound(0, done, qMax(1, total)));
}
