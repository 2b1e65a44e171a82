/*
 * Checks report export: the code-page encoding used for CSV, and the CSV, PDF, XLSX and DOCX
 * writers, fed by a members template with a page header, a repeated column header, detail rows, a
 * total footer and a page footer. The fixture registers an ISC dataset of six surnames chosen to
 * exercise quoting, embedded line breaks and characters outside the code page, and writes the
 * template with a detail band of height 5; layout(n) lays out the same template in memory with
 * another band height to force several pages. Office files are read back as ZIP entries through
 * two helpers: sheetCells maps worksheet cells by reference and docxBody flattens a Word body into
 * paragraphs and table rows. ReportTable tests cover how positioned text is assigned to columns.
 */
#include "MemorySource.h"
#include "ReportTestUtil.h"

#include "data/Errors.h"
#include "reports/ReportCsvWriter.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportLayout.h"
#include "reports/ReportService.h"
#include "reports/ReportTable.h"
#include "ui/Windows1252.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using reporttest::parse;

namespace {

// %1 is the detail band height, filled by arg() in SetUp and in layout(). The detail's texts start
// at x 0, 10 and 60, the left edges of the three table columns the exports produce.
const QString kMembers = QStringLiteral(
    "<report name=\"Iscritti\">\n"
    "  <pageHeader height=\"6\"><text x=\"0\" y=\"0\" width=\"190\" height=\"6\" bold=\"true\">Folva di Tavrenna</text></pageHeader>\n"
    "  <data dataset=\"ISC\">\n"
    "    <header height=\"6\" repeat=\"true\">\n"
    "      <text x=\"0\" y=\"0\" width=\"10\" height=\"5\" bold=\"true\">N.</text>\n"
    "      <text x=\"10\" y=\"0\" width=\"50\" height=\"5\" bold=\"true\">Cognome</text>\n"
    "      <text x=\"60\" y=\"0\" width=\"30\" height=\"5\" bold=\"true\">Nascita</text>\n"
    "      <line x1=\"0\" y1=\"5.5\" x2=\"190\" y2=\"5.5\"/>\n"
    "    </header>\n"
    "    <detail height=\"%1\">\n"
    "      <text x=\"0\" y=\"0\" width=\"10\" height=\"5\">[Line]</text>\n"
    "      <text x=\"10\" y=\"0\" width=\"50\" height=\"5\">[ISC.\"COGN\"]</text>\n"
    "      <text x=\"60\" y=\"0\" width=\"30\" height=\"5\">[ISC.\"NDATA\"]</text>\n"
    "    </detail>\n"
    "    <footer height=\"6\"><text x=\"0\" y=\"1\" width=\"100\" height=\"5\">Totale: [Count]</text></footer>\n"
    "  </data>\n"
    "  <pageFooter height=\"6\"><text x=\"0\" y=\"0\" width=\"190\" height=\"5\" align=\"right\">Pagina [Page] di [TotalPages]</text></pageFooter>\n"
    "</report>\n");

// Fixture holding the ISC dataset registered in data and the members template written to
// templatePath inside a temporary directory.
class ReportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each name exercises one export rule: a semicolon with an apostrophe and an accented
        // capital, double quotes, an embedded newline, characters present in Windows-1252, and one
        // character it lacks.
        const QStringList names{QStringLiteral("Rossi"),
                                QStringLiteral("D'Àmico; Jr"),
                                QStringLiteral("He said \"ok\""),
                                QStringLiteral("Due\nrighe"),
                                QStringLiteral("Zoë €"),
                                QStringLiteral("Łukasz")};
        // Row i gets 1 January 1970 plus i days, so the six birth dates run from 01/01/1970 to
        // 06/01/1970.
        for (int i = 0; i < names.size(); ++i)
            isc.addRow({names[i], QDate(1970, 1, i + 1)});
        data.setSource(QStringLiteral("ISC"), &isc);
        templatePath = dir.filePath(QStringLiteral("iscritti.fqr"));
        // The file version uses a detail height of 5, the same as layout()'s default.
        reporttest::writeFile(templatePath, kMembers.arg(5).toUtf8());
    }

    // Parses the template text directly instead of reading templatePath, so the band height can
    // vary.
    ReportDocument layout(int detailHeight = 5) { return ReportLayout::run(parse(kMembers.arg(detailHeight)), data); }
    QString out(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Registered by address in SetUp; declared before data, so it is destroyed after it.
    MemorySource isc{QStringLiteral("ISC"), {QStringLiteral("COGN"), QStringLiteral("NDATA")}};
    ReportDataRegistry data;
    QString templatePath;
};

