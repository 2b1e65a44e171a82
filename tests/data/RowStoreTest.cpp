#include "support/DataModuleTest.h"
#include "data/DatasetLoader.h"
#include "data/DatasetSearch.h"
#include "data/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

QVariant nullOf(QMetaType t)
{
    return QVariant(t);
}

// A row of every kind of column the store keeps, NULLs included.
std::vector<FieldDef> mixedFields()
{
    auto f = [](const char* name, QMetaType t) {
        FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = t;
        return d;
    };
    return {f("T", QMetaType::fromType<QString>()),   f("I", QMetaType::fromType<int>()),
            f("L", QMetaType::fromType<qlonglong>()), f("D", QMetaType::fromType<QDate>()),
            f("TS", QMetaType::fromType<QDateTime>()), f("TM", QMetaType::fromType<QTime>()),
            f("R", QMetaType::fromType<double>()),    f("B", QMetaType::fromType<bool>())};
}

RowStore::Row mixedRow(int i)
{
    const auto fields = mixedFields();
    RowStore::Row r;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if ((i + int(c)) % 5 == 0) {
            r << nullOf(fields[c].type);
            continue;
        }
        switch (c) {
        case 0: r << (i % 3 ? QStringLiteral("CITTÀ %1").arg(i % 7) : QString()); break;   // '' is not NULL
        case 1: r << QVariant(-i * 1000); break;
        case 2: r << QVariant(qlonglong(i) << 40); break;
        case 3: r << QVariant(QDate(1950, 1, 1).addDays(i * 37)); break;
        case 4: r << QVariant(QDateTime(QDate(2024, 3, 31), QTime(1, 2, 3, i % 1000))); break;
        case 5: r << QVariant(QTime(23, 59, 58, i % 1000)); break;
        case 6: r << QVariant(i / 7.0); break;
        case 7: r << QVariant(i % 2 == 0); break;
        }
    }
    return r;
}

// Rows added, replaced and removed read back as they were written, across
// the word boundaries of the NULL bits and with repeated texts shared.
TEST(RowStoreTest, KeepsWhatIsWrittenThroughAppendsReplacementsAndRemovals)
{
    RowStore store(mixedFields());
    QList<RowStore::Row> expected;
    for (int i = 0; i < 200; ++i) {
        store.append(mixedRow(i));
        expected << mixedRow(i);
    }
    store.setRow(70, mixedRow(1001));
    expected[70] = mixedRow(1001);
    for (int at : {199, 130, 64, 63, 0}) {
        store.erase(at);
        expected.removeAt(at);
    }
    ASSERT_EQ(store.rowCount(), expected.size());
    for (int r = 0; r < store.rowCount(); ++r)
        for (int c = 0; c < store.columnCount(); ++c) {
            const QVariant v = store.value(r, c), e = expected[r][c];
            EXPECT_EQ(v.isNull(), e.isNull()) << r << "," << c;
            EXPECT_EQ(v.metaType(), e.metaType()) << r << "," << c;
            if (!e.isNull()) {
                EXPECT_EQ(v, e) << r << "," << c;
            }
        }
    // "CITTÀ 0" .. "CITTÀ 6" and '': each stored once.
    EXPECT_LE(store.stringCount(0), 9u);
}

