// The member exports behind tab 1's "Esporta..." (their bytes, and the
// commands in the running program) and the grid-to-spreadsheet export, read
// back with the preview's own reader.
#include "support/TextPrinting.h"
#include "WorkbookFiles.h"
#include "support/ProgramFixture.h"

#include "main/Program.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "importexport/ExportsMenu.h"
#include "ui/GridExport.h"
#include "importexport/ImportExportArea.h"
#include "importexport/MemberExports.h"
#include "importexport/XlsxReader.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/Guard.h"
#include "ui/ScopedResponder.h"
#include "ui/ValueMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a QString from UTF-8 bytes, so accented literals are decoded the same way in every test.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Decodes two bytes per character, as the contacts export writes them; an odd trailing byte would
// be dropped by the halving.
QString fromUtf16le(const QByteArray& b)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
}

// Every address, the empty one included, is followed by CR LF, so an empty entry becomes a blank
// line; à takes its single Windows-1252 byte and a character outside that code page becomes a
// question mark. An empty list gives no bytes at all.
TEST(MemberExportBytes, MailListIsWindows1252WithCrLfAfterEveryLine)
{
    const QByteArray bytes = MemberExports::mailList({"a@example.org", "", s("città@example.org"), s("漢@example.org")});
    EXPECT_EQ(bytes, QByteArray("a@example.org\r\n\r\ncitt\xE0@example.org\r\n?@example.org\r\n"));
    EXPECT_TRUE(MemberExports::mailList({}).isEmpty());
}

// The header comes first and every line ends with LF then CR. The Name column joins family and
// given name with a space; a field holding a comma, a quote or a line break is quoted with inner
// quotes doubled, and other fields stay bare. The member with a null family name yields no line,
// so four members give three lines after the header.
TEST(MemberExportBytes, ContactsAreUtf16WithLfCrAndQuoteOnlyWhatNeedsIt)
{
    using C = MemberExports::Contact;
    // A null variant of string type, standing for a NULL column.
    const QVariant none(QMetaType::fromType<QString>());
    const QList<C> members{
        {"ROSSI", "ANNA", "TI", "I", none, none},
        {"DE ROSA, JR", s("NICCOLÒ"), none, none, "n@example.org", "333"},
        {"O\"NEIL", "ANNA\nMARIA", "TD", "F", none, none},
        {none, "LUIGI", "TI", "I", "luigi@example.org", "334"},
    };
    const QByteArray bytes = MemberExports::contacts(members);
    // An even size is needed before the bytes can be read two at a time.
    ASSERT_EQ(bytes.size() % 2, 0);
    EXPECT_EQ(bytes.left(4), QByteArray("N\0a\0", 4));   // no byte-order mark
    EXPECT_EQ(fromUtf16le(bytes),
              s("Name,Give Name,Family Name,Occupation,Priority,E-mail 1 - Value,Phone 1 - Value\n\r"
                "ROSSI ANNA,ANNA,ROSSI,TI,I,,\n\r"
                "\"DE ROSA, JR NICCOLÒ\",NICCOLÒ,\"DE ROSA, JR\",,,n@example.org,333\n\r"
                "\"O\"\"NEIL ANNA\nMARIA\",\"ANNA\nMARIA\",\"O\"\"NEIL\",TD,F,,\n\r"));
    // Every character takes two bytes, accented ones included.
    EXPECT_EQ(bytes.size(), 2 * fromUtf16le(bytes).size());
}

// A regular file named "file" sits where a folder would be needed, so both writes must fail with
// AppError; the final count of one file, hidden ones included, shows neither failure left a
// partial or temporary file behind.
TEST(MemberExportBytes, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    WorkbookFiles::writeBytes(notAFolder, "x");
    const QString target = notAFolder + QStringLiteral("/elenco.csv");
    EXPECT_THROW(MemberExports::writeFile(target, "dati"), AppError);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_THROW(GridExport::writeWorkbook({{"a"}}, dir.filePath(QStringLiteral("manca/tabella.xlsx"))), AppError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1);
}

