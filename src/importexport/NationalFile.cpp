/*
 * Turns a row of the national-database export into member column values, and holds the one-cell
 * rules this needs. rowValues() walks a fixed table that names, for each member field, its source
 * column, how the cell is read and whether import, update or both use it; a Builder gathers the
 * pairs, notes for unreadable dates and at most one rejection for a text longer than its column.
 * Field names and column lengths are built once in function-local statics. Tax-code normalising
 * and plausibility checks stand apart, for callers to apply before building a row.
 */
#include "importexport/NationalFile.h"

#include "data/ValueFormat.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <vector>

namespace NationalFile {

namespace {

// Indexed by column number, so its 22 entries must follow the Column enum; through value(), a
// number outside 0 to 21 gives an empty label.
const QStringList& labels()
{
    static const QStringList l{
        QStringLiteral("Tipologia"),      QStringLiteral("C.F."),           QStringLiteral("Cognome"),
        QStringLiteral("Nome"),           QStringLiteral("Data nascita"),   QStringLiteral("Settore"),
        QStringLiteral("Prov."),          QStringLiteral("Data iscrizione"), QStringLiteral("N° iscrizione"),
        QStringLiteral("Ufficio"),        QStringLiteral("Materia"),        QStringLiteral("Ruolo-qualifica"),
        QStringLiteral("Ente pagante"),   QStringLiteral("Pagante SI/NO"),  QStringLiteral("Comune res."),
        QStringLiteral("Prov.di res."),   QStringLiteral("Indirizzo res."), QStringLiteral("N° civico"),
        QStringLiteral("CAP"),            QStringLiteral("Telefono"),       QStringLiteral("Cellulare"),
        QStringLiteral("E-mail"),
    };
    return l;
}

// Lengths of the member columns a row writes (characters).
int columnLength(const QString& field)
{
    // A field absent here gets 0, which setText() takes as no limit; every field setText()
    // receives is listed, while the coded fields pass through setCode(), which checks no length.
    static const QHash<QString, int> lengths{
        {QStringLiteral("CF"), 50},        {QStringLiteral("COGN"), 50}, {QStringLiteral("NOME"), 50},
        {QStringLiteral("SESSO"), 1},      {QStringLiteral("NUM"), 10},  {QStringLiteral("UFF"), 50},
        {QStringLiteral("MAT"), 20},       {QStringLiteral("QUALIFICA"), 40}, {QStringLiteral("ENTE"), 12},
        {QStringLiteral("RCOM"), 50},      {QStringLiteral("RPROV"), 2}, {QStringLiteral("IND"), 80},
        {QStringLiteral("CAP"), 5},        {QStringLiteral("TEL"), 15},  {QStringLiteral("CELL"), 15},
        {QStringLiteral("EMAIL"), 50},     {QStringLiteral("RUOLO"), 4}, {QStringLiteral("PAGANTE"), 2},
        {QStringLiteral("GRADO"), 20},
    };
    return lengths.value(field, 0);
}

QVariant text(const QString& s)
{
    // An empty string becomes a null QString variant, so an empty cell stores NULL rather than an
    // empty text.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant date(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Builds the values of one row, refusing the row at the first text too long
// for its column.
class Builder {
public:
    // Keeps a reference to `row`, which must outlive the builder; 24 slots cover the at most 19
    // fields a row yields.
    Builder(const QStringList& row, int rowNumber, Use use) : m_row(row), m_number(rowNumber), m_use(use)
    {
        m_out.fields.reserve(kMaxFields);
    }
    static constexpr int kMaxFields = 24;

    QString cell(int column) const { return m_row.value(column); }

    void setText(const QString& field, const QString& value, int column, int limit)
    {
        // Only the first value over its limit becomes the rejection, and the field is still
        // appended, so the fields stay complete while the caller drops the row; a surname of 55
        // characters, for instance, gives "... colonna 2 (Cognome): 55 caratteri, il campo COGN ne
        // ammette 50 ...".
        if (limit > 0 && value.size() > limit && m_out.rejection.isEmpty())
            m_out.rejection = QStringLiteral("! Riga %1, colonna %2 (%3): %4 caratteri, il campo %5 ne ammette %6; riga non trattata.")
                                  .arg(m_number)
                                  .arg(column)
                                  .arg(columnLabel(column))
                                  .arg(value.size())
                                  .arg(field)
                                  .arg(limit);
        m_out.fields.append({field, text(value)});
    }

    void setCode(const QString& field, const std::optional<QString>& value)
    {
        // On import an absent code still adds the field as NULL, as setText() and setDate() always
        // add theirs, so every import row yields the same columns; on update it is left out and
        // the stored value stays.
        if (value)
            m_out.fields.append({field, text(*value)});
        else if (m_use == Use::Import)
            m_out.fields.append({field, text(QString())});
    }

    void setDate(const QString& field, int column)
    {
        const DateCell d = readDate(cell(column));
        if (d.kind == DateCell::Unreadable)
            m_out.notes.append(QStringLiteral("! Riga %1, colonna %2 (%3): \"%4\" non è una data (AAAA-MM-GG o GG/MM/AAAA); %5.")
                                   .arg(m_number)
                                   .arg(column)
                                   .arg(columnLabel(column), cell(column).trimmed(),
                                        m_use == Use::Import ? QStringLiteral("campo lasciato vuoto")
                                                             : QStringLiteral("campo lasciato invariato")));
        // An empty cell gives no note; like an unreadable one, it is stored as NULL on import and
        // left out on update.
        if (d.kind == DateCell::Date)
            m_out.fields.append({field, date(d.date)});
        else if (m_use == Use::Import)
            m_out.fields.append({field, date(QDate())});
    }

    RowValues take() { return std::move(m_out); }

private:
    const QStringList& m_row;
    int m_number;
    Use m_use;
    RowValues m_out;
};

} // namespace

QString columnLabel(int column)
{
    return labels().value(column);
}

QStringList noteLines()
{
    return {
        QStringLiteral("ATTENZIONE. Il database nazionale presenta varie colonne, quelle trattate nell'importazione "
                       "attualmente prevedono questo ordine: "),
        QStringLiteral("0=Tipologia (esclusa) 1=C.F. 2=Cognome 3=Nome 4=Data nascita 5=Settore 6=Prov. 7=Data iscrizione "
                       "8=N° iscrizione 9=Ufficio 10=Materia 11=Ruolo-qualifica 12=Ente pagante"),
        QStringLiteral("13=Pagante SI/NO 14=Comune res. 15=Prov.di res. 16=Indirizzo res. 17=N° civico 18=CAP 19=Telefono "
                       "20=Cellulare 21=E-mail."),
        QStringLiteral("N.B. Indirizzo e n° civico vengono uniti in un unico campo. In caso di ordine diverso è necessario "
                       "contattarci."),
    };
}

QString taxCode(const QString& cell)
{
    return cell.trimmed().toUpper();
}

bool isPlausibleTaxCode(const QString& code)
{
    // Expects a code already passed through taxCode(): lower-case letters fail here. Eleven
    // characters must all be digits, sixteen may mix digits and capitals, and any other length,
    // such as 15, is refused.
    if (code.size() == 11)
        return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (code.size() != 16)
        return false;
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); });
}

