#include "ui/GlyphRuns.h"

#include <QFontMetricsF>
#include <QSet>
#include <QTextLayout>

#include <algorithm>

namespace {

// Reads a font's layout table (GSUB, GPOS) bounded by its size: reads past
// the end give 0.
class Table {
public:
    explicit Table(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    bool isEmpty() const { return m_bytes.isEmpty(); }
    quint16 u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return 0;
        return quint16((uchar(m_bytes[at]) << 8) | uchar(m_bytes[at + 1]));
    }
    quint32 u32(qsizetype at) const { return (quint32(u16(at)) << 16) | u16(at + 2); }
    QByteArray tag(qsizetype at) const { return m_bytes.mid(at, 4); }

    // The features the shaper may apply to Latin text, by tag, each with
    // the offsets of its lookup tables: those of the Latin script (or the
    // default one), in any of its languages.
    QList<std::pair<QByteArray, QList<qsizetype>>> latinFeatures() const
    {
        const qsizetype scripts = u16(4);
        qsizetype script = 0;
        for (int i = 0; i < u16(scripts); ++i) {
            const QByteArray t = tag(scripts + 2 + 6 * i);
            if (t == "latn" || (t == "DFLT" && script == 0))
                script = scripts + u16(scripts + 6 + 6 * i);
        }
        QList<std::pair<QByteArray, QList<qsizetype>>> result;
        if (script != 0)
            for (const int index : featureIndexes(script))
                result.append({tag(u16(6) + 2 + 6 * index), lookupsOfFeature(index)});
        return result;
    }

    // The lookups of the features tagged `wanted`, in every script and
    // language.
    QList<qsizetype> lookupsOf(const QByteArray& wanted) const
    {
        const qsizetype scripts = u16(4);
        QList<qsizetype> result;
        for (int i = 0; i < u16(scripts); ++i)
            for (const int index : featureIndexes(scripts + u16(scripts + 6 + 6 * i)))
                if (tag(u16(6) + 2 + 6 * index) == wanted)
                    for (const qsizetype lookup : lookupsOfFeature(index))
                        if (!result.contains(lookup))
                            result << lookup;
        return result;
    }

    // The coverage index of `glyph` in the coverage table at `at`, -1 when
    // it is not covered.
    int coverageIndex(qsizetype at, quint32 glyph) const
    {
        const int count = u16(at + 2);
        if (u16(at) == 1) {
            for (int lo = 0, hi = count - 1; lo <= hi;) {
                const int mid = (lo + hi) / 2;
                const quint32 g = u16(at + 4 + 2 * mid);
                if (g == glyph)
                    return mid;
                if (g < glyph)
                    lo = mid + 1;
                else
                    hi = mid - 1;
            }
        } else if (u16(at) == 2) {
            for (int i = 0; i < count; ++i) {
                const qsizetype range = at + 4 + 6 * i;
                if (glyph >= u16(range) && glyph <= u16(range + 2))
                    return u16(range + 4) + int(glyph - u16(range));
            }
        }
        return -1;
    }

    // The class of `glyph` in the class definition at `at` (0 when unlisted).
    int glyphClass(qsizetype at, quint32 glyph) const
    {
        if (u16(at) == 1) {
            const quint32 first = u16(at + 2);
            return glyph >= first && glyph < first + u16(at + 4) ? u16(at + 6 + 2 * (glyph - first)) : 0;
        }
        if (u16(at) == 2) {
            for (int i = 0; i < u16(at + 2); ++i) {
                const qsizetype range = at + 4 + 6 * i;
                if (glyph >= u16(range) && glyph <= u16(range + 2))
                    return u16(range + 4);
            }
        }
        return 0;
    }

