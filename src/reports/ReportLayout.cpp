#include "reports/ReportLayout.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportDataSource.h"
#include "reports/ReportFonts.h"

#include <QHash>
#include <QLocale>

namespace {

// Stands for the page count until the pages are counted.
const QChar kTotalPagesMark(0xE000);

struct RowContext {
    const QString* dataset = nullptr; // the data block being printed
    int row = -1;
    int line = 0;
    int count = 0;
};

class Layouter {
public:
    Layouter(const ReportTemplate& t, const ReportDataRegistry& data, const ReportProgress& progress, const QDateTime& now)
        : m_t(t), m_data(data), m_progress(progress),
          m_date(now.date().toString(QStringLiteral("dd/MM/yyyy"))), m_time(now.time().toString(QStringLiteral("hh:mm")))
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
        m_bodyBottom = p.pageHeight() - p.marginBottom - (m_t.pageFooter.present ? m_t.pageFooter.height : 0);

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

        startPage();
        if (m_t.title.present)
            place(m_t.title, ReportBandKind::Title, {});
        for (const ReportDataBand& d : m_t.dataBands)
            printData(d);
        if (m_t.summary.present)
            place(m_t.summary, ReportBandKind::Summary, {});
        finishPage();

        const QString total = QString::number(m_doc.pages.size());
        for (ReportPage& page : m_doc.pages)
            for (ReportItem& item : page.items)
                if (item.hasTotalPages) {
                    item.text.replace(kTotalPagesMark, total);
                    item.hasTotalPages = false;
                }
        if (m_progress)
            m_progress(QStringLiteral("Impaginazione"), m_totalRows, m_totalRows);
        return std::move(m_doc);
    }

private:
    void collectStyles(const ReportBand& band)
    {
        for (const ReportObject& o : band.objects) {
            if (o.kind == ReportObject::Kind::Text) {
                ReportTextStyle s;
                s.family = o.fontFamily.isEmpty() ? m_t.page.fontFamily : o.fontFamily;
                s.screenFamily = ReportFonts::installedFamily(s.family);
                s.size = o.fontSize > 0 ? o.fontSize : m_t.page.fontSize;
                s.bold = o.bold;
                s.italic = o.italic;
                s.align = o.align;
                s.wrap = o.wrap;
                s.frame = o.frame;
                m_styleOf.insert(&o, int(m_doc.textStyles.size()));
                m_doc.textStyles.push_back(s);
            } else if (o.kind == ReportObject::Kind::Picture) {
                m_styleOf.insert(&o, int(m_doc.images.size()));
                m_doc.images.push_back(o.image);
            }
        }
    }

    void printData(const ReportDataBand& d)
    {
        const int n = m_data.rowCount(d.dataset);
        if (n == 0) {
            if (d.empty.present)
                place(d.empty, ReportBandKind::DataEmpty, {&d.dataset, -1, 0, 0});
            return;
        }
        if (d.header.present) {
            if (!fits(d.header.height + d.detail.height) && !m_pageFresh)
                breakPage();
            place(d.header, ReportBandKind::DataHeader, {&d.dataset, 0, 1, n});
            if (d.header.repeat)
                m_repeating = &d;
        }
        for (int row = 0; row < n; ++row) {
            m_repeatContext = {&d.dataset, row, row + 1, n};
            place(d.detail, ReportBandKind::Detail, m_repeatContext);
            if (m_progress && (++m_rowsDone % 256) == 0)
                m_progress(QStringLiteral("Impaginazione"), m_rowsDone, m_totalRows);
        }
        m_repeating = nullptr;
        if (d.footer.present)
            place(d.footer, ReportBandKind::DataFooter, {&d.dataset, n - 1, n, n});
    }

    bool fits(double height) const { return m_y + height <= m_bodyBottom + 1e-6; }