// Cell texts of the first worksheet by reference ("B3"): shared strings
// resolved, numbers as written.
QMap<QString, QString> sheetCells(const QString& xlsx)
{
    // Shared strings in file order: each si starts an empty entry and each t inside it appends, so
    // text split into several runs becomes one string.
    QStringList shared;
    QXmlStreamReader ss(reporttest::zipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == QLatin1String("si"))
            shared << QString();
        else if (ss.isStartElement() && ss.name() == QLatin1String("t"))
            shared.last() += ss.readElementText();
    }
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(reporttest::zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // ref and type persist from the last c element until its v arrives; a cell of type "s" holds
    // an index into shared, the others hold their value as written.
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // QList::value gives an empty string for an index out of range, so a bad index yields
            // an empty cell instead of a crash.
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    // A parse error fails the calling test, while the cells read up to that point are still
    // returned.
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return cells;
}

// The body of a Word document: each paragraph outside a table as one
// string, each table row as its cells joined by "|".
QStringList docxBody(const QByteArray& xml, bool* wellFormed)
{
    // Builds the body as flat strings so a whole document can be compared with one QStringList.
    QStringList out;
    QXmlStreamReader r(xml);
    // tableDepth counts open w:tbl elements, so paragraphs in nested tables still go to the
    // current row.
    int tableDepth = 0;
    QString paragraph;
    QStringList row;
    while (!r.atEnd()) {
        r.readNext();
        const auto n = r.qualifiedName();
        if (r.isStartElement()) {
            if (n == QLatin1String("w:tbl"))
                ++tableDepth;
            else if (n == QLatin1String("w:tr"))
                row.clear();
            else if (n == QLatin1String("w:p"))
                paragraph.clear();
            else if (n == QLatin1String("w:t"))
                paragraph += r.readElementText();
            else if (n == QLatin1String("w:br"))
                paragraph += QLatin1Char('\n');
        } else if (r.isEndElement()) {
            if (n == QLatin1String("w:tbl"))
                --tableDepth;
            else if (n == QLatin1String("w:tr"))
                out << row.join(QLatin1Char('|'));
            else if (n == QLatin1String("w:p")) {
                // Inside a table every paragraph is a cell, empty ones included, so columns keep
                // their positions; outside a table empty paragraphs are dropped.
                if (tableDepth > 0)
                    row << paragraph;
                else if (!paragraph.isEmpty())
                    out << paragraph;
            }
        }
    }
    *wellFormed = !r.hasError();
    // Rows of nested tables are emitted when their own w:tr closes, before the outer row.
    return out;
}

} // namespace

// Each case pairs a text with the bytes Windows1252::encode must return; characters the code page
// lacks become "?".
TEST(Windows1252Test, Encoding)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), "abc"},
        {QStringLiteral("è à ù"), "\xE8 \xE0 \xF9"},
        {QStringLiteral("€"), "\x80"},
        {QStringLiteral("“x”"), "\x93x\x94"},
        {QStringLiteral("Œœ Šš Ÿ"), "\x8C\x9C \x8A\x9A \x9F"},
        {QString(QChar(0x00A0)), "\xA0"},
        {QStringLiteral("Łć"), "??"},
        {QString(QChar(0x0081)), "?"},             // C1 control: no such character in the code page
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "?"}, // one character beyond the BMP, one "?"
    };
    // The text is printed on failure to tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252::encode(c.text), c.bytes) << c.text.toStdString();
}

