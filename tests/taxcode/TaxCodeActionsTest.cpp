/*
 * Drives the member-card actions that compute a tax code, check one, and decode one back into
 * birth date, sex and birth place, against a real member row and the municipalities database the
 * fixture prepares. The actions work on the ISC dataset's current row. Each test writes a card
 * with fill, calls one action, then reads the stored columns back through SQL and inspects the
 * scripted message boxes. Saving goes through the callback given at construction, and the chooser
 * and current-year hooks stand in for the user's choice and the clock.
 */
#include "TaxCodeFixture.h"

#include "data/Errors.h"
#include "taxcode/ComuniDatabase.h"
#include "taxcode/TaxCode.h"
#include "taxcode/TaxCodeActions.h"

#include <QDate>
#include <QMessageBox>

namespace {

using Outcome = TaxCodeActions::Outcome;

// One member's input fields: a null pointer gives a NULL column and an invalid born date a NULL
// NDATA.
struct Card {
    const char* surname;
    const char* name;
    const char* sex;
    QDate born;
    const char* birthPlace;
    const char* province;
    const char* code;
};

QVariant textOrNull(const char* s)
{
    // Uses a null variant typed as QString rather than an empty string, so the column is written
    // as NULL.
    return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>());
}

class TaxCodeActionsTest : public TaxCodeFixture {
protected:
    void SetUp() override
    {
        TaxCodeFixture::SetUp();
        openMember(kMember);
        // The save callback counts before saving, so a test can tell whether the action saved and
        // how often.
        actions = std::make_unique<TaxCodeActions>(*module->ISC, [this] {
            ++saves;
            module->SaveISC();
        });
        // Records what the action offered and answers with chosen, which starts empty; an empty
        // answer makes the action store nothing.
        actions->setChooser([this](const QString& name, const QList<Municipality>& candidates) {
            ++chooserCalls;
            offered = candidates;
            offeredName = name;
            return chosen;
        });
        // Pins the year used to pick the century when decoding, so two-digit years such as 30 and
        // 26 resolve the same on any day.
        actions->setCurrentYear([] { return 2026; });
    }

    // Writes the card's fields and stores them as they are.
    void fill(const Card& c)
    {
        Dataset& isc = *module->ISC;
        isc.edit();
        isc.setValue(QStringLiteral("COGN"), textOrNull(c.surname));
        isc.setValue(QStringLiteral("NOME"), textOrNull(c.name));
        isc.setValue(QStringLiteral("SESSO"), textOrNull(c.sex));
        isc.setValue(QStringLiteral("NDATA"), c.born.isValid() ? QVariant(c.born) : QVariant(QMetaType::fromType<QDate>()));
        isc.setValue(QStringLiteral("NCOM"), textOrNull(c.birthPlace));
        isc.setValue(QStringLiteral("NPROV"), textOrNull(c.province));
        isc.setValue(QStringLiteral("CF"), textOrNull(c.code));
        // Saves directly through the module rather than the callback, then resets saves and the
        // responder's boxes so the checks see only what the action does.
        module->SaveISC();
        saves = 0;
        responder->clear();
    }

    QString storedText(const char* column) { return stored(kMember, QString::fromLatin1(column)).toString(); }

    static constexpr int kMember = 1;
    std::unique_ptr<TaxCodeActions> actions;
    int saves = 0;
    int chooserCalls = 0;
    QList<Municipality> offered;
    QString offeredName;
    std::optional<Municipality> chosen;
};

// -- computing ------------------------------------------------------------------

