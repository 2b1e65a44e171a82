#include "ui/GridDelegate.h"
#include "ui/GlyphRuns.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Texts kept laid out; beyond them the cache starts again (a screen of rows
// shows a few hundred, a search walks through a few thousand).
constexpr std::size_t kKeptLayouts = 8192;
// Looks of blank cells kept (a grid shows a handful).
constexpr std::size_t kKeptBlanks = 64;

} // namespace

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

GridDelegate::~GridDelegate() = default;

const GridDelegate::Laid& GridDelegate::laidOut(const QString& text, const QFont& font) const
{
    if (!m_fontKnown || !(font == m_font)) {
        m_layouts.clear();
        m_font = font;
        m_fontKnown = true;
        // Lines, spacing and capitals a layout adds to the glyphs are its own.
        const bool composable = !font.underline() && !font.overline() && !font.strikeOut()
                             && font.letterSpacing() == 0 && font.wordSpacing() == 0
                             && font.capitalization() == QFont::MixedCase;
        m_composer = composable ? std::make_unique<GlyphRuns>(font, nullptr) : nullptr;
        QTextLayout sample(QStringLiteral("a"), font);
        sample.beginLayout();
        const QTextLine line = sample.createLine();
        sample.endLayout();
        m_lineAscent = line.ascent();
        m_lineHeight = line.height();
    }
    auto it = m_layouts.find(text);
    if (it != m_layouts.end())
        return it->second;
    if (m_layouts.size() >= kKeptLayouts)
        m_layouts.clear();
    if (m_composer && m_composer->compose(text)) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        m_composer->appendTo(QPointF(0, m_lineAscent), indexes, positions);
        QGlyphRun run;
        run.setRawFont(m_composer->rawFont());
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        Laid laid;
        laid.glyphs = {run};
        laid.size = QSizeF(m_composer->width(), m_lineHeight);
        laid.advance = m_composer->width();
        return m_layouts.emplace(text, std::move(laid)).first->second;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    Laid laid;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (layout.lineCount() == 1) {
        const QTextLine only = layout.lineAt(0);
        laid.glyphs = layout.glyphRuns();
        laid.size = QSizeF(only.naturalTextWidth(), only.height());
        laid.advance = only.horizontalAdvance();
    } else {
        laid.size = QSizeF(-1, -1);   // not one line: the style paints it
    }
    return m_layouts.emplace(text, std::move(laid)).first->second;
}

bool GridDelegate::drawsNothing(const QStyle* style, const QStyleOptionViewItem& back) const
{
    // Only a cell without text, colour of its own, selection or focus may
    // come out blank; whether it does is the style's to say, so it is asked
    // once, on a blank image the size of the first such cell, for each look
    // (state, features, palette) such a cell can have.
    if (back.rect.isEmpty() || back.backgroundBrush.style() != Qt::NoBrush
        || (back.state & (QStyle::State_Selected | QStyle::State_HasFocus)))
        return false;
    // The grid's palette: a cell's own differs from it only by the colour of
    // its text, which a blank cell does not show.
    const qint64 palette = back.widget ? back.widget->palette().cacheKey() : back.palette.cacheKey();
    const auto same = [&](const BlankKey& k) {
        return k.style == style && k.state == uint(back.state) && k.features == uint(back.features)
            && k.palette == palette;
    };
    for (const auto& [known, blank] : m_blanks)
        if (same(known))
            return blank;
    QImage probe(back.rect.size(), QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        QStyleOptionViewItem at = back;
        at.rect = QRect(QPoint(0, 0), back.rect.size());
        style->drawControl(QStyle::CE_ItemViewItem, &at, &painter, back.widget);
    }
    bool blank = true;
    for (int y = 0; y < probe.height() && blank; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        blank = std::all_of(line, line + probe.width(), [](QRgb p) { return p == 0; });
    }
    if (m_blanks.size() >= kKeptBlanks)
        m_blanks.clear();
    m_blanks.emplace_back(BlankKey{style, uint(back.state), uint(back.features), palette}, blank);
    return blank;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const bool plain = !(opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                                         | QStyleOptionViewItem::HasDecoration))
                    && !(opt.state & QStyle::State_Editing) && opt.direction == Qt::LeftToRight
                    && !opt.text.contains(QChar::LineSeparator) && !opt.text.contains(u'\n')
                    && !opt.text.endsWith(u' ');
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The text area as the style lays it out, less the text's margins.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const Laid* layout = nullptr;
    if (!opt.text.isEmpty()) {
        layout = &laidOut(opt.text, opt.font);
        if (layout->size.width() < 0 || layout->size.width() > textRect.width()) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);   // elided
            return;
        }
    }
    // Background and selection: the style's, without the text and, when
    // there is text, without the focus frame, drawn over it afterwards.
    QStyleOptionViewItem back = opt;
    back.text.clear();
    if (layout)
        back.state &= ~QStyle::State_HasFocus;
    if (!drawsNothing(style, back))
        style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
    if (!layout)
        return;
    // The text where the style puts a line that fits: aligned in the text
    // area, its box centred vertically as a whole-pixel rectangle.
    const QSize box = layout->size.toSize();
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment & Qt::AlignVertical_Mask,
                                             box, textRect);
    // The room left beside the text, in the layout's 1/64 pixels (its
    // half rounded as the layout rounds it).
    const qint64 room = qint64(textRect.width()) * 64 - qRound64(layout->advance * 64);
    qreal x = textRect.x();
    const Qt::Alignment horizontal = QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        x += room / 64.0;
    else if (horizontal & Qt::AlignHCenter)
        x += (room / 2) / 64.0;
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    if (placed.top() < opt.rect.top() || placed.bottom() > opt.rect.bottom())
        painter->setClipRect(opt.rect);
    for (const QGlyphRun& run : layout->glyphs)
        painter->drawGlyphRun(QPointF(x, placed.top()), run);
    if (opt.state & QStyle::State_HasFocus) {
        // The focus frame as the style draws it for an item.
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup frameGroup = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = opt.palette.color(frameGroup, opt.state & QStyle::State_Selected ? QPalette::Highlight
                                                                                                : QPalette::Window);
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}
