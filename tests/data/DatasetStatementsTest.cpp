/*
 * Tests how DatasetStatements builds SQL text and bound parameters for insert, update and delete
 * on one table, from field definitions and key field indexes. It also tests how server refusals
 * are rewritten into messages that name the fields at fault. The fixture table has ID (index 0,
 * the key), COGN limited to 5, NOTE limited to 10, the date MODDATA2 and the calculated P. The row
 * `stored` stands for the values as loaded. Columns and parameters follow field order throughout.
 */
#include "data/DatasetStatements.h"

#include <gtest/gtest.h>

namespace {

using Kind = Dataset::ChangeKind;

// Length and calculated default to 0 and false.
FieldDef field(const char* name, QMetaType type, int length = 0, bool calculated = false)
{
    FieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.length = length;
    f.calculated = calculated;
    return f;
}

const QMetaType kText = QMetaType::fromType<QString>();
const QMetaType kInt = QMetaType::fromType<int>();
const QMetaType kDate = QMetaType::fromType<QDate>();

// A member-like table: key ID, two texts with their limits, a date, and a
// calculated field that is never written.
class DatasetStatementsTest : public ::testing::Test {
protected:
    std::vector<FieldDef> fields{field("ID", kInt),          field("COGN", kText, 5), field("NOTE", kText, 10),
                                 field("MODDATA2", kDate),   field("P", kText, 0, true)};
    // Keys are given as field indexes; {0} keys the table on ID.
    QList<int> keys{0};
    DatasetStatements statements{QStringLiteral("ISC"), fields, keys};

    // A null QVariant that keeps the field's type, so a cleared value can be checked to still
    // carry it.
    static QVariant null(QMetaType type) { return QVariant(type); }
    const Dataset::Row stored{7, QStringLiteral("ROSSI"), QStringLiteral("nota"), QDate(2025, 1, 20), QStringLiteral("12,50")};
};

// The null NOTE and the calculated P are left out, giving 3 columns and 3 parameters in field
// order.
TEST_F(DatasetStatementsTest, InsertNamesTheStoredFieldsThatHoldAValue)
{
    const Dataset::Row values{8, QStringLiteral("VERDI"), null(kText), QDate(2026, 3, 1), QStringLiteral("1,00")};
    const BoundStatement s = statements.change(Kind::Insert, {}, values, {});
    EXPECT_EQ(s.sql, QStringLiteral(R"(INSERT INTO "ISC" ("ID", "COGN", "MODDATA2") VALUES (?, ?, ?))"));
    EXPECT_EQ(s.params, (QVariantList{8, QStringLiteral("VERDI"), QDate(2026, 3, 1)}));
}

// Parameters come in two groups: first the new values for the SET list (BIANCHI, then the typed
// null), then the WHERE values (ID 7 and the loaded ROSSI and nota). P is flagged changed but is
// calculated, so it is not written.
TEST_F(DatasetStatementsTest, UpdateSetsTheChangedFieldsKeyedByTheLoadedKey)
{
    Dataset::Row values = stored;
    values[1] = QStringLiteral("BIANCHI");
    values[2] = null(kText);       // cleared: written as NULL
    values[4] = QStringLiteral("3,00");
    const QList<bool> changed{false, true, true, false, true};   // P is calculated: never written
    const BoundStatement s = statements.change(Kind::Update, stored, values, changed);
    // The changed fields are keyed by their loaded values too, NULL-safe.
    EXPECT_EQ(s.sql, QStringLiteral(R"(UPDATE "ISC" SET "COGN" = ?, "NOTE" = ? WHERE "ID" = ? AND )"
                                    R"("COGN" IS NOT DISTINCT FROM ? AND "NOTE" IS NOT DISTINCT FROM ?)"));
    ASSERT_EQ(s.params.size(), 5);
    EXPECT_EQ(s.params[0], QVariant(QStringLiteral("BIANCHI")));
    EXPECT_TRUE(s.params[1].isNull());
    EXPECT_EQ(s.params[1].metaType(), kText);
    EXPECT_EQ(s.params[2], QVariant(7));
    EXPECT_EQ(s.params[3], QVariant(QStringLiteral("ROSSI")));
    EXPECT_EQ(s.params[4], QVariant(QStringLiteral("nota")));

    // A field the rules fill in as the change is written (a stamp) is set
    // but never keys the row: two workstations stamping it still merge.
    QList<bool> stamped = changed;
    stamped[3] = true;
    values[3] = QDate(2026, 5, 4);
    // The fourth argument lists the fields to write and the fifth the fields that key the row, so
    // MODDATA2 appears in SET but not in WHERE.
    const BoundStatement t = statements.change(Kind::Update, stored, values, stamped, changed);
    EXPECT_EQ(t.sql, QStringLiteral(R"(UPDATE "ISC" SET "COGN" = ?, "NOTE" = ?, "MODDATA2" = ? WHERE "ID" = ? AND )"
                                    R"("COGN" IS NOT DISTINCT FROM ? AND "NOTE" IS NOT DISTINCT FROM ?)"));

    // Nothing stored changed: no statement at all.
    EXPECT_TRUE(statements.update(stored, values, {false, false, false, false, true}).isEmpty());
}

TEST_F(DatasetStatementsTest, DeleteIsKeyedByEveryKeyFieldAsLoaded)
{
    // A delete with the single key ID.
    EXPECT_EQ(statements.change(Kind::Delete, stored, {}, {}).sql, QStringLiteral(R"(DELETE FROM "ISC" WHERE "ID" = ?)"));

    const QList<int> twoKeys{0, 1};
    const DatasetStatements byTwo(QStringLiteral("ISC"), fields, twoKeys);
    const BoundStatement s = byTwo.remove(stored);
    // With two keys both are compared with plain equality, bound to the loaded 7 and ROSSI.
    EXPECT_EQ(s.sql, QStringLiteral(R"(DELETE FROM "ISC" WHERE "ID" = ? AND "COGN" = ?)"));
    EXPECT_EQ(s.params, (QVariantList{7, QStringLiteral("ROSSI")}));
}

// The -802 truncation refusal is explained only for fields that were written.
TEST_F(DatasetStatementsTest, TooLongNamesTheWrittenFieldsOverTheirLimit)
{
    const DbError refused(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                         "string right truncation\nexpected length 5, actual 8"),
                          QStringLiteral("-802"), QStringLiteral("string right truncation"));
    Dataset::Row values = stored;
    // The length is counted in characters: "ROSSINIÀ" is 8, against COGN's limit of 5, whatever
    // its byte length.
    values[1] = QStringLiteral("ROSSINIÀ");                 // 8 characters for 5
    values[2] = QStringLiteral("una nota troppo lunga");   // over its limit too, but not written
    // Only COGN is flagged for this update, so NOTE is not named even though it is over its limit
    // of 10. The message is the explaining sentence, a newline, then the server's text.
    const DbError told = statements.explained(refused, Kind::Update, values, {false, true, false, false, false});
    EXPECT_EQ(told.message(), QStringLiteral("Il campo COGN accetta al massimo 5 caratteri: il valore scritto ne ha 8.\n")
                                  + refused.message());
    EXPECT_EQ(told.columns(), QStringList{QStringLiteral("COGN")});
    EXPECT_EQ(told.serverCode(), QStringLiteral("-802"));

