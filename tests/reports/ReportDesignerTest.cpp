#include "MemorySource.h"
#include "ReportTestUtil.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportDesignDocument.h"
#include "reports/ReportDesignEdit.h"
#include "reports/ReportDesignView.h"
#include "reports/ReportDesignerDialog.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplateWriter.h"
#include "ui/ScopedResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

const char* const kSmall =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<report version=\"1\" name=\"Classi\">\n"
    "  <page paper=\"A4\" orientation=\"portrait\" marginLeft=\"10\" marginTop=\"10\" marginRight=\"10\" marginBottom=\"10\" fontFamily=\"Arial\" fontSize=\"10\"/>\n"
    "  <title height=\"12\">\n"
    "    <text x=\"0\" y=\"0\" width=\"100\" height=\"8\" size=\"14\" bold=\"true\">Classi</text>\n"
    "  </title>\n"
    "  <data dataset=\"CLA\">\n"
    "    <header height=\"7\" repeat=\"true\">\n"
    "      <text x=\"0\" y=\"0\" width=\"20\" height=\"5\" bold=\"true\">Classe</text>\n"
    "    </header>\n"
    "    <detail height=\"5\">\n"
    "      <text x=\"0\" y=\"0\" width=\"20\" height=\"5\">[CLA.\"SIDI\"]</text>\n"
    "      <text x=\"30\" y=\"0\" width=\"60\" height=\"5\">[CLA.\"DEN\"]</text>\n"
    "    </detail>\n"
    "  </data>\n"
    "</report>\n";

QStringList shippedTemplates()
{
    return QDir(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report")).entryList({QStringLiteral("*.fqr")}, QDir::Files, QDir::Name);
}

// Presses, drags and releases the left button on the drawing, in scene
// millimetres.
void drag(ReportDesignView* view, QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
{
    QWidget* vp = view->viewport();
    const QPointF a = view->mapFromScene(from);
    const QPointF b = view->mapFromScene(to);
    QMouseEvent press(QEvent::MouseButtonPress, a, vp->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &press);
    const QPointF mid = (a + b) / 2;
    QMouseEvent move1(QEvent::MouseMove, mid, vp->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move1);
    QMouseEvent move2(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move2);
    QMouseEvent release(QEvent::MouseButtonRelease, b, vp->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(vp, &release);
}

void click(ReportDesignView* view, QPointF at, Qt::KeyboardModifiers mods = {})
{
    drag(view, at, at, mods);
}

class ReportDesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i)
            cla.addRow({QStringLiteral("A%1").arg(i), QStringLiteral("1"), QStringLiteral("Classe %1").arg(i)});
        data.setSource(QStringLiteral("CLA"), &cla);
        path = dir.filePath(QStringLiteral("classi.fqr"));
        reporttest::writeFile(path, kSmall);
    }

    QTemporaryDir dir;
    MemorySource cla{QStringLiteral("CLA"), {QStringLiteral("SIDI"), QStringLiteral("GRA"), QStringLiteral("DEN")}};
    ReportDataRegistry data;
    ReportUi ui;
    QString path;
};

} // namespace