TEST(GridToSpreadsheet, EveryCellGoesAsTextWithTheHeaderRowFirst)
{
    QTemporaryDir dir;
    QTableWidget grid(4, 3);
    grid.setHorizontalHeaderLabels({"Iscritto", "Sondaggio 1", "Sondaggio 2"});
    const QStringList texts{"ROSSI", "007", "1,5", "VERDI", "=1+1", "", s("NICCOLÒ"), "X", "15/09/1970", "BIANCHI", "", "fine"};
    // Cell i goes to row i / 3 and column i % 3, so "=1+1" at i = 4 lands in row 1, column 1;
    // empty texts get no item at all.
    for (int i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            grid.setItem(i / 3, i % 3, new QTableWidgetItem(texts[i]));
    // Saved where the user chooses (".xlsx" added), a new name suggested
    // in the given folder, then opened; the message names the file.
    ScopedResponder responder;
    const QString folder = dir.filePath(QStringLiteral("documenti"));
    // The picked path has no extension; the returned path shows ".xlsx" was added.
    responder.pickPath(dir.filePath(QStringLiteral("voti")));
    QString opened;
    // The opener is a callback, here recording the path instead of launching anything.
    const QString path = GridExport::SaveAndOpen(&grid, folder, [&](const QString& p) { opened = p; });
    EXPECT_EQ(path, dir.filePath(QStringLiteral("voti.xlsx")));
    EXPECT_EQ(opened, path);
    // value(0) yields a default MsgCall when no dialog was recorded, so that case fails the checks
    // rather than crashing.
    const MsgCall asked = responder.calls().value(0);
    EXPECT_EQ(asked.kind, MsgCall::SaveFile);
    EXPECT_EQ(QFileInfo(asked.dir).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo(asked.dir).fileName().startsWith(QStringLiteral("Tabella_")));
    EXPECT_EQ(responder.boxTexts(), QStringList{s("Il file \"%1\" è stato salvato.").arg(path)});

    // Read back, every cell is the text shown: "007" keeps its zero, "=1+1" is no formula, the
    // date stays text, and missing cells are empty strings.
    const SheetCells back = XlsxReader::read(path);
    EXPECT_EQ(back.columns(), 3);
    EXPECT_EQ(back.rows(), (QList<QStringList>{{"Iscritto", "Sondaggio 1", "Sondaggio 2"},
                                             {"ROSSI", "007", "1,5"},
                                             {"VERDI", "=1+1", ""},
                                             {s("NICCOLÒ"), "X", "15/09/1970"},
                                             {"BIANCHI", "", "fine"}}));

    // The name suggested next to a table of the suggested name is another.
    QDir().mkpath(folder);
    // A file now sits at the suggested name, so a second suggestion must differ from it and not
    // exist yet.
    GridExport::writeWorkbook({{"a"}}, asked.dir);
    const QString again = GridExport::newTablePath(folder);
    EXPECT_NE(again, asked.dir);
    EXPECT_FALSE(QFileInfo::exists(again));

    // An existing file is replaced only after a Yes (No the default).
    for (const bool replace : {false, true}) {
        responder.clear();
        responder.pickPath(path);
        if (replace)
            responder.answerYes();
        opened.clear();
        EXPECT_EQ(GridExport::SaveAndOpen({{"nuovo"}}, folder, [&](const QString& p) { opened = p; }).isEmpty(), !replace);
        ASSERT_FALSE(responder.boxes().isEmpty());
        EXPECT_EQ(responder.boxes().first().flags, MsgFlags::WarningYesNo);
        EXPECT_EQ(responder.boxes().first().defaultAnswer, int(QMessageBox::No));
        EXPECT_EQ(XlsxReader::read(path).rows().value(0).value(0), replace ? QStringLiteral("nuovo") : QStringLiteral("Iscritto"));
        EXPECT_EQ(opened.isEmpty(), !replace);
    }
}

// Runs the whole Program on ProgramFixture's window and module, driving the menu's handler as a
// click would.
class ExportsMenuTest : public ProgramFixture {
protected:
    ExportsMenuTest() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    ExportsMenu& exports() const { return *program().importExport()->exports(); }
    // Tag 0 writes the e-mail list and tag 1 the contacts, as the tests below show.
    void run(int tag)
    {
        Guard::run([&] { exports().OnClickEsportaCSVHandler(tag); });
    }
    // Searches by surname: the COGN field is chosen, the text typed, then the key-up handler that
    // runs the search is called.
    void searchSurname(const QString& text)
    {
        MemberSearchBar& search = *program().members()->searchBar();
        search.selectField(QStringLiteral("COGN"));
        memberSearch().eCercaIscritto->setText(text);
        search.eCercaIscrittoKeyUp();
    }
    QTemporaryDir dir;
};

TEST_F(ExportsMenuTest, BothExportsWriteTheShownMembersInTheTableOrder)
{
    login();
    searchSurname(QStringLiteral("ros"));   // ROSSI and rosati
    Dataset& isc = *module->ISC;
    ASSERT_EQ(isc.recordCount(), 2);
    // The dataset's order decides the file's order; whether ID 1 sits at row 0 tells which of the
    // two orders to expect.
    const bool rossiFirst = isc.valueAt(0, QStringLiteral("ID")).toInt() == 1;

    const QString mails = dir.filePath(QStringLiteral("indirizzi.csv"));
    responder->pickPath(mails);
    // The save dialog comes first, with the mail export's title; the file then holds one CR
    // LF-ended line per shown member.
    run(0);
    EXPECT_EQ(responder->calls().constFirst().kind, MsgCall::SaveFile);
    EXPECT_EQ(responder->calls().constFirst().title,
              QStringLiteral("Esportazione indirizzi e-mail in CSV (file delimitati da separatore di elenco)."));
    const QByteArray rossi = "mario.rossi@example.org\r\n", rosati = "giulia.rosati@example.org\r\n";
    EXPECT_EQ(WorkbookFiles::readBytes(mails), rossiFirst ? rossi + rosati : rosati + rossi);
    EXPECT_EQ(isc.recNo(), 1);   // the table ends on its last member

    // No extension typed: the file gets ".csv".
    responder->pickPath(dir.filePath(QStringLiteral("contatti")));
    run(1);
    const QString contacts = fromUtf16le(WorkbookFiles::readBytes(dir.filePath(QStringLiteral("contatti.csv"))));
    const QString rossiLine = QStringLiteral("ROSSI MARIO,MARIO,ROSSI,TI,I,mario.rossi@example.org,3001234567\n\r");
    // rosati has no phone, so the line ends with an empty last field after the comma.
    const QString rosatiLine = QStringLiteral("rosati giulia,giulia,rosati,NT,Q,giulia.rosati@example.org,\n\r");
    EXPECT_EQ(contacts, QStringLiteral("Name,Give Name,Family Name,Occupation,Priority,E-mail 1 - Value,Phone 1 - Value\n\r")
                            + (rossiFirst ? rossiLine + rosatiLine : rosatiLine + rossiLine));
    // Each export ends naming the file it wrote.
    EXPECT_EQ(responder->boxTexts(), (QStringList{s("Il file \"%1\" è stato salvato.").arg(mails),
                                                  s("Il file \"%1\" è stato salvato.").arg(dir.filePath(QStringLiteral("contatti.csv")))}));
    EXPECT_EQ(responder->last().flags, MsgFlags::Information);
}

TEST_F(ExportsMenuTest, AnExistingFileIsRefusedAndLeftUntouchedAndACancelWritesNothing)
{
    login();
    const QString existing = dir.filePath(QStringLiteral("esistente.csv"));
    WorkbookFiles::writeBytes(existing, "da non toccare");
    // For both tags the chosen name is already in use: one box refuses the export and the existing
    // bytes stay as they were.
    for (int tag : {0, 1}) {
        responder->clear();
        responder->pickPath(existing);
        run(tag);
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().text,
                  s("Esportazione annullata: il nome del file che hai scelto è già utilizzato da un altro file."));
        EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: esportazione in CSV (file delimitati da separatore di elenco)"));
        EXPECT_EQ(responder->last().flags, 16);
        EXPECT_EQ(WorkbookFiles::readBytes(existing), QByteArray("da non toccare"));
    }
    responder->clear();
    run(0);   // the dialog cancelled
    run(1);
    // With no path picked, neither export shows a box or writes a file; the folder still holds
    // only the existing file.
    EXPECT_TRUE(responder->boxes().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("esistente.csv")});
}

TEST_F(ExportsMenuTest, BothPartsOfTheButtonOpenTheMenuForCollaboratorsToo)
{
    loginCollaborator();
    QToolButton* button = program().members()->table()->bEsporta;
    EXPECT_EQ(button->toolTip(), QStringLiteral("Esporta e-mail o contatti presenti in tabella in formato CSV"));
    // One click near the left edge and one near the right edge, so both parts of the button are
    // tried.
    for (const QPoint& at : {QPoint(5, 5), QPoint(button->width() - 3, 5)}) {
        // Forgetting the kept menu first means current() can only return the menu this click
        // opened.
        window->menuKeeper()->forget();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        ValueMenu* menu = window->menuKeeper()->current();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("E-MAIL visualizzati in tabella"));
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("CONTATTI visualizzati in tabella"));
    }
    const QString mails = dir.filePath(QStringLiteral("indirizzi.csv"));
    responder->pickPath(mails);
    // Triggering the first entry runs the e-mail export for a collaborator too.
    window->menuKeeper()->current()->actions()[0]->trigger();
    EXPECT_TRUE(QFileInfo::exists(mails));
}

} // namespace
