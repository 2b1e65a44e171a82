// Files from outside read by what they hold and within bounds: hostile
// workbooks and texts are refused quickly with one Italian message, every
// kind is told by its content whatever its name, and .xls formula results
// and long texts come through.
#include "support/TextPrinting.h"
#include "WorkbookFiles.h"

#include "data/Errors.h"
#include "importexport/HtmlTableReader.h"
#include "importexport/PreviewFile.h"
#include "importexport/PreviewModel.h"
#include "importexport/ReadBounds.h"
#include "importexport/SheetCells.h"
#include "importexport/XlsReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests that PreviewFile, HtmlTableReader, XlsReader, UsedRange/SheetCells and PreviewModel keep
// to their read bounds and produce the expected tables. Each fixture test builds its input files
// in a temporary directory, either as workbook parts through WorkbookFiles or as raw bytes. It
// then loads them through PreviewFile::load and checks the rows, or the Italian AppError message
// of the refusal. The refusal helper times each load, so hostile files must also fail within a
// time limit. The free tests at the end drive UsedRange and PreviewModel directly, without any
// file.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Workbook part with a single sheet named Dati, tied to the relationship id rId7; every xlsx built
// by the fixture shares it.
const QByteArray kWorkbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets><sheet name=\"Dati\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";

QByteArray sheet(const QByteArray& data, const QByteArray& prolog = {})
{
    // The prolog goes between the XML declaration and the root element, which is the only place a
    // DOCTYPE with entity declarations can stand.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + prolog
         + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + data
         + "</sheetData></worksheet>";
}

QByteArray inlineCell(const QByteArray& ref, const QByteArray& text)
{
    // An empty ref leaves out the r attribute, so the reader must place the cell by its order in
    // the row.
    return "<c" + (ref.isEmpty() ? QByteArray() : " r=\"" + ref + "\"") + " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

class PreviewBounds : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString xlsx(const QString& name, const QByteArray& sheetXml) const
    {
        const QString p = path(name);
        WorkbookFiles::writeParts(p, kWorkbook, sheetXml);
        return p;
    }
    QString bytes(const QString& name, const QByteArray& content) const
    {
        const QString p = path(name);
        WorkbookFiles::writeBytes(p, content);
        return p;
    }
    // The message of the refusal, or a failure when the file loads.
    static QString refusal(const QString& file, qint64* ms = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        try {
            PreviewFile::load(file);
        } catch (const AppError& e) {
            if (ms)
                *ms = clock.elapsed();
            return e.message();
        }
        ADD_FAILURE() << "loaded: " << file.toStdString();
        return {};
    }
    QTemporaryDir dir;
};

