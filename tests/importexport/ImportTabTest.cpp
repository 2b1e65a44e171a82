// Tab 8 in the running program: loading files into the preview, the header
// sort, the command menu with its guards, and the import and update run from
// it on a copy of the test fixture.
#include "support/TextPrinting.h"
#include "WorkbookFiles.h"
#include "support/ProgramFixture.h"

#include "main/Program.h"
#include "data/Dataset.h"
#include "importexport/ImportExportArea.h"
#include "importexport/ImportTab.h"
#include "importexport/MemoProgress.h"
#include "importexport/NationalFile.h"
#include "importexport/PreviewModel.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "ui/Guard.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/ValueMenu.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Every input check in these tests is expected to open a message box with this title, and the
// title is compared whole.
const QString kCheckTitle = QStringLiteral("FOLVA TRESK: verifica dati");

// Runs the real main window and its Program against the test fixture, so each test drives the
// import tab through its own widgets, the responder that answers dialogs and boxes, and the
// members area.
class ImportTabTest : public ProgramFixture {
protected:
    // The factory builds the Program on the window and data module the fixture creates, so the
    // import tab under test is the one the running program owns.
    ImportTabTest() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    // These accessors go through the program on every call, so they always reach the tab and model
    // the program currently holds, even after a logout and login.
    ImportTab& tab() const { return *program().importExport()->tab(); }
    QTableView& grid() const { return *tab().Grid; }
    PreviewModel& model() const { return *tab().model(); }

    // The mouse tests need real header geometry, and section positions and sizes only exist once
    // the window is shown and laid out.
    void showTab()
    {
        window->resize(1400, 900);
        window->show();
        // Page indexes start at zero, so index 7 is the eighth tab, the import tab.
        window->PageControl->setCurrentIndex(7);
        QCoreApplication::processEvents();
    }
    // Writes the given bytes under a name in the temporary folder and returns the full path, so
    // one call both makes the file and hands it to choose.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = files.filePath(name);
        WorkbookFiles::writeBytes(path, bytes);
        return path;
    }
    // Chooses the file in the dialog of "Seleziona file...".
    void choose(const QString& path)
    {
        // The responder must hold the answer before the click, because the file dialog opens and
        // returns inside the click.
        responder->pickPath(path);
        tab().bSelezionaFile->click();
    }
    // Reads the display text of one column from the first row to the last, which is how the tests
    // check both the loaded values and their order after a sort.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().index(r, c).data().toString();
        return out;
    }
    // A menu choice, as the menu runs it.
    void command(int tag)
    {
        // The handler is called directly with the menu action's tag, so a test can reach the
        // handler's own guards even when the button would not open the menu.
        Guard::run([&] { tab().OnClickGestioneGridImportazioneHandler(tag); });
    }
    // Returns the horizontal header texts in column order; an empty preview reports one empty
    // string for each of its 16 columns.
    QStringList header() const
    {
        QStringList out;
        for (int c = 0; c < model().columnCount(); ++c)
            out << model().headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // A national export as CSV: the header line, then the rows.
    static QByteArray nationalCsv(const QList<QStringList>& rows)
    {
        // Builds the header line from NationalFile's own labels, so the file always has the full
        // set of national columns that the commands check for.
        QStringList lines;
        QStringList head;
        for (int c = 0; c < NationalFile::kColumns; ++c)
            head << NationalFile::columnLabel(c);
        lines << head.join(QLatin1Char(';'));
        for (const QStringList& r : rows)
            lines << r.join(QLatin1Char(';'));
        // Every line, the last one included, ends with CRLF, and the text is encoded as UTF-8.
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }
    static QStringList row(const QString& code, const QString& surname, const QString& name, const QString& mail = {})
    {
        // Every column starts empty, so any column the test does not fill reaches the import as an
        // empty cell.
        QStringList r(NationalFile::kColumns, QString());
        r[NationalFile::CodiceFiscale] = code;
        r[NationalFile::Cognome] = surname;
        r[NationalFile::Nome] = name;
        r[NationalFile::Email] = mail;
        return r;
    }

    // The folder and every file written into it are removed when the fixture is destroyed.
    QTemporaryDir files;
};

