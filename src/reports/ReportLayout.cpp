/*
 * Lays a report template out into a paginated ReportDocument. Layouter::run first gives each text
 * or picture object a style or image index, then places the title, each data band's header, detail
 * rows and footer, and the summary at a running y, breaking to a new page when a band does not
 * fit. Each new page gets the page header and, while a data band with a repeating header prints,
 * that header again; each finished page gets the page footer at the body bottom. Total-page marks
 * are filled in only once every page exists, and those texts are then refitted.
 */
#include "reports/ReportLayout.h"

#include "data/ValueFormat.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportDataSource.h"
#include "reports/ReportFonts.h"
#include "reports/ReportTextMetrics.h"

#include <QHash>

namespace {

// Where a band prints within its data block: row is the 0-based row used for field lookup, line
// the 1-based number shown, count the block's rows. The default (null dataset, row -1) means no
// row, so fields read their source's current row.
struct RowContext {
    const QString* dataset = nullptr; // the data block being printed
    int row = -1;
    int line = 0;
    int count = 0;
};

// A band composed for one place: its items with rects from the band's top
// (x from the page's left edge) and the height it takes.
struct ComposedBand {
    std::vector<ReportItem> items;
    double height = 0;
};

class Layouter {
public:
    // Date and time are formatted once, so every page shows the same stamp.
    Layouter(const ReportTemplate& t, const ReportDataRegistry& data, const ReportProgress& progress, const QDateTime& now)
        : m_t(t), m_data(data), m_progress(progress),
          m_date(ValueFormat::date(now.date())), m_time(ValueFormat::printedTime(now.time()))
    {
    }

    ReportDocument run()
    {
        const ReportPageSettings& p = m_t.page;
        m_doc.title = m_t.name;
        m_doc.pageWidth = p.pageWidth();
        m_doc.pageHeight = p.pageHeight();
        m_doc.marginLeft = p.marginLeft;
        m_doc.marginTop = p.marginTop;
        m_doc.marginRight = p.marginRight;
        m_doc.marginBottom = p.marginBottom;
        // The body ends above the page footer, which is drawn from there: a 297 page with bottom
        // margin 10 and footer 15 gives 272.
        m_bodyBottom = p.pageHeight() - p.marginBottom - (m_t.pageFooter.present ? m_t.pageFooter.height : 0);

        // Styles must be collected before any compose call, which looks them up by object address;
        // the row total only feeds progress.
        collectStyles(m_t.title);
        collectStyles(m_t.pageHeader);
        collectStyles(m_t.summary);
        collectStyles(m_t.pageFooter);
        for (const ReportDataBand& d : m_t.dataBands) {
            collectStyles(d.header);
            collectStyles(d.detail);
            collectStyles(d.footer);
            m_totalRows += m_data.rowCount(d.dataset);
        }
        // The running copies are composed with page 0, so marks stand in for the page number and
        // count.
        m_doc.pageHeader = running(m_t.pageHeader);
        m_doc.pageFooter = running(m_t.pageFooter);

        startPage();
        if (m_t.title.present)
            place(m_t.title, ReportBandKind::Title, {});
        for (const ReportDataBand& d : m_t.dataBands)
            printData(d);
        if (m_t.summary.present)
            place(m_t.summary, ReportBandKind::Summary, {});
        finishPage();

        // The page count is known only now: with 3 pages every total mark becomes "3", and the
        // text is refitted into its box without growing.
        const QString total = QString::number(m_doc.pages.size());
        for (ReportPage& page : m_doc.pages)
            for (ReportItem& item : page.items)
                if (item.hasTotalPages) {
                    item.text.replace(kReportTotalPagesMark, total);
                    item.hasTotalPages = false;
                    fitText(item, false);
                }
        if (m_progress)
            m_progress(QStringLiteral("Impaginazione"), m_totalRows, m_totalRows);
        return std::move(m_doc);
    }

private:
    // Each text object gets its own style entry, with no sharing, and its metrics are pushed in
    // step so m_metrics[i] matches textStyles[i]. Pictures index the images list, and lines get no
    // entry.
    void collectStyles(const ReportBand& band)
    {
        for (const ReportObject& o : band.objects) {
            if (o.kind == ReportObject::Kind::Text) {
                ReportTextStyle s;
                // An empty family or a non-positive size falls back to the page's default.
                s.family = o.fontFamily.isEmpty() ? m_t.page.fontFamily : o.fontFamily;
                s.screenFamily = ReportFonts::installedFamily(s.family);
                s.size = o.fontSize > 0 ? o.fontSize : m_t.page.fontSize;
                s.bold = o.bold;
                s.italic = o.italic;
                s.align = o.align;
                s.wrap = o.wrap;
                s.frame = o.frame;
                // The key is the object's address, so the template must stay alive and unmoved
                // through the layout.
                m_styleOf.insert(&o, int(m_doc.textStyles.size()));
                m_doc.textStyles.push_back(s);
                m_metrics.emplace_back(s);
            } else if (o.kind == ReportObject::Kind::Picture) {
                m_styleOf.insert(&o, int(m_doc.images.size()));
                m_doc.images.push_back(o.image);
            }
        }
    }