TEST_F(PreviewBounds, HostileFilesAreRefusedQuicklyWithOneItalianMessage)
{
    // 16385 cells with no reference, one more than the 16,384 columns allowed.
    QByteArray noRef;
    for (int c = 0; c < 16385; ++c)
        noRef += "<c t=\"inlineStr\"><is><t>x</t></is></c>";
    // The six-byte tag repeated three million times gives an 18,000,000-byte part of nothing but
    // empty rows, which is expected to be refused for expanding more than a hundredfold.
    QByteArray emptyRows;
    for (int r = 0; r < 3'000'000; ++r)
        emptyRows += "<row/>";
    // Each entity repeats the previous one ten times: a is 10 characters, b is 100, c is 1,000 and
    // d is 10,000. The refusal is expected to name the DTD itself.
    const QByteArray bomb = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";
    // 65535 semicolons make 65536 fields on the first line, well past 16,384 columns. The 65536
    // empty lines that follow must not hide that.
    QByteArray semicolons = QByteArray(65535, ';') + '\n';
    semicolons += QByteArray(65536, '\n');

    struct Case {
        const char* name;
        QString file;
        const char* says;
    };
    // The first case has only two cells, but A1 and XFD1048576 span 1,048,576 × 16,384 cells, so
    // the area bound must be judged from the corners rather than from the cells stored. The
    // megabytes case is 3 << 20 = 3,145,728 bytes in one text.
    const Case cases[] = {
        {"A1 and XFD1048576 only",
         xlsx(QStringLiteral("rado.xlsx"), sheet("<row r=\"1\">" + inlineCell("A1", "a") + "</row><row r=\"1048576\">"
                                                 + inlineCell("XFD1048576", "z") + "</row>")),
         "5.000.000 di celle"},
        {"beyond the last row", xlsx(QStringLiteral("oltre.xlsx"), sheet("<row r=\"1048577\">" + inlineCell("A1048577", "z") + "</row>")),
         "righe delle 1.048.576"},
        {"cells without r past the last column", xlsx(QStringLiteral("senza_r.xlsx"), sheet("<row>" + noRef + "</row>")),
         "colonne delle 16.384"},
        {"a cell beyond a cell's length",
         xlsx(QStringLiteral("cella.xlsx"), sheet("<row>" + inlineCell("A1", QByteArray(40000, 'x')) + "</row>")), "32.767 caratteri"},
        {"a text of megabytes", xlsx(QStringLiteral("gigante.xlsx"), sheet("<row>" + inlineCell("A1", QByteArray(3 << 20, 'x')) + "</row>")),
         "oltre un milione di caratteri"},
        {"a part expanding a hundredfold", xlsx(QStringLiteral("bomba.xlsx"), sheet(emptyRows)), "più di 100 volte"},
        {"entities declared in the part", xlsx(QStringLiteral("entita.xlsx"), sheet("<row>" + inlineCell("A1", "&d;") + "</row>", bomb)),
         "DTD"},
        {"a line of semicolons, then empty lines", bytes(QStringLiteral("puntoevirgola.csv"), semicolons), "colonne delle 16.384"},
        {"a CSV field beyond a cell's length", bytes(QStringLiteral("campo.csv"), "A;B\n" + QByteArray(40000, 'y') + ";x\n"),
         "32.767 caratteri"},
        {"an HTML table past the last column",
         bytes(QStringLiteral("portale.xls"), "<table><tr><td colspan=\"16384\">a</td><td>b</td></tr></table>"), "colonne delle 16.384"},
    };
    // Every refusal must name its bound and the file, arrive within 5000 ms, and contain none of
    // the listed English words that raw parser or allocator messages would carry.
    for (const Case& c : cases) {
        qint64 ms = 0;
        const QString message = refusal(c.file, &ms);
        EXPECT_TRUE(message.contains(s(c.says))) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QFileInfo(c.file).fileName())) << c.name;
        EXPECT_LT(ms, 5000) << c.name;
        for (const char* english : {"error", "Entity", "expansion", "not ", "bad_alloc"})
            EXPECT_FALSE(message.contains(QLatin1String(english))) << c.name << ": " << message.toStdString();
    }
}

// The run of characters between two tags is measured to the byte, in the
// worksheet and in the shared strings, wherever it starts: at the bound it
// loads, one byte more is refused.
TEST_F(PreviewBounds, TextRunsBetweenTagsAreMeasuredToTheByte)
{
    const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">%1"
                               "<si><t>condiviso</t></si></sst>";
    int n = 0;
    for (bool inStrings : {false, true}) {
        for (int pad : {0, 1, 7, 15}) {
            for (int beyond : {0, 1}) {
                // Between "<" and ">": "!--", the comment, "--".
                const QByteArray comment = QByteArray(pad, ' ') + "<!--"
                                         + QByteArray(int(ReadBounds::kMaxXmlRunBytes) - 5 + beyond, 'c') + "-->";
                // Shared string 0 is "condiviso", followed by an inline cell, so one loaded row
                // proves that both parts were read past the long comment.
                const QByteArray cells = "<row><c t=\"s\"><v>0</v></c>" + inlineCell({}, "in linea") + "</row>";
                const QString file = path(QStringLiteral("lungo%1.xlsx").arg(n++));
                // The comment goes into exactly one part: in front of the cells in the sheet, or
                // through %1 in front of the first si in the shared strings.
                WorkbookFiles::writeParts(file, kWorkbook, sheet(inStrings ? cells : comment + cells),
                                          QByteArray(strings).replace("%1", inStrings ? comment : QByteArray()));
                const std::string name = (inStrings ? "strings, pad " : "sheet, pad ") + std::to_string(pad)
                                       + (beyond ? ", one byte beyond" : ", at the bound");
                if (beyond) {
                    EXPECT_TRUE(refusal(file).contains(s("oltre un milione di caratteri"))) << name;
                } else {
                    try {
                        EXPECT_EQ(PreviewFile::load(file).cells.row(0), (QStringList{"condiviso", "in linea"})) << name;
                    } catch (const AppError& e) {
                        ADD_FAILURE() << name << ": " << e.message().toStdString();
                    }
                }
            }
        }
    }
}

