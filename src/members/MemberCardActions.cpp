/*
 * Runs the member card's actions that change member data. Single-member actions edit the current
 * row of the card's member dataset and then post or save it. The "Tutti" variants, chosen by a
 * checkbox, first post any pending edit. They then walk every shown row and write each change
 * through a MemberBulkUpdate, which skips rows changed elsewhere and reloads the list at the end.
 * Every write passes requireAdmin first. GradeRules holds the text matching shared by the
 * single-member and bulk grade paths.
 */
#include "members/MemberCardActions.h"

#include "members/MemberBulkUpdate.h"
#include "members/MemberCardArea.h"
#include "ui/BusyScope.h"
#include "members/MemberCardWidgets.h"
#include "members/MemberQueries.h"
#include "members/MembersTable.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "ui/FormBuilder.h"
#include "ui/MessageService.h"
#include "ui/TextRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

// ---------------------------------------------------------------------------
// Grade rules

namespace GradeRules {

namespace {
const QString kInfanzia = QStringLiteral("INFANZIA");
const QString kPrimaria = QStringLiteral("PRIMARIA");
const QString kSecI = QStringLiteral("SECONDARIA I GRADO");
const QString kSecII = QStringLiteral("SECONDARIA II GRADO");

bool has(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}
} // namespace

std::optional<QString> single(const QString& qualifica, const QString& grado)
{
    // Stops at the first match, checking EL, then EQ, then SUP, case-insensitively. A text
    // containing both "EL" and "EQ" gives PRIMARIA here, unless the grade is INFANZIA, in which
    // case the EQ rule applies.
    if (has(qualifica, "EL") && grado != kInfanzia)
        return kPrimaria;
    if (has(qualifica, "EQ"))
        return kSecI;
    if (has(qualifica, "SUP"))
        return kSecII;
    return std::nullopt;
}

QString bulk(const QString& qualifica, const QString& grado)
{
    // Later rules override earlier ones here, so a text with both "EL" and "EQ" gives SECONDARIA I
    // GRADO, not PRIMARIA as in single. When nothing matches, the loaded grade comes back instead
    // of nothing.
    QString result = grado;
    if (has(qualifica, "EL") && grado != kInfanzia)
        result = kPrimaria;
    if (has(qualifica, "EQ"))
        result = kSecI;
    // The SUPPL prefix test is case-sensitive, so an upper-case "SUPPL..." is not taken as SUP,
    // while a lower-case "suppl..." still matches.
    if (has(qualifica, "SUP") && !qualifica.startsWith(QLatin1String("SUPPL")))
        result = kSecII;
    return result;
}

} // namespace GradeRules

// ---------------------------------------------------------------------------

namespace {

const QString kCheckTitle = QStringLiteral("FOLVA TRESK: verifica campo");
const QString kConfirmTitle = QStringLiteral("FOLVA TRESK: richiesta di conferma");

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal and a null never equals a non-null; other values compare as text, so the
    // integer 5 and the string "5" count as the same.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

} // namespace

namespace {

// Before a walk over the shown members: a change the user was typing is
// posted first, so that the walk never drops it.
void postPending(Dataset& isc)
{
    if (isc.isEditing())
        isc.post();
}

} // namespace

MemberCardActions::MemberCardActions(MemberCardArea& card)
    : QObject(&card), m_card(card)
{
}

// -- fixed-value buttons ------------------------------------------------------------

void MemberCardActions::setFixedValue(const QString& column, const QVariant& value)
{
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    // The value goes into the current row and is saved at once through the card's member save
    // routine.
    isc->edit();
    isc->setValue(column, value);
    m_card.saveMember();
}

// -- colour marks -----------------------------------------------------------------------

