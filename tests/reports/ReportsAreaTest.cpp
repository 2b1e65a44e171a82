/*
 * Runs the whole program through ProgramFixture on a copy of the test database and drives its
 * reports area. It covers the template lists built by the print and edit split buttons, the
 * preview and designer dialogs caught with withReportDialogs, exports to CSV and PDF, the shared
 * report folder setting, folder browsing, the home page link and the registry's view of the
 * datasets. The responder answers message boxes and file pickers: pickPath queues answers, while
 * boxes, calls and last record what was asked. Most tests also check that dataset state is put
 * back afterwards, namely the current row, bookmark, record count and disabled controls.
 */
#include "support/TempDatabase.h"

#include "main/Program.h"
#include "support/ProgramFixture.h"
#include "app/TfMain.h"
#include "ui/DataMapper.h"
#include "ui/FileRoutines.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "reports/ReportDataRegistry.h"
#include "reports/ReportDesignerDialog.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPreviewDialog.h"
#include "reports/ReportsArea.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QImage>
#include <QTreeWidget>
#include "reports/ReportDesignDocument.h"
#include "reports/ReportDesignView.h"
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "ReportTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kMemberList = QStringLiteral("Elenco iscritti.fqr");

// Collects texts from every page, but only from items whose band, looked up by index in doc.bands,
// is a detail band. Page headers, titles and footers are left out.
QStringList detailTexts(const ReportDocument& doc)
{
    QStringList out;
    for (const ReportPage& page : doc.pages)
        for (const ReportItem& item : page.items)
            if (item.kind == ReportItem::Kind::Text && doc.bands[size_t(item.band)].kind == ReportBandKind::Detail)
                out << item.text;
    return out;
}

// Returns an empty array when the file cannot be opened, so the content checks then fail instead
// of throwing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper ends only this helper when it fails; the test records the failure
// and keeps running.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The whole program on a copy of the test database, with the shipped
// templates in the program folder's Folva_Report, logged in as administrator.
class ReportsAreaTest : public ProgramFixture {
protected:
    // The factory gives the fixture a full Program built on its main window and data module.
    ReportsAreaTest()
        : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); })
    {
    }

    void SetUp() override
    {
        // The shipped templates are copied into the new folder before the base SetUp starts the
        // program. After that the area is looked up among the program's widgets.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Folva_Report")));
        const QDir shipped(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report"));
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), reportDir().filePath(name)));
        ProgramFixture::SetUp();
        area = areas->findChild<ReportsArea*>();
        ASSERT_NE(area, nullptr);
        // Every URL the area would open is recorded in opened instead of being handed to the
        // system, and openerWorks decides what the call reports.
        area->setUrlOpener([this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        login();
    }

    QDir reportDir() const { return QDir(folder.filePath(QStringLiteral("Folva_Report"))); }

    // Presses a split button's main part and returns the list it built.
    ValueMenu* press(QToolButton* button)
    {
        // Clicking the main part of the button makes the area build its list; templateMenu returns
        // the list built last.
        button->click();
        return area->templateMenu();
    }

    // Matches on the file name of the path stored in each action's data, and returns nullptr when
    // no action matches.
    static QAction* item(ValueMenu* menu, const QString& fileName)
    {
        for (QAction* a : menu->actions())
            if (QFileInfo(a->data().toString()).fileName() == fileName)
                return a;
        return nullptr;
    }

    ReportsArea* area = nullptr;
    QList<QUrl> opened;
    bool openerWorks = true;
};

} // namespace