    // Calls `subtable(type, offset)` for each subtable of a lookup, through
    // extension subtables; false as soon as one call is.
    template<typename F>
    bool eachSubtable(qsizetype lookup, int extension, F subtable) const
    {
        const int type = u16(lookup);
        for (int i = 0; i < u16(lookup + 4); ++i) {
            qsizetype at = lookup + u16(lookup + 6 + 2 * i);
            int t = type;
            if (type == extension) {
                t = u16(at + 2);
                at += u32(at + 4);
            }
            if (!subtable(t, at))
                return false;
        }
        return true;
    }

private:
    // The features of every language of the script table at `script`.
    QList<int> featureIndexes(qsizetype script) const
    {
        QList<qsizetype> languages;
        if (u16(script) != 0)
            languages << script + u16(script);
        for (int i = 0; i < u16(script + 2); ++i)
            languages << script + u16(script + 8 + 6 * i);
        QList<int> indexes;
        for (const qsizetype language : languages) {
            if (u16(language + 2) != 0xFFFF)
                indexes << u16(language + 2);
            for (int i = 0; i < u16(language + 4); ++i)
                indexes << u16(language + 6 + 2 * i);
        }
        return indexes;
    }

    // The offsets of the lookup tables of the feature at `index`.
    QList<qsizetype> lookupsOfFeature(int index) const
    {
        const qsizetype features = u16(6), lookups = u16(8);
        const qsizetype feature = features + u16(features + 6 + 6 * index);
        QList<qsizetype> tables;
        for (int i = 0; i < u16(feature + 2); ++i)
            tables << lookups + u16(lookups + 2 + 2 * u16(feature + 4 + 2 * i));
        return tables;
    }

    QByteArray m_bytes;
};

// True when shaping Latin text in the font comes down to a glyph per
// character and pair adjustments of the first advance: substitutions only
// where they are asked for or compose marks and local forms (checked
// character by character), standard ligatures (whose first glyphs go to
// `ligatureStarts`), and positioning that kerns pairs through the first
// glyph's advance alone or places marks.
bool plainFont(const QRawFont& raw, QSet<quint32>& ligatureStarts)
{
    static const QSet<QByteArray> optional{"ccmp", "locl", "aalt", "c2sc", "case", "dlig", "dnom", "hlig", "lnum",
                                           "numr", "onum", "ordn", "pnum", "salt", "sinf", "smcp", "subs", "sups",
                                           "tnum", "zero", "titl", "swsh", "ornm", "pcap", "c2pc", "unic"};
    const Table gsub(raw.fontTable("GSUB"));
    for (const auto& [tag, lookups] : gsub.latinFeatures()) {
        if (optional.contains(tag) || tag.startsWith("ss") || tag.startsWith("cv"))
            continue;
        if (tag != "liga")
            return false;
        // Ligature substitutions only: a ligature forms only where its
        // first glyph stands, which the covered glyphs tell.
        for (const qsizetype lookup : lookups) {
            const bool plain = gsub.eachSubtable(lookup, 7, [&](int type, qsizetype at) {
                if (type != 4)
                    return false;
                const qsizetype coverage = at + gsub.u16(at + 2);
                const int count = gsub.u16(coverage + 2);
                switch (gsub.u16(coverage)) {
                case 1:
                    for (int i = 0; i < count; ++i)
                        ligatureStarts.insert(gsub.u16(coverage + 4 + 2 * i));
                    return true;
                case 2:
                    for (int i = 0; i < count; ++i)
                        for (quint32 g = gsub.u16(coverage + 4 + 6 * i), last = gsub.u16(coverage + 6 + 6 * i); g <= last; ++g)
                            ligatureStarts.insert(g);
                    return true;
                default:
                    return false;
                }
            });
            if (!plain)
                return false;
        }
    }
    const Table gpos(raw.fontTable("GPOS"));
    for (const auto& [tag, lookups] : gpos.latinFeatures()) {
        for (const qsizetype lookup : lookups) {
            const bool plain = gpos.eachSubtable(lookup, 9, [&](int type, qsizetype at) {
                if (tag == "kern")
                    return type == 2 && (gpos.u16(at + 4) & ~0x0004) == 0 && gpos.u16(at + 6) == 0;
                if (tag == "mark" || tag == "mkmk")
                    return type == 4 || type == 5 || type == 6;
                return false;
            });
            if (!plain)
                return false;
        }
    }
    return true;
}

// A printable Latin-1 character of the Latin script or of none (digits,
// signs, blanks).
bool composable(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0xFF || (u >= 0x7F && u <= 0xA0) || u == 0xAD)
        return false;
    return c.script() == QChar::Script_Latin || c.script() == QChar::Script_Common;
}