void MemberCardActions::applyMark(QLineEdit* edit)
{
    // Base and Text are reset to the application defaults first, so a field whose code changed
    // loses its old mark, and an empty or unlisted code keeps these defaults.
    const QPalette defaults = QApplication::palette(edit);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, defaults.color(QPalette::Base));
    pal.setColor(QPalette::Text, defaults.color(QPalette::Text));

    const QString t = edit->text();
    // I, P, N, A and X colour the background, while SI, NO, M and F colour the text; matching is
    // exact and case-sensitive, so "si" stays uncoloured.
    if (t.isEmpty())
        ; // the standard background
    else if (t == QLatin1String("I"))
        pal.setColor(QPalette::Base, QColor(0, 255, 0));
    else if (t == QLatin1String("P"))
        pal.setColor(QPalette::Base, QColor(166, 202, 240));
    else if (t == QLatin1String("N"))
        pal.setColor(QPalette::Base, QColor(255, 255, 0));
    else if (t == QLatin1String("A"))
        pal.setColor(QPalette::Base, QColor(255, 0, 255));
    else if (t == QLatin1String("X"))
        pal.setColor(QPalette::Base, QColor(255, 0, 0));
    else if (t == QLatin1String("SI"))
        pal.setColor(QPalette::Text, QColor(0, 128, 0));
    else if (t == QLatin1String("NO"))
        pal.setColor(QPalette::Text, QColor(255, 0, 0));
    else if (t == QLatin1String("M"))
        pal.setColor(QPalette::Text, MembersTable::kMale);   // as the members grid marks it
    else if (t == QLatin1String("F"))
        pal.setColor(QPalette::Text, QColor(255, 0, 255));
    edit->setPalette(pal);
}

// -- "Aa" -------------------------------------------------------------------------------------

void MemberCardActions::bLowercaseEmailClick()
{
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    postPending(*isc);
    // Lower-casing follows Italian rules through QLocale; a row counts as changed only when the
    // lowered text differs from the loaded one.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const int email = isc->fieldIndexOrThrow(QStringLiteral("EMAIL"));
    // The row count is read once before any write, and the reload happens only in finish, so the
    // row indexes stay valid for the whole walk.
    const int total = isc->recordCount();
    MemberBulkUpdate lower(*m_card.module(), *isc);
    {
        BusyScope busy;
        for (int i = 0; i < total; ++i) {
            const QVariant address = isc->valueAt(i, email);
            const QString text = address.toString();
            if (!text.isEmpty() && UiRoutines::IsValidEmail(text) && italian.toLower(text) != text) {
                // The walk ends on the last member, which is saved through
                // the member save routine and so takes the date of change.
                QList<Tdm::ColumnValue> set{{QStringLiteral("EMAIL"), italian.toLower(text)}};
                if (i == total - 1)
                    set.append({QStringLiteral("MODDATA2"), QDate::currentDate()});
                // The loaded address is the condition, so an address changed meanwhile at another
                // workstation is skipped and named in the closing warning.
                lower.write(i, set, {{QStringLiteral("EMAIL"), address}});
            }
            // The busy scope yields only when due() reports it, not on every row.
            if (busy.due())
                busy.breathe();
        }
    }
    lower.finish(QStringLiteral("Folva: indirizzi e-mail in minuscolo"));
}

// -- subject-class list ----------------------------------------------------------------------

bool MemberCardActions::cbClasseConcorsoSIDIDropDown()
{
    PopupComboBox* list = m_card.cbClasseConcorsoSIDI;
    Dataset* cla = m_card.module()->CLA;
    if (!m_card.hasMember() || !cla->isActive())
        return false;
    // Any pending edit on the subject-class dataset is posted before its SQL is replaced and
    // reloaded, so the reload cannot drop it.
    MemberCardArea::postPendingEdit(cla, QStringLiteral("4. Classi di concorso"));
    // Read again, in description order; tab 4 keeps its current code.
    cla->setSql(MemberQueries::kSubjectCodesByNameSql);
    cla->refresh();

    list->clear();
    // Index 0 is CANCELLA, which the click handler reads as clearing the class; each later item
    // shows "code description" and carries the bare code as its item data.
    list->addItem(QStringLiteral("CANCELLA"));
    const int sidi = cla->fieldIndexOrThrow(QStringLiteral("SIDI"));
    const int den = cla->fieldIndexOrThrow(QStringLiteral("DEN"));
    // Rows are read through totalCount and storeRow rather than recordCount and valueAt.
    for (int r = 0; r < cla->totalCount(); ++r) {
        const Dataset::Row& row = cla->storeRow(r);
        const QString code = row.value(sidi).toString();
        list->addItem(code + QLatin1Char(' ') + row.value(den).toString(), code);
    }
    list->setCurrentIndex(-1);
    return true;
}