// The expected CSV uses semicolons and CRLF row ends; a field holding a semicolon, a quote or a
// newline is wrapped in quotes with inner quotes doubled, the embedded newline stays a bare LF
// inside its quotes, and the title and total lines are padded with empty fields to three columns.
TEST_F(ReportExportTest, CsvTableQuotingAndCodePage)
{
    const QByteArray expected = QByteArray("Folva di Tavrenna;;\r\n"
                                           "N.;Cognome;Nascita\r\n"
                                           "1;Rossi;01/01/1970\r\n"
                                           "2;\"D'\xC0")
                                + "mico; Jr\";02/01/1970\r\n"
                                  "3;\"He said \"\"ok\"\"\";03/01/1970\r\n"
                                  "4;\"Due\nrighe\";04/01/1970\r\n"
                                  "5;Zo\xEB \x80;05/01/1970\r\n"
                                  "6;?ukasz;06/01/1970\r\n"
                                  "Totale: 6;;\r\n";
    const QString path = out(QStringLiteral("elenco.csv"));
    // Longer old content must be gone entirely, so the export truncates rather than writing over
    // the start of the file.
    reporttest::writeFile(path, "vecchio contenuto, più lungo di quello nuovo ................................");
    ReportService::exportTo(ReportFormat::Csv, templatePath, data, path);
    // The comparison is on raw bytes, so the encoding and line ends are checked too.
    EXPECT_EQ(reporttest::readFile(path), expected);
}

TEST_F(ReportExportTest, TableLeavesOutRepeatedHeadersAndPageFooters)
{
    // 60 mm rows: several pages, each with its page header, repeated column
    // header and page footer; the table keeps one of each header only.
    const ReportDocument doc = layout(60);
    ASSERT_GT(doc.pageCount(), 1);
    const ReportTable table = ReportTable::fromDocument(doc);
    // Nine lines: page header, column header, six detail rows and the total.
    ASSERT_EQ(table.lines.size(), 9u);
    EXPECT_EQ(table.lines[0].cells.at(0).text, QStringLiteral("Folva di Tavrenna"));
    EXPECT_EQ(table.lines[1].cells.at(1).text, QStringLiteral("Cognome"));
    EXPECT_EQ(table.lines[8].cells.at(0).text, QStringLiteral("Totale: 6"));
    // Three columns, taken from the detail's three texts.
    EXPECT_EQ(table.columnCount(), 3);
}

// Writes the multi-page layout to PDF and counts page objects against the laid-out page count.
TEST_F(ReportExportTest, PdfPages)
{
    const ReportDocument doc = layout(60);
    const QString path = out(QStringLiteral("elenco.pdf"));
    ReportService::exportDocument(ReportFormat::Pdf, doc, path);
    const QByteArray pdf = reporttest::readFile(path);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // (?!s) keeps /Type /Pages, the page tree node, from matching, so each match is one page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Read as Latin-1 so every byte maps to one character and the binary content cannot break the
    // search.
    EXPECT_EQ(int(QString::fromLatin1(pdf).count(page)), doc.pageCount());
    EXPECT_GT(doc.pageCount(), 1);
}

