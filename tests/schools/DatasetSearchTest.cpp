// The search, count and sort component over the schools of the test fixture.
#include "support/DataModuleTest.h"

#include "data/DatasetSearch.h"
#include "schools/SchoolQueries.h"

namespace {

// Fixture with the schema and the small test data loaded, and one DatasetSearch over SCU whose
// count callback appends every reported count to counted. Each check can then read the newest
// count with counted.last().
class DatasetSearchTest : public DataModuleTest {
protected:
    DatasetSearchTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")}) {}

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // Runs before scu().open(), so the dataset opens with the statements SchoolQueries
        // installs.
        SchoolQueries::setDefaultStatements(*module);
        scu().open();
        // The lambda captures this, and the unique_ptr member ties the search's lifetime to the
        // fixture that receives its counts.
        search = std::make_unique<DatasetSearch>(scu(), SchoolQueries::schoolSearchFields(),
                                                 [this](int n) { counted << n; });
    }

    Dataset& scu() { return *module->SCU; }
    // IDs of the rows the filter leaves visible, sorted ascending, so expectations do not depend
    // on the dataset's row order.
    QList<int> shown()
    {
        QList<int> ids;
        for (int r = 0; r < scu().recordCount(); ++r)
            ids << scu().valueAt(r, QStringLiteral("ID")).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Index of the search field with this caption, or -1 when none matches. The tests also pass -1
    // on purpose to mean "no field chosen".
    static int field(const char* caption)
    {
        const auto& fields = SchoolQueries::schoolSearchFields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].caption == QLatin1String(caption))
                return i;
        return -1;
    }

    std::unique_ptr<DatasetSearch> search;
    QList<int> counted;
};

TEST_F(DatasetSearchTest, TypedTextFollowsTheFieldsCaseRuleAndAChosenFieldTakesItAsTyped)
{
    // Fixture: 1 TAVRENNA qzic..., 2 TAVRENNA qzps..., 3 MONTEVALLE 'scuola "santa chiara"',
    // 4 SAN FELICE, 5 BORGO SANT'ELIA, 6 MONTEVALLE; phones 0999100100, 0999200200, ...
    const struct {
        const char* field;
        const char* text;
        bool typed;   // typed (the field's rule) or the field chosen with the text there
        QList<int> ids;
    } cases[] = {
        {"Comune", "mon", true, {3, 6}},
        {"Comune", "mon", false, {}},
        {"Comune", "MON", false, {3, 6}},
        {"Alias istituto", "ic", true, {1, 6}},
        {"Alias istituto", "scuola", true, {}},
        {"Alias istituto", "scuola", false, {3}},
        {"E-mail", "QZIC", true, {1, 6}},
        {"E-mail", "QZIC", false, {}},
        {"Telefono", "09993", true, {3}},
        {"Telefono", "0999", false, {1, 2, 3, 4, 5, 6}},
        {"Indirizzo", "via d", true, {4, 5}},
        {"Dirigente Scolastico", "suor", true, {3}},
        {"Reggente", "n", true, {4}},           // a school without an acting head never matches
        {"Comune", "borgo sant'", true, {5}},   // an apostrophe is just a character
        {"Comune", "*", true, {}},              // so is an asterisk
    };
    // The cases share one search without a reset, so each one sets its own field. In a typed case
    // setChosenField then type() applies the field's case rule: "mon" in Comune finds MONTEVALLE,
    // schools 3 and 6. choose() takes the text exactly as given, so "mon" finds nothing there and
    // only "MON" finds 3 and 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.field), QLatin1String(c.text)).arg(c.typed).toStdString());
        const QString text = QString::fromUtf8(c.text);
        if (c.typed) {
            search->setChosenField(field(c.field));
            search->type(text);
        } else {
            search->choose(field(c.field), text);
        }
        // After every case the filter is on, the newest count equals the number of hits, and the
        // current row is the first one (0), or -1 when no row is shown.
        EXPECT_EQ(shown(), c.ids);
        EXPECT_TRUE(scu().isFiltered());
        EXPECT_EQ(counted.last(), c.ids.size());
        EXPECT_EQ(scu().recNo(), c.ids.isEmpty() ? -1 : 0);
    }
}

TEST_F(DatasetSearchTest, EmptyTextShowsEveryRowWithTheFirstCurrentAndNoFieldKeepsTheFilterAsItWas)
{
    search->setChosenField(field("Comune"));
    search->type(QStringLiteral("TAV"));
    ASSERT_EQ(shown(), (QList<int>{1, 2}));

    // No field chosen: the filter stays as it was, only its switch follows the text.
    search->setChosenField(-1);
    search->type(QStringLiteral("MON"));
    EXPECT_EQ(shown(), (QList<int>{1, 2}));
    // Moving to the last row first lets the check below prove that empty text puts the first row
    // back as current.
    scu().last();
    search->type(QString());
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_EQ(shown(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(scu().recNo(), 0);
    EXPECT_EQ(counted.last(), 6);
    // Non-empty text turns the switch on again with the condition kept from "TAV", so schools 1
    // and 2 reappear.
    search->type(QStringLiteral("x"));
    EXPECT_EQ(shown(), (QList<int>{1, 2}));

    // clear() turns the filter off and reports the full count of 6.
    search->clear();
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_EQ(counted.last(), 6);

    // A search that never had a field shows every row, filter on or not.
    DatasetSearch fresh(*module->CLA, SchoolQueries::subjectCodeSearchFields());
    module->CLA->open();
    fresh.type(QStringLiteral("zz"));
    EXPECT_TRUE(module->CLA->isFiltered());
    // The filter is on, yet all 8 subject codes stay, because no field condition was ever set.
    EXPECT_EQ(module->CLA->recordCount(), 8);
}

TEST_F(DatasetSearchTest, SortByATitleIsAscendingAndNeedsAShownRow)
{
    // sortBy returns true for a known column, and the towns then read in the same order as a
    // std::sort copy of them.
    EXPECT_TRUE(search->sortBy(QStringLiteral("COMUNE")));
    QStringList towns;
    for (int r = 0; r < scu().recordCount(); ++r)
        towns << scu().valueAt(r, QStringLiteral("COMUNE")).toString();
    QStringList sorted = towns;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(towns, sorted);

    // "NOWHERE" leaves no row shown, so sortBy refuses and COMUNE stays the only sort field.
    search->choose(field("Comune"), QStringLiteral("NOWHERE"));
    EXPECT_FALSE(search->sortBy(QStringLiteral("NOME")));
    EXPECT_EQ(scu().sortFields(), QStringList{QStringLiteral("COMUNE")});
    EXPECT_FALSE(search->sortBy(QStringLiteral("NOSUCHFIELD")));

    // reset() drops both the filter and the sort.
    search->reset();
    EXPECT_FALSE(scu().isFiltered());
    EXPECT_TRUE(scu().sortFields().isEmpty());
}

} // namespace
