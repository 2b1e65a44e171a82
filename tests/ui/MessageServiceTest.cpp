/*
 * Exercises the message service two ways: through a ScopedResponder, which catches Msg calls,
 * replays scripted answers and records each call, and through the real Qt boxes and file dialogs
 * when no responder is installed. Responders nest, so the innermost one gets the calls while it
 * lives and the outer one gets them again once it is gone. The tests that show real widgets need a
 * running QApplication and a null Msg::responder(), so they must not run while a ScopedResponder
 * is alive.
 */
#include "ui/MessageService.h"
#include "ui/ScopedResponder.h"

#include "ui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(MessageService, ScriptedAnswersAndRecords)
{
    ScopedResponder r;
    // Answers are queued in order: the first question gets Yes, the next gets No, and any later
    // question falls back to No.
    r.answerYes().answer(QMessageBox::No);

    Msg::plain("Fatto.");                                  // OK box: takes no answer
    // An error box returns Ok without taking from the queue, which is why the Yes is still waiting
    // for the next ask.
    EXPECT_EQ(Msg::box("Errore", "Folva: Prova", MsgFlags::Error), QMessageBox::Ok);
    EXPECT_TRUE(Msg::ask("Procedo?", "Folva: Prova"));
    EXPECT_FALSE(Msg::ask("Cancello?", "Folva: Prova", MsgFlags::WarningYesNo));
    EXPECT_FALSE(Msg::ask("Ancora?", "Folva: Prova"));     // queue empty: the default "No"

    // All five calls are logged, including the plain box and the error box that took no scripted
    // answer.
    ASSERT_EQ(r.calls().size(), 5);
    // The plain box was given no title and is logged with "Folva QZ".
    EXPECT_EQ(r.calls()[0].title, "Folva QZ");
    EXPECT_EQ(r.calls()[0].flags, 0);
    // The default question and the WarningYesNo question are logged with different flag values, 36
    // and 52, while the plain box logs 0.
    EXPECT_EQ(r.calls()[2].flags, 36);
    EXPECT_EQ(r.calls()[3].flags, 52);
    EXPECT_EQ(r.calls()[3].text, "Cancello?");
}

TEST(MessageService, FileDialogsAndNesting)
{
    ScopedResponder outer;
    {
        // The inner responder takes every call until it is destroyed.
        ScopedResponder inner;
        inner.pickPath("/tmp/a.xlsx");
        EXPECT_EQ(Msg::saveFile("Esporta", "Excel (*.xlsx)", "/tmp"), "/tmp/a.xlsx");
        // With no path queued, openFile gets an empty string, and the call is still logged.
        EXPECT_EQ(Msg::openFile("Apri"), "");
        ASSERT_EQ(inner.calls().size(), 2);
        EXPECT_EQ(inner.calls()[0].kind, MsgCall::SaveFile);
        EXPECT_EQ(inner.calls()[0].filter, "Excel (*.xlsx)");
    }
    // The inner responder has gone, so this call reaches the outer one, whose count of 1 shows
    // that none of the inner calls reached it.
    Msg::plain("dopo");
    EXPECT_EQ(outer.calls().size(), 1);
}

TEST(MessageService, LineBreakMarker)
{
    // The two-character sequence "\n\r" marks a line break and becomes a single "\n".
    EXPECT_EQ(Msg::displayText("Riga uno\n\rRiga due"), "Riga uno\nRiga due");
}

// The real boxes, answered by Enter: a question before deleting or
// overwriting answers "No", any other question "Sì".
TEST(MessageService, EnterAnswersNoToAQuestionBeforeALoss)
{
    // No responder may be installed here, so the real modal QMessageBox opens and blocks inside
    // c.ask().
    ASSERT_EQ(Msg::responder(), nullptr);
    const struct {
        const char* what;
        std::function<bool()> ask;
        const char* defaultCaption;
        bool enterAnswers;
    } cases[] = {
        {"delete", [] { return Msg::askDestructive(QStringLiteral("Eliminare?"), QStringLiteral("t")); }, "No", false},
        {"overwrite, warning",
         [] { return Msg::askDestructive(QStringLiteral("Sovrascrivere?"), QStringLiteral("t"), MsgFlags::WarningYesNo); },
         "No", false},
        {"other question", [] { return Msg::ask(QStringLiteral("Riprovare?"), QStringLiteral("t")); }, "Sì", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString focused;
        // A zero-delay timer fires inside the modal box's event loop. It records the default
        // button's caption and presses Return, which activates that button.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            if (box->defaultButton())
                focused = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // askDestructive makes "No" the default, so Enter yields false, while a plain ask defaults
        // to "Sì" and yields true.
        EXPECT_EQ(c.ask(), c.enterAnswers);
        EXPECT_EQ(focused, QString::fromUtf8(c.defaultCaption));
    }
}

// Qt's own file dialog shows its columns in Italian whatever the process
// locale: folders as "Cartella", sizes in KB/MB, dates day first.
TEST(MessageService, FileDialogColumnsAreItalian)
{
    // A default-constructed QLocale copies the current default so it can be restored at the end.
    const QLocale previous;
    // An English default locale shows that the Italian columns do not follow the process locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cartella")));
    QFile big(dir.filePath(QStringLiteral("grande.dat")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Three mebibytes of data make the size column read "3,0 MB", with a decimal comma.
    big.write(QByteArray(3 * 1024 * 1024, 'x'));
    big.close();

    for (const FileDialog::Kind kind : {FileDialog::Kind::Open, FileDialog::Kind::Save}) {
        std::unique_ptr<QFileDialog> dialog(FileDialog::create(kind, nullptr, QStringLiteral("Apri"), dir.path()));
        // The dialog must be Qt's own so that its child tree view named "treeView" exists to be
        // read.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->show();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        QAbstractItemModel* model = view->model();
        // The file system model fills in asynchronously, so the test waits up to 5000 ms for the
        // folder and the file to appear.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000));
        QMap<QString, QStringList> rows;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << model->index(r, c, view->rootIndex()).data().toString();
            // Rows are keyed by name in column 0, so no sort order is assumed. Column 1 holds the
            // size, 2 the type and 3 the date.
            rows.insert(cells.first(), cells);
        }
        EXPECT_EQ(rows[QStringLiteral("cartella")].value(2), QStringLiteral("Cartella"));
        EXPECT_EQ(rows[QStringLiteral("grande.dat")].value(1), QStringLiteral("3,0 MB"));
        const QDateTime modified = QFileInfo(big).lastModified();
        EXPECT_EQ(rows[QStringLiteral("grande.dat")].value(3), modified.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        dialog->reject();
    }
    QLocale::setDefault(previous);
}
