/*
 * Checks the UiRoutines text helpers: e-mail syntax checking and the box that reports it,
 * ampersand removal, delimited splitting, the fixed Italian date check beside ValueFormat, and
 * bounded random integers. A ScopedResponder catches the message output, so no real box appears.
 */
#include "data/ValueFormat.h"
#include "ui/ScopedResponder.h"
#include "ui/TextRoutines.h"

#include <gtest/gtest.h>

using namespace UiRoutines;

TEST(IsValidEmail, Rules)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"mario.rossi@example.it", true},
        {"a1.b2@abc.de", true},
        {"a+b_c-d@ex-ample.it", true},
        {"a@bc.de", true},          // domain of exactly five, two after the dot
        {"a@b.cd", false},          // domain of four
        {"a@bcde.f", false},        // one character after the first dot
        {"a@b.c.d", true},          // only the first dot counts
        {"a@exampleit", false},     // no dot after "@"
        {"a.b@exampleit", false},
        {".a@example.it", false},
        {"@example.it", false},
        {"a..b@example.it", false},
        {"a@@example.it", false},
        {"a.@example.it", false},
        {"a b@example.it", false},
        {"m\xc3\xa0rio@example.it", false}, // accented letter
        {"a@exa@mple.it", false},           // second "@"
        {"a@.example.it", true},            // domain starting with a dot is not checked
        {"a@example.it.", true},            // nor one ending with a dot
        {"aexample.it", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(VerifyMail, ShowsPlainBoxWithOutcome)
{
    ScopedResponder r;
    // verifyMailMessage returns the check's result and shows a plain box with the default title
    // whether the address passes or fails.
    EXPECT_TRUE(verifyMailMessage("mario.rossi@example.it"));
    // The domain "it" has no dot, so the address fails.
    EXPECT_FALSE(verifyMailMessage("mario.rossi@it"));
    ASSERT_EQ(r.calls().size(), 2);
    EXPECT_EQ(r.calls()[0].text, QString::fromUtf8("L'indirizzo e-mail è formalmente corretto."));
    EXPECT_EQ(r.calls()[1].text, QString::fromUtf8("L'indirizzo e-mail non è corretto."));
    for (const MsgCall& c : r.calls()) {
        EXPECT_EQ(c.flags, 0);
        EXPECT_EQ(c.title, QString("Folva QZ"));
    }
}

TEST(RemoveAmpersand, FirstOnly)
{
    // A doubled "&&" becomes one '&', and only the first single '&' is removed, so "R&o&ma"
    // becomes "Ro&ma".
    EXPECT_EQ(RemoveAmpersand("&Roma"), "Roma");
    EXPECT_EQ(RemoveAmpersand("A&&B"), "A&B");
    EXPECT_EQ(RemoveAmpersand("R&o&ma"), "Ro&ma");
    EXPECT_EQ(RemoveAmpersand("Roma"), "Roma");
    EXPECT_EQ(RemoveAmpersand(""), "");
}

TEST(ParseDelimited, Pieces)
{
    const QString s = QString::fromUtf8("§");
    const struct {
        QString text;
        QString delimiter;
        QStringList lines;
    } cases[] = {
        {"uno" + s + "due", s, {"uno", "due"}},
        {"uno" + s + s + "due", s, {"uno", "", "due"}},
        {"", s, {""}},
        {"uno" + s, s, {"uno", ""}},
        {s, s, {"", ""}},
        {"a<br>b<br>c", "<br>", {"a", "b", "c"}},
        {"a<BR>b", "<br>", {"a<BR>b"}},
        {"a" + s + "b", "", {"a" + s + "b"}},
    };
    // Empty pieces are kept, empty text gives one empty piece, matching is case-sensitive, and an
    // empty delimiter leaves the text whole.
    for (const auto& c : cases) {
        // The list starts non-empty to show that ParseDelimited replaces its contents rather than
        // appending.
        QStringList lines{"old content"};
        ParseDelimited(lines, c.text, c.delimiter);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
}

TEST(IsDate, FixedItalianFormat)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"29/02/2024", true}, {"31/02/2024", false}, {"29/02/2023", false},
        {"", false},          {"1/2/2024", true},    {" 05/06/2024 ", true},
        {"32/01/2024", false}, {"01/13/2024", false}, {"00/01/2024", false},
        {"01/01/24", false},  {"2024-01-01", false}, {"01.01.2024", false},
        {"01/01/2024x", false}, {"aa/bb/cccc", false},
    };
    // One- or two-digit day and month and surrounding spaces are accepted, and the day must exist
    // in that month and year. So 29/02/2024 passes and 29/02/2023 fails, while two-digit years and
    // other separators are rejected.
    for (const auto& c : cases)
        EXPECT_EQ(IsDate(c.text), c.valid) << c.text;

    // The day always comes first, so "5/6/2024" is 5 June, and formatting pads day and month back
    // to two digits.
    EXPECT_EQ(ValueFormat::parseDate("5/6/2024"), QDate(2024, 6, 5)); // day first, always
    EXPECT_EQ(ValueFormat::date(QDate(2024, 6, 5)), "05/06/2024");
}

TEST(GetRandomInt, StaysInRange)
{
    // A bound of zero, a negative bound or a bound of 1 gives 0; otherwise the result lies in [0,
    // n).
    EXPECT_EQ(GetRandomInt(0), 0);
    EXPECT_EQ(GetRandomInt(-5), 0);
    EXPECT_EQ(GetRandomInt(1), 0);
    bool seen[3] = {false, false, false};
    // With 1000 draws, the chance of missing one of the three values is about 3 × (2/3)^1000, far
    // too small to matter.
    for (int i = 0; i < 1000; ++i) {
        const int v = GetRandomInt(3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}