// Whether the pair positioning subtable at `at` (the kerning of a font
// plainFont() accepts: the first glyph's advance alone) moves nothing
// between `first` and `second`.
bool movesNothing(const Table& gpos, qsizetype at, quint32 first, quint32 second)
{
    const int covered = gpos.coverageIndex(at + gpos.u16(at + 2), first);
    if (covered < 0 || gpos.u16(at + 4) == 0)
        return true;   // not this subtable's glyph, or no value at all
    if (gpos.u16(at) == 1) {
        const qsizetype set = at + gpos.u16(at + 10 + 2 * covered);
        for (int i = 0; i < gpos.u16(set); ++i)
            if (gpos.u16(set + 2 + 4 * i) == second)
                return gpos.u16(set + 4 + 4 * i) == 0;
        return true;
    }
    if (gpos.u16(at) == 2) {
        const int class1 = gpos.glyphClass(at + gpos.u16(at + 8), first);
        const int class2 = gpos.glyphClass(at + gpos.u16(at + 10), second);
        const int classes2 = gpos.u16(at + 14);
        if (class1 >= gpos.u16(at + 12) || class2 >= classes2)
            return false;
        return gpos.u16(at + 16 + 2 * (qsizetype(class1) * classes2 + class2)) == 0;
    }
    return false;
}

// The painter's fixed point, 1/64 device unit.
qint32 fixed(double v)
{
    return qRound(v * 64);
}

} // namespace

GlyphRuns::GlyphRuns(const QFont& font, QPaintDevice* device) : m_font(font), m_device(device)
{
    m_advance.fill(Unknown);
    // The glyphs drawn are those of the font the painter picks for Latin
    // text, not those of a fallback font some character may call for.
    QList<quint32> glyphs;
    QList<qint32> xs;
    const QRawFont raw = QRawFont::fromFont(m_device ? QFont(m_font, m_device) : m_font);
    m_plain = plainFont(raw, m_ligatureStarts) && shape(QStringLiteral("a"), glyphs, xs);
    // Where the font kerns through its positioning table (which the shaper
    // then uses instead of an older kerning table), a pair that no kerning
    // subtable moves needs no shaping: its second glyph stands at the
    // first one's advance.
    const Table gpos(raw.fontTable("GPOS"));
    const QList<qsizetype> kern = gpos.lookupsOf("kern");
    bool pairsOnly = m_plain && !kern.isEmpty();
    for (const qsizetype lookup : kern)
        pairsOnly = pairsOnly && gpos.eachSubtable(lookup, 9, [&](int type, qsizetype at) {
            if (type != 2 || (gpos.u16(at + 4) & ~0x0004) != 0 || gpos.u16(at + 6) != 0)
                return false;
            m_kernSubtables.append(at);
            return true;
        });
    if (pairsOnly)
        m_gpos = raw.fontTable("GPOS");
    else
        m_kernSubtables.clear();
}

bool GlyphRuns::unkerned(quint32 first, quint32 second) const
{
    if (m_gpos.isEmpty())
        return false;
    const Table gpos(m_gpos);
    return std::all_of(m_kernSubtables.begin(), m_kernSubtables.end(),
                       [&](qsizetype at) { return movesNothing(gpos, at, first, second); });
}

GlyphRuns::~GlyphRuns() = default;

