/*
 * Unit-tests the card's pure rules, with no database or window. It covers the grade derived from a
 * qualification in its single and bulk forms, the web user name and password, and the distinct
 * sorted value lists of the menus. The credential functions take a random source: a callable given
 * a bound n that returns a digit. The tests script that source to get fixed digits.
 */
#include "members/MemberCardActions.h"
#include "members/ValueMenus.h"
#include "members/WebCredentials.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <deque>

namespace {

// One row of expectations: the qualification, the grade already held, the single form's result,
// and the bulk form's result. When no rule matches, the bulk form returns the grade already held;
// for example INFANZIA stays INFANZIA.
struct GradeCase {
    const char* qualifica;
    const char* grado;
    const char* single;   // nullptr: no rule applies
    const char* bulk;
};

TEST(MemberCardGradeRules, SingleAndBulkForms)
{
    const GradeCase cases[] = {
        {"docente sc. el.", "", "PRIMARIA", "PRIMARIA"},
        {"DOCENTE SCUOLA ELEMENTARE", "INFANZIA", nullptr, "INFANZIA"},
        {"DOCENTE SCUOLA ELEMENTARE", "PRIMARIA", "PRIMARIA", "PRIMARIA"},
        {"ELEMENTARE EQUIPARATA", "INFANZIA", "SECONDARIA I GRADO", "SECONDARIA I GRADO"},
        // "EL" and "SUP": first match in the single form, last in the bulk one
        {"DOC. ELEM. SUPER.", "", "PRIMARIA", "SECONDARIA II GRADO"},
        {"DOCENTE SCUOLA MEDIA EQUIPARATA", "PRIMARIA", "SECONDARIA I GRADO", "SECONDARIA I GRADO"},
        {"DOCENTE ISTITUTO SUPERIORE", "", "SECONDARIA II GRADO", "SECONDARIA II GRADO"},
        // "SUPPL" at the start keeps the grade in the bulk form only, and only in capitals
        {"SUPPLENTE ISTITUTO SUPERIORE", "PRIMARIA", "SECONDARIA II GRADO", "PRIMARIA"},
        {"suppl. istituto superiore", "PRIMARIA", "SECONDARIA II GRADO", "SECONDARIA II GRADO"},
        {"COLLABORATORE SCOLASTICO", "", nullptr, ""},
        {"DOCENTE SCUOLA INFANZIA", "INFANZIA", nullptr, "INFANZIA"},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(std::string(c.qualifica) + " / " + c.grado);
        const auto single = GradeRules::single(QString::fromUtf8(c.qualifica), QString::fromUtf8(c.grado));
        if (c.single) {
            ASSERT_TRUE(single.has_value());
            EXPECT_EQ(*single, QString::fromUtf8(c.single));
        } else {
            EXPECT_FALSE(single.has_value());
        }
        EXPECT_EQ(GradeRules::bulk(QString::fromUtf8(c.qualifica), QString::fromUtf8(c.grado)),
                  QString::fromUtf8(c.bulk));
    }
}

TEST(MemberCardCredentials, UserNameIsTheKeyFollowedByRandomDigitsUpToEight)
{
    // A source that returns 7 for every bound of 10 makes the padding visible. Key 13 becomes 13
    // followed by six 7s, key 8 becomes 8 and seven 7s, and keys of eight or more digits are cut
    // to their first eight.
    const auto sevens = [](int n) { return n == 10 ? 7 : 0; };
    const struct {
        qint64 key;
        const char* expected;
    } cases[] = {
        {13, "13777777"}, {8, "87777777"}, {1234567, "12345677"}, {12345678, "12345678"}, {1234567890, "12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(WebCredentials::drawUserName(c.key, sevens), QString::fromUtf8(c.expected));
    }
}

TEST(MemberCardCredentials, PasswordIsEightDigitsLeadingZerosIncluded)
{
    // Scripted digits that start with zeros, to show that leading zeros are kept in the text.
    std::deque<int> digits{0, 0, 4, 2, 0, 9, 1, 0};
    const auto script = [&](int n) {
        // Each draw must ask for a bound of 10.
        EXPECT_EQ(n, 10);
        const int d = digits.front();
        digits.pop_front();
        return d;
    };
    EXPECT_EQ(WebCredentials::drawPassword(script), QStringLiteral("00420910"));
    // the real source gives eight digits every time
    for (int i = 0; i < 200; ++i) {
        // With the system generator, 200 passwords are each checked to be exactly eight digit
        // characters.
        const QString p = WebCredentials::drawPassword(WebCredentials::RandomSource(
            [](int n) { return int(QRandomGenerator::system()->bounded(n)); }));
        ASSERT_EQ(p.size(), 8);
        for (QChar ch : p)
            ASSERT_TRUE(ch.isDigit());
    }
}

TEST(MemberCardMenus, DistinctValuesTrimmedSortedWithoutRegardToCase)
{
    const QStringList in{QStringLiteral(" tavrenna "), QStringLiteral("MONTEVALLE"), QStringLiteral("TAVRENNA"),
                         QStringLiteral(""), QStringLiteral("   "), QStringLiteral("Rocca & Monte"),
                         QStringLiteral("montevalle")};
    // Worked through: " tavrenna " is trimmed and kept over TAVRENNA, and MONTEVALLE over
    // montevalle, so the first spelling met wins. Blank entries are dropped, and the rest are
    // ordered without regard to case.
    EXPECT_EQ(ValueMenus::distinctSorted(in),
              (QStringList{QStringLiteral("MONTEVALLE"), QStringLiteral("Rocca & Monte"), QStringLiteral("tavrenna")}));
    // An empty input gives an empty list.
    EXPECT_TRUE(ValueMenus::distinctSorted({}).isEmpty());
}

} // namespace
