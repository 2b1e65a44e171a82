#include "importexport/MemoProgress.h"

#include <QLabel>
#include <QPlainTextEdit>

MemoProgress::MemoProgress(QLabel* rowLabel, QPlainTextEdit* memo, QLabel* countLabel)
    : m_rowLabel(rowLabel), m_memo(memo), m_countLabel(countLabel)
{
}

void MemoProgress::reached(int n)
{
    m_n = n;
    if (m_busy.due()) {
        showRow();
        m_busy.breathe();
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
