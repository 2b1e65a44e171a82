#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class Dataset;
class MemberCardArea;
class QLabel;
class QLineEdit;

// The school grade read from the national qualification text. The card's
// single form and its bulk form apply different rules, on purpose.
namespace GradeRules {
// First rule that matches wins; nullopt when none does.
std::optional<QString> single(const QString& qualifica, const QString& grado);
// Every rule is tried in turn, a later one overriding an earlier one; the
// result is the grade the member ends with (unchanged when nothing applies).
QString bulk(const QString& qualifica, const QString& grado);
}

// A school found by its office name.
struct SchoolMatch {
    QString nome;     // the alias, SCU.NOME
    QVariant comune;  // SCU.COMUNE (may be NULL)
};

// The commands of sub-tab 1 that are not value menus or credentials: the
// fixed-value buttons, the colour marks, the lower-casing of e-mail
// addresses, the subject-class list and the two derivations (grade from the
// qualification; alias and municipality from the office), each single and
// bulk. The bulk forms and "Aa" write through MemberBulkUpdate: a member
// changed meanwhile at another workstation keeps that change.
class MemberCardActions : public QObject {
    Q_OBJECT
public:
    explicit MemberCardActions(MemberCardArea& card);

    // A fixed-value button: the column takes the value (NULL when invalid)
    // and the member is saved at once.
    void setFixedValue(const QString& column, const QVariant& value);

    // STATOChange: the edit's colours follow its text. Both colours go back
    // to the defaults first.
    static void applyMark(QLineEdit* edit);

    // "Aa": every shown member's well-formed address in lower case; the
    // last shown member, when its address changes, takes the date of change.
    void bLowercaseEmailClick();

    // The subject-class list: filled as it drops down (false: stays closed),
    // and the choice of an item (0 = "CANCELLA").
    bool cbClasseConcorsoSIDIDropDown();
    void cbClasseConcorsoSIDIClick(int index);

    void bAggiornaGradoScolasticoClick();
    // The bulk form stamps the date of change on the members whose grade it
    // changed.
    void AggiornaGradoScolasticoTutti();
    void bAggiornaComuneAliasClick();
    void AggiornaComuneAliasTutti();

    // The school whose office is exactly `uff`, among every loaded school
    // whatever tab 3 filters; tab 3's current school does not move.
    static std::optional<SchoolMatch> schoolForOffice(const Dataset& schools, const QString& uff);

private:
    MemberCardArea& m_card;
};