    void printData(const ReportDataBand& d)
    {
        const int n = m_data.rowCount(d.dataset);
        // An empty dataset prints only its empty band: no header, detail or footer, and no
        // progress rows.
        if (n == 0) {
            if (d.empty.present)
                place(d.empty, ReportBandKind::DataEmpty, {&d.dataset, -1, 0, 0});
            return;
        }
        if (d.header.present) {
            // The header moves to a new page unless it fits together with one detail band, so it
            // is not left alone at a page bottom; a fresh page takes it regardless.
            if (!fits(d.header.height + d.detail.height) && !m_pageFresh)
                breakPage();
            place(d.header, ReportBandKind::DataHeader, {&d.dataset, 0, 1, n}, d.header.repeat);
            // This is set only after the header is placed, so a page break taken for the header
            // itself does not print it twice.
            if (d.header.repeat)
                m_repeating = &d;
        }
        for (int row = 0; row < n; ++row) {
            // Updated before each row, so a break inside place repeats the header with the current
            // row's context.
            m_repeatContext = {&d.dataset, row, row + 1, n};
            place(d.detail, ReportBandKind::Detail, m_repeatContext);
            // The counter runs across all data bands, so progress is reported every 256 rows
            // overall.
            if (m_progress && (++m_rowsDone % 256) == 0)
                m_progress(QStringLiteral("Impaginazione"), m_rowsDone, m_totalRows);
        }
        // Cleared before the footer, so a break taken for the footer repeats no header.
        m_repeating = nullptr;
        if (d.footer.present)
            place(d.footer, ReportBandKind::DataFooter, {&d.dataset, n - 1, n, n});
    }

    // The small tolerance lets a band ending exactly at the body bottom fit despite rounding.
    bool fits(double height) const { return m_y + height <= m_bodyBottom + 1e-6; }
    // 1-based for the current page, since startPage has already pushed it.
    int pageNumber() const { return int(m_doc.pages.size()); }

    void place(const ReportBand& band, ReportBandKind kind, const RowContext& ctx, bool repeats = false)
    {
        ComposedBand composed = compose(band, kind, ctx, pageNumber());
        // A band too tall even for a fresh page is still placed there, overflowing, because a
        // fresh page never breaks again.
        if (!fits(composed.height) && !m_pageFresh) {
            breakPage();
            composed = compose(band, kind, ctx, pageNumber()); // [Page] on its new page
        }
        put(std::move(composed.items), kind, m_y, false, repeats);
        m_y += composed.height;
        m_pageFresh = false;
    }

    void breakPage()
    {
        finishPage();
        startPage();
    }

    void startPage()
    {
        m_doc.pages.emplace_back();
        // The page header advances y by its template height; only detail bands grow, so its
        // composed height is the same.
        m_y = m_t.page.marginTop;
        if (m_t.pageHeader.present) {
            put(compose(m_t.pageHeader, ReportBandKind::PageHeader, {}, pageNumber()).items,
                 ReportBandKind::PageHeader, m_y, false, false);
            m_y += m_t.pageHeader.height;
        }
        if (m_repeating) {
            // The repeated header uses the current row's context and is marked as repeated.
            ComposedBand header = compose(m_repeating->header, ReportBandKind::DataHeader, m_repeatContext, pageNumber());
            put(std::move(header.items), ReportBandKind::DataHeader, m_y, true, true);
            m_y += header.height;
        }
        m_pageFresh = true;
    }

