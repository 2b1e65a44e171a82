/*
 * Checks that Sql::DirectWrites, which runs parameterised writes on the module's connection inside
 * a transaction of its own, stores and refuses values exactly as the Qt driver path (module->FQ)
 * does. SetUp creates DW with one column of each stored kind, and each test drives a writer
 * through run, then commit or rollback. run returns the affected row count and throws DbError on
 * refusal, and isOpen tells whether uncommitted writes are pending. TearDown puts back the DbCall
 * lock bound, because one test lowers it.
 */
#include "support/DataModuleTest.h"
#include "data/DbCall.h"
#include "data/DirectWrites.h"
#include "data/Errors.h"
#include "data/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>

namespace {

class DirectWritesTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // VARCHAR(10) and CHAR(5) give the length limits that the refusal test runs into, and the
        // other columns cover every conversion the writer must bind.
        module->FQ(QStringLiteral("CREATE TABLE DW (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(10), C CHAR(5), "
                                  "S SMALLINT, B BIGINT, N NUMERIC(9,2), D DOUBLE PRECISION, DT DATE, TM TIME, "
                                  "TS TIMESTAMP, BL BLOB SUB_TYPE TEXT, BO BOOLEAN)"));
    }
    void TearDown() override
    {
        // ARowHeldElsewhereEndsTheWaitAtTheBound lowers the bound to 300 ms; resetting it here
        // keeps a test that fails midway from leaking the short bound into later tests.
        DbCall::setLockBound(DbCall::kLockBoundMs);
        DataModuleTest::TearDown();
    }
    // Both the writer and module->FQ use this connection name, so the two paths write into the
    // same database.
    static QString conn() { return QString::fromLatin1(Tdm::kConn); }
    // ID comes first, then the eleven values that each row of the first test supplies.
    static inline const QString kInsert =
        QStringLiteral("INSERT INTO DW (ID, T, C, S, B, N, D, DT, TM, TS, BL, BO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
};

// Each row is written twice, through Qt's driver and straight, and must read
// back the same; a NULL of any type stays NULL.
TEST_F(DirectWritesTest, EveryKindOfValueIsWrittenAsTheDriverWritesIt)
{
    // A QVariant with no type at all, unlike the typed nulls of the fourth row.
    const QVariant null;
    // The second row passes values whose types differ from their columns ("1,5" for NUMERIC, a
    // QDate for TIMESTAMP, bytes for the BLOB), so every conversion must match the driver's. The
    // fourth row mixes typed nulls, empty strings and -0.005, which must round the same way at two
    // decimals.
    const QList<QVariantList> rows{
        {QStringLiteral("NICCOLÒ €"), QStringLiteral("ab"), 12, qint64(1) << 40, 12.345, 0.1, QDate(1980, 2, 29),
         QTime(23, 59, 58, 123), QDateTime(QDate(2024, 1, 31), QTime(8, 30, 0, 5)), QStringLiteral("testo àè\nlungo"),
         true},
        {QStringLiteral("42"), 7, QStringLiteral("42"), QStringLiteral("-3"), QStringLiteral("1,5"), 2, QDate(2024, 3, 1),
         QTime(0, 0), QDate(2024, 3, 1), QByteArray("byte"), false},
        {null, null, null, null, null, null, null, null, null, null, null},
        {QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<int>()), QStringLiteral(""), 0, -0.005,
         -1.5, QVariant(QMetaType::fromType<QDate>()), QVariant(QMetaType::fromType<QTime>()),
         QVariant(QMetaType::fromType<QDateTime>()), QStringLiteral(""), QVariant(QMetaType::fromType<bool>())},
    };
    {
        Sql::DirectWrites writes(conn());
        int id = 0;
        for (const QVariantList& values : rows) {
            ++id;
            // The driver writes IDs 1 to 4 and the writer writes 101 to 104, so each pair is
            // compared later by an offset of 100.
            module->FQ(kInsert, QVariantList{id} + values);
            EXPECT_EQ(writes.run(kInsert, QVariantList{100 + id} + values), 1);
        }
        // Uncommitted writes are invisible to readBack (see the second test), so the commit must
        // come before any comparison.
        writes.commit();
    }
    const QStringList columns{QStringLiteral("T"),  QStringLiteral("C"),  QStringLiteral("S"),  QStringLiteral("B"),
                              QStringLiteral("N"),  QStringLiteral("D"),  QStringLiteral("DT"), QStringLiteral("TM"),
                              QStringLiteral("TS"), QStringLiteral("BL"), QStringLiteral("BO")};
    for (int id = 1; id <= int(rows.size()); ++id)
        for (const QString& c : columns) {
            // The cast compares the server's own text form, so how Qt reads a type cannot hide or
            // invent a difference; COALESCE turns NULL into a comparable marker.
            const QString sql = QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(60)), '<null>') FROM DW WHERE ID = ?").arg(c);
            EXPECT_EQ(readBack(sql, {100 + id}).toString(), readBack(sql, {id}).toString()) << "row " << id << ", " << c.toStdString();
        }
    // A fixed expectation alongside the pairwise one: 12.345 is stored as 12.35 in NUMERIC(9,2),
    // and TIME keeps its milliseconds as four digits.
    EXPECT_EQ(readBack(QStringLiteral("SELECT T || '|' || N || '|' || DT || '|' || TM FROM DW WHERE ID = 101")).toString(),
              QStringLiteral("NICCOLÒ €|12.35|1980-02-29|23:59:58.1230"));
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW WHERE ID = 103 AND T IS NULL AND C IS NULL AND S IS NULL "
                                     "AND DT IS NULL AND TS IS NULL AND BL IS NULL AND BO IS NULL")),
              1);
}