TEST_F(PreviewBounds, FilesThatCannotBeOpenedSaySoInItalian)
{
    WorkbookFiles::writeXlsx(path(QStringLiteral("chiuso.xlsx")), {{0, 0, QStringLiteral("a")}});
    WorkbookFiles::writeXls(path(QStringLiteral("chiuso.xls")), {{0, 0, QStringLiteral("a")}});
    const QStringList closed = {path(QStringLiteral("chiuso.xlsx")), path(QStringLiteral("chiuso.xls")),
                                bytes(QStringLiteral("chiuso.csv"), "a;b\n"), bytes(QStringLiteral("chiuso.txt"), "1=a=b\n")};
    // A path that does not exist must be refused as missing, not as unreadable.
    EXPECT_TRUE(refusal(path(QStringLiteral("manca.csv"))).contains(QStringLiteral("non esiste")));
    // Permissions do not bind root: run as root, the reading is done by a
    // child process that gives root up for the "nobody" account, in a folder
    // it may list.
    const bool asRoot = geteuid() == 0;
    // Mode 0705 lets the nobody account list and enter the directory, so its only obstacle is the
    // permission of each file.
    if (asRoot)
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    auto refusalAsUser = [&](const QString& f) -> QString {
        if (!asRoot)
            return refusal(f);
        // On pipe failure the returned text lacks the expected phrase, so the checks below fail.
        int fds[2];
        if (pipe(fds) != 0)
            return QStringLiteral("pipe non riuscita");
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // The group must be dropped before the user: once setuid gives up root, setgid would
            // no longer be allowed. Exit code 2 marks a failed drop and 3 a short write, and the
            // parent reports both through the exit status.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const QByteArray text = refusal(f).toUtf8();
            const ssize_t written = write(fds[1], text.constData(), size_t(text.size()));
            _exit(written == text.size() ? 0 : 3);
        }
        // The parent closes its write end so that read returns 0 once the child exits; otherwise
        // the loop would wait forever.
        close(fds[1]);
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        close(fds[0]);
        int status = 0;
        // The child is reaped only after the pipe is drained, so a long message cannot block the
        // child on a full pipe.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << f.toStdString();
        return QString::fromUtf8(text);
    };
    for (const QString& f : closed) {
        // Leaving only the owner's write permission makes each file unreadable to a non-root owner
        // and to nobody alike.
        QFile::setPermissions(f, QFileDevice::WriteOwner);
        const QString message = refusalAsUser(f);
        EXPECT_TRUE(message.contains(QStringLiteral("mancano i permessi di lettura"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QFileInfo(f).fileName())) << message.toStdString();
    }
}