    void finishPage()
    {
        // This runs before the next page is pushed, so the footer shows the number of the page it
        // closes.
        if (m_t.pageFooter.present)
            put(compose(m_t.pageFooter, ReportBandKind::PageFooter, {}, pageNumber()).items,
                 ReportBandKind::PageFooter, m_bodyBottom, false, false);
    }

    // The page header or footer with marks for the page number and count.
    ReportRunningBand running(const ReportBand& band)
    {
        ReportRunningBand out;
        if (!band.present)
            return out;
        out.height = band.height;
        // The footer is also composed as PageHeader; with page 0 the kind changes nothing, since
        // no text is fitted.
        out.items = compose(band, ReportBandKind::PageHeader, {}, 0).items;
        return out;
    }

    // Puts composed items on the current page at `top`.
    void put(std::vector<ReportItem> items, ReportBandKind kind, double top, bool repeated, bool repeats)
    {
        // Every put records one band entry with a 0-based page index, and its items refer to it by
        // index.
        const int bandIndex = int(m_doc.bands.size());
        m_doc.bands.push_back({kind, pageNumber() - 1, repeated, repeats});
        std::vector<ReportItem>& page = m_doc.pages.back().items;
        for (ReportItem& item : items) {
            item.band = bandIndex;
            // Rects and lines are composed from the band's top and are shifted here to page
            // coordinates.
            item.rect.translate(0, top);
            item.line.translate(0, top);
            page.push_back(std::move(item));
        }
    }

    QVariant fieldValue(const ReportTextPart& part, const RowContext& ctx) const
    {
        // A field part names its dataset in text.
        const ReportDataSource* src = m_data.source(part.text);
        const int n = m_data.rowCount(part.text);
        if (!src || n == 0)
            return {};
        // The context's row is used only while that same dataset prints; otherwise the source's
        // current row is used. Clamping turns the context's -1 into row 0.
        int row = ctx.dataset && *ctx.dataset == part.text ? ctx.row : src->currentRow();
        row = qBound(0, row, n - 1);
        return src->value(row, part.field);
    }

    // Fits an item's text into its box. A data row's wrapped text takes as
    // many lines as it needs (`grow`); any other text the lines its box holds.
    void fitText(ReportItem& item, bool grow) const
    {
        const ReportTextStyle& s = m_doc.textStyles[size_t(item.style)];
        const ReportTextMetrics& metrics = m_metrics[size_t(item.style)];
        // The frame padding is taken off both sides.
        const double width = item.rect.width() - 2 * ReportLayout::framePadding(s);
        int maxLines = 1;
        // A wrapped box that does not grow holds as many whole lines as fit, at least one: height
        // 12 with line height 4.8 gives 2.
        if (s.wrap)
            maxLines = grow ? 0 : qMax(1, int(item.rect.height() / metrics.lineHeight() + 1e-6));
        item.shown = metrics.fit(item.text, width, s.wrap, maxLines);
        if (grow && !item.shown.isEmpty()) {
            // For example, 3 shown lines at 4.8 need 14.4, so a 10-high box grows; a box never
            // shrinks.
            const double needed = (item.shown.count(QLatin1Char('\n')) + 1) * metrics.lineHeight();
            if (needed > item.rect.height())
                item.rect.setHeight(needed);
        }
    }