TEST_F(DirectWritesTest, WritesAreSeenElsewhereOnlyAfterTheCommitAndCountTheirRows)
{
    Sql::DirectWrites writes(conn());
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(writes.run(QStringLiteral("INSERT INTO DW (ID, T) VALUES (?, ?)"), {id, QStringLiteral("r%1").arg(id)}), 1);
    EXPECT_TRUE(writes.isOpen());
    // The writer's transaction is still open, so the other path sees none of the three rows.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW")), 0);
    writes.commit();
    // A commit ends the transaction; the next run opens another one.
    EXPECT_FALSE(writes.isOpen());
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW")), 3);

    // The same statements serve the next transaction; a rollback leaves nothing.
    EXPECT_EQ(writes.run(QStringLiteral("UPDATE DW SET S = ? WHERE ID >= ?"), {5, 2}), 2);
    // An update that matches no row returns 0 rather than throwing.
    EXPECT_EQ(writes.run(QStringLiteral("UPDATE DW SET S = ? WHERE ID >= ?"), {6, 9}), 0);
    EXPECT_EQ(writes.run(QStringLiteral("DELETE FROM DW WHERE ID = ?"), {1}), 1);
    writes.rollback();
    // Three rows with S still NULL means both the update of two rows and the delete were undone.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW WHERE S IS NULL")), 3);

    // What is not committed when the object goes is rolled back.
    {
        Sql::DirectWrites more(conn());
        // The writer goes out of scope without a commit.
        more.run(QStringLiteral("DELETE FROM DW"), {});
    }
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW")), 3);

    // A statement that gives rows is not a write; a wrong number of values is refused.
    EXPECT_THROW(writes.run(QStringLiteral("SELECT ID FROM DW"), {}), DbError);
    // The statement has one placeholder, but no value is given for it.
    EXPECT_THROW(writes.run(QStringLiteral("DELETE FROM DW WHERE ID = ?"), {}), DbError);
}

