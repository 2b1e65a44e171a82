#include "reports/ReportPainter.h"

#include "data/Errors.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTextMetrics.h"
#include "ui/CharAdvances.h"
#include "ui/GlyphRuns.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <memory>

namespace {

// True when the line's characters, side by side on the painting device,
// take less than the width (with room for what shaping may add); false when
// unsure. Cheap, where shaping a line to measure it costs as much as drawing
// it.
bool surelyFits(const CharAdvances& widths, const QString& text, double width)
{
    const double room = width * 0.95;
    const double sum = widths.sum(text, room);
    return sum >= 0 && sum <= room;
}

// The glyphs composed for consecutive lines of one font in one band (a
// row), drawn as one run: on a PDF one text object for the row rather than
// one per line.
class GlyphBatch {
public:
    explicit GlyphBatch(QPainter& painter) : m_painter(painter) {}

    // Adds the glyphs `runs` composed last, the pen at `pen` (on the
    // painter's 1/64 grid).
    void add(const GlyphRuns* runs, int band, const QPointF& pen)
    {
        if (runs != m_runs || band != m_band)
            flush();
        m_runs = runs;
        m_band = band;
        runs->appendTo(pen, m_indexes, m_positions);
    }

    // Draws what was added, before anything else is painted.
    void flush()
    {
        if (m_indexes.isEmpty())
            return;
        {
            QGlyphRun run;
            run.setRawFont(m_runs->rawFont());
            run.setGlyphIndexes(m_indexes);
            run.setPositions(m_positions);
            m_painter.drawGlyphRun(QPointF(), run);
        }
        m_indexes.clear();
        m_positions.clear();
    }

private:
    QPainter& m_painter;
    const GlyphRuns* m_runs = nullptr;
    int m_band = -1;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};

// Paints the pages of one document on one painter, with the fonts and
// measures of its styles set up once for every page.
class PagePainter {
public:
    PagePainter(QPainter& painter, const ReportDocument& doc)
        : m_painter(painter), m_doc(doc), m_sx(painter.device()->logicalDpiX() / 25.4),
          m_sy(painter.device()->logicalDpiY() / 25.4), m_batch(painter)
    {
        // On a PDF the glyphs of most lines are composed rather than shaped
        // (GlyphRuns); screens and printers keep drawing text as is.
        const bool pdf = m_painter.paintEngine() && m_painter.paintEngine()->type() == QPaintEngine::Pdf;
        m_fonts.reserve(m_doc.textStyles.size());
        m_metrics.reserve(m_doc.textStyles.size());
        for (const ReportTextStyle& s : m_doc.textStyles) {
            m_fonts.push_back(ReportTextMetrics::font(s));
            m_metrics.emplace_back(s);
            m_widths.push_back(std::make_unique<CharAdvances>(m_fonts.back(), m_painter.device()));
            m_runs.push_back(nullptr);
            if (!pdf)
                continue;
            // Styles that differ in alignment or frame only share their glyphs.
            for (size_t i = 0; i + 1 < m_fonts.size() && !m_runs.back(); ++i)
                if (m_fonts[i] == m_fonts.back())
                    m_runs.back() = m_runs[i];
            if (!m_runs.back()) {
                m_glyphs.push_back(std::make_unique<GlyphRuns>(m_fonts.back(), m_painter.device()));
                m_runs.back() = m_glyphs.back().get();
            }
        }
    }

    void paint(int page);

private:
    QRectF toDevice(const QRectF& r) const
    {
        return QRectF(r.x() * m_sx, r.y() * m_sy, r.width() * m_sx, r.height() * m_sy);
    }
    void drawLine(const ReportItem& item, const QRectF& box, int flags, const QString& text);
    void drawFitting(const ReportItem& item, const QRectF& box, int flags, const QString& text);

