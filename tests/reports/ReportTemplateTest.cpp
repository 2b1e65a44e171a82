/*
 * Tests how ReportTemplateReader turns template XML into a ReportTemplate, and that
 * ReportTemplateWriter output reads back unchanged. It also covers the fixed dataset and field
 * table of ReportDataRegistry and the font substitution of ReportFonts. Helpers build small
 * templates by string substitution. Errors are checked through ReportTemplateError's detail, line
 * and column, and the expected position is computed from the source text itself, so a case stays
 * correct when its template changes. parse reads every text under the name "prova.fqr", which is
 * the name the messages carry.
 */
#include "ReportTestUtil.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportFonts.h"
#include "reports/ReportTemplateError.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportTemplateWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using reporttest::parse;

namespace {

// A template with one data block; %1 is put in the detail band, %2 in the
// title band and %3 in place of the data block's opening tag.
QString templateWith(const QString& detail, const QString& title = QString(),
                     const QString& dataTag = QStringLiteral("<data dataset=\"ISC\">"))
{
    // The three-argument arg fills %1, %2 and %3 in a single pass, so a percent sign inside an
    // inserted piece is not substituted again. An empty title leaves an empty 10 mm title band.
    return QStringLiteral("<report name=\"Prova\">\n"
                          "  <title height=\"10\">%2</title>\n"
                          "  %3\n"
                          "    <detail height=\"5\">\n"
                          "      %1\n"
                          "    </detail>\n"
                          "  </data>\n"
                          "</report>\n")
        .arg(detail, title, dataTag);
}

QString text(const QString& content, const QString& extra = QString())
{
    // The extra attributes go straight after height, each with its own leading blank, before the
    // closing ">" of the tag.
    return QStringLiteral("<text x=\"0\" y=\"0\" width=\"50\" height=\"5\"%1>%2</text>").arg(extra, content);
}

// 1-based line and column of the first occurrence of `marker`.
std::pair<int, int> positionOf(const QString& source, const QString& marker)
{
    const qsizetype at = source.indexOf(marker);
    // Searching from at - 1 keeps a marker that begins with a newline from counting as its own
    // line start. When no newline comes earlier, lastIndexOf gives -1 and lineStart becomes 0.
    const qsizetype lineStart = source.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    return {int(source.left(at).count(QLatin1Char('\n'))) + 1, int(at - lineStart) + 1};
}

} // namespace

TEST(ReportTemplate, DefaultsAndParts)
{
    const ReportTemplate t = parse(templateWith(text(QStringLiteral("N. [Line]: [ISC.\"COGN\"] [[x] ]")),
                                                text(QStringLiteral("Pagina [Page] di [TotalPages] - [Date]"))));
    EXPECT_EQ(t.name, QStringLiteral("Prova"));
    // No <page>: A4 portrait, 10 mm margins, Arial 10.
    EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
    EXPECT_FALSE(t.page.landscape);
    EXPECT_DOUBLE_EQ(t.page.pageWidth(), 210);
    EXPECT_DOUBLE_EQ(t.page.pageHeight(), 297);
    EXPECT_DOUBLE_EQ(t.page.marginLeft, 10);
    EXPECT_DOUBLE_EQ(t.page.marginBottom, 10);
    EXPECT_EQ(t.page.fontFamily, QStringLiteral("Arial"));

    ASSERT_EQ(t.dataBands.size(), 1u);
    const auto& parts = t.dataBands[0].detail.objects.at(0).parts;
    using K = ReportTextPart::Kind;
    // The five parts are the literal "N. ", the row number, the literal ": ", the ISC.COGN field
    // and the literal tail.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].kind, K::Literal);
    EXPECT_EQ(parts[0].text, QStringLiteral("N. "));
    EXPECT_EQ(parts[1].kind, K::Line);
    EXPECT_EQ(parts[2].text, QStringLiteral(": "));
    EXPECT_EQ(parts[3].kind, K::Field);
    EXPECT_EQ(parts[3].text, QStringLiteral("ISC"));
    EXPECT_EQ(parts[3].field, QStringLiteral("COGN"));
    // A doubled "[[" gives a literal bracket, as does a lone "]".
    EXPECT_EQ(parts[4].text, QStringLiteral(" [x] ]")); // "[[" is a literal bracket, a lone "]" too

    const auto& title = t.title.objects.at(0).parts;
    // The six title parts are the literal, Page, the literal " di ", TotalPages, the literal " - "
    // and the date.
    ASSERT_EQ(title.size(), 6u);
    EXPECT_EQ(title[1].kind, K::Page);
    EXPECT_EQ(title[3].kind, K::TotalPages);
}

