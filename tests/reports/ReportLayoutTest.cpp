/*
 * Runs ReportLayout::run on templates parsed from inline XML and checks the ReportDocument it
 * returns, page by page. Data comes from MemorySource tables bound by dataset name in a
 * ReportDataRegistry. The texts helper turns each page into "y:text" strings, so one assertion
 * fixes both where a band landed, in millimetres, and what its references resolved to. The cases
 * cover page breaks with repeated headers and page totals, row order, closed or unbound sources,
 * references outside their block, a header kept with its first row, bands taller than the page,
 * typed field values, and text cut or wrapped to fit its box.
 */
#include "MemorySource.h"
#include "ReportTestUtil.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTextMetrics.h"

#include <gtest/gtest.h>

using reporttest::parse;
using reporttest::texts;

namespace {

// A 100 x 60 mm page with 10 mm margins: the body runs from 10 to 45 mm,
// above a 5 mm page footer, so with 5 mm bands the rows land on whole
// multiples of 5.
const QString kList = QStringLiteral(
    "<report name=\"Elenco\">\n"
    "  <page paper=\"Custom\" width=\"100\" height=\"60\"/>\n"
    "  <pageHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Intestazione</text></pageHeader>\n"
    "  <title height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Titolo [POLL.\"TIT\"]</text></title>\n"
    "  <data dataset=\"ISC\">\n"
    "    <header height=\"5\" repeat=\"true\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Cognome</text></header>\n"
    "    <detail height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Line] [ISC.\"COGN\"]</text></detail>\n"
    "    <footer height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Totale [Count]</text></footer>\n"
    "  </data>\n"
    "  <summary height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Fine</text></summary>\n"
    "  <pageFooter height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Pagina [Page] di [TotalPages]</text></pageFooter>\n"
    "</report>\n");

// Builds an ISC table of n rows with COGN and NDATA. Row i gets the surname "A" plus i padded to
// two digits, and the birth date 1970-01-i. For example, members(10) ends with "A10" and 10
// January 1970.
MemorySource members(int n)
{
    MemorySource s(QStringLiteral("ISC"), {QStringLiteral("COGN"), QStringLiteral("NDATA")});
    for (int i = 1; i <= n; ++i)
        s.addRow({QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), QDate(1970, 1, i)});
    return s;
}

} // namespace

// Page one holds page header 10, title 15, column header 20 and rows at 25 to 40; the page footer
// sits at 45. Later pages skip the title, so their rows start at 20.
TEST(ReportLayoutTest, PagesOfAList)
{
    MemorySource isc = members(10);
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(kList), data);

    // Ten rows split 4 + 5 + 1. After the last row come the block footer with its count and then
    // the summary, and all of it stays above the page footer.
    ASSERT_EQ(doc.pageCount(), 3);
    // POLL is not bound, so the title's field resolves to empty and only the literal with its
    // trailing blank remains.
    EXPECT_EQ(texts(doc, 0), QStringList({"10:Intestazione", "15:Titolo ", "20:Cognome", "25:1 A01", "30:2 A02", "35:3 A03",
                                          "40:4 A04", "45:Pagina 1 di 3"}));
    EXPECT_EQ(texts(doc, 1), QStringList({"10:Intestazione", "15:Cognome", "20:5 A05", "25:6 A06", "30:7 A07", "35:8 A08",
                                          "40:9 A09", "45:Pagina 2 di 3"}));
    EXPECT_EQ(texts(doc, 2), QStringList({"10:Intestazione", "15:Cognome", "20:10 A10", "25:Totale 10", "30:Fine",
                                          "45:Pagina 3 di 3"}));
    // Objects sit on the left margin.
    EXPECT_DOUBLE_EQ(doc.pages[0].items[0].rect.left(), 10);
    // The repeated headers are marked as such.
    int repeated = 0;
    // Only the column header copies placed on pages two and three count as repeated; the first
    // placement on page one does not.
    for (const ReportBandInstance& b : doc.bands)
        repeated += b.repeated ? 1 : 0;
    EXPECT_EQ(repeated, 2);
}

TEST(ReportLayoutTest, RowsInTheSourceOrder)
{
    // Rows are given unsorted, so the test sees whether the layout keeps the order the source
    // hands out.
    MemorySource isc(QStringLiteral("ISC"), {QStringLiteral("COGN")}, {{"Verdi"}, {"Bianchi"}, {"Rossi"}});
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(kList), data);
    const QStringList p = texts(doc, 0);
    // mid(3, 3) skips page header, title and column header and keeps the three detail rows; the
    // leading numbers come from [Line].
    EXPECT_EQ(p.mid(3, 3), QStringList({"25:1 Verdi", "30:2 Bianchi", "35:3 Rossi"}));
}