namespace {

// YYYY-MM-DD, every other character a digit; an invalid date otherwise.
// (Read by hand: a format parse costs more than the rest of a row.)
QDate isoDate(const QString& s)
{
    // Called only on a ten-character text with hyphens at 4 and 7, which are skipped unchecked and
    // move on to the next part; a month of 13, or a day past the month's end, makes
    // QDate::isValid() fail and gives an invalid date.
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        if (c < u'0' || c > u'9')
            return {};
        parts[part] = parts[part] * 10 + (c.unicode() - u'0');
    }
    return QDate::isValid(parts[0], parts[1], parts[2]) ? QDate(parts[0], parts[1], parts[2]) : QDate();
}

} // namespace

DateCell readDate(const QString& cell)
{
    const QString s = cell.trimmed();
    if (s.isEmpty())
        return {};
    QDate d;
    // A text with neither shape, say dots as separators, leaves `d` invalid and so counts as
    // Unreadable; an empty one is Empty, not Unreadable.
    if (s.size() == 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-'))
        d = isoDate(s);
    else if (s.contains(QLatin1Char('/')))
        d = ValueFormat::parseDate(s);
    if (!d.isValid())
        return {DateCell::Unreadable, QDate()};
    return {DateCell::Date, d};
}

std::optional<QString> role(const QString& q)
{
    if (q.startsWith(QLatin1String("DOC")))
        return QStringLiteral("TI");
    // "SUPPL..." gives "TD" here too, though grade() treats that beginning apart.
    if (q.startsWith(QLatin1String("TEMP")) || q.startsWith(QLatin1String("SUPP")))
        return QStringLiteral("TD");
    return std::nullopt;
}

std::optional<QString> payment(const QString& cell)
{
    const QString s = cell.trimmed();
    // The match is exact after trimming: "SI", "si" or "Si" give nothing.
    if (s == QStringLiteral("Sì"))
        return QStringLiteral("SI");
    if (s == QLatin1String("No"))
        return QStringLiteral("NO");
    return std::nullopt;
}

std::optional<QString> sex(const QString& cell)
{
    const QString code = taxCode(cell);
    if (code.size() != 16)
        return std::nullopt;
    // A letter's place in this string is the digit it stands for, L giving 0 and V giving 9; any
    // other character gets -1 from indexOf() and so no result.
    static const QString omocodia = QStringLiteral("LMNPQRSTUV");
    auto digit = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        return int(omocodia.indexOf(c));
    };
    // Characters 9 and 10 hold the day: "41" gives 41 and "F", "40" gives "M", and "4M" reads as
    // 41.
    const int tens = digit(code.at(9)), units = digit(code.at(10));
    if (tens < 0 || units < 0)
        return std::nullopt;
    // Women's day of birth is raised by 40.
    return tens * 10 + units > 40 ? QStringLiteral("F") : QStringLiteral("M");
}