TEST_F(ReportsAreaTest, FilteredSortedMemberListToCsvAndPdfKeepsTheMembersRow)
{
    Dataset* isc = module->ISC;
    ASSERT_TRUE(isc->isActive());
    const int rcom = isc->fieldIndex(QStringLiteral("RCOM"));
    // Filtering on one town and sorting by birth date leaves three rows in an order that differs
    // from the table's.
    isc->setFilter([rcom](const Dataset::Row& r) { return r.value(rcom).toString() == QLatin1String("MONTEVALLE"); });
    isc->setFiltered(true);
    isc->setSortFields({QStringLiteral("NDATA")});
    ASSERT_EQ(isc->recordCount(), 3);
    // The current row is moved off the first row and its bookmark kept, so the test can check that
    // the report puts the same row back.
    ASSERT_TRUE(isc->moveTo(2));
    const QVariant key = isc->bookmark();
    // Written on the server after the rows were loaded: a report never asks again.
    module->FQ(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME, RCOM) VALUES (900, 'NUOVO', 'ARRIVATO', 'MONTEVALLE')"));

    const QString csv = folder.filePath(QStringLiteral("elenco.csv"));
    const QString pdf = folder.filePath(QStringLiteral("elenco.pdf"));
    // Answers are used in order: the CSV export takes the first path, the PDF export the second.
    responder->pickPath(csv).pickPath(pdf);
    QStringList printed;
    ValueMenu* menu = press(program().reports()->bStampa);
    ASSERT_NE(menu, nullptr);
    QAction* list = item(menu, kMemberList);
    ASSERT_NE(list, nullptr);
    const int dialogs = reporttest::withReportDialogs(
        [&](QDialog* d) {
            auto* p = qobject_cast<ReportPreviewDialog*>(d);
            ASSERT_NE(p, nullptr);
            // While the preview is open, the dataset's controls are disabled.
            EXPECT_TRUE(isc->controlsDisabled());
            printed = detailTexts(p->document());
            EXPECT_TRUE(p->exportAs(ReportFormat::Csv));
            EXPECT_TRUE(p->exportAs(ReportFormat::Pdf));
            p->reject();
        },
        [&] { list->trigger(); });
    EXPECT_EQ(dialogs, 1);

    const QStringList names = {QStringLiteral("COLOMBO FRANCESCA"), QStringLiteral("Rossetti Anna"),
                               QStringLiteral("FERRARI CHIARA")};
    QStringList printedNames;
    // Detail texts come in pairs: a [Line] number, then a name. The loop keeps the text that
    // follows each next expected number. Example: "1", X, "2", Y gives X and Y.
    for (int i = 0; i + 1 < printed.size(); ++i)
        if (printed[i] == QString::number(printedNames.size() + 1))
            printedNames << printed[i + 1];
    EXPECT_EQ(printedNames.join(QStringLiteral(" | ")), names.join(QStringLiteral(" | ")));

    // CSV: one line per member, numbered, in the grid's order.
    QStringList csvNames;
    for (const QByteArray& line : readAll(csv).split('\n')) {
        // trimmed drops a trailing carriage return before the split on ';'. The first cell must be
        // the next row number and the second is the name.
        const QList<QByteArray> cells = line.trimmed().split(';');
        if (cells.size() > 1 && cells[0] == QByteArray::number(csvNames.size() + 1))
            csvNames << QString::fromLatin1(cells[1]);
    }
    EXPECT_EQ(csvNames.join(QStringLiteral(" | ")), names.join(QStringLiteral(" | ")));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));

    // Each export ends naming the file it wrote, and nothing else is said.
    EXPECT_EQ(responder->boxTexts(), (QStringList{QStringLiteral("Il file \"%1\" è stato salvato.").arg(csv),
                                                  QStringLiteral("Il file \"%1\" è stato salvato.").arg(pdf)}));
    // The second box, for the PDF export, is the last one shown.
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva QZ: esportazione in PDF"));
    EXPECT_EQ(isc->recNo(), 2);
    EXPECT_EQ(isc->bookmark(), key);
    // The count is still 3 although a row in the same town was inserted, so the report used the
    // rows already loaded.
    EXPECT_EQ(isc->recordCount(), 3);
    // The controls are enabled again once the preview closes.
    EXPECT_FALSE(isc->controlsDisabled());
}