TEST_F(TaxCodeActionsTest, ComputesAndStoresPublishedCodes)
{
    // Mixed case, a province that matches nothing (XX), blanks around the birth place,
    // apostrophes, accents and one- or two-letter names must all still give the expected code.
    // NPROV only decides between homonyms, so XX does not block ROMA.
    const Card cases[] = {
        {"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", nullptr, "RSSMRA80A01H501U"},
        {"Rossi", "Mario", "M", {1980, 1, 1}, "ROMA", "XX", "RSSMRA80A01H501U"},
        {"MORETTI", "MATTEO", "M", {1925, 4, 9}, "MILANO", nullptr, "MRTMTT25D09F205Z"},
        {"BIANCHI", "ANNA", "F", {1990, 1, 5}, " MILANO ", nullptr, "BNCNNA90A45F205J"},
        {"DE LUCA", "MARIA GRAZIA", "F", {1975, 3, 12}, "NAPOLI", nullptr, "DLCMGR75C52F839W"},
        {"D'ANGELO", "NICCOLÒ", "M", {1975, 7, 30}, "NAPOLI", nullptr, "DNGNCL75L30F839M"},
        {"FORLÌ", "NICCOLÒ", "M", {2001, 7, 31}, "FORLÌ", nullptr, "FRLNCL01L31D704X"},
        {"FO", "AL", "M", {1999, 12, 5}, "ROMA", nullptr, "FOXLAX99T05H501I"},
        {"LI", "EVA", "F", {2000, 2, 29}, "TORINO", nullptr, "LIXVEA00B69L219D"},
        {"MORETTI", "CHIARA", "F", {1966, 12, 2}, "L'AQUILA", nullptr, "MRTCHR66T42A345X"},
        {"FERRARI", "ANTONELLA", "F", {1995, 8, 24}, "REGGIO NELL'EMILIA", nullptr, "FRRNNL95M64H223G"},
    };
    for (const Card& c : cases) {
        SCOPED_TRACE(c.code);
        fill(Card{c.surname, c.name, c.sex, c.born, c.birthPlace, c.province, nullptr});
        // With the default argument each successful computation shows exactly one box, the note,
        // with its text, title and flags.
        EXPECT_EQ(actions->CalcolaCF(), Outcome::Stored);
        EXPECT_EQ(storedText("CF"), QString::fromLatin1(c.code));
        EXPECT_EQ(saves, 1);
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().text, QString::fromUtf8(taxcode::kNoteText));
        EXPECT_EQ(responder->last().title, QString::fromUtf8(taxcode::kNoteTitle));
        EXPECT_EQ(responder->last().flags, 64);
    }
    // The birth province comes from the municipality found.
    EXPECT_EQ(storedText("NPROV"), QStringLiteral("RE"));

    fill({"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", "XX", nullptr});
    // Passing false suppresses the note, yet NPROV is still overwritten from XX to RM by the
    // municipality found.
    EXPECT_EQ(actions->CalcolaCF(false), Outcome::Stored);
    EXPECT_EQ(storedText("NPROV"), QStringLiteral("RM"));
    EXPECT_TRUE(responder->boxes().isEmpty());
}

TEST_F(TaxCodeActionsTest, StopsWithNothingWritten)
{
    const QString missing = QString::fromUtf8(taxcode::kMissingDataText);
    const QString notFound = QString::fromUtf8(taxcode::kMunicipalityNotFoundText);
    const QString wrong = QString::fromUtf8(taxcode::kComputeErrorText);
    struct Case {
        Card card;
        QString text;
        int flags;
    };
    // A lower-case sex, a blank-only name and a NULL column all count as missing data. A doubled
    // blank or a prefix of the birth place is not found. Each kind of failure has its own text and
    // flags.
    const Case cases[] = {
        {{"ROSSI", "MARIO", nullptr, {1980, 1, 1}, "ROMA", "RM", "OLD"}, missing, 48},
        {{"ROSSI", "MARIO", "m", {1980, 1, 1}, "ROMA", "RM", "OLD"}, missing, 48},
        {{"ROSSI", "MARIO", "M", {}, "ROMA", "RM", "OLD"}, missing, 48},
        {{"ROSSI", "  ", "M", {1980, 1, 1}, "ROMA", "RM", "OLD"}, missing, 48},
        {{nullptr, "MARIO", "M", {1980, 1, 1}, "ROMA", "RM", "OLD"}, missing, 48},
        {{"ROSSI", "MARIO", "M", {1980, 1, 1}, nullptr, "RM", "OLD"}, missing, 48},
        {{"ROSSI", "MARIO", "M", {1980, 1, 1}, "SAN  DONÀ DI PIAVE", "VE", "OLD"}, notFound, 48},
        {{"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROM", "RM", "OLD"}, notFound, 48},
        // no letter at all in the surname: the code cannot be computed
        {{"'", "MARIO", "M", {1980, 1, 1}, "ROMA", "RM", "OLD"}, wrong, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + (c.card.birthPlace ? c.card.birthPlace : "-"));
        fill(c.card);
        // On every failure the card keeps its old CF and NPROV, nothing is saved, exactly one box
        // is shown, and the dataset is left out of edit mode.
        EXPECT_EQ(actions->CalcolaCF(), Outcome::NotStored);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(storedText("CF"), QStringLiteral("OLD"));
        EXPECT_EQ(storedText("NPROV"), QString::fromLatin1(c.card.province));
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().text, c.text);
        EXPECT_EQ(responder->last().flags, c.flags);
        EXPECT_FALSE(module->ISC->isEditing());
    }
}