bool GlyphRuns::shape(const QString& text, QList<quint32>& glyphs, QList<qint32>& xs)
{
    QTextLayout layout(text, m_font, m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return false;
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return false;
    const QGlyphRun& run = runs.first();
    if (!m_raw.isValid())
        m_raw = run.rawFont();
    else if (!(run.rawFont() == m_raw))
        return false;
    glyphs = run.glyphIndexes();
    xs.clear();
    for (const QPointF& p : run.positions())
        xs.append(fixed(p.x()));
    return glyphs.size() == text.size();
}

bool GlyphRuns::glyphOf(char16_t c, quint32& index, qint32& advance)
{
    if (m_advance[c] == Unknown) {
        m_advance[c] = Unusable;
        QList<quint32> glyphs;
        QList<qint32> xs;
        const QString text(QChar{c});
        if (shape(text, glyphs, xs) && glyphs[0] != 0 && xs[0] == 0 && !m_ligatureStarts.contains(glyphs[0])) {
            const QFontMetricsF metrics = m_device ? QFontMetricsF(m_font, m_device) : QFontMetricsF(m_font);
            m_index[c] = glyphs[0];
            m_advance[c] = fixed(metrics.horizontalAdvance(text));
        }
    }
    index = m_index[c];
    advance = m_advance[c];
    return advance != Unusable;
}

bool GlyphRuns::kerningOf(char16_t a, char16_t b, bool latin, qint32& kerning)
{
    std::unique_ptr<PairRow>& row = (latin ? m_latinPairs : m_otherPairs)[a];
    if (!row) {
        row = std::make_unique<PairRow>();
        row->fill(Unknown);
    }
    qint32& k = (*row)[b];
    if (k == Unknown) {
        // The pair shaped as it stands in the text must give the two glyphs
        // alone, the second where the first one's adjusted advance ends. A
        // pair without letters is shaped after a letter to stand in a Latin
        // text (the glyphs' x are then taken from the first of the pair).
        k = Unusable;
        quint32 first = 0, second = 0;
        qint32 firstAdvance = 0, secondAdvance = 0;
        if (glyphOf(a, first, firstAdvance) && glyphOf(b, second, secondAdvance) && unkerned(first, second)) {
            k = 0;
        } else if (glyphOf(a, first, firstAdvance) && glyphOf(b, second, secondAdvance)) {
            const QChar pair[2]{QChar{a}, QChar{b}};
            QString text(pair, 2);
            const bool lead = latin && QChar{a}.script() != QChar::Script_Latin
                              && QChar{b}.script() != QChar::Script_Latin;
            if (lead)
                text.prepend(QLatin1Char('a'));
            QList<quint32> glyphs;
            QList<qint32> xs;
            const qsizetype at = lead ? 1 : 0;
            if (shape(text, glyphs, xs) && glyphs[at] == first && glyphs[at + 1] == second && (lead || xs[0] == 0))
                k = xs[at + 1] - xs[at] - firstAdvance;
        }
    }
    kerning = k;
    return k != Unusable;
}

bool GlyphRuns::compose(QStringView text)
{
    if (!m_plain || text.isEmpty())
        return false;
    // The painter shapes a text with a letter as Latin throughout (digits
    // and signs take the script of the letters around them).
    bool latin = false;
    for (const QChar c : text) {
        if (!composable(c))
            return false;
        latin = latin || c.script() == QChar::Script_Latin;
    }
    m_indexes.resize(text.size());
    m_offsets.resize(text.size());
    qint32 x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        quint32 index = 0;
        qint32 advance = 0;
        if (!glyphOf(c, index, advance))
            return false;
        if (i > 0) {
            qint32 kerning = 0;
            if (!kerningOf(text[i - 1].unicode(), c, latin, kerning))
                return false;
            x += kerning;
        }
        m_indexes[i] = index;
        m_offsets[i] = x;
        x += advance;
    }
    m_width = x;
    return true;
}

void GlyphRuns::appendTo(const QPointF& pen, QList<quint32>& indexes, QList<QPointF>& positions) const
{
    indexes.append(m_indexes);
    positions.reserve(positions.size() + m_offsets.size());
    for (const qint32 x : m_offsets)
        positions.append(QPointF(pen.x() + x / 64.0, pen.y()));
}
