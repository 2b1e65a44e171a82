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
    ReportTable table;
    auto isKept = [&](const ReportItem& item) { return kept(doc.bands[size_t(item.band)], withPageHeader); };
    auto isRow = [&](const ReportItem& item) { return doc.bands[size_t(item.band)].kind == ReportBandKind::Detail; };

    // Columns: the distinct left edges of the data rows' texts (of every
    // text kept when the report has no data row), each as wide as the room
    // up to the next edge, the last one as its widest text.
    bool anyRow = false;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            anyRow = anyRow || (item.kind == ReportItem::Kind::Text && isRow(item));
    std::vector<double> lefts;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text && isKept(item) && (!anyRow || isRow(item)))
                lefts.push_back(item.rect.left() - doc.marginLeft);
    std::sort(lefts.begin(), lefts.end());
    for (double x : lefts)
        if (table.columnLefts.empty() || x - table.columnLefts.back() >= kTolerance)
            table.columnLefts.push_back(x);

    auto columnOf = [&](double x) {
        const auto it = std::upper_bound(table.columnLefts.begin(), table.columnLefts.end(), x + kTolerance / 2);
        return qMax(0, int(std::distance(table.columnLefts.begin(), it)) - 1);
    };

    std::vector<double> rights(table.columnLefts.size(), 0.0);
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text && isKept(item) && (!anyRow || isRow(item))) {
                double& r = rights[size_t(columnOf(item.rect.left() - doc.marginLeft))];
                r = qMax(r, item.rect.right() - doc.marginLeft);
            }
    table.columnWidths.resize(table.columnLefts.size());
    for (size_t c = 0; c < table.columnLefts.size(); ++c) {
        const double next = c + 1 < table.columnLefts.size() ? table.columnLefts[c + 1] : rights[c];
        table.columnWidths[c] = qMax(5.0, next - table.columnLefts[c]);
    }

    // Lines: per band instance, its items grouped by their top edge.
    for (const ReportPage& page : doc.pages) {
        size_t i = 0;
        while (i < page.items.size()) {
            const int band = page.items[i].band;
            size_t end = i;
            while (end < page.items.size() && page.items[end].band == band)
                ++end;
            const ReportBandInstance& b = doc.bands[size_t(band)];
            if (kept(b, withPageHeader)) {
                std::map<long, ReportTableLine> byTop; // key: top edge in tolerance steps
                std::map<long, bool> hasText;
                for (size_t k = i; k < end; ++k) {
                    const ReportItem& item = page.items[k];
                    if (item.kind == ReportItem::Kind::Line)
                        continue;
                    const long key = std::lround(item.rect.top() / kTolerance);
                    if (item.kind == ReportItem::Kind::Image) {
                        // A picture is a line of its own, just below any text at its height.
                        ReportTableLine pic;
                        pic.band = b.kind;
                        pic.image = item.style;
                        pic.imageSize = item.rect.size();
                        byTop.emplace(key * 2 + 1, pic);
                        continue;
                    }
                    ReportTableLine& line = byTop[key * 2];
                    line.band = b.kind;
                    line.repeats = b.repeats;
                    const double left = item.rect.left() - doc.marginLeft;
                    const int col = !anyRow || b.kind == ReportBandKind::Detail
                                        ? columnOf(left)
                                        : table.columnFor(left, item.rect.right() - doc.marginLeft,
                                                          doc.textStyles[size_t(item.style)].align);
                    const double width = qMax(0.0, item.rect.right() - doc.marginLeft - table.columnLefts[size_t(col)]);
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
            i = end;
        }
    }

    return table;
}