TEST(ReportLayoutTest, SourceNotOpenGivesNoRows)
{
    MemorySource isc = members(10);
    isc.setOpen(false);
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(kList), data);
    ASSERT_EQ(doc.pageCount(), 1);
    // No header, rows or footer for an empty block; the summary follows the title.
    EXPECT_EQ(texts(doc, 0), QStringList({"10:Intestazione", "15:Titolo ", "20:Fine", "45:Pagina 1 di 1"}));
    // The reads counter stays at zero, so the layout took nothing from a source that reports
    // itself closed.
    EXPECT_EQ(isc.reads, 0);

    // A name with no source bound behaves the same.
    const ReportDocument none = ReportLayout::run(parse(kList), ReportDataRegistry());
    // An empty registry yields exactly the same first page as the closed source.
    EXPECT_EQ(texts(none, 0), texts(doc, 0));
}

TEST(ReportLayoutTest, FieldsOutsideTheirBlockTakeTheCurrentRow)
{
    MemorySource poll(QStringLiteral("POLL"), {QStringLiteral("TIT")}, {{"Primo"}, {"Secondo"}});
    // Makes the second row current. The title lies outside any POLL block, so its field must take
    // this row and not the first.
    poll.current = 1;
    MemorySource isc = members(1);
    ReportDataRegistry data;
    data.setSource(QStringLiteral("POLL"), &poll);
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(kList), data);
    EXPECT_EQ(texts(doc, 0).at(1), QStringLiteral("15:Titolo Secondo"));
}

// Builds a page whose body has room for the header of a second block but not for that block's
// first row.
TEST(ReportLayoutTest, HeaderDoesNotStayAloneAtThePageBottom)
{
    // Two blocks: the second one's header would fit at 45 mm, its first row
    // would not; both go to the next page.
    const QString source = QStringLiteral(
        "<report>\n"
        "  <page paper=\"Custom\" width=\"100\" height=\"60\"/>\n"
        "  <data dataset=\"ISC\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[ISC.\"COGN\"]</text></detail></data>\n"
        "  <data dataset=\"CLA\">\n"
        "    <header height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Classi</text></header>\n"
        "    <detail height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[CLA.\"SIDI\"]</text></detail>\n"
        "  </data>\n"
        "</report>\n");
    MemorySource isc = members(7); // rows at 10 to 40 mm; the body ends at 50
    MemorySource cla(QStringLiteral("CLA"), {QStringLiteral("SIDI")}, {{"A001"}});
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    data.setSource(QStringLiteral("CLA"), &cla);
    const ReportDocument doc = ReportLayout::run(parse(source), data);
    ASSERT_EQ(doc.pageCount(), 2);
    // Page two starts with the CLA header at the top margin. This shows that the header moved
    // together with its row instead of staying behind at 45 mm on page one.
    EXPECT_EQ(texts(doc, 1), QStringList({"10:Classi", "15:A001"}));
}

TEST(ReportLayoutTest, BandTallerThanThePageStillEnds)
{
    const QString source = QStringLiteral(
        "<report><page paper=\"Custom\" width=\"100\" height=\"60\"/>"
        "<pageHeader height=\"5\"/>"
        "<data dataset=\"ISC\"><detail height=\"100\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[ISC.\"COGN\"]</text></detail></data>"
        "</report>");
    MemorySource isc = members(3);
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(source), data);
    // No 100 mm band fits the 35 mm body left under the 5 mm page header, yet three rows give
    // exactly three pages. Each oversize row is placed once on a new page rather than being pushed
    // forward without end.
    EXPECT_EQ(doc.pageCount(), 3);
}