    // `page` 0 composes a running band: marks in place of the page numbers.
    ComposedBand compose(const ReportBand& band, ReportBandKind kind, const RowContext& ctx, int page)
    {
        ComposedBand out;
        out.height = band.height;
        out.items.reserve(band.objects.size());
        const double left = m_t.page.marginLeft;
        // Only detail bands let wrapped text grow.
        const bool grows = kind == ReportBandKind::Detail;

        for (const ReportObject& o : band.objects) {
            ReportItem item;
            switch (o.kind) {
            case ReportObject::Kind::Text: {
                item.kind = ReportItem::Kind::Text;
                item.style = m_styleOf.value(&o);
                item.rect = QRectF(left + o.x, o.y, o.width, o.height);
                for (const ReportTextPart& part : o.parts) {
                    switch (part.kind) {
                    case ReportTextPart::Kind::Literal:
                        item.text += part.text;
                        break;
                    case ReportTextPart::Kind::Field: {
                        const QVariant v = fieldValue(part, ctx);
                        item.text += ValueFormat::printed(v, o.decimals);
                        // The raw value is kept only when the field is the text's sole part.
                        if (o.parts.size() == 1)
                            item.value = v;
                        break;
                    }
                    case ReportTextPart::Kind::Page:
                        item.text += page > 0 ? QString::number(page) : QString(kReportPageMark);
                        break;
                    case ReportTextPart::Kind::TotalPages:
                        item.text += kReportTotalPagesMark;
                        // Only texts on real pages are flagged for the later replacement; running
                        // bands keep the mark.
                        item.hasTotalPages = page > 0;
                        break;
                    case ReportTextPart::Kind::Date:
                        item.text += m_date;
                        break;
                    case ReportTextPart::Kind::Time:
                        item.text += m_time;
                        break;
                    case ReportTextPart::Kind::Line:
                        item.text += QString::number(ctx.line);
                        if (o.parts.size() == 1)
                            item.value = ctx.line;
                        break;
                    case ReportTextPart::Kind::Count:
                        item.text += QString::number(ctx.count);
                        if (o.parts.size() == 1)
                            item.value = ctx.count;
                        break;
                    }
                }
                // Running bands skip fitting and show their text with the marks in it.
                if (page > 0) {
                    fitText(item, grows && o.wrap);
                    // A grown text keeps the room the band leaves below its box.
                    const double growth = item.rect.height() - o.height;
                    // With band height 20 and an object at y 5 whose height grows from 10 to 18,
                    // growth is 8 and the band becomes max(28, 23) = 28.
                    if (growth > 0)
                        out.height = qMax(out.height, qMax(band.height + growth, o.y + item.rect.height()));
                } else {
                    item.shown = item.text;
                }
                break;
            }
            case ReportObject::Kind::Line:
                item.kind = ReportItem::Kind::Line;
                item.line = QLineF(left + o.x, o.y, left + o.x2, o.y2);
                item.lineWidth = o.lineWidth;
                break;
            case ReportObject::Kind::Picture:
                item.kind = ReportItem::Kind::Image;
                item.style = m_styleOf.value(&o);
                item.rect = QRectF(left + o.x, o.y, o.width, o.height);
                // Aspect fitting is skipped for a null image or a frame with no area, and the
                // picture then fills the frame.
                if (o.keepAspect && !o.image.isNull() && o.width > 0 && o.height > 0) {
                    // Largest box of the picture's proportions, centred in the frame.
                    const QSizeF fitted = QSizeF(o.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                    const QPointF c = item.rect.center();
                    item.rect = QRectF(c.x() - fitted.width() / 2, c.y() - fitted.height() / 2, fitted.width(), fitted.height());
                }
                break;
            }
            // Every object yields exactly one item, lines included.
            out.items.push_back(std::move(item));
        }
        return out;
    }

    const ReportTemplate& m_t;
    const ReportDataRegistry& m_data;
    const ReportProgress& m_progress;
    const QString m_date;
    const QString m_time;

    ReportDocument m_doc;
    QHash<const ReportObject*, int> m_styleOf;
    std::vector<ReportTextMetrics> m_metrics; // by text style
    double m_y = 0;
    double m_bodyBottom = 0;
    bool m_pageFresh = true;
    // The data band whose header repeats on each new page while its rows print.
    const ReportDataBand* m_repeating = nullptr;
    RowContext m_repeatContext;
    int m_totalRows = 0;
    int m_rowsDone = 0;
};

} // namespace

ReportDocument ReportLayout::run(const ReportTemplate& t, const ReportDataRegistry& data, const ReportProgress& progress,
                                 const QDateTime& now)
{
    return Layouter(t, data, progress, now).run();
}

double ReportLayout::framePadding(const ReportTextStyle& style)
{
    // A framed text keeps 0.5 clear on each side of its box.
    return style.frame > 0 ? 0.5 : 0;
}
