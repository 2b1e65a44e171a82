#pragma once
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStyle>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class GlyphRuns;

// The painting of a list grid's cells: what QStyledItemDelegate paints, with
// the text of a cell that fits on one line drawn from a layout kept per
// distinct text, so a repaint lays out only the texts it has not shown
// before (put together from the glyphs of their characters where the font
// allows, else shaped).
// Backgrounds, selection, focus frame, colours and alignment are the style's
// own; a text that does not fit (elided), spans lines or shares its cell with
// a check box or an icon is painted by QStyledItemDelegate as it is.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QObject* parent = nullptr);
    ~GridDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A text laid out on one line, left-aligned: its glyphs, its natural
    // size and its advance.
    struct Laid {
        QList<QGlyphRun> glyphs;
        QSizeF size;
        qreal advance = 0;
    };
    const Laid& laidOut(const QString& text, const QFont& font) const;
    // Whether the style paints nothing for the background of a cell that
    // looks like `back` (then it need not be asked to).
    bool drawsNothing(const QStyle* style, const QStyleOptionViewItem& back) const;

    mutable std::unordered_map<QString, Laid> m_layouts;
    mutable QFont m_font;
    mutable bool m_fontKnown = false;
    // Texts composed from their characters' glyphs rather than shaped,
    // where the font allows (GlyphRuns), on a line as high as a shaped one.
    mutable std::unique_ptr<GlyphRuns> m_composer;
    struct BlankKey {
        QPointer<const QStyle> style;   // null once the style is gone
        uint state;
        uint features;
        qint64 palette;
    };
    mutable std::vector<std::pair<BlankKey, bool>> m_blanks;
    mutable qreal m_lineAscent = 0;
    mutable qreal m_lineHeight = 0;
};