TEST(ReportDesignEditTest, SnapGoesToNeighbourEdgesWithinReachElseToTheGrid)
{
    const std::vector<double> edges = {10, 25.5};
    const struct {
        double value;
        double expected;
    } cases[] = {
        {10.4, 10},   // near an edge
        {24.3, 25.5}, // near the other edge, within reach
        {17.4, 17},   // nothing near: the millimetre grid
        {17.6, 18},
        {-0.3, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReportSnap::edge(c.value, edges), c.expected) << c.value;

    // A box moved: whichever of its edges is nearest a neighbour's goes onto it.
    const std::vector<QRectF> others = {QRectF(50, 0, 20, 5)};
    const QRectF box(0, 0, 30, 5);
    EXPECT_EQ(ReportSnap::move(box, {19.2, 0.3}, others), QPointF(20, 0)); // right edge onto 50
    EXPECT_EQ(ReportSnap::move(box, {69.4, 0}, others), QPointF(70, 0));   // left edge onto 70
    EXPECT_EQ(ReportSnap::move(box, {5.4, 12.6}, others), QPointF(5, 13)); // the grid
}

TEST(ReportDesignEditTest, InsertedFieldsGoBesideTheLastBoxWithAHeading)
{
    ReportTemplate t = ReportDesignEdit::newTemplate(QStringLiteral("ISC"), QStringLiteral("Telefoni"));
    EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
    EXPECT_FALSE(t.page.landscape);
    EXPECT_DOUBLE_EQ(t.page.marginLeft, 10);
    ASSERT_EQ(t.dataBands.size(), 1u);
    const ReportBandRef detail{ReportBandKind::Detail, 0};
    for (const char* f : {"COGN", "NOME", "CELL", "EMAIL", "TEL", "CF"})
        ReportDesignEdit::insertText(t, detail, QStringLiteral("[ISC.\"%1\"]").arg(QLatin1String(f)));
    const auto& rows = t.dataBands[0].detail.objects;
    ASSERT_EQ(rows.size(), 6u);
    // 40 mm boxes a millimetre apart; the last one on the line takes what is
    // left of the 190 mm; then a new line.
    const double xs[] = {0, 41, 82, 123, 164, 0};
    const double ys[] = {0, 0, 0, 0, 0, 5};
    const double widths[] = {40, 40, 40, 40, 26, 40};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i].x, xs[i]) << i;
        EXPECT_DOUBLE_EQ(rows[i].y, ys[i]) << i;
        EXPECT_DOUBLE_EQ(rows[i].width, widths[i]) << i;
    }
    EXPECT_DOUBLE_EQ(t.dataBands[0].detail.height, 10); // grew to hold the second line
    const auto& headings = t.dataBands[0].header.objects;
    ASSERT_EQ(headings.size(), 6u);
    EXPECT_EQ(headings[0].text, QStringLiteral("Cognome"));
    EXPECT_EQ(headings[2].text, QStringLiteral("Cellulare"));
    EXPECT_TRUE(headings[2].bold);
    EXPECT_DOUBLE_EQ(headings[2].x, 82);
    EXPECT_DOUBLE_EQ(headings[5].y, 5);
    EXPECT_DOUBLE_EQ(t.dataBands[0].header.height, 10);

    // A variable gets no heading; a drop puts the box where the mouse is.
    ReportDesignEdit::insertText(t, detail, QStringLiteral("[Line]"), QPointF(150.4, 0.2));
    EXPECT_EQ(t.dataBands[0].header.objects.size(), 6u);
    EXPECT_DOUBLE_EQ(rows.back().x, 150);
    EXPECT_DOUBLE_EQ(rows.back().y, 0);

    // Removing several at once removes those and only those.
    ReportDesignEdit::remove(t, {{detail, 0}, {detail, 2}});
    QStringList left;
    for (const ReportObject& o : t.dataBands[0].detail.objects)
        left << o.text;
    EXPECT_EQ(left, (QStringList{"[ISC.\"NOME\"]", "[ISC.\"EMAIL\"]", "[ISC.\"TEL\"]", "[ISC.\"CF\"]", "[Line]"}));
}

// Opening and saving a shipped template without changes writes the same
// file; so does saving after a change that was undone. The template writer
// alone gives the same text too, so an edit changes only what it touches.
TEST_F(ReportDesignerTest, ShippedTemplatesSaveByteForByte)
{
    const QStringList names = shippedTemplates();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString source = QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/") + name;
        const QByteArray original = reporttest::readFile(source);
        EXPECT_EQ(ReportTemplateWriter::toText(ReportTemplateReader::readFile(source)).toStdString(), original.toStdString());

        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(source, copy));
        {
            ReportDesignerDialog d(copy, ui);
            ASSERT_TRUE(d.document()->isValid()) << d.message().toStdString();
            EXPECT_TRUE(d.save());
            EXPECT_EQ(reporttest::readFile(copy), original);

            d.view()->setSelection({{{ReportBandKind::Detail, 0}, 0}});
            d.view()->nudge({1, 0});
            d.view()->nudge({0, 1});
            EXPECT_TRUE(d.document()->isModified());
            EXPECT_NE(d.sourceText().toUtf8(), original);
            d.document()->undoStack()->undo(); // the two nudges are one step
            EXPECT_FALSE(d.document()->isModified());
            EXPECT_TRUE(d.save());
            EXPECT_EQ(reporttest::readFile(copy), original);
        }
        QFile::remove(copy);
    }
}

