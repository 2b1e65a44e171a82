/*
 * Builds the fixed tables of the schools and subject-code tabs once each, on first call, in
 * function-local statics, and hands every caller the same list by reference. The order of each
 * list carries meaning: filter and type-code entries are chosen by index, and search fields and
 * grid columns appear in the order given.
 */
#include "schools/SchoolQueries.h"

#include "data/Dataset.h"
#include "data/Sql.h"
#include "data/Tdm.h"

namespace SchoolQueries {

using Match = DatasetSearch::Match;

void setDefaultStatements(Tdm& module)
{
    // Both datasets are dereferenced, so the module must already hold SCU and CLA.
    module.SCU->setSql(kSchoolsSql);
    module.CLA->setSql(kSubjectCodesSql);
}

const QList<SchoolFilter>& schoolFilters()
{
    static const QList<SchoolFilter> filters = [] {
        // byCode puts a fixed letter into the statement; for "C" it gives SELECT * FROM SCU WHERE
        // COD='C' ORDER BY NOME.
        const auto byCode = [](const char* code) {
            return QStringLiteral("SELECT * FROM SCU WHERE COD='%1' ORDER BY NOME").arg(QLatin1String(code));
        };
        // The second entry must stay at index 1, the value of kSelectedFilter, with an empty
        // statement.
        return QList<SchoolFilter>{
            {QStringLiteral("TUTTE"), QStringLiteral("SELECT * FROM SCU ORDER BY NOME")},
            {QStringLiteral("SELEZIONATE"), QString()},
            {QStringLiteral("COMPRENSIVI = C"), byCode("C")},
            {QStringLiteral("SUPERIORI = S"), byCode("S")},
            {QStringLiteral("PARITARIE = P"), byCode("P")},
            {QStringLiteral("CPIA = A"), byCode("A")},
        };
    }();
    return filters;
}

QString selectedSchoolsSql(const QVariantList& keys)
{
    return QStringLiteral("SELECT * FROM SCU WHERE ") + Sql::keysCondition(QStringLiteral("ID"), keys);
}

const QList<DatasetSearch::Field>& schoolSearchFields()
{
    // Each entry gives a caption, a field and a Match rule; the order is the field list's order,
    // so Texts::firstField indexes into it.
    static const QList<DatasetSearch::Field> fields = {
        {QStringLiteral("Comune"), QStringLiteral("COMUNE"), Match::Upper},
        {QStringLiteral("Alias istituto"), QStringLiteral("NOME"), Match::Upper},
        {QStringLiteral("E-mail"), QStringLiteral("MAIL"), Match::Lower},
        {QStringLiteral("Telefono"), QStringLiteral("TEL"), Match::AsTyped},
        {QStringLiteral("Indirizzo"), QStringLiteral("IND"), Match::Upper},
        {QStringLiteral("Dirigente Scolastico"), QStringLiteral("DS"), Match::Upper},
        {QStringLiteral("Reggente"), QStringLiteral("DSREG"), Match::Upper},
    };
    return fields;
}

const QList<TypeCode>& typeCodes()
{
    // The first entry has an empty caption and code, so the type-code list opens on a blank item
    // that writes NULL; the other codes are the letters the filters select by.
    static const QList<TypeCode> codes = {
        {QString(), QString()},
        {QStringLiteral("C = Comprensivo"), QStringLiteral("C")},
        {QStringLiteral("S = Superiore"), QStringLiteral("S")},
        {QStringLiteral("P = Paritaria"), QStringLiteral("P")},
        {QStringLiteral("A = CPIA"), QStringLiteral("A")},
    };
    return codes;
}

const QList<DatasetSearch::Field>& subjectCodeSearchFields()
{
    static const QList<DatasetSearch::Field> fields = {
        {QStringLiteral("Cod. SIDI"), QStringLiteral("SIDI"), Match::Upper},
        {QStringLiteral("Grado"), QStringLiteral("GRA"), Match::Upper},
        {QStringLiteral("Denominazione"), QStringLiteral("DEN"), Match::Upper},
    };
    return fields;
}

const QList<GridColumn>& schoolColumns()
{
    using K = ColumnKind;
    constexpr ColumnAlign centre = ColumnAlign::Centre, byKind = ColumnAlign::ByKind;
    // Each column gives a field, a title, a design width scaled to the font, a kind and an
    // alignment; COD passes two alignments, ByKind and Centre.
    static const QList<GridColumn> columns = {
        {QStringLiteral("UFF"), QStringLiteral("Ufficio (denominazione nel db nazionale)"), 80, K::Text},
        {QStringLiteral("NOME"), QStringLiteral("Alias istituto"), 123, K::Text, centre},
        {QStringLiteral("TIPO"), QStringLiteral("Tipologia"), 148, K::Text, centre},
        {QStringLiteral("COMUNE"), QStringLiteral("Comune"), 187, K::Text},
        {QStringLiteral("COD"), QStringLiteral("Cod."), 77, K::Code, byKind, centre},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail"), 289, K::Email},
        {QStringLiteral("IND"), QStringLiteral("Indirizzo"), 121, K::Text},
        {QStringLiteral("TEL"), QStringLiteral("Telefono"), 106, K::Phone},
        {QStringLiteral("DS"), QStringLiteral("Dirigente Scolastico"), 188, K::Text},
        {QStringLiteral("DSREG"), QStringLiteral("Reggente"), 197, K::Text},
    };
    return columns;
}

const QList<GridColumn>& subjectCodeColumns()
{
    using K = ColumnKind;
    // The columns follow the sort of kSubjectCodesSql: SIDI first, then GRA, then the name.
    static const QList<GridColumn> columns = {
        {QStringLiteral("SIDI"), QStringLiteral("Cod. SIDI"), 0, K::Key, ColumnAlign::ByKind, ColumnAlign::Centre},
        {QStringLiteral("GRA"), QStringLiteral("Grado"), 46, K::Code},
        {QStringLiteral("DEN"), QStringLiteral("Denominazione (nuova denominazione del SIDI)"), 1405, K::Text},
    };
    return columns;
}

} // namespace SchoolQueries
