/*
 * Drives the report designer and preview dialogs against an in-memory CLA dataset of 120 rows and
 * a template file in a temporary directory, checking what ReportService::design and
 * ReportService::preview open, save and show. The fixture replaces the ReportUi error and
 * information callbacks with lambdas that collect messages into lists, so tests assert on those
 * lists rather than on real message boxes. reporttest::withReportDialogs runs its first callable
 * on each report dialog that appears while the second one runs, and its result is compared with
 * the number of dialogs the flow should open. The last test loads and lays out every shipped
 * template against sample values for every dataset.
 */
#include "MemorySource.h"
#include "ReportTestUtil.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportDesignerDialog.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportService.h"
#include "reports/ReportTemplateError.h"
#include "ui/ScopedResponder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a minimal template whose title band prints the given text and whose detail band prints
// each CLA row's SIDI and DEN fields; arg() puts the title both in the name attribute and in the
// title text.
QString titled(const QString& title)
{
    return QStringLiteral(
               "<report name=\"%1\">\n"
               "  <title height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">%1</text></title>\n"
               "  <data dataset=\"CLA\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[CLA.\"SIDI\"] [CLA.\"DEN\"]</text></detail></data>\n"
               "</report>\n")
        .arg(title);
}

// Fixture holding a CLA dataset registered in data, a template path inside a temporary directory,
// and a ReportUi whose callbacks record into errors and told.
class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SIDI runs A001 to A120, zero-padded to three digits by arg(i, 3, 10, '0'); GRA is always
        // "1". This many rows is what gives PreviewNavigationAndExport more than two pages.
        for (int i = 1; i <= 120; ++i)
            cla.addRow({QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("1"), QStringLiteral("Classe %1").arg(i)});
        // Registered by address, so cla must outlive data; both are members, and cla is declared
        // first, so it is destroyed after data.
        data.setSource(QStringLiteral("CLA"), &cla);
        path = dir.filePath(QStringLiteral("classi.fqr"));
        // Rethrows the captured exception to get at its AppError message; an exception of any
        // other type is not caught here and propagates out of the callback.
        ui.showError = [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const AppError& a) {
                errors << a.message();
            }
        };
        ui.showInformation = [this](const QString& text, const QString& title) { told << title + QLatin1Char('|') + text; };
    }

    // Declared before path, which SetUp builds with filePath; a QTemporaryDir removes itself and
    // its contents when destroyed by default.
    QTemporaryDir dir;
    // Three columns, of which titled() prints only SIDI and DEN.
    MemorySource cla{QStringLiteral("CLA"), {QStringLiteral("SIDI"), QStringLiteral("GRA"), QStringLiteral("DEN")}};
    ReportDataRegistry data;
    QString path;
    ReportUi ui;
    QStringList errors;
    QStringList told; // information boxes, "title|text"
};

} // namespace

// The designer callback edits the text and closes without saving; the preview that follows must
// show the file as it is on disk.
TEST_F(ReportDialogTest, DesignerClosedWithoutSavingPreviewsTheFileOnDisk)
{
    reporttest::writeFile(path, titled(QStringLiteral("Su disco")).toUtf8());
    QStringList previewed;
    const int dialogs = reporttest::withReportDialogs(
        [&](QWidget* w) {
            if (auto* d = qobject_cast<ReportDesignerDialog*>(w)) {
                EXPECT_TRUE(d->sourceText().contains(QStringLiteral("Su disco")));
                d->setSourceText(titled(QStringLiteral("Cambiato")));
                d->findChild<QPushButton*>(QStringLiteral("bChiudi"))->click();
            } else if (auto* p = qobject_cast<ReportPreviewDialog*>(w)) {
                previewed = reporttest::texts(p->document(), 0);
                p->findChild<QPushButton*>(QStringLiteral("bChiudi"))->click();
            }
        },
        [&] { EXPECT_TRUE(ReportService::design(path, data, nullptr, ui)); });
    // One designer and one preview.
    EXPECT_EQ(dialogs, 2);
    ASSERT_FALSE(previewed.isEmpty());
    EXPECT_EQ(previewed.first(), QStringLiteral("10:Su disco"));
    // The edit never reached the file.
    EXPECT_EQ(reporttest::readFile(path), titled(QStringLiteral("Su disco")).toUtf8());
}