// With no file loaded, the preview holds a single empty row under 16 blank headers, and the
// command button is disabled until a file has been chosen.
TEST_F(ImportTabTest, BeforeAFileTheGridIsEmptyAndTheCommandsWantTwoRows)
{
    login();
    // The starting grid is 16 columns by 1 row, and the header check below expects every one of
    // those 16 labels to be empty.
    EXPECT_EQ(model().columnCount(), 16);
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(header(), QStringList(16, QString()));
    EXPECT_FALSE(tab().bGestioneGrid->isEnabled());

    // A cancelled dialog: the empty data row is enough to enable the button,
    // whose menu then asks for a file.
    tab().bSelezionaFile->click();
    // The responder was given no path, so the dialog counts as cancelled, yet the button is
    // already enabled and the row counter reads 1.
    EXPECT_TRUE(tab().bGestioneGrid->isEnabled());
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("1"));
    tab().bGestioneGrid->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona il file XLS o CSV da cui importare i dati."));
    EXPECT_EQ(responder->last().title, kCheckTitle);
    EXPECT_EQ(responder->last().flags, 16);

    // One data row is still too few; the command handler says so too.
    choose(file(QStringLiteral("uno.csv"), "CF;COGNOME\nX;Y\n"));
    EXPECT_TRUE(tab().bGestioneGrid->isEnabled());
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("1"));
    tab().bGestioneGrid->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona il file XLS o CSV da cui importare i dati."));
    // The handler has its own check, and its message opens with "Apri" where the button's message
    // opens with "Seleziona".
    command(0);
    EXPECT_EQ(responder->last().text, QStringLiteral("Apri il file XLS o CSV da cui importare i dati."));
}

// Loading a file replaces the preview, clears the previous result in the memo and resets the
// counters, without opening any box.
TEST_F(ImportTabTest, LoadingAFileFillsTheGridAndResetsTheLabels)
{
    login();
    tab().MemoAggiorna->setPlainText(QStringLiteral("esito precedente"));
    tab().LabelMemoCount->setText(QStringLiteral("7"));
    tab().LabelCurRow->setText(QStringLiteral("9"));
    // The extension is written in upper case and is still recognised. The quoted field keeps its
    // semicolon, and the single byte 0xE0 is not valid UTF-8, so it is read as "à".
    choose(file(QStringLiteral("soci.CSV"), "CF;COGNOME\n\"A;1\";Citt\xE0\nB;C;D\n"));
    // The last row has three fields, so the grid is as wide as its widest row, and the third
    // column gets an empty header.
    EXPECT_EQ(header(), (QStringList{"CF", "COGNOME", ""}));
    EXPECT_EQ(column(0), (QStringList{"A;1", "B"}));
    EXPECT_EQ(column(1), (QStringList{QString::fromUtf8("Città"), "C"}));
    // The row counter counts data rows only: two here, the header line excluded.
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("2"));
    EXPECT_EQ(tab().LabelCurRow->text(), QStringLiteral("0"));
    // The memo counter shows "..." after a load and only shows a number once a command has run.
    EXPECT_EQ(tab().LabelMemoCount->text(), QStringLiteral("..."));
    EXPECT_TRUE(tab().MemoAggiorna->toPlainText().isEmpty());
    EXPECT_TRUE(tab().bGestioneGrid->isEnabled());
    EXPECT_TRUE(responder->boxes().isEmpty());

    // An unsupported file and a file that cannot be read leave the preview
    // as it was, each with a message.
    const QString pdf = file(QStringLiteral("elenco.pdf"), "%PDF");
    // A file with an .xlsx name whose bytes cannot be read; its message names the file. The .pdf
    // file is refused because of its extension.
    const QString broken = file(QStringLiteral("rotto.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rotto");
    for (const QString& path : {pdf, broken}) {
        responder->clear();
        choose(path);
        ASSERT_EQ(responder->boxes().size(), 1) << path.toStdString();
        // Only the bits inside the 0xF0 mask are compared, so the other bits of the flags are left
        // out of the check.
        EXPECT_EQ(responder->last().flags & 0xF0, 16) << path.toStdString();
        EXPECT_EQ(header(), (QStringList{"CF", "COGNOME", ""}));
        EXPECT_EQ(column(0), (QStringList{"A;1", "B"}));
        EXPECT_TRUE(responder->last().text.contains(path == pdf ? QStringLiteral("XLS, XLSX, CSV o TXT")
                                                                : QStringLiteral("rotto.xlsx")))
            << responder->last().text.toStdString();
    }

    // A workbook: the header numbers the used range's columns.
    const QString xlsx = files.filePath(QStringLiteral("nazionale.xlsx"));
    // Cells are given as zero-based row, column and text, so the two cells sit at C3 and D4 and
    // form a two-by-two used range.
    WorkbookFiles::writeXlsx(xlsx, {{2, 2, QStringLiteral("C3")}, {3, 3, QStringLiteral("D4")}});
    choose(xlsx);
    // The preview starts at the top-left cell of the used range, not at A1, and its header numbers
    // the columns 1, 2 and so on.
    EXPECT_EQ(header(), (QStringList{"1", "2"}));
    EXPECT_EQ(column(0), (QStringList{"C3", ""}));
}

