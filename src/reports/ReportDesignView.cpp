/*
 * Draws a report template as an editable sheet in a QGraphicsView, with scene units in millimetres
 * and nothing added to the scene as items, and turns mouse, keyboard and drop input into edits.
 * place() stacks the bands down from the top margin and puts the page footer at the page foot; hit
 * tests, painting and the two rulers all read that placement. During a drag each mouse move
 * rebuilds m_preview from m_template and applies the gesture to it, and painting re-places what
 * shown() returns. On release, or on a nudge, deletion or paste, the view emits edited() with a
 * changed copy. m_template is assigned only in setTemplate, and dropped text is only reported
 * through textDropped.
 */
#include "reports/ReportDesignView.h"

#include "reports/ReportFonts.h"
#include "reports/ReportTemplateWriter.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLabelColumn = 52; // mm left of the sheet for the band names
constexpr double kRoom = 6;         // mm of grey around the sheet
constexpr double kUnits = 20;       // painting units per mm for texts
constexpr int kRulerSize = 22;      // pixels
// Side of a square resize handle in screen pixels; handles() converts it to millimetres with
// pixel(), so handles keep one size at every zoom.
constexpr double kHandlePixels = 7;

// White is returned only for a value outside the enumerators.
QColor bandTint(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::PageHeader:
    case ReportBandKind::PageFooter:
        return QColor(0xF3, 0xF3, 0xF3);
    case ReportBandKind::Title:
    case ReportBandKind::Summary:
        return QColor(0xFF, 0xFB, 0xEA);
    case ReportBandKind::DataHeader:
    case ReportBandKind::DataFooter:
        return QColor(0xEE, 0xF6, 0xEE);
    case ReportBandKind::Detail:
        return QColor(0xEA, 0xF2, 0xFC);
    case ReportBandKind::DataEmpty:
        return QColor(0xF8, 0xEE, 0xEE);
    }
    return Qt::white;
}

// Keeps one decimal, drops a trailing ".0" and uses a decimal comma, so 7 gives "7" and 7.5 gives
// "7,5".
QString mmText(double v)
{
    QString s = QString::number(v, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

void paintText(QPainter* p, const QRectF& box, const ReportObject& o, const ReportPageSettings& page)
{
    // Text is painted at kUnits units per millimetre, so the font gets a whole pixel size. For
    // example, 10 pt is 10 * 25.4 / 72 = 3.53 mm, which at 20 units per mm is 70.56 and rounds to
    // 71.
    p->save();
    p->translate(box.topLeft());
    p->scale(1 / kUnits, 1 / kUnits);
    QFont font(ReportFonts::installedFamily(o.fontFamily.isEmpty() ? page.fontFamily : o.fontFamily));
    // A font size of zero or less on the object means the page's size is used.
    const double points = o.fontSize > 0 ? o.fontSize : page.fontSize;
    // The max keeps the pixel size at least 1, which QFont requires, even for very small point
    // sizes.
    font.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * kUnits))));
    font.setBold(o.bold);
    font.setItalic(o.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    p->setFont(font);
    p->setPen(Qt::black);
    const QRectF r(0, 0, box.width() * kUnits, box.height() * kUnits);
    // Clipping to the box keeps text that overflows from showing outside it.
    p->setClipRect(r);
    // o.align is passed straight through as Qt alignment flags.
    int flags = int(o.align);
    if (o.wrap)
        flags |= Qt::TextWordWrap;
    QString text = o.text;
    // Without wrapping, line breaks become spaces so the text stays on one line.
    if (!o.wrap)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p->drawText(r, flags, text);
    p->restore();
}

} // namespace

