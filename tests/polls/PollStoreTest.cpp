// The writes of the poll commands on a real database: values written into
// many polls at once in chunks of keys, all or nothing, and the log rows
// deleted by poll and key.
#include "support/DataModuleTest.h"

#include "data/Errors.h"
#include "polls/PollStore.h"

#include <QDateTime>

#include <functional>

namespace {

// The fixture's polls 1-3 with their voters (POLLUSER): poll 1 has members
// 1, 2, 4, 9; poll 2 has members 1, 2, 11.
class PollStoreTest : public DataModuleTest {
protected:
    PollStoreTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")}) {}

    // Polls 1000 .. 1000+n-1, unpublished and without a group; their keys.
    QVariantList addPolls(int n)
    {
        QSqlDatabase c = module->conn();
        c.transaction();
        QSqlQuery ins(c);
        ins.prepare(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) "
                                   "VALUES (?, 'T', 'Q', '2026-01-01', '2026-02-01')"));
        QVariantList keys;
        for (int id = 1000; id < 1000 + n; ++id) {
            ins.bindValue(0, id);
            EXPECT_TRUE(ins.exec()) << ins.lastError().text().toStdString();
            keys << id;
        }
        c.commit();
        return keys;
    }

    QStringList voters(int poll)
    {
        QSqlQuery q(QSqlDatabase::database(other));
        q.prepare(QStringLiteral("SELECT ID_USER FROM POLLUSER WHERE ID_POLL = ? ORDER BY ID_USER"));
        q.addBindValue(poll);
        EXPECT_TRUE(q.exec());
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }
};

TEST_F(PollStoreTest, WritesOnMorePollsThanTheServerListsAreChunkedAndAllOrNothing)
{
    const QVariantList keys = addPolls(1200);
    PollStore store(*module);
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    const QDateTime end(QDate(2026, 3, 20), QTime(23, 0));

    struct Case {
        const char* what;
        std::function<Tdm::KeyedResult()> write;
        const char* writtenWhere;   // counted over the new polls
    };
    const Case cases[] = {
        {"published", [&] { return store.setFlag(keys, QStringLiteral("PUB"), true); }, "PUB = 'SI'"},
        {"archived", [&] { return store.setFlag(keys, QStringLiteral("VIS"), false); }, "VIS = 'NO'"},
        {"dates", [&] { return store.setDates(keys, start, end); },
         "DATASTART = '2026-03-01 08:00:00' AND DATAEND = '2026-03-20 23:00:00'"},
        {"group", [&] { return store.setGroupNumber(keys, 7); }, "ID_AGG = 7"},
        {"no group", [&] { return store.clearGroupNumber(keys); }, "ID_AGG IS NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tdm::KeyedResult result = c.write();
        EXPECT_EQ(result.affected, 1200);
        EXPECT_TRUE(result.missing.isEmpty());
        EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID >= 1000 AND ") + QLatin1String(c.writtenWhere)),
                  1200);
    }
    // The fixture's polls are not in the list: they keep their values.
    EXPECT_EQ(readBack(QStringLiteral("SELECT PUB || VIS || ID_AGG FROM POLL WHERE ID = 2")).toString(),
              QStringLiteral("NOSI10"));

    // A poll the server refuses in the second chunk: the first chunk is
    // rolled back with it.
    module->FQ(QStringLiteral("CREATE EXCEPTION E_TEST_POLL 'sondaggio bloccato'"));
    module->FQ(QStringLiteral("CREATE TRIGGER T_TEST_POLL FOR POLL BEFORE UPDATE AS "
                              "BEGIN IF (NEW.ID = 2100) THEN EXCEPTION E_TEST_POLL; END"));
    EXPECT_THROW(store.setGroupNumber(keys, 8), DbError);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID_AGG = 8")), 0);
    // A key that is not a number writes nothing either.
    EXPECT_THROW(store.setFlag(QVariantList{1, QStringLiteral("1) OR (1=1")}, QStringLiteral("PUB"), false), AppError);
    EXPECT_EQ(readBack(QStringLiteral("SELECT TRIM(PUB) FROM POLL WHERE ID = 1")).toString(), QStringLiteral("SI"));
}

TEST_F(PollStoreTest, LogRowsAreDeletedByPollAndKeyInOneTransaction)
{
    PollStore store(*module);
    // Member 2 in poll 1 only; member 1 in both polls.
    store.deleteLogRows(QStringLiteral("POLLUSER"), QStringLiteral("ID_USER"), {{1, {1, 2}}, {2, {1}}});
    EXPECT_EQ(voters(1), (QStringList{QStringLiteral("4"), QStringLiteral("9")}));
    EXPECT_EQ(voters(2), (QStringList{QStringLiteral("2"), QStringLiteral("11")}));

    // The delete in poll 1 runs first and goes back when poll 2's keys fail.
    EXPECT_THROW(store.deleteLogRows(QStringLiteral("POLLUSER"), QStringLiteral("ID_USER"),
                                     {{1, {4}}, {2, {QStringLiteral("x")}}}),
                 AppError);
    EXPECT_EQ(voters(1), (QStringList{QStringLiteral("4"), QStringLiteral("9")}));

    // The archive log by its own key.
    store.deleteLogRows(QStringLiteral("POLLLOG"), QStringLiteral("ID_LOG"), {{2, {1, 4}}});
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLLLOG")), 2);
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM POLLLOG WHERE ID_LOG IN (2, 3)")), 2);
}

TEST_F(PollStoreTest, KeysWithoutARowAreReportedInTheOrderGivenAcrossChunks)
{
    QVariantList keys = addPolls(1200);
    // Deleted meanwhile: one poll in each chunk; a key never stored at the end.
    module->FQ(QStringLiteral("DELETE FROM POLL WHERE ID IN (1005, 2150)"));
    keys << 5000;
    PollStore store(*module);
    const Tdm::KeyedResult result = store.setFlag(keys, QStringLiteral("PUB"), true);
    EXPECT_EQ(result.affected, 1198);
    EXPECT_EQ(result.missing, (QVariantList{1005, 2150, 5000}));

    // Log rows by poll: member 3 never voted in poll 1, member 1 did in
    // both polls; those of other polls do not count for the poll asked.
    const QMap<qint64, QVariantList> gone =
        store.deleteLogRows(QStringLiteral("POLLUSER"), QStringLiteral("ID_USER"), {{1, {1, 3, 11}}, {2, {1}}});
    EXPECT_EQ(gone, (QMap<qint64, QVariantList>{{1, {3, 11}}}));
    EXPECT_EQ(voters(1), (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("9")}));
    EXPECT_EQ(voters(2), (QStringList{QStringLiteral("2"), QStringLiteral("11")}));
}

} // namespace