// One malformed template per row. The name labels the trace, the first occurrence of marker gives
// the expected line and column, and detail must appear within the error's detail.
struct ErrorCase {
    const char* name;
    QString source;
    QString marker; // where the error must point
    QString detail; // part of the message
};

TEST(ReportTemplate, ErrorsNameWhatAndWhere)
{
    // The entity case puts "&amp;" before the bad reference. This checks that the column is
    // counted in raw source characters and not in decoded text. The last case expects the error at
    // the closing </data> tag, where the missing detail band is found.
    const ErrorCase cases[] = {
        {"data block of unknown dataset", templateWith(text("x"), {}, QStringLiteral("<data dataset=\"FOO\">")),
         QStringLiteral("<data dataset=\"FOO\">"), QStringLiteral("dataset sconosciuto \"FOO\"")},
        {"reference to unknown dataset", templateWith(text("Nome: [XYZ.\"COGN\"]")), QStringLiteral("[XYZ"),
         QStringLiteral("dataset sconosciuto \"XYZ\"")},
        {"column the dataset does not offer", templateWith(text("[ISC.\"NAS\"]")), QStringLiteral("[ISC"),
         QStringLiteral("campo sconosciuto ISC.\"NAS\"")},
        {"field of another table", templateWith(text("[SCU.\"UFF\"]")), QStringLiteral("[SCU"),
         QStringLiteral("campo sconosciuto SCU.\"UFF\"")},
        {"entity before the reference", templateWith(text("A &amp; B [ISC.\"XX\"]")), QStringLiteral("[ISC"),
         QStringLiteral("campo sconosciuto ISC.\"XX\"")},
        {"unknown reference", templateWith(text("[Pagina]")), QStringLiteral("[Pagina]"),
         QStringLiteral("riferimento sconosciuto [Pagina]")},
        {"row number outside a data block", templateWith(text("x"), text("[Line]")), QStringLiteral("[Line]"),
         QStringLiteral("[Line] vale solo")},
        {"unclosed bracket", templateWith(text("[ISC.\"COGN\"")), QStringLiteral("[ISC"),
         QStringLiteral("parentesi quadra non chiusa")},
        {"unknown attribute", templateWith(text("x", QStringLiteral(" colour=\"red\""))), QStringLiteral("<text"),
         QStringLiteral("attributo sconosciuto \"colour\" in <text>")},
        {"bad number", templateWith(QStringLiteral("<line x1=\"0\" y1=\"a\" x2=\"5\" y2=\"0\"/>")), QStringLiteral("<line"),
         QStringLiteral("valore non valido per l'attributo \"y1\": \"a\"")},
        {"unknown object", templateWith(QStringLiteral("<rect x=\"0\"/>")), QStringLiteral("<rect"),
         QStringLiteral("elemento sconosciuto <rect>")},
        {"band without height", QStringLiteral("<report>\n  <summary>\n  </summary>\n</report>"), QStringLiteral("<summary>"),
         QStringLiteral("manca l'attributo \"height\" in <summary>")},
        {"data block without detail",
         QStringLiteral("<report>\n  <data dataset=\"CLA\">\n    <footer height=\"5\"/>\n  </data>\n</report>"),
         QStringLiteral("</data>"), QStringLiteral("manca la banda <detail>")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected position comes from the raw source, before parsing, so it does not depend
        // on the reader.
        const auto [line, column] = positionOf(c.source, c.marker);
        try {
            parse(c.source);
            // A template that parses without throwing fails this case and the loop goes on to the
            // next one.
            ADD_FAILURE() << "no error";
        } catch (const ReportTemplateError& e) {
            EXPECT_TRUE(e.detail().contains(c.detail)) << e.message().toStdString();
            EXPECT_EQ(e.line(), line) << e.message().toStdString();
            EXPECT_EQ(e.column(), column) << e.message().toStdString();
        }
    }
}

TEST(ReportTemplate, MessageNamesFileLineAndColumn)
{
    try {
        parse(templateWith(text("x"), {}, QStringLiteral("<data dataset=\"FOO\">")));
        FAIL();
    } catch (const ReportTemplateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modello di report \"prova.fqr\", riga 3, colonna 3: dataset sconosciuto \"FOO\""));
    }
}