std::optional<QString> grade(const QString& q, const QString& currentGrade)
{
    if (currentGrade == QLatin1String("INFANZIA"))
        return std::nullopt;
    // Each test may overwrite `g`, so "EL" and "SUP" together give "SECONDARIA II GRADO"; none
    // matching leaves it empty, which on update keeps the stored grade as it is.
    std::optional<QString> g;
    if (q.contains(QLatin1String("EL"), Qt::CaseInsensitive))
        g = QStringLiteral("PRIMARIA");
    if (q.contains(QLatin1String("EQ"), Qt::CaseInsensitive))
        g = QStringLiteral("SECONDARIA I GRADO");
    if (q.contains(QLatin1String("SUP"), Qt::CaseInsensitive) && !q.startsWith(QLatin1String("SUPPL")))
        g = QStringLiteral("SECONDARIA II GRADO");
    return g;
}

QString address(const QString& street, const QString& number)
{
    // The outer trim drops the blank when the number is empty; the cut matches the 80 characters
    // IND allows, so this field never causes a rejection.
    return (street.trimmed() + QLatin1Char(' ') + number.trimmed()).trimmed().left(80);
}

QVariant RowValues::value(const QString& field) const
{
    // First match wins; an absent field and a NULL one both give a null QVariant, which has()
    // tells apart.
    for (const auto& f : fields)
        if (f.first == field)
            return f.second;
    return {};
}

bool RowValues::has(const QString& field) const
{
    for (const auto& f : fields)
        if (f.first == field)
            return true;
    return false;
}