    // An insert writes every value it holds: both are named.
    const DbError inserted = statements.explained(refused, Kind::Insert, values, {});
    EXPECT_EQ(inserted.columns(), (QStringList{QStringLiteral("COGN"), QStringLiteral("NOTE")}));

    // No value over its limit: the server's words as they are.
    EXPECT_EQ(statements.explained(refused, Kind::Update, stored, {true, true, true, true, false}).message(),
              refused.message());
}

// For a -803 refusal, the columns set on the error choose the wording: one column, several joined
// with ", ", or none for a generic sentence. The detail line carrying the refused values is
// dropped, and the first line of the reason is kept after a newline.
TEST_F(DatasetStatementsTest, DuplicateKeyNamesTheColumnsWithoutTheRefusedValues)
{
    const QString reason = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"UQ_ISC\" on table \"ISC\"");
    const struct {
        QStringList columns;
        QString text;
    } cases[] = {
        {{QStringLiteral("USN")},
         QStringLiteral("Il valore del campo USN è già presente in un altro record della tabella ISC: deve essere univoco.")},
        {{QStringLiteral("USN"), QStringLiteral("PSW")},
         QStringLiteral("La combinazione dei campi USN, PSW è già presente in un altro record della tabella ISC: deve "
                        "essere univoca.")},
        {{},
         QStringLiteral("Un valore che deve essere univoco è già presente in un altro record della tabella ISC.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(QLatin1Char(',')).toStdString());
        DbError refused(reason + QStringLiteral("\n-Problematic key value is (\"USN\" = 'mrossi', \"PSW\" = 'segreto')"),
                        QStringLiteral("-803"));
        refused.setColumns(c.columns);
        const DbError told = statements.explained(refused, Kind::Update, stored, {false, true, false, false, false});
        EXPECT_EQ(told.message(), c.text + QLatin1Char('\n') + reason);
        EXPECT_FALSE(told.message().contains(QStringLiteral("segreto")));
        EXPECT_EQ(told.serverCode(), QStringLiteral("-803"));
        EXPECT_EQ(told.columns(), c.columns);
    }
}

// A refusal that is neither truncation nor a duplicate key keeps its message and server code.
TEST_F(DatasetStatementsTest, AnyOtherRefusalComesBackAsItIs)
{
    const DbError refused(QStringLiteral("lock conflict on no wait transaction"), QStringLiteral("-901"));
    const DbError told = statements.explained(refused, Kind::Update, stored, {false, true, false, false, false});
    EXPECT_EQ(told.message(), refused.message());
    EXPECT_EQ(told.serverCode(), refused.serverCode());
}

} // namespace
