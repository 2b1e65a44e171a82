#include "reports/ReportTable.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Positions closer than this share a column or a line.
constexpr double kTolerance = 1.0; // mm

bool kept(const ReportBandInstance& b, bool withPageHeader)
{
    switch (b.kind) {
    case ReportBandKind::PageFooter:
        return false;
    case ReportBandKind::PageHeader:
        return withPageHeader && b.page == 0;
    case ReportBandKind::DataHeader:
        return !b.repeated;
    default:
        return true;
    }
}

// What the table is read from.
struct Source {
    const ReportDocument& doc;
    bool withPageHeader;
    bool anyRow; // the report has texts in data rows

    bool isKept(const ReportItem& item) const { return kept(doc.bands[size_t(item.band)], withPageHeader); }
    bool isRow(const ReportItem& item) const { return doc.bands[size_t(item.band)].kind == ReportBandKind::Detail; }
    // A text that settles the columns: a data row's text, or any text kept
    // when the report has no data row.
    bool settlesColumns(const ReportItem& item) const
    {
        return item.kind == ReportItem::Kind::Text && isKept(item) && (!anyRow || isRow(item));
    }
    double left(const ReportItem& item) const { return item.rect.left() - doc.marginLeft; }
    double right(const ReportItem& item) const { return item.rect.right() - doc.marginLeft; }
};

// Whether the report has texts in data rows.
bool hasRowText(const ReportDocument& doc)
{
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text && doc.bands[size_t(item.band)].kind == ReportBandKind::Detail)
                return true;
    return false;
}

// Calls `f` on every text that settles the columns, in page order.
template<typename F>
void forEachColumnText(const Source& src, F&& f)
{
    for (const ReportPage& page : src.doc.pages)
        for (const ReportItem& item : page.items)
            if (src.settlesColumns(item))
                f(item);
}

// The distinct left edges of the texts that settle the columns, edges closer
// than the tolerance taken as one.
std::vector<double> leftEdges(const Source& src)
{
    std::vector<double> lefts;
    forEachColumnText(src, [&](const ReportItem& item) { lefts.push_back(src.left(item)); });
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> columns;
    for (double x : lefts)
        if (columns.empty() || x - columns.back() >= kTolerance)
            columns.push_back(x);
    return columns;
}

// The column whose left edge is at `x` (or the last one before it).
int columnAt(const std::vector<double>& columnLefts, double x)
{
    const auto it = std::upper_bound(columnLefts.begin(), columnLefts.end(), x + kTolerance / 2);
    return qMax(0, int(std::distance(columnLefts.begin(), it)) - 1);
}

// Each column as wide as the room up to the next edge, the last one as its
// widest text; none narrower than 5 mm.
std::vector<double> widthsFor(const Source& src, const std::vector<double>& columnLefts)
{
    std::vector<double> rights(columnLefts.size(), 0.0);
    forEachColumnText(src, [&](const ReportItem& item) {
        double& r = rights[size_t(columnAt(columnLefts, src.left(item)))];
        r = qMax(r, src.right(item));
    });
    std::vector<double> widths(columnLefts.size());
    for (size_t c = 0; c < columnLefts.size(); ++c) {
        const double next = c + 1 < columnLefts.size() ? columnLefts[c + 1] : rights[c];
        widths[c] = qMax(5.0, next - columnLefts[c]);
    }
    return widths;
}

// A picture is a line of its own.
ReportTableLine pictureLine(const ReportBandInstance& b, const ReportItem& item)
{
    ReportTableLine pic;
    pic.band = b.kind;
    pic.image = item.style;
    pic.imageSize = item.rect.size();
    return pic;
}

// A text into its line: a data row's text (any text, when the report has no
// data row) goes to the column of its left edge, any other to columnFor;
// texts meeting in one column are joined by a space.
void placeText(ReportTableLine& line, const ReportTable& table, const Source& src, ReportBandKind band,
               const ReportItem& item)
{
    const double left = src.left(item);
    const int col = !src.anyRow || band == ReportBandKind::Detail
                        ? columnAt(table.columnLefts, left)
                        : table.columnFor(left, src.right(item), src.doc.textStyles[size_t(item.style)].align);
    const double width = qMax(0.0, src.right(item) - table.columnLefts[size_t(col)]);
    auto same = std::find_if(line.cells.begin(), line.cells.end(),
                             [&](const ReportTableCell& c) { return c.column == col; });
    if (same != line.cells.end()) {
        if (!item.text.isEmpty())
            same->text += (same->text.isEmpty() ? QString() : QStringLiteral(" ")) + item.text;
        same->value = QVariant();
        same->width = qMax(same->width, width);
    } else {
        line.cells.push_back({col, item.text, item.value, item.style, width});
    }
}