TEST_F(ReportsAreaTest, TemplateListItemsCarryTheirPaths)
{
    // The ampersand tests how the file name is shown in the menu.
    const QString odd = QStringLiteral("Soci & amici.fqr");
    ASSERT_TRUE(QFile::copy(reportDir().filePath(QStringLiteral("Classi di concorso.fqr")), reportDir().filePath(odd)));
    // A subfolder in the report folder must not show up in the list.
    ASSERT_TRUE(reportDir().mkdir(QStringLiteral("sottocartella")));

    ValueMenu* menu = press(program().reports()->bStampa);
    ASSERT_NE(menu, nullptr);
    QStringList listed;
    for (QAction* a : menu->actions()) {
        const QFileInfo file(a->data().toString());
        EXPECT_TRUE(file.isAbsolute());
        EXPECT_TRUE(file.isFile()) << a->data().toString().toStdString();
        EXPECT_EQ(file.absolutePath(), reportDir().absolutePath());
        listed << file.fileName();
    }
    listed.sort();
    QStringList files = reportDir().entryList(QDir::Files);
    files.sort();
    // The list holds every file in the folder and nothing else.
    EXPECT_EQ(listed, files);

    QAction* amp = item(menu, odd);
    ASSERT_NE(amp, nullptr);
    // The ampersand is doubled in the action text, because Qt reads a single one as a shortcut
    // marker.
    EXPECT_EQ(amp->text(), QStringLiteral("Soci && amici.fqr"));
    QString title;
    const int dialogs = reporttest::withReportDialogs(
        [&](QDialog* d) {
            title = d->windowTitle();
            d->reject();
        },
        [&] { amp->trigger(); });
    EXPECT_EQ(dialogs, 1);
    // The template with the odd name opened without any message box.
    EXPECT_TRUE(responder->boxes().isEmpty());

    // The arrow of "Modifica report" builds a new list; the old one goes.
    QPointer<ValueMenu> old = menu;
    window->show();
    QToolButton* edit = program().reports()->bEditReport;
    // Clicking 3 px from the right edge hits the button's arrow part, which builds a new list.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    ASSERT_NE(area->templateMenu(), nullptr);
    EXPECT_NE(area->templateMenu(), old.data());
    // The old list is gone once deferred deletions are processed, so the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(ReportsAreaTest, MissingFolderOrFileShowsNothing)
{
    ValueMenu* menu = press(program().reports()->bStampa);
    // The action is taken while the file still exists; the file is then removed before the action
    // is triggered.
    QAction* gone = item(menu, kMemberList);
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(reportDir().remove(kMemberList));
    EXPECT_EQ(reporttest::withReportDialogs([](QDialog* d) { d->reject(); }, [&] { gone->trigger(); }), 0);
    menu = press(program().reports()->bEditReport);
    // The edit handler is called directly with the missing path.
    EXPECT_EQ(reporttest::withReportDialogs([](QDialog* d) { d->reject(); }, [&] { area->OnClickEditReportHandler(reportDir().filePath(kMemberList)); }), 0);
    // The editor did not create the file anew.
    EXPECT_FALSE(reportDir().exists(kMemberList));
    // Neither a message box nor a picker was shown.
    EXPECT_TRUE(responder->calls().isEmpty());

    ASSERT_TRUE(reportDir().removeRecursively());
    menu = press(program().reports()->bStampa);
    ASSERT_NE(menu, nullptr);
    // With the whole folder gone, the list is empty but still built.
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(ReportsAreaTest, FailingTemplateRestoresTheMembersRowAndReportsTheFault)
{
    Dataset* isc = module->ISC;
    // Moves off the first row so that restoring it can be seen.
    ASSERT_TRUE(isc->moveTo(4));
    const struct {
        const char* file;
        QByteArray text;
        const char* named;
    } cases[] = {
        {"Rotto.fqr", "<report><title height=\"10\">", "Rotto.fqr"},
        {"Campo.fqr",
         "<report><data dataset=\"ISC\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">"
         "[ISC.\"NAS\"]</text></detail></data></report>",
         "ISC.\"NAS\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeText(reportDir().filePath(QString::fromLatin1(c.file)), c.text);
        responder->clear();
        ValueMenu* menu = press(program().reports()->bStampa);
        QAction* bad = item(menu, QString::fromLatin1(c.file));
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(reporttest::withReportDialogs([](QDialog* d) { d->reject(); }, [&] { bad->trigger(); }), 0);
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().flags, 16);
        // The message names the file for the broken XML and the field for the unknown column.
        EXPECT_TRUE(responder->last().text.contains(QString::fromLatin1(c.named))) << responder->last().text.toStdString();
        // After the failure, the current row and the controls are as they were before.
        EXPECT_EQ(isc->recNo(), 4);
        EXPECT_FALSE(isc->controlsDisabled());
    }
}

TEST_F(ReportsAreaTest, ClosedDatasetGivesNoRowsAndStaysClosed)
{
    ASSERT_FALSE(module->MSG->isActive());
    // A closed dataset counts as zero rows; an open one reports its own record count.
    EXPECT_EQ(area->data().rowCount(QStringLiteral("MSG")), 0);
    EXPECT_EQ(area->data().rowCount(QStringLiteral("ISC")), module->ISC->recordCount());
    // Every registry name has a source bound, closed datasets included.
    for (const QString& name : ReportDataRegistry::datasetNames())
        EXPECT_NE(area->data().source(name), nullptr) << name.toStdString();

    // printed starts as "-", so if no preview opened it would stay non-empty and the check below
    // would fail.
    QStringList printed = {QStringLiteral("-")};
    reporttest::withReportDialogs(
        [&](QDialog* d) {
            printed = detailTexts(static_cast<ReportPreviewDialog*>(d)->document());
            d->reject();
        },
        [&] { area->OnClickStampaHandler(reportDir().filePath(QStringLiteral("Archivio e-mail.fqr"))); });
    EXPECT_TRUE(printed.isEmpty());
    // Printing did not open the closed dataset.
    EXPECT_FALSE(module->MSG->isActive());
}

TEST_F(ReportsAreaTest, DesignerClosedWithoutSavingPreviewsTheFileOnDisk)
{
    const QString path = reportDir().filePath(QStringLiteral("Classi di concorso.fqr"));
    const QByteArray onDisk = readAll(path);
    ValueMenu* menu = press(program().reports()->bEditReport);
    QAction* a = item(menu, QStringLiteral("Classi di concorso.fqr"));
    ASSERT_NE(a, nullptr);
    QStringList first;
    const int dialogs = reporttest::withReportDialogs(
        [&](QDialog* d) {
            if (auto* designer = qobject_cast<ReportDesignerDialog*>(d)) {
                // Edits only the designer's text; bChiudi then closes without saving, and the
                // preview that follows shows the file as it is on disk.
                QString text = designer->sourceText();
                text.replace(QStringLiteral("Classi di concorso"), QStringLiteral("Titolo cambiato"));
                designer->setSourceText(text);
                designer->findChild<QPushButton*>(QStringLiteral("bChiudi"))->click();
            } else {
                const ReportDocument& doc = static_cast<ReportPreviewDialog*>(d)->document();
                for (const ReportItem& item : doc.pages[0].items)
                    if (item.kind == ReportItem::Kind::Text)
                        first << item.text;
                d->reject();
            }
        },
        [&] { a->trigger(); });
    // Two dialogs: the designer, then the preview.
    EXPECT_EQ(dialogs, 2);
    // The file on disk is unchanged.
    EXPECT_EQ(readAll(path), onDisk);
    EXPECT_FALSE(first.filter(QStringLiteral("Classi di concorso")).isEmpty()) << first.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first.filter(QStringLiteral("Titolo cambiato")).isEmpty());
    EXPECT_FALSE(module->ISC->controlsDisabled());
}

// A newcomer's phone list: "Nuovo modello..." at the foot of the "Modifica
// report" list, three fields put in by double clicks, a title typed in the
// properties, "Salva con nome" into the report folder. The new file is then
// listed by both buttons and prints the members the screen shows, in its
// order. With FOLVA_GRAB_DIR set, the windows are grabbed at every step.
TEST_F(ReportsAreaTest, NewTemplateIsListedAndPrintsTheMembersAsShown)
{
    const QString grabs = qEnvironmentVariable("FOLVA_GRAB_DIR");
    int step = 0;
    // Saves numbered captures such as "01-nuovo-modello.png" to the folder named by the
    // environment variable; step is incremented before formatting, so numbering starts at 01.
    // Without the variable nothing is saved.
    auto grab = [&](QWidget* w, const char* what) {
        if (!grabs.isEmpty())
            w->grab().save(QDir(grabs).filePath(QStringLiteral("%1-%2.png").arg(++step, 2, 10, QLatin1Char('0')).arg(QLatin1String(what))));
    };

    Dataset* isc = module->ISC;
    const int rcom = isc->fieldIndex(QStringLiteral("RCOM"));
    isc->setFilter([rcom](const Dataset::Row& r) { return r.value(rcom).toString() == QLatin1String("MONTEVALLE"); });
    isc->setFiltered(true);
    isc->setSortFields({QStringLiteral("COGN")});
    QStringList shown;
    // Each row as shown on screen, as "surname|name|mobile", in the filtered and sorted order.
    for (int row = 0; row < isc->recordCount(); ++row)
        shown << QStringList{isc->valueAt(row, QStringLiteral("COGN")).toString(), isc->valueAt(row, QStringLiteral("NOME")).toString(),
                             isc->valueAt(row, QStringLiteral("CELL")).toString()}
                     .join(QLatin1Char('|'));
    ASSERT_EQ(shown.size(), 3);

    const QString saved = reportDir().filePath(QStringLiteral("Elenco telefonico.fqr"));
    const QString pdf = folder.filePath(QStringLiteral("telefoni.pdf"));
    window->show();
    ValueMenu* menu = press(program().reports()->bEditReport);
    QAction* fresh = nullptr;
    // Finds the "Nuovo modello..." action at the foot of the edit list.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Nuovo modello..."))
            fresh = a;
    ASSERT_NE(fresh, nullptr);

    QStringList previewed;
    const int dialogs = reporttest::withReportDialogs(
        [&](QDialog* d) {
            if (auto* designer = qobject_cast<ReportDesignerDialog*>(d)) {
                grab(designer, "nuovo-modello");
                auto* fields = designer->findChild<QTreeWidget*>(QStringLiteral("treeFields"));
                for (const char* f : {"COGN", "NOME", "CELL"}) {
                    // Each double click on a field of the dataset list adds that field to the
                    // design.
                    reporttest::doubleClickItem(fields, reporttest::fieldItem(fields, QStringLiteral("ISC"), QString::fromLatin1(f)));
                    grab(designer, f);
                }
                ReportDesignView* view = designer->view();
                // Selects the first object of the title band, so the eTesto field edits that
                // object.
                view->setSelection({{{ReportBandKind::Title, -1}, 0}});
                auto* title = designer->findChild<QLineEdit*>(QStringLiteral("eTesto"));
                title->setText(QStringLiteral("Elenco telefonico"));
                // setText does not emit editingFinished, so it is emitted by hand to make the
                // designer apply the text.
                Q_EMIT title->editingFinished();
                grab(designer, "titolo");
                // The save path is queued before the save action asks for it.
                responder->pickPath(saved);
                designer->findChild<QAction*>(QStringLiteral("aSalvaConNome"))->trigger();
                grab(designer, "salvato");
                // Saving clears the modified flag, so closing does not ask to save.
                EXPECT_FALSE(designer->document()->isModified());
                designer->findChild<QPushButton*>(QStringLiteral("bChiudi"))->click();
            } else {
                auto* p = static_cast<ReportPreviewDialog*>(d);
                grab(p, "anteprima");
                previewed = detailTexts(p->document());
                responder->pickPath(pdf);
                EXPECT_TRUE(p->exportAs(ReportFormat::Pdf));
                p->reject();
            }
        },
        [&] { fresh->trigger(); });
    EXPECT_EQ(dialogs, 2);
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));
    // The only box so far: the export names the file it wrote.
    EXPECT_EQ(responder->boxTexts(), QStringList{UiRoutines::savedFileText(pdf)});
    responder->clear();
    // The name read back from the saved file is the title typed in the properties.
    EXPECT_EQ(ReportTemplateReader::readFile(saved).name, QStringLiteral("Elenco telefonico"));

    // Groups detail texts in threes, one group per row. An incomplete last group is dropped, so
    // seven texts give two rows.
    auto rowsOf = [](const QStringList& texts) {
        QStringList rows;
        for (int i = 0; i + 2 < texts.size(); i += 3)
            rows << QStringList{texts[i], texts[i + 1], texts[i + 2]}.join(QLatin1Char('|'));
        return rows;
    };
    // The preview shows the same rows as the screen, in the same order.
    EXPECT_EQ(rowsOf(previewed), shown);

    // Listed by both buttons; "Stampa" prints the same list.
    for (QToolButton* button : {program().reports()->bStampa, program().reports()->bEditReport})
        EXPECT_NE(item(press(button), QStringLiteral("Elenco telefonico.fqr")), nullptr);
    // Lists are rebuilt on each press, so the new file is found without restarting.
    QAction* print = item(press(program().reports()->bStampa), QStringLiteral("Elenco telefonico.fqr"));
    QStringList printed;
    reporttest::withReportDialogs(
        [&](QDialog* d) {
            printed = detailTexts(static_cast<ReportPreviewDialog*>(d)->document());
            d->reject();
        },
        [&] { print->trigger(); });
    EXPECT_EQ(rowsOf(printed), shown);
    // Neither the print list nor the preview shows any box.
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReportsAreaTest, SharedReportFolderStoresOnlyAnExistingAbsoluteFolder)
{
    const QString title = QStringLiteral("FOLVA TRESK: verifica cartella dei report");
    const QString refused = QStringLiteral(
        "Impossibile salvare: il percorso non risulta valido.\n\rControlla che la cartella non sia stata spostata o rinominata.");
    const QString saved = QStringLiteral("Il percorso della cartella è stato salvato con successo.");
    const QString shared = folder.filePath(QStringLiteral("condivisa"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const struct {
        QString typed;
        bool accepted;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("Folva_Report"), false},
        {QStringLiteral("./condivisa"), false},
        {folder.filePath(QStringLiteral("manca")), false},
        {folder.filePath(QStringLiteral("Folva_Report/Elenco iscritti.fqr")), false},
        {shared, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The stored path is reset to "prima" each time, so a refused case shows up as that value
        // left in place.
        settings->SaveReportPath(QStringLiteral("prima"));
        responder->clear();
        area->eReportPath->setText(c.typed);
        area->bSaveReportPath->click();
        // Each attempt shows exactly one box: refusal for empty, blank, relative, missing or file
        // paths, and acceptance only for the existing absolute folder.
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().title, title);
        EXPECT_EQ(responder->last().text, c.accepted ? saved : refused);
        EXPECT_EQ(responder->last().flags, c.accepted ? 64 : 16);
        EXPECT_EQ(settings->LoadReportPath(), c.accepted ? shared : QStringLiteral("prima"));
    }

    // Reset: the program's own Folva_Report, or an error naming it.
    responder->clear();
    area->eReportPath->clear();
    // A reset with an empty field puts the program's own report folder into both the field and the
    // settings.
    area->bResetReportPath->click();
    const QString def = reportDir().absolutePath();
    EXPECT_EQ(responder->last().text, QStringLiteral("Il percorso della cartella di default è stato ripristinato con successo."));
    EXPECT_EQ(responder->last().flags, 64);
    EXPECT_EQ(area->eReportPath->text(), def);
    EXPECT_EQ(settings->LoadReportPath(), def);

    ASSERT_TRUE(reportDir().removeRecursively());
    settings->SaveReportPath(shared);
    // With that folder removed, the reset is refused and the stored shared path stays as it was.
    area->bResetReportPath->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Impossibile ripristinare.\n\rIl percorso *%1* non risulta valido.\n\r"
                                                     "Controlla che la cartella non sia stata spostata o rinominata.")
                                          .arg(def));
    EXPECT_EQ(responder->last().flags, 16);
    EXPECT_EQ(settings->LoadReportPath(), shared);

    // The folder browser fills the field and stores nothing.
    responder->clear();
    // The folder browser's answer fills the field; nothing is stored until the path is saved.
    responder->pickPath(folder.path());
    area->bSelReportPath->click();
    EXPECT_EQ(responder->last().kind, MsgCall::Folder);
    EXPECT_EQ(responder->last().title, QStringLiteral("Seleziona la cartella Folva_Report"));
    EXPECT_EQ(area->eReportPath->text(), folder.path());
    EXPECT_EQ(settings->LoadReportPath(), shared);
}

