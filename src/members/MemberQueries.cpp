/*
 * Holds the ISC SQL text and the fixed tables the members area builds its controls from: the radio
 * and menu selections with their tags, the search fields with their case rules, the grid columns,
 * column sets and widths. Conditions become full statements through whereStatement, which appends
 * kOrder. Each table is a function-local static built once on first call and returned by
 * reference, so a pointer into it, such as the one selection() returns, stays valid for the life
 * of the program. Client-side filters and searches are closures over a field index, built by
 * gradePredicate and searchPredicate.
 */
#include "members/MemberQueries.h"

#include "data/Sql.h"
#include "data/ValueFormat.h"
#include "data/Tdm.h"

#include <QDate>

namespace MemberQueries {

namespace {

// Written with an explicit IS NULL branch because STATO<>'X' alone is unknown for NULL and would
// drop rows with no state; kNotAta does the same for CODMAT.
const QString kNotFormer = QStringLiteral("(STATO<>'X' OR STATO IS NULL)");
const QString kNotAta = QStringLiteral("(CODMAT<>'ATA' OR CODMAT IS NULL)");

// The text of a value without copying it when it already is one.
inline const QString* stringOf(const QVariant& v, QString& scratch)
{
    if (v.typeId() == QMetaType::QString)
        return static_cast<const QString*>(v.constData());
    scratch = v.toString();
    return &scratch;
}

} // namespace

QString whereStatement(const QString& condition)
{
    // The condition goes in bare; e.g. "STATO='I'" becomes "SELECT * FROM ISC WHERE STATO='I'"
    // followed by kOrder.
    return QStringLiteral("SELECT * FROM ISC WHERE ") + condition + kOrder;
}

const QList<RadioSelection>& radioSelections()
{
    // Each entry is caption, hint and statement; TUTTI uses kDefaultSql, the statement
    // setDefaultStatements puts on ISC, and PAGANTI has an empty hint.
    static const QList<RadioSelection> radios = {
        {QStringLiteral("TUTTI"), QStringLiteral("Seleziona tutti (anche i non iscritti non nascosti)"), kDefaultSql},
        {QStringLiteral("ISCRITTI"), QStringLiteral("Seleziona gli iscritti (senza ATA, non nascosti)"),
         whereStatement(QStringLiteral("NAS IS NULL AND ") + kNotFormer + QStringLiteral(" AND ") + kNotAta)},
        {QStringLiteral("ATA"), QStringLiteral("Seleziona gli iscritti con ruolo=ATA (non nascosti)"),
         whereStatement(QStringLiteral("NAS IS NULL AND CODMAT='ATA'"))},
        {QStringLiteral("PAGANTI"), QString(), whereStatement(QStringLiteral("NAS IS NULL AND PAGANTE='SI'"))},
        {QStringLiteral("NON PAGANTI"), QStringLiteral("Seleziona i NON PAGANTI (non nascosti)"),
         whereStatement(QStringLiteral("NAS IS NULL AND PAGANTE='NO'"))},
    };
    return radios;
}

const QList<Selection>& selections()
{
    // List order is menu order in buildMenu, and the group string chooses the submenu.
    static const QList<Selection> list = [] {
        QList<Selection> s;
        auto add = [&s](int tag, const QString& group, const QString& caption, const QString& condition,
                        const QString& grade = {}, int listNo = 0) {
            // An empty condition gives a null statement; only kTagSelected uses it, and ShowTag
            // reloads the grid's selected rows for it instead. grade and listNo are the last two
            // positional fields.
            s.append({tag, group, caption, condition.isEmpty() ? QString() : whereStatement(condition), grade, listNo});
        };
        const QString order = QStringLiteral("ORDINE DI SCUOLA");
        const QStringList gradeCaptions{QStringLiteral("INFANZIA"), QStringLiteral("PRIMARIA"),
                                        QStringLiteral("SEC. I GRADO"), QStringLiteral("SEC. II GRADO")};
        // Tags 31 to 34, one per grade: kGrades[g] is the stored GRADO value, gradeCaptions[g] the
        // menu text.
        for (int g = 0; g < 4; ++g)
            add(31 + g, order, gradeCaptions[g],
                QStringLiteral("NAS IS NULL AND GRADO='%1' AND ").arg(kGrades[g]) + kNotFormer + QStringLiteral(" AND ")
                    + kNotAta);
        add(41, {}, QStringLiteral("TEMPO DETERMINATO"), QStringLiteral("NAS IS NULL AND RUOLO='TD'"));
        add(51, {}, QStringLiteral("TEMPO INDETERMINATO"),
            QStringLiteral("NAS IS NULL AND RUOLO='TI' AND STATO<>'X' AND ") + kNotAta);
        add(61, {}, QStringLiteral("FUTURA MEMORIA"), QStringLiteral("NAS IS NULL AND RUOLO='FM'"));
        add(6, {}, QStringLiteral("TESORO TUTTI"),
            QStringLiteral("(RUOLO='TI' OR RUOLO='TD') AND ") + kNotAta + QStringLiteral(" AND STATO<>'X'"));
        add(7, {}, QStringLiteral("NON TESORO"),
            QStringLiteral("NAS IS NULL AND RUOLO='NT' AND ") + kNotFormer + QStringLiteral(" AND ") + kNotAta);

        const QString state = QStringLiteral("STATO");
        add(102, state, QStringLiteral("ISCRITTI = I"), QStringLiteral("NAS IS NULL AND STATO='I' AND ") + kNotAta);
        add(103, state, QStringLiteral("FUORI PROVINCIA = F"), QStringLiteral("NAS IS NULL AND STATO='F' AND ") + kNotAta);
        add(104, state, QStringLiteral("PENSIONATI = Q"), QStringLiteral("NAS IS NULL AND STATO='Q' AND ") + kNotAta);
        add(105, state, QStringLiteral("EX ISCRITTI = X"), QStringLiteral("NAS IS NULL AND STATO='X'"));
        add(101, state, QStringLiteral("DELEGA = D"), QStringLiteral("NAS IS NULL AND (STATO='D')"));

        // Tags 111 to 118 for lists 1 to 8, listNo k; e.g. k = 3 requires "L3 IS NOT NULL AND
        // L3<>''". preparePopMenu renames these items by tag.
        for (int k = 1; k <= 8; ++k)
            add(110 + k, QStringLiteral("MAILING LIST"), QStringLiteral("LISTA %1").arg(k),
                QStringLiteral("NAS IS NULL AND (L%1 IS NOT NULL AND L%1<>'') AND ").arg(k) + kNotFormer, {}, k);

        const QString without = QStringLiteral("PRIVI DI");
        add(121, without, QStringLiteral("COGNOME"), QStringLiteral("NAS IS NULL AND (COGN IS NULL OR COGN='') AND ") + kNotFormer);
        add(122, without, QStringLiteral("E-MAIL VALIDA"),
            QStringLiteral("NAS IS NULL AND (EMAIL IS NULL OR EMAIL NOT LIKE '_%@__%.__%' OR EMAIL LIKE '% %' OR EMAIL "
                           "LIKE '%<%' OR EMAIL LIKE '%>%' OR EMAIL LIKE '%(%' OR EMAIL LIKE '%)%' OR EMAIL LIKE '%[%' "
                           "OR EMAIL LIKE '%]%' OR EMAIL LIKE '%;%' OR EMAIL LIKE '%:%' OR EMAIL LIKE '%,%' OR EMAIL "
                           "LIKE '%/%' )"));
        add(123, without, QStringLiteral("NOME UTENTE"), QStringLiteral("NAS IS NULL AND (USN IS NULL OR USN='') AND ") + kNotFormer);
        add(124, without, QStringLiteral("PASSWORD"), QStringLiteral("NAS IS NULL AND (PSW IS NULL OR PSW='') AND ") + kNotFormer);
        add(125, without, QStringLiteral("GRADO SCOLASTICO"), QStringLiteral("NAS IS NULL AND (GRADO IS NULL OR GRADO='')"));
        add(126, without, QStringLiteral("STATO ISCRIZIONE"), QStringLiteral("NAS IS NULL AND (STATO IS NULL OR STATO='')"));
        add(127, without, QStringLiteral("ALIAS ISTITUTO"), QStringLiteral("NAS IS NULL AND (SEDE IS NULL OR SEDE='')"));
        add(128, without, QStringLiteral("QUALIFICA"), QStringLiteral("NAS IS NULL AND (QUALIFICA IS NULL OR QUALIFICA='')"));

        // The one selection with no condition, so its statement is null.
        add(kTagSelected, {}, QStringLiteral("SELEZIONATI"), {});

        const QString paying = QStringLiteral("PAGANTI");
        // Tags 131 to 134 pass kGrades[g] as the grade, which makes ShowTag add the paying
        // percentages.
        for (int g = 0; g < 4; ++g)
            add(131 + g, paying, gradeCaptions[g],
                QStringLiteral("NAS IS NULL AND GRADO='%1' AND PAGANTE='SI'").arg(kGrades[g]), kGrades[g]);
        add(135, paying, QStringLiteral("PRIVI DI ISTITUTO (alias)"),
            QStringLiteral("NAS IS NULL AND PAGANTE='SI' AND (SEDE='' OR SEDE IS NULL)"));
        add(136, paying, QStringLiteral("PRIVI DI QUALIFICA"),
            QStringLiteral("NAS IS NULL AND PAGANTE='SI' AND (QUALIFICA='' OR QUALIFICA IS NULL)"));

        add(14, {}, QStringLiteral("NASCOSTI"), QStringLiteral("NAS='N'"));
        // Appended directly because it has no WHERE clause: every row, hidden ones included, in
        // kOrder.
        s.append({15, {}, QStringLiteral("TUTTI (compresi i nascosti)"), QStringLiteral("SELECT * FROM ISC") + kOrder, {}, 0});
        return s;
    }();
    return list;
}

const Selection* selection(int tag)
{
    // Linear search over the static list; nullptr for an unknown tag.
    for (const Selection& s : selections())
        if (s.tag == tag)
            return &s;
    return nullptr;
}

QString keysStatement(const QVariantList& keys)
{
    // The ID condition over the given keys, then the usual order.
    return QStringLiteral("SELECT * FROM ISC WHERE ") + Sql::keysCondition(QStringLiteral("ID"), keys) + kOrder;
}

QString payingCountSql()
{
    // Two placeholders, grade first and role second; hidden members (NAS not null) are never
    // counted.
    return QStringLiteral("SELECT COUNT(*) FROM ISC WHERE NAS IS NULL AND GRADO = ? AND PAGANTE = 'SI' AND RUOLO = ?");
}

QString credentialCountSql(const QString& column)
{
    // The column name is spliced into the text, not bound, so it must come from the code; the two
    // placeholders are the value and the member's own ID, so the count covers other rows sharing
    // that value.
    return QStringLiteral("SELECT COUNT(*) FROM ISC WHERE %1 = ? AND ID <> ?").arg(column);
}

void setDefaultStatements(Tdm& module)
{
    // The same statement the TUTTI radio runs.
    module.ISC->setSql(kDefaultSql);
}

QString percentLine(int n, int ti, int td)
{
    // n = 0 yields 0% instead of a division by zero; e.g. n = 200, ti = 50 gives 25.
    const double pti = n > 0 ? ti * 100.0 / n : 0.0;
    const double ptd = n > 0 ? td * 100.0 / n : 0.0;
    return QStringLiteral("Paganti: TI(%1)=%2% | TD(%3)=%4% ").arg(ti).arg(ValueFormat::percent(pti)).arg(td).arg(ValueFormat::percent(ptd));
}

Dataset::Predicate gradePredicate(int gradoField, const QStringList& grades)
{
    // A NULL GRADO never matches; otherwise the text must equal one of the grades exactly, case
    // included.
    return [gradoField, grades](const Dataset::RowRef& row) {
        if (row.isNull(gradoField))
            return false;
        // row.text may return a view into scratch, so scratch must outlive grade; both are local
        // to this call.
        QString scratch;
        const QStringView grade = row.text(gradoField, scratch);
        return std::any_of(grades.begin(), grades.end(), [grade](const QString& g) { return g == grade; });
    };
}

QString dateSql(DateFilter which)
{
    // Unlike the other statements these order by COGN, NOME directly rather than kOrder.
    switch (which) {
    case DateFilter::Before: return QStringLiteral("SELECT * FROM ISC WHERE MODDATA2 < ? ORDER BY COGN, NOME");
    case DateFilter::After: return QStringLiteral("SELECT * FROM ISC WHERE MODDATA2 > ? ORDER BY COGN, NOME");
    case DateFilter::On: break;
    }
    // On, and any value outside the enum, falls through to the equality statement.
    return QStringLiteral("SELECT * FROM ISC WHERE MODDATA2 = ? ORDER BY COGN, NOME");
}

QString dateLabel(DateFilter which, const QDate& date)
{
    // Formatted once; each label ends with it.
    const QString d = ValueFormat::date(date);
    switch (which) {
    case DateFilter::Before: return QStringLiteral("MODIFICATI PRIMA DEL ") + d;
    case DateFilter::After: return QStringLiteral("MODIFICATI DOPO IL ") + d;
    case DateFilter::On: break;
    }
    return QStringLiteral("MODIFICATI IL ") + d;
}

// -- search fields ------------------------------------------------------------

const QList<SearchField>& fixedSearchFields()
{
    // The Match of each field decides how typed text is compared; a field not in this list gets
    // UpperOrLower from matchOf.
    static const QList<SearchField> fields = {
        {QStringLiteral("Cognome"), QStringLiteral("COGN"), Match::UpperOrLower},
        {QStringLiteral("Nome"), QStringLiteral("NOME"), Match::UpperOrLower},
        {QStringLiteral("Codice Fiscale"), QStringLiteral("CF"), Match::Upper},
        {QStringLiteral("Telefono"), QStringLiteral("TEL"), Match::AsTyped},
        {QStringLiteral("Cellulare"), QStringLiteral("CELL"), Match::AsTyped},
        {QStringLiteral("E-mail"), QStringLiteral("EMAIL"), Match::Lower},
        {QStringLiteral("Codice materia"), QStringLiteral("CODMAT"), Match::AsTyped},
        {QStringLiteral("Istituto (alias)"), QStringLiteral("SEDE"), Match::ContainsUpper},
        {QStringLiteral("Ufficio"), QStringLiteral("UFF"), Match::Upper},
        {QStringLiteral("Comune residenza"), QStringLiteral("RCOM"), Match::Upper},
        {QStringLiteral("Note"), QStringLiteral("NOTE"), Match::UpperOrLower},
    };
    return fields;
}

QList<SearchField> searchFields(const QStringList& listNames)
{
    QList<SearchField> fields = fixedSearchFields();
    // At most eight names, and empty ones are skipped; index k maps to column L(k+1), e.g. {"A",
    // "", "C"} adds L1 and L3 only.
    for (int k = 0; k < listNames.size() && k < 8; ++k)
        if (!listNames[k].isEmpty())
            fields.append({listNames[k], QStringLiteral("L%1").arg(k + 1), Match::UpperOrLower});
    return fields;
}

std::optional<SearchField> searchField(const QList<SearchField>& fields, const QString& field)
{
    for (const SearchField& f : fields)
        if (f.field == field)
            return f;
    return std::nullopt;
}

Match matchOf(const QString& field)
{
    // Only the fixed fields are consulted, so list columns L1 to L8 get UpperOrLower, the same
    // rule searchFields gives them.
    if (const auto f = searchField(fixedSearchFields(), field))
        return f->match;
    return Match::UpperOrLower;
}

Dataset::Predicate searchPredicate(int f, Match match, const QString& text)
{
    return DatasetSearch::predicate(f, match, text);
}

// -- grid -------------------------------------------------------------------------

const QList<GridColumn>& gridColumns()
{
    static const QList<GridColumn> columns = [] {
        using K = ColumnKind;
        constexpr ColumnAlign centre = ColumnAlign::Centre, left = ColumnAlign::Left;
        QList<GridColumn> c = {
            {QStringLiteral("COGN"), QStringLiteral("Cognome"), 65, K::Text},
            {QStringLiteral("NOME"), QStringLiteral("Nome"), 71, K::Text},
            {QStringLiteral("CF"), QStringLiteral("Codice Fiscale"), 71, K::Code},
            {QStringLiteral("SESSO"), QStringLiteral("Sex"), 7, K::Code, centre},
            {QStringLiteral("NDATA"), QStringLiteral("Data nascita"), 12, K::Date},
            {QStringLiteral("NCOM"), QStringLiteral("Comune nasc."), 71, K::Text},
            {QStringLiteral("NPROV"), QStringLiteral("Prov. nasc."), 7, K::Code},
            {QStringLiteral("IND"), QStringLiteral("Indirizzo"), 111, K::Text},
            {QStringLiteral("CAP"), QStringLiteral("CAP"), 7, K::Code, centre},
            {QStringLiteral("RCOM"), QStringLiteral("Comune res."), 71, K::Text},
            {QStringLiteral("RPROV"), QStringLiteral("Prov. res."), 7, K::Code},
            {QStringLiteral("TEL"), QStringLiteral("Telefono"), 21, K::Phone},
            {QStringLiteral("CELL"), QStringLiteral("Cellulare"), 21, K::Phone},
            {QStringLiteral("EMAIL"), QStringLiteral("Email"), 71, K::Email},
            {QStringLiteral("GRADO"), QStringLiteral("Grado scolastico"), 26, K::Text},
            {QStringLiteral("CODMAT"), QStringLiteral("Cod. materia"), 12, K::Code},
            {QStringLiteral("SEDE"), QStringLiteral("Alias ist."), 71, K::Text, centre},
            {QStringLiteral("RUOLO"), QStringLiteral("Ruolo"), 10, K::Code, centre},
            {QStringLiteral("ENTE"), QStringLiteral("Ente"), 16, K::Text},
            {QStringLiteral("ISCDATA"), QStringLiteral("Data iscr."), 12, K::Date},
            {QStringLiteral("MODDATA"), QStringLiteral("Data modifica"), 12, K::Date},
            {QStringLiteral("COMUNE"), QStringLiteral("Comune"), 39, K::Text},
            {QStringLiteral("SETTORE"), QStringLiteral("Settore"), 12, K::Text},
            {QStringLiteral("STATO"), QStringLiteral("Stato"), 7, K::Code, centre, left},
            {QStringLiteral("USN"), QStringLiteral("Nome utente"), 12, K::Code},
            {QStringLiteral("PSW"), QStringLiteral("Password"), 12, K::Password},
        };
        // The eight list columns sit between PSW and NOTE; list order is the index gridColumn
        // returns.
        for (int k = 1; k <= 8; ++k)
            c.append({QStringLiteral("L%1").arg(k), QStringLiteral("L%1").arg(k), 21, K::Text});
        c.append({
            {QStringLiteral("NOTE"), QStringLiteral("Note"), 80, K::Text},
            {QStringLiteral("NUM"), QStringLiteral("Num."), 12, K::Number},
            {QStringLiteral("MAT"), QStringLiteral("Materia"), 26, K::Text},
            {QStringLiteral("QUALIFICA"), QStringLiteral("Qualifica"), 61, K::Text},
            {QStringLiteral("UFF"), QStringLiteral("Ufficio"), 71, K::Text},
            {QStringLiteral("PAGANTE"), QStringLiteral("Pagante"), 83, K::Code, centre},
            {QStringLiteral("NAS"), QStringLiteral("N=nascosto"), 87, K::Code, centre, left},
            {QStringLiteral("ID"), QStringLiteral("ID"), 44, K::Key},
        });
        return c;
    }();
    return columns;
}

int gridColumn(const QString& field)
{
    return GridColumns::indexOf(gridColumns(), field);
}

const QList<ColumnSet>& columnSets()
{
    static const QList<ColumnSet> sets = [] {
        const QString cogn = QStringLiteral("COGN"), nome = QStringLiteral("NOME"), pag = QStringLiteral("PAGANTE");
        // The email-lists set: COGN, NOME, L1 to L8, NOTE and PAGANTE, twelve columns.
        QStringList lists{cogn, nome};
        for (int k = 1; k <= 8; ++k)
            lists << QStringLiteral("L%1").arg(k);
        lists << QStringLiteral("NOTE") << pag;
        // Each set pairs a caption with field names; TUTTE is the only set with an empty field
        // list.
        return QList<ColumnSet>{
            {QStringLiteral("CONTATTI E SEDE"),
             {cogn, nome, QStringLiteral("NDATA"), QStringLiteral("CELL"), QStringLiteral("EMAIL"), QStringLiteral("SEDE"),
              QStringLiteral("RUOLO"), QStringLiteral("STATO"), pag}},
            {QStringLiteral("ANAGRAFICA"),
             {cogn, nome, QStringLiteral("CF"), QStringLiteral("SESSO"), QStringLiteral("NDATA"), QStringLiteral("NCOM"),
              QStringLiteral("NPROV"), pag}},
            {QStringLiteral("GRADO, ALIAS, RUOLO..."),
             {cogn, nome, QStringLiteral("GRADO"), QStringLiteral("SEDE"), QStringLiteral("RUOLO"), QStringLiteral("STATO"),
              QStringLiteral("QUALIFICA"), QStringLiteral("UFF"), pag}},
            {QStringLiteral("RESIDENZA"),
             {cogn, nome, QStringLiteral("IND"), QStringLiteral("CAP"), QStringLiteral("RCOM"), QStringLiteral("RPROV"), pag}},
            {QStringLiteral("CREDENZIALI"),
             {cogn, nome, QStringLiteral("STATO"), QStringLiteral("USN"), QStringLiteral("PSW"), pag}},
            {QStringLiteral("LISTE EMAIL E NOTE"), lists},
            {QStringLiteral("TUTTE"), {}},
        };
    }();
    return sets;
}

const QStringList& loginColumns()
{
    static const QStringList fields{QStringLiteral("COGN"),  QStringLiteral("NOME"), QStringLiteral("NDATA"),
                                    QStringLiteral("CELL"),  QStringLiteral("EMAIL"), QStringLiteral("SEDE"),
                                    QStringLiteral("RUOLO"), QStringLiteral("STATO")};
    return fields;
}

const QList<QPair<QString, int>>& fixedWidths()
{
    // Field and width pairs for ten columns.
    static const QList<QPair<QString, int>> widths = {
        {QStringLiteral("COGN"), 100}, {QStringLiteral("NOME"), 120},  {QStringLiteral("SESSO"), 40},
        {QStringLiteral("NDATA"), 80}, {QStringLiteral("CELL"), 70},   {QStringLiteral("GRADO"), 108},
        {QStringLiteral("SEDE"), 50},  {QStringLiteral("RUOLO"), 40},  {QStringLiteral("STATO"), 40},
        {QStringLiteral("PAGANTE"), 60},
    };
    return widths;
}

} // namespace MemberQueries
