#pragma once
#include "data/DatasetSearch.h"
#include "ui/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Tdm;

// The fixed statements, filters, search fields, grid columns and codes of the
// schools and subject-code tabs, as tables. Nothing here touches a widget or
// the server; SchoolStore runs the statements that are not a list's load.
namespace SchoolQueries {

// Gives the school and subject-code datasets the statements they load at
// first (kSchoolsSql, kSubjectCodesSql).
void setDefaultStatements(Tdm& module);

// -- schools --------------------------------------------------------------------
inline const QString kSchoolsSql = QStringLiteral("SELECT * FROM SCU");
inline const QString kSchoolSequence = QStringLiteral("GEN_SCU");
inline constexpr int kSchoolKeyMax = 32767;   // the key is a 16-bit integer

// The filter list: its captions in order, and the statement of each (empty
// for "SELEZIONATE", which reloads the rows selected in the grid).
struct SchoolFilter {
    QString caption;
    QString sql;
};
const QList<SchoolFilter>& schoolFilters();
inline constexpr int kSelectedFilter = 1;

// "SELECT * FROM SCU WHERE ID in (k1,k2,...)", no order; a list of more
// than 1000 keys is split into lists of 1000 joined by OR.
QString selectedSchoolsSql(const QVariantList& keys);

// The seven search fields of tab 3.
const QList<DatasetSearch::Field>& schoolSearchFields();

// The type-code list: its captions (the first item empty) and the code each
// writes (an empty code is written as NULL).
struct TypeCode {
    QString caption;
    QString code;
};
const QList<TypeCode>& typeCodes();

// The type menu reads every school, loaded or not.
inline const QString kTypeMenuSql = QStringLiteral("SELECT * FROM SCU ORDER BY COMUNE");
// The province whose municipalities the school's municipality menu offers.
inline const QString kBranchProvince = QStringLiteral("QZ");

// The alias normalisation, one statement over every school: upper case,
// double quotes removed; an alias left empty becomes NULL.
inline const QString kNormaliseAliasesSql =
    QStringLiteral("UPDATE SCU SET NOME = NULLIF(REPLACE(UPPER(NOME), '\"', ''), '')");

// -- subject codes -------------------------------------------------------------------
inline const QString kSubjectCodesSql = QStringLiteral("SELECT * FROM CLA ORDER BY SIDI, GRA");
const QList<DatasetSearch::Field>& subjectCodeSearchFields();

// -- grids ------------------------------------------------------------------------------
const QList<GridColumn>& schoolColumns();
const QList<GridColumn>& subjectCodeColumns();

} // namespace SchoolQueries
