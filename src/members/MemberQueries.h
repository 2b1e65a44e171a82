#pragma once
#include "data/Dataset.h"
#include "data/DatasetSearch.h"
#include "ui/GridColumn.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Tdm;

// The fixed statements, selections, search fields and grid columns of the
// member register, as tables. Nothing here touches a widget or the server;
// MemberStore runs the checks and writes.
namespace MemberQueries {

// The member list loaded at every login and by "TUTTI".
inline const QString kDefaultSql = QStringLiteral("SELECT * FROM ISC WHERE NAS IS NULL ORDER BY COGN, NOME");
inline const QString kOrder = QStringLiteral(" ORDER BY COGN, NOME");
// Gives the member dataset the statement it loads at first (kDefaultSql).
void setDefaultStatements(Tdm& module);

// "SELECT * FROM ISC WHERE <condition> ORDER BY COGN, NOME"
QString whereStatement(const QString& condition);

// -- the five selections of the search bar ---------------------------------
struct RadioSelection {
    QString label;   // caption of the radio and text of LabelSelezione
    QString hint;
    QString sql;
};
const QList<RadioSelection>& radioSelections();

// -- the predefined selections of the filter panel's menu ---------------------
struct Selection {
    int tag;
    QString group;     // submenu caption, empty for a top-level item
    QString caption;   // the caption at start (mailing lists take their names)
    QString sql;       // the statement; empty for "SELEZIONATI" (tag 12)
    QString grade;     // GRADO value whose paying percentages follow (tags 131-134)
    int list = 0;      // mailing list 1..8 (tags 111-118), else 0
};
// In menu order; submenus appear where their first item does.
const QList<Selection>& selections();
const Selection* selection(int tag);
constexpr int kTagSelected = 12;

// The statement that loads the members with the given keys (hidden ones
// too): one IN list per chunk of at most 1000 keys, joined by OR, so that a
// large selection stays within the server's limit on a list.
QString keysStatement(const QVariantList& keys);

// The statements of the paying percentages: members of the grade, not
// hidden, paying, with the role given (TI or TD). Bound: grade, role.
QString payingCountSql();
// "Paganti: TI(ti)=x,xx% | TD(td)=y,yy% " with the percentages of n; n = 0
// gives 0,00%.
QString percentLine(int n, int ti, int td);

// The grade filter: "ISCRITTI" without ATA, narrowed on the client.
inline const QString kGradeSql =
    QStringLiteral("SELECT * FROM ISC WHERE NAS IS NULL AND (STATO<>'X' OR STATO IS NULL) "
                   "AND (CODMAT<>'ATA' OR CODMAT IS NULL) ORDER BY COGN, NOME");
inline const QStringList kGrades = {QStringLiteral("INFANZIA"), QStringLiteral("PRIMARIA"),
                                    QStringLiteral("SECONDARIA I GRADO"), QStringLiteral("SECONDARIA II GRADO")};
// Rows whose GRADO is exactly one of `grades`.
Dataset::Predicate gradePredicate(int gradoField, const QStringList& grades);

// The filter by date of last change (bound: the date).
enum class DateFilter { Before, After, On };
QString dateSql(DateFilter which);
QString dateLabel(DateFilter which, const QDate& date);

// -- the checks and writes of the member commands (run by MemberStore) ---------
// Heads of "... WHERE ID in (k1,k2,...)": the members hidden, shown again.
inline const QString kHideSql = QStringLiteral("UPDATE ISC SET NAS='N' WHERE ID in");
inline const QString kShowSql = QStringLiteral("UPDATE ISC SET NAS=NULL WHERE ID in");
// Members with this surname and name (bound), hidden ones too.
inline const QString kNamedCountSql = QStringLiteral("SELECT COUNT(*) FROM ISC WHERE COGN = ? AND NOME = ?");
// Members other than one (bound: value, key) holding the value in a
// credential column (USN, PSW).
QString credentialCountSql(const QString& column);

// -- other areas' tables as the member card reads them ----------------------------
// The schools by municipality (the card's municipality menu).
inline const QString kSchoolsByMunicipalitySql = QStringLiteral("SELECT * FROM SCU ORDER BY COMUNE");
// The subject codes by description (the card's subject-class list).
inline const QString kSubjectCodesByNameSql = QStringLiteral("SELECT * FROM CLA ORDER BY DEN");

// -- search fields --------------------------------------------------------------
// How a search field compares the typed text (the search component's rules).
using Match = DatasetSearch::Match;
struct SearchField {
    QString caption;
    QString field;   // column searched; also the entry's identity in the list
    Match match;
};
// The eleven fixed entries, then one per mailing list with a name (slot Lk).
const QList<SearchField>& fixedSearchFields();
QList<SearchField> searchFields(const QStringList& listNames);
std::optional<SearchField> searchField(const QList<SearchField>& fields, const QString& field);
// How an entry's column is searched (the list slots L1..L8 as their entries).
Match matchOf(const QString& field);
// Compares case-sensitively; typed characters are all literal.
Dataset::Predicate searchPredicate(int fieldIndex, Match match, const QString& text);

// -- the members grid --------------------------------------------------------------
// The 42 columns, in design order; a column without a title of its own is
// titled with its field's name.
const QList<GridColumn>& gridColumns();
int gridColumn(const QString& field);     // position, -1 when absent

struct ColumnSet {
    QString caption;
    QStringList fields;   // empty: every column
};
const QList<ColumnSet>& columnSets();
// What the login shows before the fit button adds PAGANTE.
const QStringList& loginColumns();
// Widths the fit button sets whatever the columns' titles measure.
const QList<QPair<QString, int>>& fixedWidths();

} // namespace MemberQueries
