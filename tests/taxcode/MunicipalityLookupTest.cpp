/*
 * Checks the municipality table's name and code lookups, and the rule that turns a name's
 * candidates plus a typed birth province into one municipality, a list to choose from, or nothing.
 * Every test reads one small table built once at namespace scope. The results of byName feed
 * chooseMunicipality, so the two are exercised in the order they are used together.
 */
#include "taxcode/MunicipalityLookup.h"

#include <gtest/gtest.h>

namespace {

Municipality row(const char* name, const char* code, const char* province)
{
    return Municipality{QString::fromUtf8(name), code, province, {}, {}, {}};
}

// Holds homonyms on purpose: CASTRO in two provinces, and SAN TEODORO three times with two rows in
// SS, so that a province can single out one candidate or leave several.
const MunicipalityList kTable({
    row("ROMA", "H501", "RM"),
    row("FORLÌ", "D704", "FC"),
    row("CASTRO", "C345", "BG"),
    row("CASTRO", "M261", "LE"),
    row("SAN TEODORO", "H368", "ME"),
    row("SAN TEODORO", "I329", "SS"),
    row("SAN TEODORO", "X999", "SS"),
});

// Keeps the list's order, so each comparison also checks that lookups return rows in table order.
QStringList codes(const QList<Municipality>& list)
{
    QStringList result;
    for (const Municipality& m : list)
        result.append(m.cadastralCode);
    return result;
}

TEST(MunicipalityLookupTest, ByNameIgnoresCaseAndOuterBlanksOnly)
{
    EXPECT_EQ(codes(kTable.byName("ROMA")), QStringList{"H501"});
    EXPECT_EQ(codes(kTable.byName("  ROMA ")), QStringList{"H501"});
    EXPECT_EQ(codes(kTable.byName(QString::fromUtf8("FORLÌ"))), QStringList{"D704"});
    EXPECT_EQ(codes(kTable.byName("CASTRO")), (QStringList{"C345", "M261"}));
    // Any case, as a user types it.
    EXPECT_EQ(codes(kTable.byName("Roma")), QStringList{"H501"});
    EXPECT_EQ(codes(kTable.byName(" roma ")), QStringList{"H501"});
    EXPECT_EQ(codes(kTable.byName(QString::fromUtf8("forlì"))), QStringList{"D704"});
    // Accents count, so FORLI does not match FORLÌ. A doubled inner blank is not collapsed, a
    // prefix is no match, and an empty name finds nothing.
    EXPECT_TRUE(kTable.byName("FORLI").isEmpty());
    EXPECT_TRUE(kTable.byName("SAN  TEODORO").isEmpty());
    EXPECT_TRUE(kTable.byName("ROM").isEmpty());
    EXPECT_TRUE(kTable.byName("").isEmpty());
}

TEST(MunicipalityLookupTest, ByCodeIsExact)
{
    ASSERT_TRUE(kTable.byCode("D704"));
    EXPECT_EQ(kTable.byCode("D704")->name, QString::fromUtf8("FORLÌ"));
    EXPECT_EQ(kTable.byCode("D704")->province, QStringLiteral("FC"));
    // Unlike byName, the code lookup neither folds case nor accepts a prefix.
    EXPECT_FALSE(kTable.byCode("d704"));
    EXPECT_FALSE(kTable.byCode("D70"));
    EXPECT_FALSE(kTable.byCode(""));
}

TEST(MunicipalityLookupTest, HomonymRule)
{
    using Outcome = MunicipalityChoice::Outcome;
    struct Case {
        const char* name;
        const char* province;
        Outcome outcome;
        QStringList codes;  // the one found, or the candidates offered
    };
    // The province is trimmed and compared without case, so ' le ' finds M261. It filters only
    // when there are several candidates. When it keeps more than one, only those kept are offered,
    // so SS leaves I329 and X999 but drops H368.
    const Case cases[] = {
        {"NOWHERE", "RM", Outcome::NotFound, {}},
        {"ROMA", "", Outcome::Found, {"H501"}},
        {"ROMA", "MI", Outcome::Found, {"H501"}},  // a single candidate is the one
        {"CASTRO", "LE", Outcome::Found, {"M261"}},
        {"CASTRO", " le ", Outcome::Found, {"M261"}},
        {"CASTRO", "BG", Outcome::Found, {"C345"}},
        {"CASTRO", "", Outcome::NeedsChoice, {"C345", "M261"}},
        {"CASTRO", "RM", Outcome::NeedsChoice, {"C345", "M261"}},
        {"SAN TEODORO", "ME", Outcome::Found, {"H368"}},
        {"SAN TEODORO", "SS", Outcome::NeedsChoice, {"I329", "X999"}},
    };
    for (const auto& c : cases) {
        const MunicipalityChoice choice = chooseMunicipality(kTable.byName(c.name), c.province);
        EXPECT_EQ(choice.outcome, c.outcome) << c.name << " " << c.province;
        if (c.outcome == Outcome::Found) {
            EXPECT_EQ(QStringList{choice.municipality.cadastralCode}, c.codes) << c.name;
        } else if (c.outcome == Outcome::NeedsChoice) {
            EXPECT_EQ(codes(choice.candidates), c.codes) << c.name << " " << c.province;
        }
    }
}

} // namespace
