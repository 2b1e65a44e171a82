/*
 * Exercises Dataset on the real ISC table through the data module. It covers loading, filter and
 * sort over loaded rows, failed reloads, keeping the current row, held-back view updates, insert
 * and cancel, DatasetModel display, a rules set that vetoes a delete, and the page cache of a
 * database built from scripts. SetUp adds five members whose surnames mix upper and lower case and
 * include an accented initial, then opens ISC ordered by ID.
 */
#include "support/DataModuleTest.h"
#include "data/DatabaseScripts.h"
#include "data/DatasetModel.h"
#include "data/DatasetRules.h"

#include <QSignalSpy>

namespace {

class DatasetTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        addMember(1, QStringLiteral("ROSSI"));
        addMember(2, QStringLiteral("bianchi"));
        addMember(3, QStringLiteral("Àlberti"));
        addMember(4, QStringLiteral("ROSSINI"));
        addMember(5, QStringLiteral("verdi"));
        isc().open(QStringLiteral("SELECT * FROM ISC ORDER BY ID"));
    }
    Dataset& isc() { return *module->ISC; }
    // Reads through recordCount and valueAt, so it lists only the rows the filter lets through, in
    // the current sort order.
    QStringList surnames()
    {
        QStringList s;
        for (int i = 0; i < isc().recordCount(); ++i)
            s << isc().valueAt(i, QStringLiteral("COGN")).toString();
        return s;
    }
};

TEST_F(DatasetTest, LoadsEveryRowWithFieldsInTableOrderAndCharColumnsTrimmed)
{
    EXPECT_EQ(isc().recordCount(), 5);
    EXPECT_EQ(isc().fieldCount(), 46);
    EXPECT_EQ(isc().field(0).name, QStringLiteral("COGN"));
    EXPECT_EQ(isc().field(45).name, QStringLiteral("ID"));
    EXPECT_TRUE(isc().field(isc().fieldIndex(QStringLiteral("CAP"))).isChar);
    EXPECT_FALSE(isc().field(isc().fieldIndex(QStringLiteral("COGN"))).isChar);

    // CAP and PROV are CHAR columns and read back trimmed. NOTE is VARCHAR and keeps its two
    // trailing spaces.
    module->FQ(QStringLiteral("UPDATE ISC SET CAP = '123', PROV = 'QK', NOTE = 'nota  ' WHERE ID = 1"));
    isc().refresh();
    ASSERT_TRUE(isc().locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(isc().value(QStringLiteral("CAP")).toString(), QStringLiteral("123"));
    EXPECT_EQ(isc().value(QStringLiteral("PROV")).toString(), QStringLiteral("QK"));
    EXPECT_EQ(isc().value(QStringLiteral("NOTE")).toString(), QStringLiteral("nota  "));  // VARCHAR untouched
}

TEST_F(DatasetTest, FilterAndSortWorkOnLoadedRowsAndSurviveReload)
{
    const int cogn = isc().fieldIndex(QStringLiteral("COGN"));
    // The predicate runs on loaded rows and takes effect only while setFiltered(true) is on.
    isc().setFilter([cogn](const Dataset::Row& r) {
        return r[cogn].toString().startsWith(QStringLiteral("ross"), Qt::CaseInsensitive);
    });
    isc().setFiltered(true);
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("ROSSI"), QStringLiteral("ROSSINI")}));
    isc().setFiltered(false);
    EXPECT_EQ(isc().recordCount(), 5);

    // The sort ignores case and puts Àlberti first, so plain code-point order, which would put
    // every capitalised name ahead of bianchi, is not what is used.
    isc().setSortFields({QStringLiteral("COGN")});
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Àlberti"), QStringLiteral("bianchi"), QStringLiteral("ROSSI"),
                                       QStringLiteral("ROSSINI"), QStringLiteral("verdi")}));
    addMember(6, QStringLiteral("CARLI"));
    isc().refresh();
    // After reloading, the sort still applies: CARLI lands between bianchi and ROSSI, at positions
    // 1 and 2.
    EXPECT_EQ(surnames().mid(1, 2), (QStringList{QStringLiteral("bianchi"), QStringLiteral("CARLI")}));
}

// A reload whose statement the server refuses keeps the rows loaded
// before; one that fails while its rows are read (here on the row with ID
// 3) leaves the dataset open with no row and nothing current, and a later
// reload fills it again. Through the client library and the Qt driver
// alike, and also with the rows in a grid's model meanwhile.
TEST_F(DatasetTest, AFailedReloadKeepsTheRowsOrLeavesNoneWhenItFailedHalfway)
{
    DatasetModel model(&isc());
    struct Case {
        const char* what;
        QString sql;
        QVariantList params;
        int rowsAfter;
    };
    const QString halfway = QStringLiteral("SELECT ISC.*, 1 / (ID - 3) AS X FROM ISC ORDER BY ID");
    const Case cases[] = {
        {"refused statement", QStringLiteral("SELECT NOPE FROM ISC"), {}, 5},
        {"refused statement, with a parameter", QStringLiteral("SELECT NOPE FROM ISC WHERE ID > ?"), {0}, 5},
        {"error while reading", halfway, {}, 0},
        {"error while reading, with a parameter", halfway + QStringLiteral(" ROWS ?"), {5}, 0},
    };
    const QString good = QStringLiteral("SELECT * FROM ISC ORDER BY ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good statement with ID 2 current, so the test can check
        // whether the current row survives.
        isc().open(good);
        ASSERT_TRUE(isc().locate(QStringLiteral("ID"), 2));
        // setSql only replaces the statement; the following refresh is what runs it.
        isc().setSql(c.sql, c.params);
        EXPECT_THROW(isc().refresh(), DbError);
        EXPECT_TRUE(isc().isActive());
        EXPECT_EQ(isc().recordCount(), c.rowsAfter);
        EXPECT_EQ(model.rowCount(), c.rowsAfter);
        if (c.rowsAfter == 0) {
            EXPECT_EQ(isc().recNo(), -1);
            EXPECT_FALSE(isc().value(QStringLiteral("COGN")).isValid());
        } else {
            EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 2);
        }
        // Restoring the good statement and refreshing brings back all 5 rows, even after a read
        // that failed halfway.
        isc().setSql(good);
        isc().refresh();
        EXPECT_EQ(isc().recordCount(), 5);
        EXPECT_EQ(surnames().first(), QStringLiteral("ROSSI"));
    }
}