// Exports the members list to XLSX and checks the package parts and cell values.
TEST_F(ReportExportTest, XlsxCells)
{
    const QString path = out(QStringLiteral("elenco.xlsx"));
    // An existing file that is not a ZIP must be replaced.
    reporttest::writeFile(path, "vecchio");
    ReportService::exportTo(ReportFormat::Xlsx, templatePath, data, path);

    const QStringList parts = reporttest::zipEntries(path);
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                             "xl/sharedStrings.xml", "xl/styles.xml"})
        EXPECT_TRUE(parts.contains(QString::fromLatin1(part))) << part;

    const QMap<QString, QString> cells = sheetCells(path);
    EXPECT_EQ(cells.value("A1"), QStringLiteral("Folva di Tavrenna"));
    EXPECT_EQ(cells.value("A2"), QStringLiteral("N."));
    EXPECT_EQ(cells.value("B2"), QStringLiteral("Cognome"));
    EXPECT_EQ(cells.value("C2"), QStringLiteral("Nascita"));
    EXPECT_EQ(cells.value("A3"), QStringLiteral("1")); // row numbers are numbers
    EXPECT_EQ(cells.value("B3"), QStringLiteral("Rossi"));
    // Counted from serial 1 for 1 January 1900, 1 January 1970 is day 25569.
    EXPECT_EQ(cells.value("C3"), QStringLiteral("25569")); // 01/01/1970 as an Excel date
    EXPECT_EQ(cells.value("B4"), QStringLiteral("D'Àmico; Jr"));
    EXPECT_EQ(cells.value("B6"), QStringLiteral("Due\nrighe"));
    EXPECT_EQ(cells.value("B8"), QStringLiteral("Łukasz"));
    EXPECT_EQ(cells.value("A9"), QStringLiteral("Totale: 6"));
    // No tenth row: the page footer is left out of the sheet.
    EXPECT_FALSE(cells.contains("A10"));
}

// Exports the members list to DOCX and compares the flattened body with the table and the total
// paragraph.
TEST_F(ReportExportTest, DocxParagraphsAndTable)
{
    const QString path = out(QStringLiteral("elenco.docx"));
    ReportService::exportTo(ReportFormat::Docx, templatePath, data, path);

    const QStringList parts = reporttest::zipEntries(path);
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/styles.xml"})
        EXPECT_TRUE(parts.contains(QString::fromLatin1(part))) << part;
    // The content types and the package relations must both point at the main document part.
    EXPECT_TRUE(reporttest::zipEntry(path, QStringLiteral("[Content_Types].xml")).contains("/word/document.xml"));
    EXPECT_TRUE(reporttest::zipEntry(path, QStringLiteral("_rels/.rels")).contains("Target=\"word/document.xml\""));

    bool wellFormed = false;
    const QStringList body = docxBody(reporttest::zipEntry(path, QStringLiteral("word/document.xml")), &wellFormed);
    EXPECT_TRUE(wellFormed);
    // The page header is the document's header part (see below), not text.
    EXPECT_EQ(body, QStringList({"N.|Cognome|Nascita", "1|Rossi|01/01/1970",
                                 "2|D'Àmico; Jr|02/01/1970", "3|He said \"ok\"|03/01/1970", "4|Due\nrighe|04/01/1970",
                                 "5|Zoë €|05/01/1970", "6|Łukasz|06/01/1970", "Totale: 6"}));
}

