/*
 * Tests TSettings, the program's settings layer over an INI file: fixed sections and keys for the
 * form position, timer, report path, login and connection values, plus the key used with
 * EncryptStr. The fixture builds each TSettings on a temporary folder and reads the resulting
 * file's bytes. Form position values live in a four-entry cache that only SaveFormPos updates;
 * LoadFormPos reads the file, hands the values to a callback and returns the cached entry. Login
 * saves are all-or-nothing, clearing writes empty keys, and the admin password is stored encrypted
 * with a key that is itself a setting.
 */
#include "settings/TSettings.h"

#include "settings/Cipher.h"
#include "data/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FileInFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TSettingsTest : public FileInFolder {
protected:
    TSettingsTest() : FileInFolder(QStringLiteral("FolvaConf.ini")) {}
    // Built from the folder, not the file: TSettings adds its own file name, which the base
    // class's path must match. dir is a base member, so it exists before s is constructed.
    TSettings s{dir.path()};
};

TEST_F(TSettingsTest, FileInProgramFolder)
{
    EXPECT_EQ(s.fileName(), path);
    // With no folder given, the file sits beside the running program.
    TSettings def;
    EXPECT_EQ(def.fileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/FolvaConf.ini"));
    EXPECT_EQ(def.programFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(TSettingsTest, FormPosWithoutSetupSection)
{
    std::vector<std::array<int, 4>> applied;
    const auto apply = [&](int t, int l, int w, int h) { applied.push_back({t, l, w, h}); };
    // With no file, each index from 0 to 3 returns 0, the callback still gets all four values as
    // zero, and no file is created.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.LoadFormPos(i, apply), 0);
    ASSERT_EQ(applied.size(), 4u);
    for (const auto& a : applied)
        EXPECT_EQ(a, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TSettingsTest, FormPosBadIndex)
{
    put("[SETUP]\nTop=5\n");
    bool called = false;
    const auto apply = [&](int, int, int, int) { called = true; };
    // Indexes outside 0–3 return -1, skip the callback, and a save with them writes nothing, even
    // when the file is missing.
    for (int index : {-1, 4, 100}) {
        EXPECT_EQ(s.LoadFormPos(index, apply), -1);
        s.SaveFormPos(index, 77);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(bytes(), QByteArray("[SETUP]\nTop=5\n"));

    QFile::remove(path);
    s.SaveFormPos(4, 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TSettingsTest, SaveFormPosWritesAllFourCachedValues)
{
    // Saving one entry writes all four cached entries, so the first save already writes Left,
    // Width and Height as 0.
    s.SaveFormPos(0, 120);
    EXPECT_EQ(bytes(), QByteArray("[SETUP]\nTop=120\nLeft=0\nWidth=0\nHeight=0\n"));
    s.SaveFormPos(1, -8);
    s.SaveFormPos(2, 1024);
    s.SaveFormPos(3, 768);
    EXPECT_EQ(bytes(), QByteArray("[SETUP]\nTop=120\nLeft=-8\nWidth=1024\nHeight=768\n"));
    EXPECT_EQ(s.formPos(), (std::array<int, 4>{120, -8, 1024, 768}));
    EXPECT_EQ(s.LoadFormPos(2), 1024);
}

TEST_F(TSettingsTest, LoadFormPosReadsFileButReturnsCache)
{
    put("[setup]\ntop=10\nLEFT=20\nwidth=abc\n");
    std::array<int, 4> got{};
    const auto apply = [&](int t, int l, int w, int h) { got = {t, l, w, h}; };
    // Keys match regardless of case; width=abc and the missing Height fall back to the cached 0.
    EXPECT_EQ(s.LoadFormPos(0, apply), 0);
    // An unusable or missing value falls back to the cached one.
    EXPECT_EQ(got, (std::array<int, 4>{10, 20, 0, 0}));

    // A load never changes the cache: saving one entry writes the cached
    // values of the others, not those read from the file.
    s.SaveFormPos(3, 500);
    EXPECT_EQ(s.formPos(), (std::array<int, 4>{0, 0, 0, 500}));
    EXPECT_EQ(s.LoadFormPos(3), 500);
}

TEST_F(TSettingsTest, OperationsUseTheirKeys)
{
    struct Pair {
        const char* section;
        const char* key;
        void (TSettings::*save)(const QString&);
        QString (TSettings::*load)() const;
    };
    // Each row pairs a save and a load member function with the section and key they must use; the
    // loop checks both directions through readText.
    const Pair pairs[] = {
        {"TIMER", "value", &TSettings::SaveTimer, &TSettings::LoadTimer},
        {"TIMER", "active", &TSettings::SaveTimerActive, &TSettings::LoadTimerActive},
        {"REPORTPATH", "percorso", &TSettings::SaveReportPath, &TSettings::LoadReportPath},
        {"LOGIN_ACCESSO", "Username", &TSettings::SaveUsername, &TSettings::LoadUsername},
        {"LOGIN_ACCESSO", "Password", &TSettings::SavePassword, &TSettings::LoadPassword},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ((s.*p.load)(), QString()) << p.key;
        const QString v = QStringLiteral("val-") + QLatin1String(p.key);
        (s.*p.save)(v);
        EXPECT_EQ(s.readText(p.section, p.key), v);
        EXPECT_EQ((s.*p.load)(), v);
    }
    s.SaveIndexRuolo("0");
    EXPECT_EQ(s.readText("LOGIN_ACCESSO", "IndexRuolo", "x"), QStringLiteral("0"));
}

TEST_F(TSettingsTest, DefaultAccountWrittenCapitalised)
{
    EXPECT_EQ(s.LoadDefaultAccount(), QString());
    // The key is written with a spelling of TSettings' own choosing; the load still finds it
    // because names ignore case.
    s.writeText("Default", "Account", "2");
    EXPECT_EQ(s.LoadDefaultAccount(), QStringLiteral("2"));
}

TEST_F(TSettingsTest, ClearedLoginKeepsEmptyKeys)
{
    s.SaveUsername(EncryptStr("mario", s.cipherKey()));
    s.SavePassword(EncryptStr("segreta", s.cipherKey()));
    // Saving empty strings keeps the keys with empty values instead of deleting them.
    s.SaveUsername("");
    s.SavePassword("");
    s.SaveIndexRuolo("0");
    EXPECT_EQ(bytes(), QByteArray("[LOGIN_ACCESSO]\nUsername=\nPassword=\nIndexRuolo=0\n"));
    EXPECT_TRUE(s.contains("LOGIN_ACCESSO", "Username"));
    EXPECT_EQ(s.LoadUsername(), QString());
}

TEST_F(TSettingsTest, SavedLoginIsWrittenWholeOrNotAtAll)
{
    s.SaveLogin(EncryptStr("mario", s.cipherKey()), EncryptStr("segreta", s.cipherKey()));
    EXPECT_EQ(DecryptStr(s.LoadUsername(), s.cipherKey()), QStringLiteral("mario"));
    EXPECT_EQ(DecryptStr(s.LoadPassword(), s.cipherKey()), QStringLiteral("segreta"));

    // A password that cannot be stored leaves the user name unwritten too.
    const QByteArray before = bytes();
    // The password holds a line break, which the file refuses; the user name from the same call
    // must not be written either.
    EXPECT_THROW(s.SaveLogin(QStringLiteral("4142"), QStringLiteral("a\nb")), AppError);
    EXPECT_EQ(bytes(), before);

    // ClearLogin writes the same three lines as the manual clear in the test above, with
    // IndexRuolo set to 0.
    s.ClearLogin();
    EXPECT_EQ(bytes(), QByteArray("[LOGIN_ACCESSO]\nUsername=\nPassword=\nIndexRuolo=0\n"));
}

TEST_F(TSettingsTest, ConnectionDefaults)
{
    EXPECT_EQ(s.host(), QString());
    // With no host the database is a path relative to the settings folder, which databasePath()
    // resolves.
    EXPECT_EQ(s.database(), QStringLiteral("Folva_Data/FOLVA.FDB"));
    EXPECT_EQ(s.databasePath(), dir.path() + QStringLiteral("/Folva_Data/FOLVA.FDB"));
    EXPECT_EQ(s.adminUser(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(s.adminPassword(), QString());
    EXPECT_EQ(s.probeAddress(), QString());
    EXPECT_EQ(s.homePage(), QString());
    EXPECT_EQ(s.protectedMailbox(), QString());
    EXPECT_EQ(s.cipherKey(), kDefaultCipherKey);

    // Setting a host changes the default database to an absolute path, which databasePath()
    // returns as it is.
    s.setHost("db.example.it");
    EXPECT_EQ(s.database(), QStringLiteral("/var/db/FOLVAQZ_2.FDB"));
    EXPECT_EQ(s.databasePath(), QStringLiteral("/var/db/FOLVAQZ_2.FDB"));
}

TEST_F(TSettingsTest, DatabasePath)
{
    struct Case {
        const char* host;
        const char* database;
        QString expected;
    };
    // Without a host a relative database is resolved against the settings folder, so "../" leaves
    // it; with a host the name is returned unchanged, relative or not.
    const Case cases[] = {
        {"", "dati/x.fdb", dir.path() + "/dati/x.fdb"},
        {"", "/srv/folva/x.fdb", "/srv/folva/x.fdb"},
        {"", "../altro/x.fdb", QFileInfo(dir.path()).absolutePath() + "/altro/x.fdb"},
        {"server", "dati/x.fdb", "dati/x.fdb"},
        {"server", "/var/db/y.fdb", "/var/db/y.fdb"},
    };
    for (const Case& c : cases) {
        s.setHost(c.host);
        s.setDatabase(c.database);
        EXPECT_EQ(s.databasePath(), c.expected) << c.host << " " << c.database;
    }
}

TEST_F(TSettingsTest, ConnectionValuesRoundTrip)
{
    s.setAdminUser("ADMIN");
    s.setProbeAddress("www.example.it");
    s.setHomePage("https://www.example.it/");
    s.setProtectedMailbox("segreteria@example.it");
    EXPECT_EQ(s.adminUser(), QStringLiteral("ADMIN"));
    EXPECT_EQ(s.probeAddress(), QStringLiteral("www.example.it"));
    EXPECT_EQ(s.homePage(), QStringLiteral("https://www.example.it/"));
    EXPECT_EQ(s.protectedMailbox(), QStringLiteral("segreteria@example.it"));
    EXPECT_EQ(s.readText(TSettings::kConnSection, "AdminUser"), QStringLiteral("ADMIN"));
}

TEST_F(TSettingsTest, AdminPasswordNotInPlainText)
{
    const QString pw = QString::fromUtf8("masterkey§à");
    // The password is stored as EncryptStr of the text under the current cipherKey().
    s.setAdminPassword(pw);
    EXPECT_EQ(s.adminPassword(), pw);
    EXPECT_FALSE(bytes().contains("masterkey"));
    EXPECT_EQ(s.readText("CONNESSIONE", "AdminPassword"), EncryptStr(pw, kDefaultCipherKey));

    // The starting key is a setting.
    s.writeText("CIFRATURA", "Chiave", "1234");
    EXPECT_EQ(s.cipherKey(), 1234);
    // After the key changes, the stored value no longer decrypts to pw; saving again uses key
    // 1234.
    EXPECT_NE(s.adminPassword(), pw);
    s.setAdminPassword(pw);
    EXPECT_EQ(s.readText("CONNESSIONE", "AdminPassword"), EncryptStr(pw, 1234));
    EXPECT_EQ(s.adminPassword(), pw);

    // Values above 65535, negative numbers, non-numbers and an empty value all fall back to
    // kDefaultCipherKey.
    for (const char* bad : {"70000", "-1", "abc", ""}) {
        s.writeText("CIFRATURA", "Chiave", bad);
        EXPECT_EQ(s.cipherKey(), kDefaultCipherKey) << bad;
    }
}

} // namespace