// A logout clears the memo but leaves the loaded rows, the row counter and the enabled button, and
// all of them are still there after the next login.
TEST_F(ImportTabTest, LogoutKeepsThePreviewItsCounterAndTheCommandButton)
{
    login();
    choose(file(QStringLiteral("soci.csv"), "CF;COGNOME\nA;B\nC;D\nE;F\n"));
    tab().MemoAggiorna->setPlainText(QStringLiteral("+ esito"));
    window->bCloseConn->click();
    EXPECT_EQ(column(1), (QStringList{"B", "D", "F"}));
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("3"));
    EXPECT_TRUE(tab().bGestioneGrid->isEnabled());
    EXPECT_TRUE(tab().MemoAggiorna->toPlainText().isEmpty());
    login();
    EXPECT_EQ(header(), (QStringList{"CF", "COGNOME"}));
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("3"));
    EXPECT_TRUE(tab().bGestioneGrid->isEnabled());
}

TEST_F(ImportTabTest, AFileBeyondTheBoundsOrUnknownLeavesThePreviewAndCellsWithoutResultAreNamed)
{
    login();
    choose(file(QStringLiteral("soci.csv"), "CF;COGNOME\nA;B\n"));
    // A single line with 20000 semicolons has 20001 fields, which is more than the 16384 columns a
    // sheet may have.
    const QByteArray wide = QByteArray(20000, ';') + "\nx\n";
    // This file has an .xlsx name, but its bytes are not a workbook the reader accepts. Like the
    // .pdf above, it gets the message that lists the supported formats.
    const QString zip = file(QStringLiteral("documento.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(64, '\0'));
    for (const QString& path : {file(QStringLiteral("largo.csv"), wide), zip}) {
        responder->clear();
        choose(path);
        ASSERT_EQ(responder->boxes().size(), 1) << path.toStdString();
        EXPECT_EQ(responder->last().flags & 0xF0, 16);
        EXPECT_TRUE(responder->last().text.contains(path == zip ? QStringLiteral("XLS, XLSX, CSV o TXT")
                                                                : QStringLiteral("colonne delle 16.384")))
            << responder->last().text.toStdString();
        // After each refused file the preview still holds the one data row loaded at the start.
        EXPECT_EQ(column(1), (QStringList{"B"}));
    }

    // A formula of an .xls without its stored text: the memo names the cell.
    const QString xls = files.filePath(QStringLiteral("formule.xls"));
    // Positions are zero-based, so the formula at row 1, column 2, stored without its cached text,
    // is reported to the user as C2.
    WorkbookFiles::writeXls(xls, {{0, 0, QStringLiteral("CF")}}, false, {{1, 2, QVariant()}});
    choose(xls);
    EXPECT_EQ(header(), (QStringList{"1"}));
    EXPECT_TRUE(tab().MemoAggiorna->toPlainText().contains(QStringLiteral("Cella C2")))
        << tab().MemoAggiorna->toPlainText().toStdString();
}

// The sort runs when a mouse button is released inside a header section. A release on the boundary
// between two sections, or below the header, leaves the order as it is.
TEST_F(ImportTabTest, AReleaseOnAHeaderCellSortsByThatColumnAndOnItsEdgeDoesNothing)
{
    login();
    showTab();
    choose(file(QStringLiteral("ordine.csv"), "A;B\nx;9\ny;10\nz;b\nw;A\n"));
    QHeaderView* h = grid().horizontalHeader();
    // This is the viewport x at which section 1 begins, which is also where section 0 ends, so a
    // click there lands on the edge between them.
    const int edge = h->sectionViewportPosition(1);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(edge, h->height() / 2));
    EXPECT_EQ(column(1), (QStringList{"9", "10", "b", "A"}));
    // A release below the header is no sort either.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, QPoint(edge + 10, 5));
    EXPECT_EQ(column(1), (QStringList{"9", "10", "b", "A"}));

    // The right button is released in the middle of section 1, away from its edges.
    QTest::mouseClick(h->viewport(), Qt::RightButton, {}, QPoint(edge + h->sectionSize(1) / 2, h->height() / 2));
    // The values are compared as text: "10" comes before "9", and digits come before letters.
    EXPECT_EQ(column(1), (QStringList{"10", "9", "A", "b"}));
    EXPECT_EQ(column(0), (QStringList{"y", "x", "w", "z"}));   // whole rows move
    EXPECT_EQ(header(), (QStringList{"A", "B"}));
}

// A command first checks the width of the grid. Both a text file in another layout and a CSV with
// 21 columns fall short of the 22 columns needed, and neither command writes anything.
TEST_F(ImportTabTest, CommandsRefuseASendingReportOrAGridNarrowerThanTheNationalFile)
{
    login();
    // A text file whose lines use '=' instead of ';', so it loads with fewer columns than the
    // national file has.
    const QString report = file(QStringLiteral("resoconto.txt"), "1=a@example.org=ROSSI\n2=b@example.org=VERDI\n");
    QStringList narrow;
    for (int r = 0; r < 3; ++r)
        narrow << QStringList(21, QStringLiteral("x")).join(QLatin1Char(';'));
    // Three lines of 21 fields each give a grid exactly one column narrower than the commands
    // require.
    const QString csv = file(QStringLiteral("stretto.csv"), narrow.join(QLatin1Char('\n')).toUtf8());
    // The member count is read before the commands run and compared at the end, which shows that
    // no refused command inserted a row.
    const int members = stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt();
    for (const QString& path : {report, csv}) {
        choose(path);
        // Tag 0 is the import and tag 1 the update; both go through the same width check and give
        // the same message.
        for (int tag : {0, 1}) {
            responder->clear();
            command(tag);
            ASSERT_EQ(responder->boxes().size(), 1) << path.toStdString();
            EXPECT_EQ(responder->last().flags, 16);
            EXPECT_TRUE(responder->last().text.contains(QStringLiteral("servono almeno 22 colonne")));
            EXPECT_TRUE(responder->last().text.contains(QStringLiteral("1=C.F. 2=Cognome 3=Nome")));
        }
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), members);
}