// The lines of one band instance (the items from `first` to `end`), its
// items grouped by their top edge.
void addBandLines(ReportTable& table, const Source& src, const ReportBandInstance& b,
                  const std::vector<ReportItem>& items, size_t first, size_t end)
{
    std::map<long, ReportTableLine> byTop; // key: top edge in tolerance steps
    std::map<long, bool> hasText;
    for (size_t k = first; k < end; ++k) {
        const ReportItem& item = items[k];
        if (item.kind == ReportItem::Kind::Line)
            continue;
        const long key = std::lround(item.rect.top() / kTolerance);
        if (item.kind == ReportItem::Kind::Image) {
            // Just below any text at its height.
            byTop.emplace(key * 2 + 1, pictureLine(b, item));
            continue;
        }
        ReportTableLine& line = byTop[key * 2];
        line.band = b.kind;
        line.repeats = b.repeats;
        placeText(line, table, src, b.kind, item);
        if (!item.text.isEmpty())
            hasText[key * 2] = true;
    }
    for (auto& [key, line] : byTop) {
        // A line of empty texts says nothing, except a data row.
        if (line.image < 0 && !hasText[key] && b.kind != ReportBandKind::Detail)
            continue;
        std::sort(line.cells.begin(), line.cells.end(),
                  [](const ReportTableCell& a, const ReportTableCell& c) { return a.column < c.column; });
        table.lines.push_back(std::move(line));
    }
}

// The lines of a page, band instance by band instance.
void addPageLines(ReportTable& table, const Source& src, const ReportPage& page)
{
    size_t i = 0;
    while (i < page.items.size()) {
        const int band = page.items[i].band;
        size_t end = i;
        while (end < page.items.size() && page.items[end].band == band)
            ++end;
        const ReportBandInstance& b = src.doc.bands[size_t(band)];
        if (kept(b, src.withPageHeader))
            addBandLines(table, src, b, page.items, i, end);
        i = end;
    }
}

} // namespace

// The column of a text that does not come from a data row: the one its box
// overlaps most. A text spread over several columns, none holding more than
// half of it (a title, a total across the page), goes to the column where
// its text begins: the first it overlaps when it is left aligned, the last
// when right aligned, the one under its centre when centred.
int ReportTable::columnFor(double left, double right, Qt::Alignment align) const
{
    const int n = columnCount();
    if (n == 0)
        return 0;
    int best = -1, first = -1, last = -1;
    double bestOverlap = 0;
    for (int c = 0; c < n; ++c) {
        const double from = columnLefts[size_t(c)];
        const double to = from + columnWidths[size_t(c)];
        const double overlap = qMin(right, to) - qMax(left, from);
        if (overlap <= 0)
            continue;
        if (first < 0)
            first = c;
        last = c;
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = c;
        }
    }
    auto under = [&](double x) {
        int c = 0;
        while (c + 1 < n && columnLefts[size_t(c + 1)] <= x)
            ++c;
        return c;
    };
    if (best < 0) // beside every column
        return under((left + right) / 2);
    if (bestOverlap * 2 > right - left)
        return best;
    if (align & Qt::AlignRight)
        return last;
    if (align & Qt::AlignHCenter)
        return under((left + right) / 2);
    return first;
}

ReportTable ReportTable::fromDocument(const ReportDocument& doc, bool withPageHeader)
{
    const Source src{doc, withPageHeader, hasRowText(doc)};
    ReportTable table;
    // Columns: the distinct left edges of the data rows' texts (of every
    // text kept when the report has no data row), each as wide as the room
    // up to the next edge, the last one as its widest text.
    table.columnLefts = leftEdges(src);
    table.columnWidths = widthsFor(src, table.columnLefts);
    // Lines: per band instance, its items grouped by their top edge.
    for (const ReportPage& page : doc.pages)
        addPageLines(table, src, page);
    return table;
}
