#include "reports/ReportTable.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Positions closer than this share a column or a line.
constexpr double kTolerance = 1.0; // mm

bool kept(const ReportBandInstance& b)
{
    switch (b.kind) {
    case ReportBandKind::PageFooter:
        return false;
    case ReportBandKind::PageHeader:
        return b.page == 0;
    case ReportBandKind::DataHeader:
        return !b.repeated;
    default:
        return true;
    }
}

} // namespace

ReportTable ReportTable::fromDocument(const ReportDocument& doc)
{
    ReportTable table;

    // Columns: the distinct left edges of the texts kept.
    std::vector<double> lefts;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text && kept(doc.bands[size_t(item.band)]))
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

    // Lines: per band instance, its items grouped by their top edge.
    for (const ReportPage& page : doc.pages) {
        size_t i = 0;
        while (i < page.items.size()) {
            const int band = page.items[i].band;
            size_t end = i;
            while (end < page.items.size() && page.items[end].band == band)
                ++end;
            const ReportBandInstance& b = doc.bands[size_t(band)];
            if (kept(b)) {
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
                    const int col = columnOf(item.rect.left() - doc.marginLeft);
                    rights[size_t(col)] = qMax(rights[size_t(col)], item.rect.right() - doc.marginLeft);
                    auto same = std::find_if(line.cells.begin(), line.cells.end(),
                                             [&](const ReportTableCell& c) { return c.column == col; });
                    if (same != line.cells.end()) {
                        if (!item.text.isEmpty())
                            same->text += (same->text.isEmpty() ? QString() : QStringLiteral(" ")) + item.text;
                        same->value = QVariant();
                        same->width = qMax(same->width, item.rect.right() - doc.marginLeft - table.columnLefts[size_t(col)]);
                    } else {
                        line.cells.push_back({col, item.text, item.value, item.style,
                                              item.rect.right() - doc.marginLeft - table.columnLefts[size_t(col)]});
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

    table.columnWidths.resize(table.columnLefts.size());
    for (size_t c = 0; c < table.columnLefts.size(); ++c) {
        const double next = c + 1 < table.columnLefts.size() ? table.columnLefts[c + 1] : rights[c];
        table.columnWidths[c] = qMax(5.0, next - table.columnLefts[c]);
    }
    return table;
}