TEST_F(ReportDesignerTest, ScriptedEditGivesTheTemplateAndThePreview)
{
    ReportDesignerDialog d(path, ui, nullptr, &data);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ReportDesignView* view = d.view();
    view->setZoom(2);
    const ReportBandRef detail{ReportBandKind::Detail, 0};

    // Click the class name's box and drag it 10.3 mm right: the grid takes it to 40.
    const QRectF den = view->sceneRect({detail, 1});
    drag(view, den.center(), den.center() + QPointF(10.3, 0.2));
    ASSERT_EQ(view->selection().size(), 1u);
    const ReportObject* moved = ReportDesignEdit::object(d.document()->reportTemplate(), {detail, 1});
    EXPECT_DOUBLE_EQ(moved->x, 40);
    EXPECT_DOUBLE_EQ(moved->y, 0);

    // Its right handle dragged to about 150 mm from the margin: width 110.
    const QRectF box = view->sceneRect({detail, 1});
    drag(view, QPointF(box.right(), box.center().y()), QPointF(box.right() + 49.8 , box.center().y()));
    EXPECT_DOUBLE_EQ(ReportDesignEdit::object(d.document()->reportTemplate(), {detail, 1})->width, 110);

    // The lower edge of the rows dragged down by 2 mm.
    const QPointF edge(view->bandOrigin(detail).x() + 5, view->bandOrigin(detail).y() + 5);
    drag(view, edge, edge + QPointF(0, 2.1));
    EXPECT_DOUBLE_EQ(d.document()->reportTemplate().dataBands[0].detail.height, 7);

    // A field put in by a double click goes beside the last box, with a heading.
    auto* fields = d.findChild<QTreeWidget*>(QStringLiteral("treeFields"));
    view->setCurrentBand(detail);
    reporttest::doubleClickItem(fields, reporttest::fieldItem(fields, QStringLiteral("CLA"), QStringLiteral("GRA")));
    const ReportTemplate afterInsert = d.document()->reportTemplate();
    ASSERT_EQ(afterInsert.dataBands[0].detail.objects.size(), 3u);
    const ReportObject& gra = afterInsert.dataBands[0].detail.objects[2];
    EXPECT_EQ(gra.text, QStringLiteral("[CLA.\"GRA\"]"));
    EXPECT_DOUBLE_EQ(gra.x, 151);
    EXPECT_DOUBLE_EQ(gra.width, 39);
    ASSERT_EQ(afterInsert.dataBands[0].header.objects.size(), 2u);
    EXPECT_EQ(afterInsert.dataBands[0].header.objects[1].text, QStringLiteral("Gra"));

    // The class name in 12 point bold, through the properties.
    view->setSelection({{detail, 1}});
    d.findChild<QDoubleSpinBox*>(QStringLiteral("eDimensione"))->setValue(12);
    d.findChild<QCheckBox*>(QStringLiteral("cGrassetto"))->setChecked(true);
    const ReportObject* styled = ReportDesignEdit::object(d.document()->reportTemplate(), {detail, 1});
    EXPECT_DOUBLE_EQ(styled->fontSize, 12);
    EXPECT_TRUE(styled->bold);

    // The XML page follows the drawing.
    const QString xml = d.findChild<QPlainTextEdit*>(QStringLiteral("editSource"))->toPlainText();
    EXPECT_TRUE(xml.contains(QStringLiteral("<text x=\"40\" y=\"0\" width=\"110\" height=\"5\" size=\"12\" bold=\"true\">[CLA.&quot;DEN&quot;]</text>"))
                || xml.contains(QStringLiteral("<text x=\"40\" y=\"0\" width=\"110\" height=\"5\" size=\"12\" bold=\"true\">[CLA.\"DEN\"]</text>")))
        << xml.toStdString();

    // Undo takes the bold away, redo brings it back.
    QUndoStack* undo = d.document()->undoStack();
    undo->undo();
    EXPECT_FALSE(ReportDesignEdit::object(d.document()->reportTemplate(), {detail, 1})->bold);
    EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("cGrassetto"))->isChecked());
    undo->redo();
    EXPECT_TRUE(ReportDesignEdit::object(d.document()->reportTemplate(), {detail, 1})->bold);

    // The preview lays out what the drawing shows.
    const ReportDocument doc = ReportLayout::run(d.document()->reportTemplate(), data);
    QStringList rows;
    for (const ReportItem& item : doc.pages[0].items)
        if (item.kind == ReportItem::Kind::Text && doc.bands[size_t(item.band)].kind == ReportBandKind::Detail)
            rows << QStringLiteral("%1@%2:%3").arg(item.rect.left()).arg(item.rect.width()).arg(item.text);
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"10@20:A1", "50@110:Classe 1", "161@39:1"}));
    const ReportItem* first = nullptr;
    const ReportItem* second = nullptr;
    for (const ReportItem& item : doc.pages[0].items) {
        if (item.text == QStringLiteral("Classe 1"))
            first = &item;
        if (item.text == QStringLiteral("Classe 2"))
            second = &item;
    }
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(doc.textStyles[size_t(second->style)].size, 12);
    EXPECT_TRUE(doc.textStyles[size_t(second->style)].bold);
    EXPECT_NEAR(second->rect.top() - first->rect.top(), 7, 1e-9); // the taller rows

    // Undo everything: the file's text again.
    while (undo->canUndo())
        undo->undo();
    EXPECT_EQ(d.sourceText().toUtf8(), QByteArray(kSmall));
}