// Many rows of mostly distinct text, filled as a load fills them: every
// value reads back across the blocks the columns grow in, whatever the
// texts' lengths (one longer than a block among them), and whichever way
// they came in (bytes of the connection's UTF8 or text), also when the
// first character beyond Latin-1 arrives after thousands of rows.
TEST(RowStoreTest, LargeColumnsReadBackWhatWasLoaded)
{
    FieldDef f;
    f.name = QStringLiteral("T");
    f.type = QMetaType::fromType<QString>();
    struct Case {
        const char* what;
        int rows;
        int wideFrom;   // the first row with a character beyond Latin-1 (-1: none)
    };
    const Case cases[] = {{"Latin-1 only", 12000, -1},
                          {"wide from the start", 3000, 0},
                          {"wide late", 12000, 9000},
                          {"more strings than two bytes number", 80000, 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto textOf = [&](int i) -> QString {
            if (i % 97 == 5)
                return QString();   // ''
            QString s = QStringLiteral("via dei Mille %1 Forlì").arg(i * 7919);
            if (i == 4000)
                s = QString(70000, QLatin1Char('x')) + s;   // longer than a block
            if (c.wideFrom >= 0 && i >= c.wideFrom && i % 3 == 0)
                s += QStringLiteral(" Łódź €");
            return s;
        };
        RowStore store(std::vector<FieldDef>{f});
        for (int i = 0; i < c.rows; ++i) {
            store.beginRow();
            const QString s = textOf(i);
            if (i % 11 == 3)
                store.putNull(0);
            else if (i % 2) {
                const QByteArray u = s.toUtf8();
                store.putUtf8(0, u.constData(), std::size_t(u.size()));
            } else {
                store.putText(0, s);
            }
        }
        store.squeeze();
        ASSERT_EQ(store.rowCount(), c.rows);
        QString scratch;
        for (int i = 0; i < c.rows; ++i) {
            if (i % 11 == 3) {
                ASSERT_TRUE(store.isNull(i, 0)) << i;
                continue;
            }
            ASSERT_FALSE(store.isNull(i, 0)) << i;
            ASSERT_EQ(store.value(i, 0), QVariant(textOf(i))) << i;
            ASSERT_EQ(store.text(i, 0, scratch), QStringView(textOf(i))) << i;
            ASSERT_EQ(store.string(0, store.stringId(i, 0)), textOf(i)) << i;
        }
        // A row written back as it was keeps its strings; a changed text
        // reads back changed.
        const std::uint32_t strings = store.stringCount(0);
        for (int i = 0; i < 100; ++i)
            store.setRow(i, store.row(i));
        EXPECT_EQ(store.stringCount(0), strings);
        store.setRow(10, {QVariant(QStringLiteral("Ærø ∑"))});
        store.append({QVariant(QStringLiteral("ultima"))});
        EXPECT_EQ(store.value(10, 0), QVariant(QStringLiteral("Ærø ∑")));
        EXPECT_EQ(store.value(c.rows, 0), QVariant(QStringLiteral("ultima")));
        EXPECT_EQ(store.value(c.rows - 1, 0), QVariant(textOf(c.rows - 1)));
    }
}

// A search over a column that repeats its texts tests each text once and
// keeps the answers; they must follow the rows: texts changed in place,
// texts added, and a store emptied and filled again with other texts under
// the same string numbers.
TEST(RowStoreTest, ASearchFollowsTheTextsOfRepeatedColumnsAcrossChangesAndReloads)
{
    FieldDef f;
    f.name = QStringLiteral("COGN");
    f.type = QMetaType::fromType<QString>();
    const QStringList first{QStringLiteral("MARINI"), QStringLiteral("ROSSI"), QStringLiteral("mazza"),
                            QStringLiteral("BIANCHI"), QStringLiteral("MA")};
    const QStringList second{QStringLiteral("VERDI"), QStringLiteral("MANCINI"), QStringLiteral("GALLO"),
                             QStringLiteral("mari"), QStringLiteral("COSTA")};
    auto fill = [&](RowStore& store, const QStringList& texts) {
        store.reset(std::vector<FieldDef>{f});
        for (int i = 0; i < 200; ++i) {
            store.beginRow();
            if (i % 13 == 0)
                store.putNull(0);
            else
                store.putText(0, texts[i % texts.size()]);
        }
        store.squeeze();
    };
    const Dataset::Predicate ma = DatasetSearch::predicate(0, DatasetSearch::Match::UpperOrLower, QStringLiteral("Ma"));
    auto expected = [](const RowStore& store, int row) {
        QString scratch;
        const QStringView s = store.text(row, 0, scratch);
        return !store.isNull(row, 0) && (s.startsWith(u"MA") || s.startsWith(u"ma"));
    };
    auto check = [&](const RowStore& store) {
        int found = 0;
        for (int r = 0; r < store.rowCount(); ++r) {
            ASSERT_EQ(ma(store.ref(r)), expected(store, r)) << r;
            found += expected(store, r);
        }
        EXPECT_GT(found, 0);
    };
    RowStore store;
    fill(store, first);
    check(store);
    store.setRow(1, {QVariant(QStringLiteral("ROSSI"))});    // MARINI's row now reads ROSSI
    store.setRow(2, {QVariant(QStringLiteral("MAGRI"))});    // a text not seen before
    store.append({QVariant(QStringLiteral("manzoni"))});
    check(store);
    fill(store, second);   // the same string numbers, other texts
    check(store);
}

class LoaderTest : public DataModuleTest {
protected:
    void TearDown() override
    {
        DatasetLoader::setDirectFetch(true);
        DataModuleTest::TearDown();
    }
    DatasetLoader::Result load(bool direct, const QString& sql)
    {
        DatasetLoader::setDirectFetch(direct);
        FieldDef calc;
        calc.name = QStringLiteral("CALC");
        calc.type = QMetaType::fromType<QString>();
        calc.calculated = true;
        return DatasetLoader::load(QSqlDatabase::database(QString::fromLatin1(Tdm::kConn)), sql, {}, {calc});
    }
};

// Through the client library and through the Qt driver a statement reads
// the same: names, types, CHAR columns and lengths, every value and NULL.
TEST_F(LoaderTest, ClientLibraryAndQtDriverReadTheSameFieldsAndValues)
{
    execOther(QStringLiteral("CREATE TABLE MIX (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, "
                             "C CHAR(6), V VARCHAR(30), D DATE, T TIME, TS TIMESTAMP, F FLOAT, "
                             "DP DOUBLE PRECISION, M BLOB SUB_TYPE TEXT)"));
    execOther(QStringLiteral("INSERT INTO MIX VALUES (1, -3, 9000000000, 'ab', 'Forlì  ', '2001-02-03', "
                             "'10:11:12.345', '1999-12-31 23:59:59.999', 1.5, -2.25, 'nota Ù')"));
    execOther(QStringLiteral("INSERT INTO MIX VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    execOther(QStringLiteral("INSERT INTO MIX VALUES (3, 0, 0, 'àè', '', '1858-11-17', '00:00:00', "
                             "'1858-11-17 00:00:00', 0, 0, '')"));
    // With the BLOB the client-library fetch gives way to the driver; without
    // it the two paths are compared.
    for (const QString& columns : {QStringLiteral("ID, S, B, C, V, D, T, TS, F, DP, M"),
                                   QStringLiteral("ID, S, B, C, V AS ALIAS, D, T, TS, F, DP, 'k' || C AS E")}) {
        const QString sql = QStringLiteral("SELECT %1 FROM MIX ORDER BY ID").arg(columns);
        const DatasetLoader::Result direct = load(true, sql);
        const DatasetLoader::Result viaQt = load(false, sql);
        ASSERT_EQ(direct.fields.size(), viaQt.fields.size());
        for (std::size_t i = 0; i < direct.fields.size(); ++i) {
            EXPECT_EQ(direct.fields[i].name, viaQt.fields[i].name);
            EXPECT_EQ(direct.fields[i].type, viaQt.fields[i].type) << qPrintable(viaQt.fields[i].name);
            EXPECT_EQ(direct.fields[i].isChar, viaQt.fields[i].isChar) << qPrintable(viaQt.fields[i].name);
            EXPECT_EQ(direct.fields[i].length, viaQt.fields[i].length) << qPrintable(viaQt.fields[i].name);
        }
        ASSERT_EQ(direct.rows.rowCount(), 3);
        ASSERT_EQ(viaQt.rows.rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < direct.rows.columnCount(); ++c) {
                const QVariant a = direct.rows.value(r, c), b = viaQt.rows.value(r, c);
                EXPECT_EQ(a.isNull(), b.isNull()) << r << " " << qPrintable(viaQt.fields[std::size_t(c)].name);
                EXPECT_EQ(a.metaType(), b.metaType()) << r << " " << qPrintable(viaQt.fields[std::size_t(c)].name);
                EXPECT_EQ(a, b) << r << " " << qPrintable(viaQt.fields[std::size_t(c)].name);
            }
    }
    const DatasetLoader::Result r = load(true, QStringLiteral("SELECT C, V, D FROM MIX ORDER BY ID"));
    EXPECT_EQ(r.rows.value(0, 0), QVariant(QStringLiteral("ab")));        // CHAR trimmed
    EXPECT_EQ(r.rows.value(0, 1), QVariant(QStringLiteral("Forlì  ")));   // VARCHAR as stored
    EXPECT_EQ(r.rows.value(2, 0), QVariant(QStringLiteral("àè")));
    EXPECT_FALSE(r.rows.value(2, 1).isNull());                            // '' is not NULL
    EXPECT_EQ(r.rows.value(2, 2), QVariant(QDate(1858, 11, 17)));
}

// A statement the server refuses reads as the server's reason; rows written
// in a transaction the program holds open are seen by a load inside it.
TEST_F(LoaderTest, ServerErrorsAndOpenTransactionsReadAsThroughTheDriver)
{
    try {
        load(true, QStringLiteral("SELECT NOPE FROM ISC"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << qPrintable(e.message());
    }
    {
        Transaction t(QString::fromLatin1(Tdm::kConn));
        addMember(7, QStringLiteral("DENTRO"));
        const DatasetLoader::Result inside = load(true, QStringLiteral("SELECT COGN FROM ISC"));
        ASSERT_EQ(inside.rows.rowCount(), 1);
        EXPECT_EQ(inside.rows.value(0, 0), QVariant(QStringLiteral("DENTRO")));
    }
    EXPECT_EQ(load(true, QStringLiteral("SELECT COGN FROM ISC")).rows.rowCount(), 0);   // rolled back
}

} // namespace
