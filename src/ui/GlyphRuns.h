#pragma once
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSet>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>

class QPaintDevice;

// The glyphs a painter draws for a line of text in one font on one device,
// put together from the shaped glyphs of its characters and of its character
// pairs instead of shaping the whole line: a report repeats a few dozen
// characters in thousands of distinct texts, and shaping each text is most
// of the cost of writing a long PDF.
//
// Composing is exact for a font whose shaping of Latin text is the glyph of
// each character plus an adjustment of the first glyph's advance per pair
// (kerning), which is what the font's substitution and positioning tables
// are checked for; a font with standard ligatures qualifies too, for the
// texts without a character that may begin one. Every character and every
// pair is then shaped once, as the painter shapes it (in a Latin text, or in
// one of digits and signs alone, which fonts may kern otherwise), and used
// only where the result is that simple. A text beyond that (a character
// outside Latin-1, a ligature, a glyph from a fallback font) is not
// composed: the caller draws it the ordinary way.
class GlyphRuns {
public:
    GlyphRuns(const QFont& font, QPaintDevice* device);
    ~GlyphRuns();

    // Lays `text` out as the painter would: false when it is not composed
    // here; otherwise its glyphs stay for width() and appendTo() until the
    // next call.
    bool compose(QStringView text);
    // The advance of the text composed last (device units).
    double width() const { return m_width / 64.0; }
    // Adds the glyphs of the text composed last to a run, with the pen at
    // `pen` on the baseline (device units, on the painter's 1/64 grid).
    void appendTo(const QPointF& pen, QList<quint32>& indexes, QList<QPointF>& positions) const;
    // The font of the glyphs.
    const QRawFont& rawFont() const { return m_raw; }

private:
    // 1/64 device unit, as the painter's fixed point positions.
    static constexpr qint32 Unknown = INT32_MIN;
    static constexpr qint32 Unusable = INT32_MIN + 1;
    using PairRow = std::array<qint32, 256>;

    bool glyphOf(char16_t c, quint32& index, qint32& advance);
    // The adjustment of the pair's first advance in a Latin text (`latin`)
    // or in one without letters.
    bool kerningOf(char16_t a, char16_t b, bool latin, qint32& kerning);
    // True when no kerning of the font moves the pair (known from its
    // positioning table without shaping); false when it may or is unknown.
    bool unkerned(quint32 first, quint32 second) const;
    // Shapes `text` as one line as the painter does: its glyphs and their x
    // positions; false for more than one run of glyphs or another font than
    // the one Latin text is drawn in.
    bool shape(const QString& text, QList<quint32>& glyphs, QList<qint32>& xs);

    QFont m_font;
    QPaintDevice* m_device;
    QRawFont m_raw;
    bool m_plain = false;
    QSet<quint32> m_ligatureStarts;   // glyphs a ligature may begin with
    QByteArray m_gpos;                // the positioning table, where unkerned() reads it
    QList<qsizetype> m_kernSubtables;
    std::array<quint32, 256> m_index{};
    std::array<qint32, 256> m_advance;
    // Pair adjustments by first character, rows made as characters occur.
    std::array<std::unique_ptr<PairRow>, 256> m_latinPairs;
    std::array<std::unique_ptr<PairRow>, 256> m_otherPairs;
    // The text composed last: glyphs, their x from the pen (1/64 device
    // unit) and the whole advance.
    QList<quint32> m_indexes;
    QList<qint32> m_offsets;
    qint32 m_width = 0;
};