TEST_F(TaxCodeActionsTest, DifferentStoredCodeIsReplacedOnlyWhenTheUserAgrees)
{
    // The stored code is someone else's, so the action asks before replacing it; the question is
    // the first box and names the old code.
    fill({"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", "RM", "BNCNNA90A45F205J"});
    responder->answerNo();
    EXPECT_EQ(actions->CalcolaCF(), Outcome::NotStored);
    EXPECT_EQ(storedText("CF"), QStringLiteral("BNCNNA90A45F205J"));
    EXPECT_EQ(saves, 0);
    ASSERT_FALSE(responder->boxes().isEmpty());
    EXPECT_EQ(responder->boxes().first().flags, 36);
    EXPECT_TRUE(responder->boxes().first().text.contains(QStringLiteral("BNCNNA90A45F205J")));

    // Answering yes lets the same call go on to store the computed code and save once.
    responder->answerYes();
    EXPECT_EQ(actions->CalcolaCF(), Outcome::Stored);
    EXPECT_EQ(storedText("CF"), QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(saves, 1);
}

TEST_F(TaxCodeActionsTest, StoredHomocodeVariantIsKept)
{
    // The stored code differs from the computed one only by omocodia letters, so it is kept
    // without a question; NPROV is still filled in from the municipality.
    fill({"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", nullptr, "RSSMRA80A01H50MM"});
    EXPECT_EQ(actions->CalcolaCF(), Outcome::KeptHomocode);
    EXPECT_EQ(storedText("CF"), QStringLiteral("RSSMRA80A01H50MM"));
    EXPECT_EQ(storedText("NPROV"), QStringLiteral("RM"));
    ASSERT_EQ(responder->boxes().size(), 1);  // no question, one message
    EXPECT_EQ(responder->last().flags, 64);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("RSSMRA80A01H50MM")));
}

TEST_F(TaxCodeActionsTest, HomonymsFollowTheBirthProvinceOrTheUsersChoice)
{
    // NPROV decides: no question.
    fill({"VERDI", "GIUSEPPA", "F", {1972, 3, 1}, "CASTRO", "LE", nullptr});
    // LE matches one of the two CASTRO rows, so the chooser is never called.
    EXPECT_EQ(actions->CalcolaCF(false), Outcome::Stored);
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(storedText("CF"), QStringLiteral("VRDGPP72C41M261F"));

    // No province: the user is asked, and giving up writes nothing.
    fill({"VERDI", "GIUSEPPA", "F", {1972, 3, 1}, "CASTRO", nullptr, nullptr});
    // Without a province both rows are offered; chosen is still empty, so the action returns
    // NotStored and CF stays NULL.
    EXPECT_EQ(actions->CalcolaCF(false), Outcome::NotStored);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(offeredName, QStringLiteral("CASTRO"));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(stored(kMember, QStringLiteral("CF")).isNull());

    // A province with neither of them: the user picks the one in Bergamo.
    fill({"VERDI", "GIUSEPPA", "F", {1972, 3, 1}, "CASTRO", "MI", nullptr});
    // chosen must be set before the call because the chooser lambda returns it. It is picked from
    // the list offered in the previous step, which holds the same two rows because MI matches
    // neither.
    chosen = offered.first().province == u"BG" ? offered.first() : offered.last();
    EXPECT_EQ(actions->CalcolaCF(false), Outcome::Stored);
    EXPECT_EQ(chooserCalls, 2);
    EXPECT_EQ(storedText("CF"), QStringLiteral("VRDGPP72C41C337L"));
    // The province comes from the row the user chose, replacing MI.
    EXPECT_EQ(storedText("NPROV"), QStringLiteral("BG"));
}

