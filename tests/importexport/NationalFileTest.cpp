// The rules by which a row of the national export becomes member values.
#include "support/TextPrinting.h"
#include "importexport/NationalFile.h"

#include <gtest/gtest.h>

using namespace NationalFile;

namespace {

// Converts a UTF-8 literal to a QString, so accented test values such as "Sì" and "Città" keep
// their characters.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A full row of the national file; `set` changes columns of it.
QStringList nationalRow(const QList<std::pair<int, QString>>& set = {})
{
    // One value for each of the 22 national columns, in column order. Several cells have spaces
    // around them, so the expected values below also show the trimming.
    QStringList row{"DOC",           "RSSMRA70P55H501X", "Rossi",          "Maria",        "1970-09-15", "SCUOLA",
                    "QZ",            "2019-09-01",       "000123",         "IC TAVRENNA 1", "A022",      "DOCENTE SCUOLA ELEMENTARE",
                    "TESORO",        s("Sì"),            s("  Città  "),   " QZ ",         " Via Roma ", " 5 ",
                    " 99100 ",       " 0999123456 ",     " 3331234567 ",   " maria@example.org "};
    // Each pair is a column index and the value that replaces that cell of the full row.
    for (const auto& [c, v] : set)
        row[c] = v;
    return row;
}

// readDate trims the cell and accepts YYYY-MM-DD with a two-digit month and day, or D/M/YYYY with
// one or two digits for day and month. Anything else, including a real date with a time after it,
// is Unreadable, and blank text is Empty.
TEST(NationalRules, DatesInTwoFormsAndNothingElse)
{
    struct Case {
        const char* cell;
        DateCell::Kind kind;
        QDate date;
    };
    // The leap-year cases show that the calendar is checked: 2000-02-29 exists, while 1900-02-29
    // and 31/02/2020 do not.
    const Case cases[] = {
        {"1970-09-15", DateCell::Date, QDate(1970, 9, 15)},
        {" 15/09/1970 ", DateCell::Date, QDate(1970, 9, 15)},
        {"5/9/1970", DateCell::Date, QDate(1970, 9, 5)},
        {"", DateCell::Empty, {}},
        {"   ", DateCell::Empty, {}},
        {"1970-02-30", DateCell::Unreadable, {}},
        {"1970-09-15 10:00:00", DateCell::Unreadable, {}},
        {"2000-02-29", DateCell::Date, QDate(2000, 2, 29)},
        {"1900-02-29", DateCell::Unreadable, {}},
        {"1970-00-15", DateCell::Unreadable, {}},
        {"1970-09-00", DateCell::Unreadable, {}},
        {"197O-09-15", DateCell::Unreadable, {}},
        {"+970-09-15", DateCell::Unreadable, {}},
        {"1970-9-15", DateCell::Unreadable, {}},
        {"1970/09/15", DateCell::Unreadable, {}},
        {"15.09.1970", DateCell::Unreadable, {}},
        {"31/02/2020", DateCell::Unreadable, {}},
        {"ieri", DateCell::Unreadable, {}},
    };
    // Both the kind and the date are compared, so a case that is not Date must also come back with
    // a null date.
    for (const Case& c : cases) {
        const DateCell d = readDate(QString::fromUtf8(c.cell));
        EXPECT_EQ(d.kind, c.kind) << c.cell;
        EXPECT_EQ(d.date, c.date) << c.cell;
    }
}

// Each rule returns an empty optional when it does not apply. A row then leaves the column empty
// on import and out of the written fields on update.
TEST(NationalRules, RolePaymentSexGradeAndAddress)
{
    const std::optional<QString> none;
    struct RoleCase {
        const char* q;
        std::optional<QString> role;
    };
    // The role rule matches the qualification exactly as written: lower case or a leading space
    // gives no role.
    for (const RoleCase& c : {RoleCase{"DOCENTE", QStringLiteral("TI")}, RoleCase{"SUPPLENTE", QStringLiteral("TD")},
                              RoleCase{"TEMPORANEO", QStringLiteral("TD")}, RoleCase{"docente", none},
                              RoleCase{"COLLABORATORE SCOLASTICO", none}, RoleCase{" DOCENTE", none}})
        EXPECT_EQ(role(QString::fromUtf8(c.q)), c.role) << c.q;

    struct PayCase {
        const char* cell;
        std::optional<QString> pay;
    };
    // The payment cell is trimmed and must read "Sì" or "No"; plain "SI" and "NO" match no rule.
    for (const PayCase& c : {PayCase{"Sì", QStringLiteral("SI")}, PayCase{" No ", QStringLiteral("NO")},
                             PayCase{"SI", none}, PayCase{"si", none}, PayCase{"NO", none}, PayCase{"", none}})
        EXPECT_EQ(payment(QString::fromUtf8(c.cell)), c.pay) << c.cell;

    struct SexCase {
        const char* code;
        std::optional<QString> sex;
    };
    // The sex comes from the two day characters of the trimmed, upper-cased code, with letters
    // mapped to digits: 55, 45 and 57 give F, while 40, 15 and 24 give M. A letter with no digit
    // value, a digit where a letter belongs, or a code that is too short gives no sex.
    for (const SexCase& c : {SexCase{"RSSMRA70P55H501X", QStringLiteral("F")}, SexCase{"RSSMRA70P40H501X", QStringLiteral("M")},
                             SexCase{"RSSMRA70P45H501X", QStringLiteral("F")}, SexCase{" rssmra70p15h501x ", QStringLiteral("M")},
                             SexCase{"RSSMRA70PRTH501X", QStringLiteral("F")},   // omocodia: R=5, T=7 -> 57
                             SexCase{"RSSMRA70PNQH501X", QStringLiteral("M")},   // N=2, Q=4 -> 24
                             SexCase{"RSSMRA70PXXH501X", none}, SexCase{"RSSMRA70PA1H501X", none},
                             SexCase{"01234567890", none}, SexCase{"", none}})
        EXPECT_EQ(sex(QString::fromUtf8(c.code)), c.sex) << c.code;

    struct GradeCase {
        const char* q;
        const char* current;
        std::optional<QString> grade;
    };
    // Grades are matched on the qualification regardless of letter case. A member whose current
    // grade is INFANZIA gets no new grade, and any other current grade is replaced.
    for (const GradeCase& c :
         {GradeCase{"DOCENTE SCUOLA ELEMENTARE", "", QStringLiteral("PRIMARIA")},
          GradeCase{"docente scuola media equiparata", "PRIMARIA", QStringLiteral("SECONDARIA I GRADO")},
          GradeCase{"DOCENTE ISTITUTO SUPERIORE", "", QStringLiteral("SECONDARIA II GRADO")},
          GradeCase{"SUPPLENTE SCUOLA ELEMENTARE", "", QStringLiteral("PRIMARIA")},
          GradeCase{"supplente istituto superiore", "", QStringLiteral("SECONDARIA II GRADO")},
          GradeCase{"DOCENTE SCUOLA ELEMENTARE", "INFANZIA", none},
          GradeCase{"COLLABORATORE SCOLASTICO", "PRIMARIA", none}})
        EXPECT_EQ(grade(QString::fromUtf8(c.q), QString::fromUtf8(c.current)), c.grade) << c.q << " / " << c.current;

    // Street and number are trimmed and joined with one space; when the number is empty, no
    // trailing space is added.
    EXPECT_EQ(address(QStringLiteral(" Via Roma "), QStringLiteral(" 5 ")), QStringLiteral("Via Roma 5"));
    EXPECT_EQ(address(QStringLiteral("Via Roma"), QString()), QStringLiteral("Via Roma"));
    // 79 characters, a space and "12" make 82 characters, which are cut to the column's 80.
    EXPECT_EQ(address(QString(79, QLatin1Char('x')), QStringLiteral("12")).size(), 80);
}

// taxCode trims and upper-cases the text. A plausible code is either 16 letters and digits or 11
// digits; any other length or character fails.
TEST(NationalRules, TaxCodesAreTrimmedUpperCaseAndMustBePlausible)
{
    EXPECT_EQ(taxCode(QStringLiteral("  rssmra70p55h501x ")), QStringLiteral("RSSMRA70P55H501X"));
    struct Case {
        const char* code;
        bool plausible;
    };
    for (const Case& c : {Case{"RSSMRA70P55H501X", true}, Case{"01234567890", true}, Case{"0123456789A", false},
                          Case{"RSSMRA70P55H501", false}, Case{"RSSMRA70P55H501X1", false}, Case{"RSSMRA70P55H5-1X", false},
                          Case{"", false}})
        EXPECT_EQ(isPlausibleTaxCode(QString::fromUtf8(c.code)), c.plausible) << c.code;
}

// On import, every target column gets an entry in a fixed order, each holding its converted value,
// including columns whose rule gave nothing.
TEST(NationalRows, ImportTakesEveryColumnOfTheTable)
{
    // The number 7 is the file row named in any note or rejection message.
    const RowValues v = rowValues(nationalRow(), 7, Use::Import);
    EXPECT_TRUE(v.rejection.isEmpty()) << v.rejection.toStdString();
    EXPECT_TRUE(v.notes.isEmpty());
    // Names and the town are trimmed and upper-cased. The address, e-mail, phone numbers and CAP
    // are only trimmed, and the dates become QDate values.
    const QList<std::pair<const char*, QVariant>> expected{
        {"CF", "RSSMRA70P55H501X"}, {"COGN", "ROSSI"}, {"NOME", "MARIA"}, {"NDATA", QDate(1970, 9, 15)},
        {"ISCDATA", QDate(2019, 9, 1)}, {"NUM", "000123"}, {"UFF", "IC TAVRENNA 1"}, {"MAT", "A022"},
        {"QUALIFICA", "DOCENTE SCUOLA ELEMENTARE"}, {"RUOLO", "TI"}, {"ENTE", "TESORO"}, {"PAGANTE", "SI"},
        {"RCOM", s("CITTÀ")}, {"RPROV", "QZ"}, {"IND", "Via Roma 5"}, {"CAP", "99100"}, {"TEL", "0999123456"},
        {"CELL", "3331234567"}, {"EMAIL", "maria@example.org"}};
    ASSERT_EQ(v.fields.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(v.fields[i].first, QLatin1String(expected[i].first));
        EXPECT_EQ(v.fields[i].second, expected[i].second) << expected[i].first;
    }
    // Sex and grade are not computed on import.
    EXPECT_FALSE(v.has(QStringLiteral("SESSO")));
    EXPECT_FALSE(v.has(QStringLiteral("GRADO")));

    // Rules that do not apply leave the column empty; an unreadable date
    // leaves it empty with a note; RPROV takes two characters.
    const RowValues w = rowValues(nationalRow({{DataNascita, "15.09.1970"}, {Qualifica, "COLLABORATORE"},
                                               {Pagante, "SI"}, {ProvinciaResidenza, "Quarzo"}, {Cap, ""}}),
                                  7, Use::Import);
    // An unreadable date keeps its column in the list with a null value, so the import stores NULL
    // there.
    EXPECT_TRUE(w.has(QStringLiteral("NDATA")));
    EXPECT_TRUE(w.value(QStringLiteral("NDATA")).isNull());
    EXPECT_TRUE(w.value(QStringLiteral("RUOLO")).isNull());
    EXPECT_TRUE(w.value(QStringLiteral("PAGANTE")).isNull());
    EXPECT_TRUE(w.value(QStringLiteral("CAP")).isNull());
    // The province is trimmed and cut to its first two characters, without changing their case.
    EXPECT_EQ(w.value(QStringLiteral("RPROV")), QStringLiteral("Qu"));
    // The column number in the message is the column's index in the row, with the label taken from
    // the national file.
    EXPECT_EQ(w.notes, QStringList{s("! Riga 7, colonna 4 (Data nascita): \"15.09.1970\" non è una data (AAAA-MM-GG o "
                                     "GG/MM/AAAA); campo lasciato vuoto.")});
}

// An update writes only the columns the update changes, and a column whose rule gives nothing is
// left out completely. An unreadable date is left out too, with a note saying the field stays as
// it was.
TEST(NationalRows, UpdateTakesOnlyWhatItsRulesGive)
{
    // The row number is 3, and the current grade is PRIMARIA.
    const RowValues v = rowValues(nationalRow({{DataIscrizione, "ieri"}, {Qualifica, "COLLABORATORE"}, {Pagante, "SI"}}),
                                  3, Use::Update, QStringLiteral("PRIMARIA"));
    QStringList fields;
    for (const auto& f : v.fields)
        fields << f.first;
    // The unreadable ISCDATA, the RUOLO and GRADO that COLLABORATORE does not give, the PAGANTE
    // that "SI" does not match, and the columns an update never touches are all missing from this
    // list.
    EXPECT_EQ(fields, (QStringList{"COGN", "NOME", "SESSO", "NDATA", "UFF", "MAT", "QUALIFICA", "ENTE", "RCOM", "RPROV",
                                   "IND", "TEL", "CELL", "EMAIL"}));
    EXPECT_EQ(v.value(QStringLiteral("SESSO")), QStringLiteral("F"));
    // Only the unreadable registration date gives a note; rules that do not apply give none.
    EXPECT_EQ(v.notes.size(), 1);
    EXPECT_TRUE(v.notes.value(0).endsWith(QStringLiteral("campo lasciato invariato.")));

    // With an empty current grade, the qualification's grade and role are both written.
    const RowValues w = rowValues(nationalRow(), 3, Use::Update, QString());
    EXPECT_EQ(w.value(QStringLiteral("GRADO")), QStringLiteral("PRIMARIA"));
    EXPECT_EQ(w.value(QStringLiteral("RUOLO")), QStringLiteral("TI"));
    // The tax code, the registration number and CAP are never part of an update.
    EXPECT_FALSE(w.has(QStringLiteral("CF")));
    EXPECT_FALSE(w.has(QStringLiteral("NUM")));
    EXPECT_FALSE(w.has(QStringLiteral("CAP")));
}

// A trimmed value longer than its column rejects the whole row with one message giving column,
// label, length, field and limit.
TEST(NationalRows, AValueTooLongForItsColumnRejectsTheRow)
{
    struct Case {
        int column;
        QString value;
        const char* field;
        int limit;
    };
    // ENTE is limited to 12 characters and CAP to 5; the other fields listed here take 50.
    const Case cases[] = {
        {Cognome, QString(51, QLatin1Char('A')), "COGN", 50},
        {ComuneResidenza, QString(51, QLatin1Char('B')), "RCOM", 50},
        {EntePagante, QStringLiteral("ENTE TROPPO LUNGO"), "ENTE", 12},
        {Cap, QStringLiteral("991000"), "CAP", 5},
        {Email, QString(45, QLatin1Char('m')) + QStringLiteral("@x.org"), "EMAIL", 50},
    };
    // The row number in the message comes from the second argument, 12.
    for (const Case& c : cases) {
        const RowValues v = rowValues(nationalRow({{c.column, c.value}}), 12, Use::Import);
        // The length in the message is counted after trimming, as the .arg() built from
        // c.value.trimmed() shows.
        EXPECT_EQ(v.rejection, QStringLiteral("! Riga 12, colonna %1 (%2): %3 caratteri, il campo %4 ne ammette %5; riga "
                                              "non trattata.")
                                   .arg(c.column)
                                   .arg(columnLabel(c.column))
                                   .arg(c.value.trimmed().size())
                                   .arg(QLatin1String(c.field))
                                   .arg(c.limit))
            << c.field;
    }
    // The address and the province are cut instead, never refused.
    const RowValues cut = rowValues(nationalRow({{Indirizzo, QString(90, QLatin1Char('v'))}, {ProvinciaResidenza, "Tavrenna"}}),
                                    12, Use::Update);
    // The address and the province are cut to size, so even the 90-character address does not
    // reject the row.
    EXPECT_TRUE(cut.rejection.isEmpty());
    EXPECT_EQ(cut.value(QStringLiteral("IND")).toString().size(), 80);
    EXPECT_EQ(cut.value(QStringLiteral("RPROV")), QStringLiteral("Ta"));
    EXPECT_EQ(rowValues(nationalRow({{ProvinciaResidenza, " Q Z "}}), 12, Use::Update).value(QStringLiteral("RPROV")),
              QStringLiteral("Q"));   // as the CHAR(2) column keeps it
}

} // namespace