// Saving writes the edited text, so the preview opened after closing shows the new title.
TEST_F(ReportDialogTest, DesignerSavedPreviewsTheNewText)
{
    reporttest::writeFile(path, titled(QStringLiteral("Prima")).toUtf8());
    QStringList previewed;
    reporttest::withReportDialogs(
        [&](QWidget* w) {
            if (auto* d = qobject_cast<ReportDesignerDialog*>(w)) {
                d->setSourceText(titled(QStringLiteral("Dopo")));
                d->findChild<QPushButton*>(QStringLiteral("bSalva"))->click();
                EXPECT_EQ(d->message(), QStringLiteral("Modello salvato."));
                d->findChild<QPushButton*>(QStringLiteral("bChiudi"))->click();
            } else if (auto* p = qobject_cast<ReportPreviewDialog*>(w)) {
                previewed = reporttest::texts(p->document(), 0);
                // Rejecting closes the preview without going through its close button.
                p->reject();
            }
        },
        [&] { ReportService::design(path, data, nullptr, ui); });
    ASSERT_FALSE(previewed.isEmpty());
    EXPECT_EQ(previewed.first(), QStringLiteral("10:Dopo"));
}

TEST_F(ReportDialogTest, DesignerClosedWithUnsavedEditsAsksFirst)
{
    const QByteArray onDisk = titled(QStringLiteral("Su disco")).toUtf8();
    // Each case pairs the button answered in the unsaved-changes box with whether the dialog must
    // end hidden and whether the file must then hold the edit.
    const struct {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::No, true, false},
        {QMessageBox::Yes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Rewritten each round so every case starts from the same file content.
        reporttest::writeFile(path, onDisk);
        ScopedResponder responder;
        responder.answer(c.answer);
        ReportDesignerDialog d(path, ui);
        d.show();
        // The cursor starts at the beginning of the text, so a saved file holds the comment
        // followed by the original text.
        d.insertAtCursor(QStringLiteral("<!-- nota -->"));
        d.reject();
        // Exactly one box per close attempt, whatever the answer.
        ASSERT_EQ(responder.boxes().size(), 1);
        EXPECT_EQ(responder.last().title, QStringLiteral("FOLVA TRESK: modifica report"));
        // Cancel keeps the dialog open; No and Yes close it.
        EXPECT_EQ(d.isVisible(), !c.closed);
        EXPECT_EQ(reporttest::readFile(path), c.saved ? QStringLiteral("<!-- nota -->").toUtf8() + onDisk : onDisk);
    }

    // Nothing typed (or everything saved): it closes without a question.
    ScopedResponder responder;
    // A fresh dialog has no edits, so reject() closes it without asking.
    ReportDesignerDialog d(path, ui);
    d.show();
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(responder.calls().isEmpty());
}

// A path with no file makes the designer start from a default template, which must pass check()
// and carry the page defaults asserted below.
TEST_F(ReportDialogTest, NewTemplateStartsFromTheDefaults)
{
    const QString fresh = dir.filePath(QStringLiteral("nuovo.fqr"));
    ReportDesignerDialog d(fresh, ui);
    EXPECT_TRUE(d.check()) << d.message().toStdString();
    const ReportTemplate t = reporttest::parse(d.sourceText());
    EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
    EXPECT_FALSE(t.page.landscape);
    EXPECT_DOUBLE_EQ(t.page.marginTop, 10);
    EXPECT_EQ(t.page.fontFamily, QStringLiteral("Arial"));
    // The structure tree is filled from the default template with more than one top-level item.
    EXPECT_GT(d.findChild<QTreeWidget*>(QStringLiteral("treeStructure"))->topLevelItemCount(), 1);

    // Closed without saving: no file, nothing to preview.
    const int dialogs = reporttest::withReportDialogs([](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                                         [&] { EXPECT_FALSE(ReportService::design(fresh, data, nullptr, ui)); });
    // Only the designer opens: nothing was saved, so design returns false and no preview follows.
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(fresh));
}