    void place(const ReportBand& band, ReportBandKind kind, const RowContext& ctx)
    {
        if (!fits(band.height) && !m_pageFresh)
            breakPage();
        printBand(band, kind, ctx, m_y, false);
        m_y += band.height;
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
        m_y = m_t.page.marginTop;
        if (m_t.pageHeader.present) {
            printBand(m_t.pageHeader, ReportBandKind::PageHeader, {}, m_y, false);
            m_y += m_t.pageHeader.height;
        }
        if (m_repeating) {
            printBand(m_repeating->header, ReportBandKind::DataHeader, m_repeatContext, m_y, true);
            m_y += m_repeating->header.height;
        }
        m_pageFresh = true;
    }

    void finishPage()
    {
        if (m_t.pageFooter.present)
            printBand(m_t.pageFooter, ReportBandKind::PageFooter, {}, m_bodyBottom, false);
    }

    QVariant fieldValue(const ReportTextPart& part, const RowContext& ctx) const
    {
        const ReportDataSource* src = m_data.source(part.text);
        const int n = m_data.rowCount(part.text);
        if (!src || n == 0)
            return {};
        int row = ctx.dataset && *ctx.dataset == part.text ? ctx.row : src->currentRow();
        row = qBound(0, row, n - 1);
        return src->value(row, part.field);
    }

    void printBand(const ReportBand& band, ReportBandKind kind, const RowContext& ctx, double top, bool repeated)
    {
        const int pageNo = int(m_doc.pages.size());
        const int bandIndex = int(m_doc.bands.size());
        m_doc.bands.push_back({kind, pageNo - 1, repeated});
        std::vector<ReportItem>& items = m_doc.pages.back().items;
        const double left = m_t.page.marginLeft;

        for (const ReportObject& o : band.objects) {
            ReportItem item;
            item.band = bandIndex;
            switch (o.kind) {
            case ReportObject::Kind::Text: {
                item.kind = ReportItem::Kind::Text;
                item.style = m_styleOf.value(&o);
                item.rect = QRectF(left + o.x, top + o.y, o.width, o.height);
                for (const ReportTextPart& part : o.parts) {
                    switch (part.kind) {
                    case ReportTextPart::Kind::Literal:
                        item.text += part.text;
                        break;
                    case ReportTextPart::Kind::Field: {
                        const QVariant v = fieldValue(part, ctx);
                        item.text += ReportLayout::formatValue(v, o.decimals);
                        if (o.parts.size() == 1)
                            item.value = v;
                        break;
                    }
                    case ReportTextPart::Kind::Page:
                        item.text += QString::number(pageNo);
                        break;
                    case ReportTextPart::Kind::TotalPages:
                        item.text += kTotalPagesMark;
                        item.hasTotalPages = true;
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
                break;
            }
            case ReportObject::Kind::Line:
                item.kind = ReportItem::Kind::Line;
                item.line = QLineF(left + o.x, top + o.y, left + o.x2, top + o.y2);
                item.lineWidth = o.lineWidth;
                break;
            case ReportObject::Kind::Picture:
                item.kind = ReportItem::Kind::Image;
                item.style = m_styleOf.value(&o);
                item.rect = QRectF(left + o.x, top + o.y, o.width, o.height);
                if (o.keepAspect && !o.image.isNull() && o.width > 0 && o.height > 0) {
                    // Largest box of the picture's proportions, centred in the frame.
                    const QSizeF fitted = QSizeF(o.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                    const QPointF c = item.rect.center();
                    item.rect = QRectF(c.x() - fitted.width() / 2, c.y() - fitted.height() / 2, fitted.width(), fitted.height());
                }
                break;
            }
            items.push_back(std::move(item));
        }
    }

    const ReportTemplate& m_t;
    const ReportDataRegistry& m_data;
    const ReportProgress& m_progress;
    const QString m_date;
    const QString m_time;

    ReportDocument m_doc;
    QHash<const ReportObject*, int> m_styleOf;
    double m_y = 0;
    double m_bodyBottom = 0;
    bool m_pageFresh = true;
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

QString ReportLayout::formatValue(const QVariant& v, int decimals)
{
    if (!v.isValid() || v.isNull())
        return {};
    auto decimal = [](double d, int places) {
        QString s = places >= 0 ? QString::number(d, 'f', places)
                                : QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    };
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return decimal(v.toDouble(), decimals);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return decimals > 0 ? decimal(v.toDouble(), decimals) : v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}