TEST(ReportLayoutTest, LoneFieldKeepsItsValue)
{
    const QString source = QStringLiteral(
        "<report><data dataset=\"ISC\"><detail height=\"5\">"
        "<text x=\"0\" y=\"0\" width=\"20\" height=\"5\">[ISC.\"NDATA\"]</text>"
        "<text x=\"20\" y=\"0\" width=\"20\" height=\"5\">Nato il [ISC.\"NDATA\"]</text>"
        "<text x=\"40\" y=\"0\" width=\"20\" height=\"5\">[Line]</text>"
        "</detail></data></report>");
    MemorySource isc = members(1);
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(source), data);
    const auto& items = doc.pages.at(0).items;
    ASSERT_EQ(items.size(), 3u);
    // A text made only of one field reference keeps the field's typed QDate and formats it as
    // day/month/year.
    EXPECT_EQ(items[0].value, QVariant(QDate(1970, 1, 1)));
    EXPECT_EQ(items[0].text, QStringLiteral("01/01/1970"));
    // The same field mixed with a literal leaves value invalid, so only the composed text is kept.
    EXPECT_FALSE(items[1].value.isValid());
    // [Line] alone gives the row number as an int.
    EXPECT_EQ(items[2].value, QVariant(1));
}

TEST(ReportLayoutTest, TextsFitTheirBoxesAndWrappedTextsGrowTheirRow)
{
    const QString source = QStringLiteral(
        "<report><page paper=\"Custom\" width=\"100\" height=\"200\"/>"
        "<data dataset=\"ISC\"><detail height=\"5\">"
        "<text x=\"0\" y=\"0\" width=\"30\" height=\"5\">[ISC.\"COGN\"]</text>"
        "<text x=\"30\" y=\"0\" width=\"30\" height=\"5\" wrap=\"true\">[ISC.\"NOTE\"]</text>"
        "</detail></data></report>");
    MemorySource isc(QStringLiteral("ISC"), {QStringLiteral("COGN"), QStringLiteral("NOTE")},
                     {{"Due\nrighe", "uno\r\ndue\ntre"},
                      {"Rossi", "corta"},
                      {"Un cognome lungo lungo che non sta nella sua colonna", "parole che vanno a capo dentro la colonna"}});
    ReportDataRegistry data;
    data.setSource(QStringLiteral("ISC"), &isc);
    const ReportDocument doc = ReportLayout::run(parse(source), data);
    const std::vector<ReportItem>& items = doc.pages.at(0).items;
    ASSERT_EQ(items.size(), 6u);
    // The line height of the wrapping item's style is the unit for the heights checked below.
    const ReportTextMetrics metrics(doc.textStyles.at(size_t(items[1].style)));
    const double line = metrics.lineHeight();

    // A text that may not wrap shows one line, its breaks as blanks; one
    // that may wraps at its breaks and takes the room it needs.
    EXPECT_EQ(items[0].shown, QStringLiteral("Due righe"));
    EXPECT_EQ(items[0].text, QStringLiteral("Due\nrighe")); // exports keep the value
    // The "\r\n" pair counts as a single break, so the note shows three lines.
    EXPECT_EQ(items[1].shown, QStringLiteral("uno\ndue\ntre"));
    // The box grows to hold the three lines, here three line heights, in place of the band's 5 mm.
    EXPECT_NEAR(items[1].rect.height(), 3 * line, 1e-9);
    // The row grew by as much: the next row starts below the three lines.
    EXPECT_NEAR(items[2].rect.top() - items[0].rect.top(), 3 * line, 1e-9);
    EXPECT_EQ(items[2].shown, QStringLiteral("Rossi"));
    // Row two fits in 5 mm, so the gap from row two to row three is exactly the band height.
    EXPECT_NEAR(items[4].rect.top() - items[2].rect.top(), 5, 1e-9); // a row that fits keeps its height

    // Too long: cut where the box ends, or broken into lines no wider than it.
    EXPECT_TRUE(items[4].text.startsWith(items[4].shown));
    // The long surname, which may not wrap, is cut to a prefix of its text.
    EXPECT_LT(items[4].shown.size(), items[4].text.size());
    const QStringList wrapped = items[5].shown.split(QLatin1Char('\n'));
    EXPECT_GT(wrapped.size(), 1);
    // Joining the wrapped lines with blanks gives back the full text, so breaks fall only at the
    // spaces and no characters are dropped.
    EXPECT_EQ(wrapped.join(QLatin1Char(' ')), items[5].text);
    // Every shown line of every item, measured in its own style, stays within its box width, with
    // 1e-9 allowed for rounding.
    for (const ReportItem& item : items)
        for (const QString& l : item.shown.split(QLatin1Char('\n')))
            EXPECT_LE(ReportTextMetrics(doc.textStyles.at(size_t(item.style))).width(l), item.rect.width() + 1e-9) << l.toStdString();
}