// The import command asks for confirmation first. A "No" changes nothing; a "Yes" inserts only the
// rows whose tax code is new, lists them in the memo and updates the member counter on the members
// tab.
TEST_F(ImportTabTest, ImportFromTheMenuAsksFirstThenShowsTheNewMembersCounted)
{
    login();
    showTab();
    choose(file(QStringLiteral("nazionale.csv"),
                nationalCsv({row(QStringLiteral("NRENNA80A41H501Z"), QStringLiteral("Nero"), QStringLiteral("Anna")),
                             row(QStringLiteral("RSSMRA70C15H501K"), QStringLiteral("Rossi"), QStringLiteral("Mario")),
                             row(QStringLiteral("BLULCU81A01H501Z"), QStringLiteral("Blu"), QStringLiteral("Luca"))})));
    // The members tab's counter before the run; it should grow by exactly the number of rows
    // inserted.
    const int shown = memberFilter().LabelNumIscritti->text().toInt();

    // Both parts of the split button open the menu.
    QTest::mouseClick(tab().bGestioneGrid, Qt::LeftButton, {}, QPoint(tab().bGestioneGrid->width() - 3, 5));
    ValueMenu* menu = window->menuKeeper()->current();
    ASSERT_TRUE(menu);
    // The menu built for a grid of national width has exactly two actions, with import first and
    // update second.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("IMPORTA i dati dei nuovi iscritti"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("AGGIORNA i dati degli iscritti"));

    menu->actions()[0]->trigger();   // answered "No"
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: richiesta di conferma"));
    // Confirmation boxes are expected with flags 36, while the check boxes above use 16.
    EXPECT_EQ(responder->last().flags, 36);
    EXPECT_EQ(responder->last().text, QString::fromUtf8("Procedere con l'importazione dei nuovi iscritti?\n\r\n\r"
                                                        "N.B. I dati degli iscritti già inseriti NON saranno MODIFICATI."));
    // The "No" answer left the fixture's 13 members as they were.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), 13);

    responder->answerYes();
    command(0);
    // The second row's tax code already belongs to a member, so it is skipped without a memo line;
    // the other two appear in file order, with each name as it is written in the file.
    EXPECT_EQ(tab().MemoAggiorna->toPlainText(), QStringLiteral("+ Nero Anna\n+ Blu Luca"));
    EXPECT_EQ(tab().LabelMemoCount->text(), QStringLiteral("2"));
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("3"));
    // The current-row label shows the last file row processed (3), even though only two of the
    // rows were inserted.
    EXPECT_EQ(tab().LabelCurRow->text(), QStringLiteral("3"));
    EXPECT_EQ(tab().PanelAggiornamento->text(), QStringLiteral("Iscritti inseriti"));
    EXPECT_EQ(memberFilter().LabelNumIscritti->text().toInt(), shown + 2);
    EXPECT_TRUE(module->ISC->locate(QStringLiteral("COGN"), QStringLiteral("NERO")));
    // The import reads the preview rows without changing them.
    EXPECT_EQ(model().rowCount(), 3);   // the preview stays as it was
}

