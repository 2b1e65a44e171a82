/*
 * Connects the member dataset's fields to the taxcode functions. CalcolaCF checks the mandatory
 * fields, loads the municipalities, resolves the birth municipality through chooseMunicipality and
 * the chooser, and hands it to GeneraCF. GeneraCF computes the code, settles any conflict with the
 * stored CF, writes the fields and calls the save routine. CalcolaCFinverso loads the
 * municipalities and runs InsDatiDaCF, which decodes CF back into the fields. The chooser and the
 * year source can be replaced through their setters.
 */
#include "taxcode/TaxCodeActions.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "taxcode/ComuniDatabase.h"
#include "taxcode/TaxCode.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDate>
#include <QInputDialog>

using namespace taxcode;

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

QVariant textOrNull(const QString& s)
{
    // An empty text becomes a null QString-typed QVariant rather than an empty string.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

} // namespace

TaxCodeActions::TaxCodeActions(Dataset& members, SaveMember save)
    : m_members(members)
    , m_save(std::move(save))
    , m_chooser(&TaxCodeActions::askMunicipality)
    , m_year([] { return QDate::currentDate().year(); })
{
}

bool TaxCodeActions::ControllaCF(const QString& text)
{
    return isValidTaxCode(text);
}

std::optional<MunicipalityList> TaxCodeActions::openMunicipalities()
{
    OpenConnToComuni();
    // When the municipalities table is not active after opening, the user is told and nothing is
    // loaded.
    if (!dm->COMUNI->isActive()) {
        Msg::plain(u8(kComuniUnavailableText));
        return std::nullopt;
    }
    return loadedMunicipalities(*dm->COMUNI);
}

TaxCodeActions::Outcome TaxCodeActions::CalcolaCF(bool showNote)
{
    // With no active dataset or no current row, this returns silently.
    if (!m_members.isActive() || m_members.recNo() < 0)
        return Outcome::NotStored;

    const QString sex = m_members.text(QStringLiteral("SESSO"));
    const QDate born = m_members.value(QStringLiteral("NDATA")).toDate();
    const auto blank = [this](const char* field) { return m_members.text(QLatin1String(field)).trimmed().isEmpty(); };
    // These checks mirror computeTaxCode's, but they run before the municipalities database is
    // opened. SESSO must be exactly "M" or "F"; a lower-case or padded value fails.
    if ((sex != u"M" && sex != u"F") || blank("NCOM") || blank("NOME") || blank("COGN") || !born.isValid()) {
        Msg::box(u8(kMissingDataText), u8(kMissingDataTitle), MsgFlags::Warning);
        return Outcome::NotStored;
    }

    const std::optional<MunicipalityList> municipalities = openMunicipalities();
    if (!municipalities)
        return Outcome::NotStored;

    const QString typed = m_members.text(QStringLiteral("NCOM"));
    const MunicipalityChoice choice =
        chooseMunicipality(municipalities->byName(typed), m_members.text(QStringLiteral("NPROV")));
    Municipality birthPlace;
    switch (choice.outcome) {
    case MunicipalityChoice::Outcome::NotFound:
        Msg::box(u8(kMunicipalityNotFoundText), u8(kMunicipalityNotFoundTitle), MsgFlags::Warning);
        return Outcome::NotStored;
    case MunicipalityChoice::Outcome::Found:
        birthPlace = choice.municipality;
        break;
    case MunicipalityChoice::Outcome::NeedsChoice: {
        // An empty chooser is treated the same as a user who gave up.
        const std::optional<Municipality> picked = m_chooser ? m_chooser(typed.trimmed(), choice.candidates)
                                                             : std::nullopt;
        if (!picked)
            return Outcome::NotStored;
        birthPlace = *picked;
        break;
    }
    }

    const Outcome outcome = GeneraCF(birthPlace);
    // The note follows only a newly written code, never a kept omocodia variant.
    if (outcome == Outcome::Stored && showNote)
        Msg::box(u8(kNoteText), u8(kNoteTitle), MsgFlags::Information);
    return outcome;
}