// A check on a bad template must report line and column and move the editor's cursor to the fault.
TEST_F(ReportDialogTest, DesignerCheckPointsAtTheFault)
{
    reporttest::writeFile(path, titled(QStringLiteral("Classi")).toUtf8());
    ReportDesignerDialog d(path, ui);
    EXPECT_TRUE(d.check());
    QString bad = titled(QStringLiteral("Classi"));
    // NOME is no CLA field; the reference sits on the third line of titled(), the data band.
    bad.replace(QStringLiteral("[CLA.\"DEN\"]"), QStringLiteral("[CLA.\"NOME\"]"));
    d.setSourceText(bad);
    d.findChild<QPushButton*>(QStringLiteral("bVerifica"))->click();
    EXPECT_TRUE(d.message().contains(QStringLiteral("riga 3,"))) << d.message().toStdString();
    EXPECT_TRUE(d.message().contains(QStringLiteral("campo sconosciuto CLA.\"NOME\"")));
    auto* editor = d.findChild<QPlainTextEdit*>(QStringLiteral("editSource"));
    // blockNumber is zero-based, so block 2 is the third line, which the message calls "riga 3";
    // the cursor column must be the offset of the bad reference within that line.
    EXPECT_EQ(editor->textCursor().blockNumber(), 2);
    EXPECT_EQ(editor->textCursor().positionInBlock(), int(bad.split(QLatin1Char('\n'))[2].indexOf(QStringLiteral("[CLA.\"NOME"))));
}

TEST_F(ReportDialogTest, DesignerInsertsFieldReferenceAtTheCursor)
{
    ReportDesignerDialog d(path, ui);
    d.showXml(); // on the drawing, the field becomes a box instead
    auto* editor = d.findChild<QPlainTextEdit*>(QStringLiteral("editSource"));
    editor->setPlainText(QStringLiteral("ab"));
    QTextCursor c = editor->textCursor();
    // The cursor sits between "a" and "b", so the inserted reference must land at offset 1.
    c.setPosition(1);
    editor->setTextCursor(c);
    auto* fields = d.findChild<QTreeWidget*>(QStringLiteral("treeFields"));
    // MatchRecursive searches below the top-level nodes as well.
    const auto found = fields->findItems(QStringLiteral("COGN"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    fields->setCurrentItem(found.first()); // the first COGN is the member's
    d.findChild<QPushButton*>(QStringLiteral("bInserisci"))->click();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a[ISC.\"COGN\"]b"));
    // The nine datasets are offered, after the variables.
    EXPECT_EQ(fields->topLevelItemCount(), 10);
}

// Steps through the preview's pages with buttons and the page box, changes zoom, then exports,
// including a cancelled and a failing export.
TEST_F(ReportDialogTest, PreviewNavigationAndExport)
{
    reporttest::writeFile(path, titled(QStringLiteral("Classi")).toUtf8());
    ReportTemplate t = ReportService::load(path);
    ReportDocument doc = ReportService::prepare(t, data);
    // Read before doc is moved into the dialog.
    const int pages = doc.pageCount();
    ASSERT_GT(pages, 2);
    QString asked;
    // Stands in for the save-file dialog; it returns a name without suffix, and the CSV is read
    // back from esportato.csv, so the export adds the suffix.
    ui.pickSavePath = [&](const QString& title, const QString& filter) {
        asked = title + QLatin1Char('|') + filter;
        return dir.filePath(QStringLiteral("esportato"));
    };
    ReportPreviewDialog p(std::move(t), data, std::move(doc), ui);
    auto* pageBox = p.findChild<QSpinBox*>(QStringLiteral("ePagina"));
    auto button = [&](const char* name) { return p.findChild<QToolButton*>(QString::fromLatin1(name)); };

    // currentPage is zero-based while the page box is one-based: after one step, index 1 shows 2.
    EXPECT_EQ(p.currentPage(), 0);
    EXPECT_FALSE(button("bPaginaPrecedente")->isEnabled());
    button("bPaginaSuccessiva")->click();
    EXPECT_EQ(p.currentPage(), 1);
    EXPECT_EQ(pageBox->value(), 2);
    button("bUltimaPagina")->click();
    EXPECT_EQ(p.currentPage(), pages - 1);
    EXPECT_FALSE(button("bPaginaSuccessiva")->isEnabled());
    // Setting the box also navigates: value 2 moves to index 1.
    pageBox->setValue(2);
    EXPECT_EQ(p.currentPage(), 1);
    button("bPrimaPagina")->click();
    EXPECT_EQ(p.currentPage(), 0);
    EXPECT_EQ(p.findChild<QLabel*>(QStringLiteral("lblPagine"))->text(), QStringLiteral("di %1").arg(pages));

    EXPECT_DOUBLE_EQ(p.zoom(), 1.0);
    auto* zoom = p.findChild<QComboBox*>(QStringLiteral("cbZoom"));
    // The "200%" entry makes zoom() return 2.0.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_DOUBLE_EQ(p.zoom(), 2.0);

    button("bEsportaCSV")->click();
    EXPECT_EQ(asked, QStringLiteral("Esporta in CSV|File CSV (*.csv)"));
    const QByteArray csv = reporttest::readFile(dir.filePath(QStringLiteral("esportato.csv")));
    // CRLF line ends; the title band comes first, then the first detail row with SIDI and DEN
    // separated by a space.
    EXPECT_TRUE(csv.startsWith("Classi\r\nA001 Classe 1\r\n")) << csv.left(60).toStdString();
    EXPECT_TRUE(errors.isEmpty());
    // The export ends naming the file it wrote.
    EXPECT_EQ(told, QStringList{QStringLiteral("Folva QZ: esportazione in CSV|Il file \"%1\" è stato salvato.")
                                    .arg(dir.filePath(QStringLiteral("esportato.csv")))});

    // A cancelled choice does nothing; a failing export reaches the error handler.
    ui.pickSavePath = [](const QString&, const QString&) { return QString(); };
    // Each dialog loads and prepares afresh, since t and doc were moved into p.
    ReportPreviewDialog cancelled(ReportService::load(path), data, ReportService::prepare(ReportService::load(path), data), ui);
    // An empty path counts as cancelled: exportAs returns false and neither error nor information
    // is reported.
    EXPECT_FALSE(cancelled.exportAs(ReportFormat::Pdf));
    // A path inside a missing subdirectory, so writing fails.
    ui.pickSavePath = [&](const QString&, const QString&) { return dir.filePath(QStringLiteral("manca/x.pdf")); };
    ReportPreviewDialog failing(ReportService::load(path), data, ReportService::prepare(ReportService::load(path), data), ui);
    failing.findChild<QToolButton*>(QStringLiteral("bEsportaPDF"))->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("x.pdf")));
    EXPECT_EQ(told.size(), 1);   // nothing said saved that was not
}