TEST(ReportTemplate, MalformedXmlGivesTheLine)
{
    const QString cases[] = {
        // closing tag missing: noticed at the parent's end tag, line 7
        QStringLiteral("<report>\n  <data dataset=\"ISC\">\n    <detail height=\"5\">\n      <text x=\"0\" y=\"0\" "
                       "width=\"5\" height=\"5\">a</text>\n\n\n  </data>\n</report>"),
        // stray text after the root, line 3
        QStringLiteral("<report>\n</report>\n<junk/>"),
    };
    const int lines[] = {7, 3};
    for (int i = 0; i < 2; ++i) {
        try {
            parse(cases[i]);
            ADD_FAILURE() << "no error for case " << i;
        } catch (const ReportTemplateError& e) {
            EXPECT_TRUE(e.detail().startsWith(QStringLiteral("XML non valido"))) << e.message().toStdString();
            EXPECT_EQ(e.line(), lines[i]) << e.message().toStdString();
        }
    }
    // Empty text is not a valid template and throws as well.
    EXPECT_THROW(parse(QString()), ReportTemplateError);
}

TEST(ReportTemplate, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotto.fqr"));
    reporttest::writeFile(path, "<report><title height=\"x\"/></report>");
    try {
        ReportTemplateReader::readFile(path);
        FAIL();
    } catch (const ReportTemplateError& e) {
        // The message names only the file name, not the temporary folder's full path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Modello di report \"rotto.fqr\", riga 1,"))) << e.message().toStdString();
    }
    // A missing file raises the same error type as a bad one.
    EXPECT_THROW(ReportTemplateReader::readFile(dir.filePath(QStringLiteral("manca.fqr"))), ReportTemplateError);
}

TEST(ReportTemplate, WriterOutputReadsBackTheSame)
{
    // Encodes a 4 x 2 red image as PNG in memory. Its base64 text is placed inside the picture
    // element below.
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");

    // Sets every attribute the writer is expected to keep: margins, font, an entity in the name,
    // "9,5" with a decimal comma, and frame, align, wrap, decimals, line thickness and keepAspect.
    const QString source = QStringLiteral(
        "<report name=\"Tutto &amp; di più\">\n"
        "  <page paper=\"Custom\" width=\"100\" height=\"150\" orientation=\"landscape\" marginLeft=\"5\" "
        "marginTop=\"6\" marginRight=\"7\" marginBottom=\"8\" fontFamily=\"Times New Roman\" fontSize=\"9,5\"/>\n"
        "  <pageHeader height=\"10\"><picture x=\"0\" y=\"0\" width=\"8\" height=\"4\" keepAspect=\"false\">%1</picture></pageHeader>\n"
        "  <data dataset=\"POLLRIS\">\n"
        "    <header height=\"6\" repeat=\"true\"><text x=\"0\" y=\"0\" width=\"20\" height=\"5\" bold=\"true\" "
        "italic=\"true\" align=\"right\" valign=\"bottom\" frame=\"0.3\" font=\"Courier New\" size=\"8\">Voti</text></header>\n"
        "    <detail height=\"5\"><text x=\"1.5\" y=\"0\" width=\"20\" height=\"5\" decimals=\"2\" wrap=\"true\" "
        "align=\"center\" valign=\"middle\">[POLLRIS.\"VOTI\"] &lt;[POLLRIS.\"P\"]&gt;</text>"
        "<line x1=\"0\" y1=\"5\" x2=\"80\" y2=\"5\" thickness=\"0.5\"/></detail>\n"
        "    <footer height=\"5\"><text x=\"0\" y=\"0\" width=\"20\" height=\"5\">[Count]</text></footer>\n"
        "  </data>\n"
        "  <summary height=\"5\"/>\n"
        "  <pageFooter height=\"5\"/>\n"
        "</report>\n")
                               .arg(QString::fromLatin1(png.toBase64()));
    const ReportTemplate t = parse(source);
    EXPECT_EQ(t.page.paper, QStringLiteral("Custom"));
    EXPECT_TRUE(t.page.landscape);
    // Landscape swaps the custom sizes, so the 150 mm height becomes the page width.
    EXPECT_DOUBLE_EQ(t.page.pageWidth(), 150);
    EXPECT_DOUBLE_EQ(t.page.fontSize, 9.5);
    EXPECT_EQ(t.pageHeader.objects.at(0).image.size(), QSize(4, 2));

    const QString written = ReportTemplateWriter::toText(t);
    const ReportTemplate again = parse(written);
    // Writing, reading back and writing again gives the same text, so a second pass changes
    // nothing.
    EXPECT_EQ(ReportTemplateWriter::toText(again), written);
    EXPECT_EQ(again.name, t.name);
    EXPECT_EQ(again.page.marginBottom, 8);
    const ReportObject& h = again.dataBands.at(0).header.objects.at(0);
    EXPECT_TRUE(again.dataBands.at(0).header.repeat);
    EXPECT_TRUE(h.bold && h.italic);
    // Horizontal and vertical alignment combine into one Qt alignment value.
    EXPECT_EQ(h.align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_DOUBLE_EQ(h.frame, 0.3);
    EXPECT_EQ(h.fontFamily, QStringLiteral("Courier New"));
    const ReportObject& d = again.dataBands.at(0).detail.objects.at(0);
    // The &lt; and &gt; entities come back decoded in the object's text.
    EXPECT_EQ(d.text, QStringLiteral("[POLLRIS.\"VOTI\"] <[POLLRIS.\"P\"]>"));
    EXPECT_EQ(d.decimals, 2);
    EXPECT_TRUE(d.wrap);
    EXPECT_DOUBLE_EQ(again.dataBands.at(0).detail.objects.at(1).lineWidth, 0.5);
    EXPECT_FALSE(again.pageHeader.objects.at(0).keepAspect);
    EXPECT_EQ(again.pageHeader.objects.at(0).image.size(), QSize(4, 2));
}

TEST(ReportTemplate, DefaultTemplateIsValid)
{
    // The built-in default template, written out and read back, parses without error.
    const ReportTemplate t = parse(ReportTemplateWriter::toText(ReportTemplate::defaults()));
    EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
    EXPECT_EQ(t.page.fontFamily, QStringLiteral("Arial"));
    EXPECT_TRUE(t.title.present);
    EXPECT_TRUE(t.pageFooter.present);
}

TEST(ReportTemplate, PictureFileBesideTheTemplate)
{
    QTemporaryDir dir;
    QImage img(10, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("logo.png"))));
    const QString withFile = QStringLiteral(
        "<report><title height=\"10\"><picture x=\"0\" y=\"0\" width=\"20\" height=\"10\" file=\"%1\"/></title></report>");
    // A picture's file attribute is resolved against the base folder passed to parse.
    const ReportTemplate t = parse(withFile.arg(QStringLiteral("logo.png")), dir.path());
    EXPECT_EQ(t.title.objects.at(0).image.size(), QSize(10, 5));
    try {
        // A file missing from that folder makes parsing fail with an error about the image.
        parse(withFile.arg(QStringLiteral("manca.png")), dir.path());
        FAIL();
    } catch (const ReportTemplateError& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("immagine non trovata"))) << e.message().toStdString();
    }
}