TEST_F(ReportsAreaTest, SharedReportFolderIsForAdministratorsOnly)
{
    window->bCloseConn->click();
    // Logs in again as a collaborator.
    login(QStringLiteral("collab"), QStringLiteral("test-col"));
    ASSERT_TRUE(window->isLoggedIn());
    responder->clear();
    area->eReportPath->setText(folder.path());
    area->bSaveReportPath->click();
    area->bResetReportPath->click();
    // Both the save and the reset are refused with the same text.
    EXPECT_EQ(responder->boxTexts(), QStringList(2, QStringLiteral("Comando riservato agli amministratori.")));
    // The stored path stays empty, as it was at install.
    EXPECT_TRUE(settings->LoadReportPath().isEmpty());
}

TEST_F(ReportsAreaTest, EsploraShowsExistingFoldersAndNamesMissingOnes)
{
    const QString notFound = QStringLiteral("La cartella \"%1\" non è stata trovata.");
    const QString base = QDir(folder.path()).absolutePath();
    // The four menu actions, in the same order as the cases below.
    QAction* items[] = {window->CartellaPrincipale, window->CartellaFolva6Report, window->CartellacondivisaFolvaReport,
                        window->CartellalocaleTempData1};

    // As installed: the shared folder is not set yet.
    const struct {
        QString folder;
        const char* title;
    } cases[] = {
        {base, "Contenuto della cartella principale"},
        {base + QStringLiteral("/Folva_Report"), "Contenuto della cartella Folva_Report"},
        {QString(), nullptr},
        {base + QStringLiteral("/Folva_Mail-Inviate"), "Contenuto della cartella Folva_Mail-Inviate"},
    };
    for (int tag = 0; tag < 4; ++tag) {
        SCOPED_TRACE(tag);
        responder->clear();
        items[tag]->trigger();
        ASSERT_EQ(responder->calls().size(), 1);
        const MsgCall call = responder->last();
        // An empty expected folder means the shared folder is not set yet, so an error box is
        // expected instead of a folder view.
        if (cases[tag].folder.isEmpty()) {
            EXPECT_EQ(call.kind, MsgCall::Box);
            EXPECT_EQ(call.text, notFound.arg(QStringLiteral("Cartella condivisa dei report non ancora creata")));
            EXPECT_EQ(call.title, QStringLiteral("FOLVA TRESK: esplora cartella"));
            EXPECT_EQ(call.flags, 16);
        } else {
            EXPECT_EQ(call.kind, MsgCall::OpenFile);
            EXPECT_EQ(call.title, QString::fromUtf8(cases[tag].title));
            EXPECT_EQ(call.dir, cases[tag].folder);
        }
    }
    // Once the shared path is set, the third action opens it.
    settings->SaveReportPath(base + QStringLiteral("/Folva_Mail-Inviate"));
    responder->clear();
    items[2]->trigger();
    ASSERT_EQ(responder->calls().size(), 1);
    EXPECT_EQ(responder->last().kind, MsgCall::OpenFile);
    EXPECT_EQ(responder->last().title, QStringLiteral("Contenuto della cartella condivisa Folva_Report"));
    EXPECT_EQ(responder->last().dir, base + QStringLiteral("/Folva_Mail-Inviate"));

    // Missing folders and a relative stored path: the box, no dialog.
    ASSERT_TRUE(reportDir().removeRecursively());
    // A relative stored path counts as missing.
    settings->SaveReportPath(QStringLiteral("Folva_Mail-Inviate"));
    responder->clear();
    items[1]->trigger();
    items[2]->trigger();
    // Every call was a box, and each names the folder it could not find.
    EXPECT_EQ(responder->boxes().size(), responder->calls().size());
    EXPECT_EQ(responder->boxTexts(), (QStringList{notFound.arg(base + QStringLiteral("/Folva_Report")),
                                                  notFound.arg(QStringLiteral("Folva_Mail-Inviate"))}));
    // The URL opener was never used for folders.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReportsAreaTest, HomePageOpensOnlyWebAddresses)
{
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://www.example.org/", true},
        {"HTTPS://www.example.org/folva?x=1", true},
        {"  https://example.org  ", true},
        {"", false},
        {"www.example.org", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"mailto:segreteria@example.org", false},
        {"http:///senza-host", false},
        {"C:/Windows/system32/calc.exe", false},
    };
    // Only http or https addresses with a host open, whatever the case of the scheme and after
    // leading and trailing blanks are trimmed. Every other form gives an error box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        settings->setHomePage(QString::fromLatin1(c.address));
        opened.clear();
        responder->clear();
        window->FolvadiTavrennaHomePage->trigger();
        if (c.opens) {
            // The URL opened is built from the trimmed text.
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(c.address).trimmed())});
            EXPECT_TRUE(responder->calls().isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(responder->boxes().size(), 1);
            EXPECT_EQ(responder->last().flags, 16);
            EXPECT_EQ(responder->last().title, QStringLiteral("Folva: home page"));
        }
    }
}

