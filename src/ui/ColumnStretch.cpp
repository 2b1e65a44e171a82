#include "ui/ColumnStretch.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

ColumnStretch* ColumnStretch::of(QTableView* grid)
{
    if (auto* existing = grid->findChild<ColumnStretch*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ColumnStretch(grid);
}

ColumnStretch::ColumnStretch(QTableView* grid) : QObject(grid), m_grid(grid)
{
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->viewport()->installEventFilter(this);
}

bool ColumnStretch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        restretch();
    return QObject::eventFilter(watched, event);
}

void ColumnStretch::setColumnWidth(int column, int width)
{
    if (!m_grid)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    if (header->minimumSectionSize() > width)
        header->setMinimumSectionSize(width);
    header->resizeSection(column, width);
    m_stretched.removeIf([column](const Stretched& s) { return s.column == column; });
}

void ColumnStretch::unstretch()
{
    QHeaderView* header = m_grid->horizontalHeader();
    for (const Stretched& s : std::as_const(m_stretched))
        if (s.column < header->count() && header->sectionSize(s.column) == s.stretchedWidth)
            header->resizeSection(s.column, s.ownWidth);
    m_stretched.clear();
}

void ColumnStretch::restretch()
{
    // Resizing sections may resize the viewport (a scroll bar comes or goes),
    // which calls here again.
    if (!m_grid || m_busy)
        return;
    m_busy = true;
    unstretch();
    QHeaderView* header = m_grid->horizontalHeader();
    const int room = m_grid->viewport()->width();
    QList<int> shown;
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) {
            shown.append(c);
            total += header->sectionSize(c);
        }
    if (!shown.isEmpty() && total > 0 && total < room) {
        const int extra = room - total;
        int given = 0;
        for (int c : std::as_const(shown)) {
            const int own = header->sectionSize(c);
            const int share = c == shown.last() ? extra - given : int(qint64(extra) * own / total);
            given += share;
            header->resizeSection(c, own + share);
            m_stretched.append({c, own, own + share});
        }
    }
    m_busy = false;
}