TEST_F(PreviewBounds, AFileIsReadByItsContentWhateverItsName)
{
    const QString realXlsx = path(QStringLiteral("vero.xls"));
    WorkbookFiles::writeXlsx(realXlsx, {{0, 0, QStringLiteral("da xlsx")}});
    const QString realXls = path(QStringLiteral("vero.xlsx"));
    WorkbookFiles::writeXls(realXls, {{0, 0, QStringLiteral("da xls")}});
    // The page starts with a UTF-8 byte order mark and blank space before the html tag, so
    // sniffing must look past both.
    const QByteArray html = "\xEF\xBB\xBF  \n<html><head><style>td{}</style></head><body><p>Elenco</p>"
                            "<table border=1><tr><th>CF</th><th>Cognome</th></tr>"
                            "<tr><td>A&amp;B</td><td> Citt&agrave;&nbsp;<b>alta</b>\n  &#232;<br>due </td></tr></table></body></html>";
    QByteArray zipWithoutWorkbook;
    {
        const QString p = path(QStringLiteral("doc.zip"));
        WorkbookFiles::writeParts(p, kWorkbook, sheet({}));
        // "xl/workbook.xml" and "xl/document.xml" have the same length, so renaming the entry
        // keeps every size and offset in the archive valid while the workbook part vanishes.
        zipWithoutWorkbook = WorkbookFiles::readBytes(p).replace("xl/workbook.xml", "xl/document.xml");
    }

    struct Case {
        const char* name;
        QString file;
        PreviewTable::Kind kind;
        QStringList header;
        QStringList firstRow;   // empty: refused as unknown
    };
    // Workbook kinds expect numbered headers with the file's first line kept as data, even a th
    // row. CSV and the sending report carry named headers.
    const Case cases[] = {
        {"xlsx named .xls", realXlsx, PreviewTable::Kind::Workbook, {"1"}, {"da xlsx"}},
        {"xls named .xlsx", realXls, PreviewTable::Kind::Workbook, {"1"}, {"da xls"}},
        {"CSV named .xlsx", bytes(QStringLiteral("testo.xlsx"), "CF;NOME\nA;B\n"), PreviewTable::Kind::Csv, {"CF", "NOME"}, {"A", "B"}},
        {"HTML table named .xls", bytes(QStringLiteral("portale.xls"), html), PreviewTable::Kind::Workbook, {"1", "2"}, {"CF", "Cognome"}},
        {"sending report", bytes(QStringLiteral("invio.TXT"), "1=a@b.it=ROSSI\n"), PreviewTable::Kind::SendingReport,
         {s("N° invio"), "E-mail", "Iscritto"}, {"1", "a@b.it", "ROSSI"}},
        {"PDF named .csv", bytes(QStringLiteral("elenco.csv"), "%PDF-1.4\n"), {}, {}, {}},
        {"binary named .xls", bytes(QStringLiteral("foto.xls"), QByteArray("\x01\x02\x00\x03", 4).repeated(100)), {}, {}, {}},
        {"zip without a workbook named .xlsx", bytes(QStringLiteral("documento.xlsx"), zipWithoutWorkbook), {}, {}, {}},
    };
    // Only PreviewFile::Unsupported counts as a refusal here; any other exception escapes and
    // fails the test.
    for (const Case& c : cases) {
        try {
            const PreviewTable t = PreviewFile::load(c.file);
            EXPECT_FALSE(c.firstRow.isEmpty()) << c.name << " was loaded";
            EXPECT_EQ(t.kind, c.kind) << c.name;
            EXPECT_EQ(t.header, c.header) << c.name;
            EXPECT_EQ(t.rows().value(0), c.firstRow) << c.name;
        } catch (const PreviewFile::Unsupported&) {
            EXPECT_TRUE(c.firstRow.isEmpty()) << c.name << " was refused";
        }
    }
    const PreviewTable page = PreviewFile::load(path(QStringLiteral("portale.xls")));
    // Entities are decoded, the no-break space stays U+00A0, bold tags are dropped, a newline with
    // indentation collapses to one space, br becomes a newline and the trailing space is trimmed.
    EXPECT_EQ(page.rows().value(1), (QStringList{"A&B", s("Città\u00A0alta è\ndue")}));
}

TEST_F(PreviewBounds, HtmlTablesSpanColumnsAndSkipWhatIsNoCell)
{
    // The commented row and the row inside the script must not be read as cells. Cells left open
    // by a missing td or tr closing tag still end at the next tag.
    const SheetCells cells = HtmlTableReader::read(
        s("<table><!-- <tr><td>no</td></tr> --><script>var t='<tr><td>no</td></tr>';</script>"
          "<tr><td colspan=\"2\">a</td><td>b</td></tr><tr><td></td><td>x &lt; y &#x20AC; &unknown;</td></tr>"
          "<tr><td>c<td>d</tr></table>"),
        QStringLiteral("t.html"));
    // The colspan of 2 leaves an empty cell after "a", an unknown entity stays as written, and
    // shorter rows are padded to the widest row, three cells.
    EXPECT_EQ(cells.rows(), (QList<QStringList>{{"a", "", "b"}, {"", s("x < y € &unknown;"), ""}, {"c", "d", ""}}));
}

TEST_F(PreviewBounds, XlsFormulaCellsShowTheirStoredResultAndLongTextsLoad)
{
    const QString file = path(QStringLiteral("formule.xls"));
    const QString longText = QString(20000, QLatin1Char('L')) + s("è fine");
    // The second list holds formula cells as row, column and stored result. Expectations show the
    // result types read back: a number, true and false as Italian booleans, and the one-byte value
    // at D2 as #DIV/0!. A formula with no stored result reads back empty.
    WorkbookFiles::writeXls(file, {{0, 0, QStringLiteral("CF")}, {0, 1, longText}, {0, 2, s("Niccolò")}}, false,
                            {{1, 0, s("RSSMRA70C15H501K")},
                             {1, 1, 1234.5},
                             {1, 2, true},
                             {1, 3, QVariant(QByteArray("\x07", 1))},
                             {2, 0, false},
                             {2, 1, QVariant()}});
    QStringList notes;
    const SheetCells cells = XlsReader::read(file, &notes);
    // Four columns, because the formula cell at column index 3 widens the range past the three
    // text cells.
    ASSERT_EQ(cells.columns(), 4);
    EXPECT_EQ(cells.text(0, 1), longText);
    EXPECT_EQ(cells.text(0, 2), s("Niccolò"));
    // 1234.5 is shown with a decimal comma.
    EXPECT_EQ(cells.row(1), (QStringList{"RSSMRA70C15H501K", "1234,5", "VERO", "#DIV/0!"}));
    EXPECT_EQ(cells.row(2), (QStringList{"FALSO", "", "", ""}));
    // The formula at row 2, column 1 (zero-based) is B3, and its missing result leaves the cell
    // empty plus this one note.
    EXPECT_EQ(notes, QStringList{QStringLiteral("! Cella B3: la formula non ha un risultato memorizzato nel file, la cella "
                                                "resta vuota")});
}