// A missing template file and one naming an unregistered dataset must both fail before any dialog
// opens.
TEST_F(ReportDialogTest, PreviewOfMissingOrBrokenTemplateOpensNothing)
{
    int dialogs = reporttest::withReportDialogs([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, [&] {
        EXPECT_FALSE(ReportService::preview(dir.filePath(QStringLiteral("manca.fqr")), data, nullptr, ui));
    });
    EXPECT_EQ(dialogs, 0);

    // NOPE is not registered in data, so preview throws ReportTemplateError.
    reporttest::writeFile(path, "<report><data dataset=\"NOPE\"/></report>");
    dialogs = reporttest::withReportDialogs([](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                               [&] { EXPECT_THROW(ReportService::preview(path, data, nullptr, ui), ReportTemplateError); });
    EXPECT_EQ(dialogs, 0);
}

TEST(ShippedTemplates, ParseAndLayOut)
{
    // The path is built by string-literal concatenation with the FOLVA_SOURCE_DIR definition.
    const QDir folder(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report"));
    const QStringList files = ReportService::templateFiles(folder.path());
    // At least five templates must be found.
    ASSERT_GE(files.size(), 5);

    // Every dataset with every field, three rows of sample values.
    std::vector<std::unique_ptr<MemorySource>> sources;
    ReportDataRegistry data;
    for (const QString& ds : ReportDataRegistry::datasetNames()) {
        const QStringList fields = ReportDataRegistry::fieldsOf(ds);
        // Values take the form field-row, such as COGN-1, so any first-row value printed contains
        // "-1".
        auto s = std::make_unique<MemorySource>(ds, fields);
        for (int r = 1; r <= 3; ++r) {
            QVariantList row;
            for (const QString& f : fields)
                row << QStringLiteral("%1-%2").arg(f).arg(r);
            s->addRow(row);
        }
        data.setSource(ds, s.get());
        // sources owns each MemorySource while data holds only s.get(), so the vector keeps every
        // source alive for the loop below.
        sources.push_back(std::move(s));
    }
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // An AppError from loading or laying out becomes a failure for this file, and the loop
        // goes on to the next.
        try {
            const ReportTemplate t = ReportService::load(folder.filePath(file));
            EXPECT_FALSE(t.dataBands.empty());
            const ReportDocument doc = ReportService::prepare(t, data);
            EXPECT_GE(doc.pageCount(), 1);
            bool printedAValue = false;
            // Only the first page is scanned for a first-row value.
            for (const ReportItem& item : doc.pages[0].items)
                printedAValue |= item.text.contains(QStringLiteral("-1"));
            EXPECT_TRUE(printedAValue);
        } catch (const AppError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}
