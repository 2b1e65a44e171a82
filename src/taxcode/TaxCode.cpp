/*
 * Builds the 16-character code. The 15-character body is the surname code, the name code, two year
 * digits, a month letter, the day (plus 40 for women) and the cadastral code; checkCharacter is
 * then appended. Validation, decoding and omocodia comparison all go through baseBody, which first
 * checks a code and then maps the omocodia letters in its digit positions back to digits.
 */
#include "taxcode/TaxCode.h"

#include "data/Errors.h"

#include <array>

namespace taxcode {
namespace {

constexpr QStringView kMonthLetters = u"ABCDEHLMPRST";
constexpr QStringView kHomocodeLetters = u"LMNPQRSTUV";
constexpr QStringView kVowels = u"AEIOU";

// Indexes (0-based) of the characters that hold digits, or their omocodia
// letters: year, day and the three digits of the cadastral code.
constexpr std::array<int, 7> kDigitPositions = {6, 7, 9, 10, 12, 13, 14};
// Indexes that always hold a letter.
constexpr std::array<int, 9> kLetterPositions = {0, 1, 2, 3, 4, 5, 8, 11, 15};

// Values of the characters in odd positions (1st, 3rd, ... 15th), for 0-9
// and A-Z alike: '0' and 'A' count 1, '1' and 'B' count 0, and so on.
constexpr std::array<int, 26> kOddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                            21, 2,  4,  18, 20, 11, 3,  6,  8,
                                            12, 14, 16, 10, 22, 25, 24, 23};

bool isUpperAscii(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigitAscii(QChar c) { return c >= u'0' && c <= u'9'; }

// A digit position's character as a digit: the digit itself or the digit its
// omocodia letter stands for; -1 for anything else.
int digitValue(QChar c)
{
    if (isDigitAscii(c))
        return c.unicode() - u'0';
    // A letter absent from kHomocodeLetters gives indexOf's -1. So 'L' gives 0, 'V' gives 9 and
    // 'A' gives -1.
    return int(kHomocodeLetters.indexOf(c));
}

// Upper-case letters A-Z of a name, accents removed, everything else dropped.
QString lettersOf(const QString& text)
{
    // Accents are stripped before upper-casing, so "è" becomes "E". Apostrophes, blanks and digits
    // are then dropped: "D'Amico" gives "DAMICO".
    const QString upper = stripAccents(text).toUpper();
    QString letters;
    letters.reserve(upper.size());
    for (QChar c : upper) {
        if (isUpperAscii(c))
            letters.append(c);
    }
    return letters;
}

void splitLetters(const QString& letters, QString& consonants, QString& vowels)
{
    for (QChar c : letters)
        (kVowels.contains(c) ? vowels : consonants).append(c);
}

QString padded(QString code)
{
    // Keeps at most three letters and pads short codes with 'X', so "LI" becomes "LIX".
    code.truncate(3);
    while (code.size() < 3)
        code.append(u'X');
    return code;
}

bool isCadastralCode(const QString& code)
{
    return code.size() == 4 && isUpperAscii(code[0]) && isDigitAscii(code[1])
        && isDigitAscii(code[2]) && isDigitAscii(code[3]);
}

// The first 15 characters of a valid code with omocodia letters turned back
// into digits; empty when the code is not valid.
QString baseBody(const QString& code)
{
    if (!isValidTaxCode(code))
        return {};
    // isValidTaxCode judged the trimmed text, so the code is trimmed here as well to keep the
    // indexes aligned. Validity guarantees that every digit position maps to 0-9.
    QString body = code.trimmed().left(15);
    for (int p : kDigitPositions)
        body[p] = QChar(u'0' + digitValue(body[p]));
    return body;
}

} // namespace

QString stripAccents(QString text)
{
    // Decomposition (form D) splits an accented letter into its base letter plus a combining mark.
    // The marks are skipped, and the remaining text is recomposed to form C.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            result.append(c);
        }
    }
    return result.normalized(QString::NormalizationForm_C);
}

QString surnameCode(QString surname)
{
    const QString letters = lettersOf(surname);
    if (letters.isEmpty())
        return {};
    QString consonants, vowels;
    // Consonants come first, then vowels, each in their order of appearance. "ROSSI" gives "RSS";
    // "FO" gives "FOX".
    splitLetters(letters, consonants, vowels);
    return padded(consonants + vowels);
}

