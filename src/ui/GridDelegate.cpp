#include "ui/GridDelegate.h"
#include "ui/GlyphRuns.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

namespace {

// Texts kept laid out; beyond them the cache starts again (a screen of rows
// shows a few hundred, a search walks through a few thousand).
constexpr std::size_t kKeptLayouts = 8192;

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