// A refusal reads as the driver's, and the rows written before it stay in
// the batch: the caller goes on or rolls back.
TEST_F(DirectWritesTest, ARefusedRowIsToldAsTheDriverTellsItAndTheBatchGoesOn)
{
    // ID 1 already exists, so inserting it again is the duplicate-key case.
    module->FQ(QStringLiteral("INSERT INTO DW (ID) VALUES (1)"));
    const QString insert = QStringLiteral("INSERT INTO DW (ID, T) VALUES (?, ?)");
    // Both lambdas return either the error or a sentinel, so the driver path and the straight path
    // can be compared message by message.
    auto viaDriver = [&](const QVariantList& values) -> DbError {
        try {
            module->FQ(insert, values);
        } catch (const DbError& e) {
            return e;
        }
        return DbError(QStringLiteral("<accepted>"));
    };
    Sql::DirectWrites writes(conn());
    auto straight = [&](const QVariantList& values) -> DbError {
        try {
            writes.run(insert, values);
        } catch (const DbError& e) {
            return e;
        }
        return DbError(QStringLiteral("<accepted>"));
    };
    // This row stays in the batch despite the refusals that follow; the final list 1,2,4 shows it
    // was committed.
    EXPECT_EQ(writes.run(insert, {2, QStringLiteral("ok")}), 1);

    const DbError duplicate = straight({1, QStringLiteral("x")});
    EXPECT_TRUE(duplicate.isDuplicateKey());
    EXPECT_EQ(duplicate.columns(), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(duplicate.message(), viaDriver({1, QStringLiteral("x")}).message());

    // Never cut: eleven characters, or more bytes than the column holds.
    const DbError tooLong = straight({3, QStringLiteral("ABCDEFGHIJK")});
    EXPECT_TRUE(tooLong.isTooLong()) << tooLong.message().toStdString();
    // Forty characters of three UTF-8 bytes each exceed both the ten-character limit and the byte
    // capacity; only refusal is required, not a particular message.
    const QString euros(40, QChar(0x20AC));
    EXPECT_NE(straight({3, euros}).message(), QStringLiteral("<accepted>"));
    EXPECT_NE(viaDriver({3, euros}).message(), QStringLiteral("<accepted>"));
    // Ten characters of four bytes each fit.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(10);
    // 10 characters × 4 bytes = 40 bytes, which the column still accepts.
    EXPECT_EQ(writes.run(insert, {4, emoji}), 1);
    writes.commit();
    // ID 3 was refused every time, so only 1, 2 and 4 are stored.
    EXPECT_EQ(readBack(QStringLiteral("SELECT LIST(ID, ',') FROM (SELECT ID FROM DW ORDER BY ID)")).toString(),
              QStringLiteral("1,2,4"));
    EXPECT_EQ(readBack(QStringLiteral("SELECT T FROM DW WHERE ID = 4")).toString(), emoji);
}

TEST_F(DirectWritesTest, ARowHeldElsewhereEndsTheWaitAtTheBound)
{
    module->FQ(QStringLiteral("INSERT INTO DW (ID, T) VALUES (1, 'a')"));
    // The other connection updates row 1 inside an open transaction and keeps its lock until the
    // rollback further down.
    QSqlDatabase o = QSqlDatabase::database(other);
    ASSERT_TRUE(o.transaction());
    execOther(QStringLiteral("UPDATE DW SET T = 'held' WHERE ID = 1"));
    // The other transaction is rolled back only later, on this same thread, so without the 300 ms
    // bound run would never return.
    DbCall::setLockBound(300);
    Sql::DirectWrites writes(conn());
    QElapsedTimer clock;
    clock.start();
    try {
        writes.run(QStringLiteral("UPDATE DW SET T = ? WHERE ID = ?"), {QStringLiteral("mine"), 1});
        ADD_FAILURE() << "the held row was written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockTimeout()) << e.message().toStdString();
    }
    // The 5000 ms ceiling only proves that the wait ended at the bound and not at some unbounded
    // timeout.
    EXPECT_LT(clock.elapsed(), 5000);
    writes.rollback();
    o.rollback();
    // 'a' shows that neither the held update nor the refused one was stored.
    EXPECT_EQ(readBack(QStringLiteral("SELECT T FROM DW WHERE ID = 1")).toString(), QStringLiteral("a"));
}

TEST_F(DirectWritesTest, AConnectionOpenedAgainIsWrittenThroughTheNewAttachment)
{
    Sql::DirectWrites writes(conn());
    const QString insert = QStringLiteral("INSERT INTO DW (ID) VALUES (?)");
    writes.run(insert, {1});
    writes.commit();
    // After the reconnect the writer must run on the new attachment; after disconnectServer run
    // throws, and the count stays 2.
    module->reconnect();
    writes.run(insert, {2});
    writes.commit();
    module->disconnectServer();
    EXPECT_THROW(writes.run(insert, {3}), DbError);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM DW")), 2);
}

} // namespace