// A layout of several pages exported to DOCX must hold one table with a single heading row, while
// page header and footer go to Word header and footer parts.
TEST_F(ReportExportTest, DocxPagesLikeThePreview)
{
    // Several pages: the column header repeats as the table's heading row,
    // the page header and the "Pagina n di m" footer are Word's own.
    const ReportDocument doc = layout(60);
    ASSERT_GT(doc.pageCount(), 1);
    const QString path = out(QStringLiteral("pagine.docx"));
    ReportService::exportDocument(ReportFormat::Docx, doc, path);

    const QStringList parts = reporttest::zipEntries(path);
    EXPECT_TRUE(parts.contains(QStringLiteral("word/header1.xml")));
    EXPECT_TRUE(parts.contains(QStringLiteral("word/footer1.xml")));
    const QByteArray types = reporttest::zipEntry(path, QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.contains("PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\""));
    EXPECT_TRUE(types.contains("PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\""));
    const QByteArray rels = reporttest::zipEntry(path, QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_TRUE(rels.contains("Target=\"header1.xml\""));
    EXPECT_TRUE(rels.contains("Target=\"footer1.xml\""));

    const QByteArray xml = reporttest::zipEntry(path, QStringLiteral("word/document.xml"));
    // Default references apply the one header and footer to every page.
    EXPECT_TRUE(xml.contains("<w:headerReference w:type=\"default\" r:id=\"rIdHeader1\"/>"));
    EXPECT_TRUE(xml.contains("<w:footerReference w:type=\"default\" r:id=\"rIdFooter1\"/>"));
    // Only one row is marked as heading, so Word repeats it; the column headers laid out on later
    // pages are not emitted as rows.
    EXPECT_EQ(xml.count("<w:tblHeader/>"), 1);
    const qsizetype heading = xml.indexOf("<w:tblHeader/>");
    EXPECT_LT(xml.lastIndexOf("<w:tbl>", heading), heading);
    // The heading row is the first w:tr after the w:tbl that opens before it, so it leads its
    // table.
    EXPECT_EQ(xml.indexOf("<w:tr>", xml.lastIndexOf("<w:tbl>", heading)), xml.lastIndexOf("<w:tr>", heading));
    bool wellFormed = false;
    const QStringList body = docxBody(xml, &wellFormed);
    EXPECT_TRUE(wellFormed);
    // The column header appears once in the body even though the layout repeats it on each page.
    EXPECT_EQ(body.count(QStringLiteral("N.|Cognome|Nascita")), 1);
    EXPECT_FALSE(body.contains(QStringLiteral("Folva di Tavrenna")));

    const QByteArray header = reporttest::zipEntry(path, QStringLiteral("word/header1.xml"));
    EXPECT_TRUE(header.startsWith("<?xml"));
    // The header part carries the page header text and is well formed on its own.
    EXPECT_EQ(docxBody(header, &wellFormed), QStringList({"Folva di Tavrenna"}));
    EXPECT_TRUE(wellFormed);
    const QByteArray footer = reporttest::zipEntry(path, QStringLiteral("word/footer1.xml"));
    EXPECT_TRUE(footer.contains("<w:fldSimple w:instr=\" PAGE \">"));
    EXPECT_TRUE(footer.contains("<w:fldSimple w:instr=\" NUMPAGES \">"));
    // 190 mm × 1440 / 25.4 = 10771.7, rounded to 10772 twips.
    EXPECT_TRUE(footer.contains("<w:tab w:val=\"right\" w:pos=\"10772\"/>")); // right aligned at 190 mm
    EXPECT_EQ(docxBody(footer, &wellFormed), QStringList({"Pagina 1 di 1"})); // the fields' placeholders
    EXPECT_TRUE(wellFormed);
}

// Dates before 1900 go to the sheet as text; from 1900 on they are serial numbers.
TEST_F(ReportExportTest, XlsxDatesBefore1900AreText)
{
    // One date just before the 1900 limit, one exactly on it, and one date-time well before it.
    MemorySource old(QStringLiteral("ISC"), {QStringLiteral("COGN"), QStringLiteral("NDATA")},
                     {{"Fine secolo", QDate(1899, 12, 31)},
                      {"Primo giorno", QDate(1900, 1, 1)},
                      {"Ottocento", QDateTime(QDate(1850, 6, 2), QTime(9, 30))}});
    ReportDataRegistry oldData;
    oldData.setSource(QStringLiteral("ISC"), &old);
    const QString path = out(QStringLiteral("date.xlsx"));
    ReportService::exportTo(ReportFormat::Xlsx, templatePath, oldData, path);
    const QMap<QString, QString> cells = sheetCells(path);
    // Data starts at row 3, after the page header in row 1 and the column header in row 2; a
    // pre-1900 date is written as dd/MM/yyyy.
    EXPECT_EQ(cells.value("C3"), QStringLiteral("31/12/1899"));
    EXPECT_EQ(cells.value("C4"), QStringLiteral("1")); // a date cell from 1900 on
    // A date-time also gets its hours and minutes as HH:mm.
    EXPECT_EQ(cells.value("C5"), QStringLiteral("02/06/1850 09:30"));
}

TEST_F(ReportExportTest, ColumnsComeFromTheDataRows)
{
    // The shipped member list: its page header's right-hand text starts
    // where no field does, and makes no column of its own.
    MemorySource members(QStringLiteral("ISC"),
                         {QStringLiteral("COGN"), QStringLiteral("NOME"), QStringLiteral("RCOM"), QStringLiteral("CELL"),
                          QStringLiteral("EMAIL")},
                         {{"ROSSI", "MARIO", "TAVRENNA", "3001234567", "mario.rossi@example.org"},
                          {"BIANCHI", "ANNA", "MONTEVALLE", QVariant(), "anna@example.org"}});
    ReportDataRegistry memberData;
    memberData.setSource(QStringLiteral("ISC"), &members);
    // The shipped template from the source tree, not one written by the fixture.
    const QString shipped = QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/Elenco iscritti.fqr");
    const QString csv = out(QStringLiteral("iscritti.csv"));
    ReportService::exportTo(ReportFormat::Csv, shipped, memberData, csv);
    // Splitting on LF leaves each CRLF line's CR at its end, hence the trailing "\r" in the
    // expected lines.
    const QList<QByteArray> lines = reporttest::readFile(csv).split('\n');
    ASSERT_GE(lines.size(), 6);
    // The first line ends in a print date, so only its start is compared.
    EXPECT_TRUE(lines[0].startsWith("Folva di Tavrenna;;;;Stampato il ")) << lines[0].constData();
    EXPECT_EQ(lines[1], "Elenco iscritti;;;;\r");
    EXPECT_EQ(lines[2], "N.;Cognome e nome;Comune;Cellulare;E-mail\r");
    EXPECT_EQ(lines[3], "1;ROSSI MARIO;TAVRENNA;3001234567;mario.rossi@example.org\r");
    // A null CELL value becomes an empty field.
    EXPECT_EQ(lines[4], "2;BIANCHI ANNA;MONTEVALLE;;anna@example.org\r");
    EXPECT_EQ(lines[5], "Totale iscritti: 2;;;;\r");

    const QString xlsx = out(QStringLiteral("iscritti.xlsx"));
    ReportService::exportTo(ReportFormat::Xlsx, shipped, memberData, xlsx);
    const QMap<QString, QString> cells = sheetCells(xlsx);
    EXPECT_EQ(cells.value("D3"), QStringLiteral("Cellulare"));
    EXPECT_EQ(cells.value("E3"), QStringLiteral("E-mail"));
    EXPECT_EQ(cells.value("E4"), QStringLiteral("mario.rossi@example.org"));
    // Every cell reference must start with a letter from A to E: five columns, none for the page
    // header's right-hand text. Comparing only the first letter works for single-letter column
    // names.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        EXPECT_LT(it.key().at(0), QLatin1Char('F')) << it.key().toStdString();
}

// columnFor picks the column for text that lies outside the data rows, from its span and
// alignment.
TEST(ReportTableTest, TextOutsideTheRowsGoesToTheColumnItOverlapsMost)
{
    ReportTable table;
    // Five columns given by left edge and width; the last spans 130 to 190.
    table.columnLefts = {0, 12, 63, 105, 130};
    table.columnWidths = {12, 51, 42, 25, 60};
    // Each case is a span, its alignment and the expected column. For example, 10 to 60 overlaps
    // column 0 (0 to 12) by 2 and column 1 (12 to 63) by 48, so it goes to column 1.
    const struct {
        double left, right;
        Qt::Alignment align;
        int column;
    } cases[] = {
        {10, 60, Qt::AlignLeft, 1},    // a column title a little off its column's edge
        {104, 128, Qt::AlignLeft, 3},
        {120, 190, Qt::AlignRight, 4}, // most of it over the last column
        {0, 120, Qt::AlignLeft, 0},    // spread over several: where its text begins
        {0, 190, Qt::AlignRight, 4},
        {0, 190, Qt::AlignHCenter, 2},
        {195, 210, Qt::AlignLeft, 4},  // beside every column: the nearest
        {-8, -2, Qt::AlignLeft, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.columnFor(c.left, c.right, c.align), c.column) << c.left << "-" << c.right;
}

// A picture beside a text in the title band must be embedded as media in DOCX and XLSX.
TEST_F(ReportExportTest, PicturesInOfficeFiles)
{
    // An 8×4 green PNG, base64 encoded into the picture element below.
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    const QString source = QStringLiteral(
        "<report name=\"Logo\"><title height=\"20\">"
        "<picture x=\"0\" y=\"0\" width=\"40\" height=\"20\">%1</picture>"
        "<text x=\"50\" y=\"0\" width=\"50\" height=\"5\">Accanto</text>"
        "</title></report>")
                               .arg(QString::fromLatin1(png.toBase64()));
    const ReportDocument doc = ReportLayout::run(parse(source), data);

    const QString docx = out(QStringLiteral("logo.docx"));
    ReportService::exportDocument(ReportFormat::Docx, doc, docx);
    EXPECT_TRUE(reporttest::zipEntries(docx).contains(QStringLiteral("word/media/image1.png")));
    EXPECT_TRUE(reporttest::zipEntry(docx, QStringLiteral("word/_rels/document.xml.rels")).contains("media/image1.png"));
    const QByteArray xml = reporttest::zipEntry(docx, QStringLiteral("word/document.xml"));
    EXPECT_TRUE(xml.contains("r:embed=\"rIdImg1\""));
    // 40 mm at 36000 EMU per mm gives 1440000.
    EXPECT_TRUE(xml.contains("cx=\"1440000\"")); // 40 mm in EMU
    bool wellFormed = false;
    // The picture adds no text, so only the text beside it reaches the body.
    EXPECT_EQ(docxBody(xml, &wellFormed), QStringList({"Accanto"}));
    EXPECT_TRUE(wellFormed);

    const QString xlsx = out(QStringLiteral("logo.xlsx"));
    ReportService::exportDocument(ReportFormat::Xlsx, doc, xlsx);
    // Any entry under xl/media counts; the XLSX media name is not checked.
    bool hasMedia = false;
    for (const QString& p : reporttest::zipEntries(xlsx))
        hasMedia |= p.startsWith(QStringLiteral("xl/media/"));
    EXPECT_TRUE(hasMedia);
}

// A PDF export with a progress callback must call it at least once with a named step, and finish
// with done equal to total.
TEST_F(ReportExportTest, ExportReportsProgress)
{
    int calls = 0;
    int lastDone = -1, lastTotal = -1;
    ReportService::exportTo(ReportFormat::Pdf, templatePath, data, out(QStringLiteral("p.pdf")),
                            [&](const QString& step, int done, int total) {
                                EXPECT_FALSE(step.isEmpty());
                                ++calls;
                                lastDone = done;
                                lastTotal = total;
                            });
    EXPECT_GT(calls, 0);
    // The last call reports completion.
    EXPECT_EQ(lastDone, lastTotal);
}

// Every format must throw AppError when the target directory does not exist.
TEST_F(ReportExportTest, WritingWhereItCannotFails)
{
    const ReportDocument doc = layout();
    const QString path = out(QStringLiteral("manca/elenco"));
    // Each path takes its format's own suffix from ReportService::suffix, and that suffix is
    // printed on failure.
    for (ReportFormat f : {ReportFormat::Pdf, ReportFormat::Xlsx, ReportFormat::Docx, ReportFormat::Csv})
        EXPECT_THROW(ReportService::exportDocument(f, doc, path + QLatin1Char('.') + ReportService::suffix(f)), AppError)
            << ReportService::suffix(f).toStdString();
}
