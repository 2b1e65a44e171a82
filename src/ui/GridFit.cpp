#include "ui/GridFit.h"
#include "ui/CharAdvances.h"

#include "ui/ColumnStretch.h"
#include "ui/DataGrid.h"
#include "ui/GridDelegate.h"
#include "ui/GridRoutines.h"
#include "ui/WaitCursor.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <vector>
#include <typeinfo>

namespace GridFit {

QList<int> sampleRows(int rowCount, int limit)
{
    QList<int> rows;
    if (rowCount <= 0)
        return rows;
    if (rowCount <= limit) {
        rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r)
            rows.append(r);
        return rows;
    }
    const int edge = limit / 4;
    const int middle = limit - 2 * edge;
    rows.reserve(limit);
    for (int r = 0; r < edge; ++r)
        rows.append(r);
    const int span = rowCount - 2 * edge;
    for (int k = 0; k < middle; ++k)
        rows.append(edge + int(qint64(k) * span / middle));
    for (int r = rowCount - edge; r < rowCount; ++r)
        rows.append(r);
    return rows;
}

int cellMargins(const QTableView* grid)
{
    // The grid line and two pixels to spare.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return 2 * margin + 1 + 2;
}

int titleNeed(const QTableView* grid, int column)
{
    const QHeaderView* header = grid->horizontalHeader();
    const QString title = grid->model() ? grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                                        : QString();
    int need = UiRoutines::titleWidth(header, title) + 10;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    return need;
}

int textCap(const QTableView* grid)
{
    return UiRoutines::designWidth(grid, 300);
}

bool looksWhole(const QStringList& values)
{
    static const QRegularExpression oneWord(QStringLiteral("^\\S+$"));
    static const QRegularExpression dateTime(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}[:.]\\d{2}([:.]\\d{2})?)?$"));
    static const QRegularExpression phone(QStringLiteral("^\\+?[\\d][\\d ./()-]*$"));
    bool any = false;
    for (const QString& v : values) {
        const QString t = v.trimmed();
        if (t.isEmpty())
            continue;
        any = true;
        if (!oneWord.match(t).hasMatch() && !dateTime.match(t).hasMatch() && !phone.match(t).hasMatch())
            return false;
    }
    return any;
}

namespace {

struct Measure {
    int widest = 0;
    QStringList texts;   // the texts measured, when the kind is read from them
};


// measure() for a dataset's grid whose cells have no fonts of their own:
// the texts are read straight from the dataset's store and their bounds
// taken first. The text of the widest bound is measured; of the others, only
// those whose bound passes the widest measured may change it, and of these
// the ones whose kerned estimate comes within a pixel of it are read again
// and measured (the estimate misses only shaping beyond pairs of letters,
// which the cell's two spare pixels absorb).
Measure measureStored(const DataGrid* grid, int column, const QList<int>& rows, bool keepTexts)
{
    const QFontMetrics plain = grid->fontMetrics();
    const int margins = cellMargins(grid);
    const CharAdvances& advances = CharAdvances::onScreen(grid->font());
    Measure m;
    struct Candidate {
        int bound;
        int row;
        double estimate = 0;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(std::size_t(rows.size()));
    QString scratch;
    int top = -1;
    // A text the column repeats is measured at its first row only (its
    // string number tells), where the column has fewer strings than rows
    // to measure.
    std::vector<char> seen;
    if (const std::uint32_t strings = grid->shownStringCount(column); strings > 0 && strings < std::uint32_t(rows.size()))
        seen.assign(strings, 0);
    for (int r : rows) {
        if (!seen.empty()) {
            const qint64 id = grid->shownStringId(r, column);
            if (id >= 0 && std::size_t(id) < seen.size()) {
                if (seen[std::size_t(id)])
                    continue;
                seen[std::size_t(id)] = 1;
            }
        }
        const QStringView text = grid->shownText(r, column, scratch);
        if (text.isEmpty())
            continue;
        if (keepTexts)
            m.texts.append(text.toString());
        const double sum = advances.sum(text);
        if (sum < 0) {
            m.widest = std::max(m.widest, plain.horizontalAdvance(text.toString()) + margins);
            continue;
        }
        candidates.push_back({qRound(sum), r});
        if (top < 0 || candidates.back().bound > candidates[std::size_t(top)].bound)
            top = int(candidates.size()) - 1;
    }
    const auto exact = [&](int row) { return advances.exactWidth(grid->shownText(row, column, scratch)) + margins; };
    if (top >= 0)
        m.widest = std::max(m.widest, exact(candidates[std::size_t(top)].row));
    // A text is never wider than its bound: only those whose bound passes
    // the widest so far may change it.
    std::erase_if(candidates, [&](const Candidate& c) { return c.bound + margins <= m.widest; });
    for (Candidate& c : candidates)
        c.estimate = advances.kernedSum(grid->shownText(c.row, column, scratch));
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.estimate > b.estimate; });
    for (const Candidate& c : candidates) {
        if (c.estimate + margins + 1 < m.widest)
            break;
        if (c.bound + margins > m.widest)
            m.widest = std::max(m.widest, exact(c.row));
    }
    return m;
}