void MemberCardActions::cbClasseConcorsoSIDIClick(int index)
{
    PopupComboBox* list = m_card.cbClasseConcorsoSIDI;
    struct Placeholder {
        PopupComboBox* l;
        ~Placeholder() { l->setCurrentIndex(-1); }
    } placeholder{list};

    // An index outside the list does nothing beyond the selection reset done by the placeholder.
    if (!m_card.hasMember() || index < 0 || index >= list->count())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    isc->edit();
    // Index 0, CANCELLA, clears both the description and the code.
    if (index == 0) {
        isc->setValue(QStringLiteral("DENSIDI"), QVariant());
        isc->setValue(QStringLiteral("MAT"), QVariant());
    } else {
        // The description is cut to what its column holds.
        const int length = isc->field(isc->fieldIndexOrThrow(QStringLiteral("DENSIDI"))).length;
        const QString text = list->itemText(index);
        isc->setValue(QStringLiteral("DENSIDI"), length > 0 ? text.left(length) : text);
        // MAT takes the bare code stored as item data, not the displayed text.
        isc->setValue(QStringLiteral("MAT"), list->itemData(index));
    }
    // Posted directly rather than saved through the card's member save routine, as the fixed-value
    // buttons do.
    isc->post();
}

// -- grade from the qualification ------------------------------------------------------------

void MemberCardActions::bAggiornaGradoScolasticoClick()
{
    // The counters are zeroed on every click, so after a single-member update they read 0.
    m_card.LabelAggRuolo->setText(QStringLiteral("0"));
    m_card.LabelAggRuoloTrovati->setText(QStringLiteral("0"));
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    if (m_card.cboxTuttiCodiceStato->isChecked()) {
        AggiornaGradoScolasticoTutti();
        return;
    }
    Dataset* isc = m_card.members();
    const QString qualifica = isc->text(QStringLiteral("QUALIFICA"));
    if (qualifica.trimmed().isEmpty()) {
        Msg::box(QStringLiteral("Il campo *Ruolo-qualifica* è vuoto."), kCheckTitle, MsgFlags::Warning);
        return;
    }
    const QString grado = isc->text(QStringLiteral("GRADO"));
    const std::optional<QString> grade = GradeRules::single(qualifica, grado);
    // When no rule matched or the grade is already right, nothing is edited.
    if (!grade || *grade == grado)
        return;
    isc->edit();
    isc->setValue(QStringLiteral("GRADO"), *grade);
    isc->post();
}