RowValues rowValues(const QStringList& row, int rowNumber, Use use, const QString& currentGrade)
{
    // The member columns a row gives, in the order of the file's columns,
    // and how each is read.
    enum class Rule { Cell, Upper, Trimmed, TrimmedUpper, Code, Date, Role, Payment, Sex, Grade, Province, Address };
    // A spec is used when its bits meet the wanted one: Both (3) passes import (1) and update (2).
    // An import row thus always has 19 fields; an update row has at most 18, without CF, NUM and
    // CAP but with SESSO and GRADO.
    enum Uses { ImportOnly = 1, UpdateOnly = 2, Both = 3 };
    struct Spec {
        const char* field;
        int column;
        Rule rule;
        int uses;
    };
    static const Spec specs[] = {
        {"CF", CodiceFiscale, Rule::Code, ImportOnly},
        {"COGN", Cognome, Rule::Upper, Both},
        {"NOME", Nome, Rule::Upper, Both},
        {"SESSO", CodiceFiscale, Rule::Sex, UpdateOnly},
        {"NDATA", DataNascita, Rule::Date, Both},
        {"ISCDATA", DataIscrizione, Rule::Date, Both},
        {"NUM", NumeroIscrizione, Rule::Cell, ImportOnly},
        {"UFF", Ufficio, Rule::Cell, Both},
        {"MAT", Materia, Rule::Cell, Both},
        {"QUALIFICA", Qualifica, Rule::Cell, Both},
        {"RUOLO", Qualifica, Rule::Role, Both},
        {"GRADO", Qualifica, Rule::Grade, UpdateOnly},
        {"ENTE", EntePagante, Rule::Cell, Both},
        {"PAGANTE", Pagante, Rule::Payment, Both},
        {"RCOM", ComuneResidenza, Rule::TrimmedUpper, Both},
        {"RPROV", ProvinciaResidenza, Rule::Province, Both},
        {"IND", Indirizzo, Rule::Address, Both},
        {"CAP", Cap, Rule::Trimmed, ImportOnly},
        {"TEL", Telefono, Rule::Trimmed, Both},
        {"CELL", Cellulare, Rule::Trimmed, Both},
        {"EMAIL", Email, Rule::Trimmed, Both},
    };
    // The names and lengths of the fields, made once.
    struct Field {
        QString name;
        int limit;
    };
    // Parallel to specs by index; built once, on the first call, and shared by every later call.
    static const std::vector<Field> fields = [] {
        std::vector<Field> f;
        for (const Spec& spec : specs) {
            const QString name = QLatin1String(spec.field);
            f.push_back({name, columnLength(name)});
        }
        return f;
    }();
    Builder b(row, rowNumber, use);
    const int wanted = use == Use::Import ? ImportOnly : UpdateOnly;
    for (std::size_t i = 0; i < std::size(specs); ++i) {
        const Spec& spec = specs[i];
        if (!(spec.uses & wanted))
            continue;
        const QString& field = fields[i].name;
        const int limit = fields[i].limit;
        const QString cell = b.cell(spec.column);
        switch (spec.rule) {
        case Rule::Cell: b.setText(field, cell, spec.column, limit); break;
        case Rule::Upper: b.setText(field, cell.toUpper(), spec.column, limit); break;
        case Rule::Trimmed: b.setText(field, cell.trimmed(), spec.column, limit); break;
        case Rule::TrimmedUpper: b.setText(field, cell.trimmed().toUpper(), spec.column, limit); break;
        case Rule::Code: b.setText(field, taxCode(cell), spec.column, limit); break;
        case Rule::Province: b.setText(field, cell.trimmed().left(2).trimmed(), spec.column, limit); break;
        case Rule::Address: b.setText(field, address(cell, b.cell(Civico)), spec.column, limit); break;
        case Rule::Date: b.setDate(field, spec.column); break;
        case Rule::Role: b.setCode(field, role(cell)); break;
        case Rule::Payment: b.setCode(field, payment(cell)); break;
        case Rule::Sex: b.setCode(field, sex(cell)); break;
        case Rule::Grade: b.setCode(field, grade(cell, currentGrade)); break;
        }
    }
    return b.take();
}

QString implausibleCodeLine(int rowNumber, const QString& cell)
{
    return QStringLiteral("! Riga %1, colonna 1 (C.F.): \"%2\" non è un codice fiscale valido; riga non trattata.")
        .arg(rowNumber)
        .arg(cell.trimmed());
}

} // namespace NationalFile
