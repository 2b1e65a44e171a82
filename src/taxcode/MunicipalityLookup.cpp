/*
 * MunicipalityList keeps the municipality rows in memory and answers both lookups by a linear
 * scan. chooseMunicipality then narrows the rows that byName returned for a typed name down to
 * one, using the birth province.
 */
#include "taxcode/MunicipalityLookup.h"

MunicipalityList::MunicipalityList(QList<Municipality> rows)
    : m_rows(std::move(rows))
{
}

QList<Municipality> MunicipalityList::byName(const QString& name) const
{
    // Only the query is trimmed; each row's name is compared as stored. A blank query returns an
    // empty list without scanning.
    const QString wanted = name.trimmed();
    QList<Municipality> found;
    if (wanted.isEmpty())
        return found;
    for (const Municipality& row : m_rows) {
        if (row.name.compare(wanted, Qt::CaseInsensitive) == 0)
            found.append(row);
    }
    return found;
}

std::optional<Municipality> MunicipalityList::byCode(const QString& cadastralCode) const
{
    // The comparison is exact and case-sensitive. When two rows share a code, the first one in
    // list order is returned.
    if (cadastralCode.isEmpty())
        return std::nullopt;
    for (const Municipality& row : m_rows) {
        if (row.cadastralCode == cadastralCode)
            return row;
    }
    return std::nullopt;
}

MunicipalityChoice chooseMunicipality(const QList<Municipality>& candidates,
                                      const QString& birthProvince)
{
    MunicipalityChoice choice;
    if (candidates.isEmpty())
        return choice;
    if (candidates.size() == 1) {
        choice.outcome = MunicipalityChoice::Outcome::Found;
        choice.municipality = candidates.first();
        return choice;
    }

    // Suppose the candidates' provinces are "RM", "MI" and "RM". A birth province of "rm" puts two
    // rows in inProvince, so the user chooses between those two. A province of "TO", or a blank
    // one, leaves inProvince empty, so the user chooses among all three.
    const QString province = birthProvince.trimmed();
    QList<Municipality> inProvince;
    if (!province.isEmpty()) {
        for (const Municipality& m : candidates) {
            if (m.province.trimmed().compare(province, Qt::CaseInsensitive) == 0)
                inProvince.append(m);
        }
    }
    if (inProvince.size() == 1) {
        choice.outcome = MunicipalityChoice::Outcome::Found;
        choice.municipality = inProvince.first();
        return choice;
    }
    choice.outcome = MunicipalityChoice::Outcome::NeedsChoice;
    choice.candidates = inProvince.isEmpty() ? candidates : inProvince;
    return choice;
}