TEST_F(DatasetTest, RefreshKeepsCurrentRowByKeyAndBookmarksFindIt)
{
    ASSERT_TRUE(isc().locate(QStringLiteral("ID"), 4));
    // The bookmark is taken on ID 4, which sits at index 3. After ID 1 is deleted through the
    // other attachment it moves to index 2, and refresh keeps it current by its key.
    const QVariant mark = isc().bookmark();
    execOther(QStringLiteral("DELETE FROM ISC WHERE ID = 1"));
    isc().refresh();
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 4);
    isc().first();
    ASSERT_TRUE(isc().gotoBookmark(mark));
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("ROSSINI"));
    // A bookmark for no loaded row returns false.
    EXPECT_FALSE(isc().gotoBookmark(QVariant(99)));
}

// Between disableControls and enableControls, sorting, filtering and moving emit no modelReset;
// enabling emits exactly one.
TEST_F(DatasetTest, SuspendedDisplayUpdatesSignalOnceAtTheEnd)
{
    DatasetModel model(&isc());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    isc().disableControls();
    isc().setSortFields({QStringLiteral("COGN")});
    isc().setFiltered(true);
    for (int i = 0; i < isc().recordCount(); ++i)
        isc().moveTo(i);
    EXPECT_EQ(resets.count(), 0);
    isc().enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);
}

// insert adds a row to the count (6) and cancel takes it away (5). With no current row, edit and
// setValue throw and add no row.
TEST_F(DatasetTest, InsertThenCancelLeavesNoRowAndEditRefusesWithoutCurrentRow)
{
    isc().insert();
    EXPECT_EQ(isc().recordCount(), 6);
    EXPECT_EQ(isc().state(), Dataset::State::Insert);
    isc().cancel();
    EXPECT_EQ(isc().recordCount(), 5);

    isc().open(QStringLiteral("SELECT * FROM ISC WHERE ID < 0"));
    EXPECT_THROW(isc().edit(), AppError);
    EXPECT_THROW(isc().setValue(QStringLiteral("COGN"), QStringLiteral("X")), AppError);
    EXPECT_EQ(isc().recordCount(), 0);
}

TEST_F(DatasetTest, ModelShowsShownRowsWithItalianDatesAndMaskedColumns)
{
    module->FQ(QStringLiteral("UPDATE ISC SET NDATA = '1980-01-05', PSW = 'segreto' WHERE ID = 1"));
    isc().refresh();
    DatasetModel model(&isc());
    const int ndata = model.columnOfField(QStringLiteral("NDATA"));
    const int psw = model.columnOfField(QStringLiteral("PSW"));
    // Dates are shown day first: 1980-01-05 reads 05/01/1980.
    EXPECT_EQ(model.data(model.index(0, ndata)).toString(), QStringLiteral("05/01/1980"));
    EXPECT_EQ(model.data(model.index(0, psw)).toString(), QStringLiteral("segreto"));
    model.setMasked(QStringLiteral("PSW"), true);
    // The mask does not follow the value's length: seven letters show as eight asterisks. A null
    // PSW on the next row still shows empty.
    EXPECT_EQ(model.data(model.index(0, psw)).toString(), QStringLiteral("********"));
    EXPECT_EQ(model.data(model.index(1, psw)).toString(), QString());
}

} // namespace

namespace {

// "No" to the question before a delete.
struct RefuseDeletes : DatasetRules {
    // Throwing Abort from beforeDelete vetoes the delete.
    void beforeDelete(Dataset&) override { throw Abort(); }
};

TEST_F(DatasetTest, DeleteRefusedByTheOwnerKeepsTheRowBeingEdited)
{
    RefuseDeletes rules;
    isc().attachRules(&rules);
    isc().first();
    isc().edit();
    isc().setValue(QStringLiteral("NOTE"), QStringLiteral("scritta"));
    // The veto propagates out of remove, and the row stays in Edit with its typed NOTE and all 5
    // rows loaded.
    EXPECT_THROW(isc().remove(), Abort);
    EXPECT_EQ(isc().state(), Dataset::State::Edit);
    EXPECT_EQ(isc().text(QStringLiteral("NOTE")), QStringLiteral("scritta"));
    EXPECT_EQ(isc().recordCount(), 5);
    isc().detachRules(&rules);
}

} // namespace

// With the embedded engine its page cache lives in the program: a database
// made from the scripts asks for a small one instead of the engine's default.
TEST_F(DatasetTest, ADatabaseMadeFromTheScriptsKeepsASmallPageCache)
{
    // The page buffer count reported by the engine's monitoring table must equal the value the
    // scripts ask for.
    EXPECT_EQ(readBack(QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(),
              int(DatabaseScripts::kPageBuffers));
}