TEST(SheetCellsLayout, CellsInAnyOrderLaidOutCompactlyAndLookedUpByColumn)
{
    UsedRange range(QStringLiteral("f.xlsx"));
    range.add(5, 7, u"last");
    range.add(2, 3, u"first");
    range.add(2, 3, u"again");   // the later text is kept
    range.add(3, 9, u"far");
    range.add(4, 4, u"");        // no cell
    // Rows 2 to 5 and columns 3 to 9 are used, so the compact grid is 4 × 7 with its origin at row
    // 2, column 3. "last" at (5, 7) lands at (3, 4). The empty text at (4, 4) adds no cell, yet
    // row 4 stays as an empty row inside the range.
    const SheetCells cells = UsedRange(range).take();
    EXPECT_EQ(cells.rowCount(), 4);
    EXPECT_EQ(cells.columns(), 7);
    EXPECT_EQ(cells.rows(), (QList<QStringList>{{"again", "", "", "", "", "", ""},
                                                {"", "", "", "", "", "", "far"},
                                                {"", "", "", "", "", "", ""},
                                                {"", "", "", "", "last", "", ""}}));
    // Lookups use compact coordinates: (1, 5) is the empty cell just left of "far", and (9, 0)
    // lies outside the grid and still returns an empty text.
    EXPECT_TRUE(cells.at(1, 5).isEmpty());
    EXPECT_TRUE(cells.at(9, 0).isEmpty());

    // A text table keeps its origin and the size it was given.
    UsedRange text(QStringLiteral("f.csv"), false);
    text.add(1, 1, u"x");
    text.extend(4, 3);
    const SheetCells table = text.take();
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.columns(), 3);
    EXPECT_EQ(table.row(1), (QStringList{"", "x", ""}));
}

TEST(SheetCellsLayout, BoundsAreCheckedAtTheCellThatPassesThem)
{
    struct Case {
        const char* name;
        int row, column, length;
        const char* says;
    };
    // Indexes are zero-based, so row 1048576 and column 16384 are each one past the last. For the
    // area, rows 0 to 4999 and columns 0 to 1000 span 5,000 × 1,001 = 5,005,000 cells.
    const Case cases[] = {
        {"row", 1048576, 0, 1, "righe delle 1.048.576"},
        {"column", 0, 16384, 1, "colonne delle 16.384"},
        {"text", 0, 0, 32768, "32.767 caratteri"},
        {"area", 4999, 1000, 1, "5.000.000 di celle"},
    };
    for (const Case& c : cases) {
        UsedRange range(QStringLiteral("f.xlsx"));
        range.add(0, 0, u"a");
        try {
            range.add(c.row, c.column, QString(c.length, QLatin1Char('x')));
            ADD_FAILURE() << c.name << " accepted";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(s(c.says))) << c.name << ": " << e.message().toStdString();
        }
    }
    // The largest area allowed is still taken.
    UsedRange range(QStringLiteral("f.xlsx"));
    range.add(0, 0, u"a");
    // Columns 0 to 999 instead span 5,000 × 1,000 = 5,000,000 cells, exactly the limit, which is
    // still accepted.
    range.add(4999, 999, u"z");
    EXPECT_EQ(range.take().rowCount(), 5000);
}

TEST(PreviewGridModel, SortsRowsWithoutMovingCellsAndGivesThemInTheShownOrder)
{
    PreviewTable t = PreviewFile::csv(QStringLiteral("K;V\n9;a\n10;b\nB;c\na;d\n"));
    PreviewModel model;
    // Before a table is set, the model already reports one row and 16 columns.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 16);
    model.setTable(std::move(t));
    model.sortBy(0);
    // The expected order puts "10" before "9" and "a" before "B", as when text is compared without
    // regard to case.
    EXPECT_EQ(model.rows(), (QList<QStringList>{{"10", "b"}, {"9", "a"}, {"a", "d"}, {"B", "c"}}));
    // Indexes follow the shown order: shown row 3 is the line "B;c", which was the third data line
    // of the CSV.
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("c"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("V"));
}

} // namespace