TEST(ReportDataRegistryTable, NamesAndFieldLists)
{
    // Nine dataset names, in this fixed order.
    EXPECT_EQ(ReportDataRegistry::datasetNames(),
              QStringList({"ISC", "SCU", "CLA", "POLL", "POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI", "MSG"}));
    const QStringList isc = ReportDataRegistry::fieldsOf(QStringLiteral("ISC"));
    EXPECT_EQ(isc.size(), 45);
    EXPECT_FALSE(isc.contains(QStringLiteral("NAS")));
    EXPECT_EQ(isc.first(), QStringLiteral("COGN"));
    EXPECT_EQ(isc.last(), QStringLiteral("PAGANTE"));
    // Fields L1 to L8 follow one another in the list.
    EXPECT_EQ(isc.indexOf(QStringLiteral("L8")) - isc.indexOf(QStringLiteral("L1")), 7);
    EXPECT_EQ(ReportDataRegistry::fieldsOf(QStringLiteral("SCU")).size(), 11);
    EXPECT_FALSE(ReportDataRegistry::hasField(QStringLiteral("SCU"), QStringLiteral("UFF")));
    EXPECT_TRUE(ReportDataRegistry::hasField(QStringLiteral("POLLRIS"), QStringLiteral("P")));
    EXPECT_EQ(ReportDataRegistry::fieldsOf(QStringLiteral("MSG")).size(), 7);
    // An unknown dataset gives an empty field list rather than an error.
    EXPECT_TRUE(ReportDataRegistry::fieldsOf(QStringLiteral("UTN")).isEmpty());

    ReportDataRegistry registry;
    // setSource rejects any name outside the table with AppError, even when no source is given.
    EXPECT_THROW(registry.setSource(QStringLiteral("UTN"), nullptr), AppError);
}

TEST(ReportFontsTest, ArialOrItsStandIn)
{
    const QString family = ReportFonts::installedFamily(QStringLiteral("Arial"));
    // Checks only on hosts with Arial or Liberation Sans installed; anywhere else the test asserts
    // nothing.
    if (QFontDatabase::families().contains(QStringLiteral("Arial"), Qt::CaseInsensitive)) {
        EXPECT_EQ(family, QStringLiteral("Arial"));
    } else if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        EXPECT_EQ(family, QStringLiteral("Liberation Sans"));
    }
}
