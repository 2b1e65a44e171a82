#include "schools/SchoolQueries.h"

#include "data/Dataset.h"
#include "data/Sql.h"
#include "data/Tdm.h"

namespace SchoolQueries {

using Match = DatasetSearch::Match;

void setDefaultStatements(Tdm& module)
{
    module.SCU->setSql(kSchoolsSql);
    module.CLA->setSql(kSubjectCodesSql);
}

const QList<SchoolFilter>& schoolFilters()
{
    static const QList<SchoolFilter> filters = [] {
        const auto byCode = [](const char* code) {
            return QStringLiteral("SELECT * FROM SCU WHERE COD='%1' ORDER BY NOME").arg(QLatin1String(code));
        };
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
    static const QList<GridColumn> columns = {
        {QStringLiteral("UFF"), QStringLiteral("Ufficio (denominazione nel db nazionale)"), 80},
        {QStringLiteral("NOME"), QStringLiteral("Alias istituto"), 123, true, true},
        {QStringLiteral("TIPO"), QStringLiteral("Tipologia"), 148, true, true},
        {QStringLiteral("COMUNE"), QStringLiteral("Comune"), 187},
        {QStringLiteral("COD"), QStringLiteral("Cod."), 77, false, true},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail"), 289},
        {QStringLiteral("IND"), QStringLiteral("Indirizzo"), 121},
        {QStringLiteral("TEL"), QStringLiteral("Telefono"), 106},
        {QStringLiteral("DS"), QStringLiteral("Dirigente Scolastico"), 188},
        {QStringLiteral("DSREG"), QStringLiteral("Reggente"), 197},
    };
    return columns;
}

const QList<GridColumn>& subjectCodeColumns()
{
    static const QList<GridColumn> columns = {
        {QStringLiteral("SIDI"), QStringLiteral("Cod. SIDI"), 0, false, true},
        {QStringLiteral("GRA"), QStringLiteral("Grado"), 46},
        {QStringLiteral("DEN"), QStringLiteral("Denominazione (nuova denominazione del SIDI)"), 1405},
    };
    return columns;
}

} // namespace SchoolQueries
