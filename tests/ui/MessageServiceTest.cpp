#include "ui/MessageService.h"
#include "ui/ScopedResponder.h"

#include <QMessageBox>
#include <gtest/gtest.h>

TEST(MessageService, ScriptedAnswersAndRecords)
{
    ScopedResponder r;
    r.answerYes().answer(QMessageBox::No);

    Msg::plain("Fatto.");                                  // OK box: takes no answer
    EXPECT_EQ(Msg::box("Errore", "Folva: Prova", MsgFlags::Error), QMessageBox::Ok);
    EXPECT_TRUE(Msg::ask("Procedo?", "Folva: Prova"));
    EXPECT_FALSE(Msg::ask("Cancello?", "Folva: Prova", MsgFlags::WarningYesNo));
    EXPECT_FALSE(Msg::ask("Ancora?", "Folva: Prova"));     // queue empty: the default "No"

    ASSERT_EQ(r.calls().size(), 5);
    EXPECT_EQ(r.calls()[0].title, "Folva QZ");
    EXPECT_EQ(r.calls()[0].flags, 0);
    EXPECT_EQ(r.calls()[2].flags, 36);
    EXPECT_EQ(r.calls()[3].flags, 52);
    EXPECT_EQ(r.calls()[3].text, "Cancello?");
}

TEST(MessageService, FileDialogsAndNesting)
{
    ScopedResponder outer;
    {
        ScopedResponder inner;
        inner.pickPath("/tmp/a.xlsx");
        EXPECT_EQ(Msg::saveFile("Esporta", "Excel (*.xlsx)", "/tmp"), "/tmp/a.xlsx");
        EXPECT_EQ(Msg::openFile("Apri"), "");
        ASSERT_EQ(inner.calls().size(), 2);
        EXPECT_EQ(inner.calls()[0].kind, MsgCall::SaveFile);
        EXPECT_EQ(inner.calls()[0].filter, "Excel (*.xlsx)");
    }
    Msg::plain("dopo");
    EXPECT_EQ(outer.calls().size(), 1);
}

TEST(MessageService, LineBreakMarker)
{
    EXPECT_EQ(Msg::displayText("Riga uno\n\rRiga due"), "Riga uno\nRiga due");
}