void MemberCardActions::AggiornaGradoScolasticoTutti()
{
    if (!Msg::askDestructive(QStringLiteral("Procedere con l'aggiornamento del *Grado scolastico* in base al confronto con il "
                                 "campo *Ruolo-Qualifica* degli iscritti visualizzati?\n\r\n\r"
                                 "N.B. I campi non confrontabili o vuoti saranno saltati."),
                  kConfirmTitle, MsgFlags::Question))
        return;
    Dataset* isc = m_card.members();
    postPending(*isc);
    QLabel* readLabel = m_card.LabelAggRuolo;
    QLabel* doneLabel = m_card.LabelAggRuoloTrovati;
    // read counts every row, and updated counts only rows whose conditional write succeeded. The
    // labels show for example "37 di 120" and the updated count, refreshed when the busy scope is
    // due and once more at the end.
    const int total = isc->recordCount();
    int read = 0, updated = 0;
    auto show = [&] {
        readLabel->setText(QStringLiteral("%1 di %2").arg(read).arg(total));
        doneLabel->setText(QString::number(updated));
    };

    const int q = isc->fieldIndexOrThrow(QStringLiteral("QUALIFICA"));
    const int g = isc->fieldIndexOrThrow(QStringLiteral("GRADO"));
    const QDate today = QDate::currentDate();
    MemberBulkUpdate grades(*m_card.module(), *isc);
    {
        BusyScope busy;
        for (int i = 0; i < total; ++i) {
            ++read;
            const QVariant qualifica = isc->valueAt(i, q);
            if (!qualifica.toString().trimmed().isEmpty()) {
                const QVariant grado = isc->valueAt(i, g);
                // bulk returns the loaded grade when no rule applies, so that row fails the
                // inequality test below and gets no write.
                const QString grade = GradeRules::bulk(qualifica.toString(), grado.toString());
                // The grade comes from the qualification and the grade loaded;
                // a member whose grade changes takes the date of change.
                if (grade != grado.toString()
                    && grades.write(i, {{QStringLiteral("GRADO"), grade}, {QStringLiteral("MODDATA2"), today}},
                                    {{QStringLiteral("QUALIFICA"), qualifica}, {QStringLiteral("GRADO"), grado}}))
                    ++updated;
            }
            if (busy.due()) {
                show();
                busy.breathe();
            }
        }
        show();
    }
    grades.finish(QStringLiteral("FOLVA TRESK: aggiornamento grado scolastico"));
}

// -- alias and municipality from the office -------------------------------------------------------

std::optional<SchoolMatch> MemberCardActions::schoolForOffice(const Dataset& schools, const QString& uff)
{
    // An empty office, an inactive school dataset, or a missing UFF, NOME or COMUNE column all
    // give no match rather than an error.
    if (!schools.isActive() || uff.trimmed().isEmpty())
        return std::nullopt;
    const int u = schools.fieldIndex(QStringLiteral("UFF"));
    const int n = schools.fieldIndex(QStringLiteral("NOME"));
    const int c = schools.fieldIndex(QStringLiteral("COMUNE"));
    if (u < 0 || n < 0 || c < 0)
        return std::nullopt;
    for (int r = 0; r < schools.totalCount(); ++r) {
        const Dataset::Row& row = schools.storeRow(r);
        const QVariant office = row.value(u);
        // The office must match exactly, case and spaces included, and the first matching school
        // wins; rows with a null office never match.
        if (!office.isNull() && office.toString() == uff)
            return SchoolMatch{row.value(n).toString(), row.value(c)};
    }
    return std::nullopt;
}

namespace {

// Writes the school's alias and municipality into the current member when
// they differ; true when the row was written.
bool copySchool(Dataset& isc, const SchoolMatch& school)
{
    // An empty alias is treated as NULL, so a member with no SEDE and a school with an empty name
    // count as equal and nothing is written.
    const QVariant nome = school.nome.isEmpty() ? QVariant() : QVariant(school.nome);
    if (sameValue(isc.value(QStringLiteral("SEDE")), nome) && sameValue(isc.value(QStringLiteral("COMUNE")), school.comune))
        return false;
    isc.edit();
    isc.setValue(QStringLiteral("SEDE"), nome);
    isc.setValue(QStringLiteral("COMUNE"), school.comune);
    // Unlike the walk, this write has no condition on the loaded values: it edits and posts the
    // current row directly.
    isc.post();
    return true;
}

} // namespace

