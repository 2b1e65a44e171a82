// The file readers of the import preview: text encodings, CSV, sending
// reports, .xlsx (written by libxlsxwriter and assembled by hand) and .xls.
#include "support/TextPrinting.h"
#include "WorkbookFiles.h"

#include "data/Errors.h"
#include "importexport/CellText.h"
#include "importexport/CsvReader.h"
#include "importexport/PreviewFile.h"
#include "importexport/XlsReader.h"
#include "importexport/XlsxReader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using WorkbookFiles::Cell;

namespace {

// Builds a QString from a UTF-8 literal, so that accented test text written in the source compares
// as the same characters the readers produce.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Renders rows for failure messages as bracketed records with fields joined by '|'; for example
// {{"a","b"},{"c"}} gives "[a|b] [c]".
std::string show(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << QLatin1Char('[') + r.join(QLatin1Char('|')) + QLatin1Char(']');
    return out.join(QLatin1Char(' ')).toStdString();
}

// The same text must come back whether its bytes carry a byte order mark, are plain UTF-8, or are
// single-byte bytes that are not valid UTF-8. So decode tries the mark first, then UTF-8, and only
// then the Windows-1252 fallback.
TEST(TextDecoding, ByteOrderMarkThenUtf8ThenWindows1252)
{
    const QString text = s("Niccolò;Città €");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The UTF-16 inputs are built one code unit per QChar after their two-byte marks. The text
    // holds no characters outside the basic plane, so each QChar is a whole character. For example
    // '€' (U+20AC) becomes AC 20 in little-endian and 20 AC in big-endian.
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // The last case holds the same text as single bytes that fail UTF-8 validation, which forces
    // the Windows-1252 path.
    const Case cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8 without mark", text.toUtf8()},
        {"UTF-16 LE", utf16le},
        {"UTF-16 BE", utf16be},
        {"Windows-1252", QByteArray("Niccol\xF2;Citt\xE0 \x80")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvReader::decode(c.bytes), text) << c.name;
}

// The cases cover these rules. Semicolons separate fields. Quoted fields keep separators and line
// breaks. A doubled quote inside quotes is one quote. \r\n, \n and a lone \r each end a record. A
// final line end adds no record. An empty line is one empty field. Empty input gives no records.
TEST(CsvParsing, FieldsQuotesAndLineBreaks)
{
    struct Case {
        const char* text;
        QList<QStringList> records;
    };
    // In "ab\"c;\"d\"e" a quote inside an unquoted field is kept as a character, while in the
    // second field the text after the closing quote is appended, giving "de".
    const Case cases[] = {
        {";;a", {{"", "", "a"}}},
        {"\"a;b\";c", {{"a;b", "c"}}},
        {"\"say \"\"hi\"\"\";x", {{"say \"hi\"", "x"}}},
        {"\"two\nlines\";x\r\nnext", {{"two\nlines", "x"}, {"next"}}},
        {"a\r\nb\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"a;b\r\n", {{"a", "b"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"ab\"c;\"d\"e", {{"ab\"c", "de"}}},
        {"", {}},
    };
    // The parse is repeated inside the message only so that a failure prints what was actually
    // produced.
    for (const Case& c : cases)
        EXPECT_EQ(CsvReader::parse(QString::fromUtf8(c.text)), c.records) << c.text << " gave " << show(CsvReader::parse(QString::fromUtf8(c.text)));
}

TEST(PreviewLayout, CsvFirstLineIsTheHeaderAndTheLongestLineGivesTheWidth)
{
    // The first line has two fields but the widest line has three, so the header is padded with
    // one empty name and every row has three cells.
    const PreviewTable t = PreviewFile::csv(QStringLiteral("CF;COGNOME\nA;B;C\n;;x\n"));
    EXPECT_EQ(t.kind, PreviewTable::Kind::Csv);
    EXPECT_EQ(t.header, (QStringList{"CF", "COGNOME", ""}));
    EXPECT_EQ(t.rows(), (QList<QStringList>{{"A", "B", "C"}, {"", "", "x"}}));
}

TEST(PreviewLayout, SendingReportSplitsEachLineInThreeColumns)
{
    // Each line is split on '='. Parts beyond the third are dropped, so "X=Y" keeps "X". A line
    // with no '=' fills the first column and gets "0" in the other two. An empty line becomes
    // three "0". "3==Z" keeps an empty middle field.
    const PreviewTable t = PreviewFile::sendingReport(s("1=anna@example.org=ROSSI ANNA\nsolo testo\n\n2=b@example.org=X=Y\n3==Z"));
    EXPECT_EQ(t.kind, PreviewTable::Kind::SendingReport);
    // The header is fixed for this kind of file and does not come from the text.
    EXPECT_EQ(t.header, (QStringList{s("N° invio"), "E-mail", "Iscritto"}));
    EXPECT_EQ(t.rows(), (QList<QStringList>{{"1", "anna@example.org", "ROSSI ANNA"},
                                          {"solo testo", "0", "0"},
                                          {"0", "0", "0"},
                                          {"2", "b@example.org", "X"},
                                          {"3", "", "Z"}}))
        << show(t.rows());
}

TEST(PreviewLayout, ExtensionDecidesWithoutRegardToCase)
{
    struct Case {
        const char* name;
        bool known;
        PreviewTable::Kind kind;
    };
    // The kind is taken from the text after the last dot, ignoring case. A name with no dot
    // ("xlsx") is unknown, and so is one whose last extension is unknown ("a.csv.bak").
    const Case cases[] = {
        {"a.xls", true, PreviewTable::Kind::Workbook}, {"a.XLSX", true, PreviewTable::Kind::Workbook},
        {"a.Csv", true, PreviewTable::Kind::Csv},      {"a.TXT", true, PreviewTable::Kind::SendingReport},
        {"a.pdf", false, {}},                          {"xlsx", false, {}},
        {"a.csv.bak", false, {}},
    };
    for (const Case& c : cases) {
        // Value-initialised so the variable is defined even when kindOf returns false; the kind is
        // compared only for known names.
        PreviewTable::Kind kind{};
        EXPECT_EQ(PreviewFile::kindOf(QString::fromLatin1(c.name), kind), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
}

TEST(CellTexts, NumbersAndSerialDatesReadTheItalianWay)
{
    // Numbers use a comma as the decimal mark with no thousands grouping. Whole values stay
    // integral even past 32 bits (3331234567). 0.1 + 0.2 shows "0,3", so the text is rounded below
    // full binary precision. Very large or small values switch to an uppercase E with no plus
    // sign.
    EXPECT_EQ(CellText::number(12), QStringLiteral("12"));
    EXPECT_EQ(CellText::number(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(CellText::number(-0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(CellText::number(3331234567.0), QStringLiteral("3331234567"));
    EXPECT_EQ(CellText::number(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(CellText::number(1.5e20), QStringLiteral("1,5E20"));
    EXPECT_EQ(CellText::number(1e-5), QStringLiteral("1E-5"));

    // In the 1900 system serial 25826 is 15/09/1970. The 1904 system counts 1462 days fewer: 25826
    // - 24364 = 1462.
    EXPECT_EQ(CellText::serialDate(25826, false), QStringLiteral("15/09/1970"));
    EXPECT_EQ(CellText::serialDate(24364, true), QStringLiteral("15/09/1970"));
    // A fraction of a day adds the time: 0.75 is 18:00:00. A serial below 1 shows only the time.
    EXPECT_EQ(CellText::serialDate(25826.75, false), QStringLiteral("15/09/1970 18:00:00"));
    EXPECT_EQ(CellText::serialDate(0.5, false), QStringLiteral("12:00:00"));
    // Serial 61 matches a plain day count from 30/12/1899, while 59 lands one day later than that
    // count would give. So serials below the non-existent 29/02/1900 (60) are shifted by one day.
    EXPECT_EQ(CellText::serialDate(59, false), QStringLiteral("28/02/1900"));
    EXPECT_EQ(CellText::serialDate(61, false), QStringLiteral("01/03/1900"));
}

TEST(CellTexts, DateFormatsAreToldFromOtherFormats)
{
    struct Case {
        int id;
        const char* code;
        bool date;
    };
    // Built-in ids 14 and 22 are dates; 0, 2 and 49 are not. For custom codes, date or time
    // letters count only outside quoted text, backslash escapes and bracketed sections: "[Red]",
    // "\"day\"", "\\d" and "\" mq\"" are not dates. The bracketed "[h]" elapsed-hours code does
    // count as a date. The E of scientific notation and "General" are not dates.
    const Case cases[] = {
        {14, "", true},   {22, "", true},        {0, "", false},
        {2, "", false},   {49, "@", false},       {164, "dd/mm/yyyy", true},
        {165, "[$-410]d mmmm yyyy", true},        {166, "#,##0.00\" mq\"", false},
        {167, "[Red]0.00", false},                {168, "[h]:mm", true},
        {169, "0.00E+00", false},                 {170, "\"day\" 0", false},
        {171, "\\d0", false},                     {172, "General", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XlsxReader::isDateFormat(c.id, QString::fromUtf8(c.code)), c.date) << c.id << " " << c.code;
}

// Each test gets its own temporary directory, which QTemporaryDir removes with the fixture, so
// file names may repeat across tests.
class WorkbookReading : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(WorkbookReading, XlsxUsedRangeStartsAtItsFirstNonEmptyCell)
{
    const QString file = path("nazionale.xlsx");
    // Rows and columns are zero-based, so the cells span C3 to E6. The used range is therefore 4
    // rows by 3 columns, and the gaps inside it read as "". The second sheet must be ignored,
    // since only the first sheet is read.
    WorkbookFiles::writeXlsx(file,
                             {{2, 2, QStringLiteral("C3")},
                              {2, 4, 42},
                              {3, 3, 1234.5},
                              {4, 2, QDate(1970, 9, 15)},
                              {4, 4, QDateTime(QDate(2024, 1, 2), QTime(8, 30, 0))},
                              {5, 3, s("Niccolò")}},
                             {{0, 0, QStringLiteral("secondo foglio")}});
    const SheetCells cells = XlsxReader::read(file);
    EXPECT_EQ(cells.columns(), 3);
    // A date-only format shows the day alone, while the date-time cell also shows hh:mm:ss.
    EXPECT_EQ(cells.rows(), (QList<QStringList>{{"C3", "", "42"},
                                              {"", "1234,5", ""},
                                              {"15/09/1970", "", "02/01/2024 08:30:00"},
                                              {"", s("Niccolò"), ""}}))
        << show(cells.rows());

    // In the preview the header row numbers the columns and the first row of
    // the used range is data row 1.
    const PreviewTable t = PreviewFile::load(file);
    EXPECT_EQ(t.kind, PreviewTable::Kind::Workbook);
    EXPECT_EQ(t.header, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(t.at(0, 0).toString(), QStringLiteral("C3"));
}

TEST_F(WorkbookReading, XlsxPartsWrittenByHandInlineAndRichStrings1904DatesAndOddCells)
{
    // The workbook switches to the 1904 date system and names its sheet by relationship id rId7
    // with sheetId 3, so the reader must follow the relationship rather than the sheet number.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr date1904=\"1\"/><sheets><sheet name=\"Dati\" sheetId=\"3\" r:id=\"rId7\"/></sheets></workbook>";
    // The second entry is rich text whose runs are joined ("ricco") while its phonetic rPh text is
    // dropped. The third uses the _x000D_ escape, which must read as a carriage return.
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" uniqueCount=\"3\">"
        "<si><t>semplice</t></si>"
        "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">ric</t></r><r><t>co</t></r><rPh sb=\"0\" eb=\"1\"><t>X</t></rPh></si>"
        "<si><t>a_x000D_b</t></si>"
        "</sst>";
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/></cellXfs>"
        "</styleSheet>";
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>in linea</t></is></c>"
        "<c t=\"inlineStr\"><is><r><t>ri</t></r><r><rPr><i/></rPr><t>cco</t></r></is></c>"
        "<c r=\"E2\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"C3\" s=\"1\"><v>24364</v></c>"
        "<c r=\"D3\" s=\"2\"><v>1234.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"e\"><v>#N/A</v></c><c r=\"C4\" t=\"str\"><f>A1</f><v>formula</v></c>"
        "<c r=\"D4\" t=\"s\"><v>2</v></c><c r=\"E4\"><f>1+1</f></c><c r=\"F4\" t=\"inlineStr\"><is><t></t></is></c></row>"
        "</sheetData></worksheet>";
    const QString file = path("a_mano.xlsx");
    WorkbookFiles::writeParts(file, workbook, sheet, strings, styles);
    const SheetCells cells = XlsxReader::read(file);
    // C3 is 24364 in the 1904 system and shows in dd/mm/yyyy whatever its format code says. Format
    // 4 stays a plain number. Boolean 1 reads "VERO". An error keeps its text, a str formula shows
    // its cached value, and a formula with no <v> is empty.
    EXPECT_EQ(cells.rows(), (QList<QStringList>{{"in linea", "ricco", "", "semplice"},
                                              {"ricco", "15/09/1970", "1234,5", "VERO"},
                                              {"#N/A", "formula", "a\rb", ""}}))
        << show(cells.rows());
}

// The worksheet and its shared strings are read from their bytes: values
// as the XML reader and the cell's type give them, whatever the prefixes,
// quoting and line ends; a shared strings part in UTF-16 reads the same.
TEST_F(WorkbookReading, XlsxBytesReadAsXmlReadsThem)
{
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Dati\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    // This part mixes an x: prefix with the default namespace. It also holds entity references, a
    // CDATA section whose "&amp;" must stay literal, phonetic text to be ignored, an empty <si/>,
    // and raw \r\n and \r that XML turns into \n while &#13; stays \r.
    const QString strings = s("<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<x:si><x:t>a &amp; b &#233;</x:t></x:si>"
                              "<si><t><![CDATA[<dentro> &amp;]]></t><phoneticPr fontId=\"1\"><t>no</t></phoneticPr></si>"
                              "<si/>"
                              "<si><t>riga\r\nnuova\rterza&#13;</t></si>"
                              "<si><r><t>Nicc</t></r><r><rPr><b/></rPr><t>olò</t></r><rPh><t>X</t></rPh></si>"
                              "</x:sst>");

    // A <v> of a number cell and what the cell shows.
    struct Number {
        const char* v;
        QString shown;
    };
    // Each pair gives the raw <v> and the expected cell text. Leading zeros and surrounding spaces
    // go, "-0" shows "0", and text that is not a number is kept as it is. Fifteen digits survive
    // exactly; the sixteen-digit case just expects whatever CellText::number makes of that double.
    const Number numbers[] = {
        {"0", "0"},         {"007", "7"},     {"-5", "-5"},   {"3.25", "3,25"}, {"1e3", "1000"},
        {" 12 ", "12"},     {"-0", "0"},      {"12a", "12a"}, {"123456789012345", "123456789012345"},
        {"1234567890123456", CellText::number(1234567890123456.0)},
    };
    QByteArray rows;
    int r = 1;
    // Each number gets its own row with explicit r and cell references, so rows 1 to 10 hold one
    // value in column A. The rows added next have no r and continue at 11, 12 and 13.
    for (const Number& n : numbers)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r++) + "\"><v>" + n.v + "</v></c></row>";
    // Shared strings by index, a date style, quoting and prefixes.
    rows += "<row><c t=\"s\"><v>0</v></c><c t='s'><v>01</v></c><c t=\"s\"><v>99</v></c><c t=\"s\"><v>-1</v></c></row>"
            "<row><c t=\"s\" s=\"0\"><v>2</v></c><c t=\"s\"><v>3</v></c><x:c x:t=\"s\"><v>4</v></x:c></row>"
            "<row><c s=\"1\"><v>25826</v></c><c s='1' t='n' x:data='a>b'><v>25826.5</v></c>"
            "<c t=\"inlineStr\"><is><t>in\r\nlinea</t></is></c><c><v><![CDATA[42]]></v></c></row>";
    // The dimension element claims the whole sheet, but the expected width of 4 comes only from
    // the widest row, so the reader must not trust it.
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<dimension ref=\"A1:XFD1048576\"/><sheetData>" + rows + "</sheetData></worksheet>";

    QList<QStringList> expected;
    for (const Number& n : numbers)
        expected.append({n.shown, "", "", ""});
    expected.append({s("a & b é"), "<dentro> &amp;", "", ""});
    expected.append({"", "riga\nnuova\nterza\r", s("Niccolò"), ""});
    expected.append({"15/09/1970", "15/09/1970 12:00:00", "in\nlinea", "42"});

    // The UTF-16 variant repeats the same XML with a matching declaration; the QString's code
    // units are copied as they lie in memory after the two-byte mark.
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + strings;
    struct Encoding {
        const char* name;
        QByteArray part;
    };
    const Encoding encodings[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + strings.toUtf8()},
        {"UTF-16", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)},
    };
    for (const Encoding& e : encodings) {
        const QString file = path("byte.xlsx");
        // The same name is reused on each pass, so the previous archive is removed before
        // writeParts creates a new one.
        QFile::remove(file);
        WorkbookFiles::writeParts(file, workbook, sheet, e.part, styles);
        const SheetCells cells = XlsxReader::read(file);
        EXPECT_EQ(cells.rows(), expected) << e.name << ": " << show(cells.rows());
    }
}

TEST_F(WorkbookReading, XlsReadsTextsNumbersAndDatesOfItsFirstSheet)
{
    // Both date systems must show the same day, since writeXls converts the date from the epoch
    // that matches the flag it writes.
    for (bool date1904 : {false, true}) {
        const QString file = path(date1904 ? "vecchio1904.xls" : "vecchio.xls");
        // BIFF rows and columns are zero-based here, so the range starts at B2; row 3 has only its
        // second cell, which leaves "" before the date.
        WorkbookFiles::writeXls(file,
                                {{1, 1, QStringLiteral("CF")},
                                 {1, 2, s("Niccolò")},
                                 {2, 1, 42},
                                 {2, 2, 1234.5},
                                 {3, 2, QDate(1970, 9, 15)}},
                                date1904);
        const SheetCells cells = XlsReader::read(file);
        EXPECT_EQ(cells.rows(),
                  (QList<QStringList>{{"CF", s("Niccolò")}, {"42", "1234,5"}, {"", "15/09/1970"}}))
            << date1904 << " " << show(cells.rows());
    }
}

TEST_F(WorkbookReading, FilesThatAreNoWorkbooksAreRefusedWithTheirName)
{
    // A workbook whose sheet breaks off, a compound file holding garbage.
    const QString fake = path("finto.xlsx");
    WorkbookFiles::writeParts(fake,
                              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>",
                              "<worksheet><sheetData><row><c><v>1</v></c>");
    const QString fakeXls = path("finto.xls");
    // The file starts with the same eight bytes compoundFile writes, followed by 2040 bytes of
    // filler, 2048 in all, so it looks like a compound file but holds no valid structure.
    WorkbookFiles::writeBytes(fakeXls, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(2040, 'x'));
    const QString empty = path("vuoto.xlsx");
    // A workbook written with no cells has an empty sheet, which load must also refuse.
    WorkbookFiles::writeXlsx(empty, {});
    for (const QString& f : {fake, fakeXls, empty}) {
        try {
            PreviewFile::load(f);
            ADD_FAILURE() << "no error for " << f.toStdString();
        } catch (const AppError& e) {
            // Each refusal must be an AppError whose message names the file, not just any
            // exception.
            EXPECT_TRUE(e.message().contains(QFileInfo(f).fileName())) << e.message().toStdString();
        }
    }
}

} // namespace