// A millimetre ruler along the top or the left of the drawing: zero on the
// left margin across, on the sheet's top edge down.
class ReportDesignView::Ruler : public QWidget {
public:
    // Created as a child of the view; resizeEvent places it in the margin that setViewportMargins
    // leaves free.
    Ruler(ReportDesignView* view, Qt::Orientation o) : QWidget(view), m_view(view), m_orientation(o) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF0));
        p.setPen(QColor(0x60, 0x60, 0x60));
        const bool across = m_orientation == Qt::Horizontal;
        const ReportPageSettings& page = m_view->m_template.page;
        const QPoint offset = across ? QPoint(kRulerSize, 0) : QPoint(0, kRulerSize);
        // Maps a ruler millimetre to a pixel in this widget. Across, millimetres count from the
        // left margin, so scene x = marginLeft + mm. The offset is added because each ruler starts
        // kRulerSize pixels before the viewport.
        auto pixelOf = [&](double mm) {
            const QPointF scene = across ? QPointF(page.marginLeft + mm, 0) : QPointF(0, mm);
            const QPoint v = m_view->mapFromScene(scene) + offset;
            return across ? v.x() : v.y();
        };
        // Pixels per millimetre are measured over 10 mm through the view's mapping, so they follow
        // zoom and scrolling.
        const double perMm = std::abs(pixelOf(10) - pixelOf(0)) / 10.0;
        // Ticks are every 1 mm at 3 or more pixels per mm, every 5 mm at 1 or more, and every 10
        // mm below that. At 2 px/mm, for example, they fall every 5 mm.
        const int step = perMm >= 3 ? 1 : perMm >= 1 ? 5 : 10;
        // Across, the ruler runs from the paper's left edge (minus the left margin) to its right
        // edge; down, it runs from 0 to the placed sheet height.
        const double startScene = across ? -page.marginLeft : 0;
        const double endScene = across ? page.pageWidth() - page.marginLeft : m_view->m_place.sheetHeight;
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        const int length = across ? width() : height();
        // ceil starts the loop at the first whole millimetre inside the range; a 10 mm margin
        // starts it at -10.
        for (int mm = int(std::ceil(startScene)); mm <= int(endScene); ++mm) {
            if (mm % step != 0)
                continue;
            const int at = pixelOf(mm);
            // Skips ticks under the corner square or past the widget's end.
            if (at < kRulerSize || at > length)
                continue;
            // Ticks are 18 px on multiples of 10, 8 px on other multiples of 5, and 4 px
            // elsewhere.
            const int tick = mm % 10 == 0 ? kRulerSize - 4 : mm % 5 == 0 ? 8 : 4;
            if (across)
                p.drawLine(at, kRulerSize - tick, at, kRulerSize);
            else
                p.drawLine(kRulerSize - tick, at, kRulerSize, at);
            // Labels go every 10 mm when there are at least 2 pixels per mm; at lower zoom they go
            // every 50 mm so they do not overlap.
            if (mm % 10 == 0 && (perMm >= 2 || mm % 50 == 0)) {
                const QString label = QString::number(mm);
                if (across)
                    p.drawText(at + 2, 10, label);
                else
                    p.drawText(QRect(0, at + 1, kRulerSize - 2, 10), Qt::AlignRight | Qt::AlignTop, label);
            }
        }
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        if (across)
            p.drawLine(0, height() - 1, width(), height() - 1);
        else
            p.drawLine(width() - 1, 0, width() - 1, height());
    }

private:
    ReportDesignView* m_view;
    Qt::Orientation m_orientation;
};

ReportDesignView::ReportDesignView(QWidget* parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("viewDisegno"));
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(QColor(0x9A, 0x9A, 0x9A));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Nothing in this file is added to the scene as items; the sheet is painted in drawBackground
    // and drawForeground, so the whole viewport is repainted on each update.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Leaves a kRulerSize strip on the top and left for the two rulers.
    setViewportMargins(kRulerSize, kRulerSize, 0, 0);
    m_top = new Ruler(this, Qt::Horizontal);
    m_left = new Ruler(this, Qt::Vertical);
    setAccessibleName(QStringLiteral("Disegno della pagina"));
    // Must come after the rulers are created, because setZoom updates them.
    setZoom(1.0);
}

ReportDesignView::~ReportDesignView() = default;

// Millimetres per screen pixel at the current zoom, used to turn pixel tolerances into scene
// units. It gives 0.25 when the scale is not positive.
double ReportDesignView::pixel() const
{
    const double scale = transform().m11();
    return scale > 0 ? 1.0 / scale : 0.25;
}

void ReportDesignView::setZoom(double zoom)
{
    // Zoom 1.0 means real size at the screen's logical DPI; at 96 dpi that is 96 / 25.4 = 3.78
    // pixels per mm.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    const double perMm = m_zoom * logicalDpiX() / 25.4;
    setTransform(QTransform::fromScale(perMm, perMm));
    m_top->update();
    m_left->update();
}

void ReportDesignView::fitWidth()
{
    const double perMmAtOne = logicalDpiX() / 25.4;
    // The scene width counts the label column and the grey room on both sides; for a 210 mm page
    // that is 52 + 210 + 12 = 274 mm.
    const double needed = kLabelColumn + m_template.page.pageWidth() + 2 * kRoom;
    // The vertical scrollbar's width is taken off so the sheet still fits when the bar appears.
    const int room = viewport()->width() - verticalScrollBar()->sizeHint().width();
    // A viewport 50 pixels wide or less leaves the zoom unchanged.
    if (room > 50)
        setZoom(room / (needed * perMmAtOne));
}

void ReportDesignView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    // The top ruler also covers the corner square; the left ruler matches the viewport's height.
    m_top->setGeometry(vp.left() - kRulerSize, vp.top() - kRulerSize, vp.width() + kRulerSize, kRulerSize);
    m_left->setGeometry(vp.left() - kRulerSize, vp.top(), kRulerSize, vp.height());
}

void ReportDesignView::scrollContentsBy(int dx, int dy)
{
    // Ruler ticks come from mapFromScene, so the rulers must repaint whenever the view scrolls.
    QGraphicsView::scrollContentsBy(dx, dy);
    m_top->update();
    m_left->update();
}