void MemberCardActions::bAggiornaComuneAliasClick()
{
    m_card.LabelAggUfficio->setText(QStringLiteral("0"));
    m_card.LabelAggUfficioTrovati->setText(QStringLiteral("0"));
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    if (m_card.cboxTuttiUfficio->isChecked()) {
        AggiornaComuneAliasTutti();
        return;
    }
    Dataset* isc = m_card.members();
    const QString uff = isc->text(QStringLiteral("UFF"));
    if (uff.trimmed().isEmpty()) {
        Msg::box(QStringLiteral("Il campo *Ufficio* è vuoto."), kCheckTitle, MsgFlags::Warning);
        return;
    }
    const std::optional<SchoolMatch> school = schoolForOffice(*m_card.module()->SCU, uff);
    if (!school) {
        Msg::box(QStringLiteral("Nessuna corrispondenza trovata."),
                 QStringLiteral("Folva: verifica collegamento fra i campi"), MsgFlags::Warning);
        return;
    }
    // The result is ignored, so nothing is reported when the member already matched the school.
    copySchool(*isc, *school);
}

void MemberCardActions::AggiornaComuneAliasTutti()
{
    if (!Msg::askDestructive(QStringLiteral("Procedere con l'aggiornamento dei campi *Comune* e *Alias istituto* mediante "
                                 "confronto con il campo *Ufficio* degli iscritti selezionati?\n\r\n\r"
                                 "N.B. I campi non confrontabili o vuoti saranno saltati."),
                  kConfirmTitle, MsgFlags::Question))
        return;
    Dataset* isc = m_card.members();
    postPending(*isc);
    const Dataset& schools = *m_card.module()->SCU;
    QLabel* readLabel = m_card.LabelAggUfficio;
    QLabel* foundLabel = m_card.LabelAggUfficioTrovati;
    const int total = isc->recordCount();
    int read = 0, found = 0;
    auto show = [&] {
        readLabel->setText(QStringLiteral("%1 di %2").arg(read).arg(total));
        foundLabel->setText(QString::number(found));
    };

    const int u = isc->fieldIndexOrThrow(QStringLiteral("UFF"));
    const int sede = isc->fieldIndexOrThrow(QStringLiteral("SEDE"));
    const int comune = isc->fieldIndexOrThrow(QStringLiteral("COMUNE"));
    MemberBulkUpdate schoolsOfMembers(*m_card.module(), *isc);
    {
        BusyScope busy;
        for (int i = 0; i < total; ++i) {
            ++read;
            const QVariant uff = isc->valueAt(i, u);
            if (!uff.toString().trimmed().isEmpty()) {
                // found counts members whose office matched a school, whether or not anything is
                // then written.
                if (const std::optional<SchoolMatch> school = schoolForOffice(schools, uff.toString())) {
                    ++found;
                    // Alias and municipality come from the office loaded; only
                    // what differs is written, where nothing changed meanwhile.
                    const QVariant nome = school->nome.isEmpty() ? QVariant() : QVariant(school->nome);
                    // UFF is always a condition. SEDE and COMUNE join set and unchanged only when
                    // they differ, so a member that already matches leaves set empty and gets no
                    // write. No MODDATA2 is added here.
                    QList<Tdm::ColumnValue> set, unchanged{{QStringLiteral("UFF"), uff}};
                    if (!sameValue(isc->valueAt(i, sede), nome)) {
                        set.append({QStringLiteral("SEDE"), nome});
                        unchanged.append({QStringLiteral("SEDE"), isc->valueAt(i, sede)});
                    }
                    if (!sameValue(isc->valueAt(i, comune), school->comune)) {
                        set.append({QStringLiteral("COMUNE"), school->comune});
                        unchanged.append({QStringLiteral("COMUNE"), isc->valueAt(i, comune)});
                    }
                    if (!set.isEmpty())
                        schoolsOfMembers.write(i, set, unchanged);
                }
            }
            if (busy.due()) {
                show();
                busy.breathe();
            }
        }
        show();
    }
    // finish commits every write at once, reloads the list and names any skipped members.
    schoolsOfMembers.finish(QStringLiteral("FOLVA TRESK: aggiornamento comune e alias"));
}
