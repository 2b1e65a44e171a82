#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The export of the union's national database: one member per row, 22
// columns counted from 0, and the rules by which a row becomes the values of
// a member record. Everything here is a pure function of its arguments.
namespace NationalFile {

inline constexpr int kColumns = 22;

enum Column : int {
    Tipologia = 0,
    CodiceFiscale = 1,
    Cognome = 2,
    Nome = 3,
    DataNascita = 4,
    Settore = 5,
    Provincia = 6,
    DataIscrizione = 7,
    NumeroIscrizione = 8,
    Ufficio = 9,
    Materia = 10,
    Qualifica = 11,
    EntePagante = 12,
    Pagante = 13,
    ComuneResidenza = 14,
    ProvinciaResidenza = 15,
    Indirizzo = 16,
    Civico = 17,
    Cap = 18,
    Telefono = 19,
    Cellulare = 20,
    Email = 21,
};

// The label of a column as the tab's note gives it ("C.F.", "Cognome", ...).
QString columnLabel(int column);
// The four lines of the tab's note on the expected layout.
QStringList noteLines();

// -- tax codes ---------------------------------------------------------------------

// A tax-code cell as it is matched and stored: trimmed, upper case.
QString taxCode(const QString& cell);
// 16 letters and digits, or 11 digits (the code of a body or a provisional one).
bool isPlausibleTaxCode(const QString& code);

// -- the rules -------------------------------------------------------------------------

struct DateCell {
    enum Kind { Empty, Date, Unreadable } kind = Empty;
    QDate date;
};
// The trimmed cell as YYYY-MM-DD or dd/mm/yyyy; any other text is unreadable.
DateCell readDate(const QString& cell);

// "DOC..." gives "TI"; "TEMP..." or "SUPP..." gives "TD"; otherwise nothing.
// Case-sensitive.
std::optional<QString> role(const QString& qualification);
// The trimmed cell "Sì" gives "SI", "No" gives "NO"; otherwise nothing.
std::optional<QString> payment(const QString& cell);
// The day of birth of a personal (16-character) code, its omocodia letters
// read as digits: above 40 gives "F", otherwise "M"; nothing when the two
// characters are no digits.
std::optional<QString> sex(const QString& taxCodeCell);
// For a member whose grade is not "INFANZIA": the qualification containing
// "EL" (any case) gives "PRIMARIA", then "EQ" gives "SECONDARIA I GRADO",
// then "SUP" without a "SUPPL" beginning (exact case) gives "SECONDARIA II
// GRADO"; each later match overrides an earlier one. Otherwise nothing.
std::optional<QString> grade(const QString& qualification, const QString& currentGrade);
// The trimmed street, a blank and the trimmed number, cut to 80 characters.
QString address(const QString& street, const QString& number);

// -- a row as member values ---------------------------------------------------------------

enum class Use { Import, Update };

struct RowValues {
    // Member columns and their values, in the order of the file's columns;
    // a null QVariant stores NULL. On update only the columns whose rule
    // applies are present.
    QList<std::pair<QString, QVariant>> fields;
    // Memo lines about cells that were not taken (dates not read).
    QStringList notes;
    // A memo line when the row cannot be taken at all (a value too long for
    // its column); empty otherwise.
    QString rejection;

    QVariant value(const QString& field) const;
    bool has(const QString& field) const;
};

// `row` is a data row of the preview (at least kColumns cells), `rowNumber`
// its number there (from 1), `currentGrade` the member's grade (update).
RowValues rowValues(const QStringList& row, int rowNumber, Use use, const QString& currentGrade = {});

// The memo line of a row whose tax code is not plausible.
QString implausibleCodeLine(int rowNumber, const QString& cell);

} // namespace NationalFile
