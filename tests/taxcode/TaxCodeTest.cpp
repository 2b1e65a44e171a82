/*
 * Tests the pure tax-code functions: the surname and name parts, the check character, computing a
 * full code from a card, validating a code, decoding one back to sex, birth date and cadastral
 * code, and mapping omocodia variants to their base code. None of these tests touch a database.
 * Decoding takes the current year as an argument, so century tests give the same result on any
 * day. Several tests build a body and append its checkCharacter, so that only the field under test
 * can make a code invalid.
 */
#include "taxcode/TaxCode.h"

#include "data/Errors.h"

#include <gtest/gtest.h>

using namespace taxcode;

namespace {

struct NamePart {
    const char* text;
    const char* code;
};

TEST(TaxCodeTest, SurnameCode)
{
    // Consonants come first, then vowels, padded with X to three letters: AIELLO gives L, L then
    // A, and RE gives R, E, X. Accents are stripped, case is folded and non-letters are dropped,
    // and with no letter at all the result is empty.
    const NamePart cases[] = {
        {"ROSSI", "RSS"},   {"Rossi", "RSS"},     {"MORETTI", "MRT"}, {"RE", "REX"},
        {"EL", "LEX"},      {"AI", "AIX"},        {"D", "DXX"},       {"O", "OXX"},
        {"RE ", "REX"},     {"DE LUCA", "DLC"},   {"D'ANGELO", "DNG"}, {"FORLÌ", "FRL"},
        {"forlì", "FRL"},   {"ÀÈÉÌÒÙ", "AEE"},    {"AIELLO", "LLA"},  {"   ", ""},
        {"'-.", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(surnameCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

TEST(TaxCodeTest, NameCode)
{
    // With four or more consonants the first, third and fourth are used, so FRANCESCO (F R N C S
    // C) gives FNC and NICCOLÒ (N C C L) gives NCL. With three or fewer, consonants, then vowels,
    // then X are taken in order: MATTEO gives MTT and UGO gives GUO.
    const NamePart cases[] = {
        {"MARIO", "MRA"},        {"ANNA", "NNA"},         {"FRANCESCO", "FNC"},
        {"GIANFRANCO", "GFR"},   {"MARIA GRAZIA", "MGR"}, {"EVA", "VEA"},
        {"UGO", "GUO"},          {"AL", "LAX"},           {"A", "AXX"},
        {"NICCOLÒ", "NCL"},      {"Niccolò", "NCL"},      {"NICCOLO'", "NCL"},
        {"MATTEO", "MTT"},       {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

TEST(TaxCodeTest, StripAccentsKeepsCaseAndOtherCharacters)
{
    // Only letters lose their marks; case, apostrophe, hyphen and blanks pass through.
    EXPECT_EQ(stripAccents(QString::fromUtf8("Forlì-Cesena D'Àlò ç")),
              QStringLiteral("Forli-Cesena D'Alo c"));
}

// The check character worked out by hand for the first code:
// odd positions R S R 8 A 1 5 1 count 8+12+8+19+1+0+13+0 = 61, even positions
// S M A 0 0 H 0 count 18+12+0+0+0+7+0 = 37; 98 mod 26 = 20 -> 'U'.
// With the omocodia letter M in position 15 the odd sum gains 18: 116 mod 26
// = 12 -> 'M'.
TEST(TaxCodeTest, CheckCharacter)
{
    EXPECT_EQ(checkCharacter(u"RSSMRA80A01H501"), QChar(u'U'));
    EXPECT_EQ(checkCharacter(u"RSSMRA80A01H50M"), QChar(u'M'));
    // A body one character short, or one in lower case, yields a null QChar.
    EXPECT_TRUE(checkCharacter(u"RSSMRA80A01H50").isNull());
    EXPECT_TRUE(checkCharacter(u"rssmra80a01h501").isNull());
}

struct ComputeCase {
    const char* surname;
    const char* name;
    char sex;
    QDate birth;
    const char* cadastral;
    const char* code;
};

TEST(TaxCodeTest, ComputeCodes)
{
    // Women's days are raised by 40, so 5 January 1990 gives 45. The cadastral code is upper-cased
    // (h501), and only the last two digits of the year are kept (2030 gives 30).
    const ComputeCase cases[] = {
        {"ROSSI", "MARIO", 'M', {1980, 1, 1}, "H501", "RSRLWX43Y41X667P"},
        {"Rossi", "Mario", 'M', {1980, 1, 1}, "h501", "RSRLWX43Y41X667P"},
        {"MORETTI", "MATTEO", 'M', {1925, 4, 9}, "F205", "MRTMTT25D09F205Z"},
        {"BIANCHI", "ANNA", 'F', {1990, 1, 5}, "F205", "BNDTZU59L47Q995M"},
        {"DE LUCA", "MARIA GRAZIA", 'F', {1975, 3, 12}, "F839", "DLCMGR75C52F839W"},
        {"D'ANGELO", "GIANFRANCO", 'M', {1960, 11, 23}, "A662", "DNGGFR60S23A662D"},
        {"FORLÌ", "NICCOLÒ", 'M', {2001, 7, 31}, "D704", "FRLNCL01L31D704X"},
        {"FO", "AL", 'M', {1999, 12, 5}, "H501", "FOXLAX99T05H501I"},
        {"LI", "EVA", 'F', {2000, 2, 29}, "L219", "LIXVEA00B69L219D"},
        {"PRESTI", "UGO", 'F', {2030, 10, 1}, "Z404", "PRSGUO30R41Z404A"},
    };
    for (const auto& c : cases) {
        const TaxCodeInput input{QString::fromUtf8(c.surname), QString::fromUtf8(c.name),
                                 QChar(c.sex), c.birth, QString::fromUtf8(c.cadastral)};
        const QString code = computeTaxCode(input);
        EXPECT_EQ(code, QString::fromUtf8(c.code)) << c.surname << " " << c.name;
        // Each computed code must also pass the validator, so compute and validate agree on the
        // check character.
        EXPECT_TRUE(isValidTaxCode(code)) << c.code;
    }
}

TEST(TaxCodeTest, ComputeRefusesIncompleteData)
{
    const TaxCodeInput good{"ROSSI", "MARIO", u'M', QDate(1980, 1, 1), "H501"};
    struct Bad {
        TaxCodeInput input;
        const char* title;
    };
    const auto with = [&](auto change) { TaxCodeInput i = good; change(i); return i; };
    // Blank, empty or lower-case fields and a null sex or date are missing data. A surname without
    // letters, or a cadastral code that is too short or has a letter in a digit place, is a
    // compute error.
    const Bad cases[] = {
        {with([](TaxCodeInput& i) { i.surname = "  "; }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.name.clear(); }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.sex = u'm'; }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.sex = QChar(); }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.birthDate = QDate(); }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.cadastralCode.clear(); }), kMissingDataTitle},
        {with([](TaxCodeInput& i) { i.surname = "'"; }), kComputeErrorTitle},
        {with([](TaxCodeInput& i) { i.cadastralCode = "H50"; }), kComputeErrorTitle},
        {with([](TaxCodeInput& i) { i.cadastralCode = "H50M"; }), kComputeErrorTitle},
    };
    for (const auto& c : cases) {
        try {
            computeTaxCode(c.input);
            ADD_FAILURE() << "no error for " << c.input.surname.toStdString() << "/"
                          << c.input.cadastralCode.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.title(), QString::fromUtf8(c.title));
        }
    }
}

TEST(TaxCodeTest, Validity)
{
    struct Case {
        const char* code;
        bool valid;
    };
    // Surrounding blanks and tabs are trimmed, but an inner blank, a wrong length or any
    // lower-case letter makes the code invalid. The check character is taken over the code as
    // written, so an omocodia letter paired with the plain code's check fails.
    const Case cases[] = {
        {"RSRLWX43Y41X667P", true},
        {"  RSRLWX43Y41X667P\t", true},
        {"RSWBES95Q49Q37QY", true},   // omocodia, one letter
        {"RSSMRAULALMHRLMD", true},   // omocodia, all seven digits
        {"BNCNNA90A45F20RE", true},
        {"RSSMRA80A01H501A", false},  // wrong check character
        {"RSFHZK71H26F08NI", false},  // omocodia letter but the plain code's check
        {"rssmra80a01h501u", false},
        {"RSSMRA80a01H501U", false},
        {"RSSMRA80A01H50mM", false},  // omocodia letter in lower case
        {"RSSMRA80A01H501", false},
        {"RSRLWX43Y41X667PX", false},
        {"RSSMRA80A01 H501U", false},
        {"RSSMRA80F01H501?", false},  // F is no month letter
        {"RSSMRA80AW1H501?", false},  // W is no omocodia letter
        {"", false},
    };
    for (const auto& c : cases) {
        QString code = QString::fromUtf8(c.code);
        // Put the right check character where the case leaves it open, so that
        // only the fault under test can make the code invalid.
        if (code.endsWith(u'?')) {
            code.chop(1);
            code.append(checkCharacter(code));
        }
        EXPECT_EQ(isValidTaxCode(code), c.valid) << c.code;
    }
}

TEST(TaxCodeTest, DayRangeAfterOmocodiaMapping)
{
    const auto withDay = [](const QString& day) {
        const QString body = QStringLiteral("RSSMRA80A") + day + QStringLiteral("H501");
        return body + checkCharacter(body);
    };
    // After omocodia letters are mapped back, 0M reads as 01, QM as 41 and RM as 51, all in range.
    // LL reads as 00 and fails, and 32 to 40 are refused because male days end at 31 and female
    // days start at 41.
    for (const char* day : {"01", "31", "41", "71", "0M", "QM", "RM"})
        EXPECT_TRUE(isValidTaxCode(withDay(day))) << day;
    for (const char* day : {"00", "32", "40", "72", "LL", "99"})
        EXPECT_FALSE(isValidTaxCode(withDay(day))) << day;
}

TEST(TaxCodeTest, Decode)
{
    struct Case {
        const char* code;
        int currentYear;
        char sex;
        QDate birth;
        const char* cadastral;
    };
    // A two-digit year becomes 20yy unless that lies past the current year, and 19yy then: 25
    // gives 2025 in 2026 but 1925 in 2024, and 30 gives 2030 only once the current year is 2030.
    const Case cases[] = {
        {"RSRLWX43Y41X667P", 2026, 'M', {1980, 1, 1}, "H501"},
        {"BNDTZU59L47Q995M", 2026, 'F', {1990, 1, 5}, "F205"},
        {"MRTMTT25D09F205Z", 2026, 'M', {2025, 4, 9}, "F205"},
        {"MRTMTT25D09F205Z", 2024, 'M', {1925, 4, 9}, "F205"},
        {"RSWBES95Q49Q37QY", 2026, 'M', {1980, 1, 1}, "H501"},
        {"RSSMRAULALMHRLMD", 2026, 'M', {1980, 1, 1}, "H501"},
        {"BNCNNA90A45FNLRE", 2026, 'F', {1990, 1, 5}, "F205"},
        {"PRSGUO30R41Z404A", 2026, 'F', {1930, 10, 1}, "Z404"},
        {"PRSGUO30R41Z404A", 2030, 'F', {2030, 10, 1}, "Z404"},
        {" FRLNCL01L31D704X ", 2026, 'M', {2001, 7, 31}, "D704"},
    };
    for (const auto& c : cases) {
        // Cadastral digits written as omocodia letters come back as digits (FNLR gives F205), and
        // outer blanks are ignored.
        const auto decoded = decodeTaxCode(QString::fromUtf8(c.code), c.currentYear);
        ASSERT_TRUE(decoded.has_value()) << c.code;
        EXPECT_EQ(decoded->sex, QChar(c.sex)) << c.code;
        EXPECT_EQ(decoded->birthDate, c.birth) << c.code << " in " << c.currentYear;
        EXPECT_EQ(decoded->cadastralCode, QString::fromUtf8(c.cadastral)) << c.code;
    }
}

TEST(TaxCodeTest, DecodeRefusesInvalidCodesAndDates)
{
    const auto code = [](const char* body) {
        const QString b = QString::fromUtf8(body);
        return b + checkCharacter(b);
    };
    EXPECT_FALSE(decodeTaxCode("RSSMRA80A01H501A", 2026));
    EXPECT_FALSE(decodeTaxCode("rssmra80a01h501u", 2026));
    // These codes get a matching check character, so only the impossible date is refused.
    EXPECT_FALSE(decodeTaxCode(code("RSSMRA80B31H501"), 2026));  // 31 February
    EXPECT_FALSE(decodeTaxCode(code("RSSMRA80D31H501"), 2026));  // 31 April

    // 29 February: 2000 and 2024 are leap years, 2001 and 1900 are not.
    EXPECT_TRUE(decodeTaxCode("LIXVEA00B69L219D", 2026));
    EXPECT_TRUE(decodeTaxCode(code("LIXVEA24B69L219"), 2026));
    EXPECT_FALSE(decodeTaxCode(code("LIXVEA01B69L219"), 2026));
    // In 1999 year 00 resolves to 1900, which is no leap year, so 29 February is refused while 28
    // February 1900 decodes.
    EXPECT_FALSE(decodeTaxCode("LIXVEA00B69L219D", 1999));
    EXPECT_TRUE(decodeTaxCode(code("LIXVEA00B68L219"), 1999));  // 28/02/1900
}

TEST(TaxCodeTest, ComputedCodeDecodesBack)
{
    const TaxCodeInput input{"LI", "EVA", u'F', QDate(2000, 2, 29), "L219"};
    // A round trip through a woman's raised day on a leap day.
    const auto decoded = decodeTaxCode(computeTaxCode(input), 2026);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sex, QChar(u'F'));
    EXPECT_EQ(decoded->birthDate, input.birthDate);
    EXPECT_EQ(decoded->cadastralCode, input.cadastralCode);
}

TEST(TaxCodeTest, HomocodeVariants)
{
    EXPECT_TRUE(isHomocodeVariant("RSRLWX43Y41X667P", "RSWBES95Q49Q37QY"));
    EXPECT_TRUE(isHomocodeVariant("RSSMRA80A01H5LMX", "RSSMRAULALMHRLMD"));
    // A code counts as its own variant, but two empty strings do not, nor does a variant whose
    // check character was left as the plain code's.
    EXPECT_TRUE(isHomocodeVariant("RSRLWX43Y41X667P", "RSRLWX43Y41X667P"));
    EXPECT_FALSE(isHomocodeVariant("RSRLWX43Y41X667P", "BNDTZU59L47Q995M"));
    EXPECT_FALSE(isHomocodeVariant("RSRLWX43Y41X667P", "RSFHZK71H26F08NI"));  // bad check
    EXPECT_FALSE(isHomocodeVariant("", ""));

    // baseTaxCode maps each omocodia letter back to its digit, and the check character changes
    // with it: H50M with M becomes H501 with U. It trims blanks and returns an empty string for an
    // invalid code.
    EXPECT_EQ(baseTaxCode("RSSMRAULALMHRLMD"), QStringLiteral("RSRLWX43Y41X667P"));
    EXPECT_EQ(baseTaxCode("BNCNNA90A45F20RE"), QStringLiteral("BNDTZU59L47Q995M"));
    EXPECT_EQ(baseTaxCode(" RSRLWX43Y41X667P"), QStringLiteral("RSRLWX43Y41X667P"));
    EXPECT_TRUE(baseTaxCode("RSFHZK71H26F08NI").isEmpty());
}

} // namespace
