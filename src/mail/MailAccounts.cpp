/*
 * Keeps the two outgoing-mail profiles in the settings file as seven numbered text keys per
 * section, and keeps the choice of which one is the default. The password is enciphered on save
 * and deciphered on load with the settings' cipher key. The signature lines are flattened into one
 * separator-joined text. Every method that takes an account number first passes it through
 * sectionName, so any number other than 1 or 2 throws AppError before anything is read or written.
 * The default setting is kept as raw text, and only "1" selects account 1.
 */
#include "mail/MailAccounts.h"

#include "data/Errors.h"
#include "settings/Cipher.h"
#include "settings/TSettings.h"
#include "ui/TextRoutines.h"

#include <QRegularExpression>

namespace {

const QString kDefaultSection = QStringLiteral("Default");
const QString kDefaultKey = QStringLiteral("Account");

// Keys are the field positions as decimal text, 1 gives "1" through 7 gives "7", in the key order
// listed on MailProfile.
QString keyOf(int n)
{
    return QString::number(n);
}

} // namespace

QString MailAccounts::sectionName(int account)
{
    // load, save and setDefaultAccount all call this first, so an account of 0 or 3 throws here
    // and the settings file is not touched.
    if (account != 1 && account != 2)
        throw AppError(QStringLiteral("Account di posta inesistente: %1").arg(account));
    return QStringLiteral("ACCOUNT%1").arg(account);
}

QStringList MailAccounts::splitSignature(const QString& stored)
{
    return UiRoutines::ParseDelimited(stored, signatureSeparator());
}

QString MailAccounts::joinSignature(const QStringList& lines)
{
    // Static, so it is built once. "\r\n" is tried before "\r", so a CRLF counts as one break and
    // does not leave an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList flat;
    // Each stored part is free of raw line breaks, e.g. {"a\nb", "c"} becomes "a", "b", "c" and is
    // stored as "a§b§c".
    for (const QString& line : lines)
        flat << line.split(breaks);
    // A signature of one empty line is the empty signature.
    if (flat.size() == 1 && flat.first().isEmpty())
        return {};
    return flat.join(signatureSeparator());
}

MailProfile MailAccounts::load(int account) const
{
    const QString section = sectionName(account);
    const auto read = [&](int key) { return m_settings.readText(section, keyOf(key)); };
    MailProfile p;
    p.server = read(1);
    p.port = read(2);
    p.user = read(3);
    // The same cipherKey is used by EncryptStr in save, so the two calls must stay paired or
    // stored passwords will no longer read back.
    p.password = DecryptStr(read(4), m_settings.cipherKey());
    p.fromAddress = read(5);
    p.fromName = read(6);
    p.signature = splitSignature(read(7));
    return p;
}

void MailAccounts::save(int account, const MailProfile& p)
{
    const QString section = sectionName(account);
    // All seven keys go in one writeTexts call, so a profile is never stored half old and half
    // new.
    m_settings.writeTexts(section, {
                                       {keyOf(1), p.server},
                                       {keyOf(2), p.port},
                                       {keyOf(3), p.user},
                                       {keyOf(4), EncryptStr(p.password, m_settings.cipherKey())},
                                       {keyOf(5), p.fromAddress},
                                       {keyOf(6), p.fromName},
                                       {keyOf(7), joinSignature(p.signature)},
                                   });
}

QString MailAccounts::defaultAccountText() const
{
    return m_settings.readText(kDefaultSection, kDefaultKey);
}

int MailAccounts::defaultAccount() const
{
    // Any text but "1", including a missing or empty setting, gives account 2.
    return defaultAccountText() == QLatin1String("1") ? 1 : 2;
}

void MailAccounts::setDefaultAccount(int account)
{
    // The result is discarded; the call is made only for its throw on a bad number.
    sectionName(account);   // refuses anything but 1 and 2
    m_settings.writeText(kDefaultSection, kDefaultKey, QString::number(account));
}

MailAccounts::LoginProfile MailAccounts::loadForLogin() const
{
    LoginProfile out;
    out.defaultText = defaultAccountText();
    // Uses the same mapping as defaultAccount but keeps the raw text, so the caller can show the
    // setting as it is stored.
    out.account = out.defaultText == QLatin1String("1") ? 1 : 2;
    out.profile = load(out.account);
    return out;
}

int MailAccounts::firstMissingField(const MailProfile& p)
{
    // The array order fixes the returned index: 0 server, 1 port, … 5 sender name; the signature
    // is not required. For example, a set server with a port of "  " returns 1.
    const QString* required[] = {&p.server, &p.port, &p.user, &p.password, &p.fromAddress, &p.fromName};
    for (int i = 0; i < 6; ++i)
        if (required[i]->trimmed().isEmpty())
            return i;
    return -1;
}

bool MailAccounts::isProtected(const QString& protectedMailbox, const QString& user)
{
    const QString mailbox = protectedMailbox.trimmed();
    // The empty check comes first, so a blank setting never matches a blank user name.
    return !mailbox.isEmpty() && user.trimmed().compare(mailbox, Qt::CaseInsensitive) == 0;
}

bool MailAccounts::mayShowPassword(const QString& loadedUser, const QString& fieldUser) const
{
    const QString mailbox = m_settings.protectedMailbox();
    // Both names must be unprotected. If the loaded user is the protected mailbox and the field
    // has been retyped to another name, the password still stays hidden.
    return !isProtected(mailbox, loadedUser) && !isProtected(mailbox, fieldUser);
}