// Stacks every band except the page footer from the top margin in bands() order. The footer then
// goes at the page foot, or right below the last band if the bands already reach past that. For
// example, with a 297 mm page, 10 mm margins and an 8 mm footer, the foot is at 279. Bands ending
// at 250 give a footer at 279 and a 297 mm sheet; bands ending at 300 give a footer at 300 and a
// sheet of 300 + 8 + 10 = 318.
ReportDesignView::Placement ReportDesignView::place(const ReportTemplate& t)
{
    Placement out;
    const ReportPageSettings& page = t.page;
    double y = page.marginTop;
    const std::vector<ReportBandRef> bands = ReportDesignEdit::bands(t);
    for (const ReportBandRef& ref : bands) {
        if (ref.kind == ReportBandKind::PageFooter)
            continue;
        out.tops.emplace_back(ref, y);
        y += ReportDesignEdit::band(t, ref)->height;
    }
    double bottom = y;
    if (t.pageFooter.present) {
        const double atFoot = page.pageHeight() - page.marginBottom - t.pageFooter.height;
        const double top = std::max(y, atFoot);
        out.tops.emplace_back(ReportBandRef{ReportBandKind::PageFooter, -1}, top);
        bottom = top + t.pageFooter.height;
    }
    out.sheetHeight = std::max(page.pageHeight(), bottom + page.marginBottom);
    return out;
}

void ReportDesignView::setTemplate(const ReportTemplate& t)
{
    m_template = t;
    m_place = place(m_template);
    // What no longer exists leaves the selection.
    std::vector<ReportObjectRef> kept;
    // A reference is kept when it still resolves in the new template.
    for (const ReportObjectRef& r : m_selection)
        if (ReportDesignEdit::object(m_template, r))
            kept.push_back(r);
    const bool selectionLost = kept.size() != m_selection.size();
    m_selection = kept;
    // When the current band is gone or not present, the first detail band becomes current, else
    // the first band, else a default reference.
    if (!ReportDesignEdit::band(m_template, m_band) || !ReportDesignEdit::band(m_template, m_band)->present) {
        const auto bands = ReportDesignEdit::bands(m_template);
        const auto detail = std::find_if(bands.begin(), bands.end(), [](const ReportBandRef& b) { return b.kind == ReportBandKind::Detail; });
        m_band = detail != bands.end() ? *detail : bands.empty() ? ReportBandRef{} : bands.front();
    }
    updateSceneRect();
    viewport()->update();
    m_top->update();
    m_left->update();
    // selectionChanged fires here only when some references were dropped.
    if (selectionLost)
        Q_EMIT selectionChanged();
}

void ReportDesignView::setBanner(const QString& text)
{
    m_banner = text;
    viewport()->update();
}

void ReportDesignView::updateSceneRect()
{
    const double w = m_template.page.pageWidth();
    // The scene reaches kLabelColumn + kRoom left of the sheet and kRoom beyond its other edges.
    scene()->setSceneRect(QRectF(-kLabelColumn - kRoom, -kRoom, kLabelColumn + w + 2 * kRoom, m_place.sheetHeight + 2 * kRoom));
}

void ReportDesignView::setSelection(std::vector<ReportObjectRef> refs)
{
    m_selection = std::move(refs);
    // The current band follows the band of the last selected object.
    if (!m_selection.empty())
        m_band = m_selection.back().band;
    viewport()->update();
    Q_EMIT selectionChanged();
}

void ReportDesignView::setCurrentBand(const ReportBandRef& band)
{
    m_band = band;
    viewport()->update();
    Q_EMIT selectionChanged();
}

QPointF ReportDesignView::bandOrigin(const ReportBandRef& band) const
{
    // While a drag is on, origins come from the preview's placement, so boxes follow bands that
    // have grown during the drag.
    const Placement& pl = m_drag == Drag::None ? m_place : place(m_preview);
    for (const auto& [ref, top] : pl.tops)
        if (ref == band)
            return {shown().page.marginLeft, top};
    // A band not in the placement gives (0, 0).
    return {};
}

std::optional<ReportBandRef> ReportDesignView::bandAt(QPointF scene) const
{
    // Uses the committed placement. The y range is half-open, so a shared edge belongs to the
    // lower band; x runs from the label column to the sheet's right edge.
    for (const auto& [ref, top] : m_place.tops) {
        const ReportBand* b = ReportDesignEdit::band(m_template, ref);
        if (scene.y() >= top && scene.y() < top + b->height && scene.x() > -kLabelColumn
            && scene.x() < m_template.page.pageWidth())
            return ref;
    }
    return std::nullopt;
}

QRectF ReportDesignView::sceneRect(const ReportObjectRef& ref) const
{
    const ReportObject* o = ReportDesignEdit::object(shown(), ref);
    if (!o)
        return {};
    return ReportDesignEdit::bounds(*o).translated(bandOrigin(ref.band));
}