QString nameCode(QString name)
{
    const QString letters = lettersOf(name);
    if (letters.isEmpty())
        return {};
    QString consonants, vowels;
    splitLetters(letters, consonants, vowels);
    // With four or more consonants, the 1st, 3rd and 4th are used. "GIANFRANCO" has consonants G N
    // F R N C, so its code is "GFR". "MARIO" has only M and R, so it falls back to "MRA".
    if (consonants.size() >= 4)
        return QString(consonants[0]) + consonants[2] + consonants[3];
    return padded(consonants + vowels);
}

QChar checkCharacter(QStringView first15)
{
    if (first15.size() != 15)
        return {};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = first15[i];
        int index;
        if (isDigitAscii(c))
            index = c.unicode() - u'0';
        else if (isUpperAscii(c))
            index = c.unicode() - u'A';
        else
            return {};
        // Positions are counted from 1: index 0 is the first, odd position.
        sum += (i % 2 == 0) ? kOddValues[index] : index;
    }
    return QChar(u'A' + sum % 26);
}

QString computeTaxCode(const TaxCodeInput& input)
{
    // The cadastral code is trimmed and upper-cased before checking, so "h501 " is accepted as
    // "H501".
    const QString cadastral = input.cadastralCode.trimmed().toUpper();
    if (input.surname.trimmed().isEmpty() || input.name.trimmed().isEmpty()
        || (input.sex != u'M' && input.sex != u'F') || !input.birthDate.isValid()
        || cadastral.isEmpty())
        throw AppError(QString::fromUtf8(kMissingDataText), QString::fromUtf8(kMissingDataTitle));

    const QString surname = surnameCode(input.surname);
    const QString name = nameCode(input.name);
    if (surname.isEmpty() || name.isEmpty() || !isCadastralCode(cadastral))
        throw AppError(QString::fromUtf8(kComputeErrorText), QString::fromUtf8(kComputeErrorTitle));

    const QDate& date = input.birthDate;
    // Adding 100 before the second modulo keeps the result in 0-99 even for a negative year. 1985
    // gives 85; 2003 gives 3, which is written as "03".
    const int year = ((date.year() % 100) + 100) % 100;
    // A woman born on the 5th gets 45. The validity check accepts 41-71 for this reason.
    const int day = date.day() + (input.sex == u'F' ? 40 : 0);
    const QString body = surname + name + QStringLiteral("%1").arg(year, 2, 10, QLatin1Char('0'))
        + kMonthLetters[date.month() - 1] + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))
        + cadastral;
    // Every body character is A-Z or a digit at this point, so checkCharacter cannot return a null
    // QChar here.
    return body + checkCharacter(body);
}

bool isValidTaxCode(const QString& code)
{
    const QString text = code.trimmed();
    if (text.size() != 16)
        return false;
    for (int p : kLetterPositions) {
        if (!isUpperAscii(text[p]))
            return false;
    }
    for (int p : kDigitPositions) {
        if (digitValue(text[p]) < 0)
            return false;
    }
    if (!kMonthLetters.contains(text[8]))
        return false;
    // Omocodia letters are read as digits, so "4M" gives 41. Days 0 and 32-40 fail the check.
    const int day = digitValue(text[9]) * 10 + digitValue(text[10]);
    if (!((day >= 1 && day <= 31) || (day >= 41 && day <= 71)))
        return false;
    // The check character is computed over the letters actually present, omocodia letters
    // included.
    return checkCharacter(QStringView(text).left(15)) == text[15];
}

std::optional<DecodedTaxCode> decodeTaxCode(const QString& code, int currentYear)
{
    const QString body = baseBody(code);
    if (body.isEmpty())
        return std::nullopt;

    const int twoDigits = body.mid(6, 2).toInt();
    // With currentYear 2024, "85" first gives 2085, which is later, so 1985; "10" gives 2010.
    int year = 2000 + twoDigits;
    if (year > currentYear)
        year = 1900 + twoDigits;
    const int month = int(kMonthLetters.indexOf(body[8])) + 1;
    int day = body.mid(9, 2).toInt();
    const QChar sex = day > 40 ? u'F' : u'M';
    if (day > 40)
        day -= 40;

    // QDate rejects days such as 31 February, which otherwise passed the 1-31 range check.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return DecodedTaxCode{sex, date, body.mid(11, 4)};
}

QString baseTaxCode(const QString& code)
{
    const QString body = baseBody(code);
    if (body.isEmpty())
        return {};
    // The check character is recomputed because omocodia letters weigh differently from the digits
    // they replace.
    return body + checkCharacter(body);
}

bool isHomocodeVariant(const QString& a, const QString& b)
{
    const QString baseA = baseBody(a);
    // An invalid a fails at once. Two equal valid codes have equal bases.
    return !baseA.isEmpty() && baseA == baseBody(b);
}

} // namespace taxcode