TEST_F(ReportsAreaTest, ClickOnABoundFieldShowsItsReportReference)
{
    QLineEdit surname;
    QLineEdit birth;
    // The mapper binds the edits to ISC fields. A click with either the left or the middle button
    // shows that field's report reference in status section 2.
    DataMapper mapper(module->ISC);
    mapper.bind(&surname, QStringLiteral("COGN"));
    mapper.bind(&birth, QStringLiteral("NDATA"));
    surname.show();
    birth.show();
    QTest::mouseClick(&surname, Qt::LeftButton);
    EXPECT_EQ(window->statusText(2), QStringLiteral("ISC.\"COGN\""));
    QTest::mouseClick(&birth, Qt::MiddleButton);
    EXPECT_EQ(window->statusText(2), QStringLiteral("ISC.\"NDATA\""));
}

TEST_F(ReportsAreaTest, WebPasswordsReachReportsOnlyForAdministrators)
{
    const ReportTemplate passwords = reporttest::parse(QStringLiteral(
        "<report>"
        "<data dataset=\"ISC\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[ISC.\"PSW\"]</text></detail></data>"
        "<data dataset=\"POLLUSER\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[POLLUSER.\"PSW\"]</text></detail></data>"
        "<data dataset=\"POLLLOG\"><detail height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[POLLLOG.\"PSW\"]</text></detail></data>"
        "</report>"));
    // Lays the template out directly with the area's registry, with no dialog. POLLUSER and
    // POLLLOG are opened first, since the registry reads closed datasets as empty. Empty texts are
    // removed.
    auto printed = [&] {
        for (Dataset* d : {module->POLLUSER, module->POLLLOG})
            if (!d->isActive())
                d->open();
        QStringList out = detailTexts(ReportLayout::run(passwords, area->data()));
        out.removeAll(QString());
        return out;
    };

    const QStringList asAdministrator = printed();
    EXPECT_TRUE(asAdministrator.contains(QStringLiteral("73920155"))); // a member's, a voter's, a log row's
    EXPECT_GE(asAdministrator.count(QStringLiteral("73920155")), 3);
    // An administrator sees the real values, none of them masked.
    EXPECT_FALSE(asAdministrator.contains(QStringLiteral("********")));

    window->bCloseConn->click();
    loginCollaborator();
    const QStringList asCollaborator = printed();
    // A collaborator gets the same number of entries, each one masked.
    EXPECT_EQ(asCollaborator, QStringList(asAdministrator.size(), QStringLiteral("********")));
}