TaxCodeActions::Outcome TaxCodeActions::GeneraCF(const Municipality& birthPlace)
{
    const QString sex = m_members.text(QStringLiteral("SESSO"));
    // A SESSO of any length other than one becomes a null QChar, which computeTaxCode reports as
    // missing data.
    const TaxCodeInput input{m_members.text(QStringLiteral("COGN")), m_members.text(QStringLiteral("NOME")),
                             sex.size() == 1 ? sex.at(0) : QChar(), m_members.value(QStringLiteral("NDATA")).toDate(),
                             birthPlace.cadastralCode};
    QString code;
    try {
        code = computeTaxCode(input);
    } catch (const AppError& e) {
        // The error's title tells the two failures apart: missing data is a warning, anything else
        // an error.
        const bool missing = e.title() == u8(kMissingDataTitle);
        Msg::box(e.message(), e.title(), missing ? MsgFlags::Warning : MsgFlags::Error);
        return Outcome::NotStored;
    }
    // Never store a code that would not pass its own check.
    if (!isValidTaxCode(code)) {
        Msg::box(u8(kComputeErrorText), u8(kComputeErrorTitle), MsgFlags::Error);
        return Outcome::NotStored;
    }

    const QString stored = m_members.text(QStringLiteral("CF")).trimmed();
    bool keepStored = false;
    // A stored code equal to the computed one prompts nothing and is simply written again.
    // Declining the replacement returns before edit, so nothing changes.
    if (!stored.isEmpty() && stored != code) {
        if (isHomocodeVariant(stored, code)) {
            keepStored = true;
        } else if (!Msg::askDestructive(QStringLiteral("Il codice fiscale memorizzato * %1 * è diverso da quello calcolato * %2 *."
                                            "\n\rVuoi sostituirlo?")
                                 .arg(stored, code),
                             u8(kConfirmTitle), MsgFlags::Question)) {
            return Outcome::NotStored;
        }
    }

    m_members.edit();
    // NPROV takes the municipality's province even when the stored code is kept.
    m_members.setValue(QStringLiteral("NPROV"), textOrNull(birthPlace.province));
    if (!keepStored)
        m_members.setValue(QStringLiteral("CF"), code);
    m_save();

    if (keepStored) {
        Msg::box(QStringLiteral("Il codice fiscale memorizzato * %1 * è una variante per omocodia di quello calcolato "
                                "* %2 *: viene mantenuto.")
                     .arg(stored, code),
                 u8(kNoteTitle), MsgFlags::Information);
        return Outcome::KeptHomocode;
    }
    return Outcome::Stored;
}

bool TaxCodeActions::CalcolaCFinverso()
{
    if (!m_members.isActive() || m_members.recNo() < 0)
        return false;
    const std::optional<MunicipalityList> municipalities = openMunicipalities();
    if (!municipalities)
        return false;
    return InsDatiDaCF(*municipalities);
}

bool TaxCodeActions::InsDatiDaCF(const MunicipalityLookup& municipalities)
{
    if (!m_members.isActive() || m_members.recNo() < 0)
        return false;

    const QString code = m_members.text(QStringLiteral("CF"));
    const QString surname = m_members.text(QStringLiteral("COGN"));
    const QString name = m_members.text(QStringLiteral("NOME"));
    // The name part of the message is used only when both surname and name are non-empty.
    const QString who = !surname.isEmpty() && !name.isEmpty()
                            ? QStringLiteral("di ") + surname + QLatin1Char(' ') + name
                            : QString();
    // isValidTaxCode trims by itself, so surrounding blanks do not make the code invalid. The
    // answer to the question is ignored.
    if (!ControllaCF(code)) {
        // Whatever the answer, nothing is changed.
        Msg::ask(QStringLiteral("Il codice fiscale * ") + code + QStringLiteral(" * ") + who
                     + QStringLiteral(" non è valido. ") + QStringLiteral("\n\r") + QStringLiteral("Vuoi continuare?"),
                 u8(kConfirmTitle), MsgFlags::Question);
        return false;
    }

    // An emptied year source falls back to the current date's year.
    const std::optional<DecodedTaxCode> decoded = decodeTaxCode(code.trimmed(), m_year ? m_year() : QDate::currentDate().year());
    // Editing and saving happen even when the date does not exist; in that case the member is
    // saved unchanged.
    m_members.edit();
    if (decoded) {
        m_members.setValue(QStringLiteral("NDATA"), decoded->birthDate);
        m_members.setValue(QStringLiteral("SESSO"), QString(decoded->sex));
        // The decoded cadastral code has its digits restored, so it matches the table's codes.
        // Blank names and provinces never overwrite the fields.
        if (const std::optional<Municipality> place = municipalities.byCode(decoded->cadastralCode)) {
            if (!place->name.isEmpty())
                m_members.setValue(QStringLiteral("NCOM"), place->name);
            if (!place->province.isEmpty())
                m_members.setValue(QStringLiteral("NPROV"), place->province);
        }
    }
    m_save();
    return true;
}

std::optional<Municipality> TaxCodeActions::askMunicipality(const QString& name, const QList<Municipality>& candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    QStringList items;
    for (const Municipality& m : candidates)
        items << QStringLiteral("%1 (%2) - %3").arg(m.name, m.province, m.cadastralCode);
    bool ok = false;
    const QString picked =
        QInputDialog::getItem(QApplication::activeWindow(), u8(kChooseMunicipalityTitle),
                              QStringLiteral("Più comuni si chiamano %1.\nScegli il comune di nascita:").arg(name),
                              items, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    // The items were built in candidate order, so the first item with the picked text maps back to
    // its candidate by index.
    const qsizetype index = items.indexOf(picked);
    if (index < 0)
        return std::nullopt;
    return candidates.at(index);
}