// The update works on the records the members list currently shows. A matching row for a member
// outside the search is ignored, and the search is still in place after the update.
TEST_F(ImportTabTest, UpdateFromTheMenuWorksOnTheSearchedMembersAndKeepsTheSearch)
{
    login();
    MemberSearchBar& search = *program().members()->searchBar();
    search.selectField(QStringLiteral("COGN"));
    memberSearch().eCercaIscritto->setText(QStringLiteral("ros"));
    // The key-up handler applies the text typed into the search field, using the field chosen just
    // above.
    search.eCercaIscrittoKeyUp();
    ASSERT_EQ(module->ISC->recordCount(), 2);   // ROSSI and rosati

    choose(file(QStringLiteral("nazionale.csv"),
                nationalCsv({row(QStringLiteral("RSSMRA70C15H501K"), QStringLiteral("Rossi"), QStringLiteral("Mario"),
                                 QStringLiteral("nuovo@example.org")),
                             row(QStringLiteral("CLMFNC72D41X003S"), QStringLiteral("Colombo"), QStringLiteral("Francesca"),
                                 QStringLiteral("nuovo@example.org"))})));
    // The answer is set before the command runs, because the confirmation box opens inside it.
    responder->answerYes();
    command(1);
    EXPECT_EQ(responder->last().text,
              QString::fromUtf8("Procedere con l'aggiornamento dati degli iscritti già registrati?\n\r\n\rN.B. Saranno "
                                "aggiornati quei dati, che possono cambiare nel tempo, degli iscritti con lo stesso CF."));
    EXPECT_EQ(tab().MemoAggiorna->toPlainText(), QStringLiteral("* Rossi Mario"));
    EXPECT_EQ(tab().LabelMemoCount->text(), QStringLiteral("1"));
    EXPECT_EQ(tab().LabelRowCount->text(), QStringLiteral("2"));
    EXPECT_EQ(tab().PanelAggiornamento->text(), QStringLiteral("Iscritti aggiornati"));
    // Member 1 is in the searched list, so its e-mail address now comes from the file.
    EXPECT_EQ(stored(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 1")).toString(), QStringLiteral("nuovo@example.org"));
    EXPECT_EQ(stored(QStringLiteral("SELECT EMAIL FROM ISC WHERE ID = 9")).toString(),
              QStringLiteral("FRANCESCA.COLOMBO@EXAMPLE.ORG"));
    // After the update the list holds the same two searched records and is positioned on the first
    // one.
    EXPECT_EQ(module->ISC->recordCount(), 2);   // still searched
    EXPECT_EQ(module->ISC->recNo(), 0);
    // The list was read again: it shows what was written.
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(module->ISC->text(QStringLiteral("EMAIL")), QStringLiteral("nuovo@example.org"));
}

// The collaborator check is in the handler itself, so calling it directly with either tag gives
// one refusal each and leaves the members table unchanged.
TEST_F(ImportTabTest, ACollaboratorIsRefusedInTheHandler)
{
    loginCollaborator();
    choose(file(QStringLiteral("nazionale.csv"),
                nationalCsv({row(QStringLiteral("NRENNA80A41H501Z"), QStringLiteral("Nero"), QStringLiteral("Anna")),
                             row(QStringLiteral("BLULCU81A01H501Z"), QStringLiteral("Blu"), QStringLiteral("Luca"))})));
    responder->clear();
    for (int tag : {0, 1})
        command(tag);
    EXPECT_EQ(responder->boxTexts(), QStringList(2, QStringLiteral("Comando riservato agli amministratori.")));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM ISC")).toInt(), 13);
}

// MemoProgress is used with bare widgets and no database. A new count is shown only if about a
// tenth of a second has passed since the last one; during the run, timers and painting are still
// processed but typing is held back; the memo and its counter are filled at the end.
TEST(ImportProgressTest, LabelsMoveAboutTenTimesASecondWhilePaintingGoesOnAndInputWaits)
{
    QLabel row, count;
    QPlainTextEdit memo;
    QLineEdit typed;
    {
        // The object lives only inside this block. Its destruction ends the run, and the last
        // check of the test depends on that.
        MemoProgress progress(&row, &memo, &count);
        progress.reached(1);
        EXPECT_EQ(row.text(), QStringLiteral("1"));
        // The call comes straight after the first repaint, so the label keeps showing 1.
        progress.reached(2);   // too soon after the last repaint
        EXPECT_EQ(row.text(), QStringLiteral("1"));

        bool ticked = false;
        // A zero-delay timer; it can only fire if the next reached() processes events.
        QTimer::singleShot(0, &row, [&] { ticked = true; });
        QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        // 120 ms is longer than the tenth of a second between repaints, so the next count is shown
        // and pending events are processed.
        QThread::msleep(120);
        progress.reached(3);
        EXPECT_EQ(row.text(), QStringLiteral("3"));
        EXPECT_TRUE(ticked);                  // timers and painting go on
        // The key event posted to the field was not delivered while the run was active.
        EXPECT_TRUE(typed.text().isEmpty());  // typing does not

        // A box opened during the run takes its answer.
        QDialog box;
        auto* answer = new QLineEdit(&box);
        // A modal dialog shown during the run still gets its own key input, while the field
        // outside it still gets none.
        box.setModal(true);
        box.show();
        QCoreApplication::postEvent(answer, new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s")));
        QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QThread::msleep(120);
        progress.reached(4);
        EXPECT_EQ(answer->text(), QStringLiteral("s"));
        EXPECT_TRUE(typed.text().isEmpty());
        box.hide();

        // The memo lines stay in the order they were given. Only the "+" and "*" lines are
        // counted, so the note starting with "!" leaves the counter at 2.
        progress.report({QStringLiteral("+ NERO ANNA"), QStringLiteral("! Riga 2: nota"), QStringLiteral("* BLU LUCA")});
        progress.finish();
    }
    EXPECT_EQ(count.text(), QStringLiteral("2"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("+ NERO ANNA\n! Riga 2: nota\n* BLU LUCA"));
    // Once the run is over the same typing reaches its field.
    QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    // The two key presses posted during the run were discarded, not held for later: after the run,
    // one new press produces exactly one "a".
    QCoreApplication::processEvents();
    EXPECT_EQ(typed.text(), QStringLiteral("a"));
}

} // namespace