// The widest value of a column's sampled rows, with the cell's margins; 0
// when they are all empty. A column painted by a delegate of the owner's
// (which may show another text than the model's) is measured by the
// delegate's own size.
Measure measure(const QTableView* grid, int column, const QList<int>& rows, bool keepTexts)
{
    const QAbstractItemModel* model = grid->model();
    const QFontMetrics plain = grid->fontMetrics();
    const int margins = cellMargins(grid);
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(model->index(0, column));
    const bool ownDelegate = delegate && typeid(*delegate) != typeid(QStyledItemDelegate)
                          && typeid(*delegate) != typeid(GridDelegate);
    const auto* data = qobject_cast<const DataGrid*>(grid);
    if (data && !ownDelegate && !data->cellFonts())
        return measureStored(data, column, rows, keepTexts);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.font = grid->font();
    option.fontMetrics = plain;
    Measure m;
    // Texts in the grid's font, with their bounds, measured after the walk.
    struct Candidate {
        int bound;
        QString text;
    };
    std::vector<Candidate> candidates;
    // Only texts whose bound (CharAdvances, rounded as a measured width is)
    // passes the widest text measured so far are shaped and measured, so a
    // fit shapes a handful of texts per column instead of every sampled one.
    const CharAdvances& advances = CharAdvances::onScreen(grid->font());
    for (int r : rows) {
        const QModelIndex at = model->index(r, column);
        const QString text = at.data(Qt::DisplayRole).toString();
        if (ownDelegate) {
            m.widest = std::max(m.widest, delegate->sizeHint(option, at).width() + 3);   // the grid line, as above
        } else if (!text.isEmpty()) {
            const QVariant font = at.data(Qt::FontRole);
            if (font.isValid()) {
                m.widest = std::max(m.widest, QFontMetrics(font.value<QFont>()).horizontalAdvance(text) + margins);
            } else {
                const double sum = advances.sum(text);
                const int b = sum < 0 ? -1 : qRound(sum);
                if (b < 0)
                    m.widest = std::max(m.widest, plain.horizontalAdvance(text) + margins);
                else if (b + margins > m.widest)
                    candidates.push_back({b, text});
            }
        }
        if (keepTexts && !text.isEmpty())
            m.texts.append(text);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
    for (const Candidate& c : candidates) {
        if (c.bound + margins <= m.widest)
            break;
        m.widest = std::max(m.widest, plain.horizontalAdvance(c.text) + margins);
    }
    return m;
}

} // namespace

void fit(QTableView* grid, const QList<ColumnKind>& kinds, By by)
{
    if (!grid || !grid->model())
        return;
    const QAbstractItemModel* model = grid->model();
    WaitCursor wait;
    ColumnStretch* stretch = ColumnStretch::of(grid);
    if (by == By::User)
        stretch->forgetHandWidths();
    const QList<int> rows = sampleRows(model->rowCount());
    const int cap = textCap(grid);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || stretch->isHandWidth(c))
            continue;
        const bool declared = c < kinds.size();
        const Measure values = measure(grid, c, rows, !declared);
        const bool whole = declared ? GridColumns::neverCut(kinds[c]) : looksWhole(values.texts);
        const int title = titleNeed(grid, c);
        int width = std::max(title, values.widest);
        if (!whole)
            width = std::min(width, std::max(title, cap));
        // Free text takes the room left over and gives it back first; an
        // empty column takes none.
        const bool flexible = !whole && values.widest > 0;
        stretch->setColumnWidth(c, width, flexible ? title : width, flexible);
    }
    stretch->restretch();
    grid->viewport()->update();
}

} // namespace GridFit
