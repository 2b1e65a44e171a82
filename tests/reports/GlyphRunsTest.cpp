#include "ReportTestUtil.h"

#include "ui/GlyphRuns.h"
#include "reports/ReportPainter.h"
#include "reports/ReportTextMetrics.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// What the painter draws for a line: the glyphs and positions of the line
// shaped whole on the device.
struct Shaped {
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

Shaped shapedWhole(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    Shaped out;
    for (const QGlyphRun& run : line.glyphRuns()) {
        out.glyphs += run.glyphIndexes();
        for (const QPointF& p : run.positions())
            out.positions << QPointF(p.x(), 0);
    }
    return out;
}

QFont font(const char* family, double size, bool bold, bool italic)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

class GlyphRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_buffer.open(QIODevice::WriteOnly));
        m_pdf = std::make_unique<QPdfWriter>(&m_buffer);
        m_pdf->setResolution(600);
    }

    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_pdf;
};

// Composed lines are the lines the painter shapes, glyph for glyph and to
// the painter's 1/64 of a device unit, kerned pairs (AV, Ta, Yo, "T.")
// included, inside Latin text and in texts of digits and signs alone; the
// width is the one the metrics give. Texts the table cannot stand for are
// left to the painter.
TEST_F(GlyphRunsTest, ComposedLinesAreTheShapedLines)
{
    const struct {
        QString text;
        bool composed;
    } cases[] = {
        {QStringLiteral("COGNOME00001 ANNA MARIA"), true},
        {QStringLiteral("AVANTI Tavrenna, Yo-yo. T. VAT WA LT"), true},
        {QStringLiteral("NICCOLÒ CÀ DEL BOSCO ÆØß àéìòù"), true},
        {QStringLiteral("iscritto12@example.org"), true},
        {QStringLiteral("17/12/2026"), true},
        {QStringLiteral("3400000123 11 77"), true},
        {QStringLiteral("Via 11 Luglio 1711, 7/7"), true},
        {QStringLiteral(" 1.234,56 (x) "), true},
        {QStringLiteral("Pagina 1 di 20"), true},
        {QStringLiteral("1,50 €"), false},
        {QStringLiteral("Ștefan"), false},
        {QStringLiteral("5 µg ± 2 × 3 ÷ ¼"), true},
        {QStringLiteral("5 \u03bcg"), false},
        {QStringLiteral("a\tb"), false},
        {QString(), false},
    };
    for (const QFont& f : {font("Liberation Sans", 9, false, false), font("Liberation Sans", 9, true, false),
                           font("Liberation Sans", 14, true, false), font("Liberation Serif", 10, false, true)}) {
        GlyphRuns runs(f, m_pdf.get());
        const QFontMetricsF metrics(f, m_pdf.get());
        // Twice: the second time from the tables the first one filled.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& c : cases) {
                SCOPED_TRACE(qPrintable(f.family() + QLatin1Char(' ') + QString::number(f.pointSizeF()) + QLatin1Char(' ')
                                        + QString::number(f.bold()) + QStringLiteral(": ") + c.text));
                ASSERT_EQ(runs.compose(c.text), c.composed);
                if (!c.composed)
                    continue;
                QList<quint32> glyphs;
                QList<QPointF> positions;
                runs.appendTo(QPointF(1000.5, 20), glyphs, positions);
                const Shaped expected = shapedWhole(c.text, f, m_pdf.get());
                EXPECT_EQ(glyphs, expected.glyphs);
                ASSERT_EQ(positions.size(), expected.positions.size());
                for (qsizetype i = 0; i < positions.size(); ++i) {
                    EXPECT_EQ(positions[i].x() - 1000.5, expected.positions[i].x()) << "glyph " << i;
                    EXPECT_EQ(positions[i].y(), 20);
                }
                EXPECT_EQ(runs.width(), metrics.horizontalAdvance(c.text));
            }
        }
    }
}

