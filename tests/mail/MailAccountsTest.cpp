/*
 * Checks MailAccounts, which keeps mail profiles in the sections ACCOUNT1 and ACCOUNT2 of a
 * settings file under keys "1" to "7": the password is stored encrypted as hexadecimal and the
 * signature lines are joined into one value. Each test works on the MailSettingsTest file and
 * checks both the profiles returned and the raw keys written. The static helpers that decide which
 * fields are required and which mailbox is protected are tested apart from the file. Failed writes
 * are expected to throw AppError and to leave the file as it was.
 */
#include "MailTestSupport.h"

#include "data/Errors.h"
#include "mail/MailAccounts.h"
#include "settings/Cipher.h"

#include <QRegularExpression>

namespace {

// The password holds =, ; and quote characters as well as accents, so a round trip covers both the
// encryption and how such characters are kept in the file.
MailProfile sampleProfile()
{
    MailProfile p;
    p.server = QStringLiteral("smtps.aruba.it");
    p.port = QStringLiteral("465");
    p.user = QStringLiteral("segreteria@ktf.it");
    p.password = QStringLiteral("pàss=wörd;\"§'");
    p.fromAddress = QStringLiteral("segreteria@ktf.it");
    p.fromName = QStringLiteral("Segreteria provinciale – Città");
    p.signature = {QStringLiteral("Cordiali saluti."), QStringLiteral("<br><br>"), QStringLiteral("Niccolò Àlberti")};
    return p;
}

class MailAccountsTest : public MailSettingsTest {};

TEST_F(MailAccountsTest, ProfileRoundTripsWithAccentsAndSignatureLines)
{
    MailAccounts accounts(*settings);
    const MailProfile p = sampleProfile();
    accounts.save(1, p);
    EXPECT_EQ(accounts.load(1), p);
    // An account never saved loads with empty fields and a signature of one empty line, not an
    // empty list.
    MailProfile none;
    none.signature = {QString()};
    EXPECT_EQ(accounts.load(2), none);

    // Seven keys in order, the password as upper-case hexadecimal, the
    // signature one value with "§" between lines.
    EXPECT_EQ(settings->keys(QStringLiteral("ACCOUNT1")),
              QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    const QString hex = settings->readText(QStringLiteral("ACCOUNT1"), QStringLiteral("4"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2})+$")).match(hex).hasMatch()) << hex.toStdString();
    // The hexadecimal value decrypts back to the original password with the settings' own cipher
    // key.
    EXPECT_EQ(DecryptStr(hex, settings->cipherKey()), p.password);
    EXPECT_EQ(settings->readText(QStringLiteral("ACCOUNT1"), QStringLiteral("7")),
              QStringLiteral("Cordiali saluti.§<br><br>§Niccolò Àlberti"));
    EXPECT_TRUE(fileBytes().contains("Niccolò Àlberti")) << "written as UTF-8";
}

TEST_F(MailAccountsTest, SignatureEdgeCases)
{
    MailAccounts accounts(*settings);
    struct Case {
        QStringList lines;
        QString stored;
        QStringList reloaded;
    } cases[] = {
        {{}, {}, {QString()}},
        {{QString()}, {}, {QString()}},
        {{"a", "", "b"}, "a§§b", {"a", "", "b"}},
        {{"a", ""}, "a§", {"a", ""}},
        // A line holding "§" comes back as two lines.
        {{"x§y"}, "x§y", {"x", "y"}},
        // A line break inside a line starts a new line rather than a new key.
        {{"p\r\nq"}, "p§q", {"p", "q"}},
    };
    for (const Case& c : cases) {
        MailProfile p = sampleProfile();
        p.signature = c.lines;
        accounts.save(2, p);
        EXPECT_EQ(settings->readText(QStringLiteral("ACCOUNT2"), QStringLiteral("7")), c.stored) << c.stored.toStdString();
        EXPECT_EQ(accounts.load(2).signature, c.reloaded) << c.stored.toStdString();
    }
}

TEST_F(MailAccountsTest, MissingAndDamagedValuesLoadEmpty)
{
    // Key 4 holds characters that are not hexadecimal, so the password loads empty; the keys that
    // are missing load empty; account 3 does not exist and throws.
    writeFile("[ACCOUNT2]\n1=mail.example.org\n4=ZZ12\n");
    MailAccounts accounts(*settings);
    const MailProfile p = accounts.load(2);
    EXPECT_EQ(p.server, QStringLiteral("mail.example.org"));
    EXPECT_EQ(p.password, QString()) << "not hexadecimal";
    EXPECT_EQ(p.user, QString());
    EXPECT_EQ(p.signature, QStringList{QString()});
    EXPECT_THROW(accounts.load(3), AppError);
}

TEST_F(MailAccountsTest, DefaultAccountChoosesTheLoginProfile)
{
    MailAccounts accounts(*settings);
    MailProfile one = sampleProfile();
    MailProfile two = sampleProfile();
    two.user = QStringLiteral("altro@ktf.it");
    accounts.save(1, one);
    accounts.save(2, two);
    struct Case {
        const char* stored;   // nullptr: no key at all
        int account;
    } cases[] = {{"1", 1}, {"2", 2}, {"", 2}, {nullptr, 2}, {"01", 2}, {" 1x", 2}};
    for (const Case& c : cases) {
        if (c.stored)
            settings->writeText(QStringLiteral("Default"), QStringLiteral("Account"), QString::fromLatin1(c.stored));
        else
            writeFile(fileBytes().replace("Account=", "Other="));
        const MailAccounts::LoginProfile login = accounts.loadForLogin();
        EXPECT_EQ(login.account, c.account) << (c.stored ? c.stored : "<none>");
        // defaultText is the stored text trimmed, and empty when the key is missing.
        EXPECT_EQ(login.defaultText, QString::fromLatin1(c.stored ? c.stored : "").trimmed());
        EXPECT_EQ(login.profile, c.account == 1 ? one : two);
    }
    accounts.setDefaultAccount(1);
    EXPECT_EQ(settings->LoadDefaultAccount(), QStringLiteral("1"));
    // Account 0 is rejected with AppError.
    EXPECT_THROW(accounts.setDefaultAccount(0), AppError);
}

TEST_F(MailAccountsTest, RequiredFieldsInOrder)
{
    const MailProfile full = sampleProfile();
    EXPECT_EQ(MailAccounts::firstMissingField(full), -1);
    // The fields are listed in the order that firstMissingField reports, so index i must come back
    // for the field i that was emptied or blanked.
    QString MailProfile::*fields[] = {&MailProfile::server,      &MailProfile::port,  &MailProfile::user,
                                      &MailProfile::password,    &MailProfile::fromAddress,
                                      &MailProfile::fromName};
    for (int i = 0; i < 6; ++i) {
        for (const QString& empty : {QString(), QStringLiteral("   ")}) {
            MailProfile p = full;
            p.*fields[i] = empty;
            EXPECT_EQ(MailAccounts::firstMissingField(p), i);
        }
    }
    MailProfile noSignature = full;
    noSignature.signature.clear();
    // The signature is not required: even an empty list leaves no field missing.
    EXPECT_EQ(MailAccounts::firstMissingField(noSignature), -1);
}

TEST_F(MailAccountsTest, ProtectedMailbox)
{
    struct Case {
        const char* mailbox;
        const char* user;
        bool isProtected;
    } cases[] = {
        {"", "", false},
        {"", "zrv@ktf.it", false},
        {"   ", "   ", false},
        {"zrv@ktf.it", "zrv@ktf.it", true},
        {"zrv@ktf.it", "  ZRV@KTF.it ", true},
        {" ZRV@ktf.it ", "zrv@ktf.it", true},
        {"zrv@ktf.it", "zrv@ktf.it.x", false},
        {"zrv@ktf.it", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailAccounts::isProtected(QString::fromUtf8(c.mailbox), QString::fromUtf8(c.user)), c.isProtected)
            << c.mailbox << " / " << c.user;

    settings->setProtectedMailbox(QStringLiteral("zrv@ktf.it"));
    MailAccounts accounts(*settings);
    // The password is refused when either the first or the second name is the protected mailbox.
    EXPECT_FALSE(accounts.mayShowPassword(QStringLiteral("ZRV@ktf.it"), QStringLiteral("altro")));
    EXPECT_FALSE(accounts.mayShowPassword(QStringLiteral("altro"), QStringLiteral("zrv@ktf.it ")));
    EXPECT_TRUE(accounts.mayShowPassword(QStringLiteral("altro"), QStringLiteral("altro")));
}

TEST_F(MailAccountsTest, UnwritableSettingsFileLeavesNothingHalfWritten)
{
    MailAccounts accounts(*settings);
    accounts.save(1, sampleProfile());
    const QByteArray before = fileBytes();

    // A value the file cannot hold is refused before anything is written.
    MailProfile bad = sampleProfile();
    bad.server = QStringLiteral("nuovo.server.it");
    // The line break in fromName makes the profile invalid; the unchanged bytes show that even the
    // new server was not written, so the check runs before any write.
    bad.fromName = QStringLiteral("due\nrighe");
    EXPECT_THROW(accounts.save(1, bad), AppError);
    EXPECT_EQ(fileBytes(), before);

    // A settings file that cannot be written at all.
    TSettings nowhere(dir.filePath(QStringLiteral("manca/del/tutto")));
    MailAccounts lost(nowhere);
    try {
        lost.save(2, sampleProfile());
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Impossibile salvare le impostazioni"))) << e.message().toStdString();
    }
    // A failed save does not create the file.
    EXPECT_FALSE(QFile::exists(nowhere.fileName()));
}

} // namespace
