#pragma once
#include "taxcode/Municipality.h"

#include <QList>
#include <optional>

// Where the tax code finds municipalities: by name to compute a code, by
// cadastral code to decode one.
class MunicipalityLookup {
public:
    virtual ~MunicipalityLookup() = default;

    // Every municipality whose name equals the text, in any case, leading
    // and trailing blanks of the text ignored; inner blanks as typed.
    virtual QList<Municipality> byName(const QString& name) const = 0;
    // The municipality with exactly this cadastral code.
    virtual std::optional<Municipality> byCode(const QString& cadastralCode) const = 0;
};

// A lookup over rows already loaded in memory.
class MunicipalityList : public MunicipalityLookup {
public:
    MunicipalityList() = default;
    explicit MunicipalityList(QList<Municipality> rows);

    QList<Municipality> byName(const QString& name) const override;
    std::optional<Municipality> byCode(const QString& cadastralCode) const override;

    const QList<Municipality>& rows() const { return m_rows; }

private:
    QList<Municipality> m_rows;
};

// Which of the municipalities sharing a name is the birth municipality.
struct MunicipalityChoice {
    enum class Outcome {
        NotFound,     // no candidate at all
        Found,        // `municipality` is the one
        NeedsChoice,  // the user must pick one of `candidates`
    };
    Outcome outcome = Outcome::NotFound;
    Municipality municipality;
    QList<Municipality> candidates;
};

// A single candidate is the one. Among several, the one whose province is the
// member's birth province (NPROV; blanks and case ignored) wins; when no
// candidate or more than one is in that province, the user has to choose,
// among those in the province if any, otherwise among all.
MunicipalityChoice chooseMunicipality(const QList<Municipality>& candidates,
                                      const QString& birthProvince);