TEST_F(ReportDesignerTest, SelectionNudgeCopyPasteAndDelete)
{
    ReportDesignerDialog d(path, ui);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ReportDesignView* view = d.view();
    view->setZoom(2);
    const ReportBandRef detail{ReportBandKind::Detail, 0};
    auto objects = [&] { return d.document()->reportTemplate().dataBands[0].detail.objects; };

    // Click one, Shift+click the other: both selected. A rubber band over
    // the rows selects both as well.
    click(view, view->sceneRect({detail, 0}).center());
    click(view, view->sceneRect({detail, 1}).center(), Qt::ShiftModifier);
    EXPECT_EQ(view->selection().size(), 2u);
    click(view, QPointF(5, 5)); // the margin: nothing
    EXPECT_TRUE(view->selection().empty());
    const QPointF o = view->bandOrigin(detail);
    drag(view, o + QPointF(-3, 1), o + QPointF(95, 3));
    EXPECT_EQ(view->selection().size(), 2u);

    // Arrow keys: 1 mm, with Shift 0.1 mm.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(objects()[0].x, 1);
    EXPECT_DOUBLE_EQ(objects()[0].y, 0.1);
    EXPECT_DOUBLE_EQ(objects()[1].x, 31);

    // Ctrl+C, Ctrl+V: copies in the band, a little lower; Delete removes them.
    view->setSelection({{detail, 1}});
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(objects()[2].text, objects()[1].text);
    EXPECT_DOUBLE_EQ(objects()[2].y, objects()[1].y + 2);
    EXPECT_EQ(view->selection().size(), 1u);
    EXPECT_EQ(view->selection().front().index, 2);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(objects().size(), 2u);

    // Ctrl+Z and Ctrl+Y through the designer's actions.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 3u);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 2u);
}