TEST_F(TaxCodeActionsTest, ComputingAfterTheProvinceMenuFindsAnyMunicipality)
{
    // Listing one province's municipalities first must not narrow the lookup the computation uses,
    // so ROMA is still found.
    OpenConnToComuni();
    ASSERT_FALSE(provinceMunicipalities(QStringLiteral("QZ")).isEmpty());
    fill({"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", nullptr, nullptr});
    EXPECT_EQ(actions->CalcolaCF(false), Outcome::Stored);
    EXPECT_EQ(storedText("CF"), QStringLiteral("RSSMRA80A01H501U"));
}

class TaxCodeWithoutComuniTest : public TaxCodeActionsTest {
protected:
    // Set in the constructor because the fixture's SetUp reads withComuniFile to decide whether
    // COMUNI.FDB is copied.
    TaxCodeWithoutComuniTest() { withComuniFile = false; }
};

TEST_F(TaxCodeWithoutComuniTest, MissingDatabaseReachesTheErrorHandler)
{
    fill({"ROSSI", "MARIO", "M", {1980, 1, 1}, "ROMA", nullptr, "RSSMRA80A01H501U"});
    // Without the database both the compute and the decode action throw AppError instead of
    // returning, and nothing is saved.
    EXPECT_THROW(actions->CalcolaCF(), AppError);
    EXPECT_THROW(actions->CalcolaCFinverso(), AppError);
    EXPECT_EQ(saves, 0);
}

// -- checking and decoding ----------------------------------------------------------

TEST_F(TaxCodeActionsTest, ControllaCF)
{
    // The check is static and needs no card: surrounding blanks are ignored, an omocodia variant
    // passes, and lower case fails.
    EXPECT_TRUE(TaxCodeActions::ControllaCF(QStringLiteral("RSSMRA80A01H501U")));
    EXPECT_TRUE(TaxCodeActions::ControllaCF(QStringLiteral(" RSSMRA80A01H50MM ")));
    EXPECT_FALSE(TaxCodeActions::ControllaCF(QStringLiteral("RSSMRA80A01H501A")));
    EXPECT_FALSE(TaxCodeActions::ControllaCF(QStringLiteral("rssmra80a01h501u")));
}