// A font with standard ligatures (the grids' screen font) composes the
// texts in which no ligature can form, on the screen and on a PDF page; a
// text with a character that may begin one is left to the painter, which
// draws fewer glyphs than characters for it.
TEST_F(GlyphRunsTest, AFontWithLigaturesComposesTheTextsWhereNoneForms)
{
    const QFont f = font("DejaVu Sans", 9, false, false);
    if (QFontInfo(f).family() != QLatin1String("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const struct {
        QString text;
        bool composed;
    } cases[] = {
        {QStringLiteral("ROSSI MARIA"), true},
        {QStringLiteral("AVANTI Tavrenna, Yo-yo. T. VAT WA LT"), true},
        {QStringLiteral("Via dei Mille 12, FORLÌ"), true},
        {QStringLiteral("Ufficio affiliati"), false},
        {QStringLiteral("fl"), false},
    };
    for (QPaintDevice* device : {static_cast<QPaintDevice*>(nullptr), static_cast<QPaintDevice*>(m_pdf.get())}) {
        GlyphRuns runs(f, device);
        for (const auto& c : cases) {
            SCOPED_TRACE(qPrintable(QString::number(device != nullptr) + QStringLiteral(": ") + c.text));
            const Shaped expected = shapedWhole(c.text, f, device);
            ASSERT_EQ(runs.compose(c.text), c.composed);
            if (!c.composed) {
                EXPECT_LT(expected.glyphs.size(), c.text.size());
                continue;
            }
            QList<quint32> glyphs;
            QList<QPointF> positions;
            runs.appendTo(QPointF(0, 0), glyphs, positions);
            EXPECT_EQ(glyphs, expected.glyphs);
            ASSERT_EQ(positions.size(), expected.positions.size());
            for (qsizetype i = 0; i < positions.size(); ++i)
                EXPECT_EQ(positions[i].x(), expected.positions[i].x()) << "glyph " << i;
        }
    }
}

// Every pair of the characters a register's texts are made of comes out as
// the painter shapes it, whether the font's kerning tables say the pair is
// left alone (then it is not shaped) or not.
TEST_F(GlyphRunsTest, EveryPairStandsWhereTheShapedPairDoes)
{
    QString chars = QStringLiteral(" .,'-/@()0123456789");
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        chars += QChar(c);
    for (char16_t c = u'a'; c <= u'z'; ++c)
        chars += QChar(c);
    chars += QStringLiteral("ÀÈÉÌÒÙàèéìòù");
    for (const auto& [f, device] : {std::pair{font("DejaVu Sans", 9, false, false), static_cast<QPaintDevice*>(nullptr)},
                                    std::pair{font("DejaVu Sans", 9, true, false), static_cast<QPaintDevice*>(nullptr)},
                                    std::pair{font("Liberation Sans", 9, false, false), static_cast<QPaintDevice*>(m_pdf.get())},
                                    std::pair{font("Liberation Serif", 10, false, true), static_cast<QPaintDevice*>(m_pdf.get())}}) {
        GlyphRuns runs(f, device);
        int composed = 0;
        for (const QChar a : chars) {
            for (const QChar b : chars) {
                const QString pair = QString(a) + b;
                if (!runs.compose(pair))
                    continue;
                ++composed;
                QList<quint32> glyphs;
                QList<QPointF> positions;
                runs.appendTo(QPointF(0, 0), glyphs, positions);
                const Shaped expected = shapedWhole(pair, f, device);
                ASSERT_EQ(glyphs, expected.glyphs) << qPrintable(f.family() + QStringLiteral(": ") + pair);
                ASSERT_EQ(positions, expected.positions) << qPrintable(f.family() + QStringLiteral(": ") + pair);
            }
        }
        // Only pairs that may form a ligature are left to the painter.
        EXPECT_GT(composed, int(chars.size() * chars.size() * 9 / 10)) << qPrintable(f.family());
    }
}

// A batch of lines adds each line's glyphs after the others, each from its
// own pen.
TEST_F(GlyphRunsTest, LinesAddUpInOneRun)
{
    GlyphRuns runs(font("Liberation Sans", 9, false, false), m_pdf.get());
    QList<quint32> glyphs;
    QList<QPointF> positions;
    ASSERT_TRUE(runs.compose(QStringLiteral("AB")));
    runs.appendTo(QPointF(10, 5), glyphs, positions);
    ASSERT_TRUE(runs.compose(QStringLiteral("C")));
    runs.appendTo(QPointF(400, 5), glyphs, positions);
    ASSERT_EQ(glyphs.size(), 3);
    ASSERT_EQ(positions.size(), 3);
    EXPECT_EQ(positions[0], QPointF(10, 5));
    EXPECT_GT(positions[1].x(), 10);
    EXPECT_EQ(positions[2], QPointF(400, 5));
    EXPECT_TRUE(runs.rawFont().isValid());
}

// A glyph a PDF shows: its font and size, its number in the font and where it
// stands (device units).
struct PdfGlyph {
    QByteArray font;
    QByteArray glyph;
    QPointF at;
};

// The glyphs of a PDF as Qt writes them: each text object sets its font and
// moves from glyph to glyph ("dx dy Td <glyph> Tj").
QList<PdfGlyph> pdfGlyphs(const QByteArray& pdf)
{
    QList<PdfGlyph> out;
    qsizetype from = 0;
    while ((from = pdf.indexOf("stream\n", from)) >= 0) {
        from += 7;
        const qsizetype end = pdf.indexOf("endstream", from);
        if (end < 0)
            break;
        QByteArray packed = pdf.mid(from, end - from);
        packed.prepend(QByteArray("\x00\x10\x00\x00", 4));
        const QByteArray content = qUncompress(packed);
        from = end + 9;
        if (!content.contains("BT\n"))
            continue;
        QByteArray font;
        QPointF at;
        for (const QByteArray& line : content.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (line == "BT")
                at = QPointF();
            else if (words.size() >= 3 && words[2] == "Tf")
                font = words[0] + ' ' + words[1]; // resource and size
            else if (words.size() == 5 && words[2] == "Td" && words[4] == "Tj") {
                at += QPointF(words[0].toDouble(), words[1].toDouble());
                out.append({font, words[3], at});
            }
        }
    }
    return out;
}

// The PDF of a document shows each glyph where drawing its text with
// drawText at the pen the alignment gives puts it (up to the rounding of the
// numbers written): composed lines, lines of one row drawn as one run, and
// texts left to the painter in between.
TEST(ReportPdfGlyphs, StandWhereDrawTextPutsThem)
{
    ReportTextStyle left;
    left.family = QStringLiteral("Arial");
    left.screenFamily = QStringLiteral("Liberation Sans");
    left.size = 9;
    ReportTextStyle right = left;
    right.align = Qt::AlignRight | Qt::AlignTop;
    ReportTextStyle bold = left;
    bold.bold = true;
    bold.size = 14;
    ReportDocument doc;
    doc.title = QStringLiteral("Prova");
    doc.textStyles = {left, right, bold};
    doc.pages.resize(2);
    auto text = [&](int page, int style, int band, QRectF rect, const QString& shown) {
        ReportItem item;
        item.style = style;
        item.band = band;
        item.rect = rect;
        item.text = item.shown = shown;
        doc.pages[size_t(page)].items.push_back(item);
    };
    text(0, 2, 0, QRectF(10, 10, 150, 9), QStringLiteral("Elenco iscritti AVANTI"));
    for (int row = 0; row < 4; ++row) {
        const double y = 25 + 5 * row;
        text(0, 1, row + 1, QRectF(10, y, 10, 5), QString::number(row + 1));
        text(0, 0, row + 1, QRectF(22, y, 50, 5), QStringLiteral("COGNOME%1 ANNA").arg(row + 7));
        text(0, 0, row + 1, QRectF(73, y, 40, 5), row == 2 ? QStringLiteral("Ștefănești") : QStringLiteral("CÀ DEL BOSCO"));
        text(0, 0, row + 1, QRectF(115, y, 60, 5), QStringLiteral("iscritto%1@example.org").arg(row + 1));
    }
    text(1, 1, 5, QRectF(100, 280, 90, 5), QStringLiteral("Pagina 2 di 2"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.pdf"));
    ReportPainter::writePdf(doc, path);
    const QList<PdfGlyph> written = pdfGlyphs(reporttest::readFile(path));

    QBuffer reference;
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&reference);
        writer.setResolution(600);
        writer.setPageLayout(ReportPainter::pageLayout(doc));
        QPainter painter(&writer);
        const double scale = 600 / 25.4;
        for (size_t page = 0; page < doc.pages.size(); ++page) {
            if (page > 0)
                writer.newPage();
            for (const ReportItem& item : doc.pages[page].items) {
                const ReportTextStyle& style = doc.textStyles[size_t(item.style)];
                const QFont f = ReportTextMetrics::font(style);
                const QFontMetricsF metrics(f, &writer);
                painter.setFont(f);
                painter.setPen(Qt::black);
                double x = item.rect.left() * scale;
                if (style.align & Qt::AlignRight)
                    x = item.rect.right() * scale - metrics.horizontalAdvance(item.shown);
                painter.drawText(QPointF(x, item.rect.top() * scale + metrics.ascent()), item.shown);
            }
        }
    }
    const QList<PdfGlyph> drawn = pdfGlyphs(reference.data());

    ASSERT_GT(drawn.size(), 200);
    ASSERT_EQ(written.size(), drawn.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].font, drawn[i].font);
        EXPECT_EQ(written[i].glyph, drawn[i].glyph);
        EXPECT_NEAR(written[i].at.x(), drawn[i].at.x(), 1e-4);
        EXPECT_NEAR(written[i].at.y(), drawn[i].at.y(), 1e-4);
    }
}

} // namespace