TEST_F(ReportDesignerTest, XmlPageAndDrawingStayInStep)
{
    ReportDesignerDialog d(path, ui);
    auto* editor = d.findChild<QPlainTextEdit*>(QStringLiteral("editSource"));
    d.showXml();
    QString text = editor->toPlainText();
    text.replace(QStringLiteral("width=\"60\""), QStringLiteral("width=\"70\""));
    editor->setPlainText(text);
    d.showDrawing(); // leaving the page takes the text
    EXPECT_DOUBLE_EQ(d.document()->reportTemplate().dataBands[0].detail.objects[1].width, 70);

    // A text that does not read: the drawing keeps the last good template
    // and says why; the text stays, and is what "Salva" writes.
    d.showXml();
    editor->setPlainText(text + QStringLiteral("<oops"));
    EXPECT_FALSE(d.check());
    EXPECT_TRUE(d.message().contains(QStringLiteral("XML non valido"))) << d.message().toStdString();
    EXPECT_EQ(d.findChild<QTabWidget*>(QStringLiteral("tabPagine"))->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(d.view()->reportTemplate().dataBands[0].detail.objects[1].width, 70);
    EXPECT_TRUE(d.save());
    EXPECT_EQ(reporttest::readFile(path), (text + QStringLiteral("<oops")).toUtf8());

    // A reference to an unknown field typed in the properties is refused
    // and nothing changes.
    d.setSourceText(QString::fromUtf8(kSmall));
    d.view()->setSelection({{{ReportBandKind::Detail, 0}, 0}});
    auto* textBox = d.findChild<QLineEdit*>(QStringLiteral("eTesto"));
    textBox->setText(QStringLiteral("[CLA.\"NOME\"]"));
    Q_EMIT textBox->editingFinished();
    EXPECT_TRUE(d.message().contains(QStringLiteral("campo sconosciuto CLA.\"NOME\""))) << d.message().toStdString();
    EXPECT_EQ(d.document()->reportTemplate().dataBands[0].detail.objects[0].text, QStringLiteral("[CLA.\"SIDI\"]"));
    EXPECT_FALSE(d.document()->isModified());
    EXPECT_EQ(textBox->text(), QStringLiteral("[CLA.\"NOME\"]"));
}

TEST_F(ReportDesignerTest, RefusedFileOpensOnTheXmlPageWithTheReason)
{
    const QByteArray bad = "<report><title height=\"10\"><text x=\"0\" y=\"0\" width=\"10\" height=\"5\">[ISC.\"NAS\"]</text></title></report>\n";
    reporttest::writeFile(path, bad);
    ReportDesignerDialog d(path, ui);
    EXPECT_FALSE(d.document()->isValid());
    EXPECT_EQ(d.findChild<QTabWidget*>(QStringLiteral("tabPagine"))->currentIndex(), 1);
    EXPECT_TRUE(d.message().contains(QStringLiteral("ISC.\"NAS\""))) << d.message().toStdString();
    EXPECT_EQ(d.findChild<QPlainTextEdit*>(QStringLiteral("editSource"))->toPlainText().toUtf8(), bad);
}

// Closing, or starting a new template, with unsaved drawing changes asks
// Sì / No / Annulla; a new template's "Sì" asks for its name.
TEST_F(ReportDesignerTest, UnsavedDrawingChangesAskBeforeTheyAreLeft)
{
    const QByteArray onDisk(kSmall);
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
        reporttest::writeFile(path, onDisk);
        ScopedResponder responder;
        responder.answer(c.answer);
        ReportDesignerDialog d(path, ui);
        d.show();
        d.view()->setSelection({{{ReportBandKind::Title, -1}, 0}});
        d.view()->nudge({0, 2});
        d.reject();
        ASSERT_EQ(responder.boxes().size(), 1);
        EXPECT_EQ(responder.last().flags, 35);
        EXPECT_EQ(d.isVisible(), !c.closed);
        EXPECT_EQ(reporttest::readFile(path) == onDisk, !c.saved);
        if (c.saved) {
            EXPECT_DOUBLE_EQ(ReportTemplateReader::readFile(path).title.objects[0].y, 2);
        }
    }

    // "Nuovo modello" after a change: "Annulla" keeps the template; a new
    // template closed with "Sì" asks for a name and is written there.
    ScopedResponder responder;
    ReportDesignerDialog d(path, ui);
    d.view()->setSelection({{{ReportBandKind::Title, -1}, 0}});
    d.view()->nudge({0, 1});
    responder.answer(QMessageBox::Cancel);
    EXPECT_FALSE(d.startNew(QStringLiteral("ISC")));
    EXPECT_EQ(d.document()->reportTemplate().dataBands[0].dataset, QStringLiteral("CLA"));
    responder.answer(QMessageBox::No);
    EXPECT_TRUE(d.startNew(QStringLiteral("ISC")));
    EXPECT_EQ(d.document()->reportTemplate().dataBands[0].dataset, QStringLiteral("ISC"));
    EXPECT_TRUE(d.filePath().isEmpty());
    d.insertField(QStringLiteral("[ISC.\"COGN\"]"));
    const QString fresh = dir.filePath(QStringLiteral("Telefoni"));
    responder.answer(QMessageBox::Yes);
    responder.pickPath(fresh);
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(responder.calls().last().kind, MsgCall::SaveFile);
    EXPECT_EQ(QFileInfo(responder.calls().last().dir).absolutePath(), dir.path());
    const ReportTemplate saved = ReportTemplateReader::readFile(fresh + QStringLiteral(".fqr"));
    EXPECT_EQ(saved.name, QStringLiteral("Telefoni"));
    EXPECT_EQ(saved.title.objects[0].text, QStringLiteral("Telefoni"));
    EXPECT_EQ(saved.dataBands[0].detail.objects[0].text, QStringLiteral("[ISC.\"COGN\"]"));
    EXPECT_EQ(d.filePath(), QFileInfo(fresh + QStringLiteral(".fqr")).absoluteFilePath());
}