    QPainter& m_painter;
    const ReportDocument& m_doc;
    const double m_sx;
    const double m_sy;
    std::vector<QFont> m_fonts;
    std::vector<ReportTextMetrics> m_metrics;
    std::vector<std::unique_ptr<CharAdvances>> m_widths;
    std::vector<std::unique_ptr<GlyphRuns>> m_glyphs;
    std::vector<GlyphRuns*> m_runs; // by style, null where text is drawn as is
    GlyphBatch m_batch;
};

// Draws one line of the item's text in `box` (device units). The layout
// measured the line to fit its box; a device whose font runs wider (a
// screen's hinted glyphs) has the line narrowed to the box rather than cut.
void PagePainter::drawLine(const ReportItem& item, const QRectF& box, int flags, const QString& text)
{
    const CharAdvances& w = *m_widths[size_t(item.style)];
    if (surelyFits(w, text, box.width())) {
        drawFitting(item, box, flags, text);
        return;
    }
    m_batch.flush();
    const double wide = w.metrics().horizontalAdvance(text);
    if (wide <= box.width() || wide <= 0) {
        m_painter.drawText(box, flags, text);
        return;
    }
    m_painter.save();
    m_painter.translate(box.left(), 0);
    m_painter.scale(box.width() / wide, 1);
    m_painter.drawText(QRectF(0, box.top(), wide, box.height()), (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft, text);
    m_painter.restore();
}

// Draws a line known to fit its box's width where the alignment puts it, as
// drawText(rect, flags) would, without laying the text out as a paragraph
// first (half the cost of a line on a PDF); a line taller than a box that
// clips, or flags beyond the plain alignments, take the paragraph path.
void PagePainter::drawFitting(const ReportItem& item, const QRectF& box, int flags, const QString& text)
{
    constexpr int plain = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
                          | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine;
    const QFontMetricsF& m = m_widths[size_t(item.style)]->metrics();
    const double height = m.ascent() + m.descent();
    if ((flags & ~plain) || (!(flags & Qt::TextDontClip) && height > box.height())
        || text.contains(QChar::LineSeparator) || m_painter.layoutDirection() == Qt::RightToLeft || text.isRightToLeft()) {
        m_batch.flush();
        m_painter.drawText(box, flags, text);
        return;
    }
    GlyphRuns* composer = m_runs[size_t(item.style)];
    const bool composed = composer && composer->compose(text);
    double x = box.left();
    if (flags & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double wide = composed ? composer->width() : m.horizontalAdvance(text);
        x += (flags & Qt::AlignRight) ? box.width() - wide : (box.width() - wide) / 2;
    }
    double y = 0;
    if (flags & Qt::AlignBottom) {
        y = box.height() - height;
    } else if (flags & Qt::AlignVCenter) {
        y = (box.height() - height) / 2;
        // Rounded on the device, as the paragraph path does.
        const QTransform& t = m_painter.transform();
        if (t.type() <= QTransform::TxScale && t.m22() != 0)
            y = -qRound(-y * t.m22()) / t.m22();
    }
    const QPointF pen(x, box.top() + y + m.ascent());
    if (!composed) {
        m_batch.flush();
        m_painter.drawText(pen, text);
        return;
    }
    // Where drawText starts: the pen cut to the painter's fixed point (1/64),
    // from which the glyphs' offsets add up exactly.
    m_batch.add(composer, item.band, QPointF(int(pen.x() * 64) / 64.0, int(pen.y() * 64) / 64.0));
}

void PagePainter::paint(int page)
{
    if (page < 0 || page >= m_doc.pageCount())
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    for (const ReportItem& item : m_doc.pages[size_t(page)].items) {
        switch (item.kind) {
        case ReportItem::Kind::Text: {
            const ReportTextStyle& s = m_doc.textStyles[size_t(item.style)];
            const QRectF r = toDevice(item.rect);
            if (s.frame > 0) {
                m_batch.flush();
                QPen pen(Qt::black, qMax(1.0, s.frame * m_sx));
                pen.setJoinStyle(Qt::MiterJoin);
                m_painter.setPen(pen);
                m_painter.drawRect(r);
            }
            if (item.shown.isEmpty())
                break;
            if (currentFont != item.style) {
                m_painter.setFont(m_fonts[size_t(item.style)]);
                currentFont = item.style;
            }
            m_painter.setPen(Qt::black);
            // The layout fitted the text to its box (inside a frame's margin);
            // each line is drawn whole within it (drawLine).
            const double pad = ReportLayout::framePadding(s);
            const QRectF inner = item.rect.adjusted(pad, 0, -pad, 0);
            if (!item.shown.contains(QLatin1Char('\n'))) {
                drawLine(item, toDevice(inner), int(s.align), item.shown);
                break;
            }
            // Wrapped lines stand where the layout measured them, whatever
            // line spacing the device's font has, so a grown row holds them.
            m_batch.flush();
            const QStringList lines = item.shown.split(QLatin1Char('\n'));
            const double lineHeight = m_metrics[size_t(item.style)].lineHeight();
            double top = inner.top();
            if (s.align & Qt::AlignBottom)
                top = inner.bottom() - lines.size() * lineHeight;
            else if (s.align & Qt::AlignVCenter)
                top = inner.center().y() - lines.size() * lineHeight / 2;
            m_painter.save();
            m_painter.setClipRect(toDevice(inner.adjusted(0, 0, 0, lineHeight / 4)), Qt::IntersectClip);
            for (qsizetype k = 0; k < lines.size(); ++k) {
                const QRectF line(inner.left(), top + k * lineHeight, inner.width(), lineHeight);
                drawLine(item, toDevice(line), int((s.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextDontClip),
                         lines[k]);
            }
            // The clip holds the item's lines only.
            m_batch.flush();
            m_painter.restore();
            break;
        }
        case ReportItem::Kind::Line: {
            m_batch.flush();
            QPen pen(Qt::black, qMax(1.0, item.lineWidth * m_sx));
            pen.setCapStyle(Qt::FlatCap);
            m_painter.setPen(pen);
            m_painter.drawLine(QLineF(item.line.x1() * m_sx, item.line.y1() * m_sy, item.line.x2() * m_sx, item.line.y2() * m_sy));
            break;
        }
        case ReportItem::Kind::Image: {
            m_batch.flush();
            const QImage& img = m_doc.images[size_t(item.style)];
            if (!img.isNull())
                m_painter.drawImage(toDevice(item.rect), img);
            break;
        }
        }
    }
    m_batch.flush();
    m_painter.restore();
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& doc, const ReportProgress& progress)
{
    PagePainter pages(painter, doc);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        pages.paint(i);
        if (progress)
            progress(QStringLiteral("Scrittura delle pagine"), i + 1, doc.pageCount());
    }
}

} // namespace

QPageLayout ReportPainter::pageLayout(const ReportDocument& doc)
{
    const QSizeF portrait(qMin(doc.pageWidth, doc.pageHeight), qMax(doc.pageWidth, doc.pageHeight));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void ReportPainter::paintPage(QPainter& painter, const ReportDocument& doc, int page)
{
    PagePainter(painter, doc).paint(page);
}

QImage ReportPainter::renderPage(const ReportDocument& doc, int page, double dpi)
{
    const int d = qMax(10, qRound(dpi));
    QImage img(qMax(1, qRound(doc.pageWidth / 25.4 * d)), qMax(1, qRound(doc.pageHeight / 25.4 * d)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(d / 0.0254));
    img.setDotsPerMeterY(qRound(d / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page);
    return img;
}

void ReportPainter::writePdf(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(shown, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Folva QZ"));
        writer.setPageLayout(pageLayout(doc));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(shown));
        paintPages(painter, writer, doc, progress);
        painter.end();
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(shown, file.errorString()));
}

void ReportPainter::print(const ReportDocument& doc, QPrinter& printer, const ReportProgress& progress)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
    printer.setDocName(doc.title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Impossibile avviare la stampa su \"%1\".").arg(printer.printerName()));
    paintPages(painter, printer, doc, progress);
    painter.end();
}
