/*
 * Keeps an own width, a floor and a flexibility flag for each column of one table view, and refits
 * the header sections to the viewport's width. A viewport resize calls restretch, which first
 * undoes the last stretch through unstretch and then hands out the spare room or takes back the
 * excess. Header presses and releases set m_dragging, so sectionResized can tell a user's drag
 * from the resizes this class makes inside resize, which raises m_busy while it works. Hand widths
 * are stored with the value of a counter shared by all stretchers, so newSession drops them in
 * every grid at once.
 */
#include "ui/ColumnStretch.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace {

// Shared by every stretcher; a hand width recorded under an older value no longer counts.
int s_session = 0;

} // namespace

ColumnStretch* ColumnStretch::of(QTableView* grid)
{
    // The constructor parents the stretcher to the grid, so a search of direct children finds the
    // one a previous call made.
    if (auto* existing = grid->findChild<ColumnStretch*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ColumnStretch(grid);
}

ColumnStretch::ColumnStretch(QTableView* grid) : QObject(grid), m_grid(grid)
{
    QHeaderView* header = grid->horizontalHeader();
    // The stretcher hands out the spare room itself, so the header's own last-section stretch is
    // switched off.
    header->setStretchLastSection(false);
    grid->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { sectionResized(column, newSize); });
}

bool ColumnStretch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        restretch();
    if (m_grid && watched == m_grid->horizontalHeader()->viewport()) {
        // A section the header resizes between a press (or a double click
        // on a section's edge) and the release is resized by the user.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_dragging = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QObject::eventFilter(watched, event);
}

ColumnStretch::Column& ColumnStretch::column(int c)
{
    auto it = m_columns.find(c);
    if (it == m_columns.end()) {
        const int width = m_grid->horizontalHeader()->sectionSize(c);
        // A column first seen takes its present section width as both own width and floor, and
        // starts flexible and unstretched.
        it = m_columns.insert(c, Column{width, width, false, true, -1});
    }
    return *it;
}

void ColumnStretch::resize(int column, int width)
{
    QHeaderView* header = m_grid->horizontalHeader();
    // Lowers the header's minimum section size when it is above the requested width, so a width
    // below it can still be set.
    if (header->minimumSectionSize() > width)
        header->setMinimumSectionSize(width);
    // Saving and restoring the flag, rather than clearing it, keeps a resize made inside restretch
    // from ending restretch's own busy span.
    const bool busy = m_busy;
    m_busy = true;
    header->resizeSection(column, width);
    m_busy = busy;
}

void ColumnStretch::sectionResized(int c, int newSize)
{
    // Only resizes during a mouse gesture on the header, and outside this class's own resizing,
    // count as the user's.
    if (m_busy || !m_dragging || !m_grid)
        return;
    Column& col = column(c);
    col.own = newSize;
    col.floor = std::min(col.floor, newSize);
    col.stretched = -1;
    m_hand.insert(c, s_session);
}

void ColumnStretch::setColumnWidth(int c, int width)
{
    if (!m_grid)
        return;
    Column& col = column(c);
    col.own = width;
    col.floor = col.floorDeclared ? std::min(col.floor, width) : width;
    col.stretched = -1;
    resize(c, width);
}

void ColumnStretch::setColumnWidth(int c, int width, int floor, bool flexible)
{
    if (!m_grid)
        return;
    Column& col = column(c);
    col.own = width;
    col.floor = std::min(floor, width);
    col.floorDeclared = true;
    col.flexible = flexible;
    col.stretched = -1;
    resize(c, width);
}

int ColumnStretch::ownWidth(int c)
{
    if (!m_grid)
        return 0;
    const Column& col = column(c);
    const int now = m_grid->horizontalHeader()->sectionSize(c);
    // A section still at its stretched width means the stretch is in force and the stored own
    // width is reported; any other width was set since and counts as its own. E.g. own 80
    // stretched to 120: a section at 120 gives 80, one at 100 gives 100.
    return col.stretched >= 0 && now == col.stretched ? col.own : now;
}

void ColumnStretch::setLeastWidth(int c, int width)
{
    if (!m_grid)
        return;
    const int own = std::max(ownWidth(c), width);
    Column& col = column(c);
    col.own = own;
    col.floor = std::max(col.floor, width);
    col.floorDeclared = true;
    col.stretched = -1;
    resize(c, own);
}

bool ColumnStretch::isHandWidth(int c) const
{
    return m_hand.value(c, -1) == s_session;
}

void ColumnStretch::setHandWidth(int c)
{
    if (!m_grid)
        return;
    Column& col = column(c);
    col.own = m_grid->horizontalHeader()->sectionSize(c);
    col.floor = std::min(col.floor, col.own);
    col.stretched = -1;
    m_hand.insert(c, s_session);
}

void ColumnStretch::forgetHandWidths()
{
    m_hand.clear();
}

void ColumnStretch::newSession()
{
    ++s_session;
}

void ColumnStretch::unstretch()
{
    // Stretched columns go back to their own widths; a column resized since
    // (by its owner, outside this stretcher) keeps its new width as its own.
    QHeaderView* header = m_grid->horizontalHeader();
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
        if (it.key() >= header->count() || header->isSectionHidden(it.key()))
            continue;
        Column& col = *it;
        const int now = header->sectionSize(it.key());
        if (col.stretched >= 0 && now == col.stretched) {
            resize(it.key(), col.own);
        } else if (now != col.own) {
            col.own = now;
            col.floor = col.floorDeclared ? std::min(col.floor, now) : now;
        }
        col.stretched = -1;
    }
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
    QList<int> shown, flexible, any;
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        shown.append(c);
        total += column(c).own;
        if (isHandWidth(c))
            continue;
        any.append(c);
        if (column(c).flexible)
            flexible.append(c);
    }
    const auto share = [&](const QList<int>& pool, int amount, auto weight) {
        qint64 weights = 0;
        for (int c : pool)
            weights += weight(c);
        if (weights <= 0)
            return;
        int given = 0;
        for (int c : pool) {
            Column& col = column(c);
            // The pool's last column takes the remainder, so rounding loses no pixels: 100 pixels
            // over own widths 50 and 150 gives 25, then 75. The floor clamp on the next line can
            // make the total given differ from the amount.
            int part = c == pool.last() ? amount - given : int(qint64(amount) * weight(c) / weights);
            part = std::max(part, col.floor - col.own);   // a shrink stops at the floor
            given += part;
            col.stretched = col.own + part;
            resize(c, col.stretched);
        }
    };
    if (!shown.isEmpty() && total > 0 && total < room) {
        // Room left over: to the flexible columns, else to every column.
        share(flexible.isEmpty() ? any : flexible, room - total, [&](int c) { return qint64(column(c).own); });
    } else if (total > room) {
        // Too wide: the flexible columns give up width down to their floors.
        QList<int> pool;
        int slack = 0;
        for (int c : std::as_const(flexible))
            if (column(c).own > column(c).floor) {
                pool.append(c);
                slack += column(c).own - column(c).floor;
            }
        // The shrink is capped at the slack above the floors: with total 500, room 400 and slack
        // 60, the flexible columns give up 60 and the columns stay 40 pixels wider than the
        // viewport.
        if (slack > 0)
            share(pool, -std::min(total - room, slack), [&](int c) { return qint64(column(c).own - column(c).floor); });
    }
    m_busy = false;
}