TEST_F(TaxCodeActionsTest, DecodesIntoTheCard)
{
    struct Case {
        const char* code;
        QDate born;
        const char* sex;
        const char* place;
        const char* province;
    };
    const Case cases[] = {
        {"RSSMRA80A01H501U", {1980, 1, 1}, "M", "ROMA", "RM"},
        {"BNCNNA90A45F205J", {1990, 1, 5}, "F", "MILANO", "MI"},
        {"RSSMRA80A01H50MM", {1980, 1, 1}, "M", "ROMA", "RM"},   // omocodia letters
        {"RSSMRA30A01H501I", {1930, 1, 1}, "M", "ROMA", "RM"},   // later than 2026: 1900s
        {"RSSMRA26A01H501M", {2026, 1, 1}, "M", "ROMA", "RM"},
        {"RSSMRA00A01H501C", {2000, 1, 1}, "M", "ROMA", "RM"},
        {"LIXVEA00B69L219D", {2000, 2, 29}, "F", "TORINO", "TO"},
        {"VRDGPP72C41C337L", {1972, 3, 1}, "F", "CASTRO", "BG"},
        {"FRLNCL01L31D704X", {2001, 7, 31}, "M", "FORLÌ", "FC"},
        // a municipality that is not in the table: the birth place stays
        {"PRSGUO30R41Z404A", {1930, 10, 1}, "F", "NOWHERE", "NN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The card starts with values unlike every case, so each decoded field visibly changes.
        // The birth place NOWHERE and province NN survive only when the code's municipality is not
        // in the table.
        fill({"ROSSI", "MARIO", "M", {1950, 6, 6}, "NOWHERE", "NN", c.code});
        // Decoding a valid code saves once and shows no box.
        EXPECT_TRUE(actions->CalcolaCFinverso());
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(stored(kMember, QStringLiteral("NDATA")).toDate(), c.born);
        EXPECT_EQ(storedText("SESSO"), QString::fromLatin1(c.sex));
        EXPECT_EQ(storedText("NCOM"), QString::fromUtf8(c.place));
        EXPECT_EQ(storedText("NPROV"), QString::fromLatin1(c.province));
        EXPECT_TRUE(responder->boxes().isEmpty());
    }
}

TEST_F(TaxCodeActionsTest, CenturyFollowsTheCurrentYear)
{
    // Year 26 resolves to 2026 while the current year is 2029, and to 1926 when it is 2025, since
    // a birth year cannot lie in the future.
    actions->setCurrentYear([] { return 2029; });
    fill({"ROSSI", "MARIO", "M", {1950, 6, 6}, "ROMA", "RM", "RSSMRA26A01H501M"});
    ASSERT_TRUE(actions->CalcolaCFinverso());
    EXPECT_EQ(stored(kMember, QStringLiteral("NDATA")).toDate(), QDate(2026, 1, 1));

    actions->setCurrentYear([] { return 2025; });
    fill({"ROSSI", "MARIO", "M", {1950, 6, 6}, "ROMA", "RM", "RSSMRA26A01H501M"});
    ASSERT_TRUE(actions->CalcolaCFinverso());
    EXPECT_EQ(stored(kMember, QStringLiteral("NDATA")).toDate(), QDate(1926, 1, 1));
}

TEST_F(TaxCodeActionsTest, ADateThatDoesNotExistWritesNothingButSaves)
{
    // The dates 29 February 2001 and 31 February 1980 do not exist: the action still returns true
    // and saves, but NDATA, SESSO and NCOM keep their old values.
    for (const char* code : {"RSSMRA01B29H501Z", "RSSMRA80B31H501W"}) {
        SCOPED_TRACE(code);
        fill({"BIANCHI", "ANNA", "F", {1950, 6, 6}, "MILANO", "MI", code});
        EXPECT_TRUE(actions->CalcolaCFinverso());
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(stored(kMember, QStringLiteral("NDATA")).toDate(), QDate(1950, 6, 6));
        EXPECT_EQ(storedText("SESSO"), QStringLiteral("F"));
        EXPECT_EQ(storedText("NCOM"), QStringLiteral("MILANO"));
    }
}

TEST_F(TaxCodeActionsTest, AnInvalidCodeIsRefusedWithNothingWritten)
{
    struct Case {
        const char* code;
        const char* surname;
        const char* expected;
    };
    // The box quotes the code and the member's surname and name; with a NULL code and surname both
    // slots are left empty.
    const Case cases[] = {
        {"RSSMRA80A01H501A", "ROSSI",
         "Il codice fiscale * RSSMRA80A01H501A * di ROSSI MARIO non è valido. \n\rVuoi continuare?"},
        {"rssmra80a01h501u", "ROSSI",
         "Il codice fiscale * rssmra80a01h501u * di ROSSI MARIO non è valido. \n\rVuoi continuare?"},
        {nullptr, nullptr, "Il codice fiscale *  *  non è valido. \n\rVuoi continuare?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Whatever the user answers, the decode action returns false, shows one question and
        // neither changes nor saves the card.
        for (int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
            fill({c.surname, "MARIO", "F", {1950, 6, 6}, "MILANO", "MI", c.code});
            responder->answer(answer);
            EXPECT_FALSE(actions->CalcolaCFinverso());
            EXPECT_EQ(saves, 0);
            EXPECT_FALSE(module->ISC->isEditing());
            EXPECT_EQ(stored(kMember, QStringLiteral("NDATA")).toDate(), QDate(1950, 6, 6));
            EXPECT_EQ(storedText("SESSO"), QStringLiteral("F"));
            ASSERT_EQ(responder->boxes().size(), 1);
            EXPECT_EQ(responder->last().text, QString::fromUtf8(c.expected));
            EXPECT_EQ(responder->last().title, QString::fromUtf8(taxcode::kConfirmTitle));
            EXPECT_EQ(responder->last().flags, 36);
        }
    }
}

} // namespace