std::optional<ReportObjectRef> ReportDesignView::objectAt(QPointF scene) const
{
    // Lines get a hit tolerance of at least 0.8 mm or 3 screen pixels, because their boxes can be
    // zero-sized.
    const double reach = std::max(0.8, 3 * pixel());
    // Searches from the last band and the last object backwards; objects painted later sit on top,
    // so the visible one wins.
    for (auto it = m_place.tops.rbegin(); it != m_place.tops.rend(); ++it) {
        const ReportBand* b = ReportDesignEdit::band(m_template, it->first);
        for (int i = int(b->objects.size()) - 1; i >= 0; --i) {
            const ReportObjectRef ref{it->first, i};
            QRectF r = sceneRect(ref);
            if (b->objects[size_t(i)].kind == ReportObject::Kind::Line)
                r.adjust(-reach, -reach, reach, reach);
            if (r.contains(scene))
                return ref;
        }
    }
    return std::nullopt;
}

std::vector<QRectF> ReportDesignView::handles(const QRectF& box) const
{
    const double s = kHandlePixels * pixel();
    // The order is fixed: 0 top left, then clockwise, 1 top middle, 2 top right, 3 right middle, 4
    // bottom right, 5 bottom middle, 6 bottom left, 7 left middle. updateCursor and the resize
    // drag rely on these indices.
    const QPointF points[] = {box.topLeft(),     QPointF(box.center().x(), box.top()),    box.topRight(),
                              QPointF(box.right(), box.center().y()), box.bottomRight(), QPointF(box.center().x(), box.bottom()),
                              box.bottomLeft(),  QPointF(box.left(), box.center().y())};
    std::vector<QRectF> out;
    for (const QPointF& p : points)
        out.emplace_back(p.x() - s / 2, p.y() - s / 2, s, s);
    return out;
}

int ReportDesignView::handleAt(QPointF scene) const
{
    // Handles exist only when exactly one object is selected.
    if (m_selection.size() != 1)
        return -1;
    const auto hs = handles(sceneRect(m_selection.front()));
    for (int i = 0; i < int(hs.size()); ++i)
        if (hs[size_t(i)].adjusted(-pixel(), -pixel(), pixel(), pixel()).contains(scene))
            return i;
    return -1;
}

std::optional<ReportBandRef> ReportDesignView::bandEdgeAt(QPointF scene) const
{
    // Tests for a point within 3 screen pixels of any band's bottom edge; the first band in
    // placement order wins.
    const double reach = 3 * pixel();
    const ReportPageSettings& page = m_template.page;
    if (scene.x() < -kLabelColumn || scene.x() > page.pageWidth())
        return std::nullopt;
    for (const auto& [ref, top] : m_place.tops) {
        const double bottom = top + ReportDesignEdit::band(m_template, ref)->height;
        if (std::abs(scene.y() - bottom) <= reach)
            return ref;
    }
    return std::nullopt;
}

// Gives the band-relative boxes that a drag snaps to. Selected objects are left out, so a dragged
// box never snaps to its own old edges.
std::vector<QRectF> ReportDesignView::neighbours(const ReportBandRef& band) const
{
    std::vector<QRectF> out;
    const ReportBand* b = ReportDesignEdit::band(m_template, band);
    if (!b)
        return out;
    for (int i = 0; i < int(b->objects.size()); ++i) {
        const ReportObjectRef ref{band, i};
        if (std::find(m_selection.begin(), m_selection.end(), ref) == m_selection.end())
            out.push_back(ReportDesignEdit::bounds(b->objects[size_t(i)]));
    }
    // The band's own edges and the right margin are edges to snap to as well.
    out.emplace_back(0, 0, m_template.page.contentWidth(), b->height);
    return out;
}

