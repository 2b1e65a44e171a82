/*
 * Shows a national-database run on three widgets: reached() records the row and shows it only when
 * the busy scope says a refresh is due, report() appends memo lines and counts those starting with
 * "+ " or "* " as stored members, and finish() shows the last row and that count.
 */
#include "importexport/MemoProgress.h"

#include "ui/BusyScope.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Input stays out of the window during the run, except for a modal box
// opened meanwhile, which must be answered before the run goes on.
class RunBusy : public BusyScope {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Events aimed at any widget inside the active modal box pass untouched, so its answer can
        // be given; everything else goes to the busy scope's filter.
        if (modal && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == modal)
            return false;
        return BusyScope::eventFilter(watched, event);
    }
};

} // namespace

MemoProgress::MemoProgress(QLabel* rowLabel, QPlainTextEdit* memo, QLabel* countLabel)
    : m_rowLabel(rowLabel), m_memo(memo), m_countLabel(countLabel), m_busy(std::make_unique<RunBusy>())
{
}

MemoProgress::~MemoProgress() = default;

void MemoProgress::reached(int n)
{
    m_n = n;
    if (m_busy->due()) {
        showRow();
        m_busy->breathe();
    }
}

void MemoProgress::report(const QStringList& lines)
{
    m_memo->appendPlainText(lines.join(QLatin1Char('\n')));
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("+ ")) || l.startsWith(QLatin1String("* ")))
            ++m_members;
}

void MemoProgress::finish()
{
    showRow();
    m_countLabel->setText(QString::number(m_members));
}

void MemoProgress::showRow()
{
    m_rowLabel->setText(QString::number(m_n));
    m_rowLabel->repaint();
}
