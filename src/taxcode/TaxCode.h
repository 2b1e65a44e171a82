#pragma once
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// The Italian tax code (codice fiscale): computing it from a person's data,
// checking its form and check character, and reading the data back from it.
// Everything here is a pure function of its arguments.
namespace taxcode {

struct TaxCodeInput {
    QString surname;
    QString name;
    QChar sex;              // 'M' or 'F'
    QDate birthDate;
    QString cadastralCode;  // CODCOM of the birth municipality, e.g. "H501"
};

struct DecodedTaxCode {
    QChar sex;              // 'M' or 'F'
    QDate birthDate;
    QString cadastralCode;  // with the omocodia letters turned back into digits
};

// Texts of the failures of computeTaxCode.
inline constexpr auto kMissingDataTitle = "FOLVA TRESK: verifica dati obbligatori";
inline constexpr auto kMissingDataText =
    "Compila tutti i dati obbligatori:\n\rcognome, nome, sesso, data e comune di nascita.";
inline constexpr auto kComputeErrorTitle = "FOLVA TRESK: verifica del codice fiscale";
inline constexpr auto kComputeErrorText =
    "Errore nel calcolo del codice fiscale,\n\rControlla i dati obbligatori inseriti.";

// The 16-character code, always upper case.
// Throws AppError(kMissingDataText, kMissingDataTitle) when surname, name or
// cadastral code are blank, the sex is not exactly 'M' or 'F' or the birth
// date is not a valid date; throws AppError(kComputeErrorText,
// kComputeErrorTitle) when surname or name hold no letter at all or the
// cadastral code is not a letter followed by three digits.
QString computeTaxCode(const TaxCodeInput& input);

// Form check: after trimming, 16 characters; upper-case letters in positions
// 1-6, 9, 12 and 16; in positions 7, 8, 10, 11, 13, 14 and 15 a digit or its
// omocodia letter (L M N P Q R S T U V for 0..9); a month letter in position
// 9; a day of 1-31 (men) or 41-71 (women); and the right check character.
// Lower-case letters are not accepted.
bool isValidTaxCode(const QString& code);

// Check character of the first 15 characters of a code; a null QChar when
// the text is not 15 characters out of 0-9 and upper-case A-Z.
QChar checkCharacter(QStringView first15);

// Sex, birth date and cadastral code of a valid code. The two year digits
// give 20yy unless that is later than currentYear, then 19yy. Nothing when
// the code is not valid or its date does not exist (31 February, 29 February
// of a common year).
std::optional<DecodedTaxCode> decodeTaxCode(const QString& code, int currentYear);
inline std::optional<DecodedTaxCode> decodeTaxCode(const QString& code)
{
    return decodeTaxCode(code, QDate::currentDate().year());
}

// The code with its omocodia letters turned back into digits and its check
// character recomputed; empty when the code is not valid.
QString baseTaxCode(const QString& code);

// True when both codes are valid and stand for the same person's code, one
// (or both) possibly carrying omocodia letters. Equal valid codes are
// variants of each other.
bool isHomocodeVariant(const QString& a, const QString& b);

// Three-letter codes of surname and first name. Accents are removed, only
// the letters A-Z are kept (blanks, apostrophes and any other character are
// dropped), case is ignored; the result is upper case. Empty when the text
// has no letter.
QString surnameCode(QString surname);
QString nameCode(QString name);

// The text with its diacritical marks removed (À -> A, ç -> c); case and
// every other character are left as they are.
QString stripAccents(QString text);

} // namespace taxcode