QString ReportDesignView::selectionKey() const
{
    QStringList parts;
    for (const ReportObjectRef& r : m_selection)
        parts << QStringLiteral("%1/%2/%3").arg(int(r.band.kind)).arg(r.band.data).arg(r.index);
    return parts.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// Painting

void ReportDesignView::drawBackground(QPainter* p, const QRectF& rect)
{
    QGraphicsView::drawBackground(p, rect);
    const ReportTemplate& t = shown();
    // During a drag the shown template is re-placed on every paint, so grown bands push the ones
    // below down.
    const Placement pl = m_drag == Drag::None ? m_place : place(t);
    const ReportPageSettings& page = t.page;
    const QRectF sheet(0, 0, page.pageWidth(), pl.sheetHeight);
    // A grey copy offset by 0.8 mm draws the sheet's shadow.
    p->fillRect(sheet.translated(0.8, 0.8), QColor(0x70, 0x70, 0x70));
    p->fillRect(sheet, Qt::white);
    if (pl.sheetHeight > page.pageHeight() + 0.01) { // the bands need more than one page
        QPen pen(QColor(0xC0, 0x40, 0x40), 0, Qt::DashLine);
        pen.setCosmetic(true);
        p->setPen(pen);
        p->drawLine(QPointF(0, page.pageHeight()), QPointF(page.pageWidth(), page.pageHeight()));
    }

    QPen margin(QColor(0xB0, 0xC4, 0xDE), 0, Qt::DotLine);
    margin.setCosmetic(true);
    p->setPen(margin);
    p->setBrush(Qt::NoBrush);
    // The dotted margin frame runs down the whole placed sheet, not just one page.
    p->drawRect(QRectF(page.marginLeft, page.marginTop, page.contentWidth(), pl.sheetHeight - page.marginTop - page.marginBottom));

    QFont labelFont(font());
    // The label is 2.8 mm tall, which is 56 pixels in the scaled painting units.
    labelFont.setPixelSize(std::max(1, int(std::lround(2.8 * kUnits))));
    for (const auto& [ref, top] : pl.tops) {
        const ReportBand* b = ReportDesignEdit::band(t, ref);
        const QRectF area(page.marginLeft, top, page.contentWidth(), b->height);
        QColor tint = bandTint(ref.kind);
        // The current band gets a slightly darker tint and, below, a bold blue label.
        if (ref == m_band)
            tint = tint.darker(106);
        p->fillRect(area, tint);
        QPen edge(QColor(0x90, 0x90, 0x90), 0, Qt::DashLine);
        edge.setCosmetic(true);
        p->setPen(edge);
        p->drawLine(area.bottomLeft(), area.bottomRight());

        // The band's name and height beside the sheet.
        p->save();
        p->translate(-kLabelColumn, top);
        p->scale(1 / kUnits, 1 / kUnits);
        QFont f = labelFont;
        f.setBold(ref == m_band);
        p->setFont(f);
        p->setPen(ref == m_band ? QColor(0x10, 0x30, 0x80) : QColor(0x20, 0x20, 0x20));
        // The label box is at least 3.5 mm tall, so thin bands still show their names.
        const QRectF label(0, 0, (kLabelColumn - 2) * kUnits, std::max(b->height, 3.5) * kUnits);
        const QString text = QStringLiteral("%1 · %2 mm").arg(ReportDesignEdit::bandName(t, ref), mmText(b->height));
        p->drawText(label, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, text);
        p->restore();

        for (const ReportObject& o : b->objects) {
            const QRectF box = ReportDesignEdit::bounds(o).translated(area.topLeft());
            switch (o.kind) {
            case ReportObject::Kind::Text: {
                QPen outline(QColor(0xC8, 0xC8, 0xC8), 0, Qt::DotLine);
                outline.setCosmetic(true);
                p->setPen(outline);
                p->setBrush(Qt::NoBrush);
                p->drawRect(box);
                // The frame pen's width is in millimetres; a frame of 0 leaves only the dotted
                // guide outline.
                if (o.frame > 0) {
                    p->setPen(QPen(Qt::black, o.frame));
                    p->drawRect(box);
                }
                paintText(p, box, o, page);
                break;
            }
            case ReportObject::Kind::Line: {
                // Lines with a width of 0.05 mm or less are drawn 0.05 mm wide.
                QPen pen(Qt::black, std::max(o.lineWidth, 0.05));
                p->setPen(pen);
                p->drawLine(QPointF(o.x, o.y) + area.topLeft(), QPointF(o.x2, o.y2) + area.topLeft());
                break;
            }
            case ReportObject::Kind::Picture:
                if (!o.image.isNull()) {
                    QRectF target = box;
                    // With keepAspect, the image is scaled to fit inside the box and centred in
                    // it.
                    if (o.keepAspect) {
                        const QSizeF size = QSizeF(o.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                        target = QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
                    }
                    p->drawImage(target, o.image);
                }
                break;
            }
        }
    }
}

void ReportDesignView::drawForeground(QPainter* p, const QRectF&)
{
    // Cosmetic pens keep the selection outline 2 screen pixels wide at every zoom.
    QPen pen(QColor(0x1E, 0x64, 0xD0), 2);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    for (const ReportObjectRef& r : m_selection)
        p->drawRect(sceneRect(r));
    if (m_selection.size() == 1) {
        p->setBrush(Qt::white);
        QPen thin(QColor(0x1E, 0x64, 0xD0), 1);
        thin.setCosmetic(true);
        p->setPen(thin);
        for (const QRectF& h : handles(sceneRect(m_selection.front())))
            p->drawRect(h);
    }
    if (m_drag == Drag::Rubber) {
        QPen dash(QColor(0x1E, 0x64, 0xD0), 1, Qt::DashLine);
        dash.setCosmetic(true);
        p->setPen(dash);
        p->setBrush(QColor(0x1E, 0x64, 0xD0, 30));
        p->drawRect(m_rubber);
    }
    if (!m_banner.isEmpty()) {
        p->save();
        // The banner is drawn in viewport pixels. While it shows, presses and drags are refused in
        // mousePressEvent and dragEnterEvent.
        p->resetTransform();
        const QRect r(10, 10, viewport()->width() - 20, 60);
        p->fillRect(r, QColor(0xFF, 0xF0, 0xC0));
        p->setPen(QColor(0x80, 0x30, 0x00));
        p->drawRect(r);
        p->drawText(r.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_banner);
        p->restore();
    }
}

// ---------------------------------------------------------------------------
// Mouse

void ReportDesignView::updateCursor(QPointF scene)
{
    // Handles come first, then objects, then band edges; shapes[] follows the handle order from
    // handles().
    const int h = handleAt(scene);
    if (h >= 0) {
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                 Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        viewport()->setCursor(shapes[h]);
    } else if (objectAt(scene)) {
        viewport()->setCursor(Qt::SizeAllCursor);
    } else if (bandEdgeAt(scene)) {
        viewport()->setCursor(Qt::SplitVCursor);
    } else {
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

void ReportDesignView::mousePressEvent(QMouseEvent* event)
{
    // Presses with other buttons, or any press while the banner shows, go to the base class.
    if (event->button() != Qt::LeftButton || !m_banner.isEmpty()) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF scene = mapToScene(event->position().toPoint());
    m_pressScene = scene;
    // The preview starts as a copy of the template, so a press and release without movement
    // compares equal in finishDrag.
    m_preview = m_template;
    const bool shift = event->modifiers() & Qt::ShiftModifier;

    // Handles are tested before objects, so the single selected box can be resized even where its
    // handle overlaps another box.
    m_handle = handleAt(scene);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        return;
    }
    // Shift toggles the hit object. A plain click on an object that is already selected keeps the
    // whole selection, so the group can be dragged.
    if (const auto hit = objectAt(scene)) {
        const auto found = std::find(m_selection.begin(), m_selection.end(), *hit);
        if (shift) {
            if (found != m_selection.end()) {
                m_selection.erase(found);
                setSelection(m_selection);
                return; // taken out of the selection: nothing to drag
            }
            m_selection.push_back(*hit);
        } else if (found == m_selection.end()) {
            m_selection = {*hit};
        }
        setSelection(m_selection);
        m_drag = Drag::Move;
        return;
    }
    if (const auto edge = bandEdgeAt(scene)) {
        m_dragBand = *edge;
        m_drag = Drag::BandHeight;
        setCurrentBand(*edge);
        return;
    }
    // On empty space: the band under the pointer becomes current, the selection clears unless
    // Shift is held, and a rubber band starts.
    if (const auto band = bandAt(scene))
        m_band = *band;
    if (!shift)
        m_selection.clear();
    setSelection(m_selection);
    m_drag = Drag::Rubber;
    m_rubber = QRectF(scene, scene);
}

void ReportDesignView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF scene = mapToScene(event->position().toPoint());
    if (m_drag == Drag::None) {
        updateCursor(scene);
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const bool fine = event->modifiers() & Qt::ShiftModifier; // no snapping
    const QPointF delta = scene - m_pressScene;
    // Rebuilt from the template on every move, so the delta always counts from the press point and
    // rounding does not pile up.
    m_preview = m_template;
    switch (m_drag) {
    case Drag::Move: {
        if (m_selection.empty())
            break;
        // The union of the selected boxes in band coordinates; snapping and clamping treat the
        // group as one box.
        QRectF moving;
        for (const ReportObjectRef& r : m_selection)
            moving = moving.united(ReportDesignEdit::bounds(*ReportDesignEdit::object(m_template, r)));
        const ReportBandRef home = m_selection.front().band;
        const bool oneBand = std::all_of(m_selection.begin(), m_selection.end(), [&](const ReportObjectRef& r) { return r.band == home; });
        const auto target = bandAt(scene);
        // A move changes band only when every selected object sits in one band and the pointer is
        // over a different band.
        if (oneBand && target && !(*target == home)) {
            // Dropped into another band: the boxes go there.
            const QPointF origin = bandOrigin(home);
            const QPointF targetOrigin = bandOrigin(*target);
            // Re-expresses the move relative to the target band. For example, with the home origin
            // at y 30, the target at y 60 and a delta y of 40, shift y = 30 + 40 - 60 = 10, so a
            // box at y 2 lands at 12. paste() then keeps copies from going above or left of the
            // band.
            QPointF shift = origin + delta - targetOrigin;
            shift = fine ? shift : ReportSnap::move(moving, shift, neighbours(*target));
            std::vector<ReportObject> objects;
            for (const ReportObjectRef& r : m_selection)
                objects.push_back(*ReportDesignEdit::object(m_template, r));
            // The objects are removed from home and appended to the target; finishDrag relies on
            // them being the target's last objects.
            ReportDesignEdit::remove(m_preview, m_selection);
            ReportDesignEdit::paste(m_preview, *target, objects, shift);
            break;
        }
        QPointF d = fine ? delta : ReportSnap::move(moving, delta, neighbours(home));
        // Stops the group at the band's left and top edges: with moving.left 3 and d.x -5, d.x
        // becomes -3.
        d.setX(std::max(d.x(), -moving.left()));
        d.setY(std::max(d.y(), -moving.top()));
        ReportDesignEdit::moveBy(m_preview, m_selection, d);
        for (const ReportObjectRef& r : m_selection)
            ReportDesignEdit::growToFit(*ReportDesignEdit::band(m_preview, r.band));
        break;
    }
    case Drag::Resize: {
        const ReportObjectRef ref = m_selection.front();
        ReportObject* o = ReportDesignEdit::object(m_preview, ref);
        QRectF r = ReportDesignEdit::bounds(*o);
        std::vector<double> xs, ys;
        for (const QRectF& n : neighbours(ref.band)) {
            xs.push_back(n.left());
            xs.push_back(n.right());
            ys.push_back(n.top());
            ys.push_back(n.bottom());
        }
        auto snapX = [&](double v) { return fine ? v : ReportSnap::edge(v, xs); };
        auto snapY = [&](double v) { return fine ? v : ReportSnap::edge(v, ys); };
        // Handles 1 and 5 change only the height, 3 and 7 only the width, and the corners change
        // both.
        const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
        const bool right = m_handle >= 2 && m_handle <= 4;
        const bool top = m_handle <= 2;
        const bool bottom = m_handle >= 4 && m_handle <= 6;
        // Boxes keep at least 1 mm; a line may collapse to zero so it can lie flat or upright.
        const double minSize = o->kind == ReportObject::Kind::Line ? 0 : 1;
        if (left)
            r.setLeft(std::min(std::max(0.0, snapX(r.left() + delta.x())), r.right() - minSize));
        if (right)
            r.setRight(std::max(snapX(r.right() + delta.x()), r.left() + minSize));
        if (top)
            r.setTop(std::min(std::max(0.0, snapY(r.top() + delta.y())), r.bottom() - minSize));
        if (bottom)
            r.setBottom(std::max(snapY(r.bottom() + delta.y()), r.top() + minSize));
        // For a line, setBounds rescales its endpoints into the new box, keeping the line's
        // direction.
        ReportDesignEdit::setBounds(*o, r);
        ReportDesignEdit::growToFit(*ReportDesignEdit::band(m_preview, ref.band));
        break;
    }
    case Drag::BandHeight: {
        ReportBand* b = ReportDesignEdit::band(m_preview, m_dragBand);
        const double top = bandOrigin(m_dragBand).y();
        const double h = scene.y() - top;
        // The height is the pointer's y minus the band top, rounded to whole millimetres unless
        // Shift is held, and at least 1. For example, a top at 40 with the pointer at 52.6 gives
        // 13.
        b->height = ReportDesignEdit::round(std::max(1.0, fine ? h : std::round(h)));
        break;
    }
    case Drag::Rubber:
        m_rubber = QRectF(m_pressScene, scene).normalized();
        break;
    case Drag::None:
        break;
    }
    viewport()->update();
}

void ReportDesignView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    finishDrag();
}

void ReportDesignView::finishDrag()
{
    const Drag drag = m_drag;
    // Cleared first, so sceneRect and painting from here on use the committed template rather than
    // the preview.
    m_drag = Drag::None;
    if (drag == Drag::Rubber) {
        // A rubber band under 0.5 mm both ways counts as a click, which has already set the
        // selection in mousePressEvent.
        if (m_rubber.width() > 0.5 || m_rubber.height() > 0.5) {
            for (const auto& [ref, top] : m_place.tops) {
                const ReportBand* b = ReportDesignEdit::band(m_template, ref);
                for (int i = 0; i < int(b->objects.size()); ++i) {
                    const ReportObjectRef o{ref, i};
                    // The 0.01 mm padding gives horizontal and vertical lines, whose boxes are
                    // zero-sized, an area to intersect.
                    if (m_rubber.intersects(sceneRect(o).adjusted(-0.01, -0.01, 0.01, 0.01))
                        && std::find(m_selection.begin(), m_selection.end(), o) == m_selection.end())
                        m_selection.push_back(o);
                }
            }
        }
        m_rubber = {};
        setSelection(m_selection);
        return;
    }
    // Compares the serialized forms; when nothing changed, no edit is emitted.
    if (ReportTemplateWriter::toText(m_preview) == ReportTemplateWriter::toText(m_template)) {
        viewport()->update();
        return;
    }
    QString what;
    switch (drag) {
    case Drag::Move: {
        what = QStringLiteral("Sposta");
        // Boxes taken into another band are the last ones there now.
        const ReportBandRef home = m_selection.front().band;
        // After a move into another band, the selection is re-pointed at the objects appended to
        // the band that grew.
        for (const auto& [ref, top] : m_place.tops) {
            const ReportBand* before = ReportDesignEdit::band(m_template, ref);
            const ReportBand* after = ReportDesignEdit::band(m_preview, ref);
            if (!(ref == home) && after->objects.size() > before->objects.size()) {
                std::vector<ReportObjectRef> moved;
                for (int i = int(before->objects.size()); i < int(after->objects.size()); ++i)
                    moved.push_back({ref, i});
                m_selection = moved;
                m_band = ref;
            }
        }
        break;
    }
    case Drag::Resize:
        what = QStringLiteral("Ridimensiona");
        break;
    case Drag::BandHeight:
        what = QStringLiteral("Altezza della banda");
        break;
    default:
        break;
    }
    // m_template is not assigned here; the view shows the result only once setTemplate receives
    // it.
    const ReportTemplate result = m_preview;
    Q_EMIT edited(result, what, QString());
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Keyboard and commands

void ReportDesignView::keyPressEvent(QKeyEvent* event)
{
    // All other keys are ignored while dragging. After Escape, painting goes back to m_template
    // and the preview is dropped.
    if (m_drag != Drag::None) {
        if (event->key() == Qt::Key_Escape) { // a drag given up leaves everything as it was
            m_drag = Drag::None;
            viewport()->update();
        }
        return;
    }
    // Shift makes arrow-key steps 0.1 mm instead of 1 mm.
    const double step = event->modifiers() & Qt::ShiftModifier ? 0.1 : 1.0;
    switch (event->key()) {
    case Qt::Key_Left:
        nudge({-step, 0});
        return;
    case Qt::Key_Right:
        nudge({step, 0});
        return;
    case Qt::Key_Up:
        nudge({0, -step});
        return;
    case Qt::Key_Down:
        nudge({0, step});
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteSelection();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        std::vector<ReportObjectRef> all;
        // Select All takes only the objects of the current band.
        if (const ReportBand* b = ReportDesignEdit::band(m_template, m_band))
            for (int i = 0; i < int(b->objects.size()); ++i)
                all.push_back({m_band, i});
        setSelection(all);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ReportDesignView::nudge(QPointF delta)
{
    if (m_selection.empty())
        return;
    ReportTemplate t = m_template;
    QRectF moving;
    for (const ReportObjectRef& r : m_selection)
        moving = moving.united(ReportDesignEdit::bounds(*ReportDesignEdit::object(t, r)));
    // The same clamp as in a drag: the group cannot move left of or above its band.
    delta.setX(std::max(delta.x(), -moving.left()));
    delta.setY(std::max(delta.y(), -moving.top()));
    ReportDesignEdit::moveBy(t, m_selection, delta);
    for (const ReportObjectRef& r : m_selection)
        ReportDesignEdit::growToFit(*ReportDesignEdit::band(t, r.band));
    // The extra string is "nudge|" followed by selectionKey().
    Q_EMIT edited(t, QStringLiteral("Sposta"), QStringLiteral("nudge|") + selectionKey());
}

void ReportDesignView::deleteSelection()
{
    if (m_selection.empty())
        return;
    ReportTemplate t = m_template;
    ReportDesignEdit::remove(t, m_selection);
    // Cleared because the indices would point past or at other objects once the objects are
    // removed.
    m_selection.clear();
    Q_EMIT selectionChanged();
    Q_EMIT edited(t, QStringLiteral("Elimina"), QString());
}

void ReportDesignView::copySelection()
{
    if (m_selection.empty())
        return;
    // The clipboard keeps copies of the objects inside this view. Resetting the counter makes the
    // next paste start at a 2 mm offset.
    m_clipboard.clear();
    for (const ReportObjectRef& r : m_selection)
        m_clipboard.push_back(*ReportDesignEdit::object(m_template, r));
    m_pastes = 0;
}

void ReportDesignView::paste()
{
    if (m_clipboard.empty() || !ReportDesignEdit::band(m_template, m_band))
        return;
    ReportTemplate t = m_template;
    ++m_pastes;
    // Each paste a little lower and to the right, so copies never hide each other.
    const double shift = 2.0 * m_pastes;
    const auto refs = ReportDesignEdit::paste(t, m_band, m_clipboard, {shift, shift});
    // The new references point at the copies in the emitted template; they resolve once that
    // template comes back through setTemplate.
    m_selection = refs;
    Q_EMIT edited(t, QStringLiteral("Incolla"), QString());
    Q_EMIT selectionChanged();
}

// ---------------------------------------------------------------------------
// Fields dropped from the list

void ReportDesignView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText() && m_banner.isEmpty())
        event->acceptProposedAction();
}

void ReportDesignView::dragMoveEvent(QDragMoveEvent* event)
{
    // Text is accepted only over a band, so the drop cursor shows where a drop would land.
    if (event->mimeData()->hasText() && bandAt(mapToScene(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignView::dropEvent(QDropEvent* event)
{
    const QPointF scene = mapToScene(event->position().toPoint());
    const auto band = bandAt(scene);
    if (!band || !event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    m_band = *band;
    // The position is relative to the band's origin. The view inserts nothing itself; it only
    // reports the drop.
    Q_EMIT textDropped(event->mimeData()->text(), *band, scene - bandOrigin(*band));
}
