#pragma once
#include <QString>
#include <QStringList>

class TSettings;

// One outgoing-mail account as the user sees it: the password in clear, the
// signature as its lines.
struct MailProfile {
    QString server;        // key "1"
    QString port;          // key "2", as typed
    QString user;          // key "3"
    QString password;      // key "4", enciphered in the file
    QString fromAddress;   // key "5"
    QString fromName;      // key "6"
    QStringList signature; // key "7", lines joined with "§"

    bool operator==(const MailProfile&) const = default;
};

// The two mail-account profiles kept in the settings file (sections
// ACCOUNT1 and ACCOUNT2) and the choice of the default one
// (Default/Account). No widgets here: the section of tab 7 and the login
// both go through this class.
class MailAccounts {
public:
    static constexpr int kAccounts = 2;

    // What the login puts into the mail section: the default setting as it
    // reads, the profile it designates ("1" gives account 1, anything else
    // account 2) and that profile.
    struct LoginProfile {
        QString defaultText;
        int account = 2;
        MailProfile profile;
    };

    explicit MailAccounts(TSettings& settings) : m_settings(settings) {}

    static QString sectionName(int account);   // "ACCOUNT1" / "ACCOUNT2"
    static QString signatureSeparator() { return QStringLiteral("§"); }
    static QStringList splitSignature(const QString& stored);
    // Line breaks of any kind inside a line start a new line.
    static QString joinSignature(const QStringList& lines);

    // A missing section or key gives empty fields; a stored password that is
    // not valid hexadecimal gives an empty password.
    MailProfile load(int account) const;
    // Writes the seven keys of the profile's section, "1" to "7", in one
    // atomic save: on failure (AppError) the file is as it was.
    void save(int account, const MailProfile& profile);

    // The Default/Account setting as written in the file.
    QString defaultAccountText() const;
    // 1 when the setting reads "1", otherwise 2.
    int defaultAccount() const;
    void setDefaultAccount(int account);

    // The default profile with its password deciphered: the one loader the
    // login and the profile choice share.
    LoginProfile loadForLogin() const;

    // The required fields (server, port, user name, password, sender address
    // and name) in the order they are checked; blanks alone count as empty.
    // Returns the index (0..5) of the first empty one, -1 when all are there.
    static int firstMissingField(const MailProfile& profile);

    // Whether the password of the profile stored for `loadedUser` (and now
    // shown with `fieldUser` in the user-name field) may be shown: never for
    // the protected mailbox, compared trimmed and without regard to case. An
    // empty protected-mailbox setting protects nothing.
    bool mayShowPassword(const QString& loadedUser, const QString& fieldUser) const;
    static bool isProtected(const QString& protectedMailbox, const QString& user);

private:
    TSettings& m_settings;
};
