/*
 * Tests generating and clearing a member's web credentials from the card. Generating asks a Yes/No
 * question through the responder. On Yes it writes eight-digit values to USN and PSW and stamps
 * MODDATA2. Values already held by another member are drawn again, using digits from a random
 * source the test injects. Clearing asks first and sets both columns to NULL. With no member
 * loaded, both buttons only show a warning.
 */
#include "MemberCardFixture.h"

#include "members/WebCredentials.h"

#include <QMessageBox>

#include <deque>

namespace {

class MemberCardCredentialsTest : public MemberCardFixture {};

// Returns true only for exactly eight characters, each of which QChar::isDigit accepts.
bool eightDigits(const QString& s)
{
    if (s.size() != 8)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

TEST_F(MemberCardCredentialsTest, GenerateAsksThenSavesEightDigitValues)
{
    login();
    go(8);
    // With No queued, the click must leave USN NULL and show only the question.
    responder->answerNo();
    card().bGeneraCredenziali->click();
    EXPECT_EQ(storedText(8, QStringLiteral("USN")), QStringLiteral("<NULL>"));
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Generare nuove credenziali per FERRARI CHIARA ?\n\r\n\r"
                                                     "N.B. Eventuali credenziali già inserite verranno sovrascritte."));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: conferma inserimento nuove credenziali"));
    EXPECT_EQ(responder->last().flags, 36);

    responder->answerYes();
    card().bGeneraCredenziali->click();
    const QString usn = storedText(8, QStringLiteral("USN"));
    const QString psw = storedText(8, QStringLiteral("PSW"));
    EXPECT_TRUE(eightDigits(usn)) << usn.toStdString();
    // The user name begins with this member's id, 8.
    EXPECT_TRUE(usn.startsWith(QLatin1Char('8')));
    EXPECT_TRUE(eightDigits(psw)) << psw.toStdString();
    EXPECT_EQ(stored(8, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    // shown masked on the card
    EXPECT_EQ(card().edit(QStringLiteral("PSW"))->text(), psw);
    // The password is in the card's edit but masked.
    EXPECT_EQ(card().edit(QStringLiteral("PSW"))->echoMode(), QLineEdit::Password);
}

TEST_F(MemberCardCredentialsTest, ValuesUsedByAnotherMemberAreDrawnAgain)
{
    login();
    // user name of member 1: "1" + 7 digits; "11020304" and password "88776655" belong to member 11
    std::deque<int> digits;
    for (const char* part : {"1020304", "5555555", "88776655", "12121212"})
        for (const char* p = part; *p; ++p)
            digits.push_back(*p - '0');
    card().credentials()->setRandomSource([&](int n) {
        // Each digit is requested with n = 10, so values fall in 0..9.
        EXPECT_EQ(n, 10);
        const int d = digits.front();
        digits.pop_front();
        return d;
    });
    go(1);
    responder->answerYes();
    card().bGeneraCredenziali->click();
    // An empty deque proves exactly those four draws were made, with no extra retries.
    EXPECT_TRUE(digits.empty());
    EXPECT_EQ(storedText(1, QStringLiteral("USN")), QStringLiteral("15555555"));
    EXPECT_EQ(storedText(1, QStringLiteral("PSW")), QStringLiteral("12121212"));
    EXPECT_EQ(responder->boxes().size(), 1);

    // a member's own values do not count as used
    for (const char* part : {"0482913", "73920155"})
        for (const char* p = part; *p; ++p)
            digits.push_back(*p - '0');
    // Member 1 is given the very values the next draws produce. Being its own, they are kept
    // without a redraw, which the empty deque then confirms.
    module->FQ(QStringLiteral("UPDATE ISC SET USN = '10482913', PSW = '73920155' WHERE ID = 1"));
    responder->answerYes();
    card().bGeneraCredenziali->click();
    EXPECT_TRUE(digits.empty());
    EXPECT_EQ(storedText(1, QStringLiteral("USN")), QStringLiteral("10482913"));
}

TEST_F(MemberCardCredentialsTest, ClearAsksWithTheWarningAndEmptiesBoth)
{
    login();
    go(4);
    responder->answerYes();
    card().bCancellaCredenziali->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Cancellare le credenziali di D'ANGELO NICCOLÒ ?"));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().title, QStringLiteral("Folva: conferma modifiche"));
    EXPECT_EQ(responder->last().flags, 52);
    EXPECT_EQ(storedText(4, QStringLiteral("USN")), QStringLiteral("<NULL>"));
    EXPECT_EQ(storedText(4, QStringLiteral("PSW")), QStringLiteral("<NULL>"));

    // Member 13 has no surname, so the question falls back to the generic wording checked below.
    go(13);   // no surname
    responder->answerNo();
    card().bCancellaCredenziali->click();
    EXPECT_EQ(responder->last().text, QStringLiteral("Cancellare le credenziali di iscritto selezionato ?"));
}

TEST_F(MemberCardCredentialsTest, NoMemberLoaded)
{
    login();
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // A filter on negative ids hides every row, leaving no member current for either button.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() < 0; });
    isc().setFiltered(true);
    card().bGeneraCredenziali->click();
    card().bCancellaCredenziali->click();
    EXPECT_EQ(responder->boxTexts(),
              (QStringList{QStringLiteral("Impossibile generare le credenziali: gli iscritti non sono ancora stati inseriti."),
                           QStringLiteral("Impossibile cancellare le credenziali: gli iscritti non sono ancora stati inseriti.")}));
    EXPECT_EQ(responder->last().flags, 0);
}

} // namespace
