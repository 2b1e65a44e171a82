/*
 * Binds IniFile to the settings file in the program folder and maps each setting to one fixed
 * section and key through readText and writeText. Every getter therefore reloads the file and
 * every setter rewrites it. Only the window geometry is also held in fFormPos, whose values serve
 * as the defaults when reading. cipherKey() is read at each use and feeds the Cipher functions for
 * the administrator password. database() and databasePath() derive their defaults from host().
 */
#include "settings/TSettings.h"

#include "settings/Cipher.h"

#include <QCoreApplication>
#include <QDir>

// Starts null; the comuni module checks it before every use.
TSettings* Settings = nullptr;

namespace {

const QString kSetup = QStringLiteral("SETUP");
const QString kLogin = QStringLiteral("LOGIN_ACCESSO");
const QString kTimer = QStringLiteral("TIMER");
const QString kConn = QString::fromLatin1(TSettings::kConnSection);
const QString kFormPosKeys[4] = {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Width"),
                                 QStringLiteral("Height")};

QString folderOrDefault(const QString& folder)
{
    // An empty folder means the executable's folder. Native separators become "/" and cleanPath
    // drops a trailing one, so "/opt/app/" becomes "/opt/app" and the file name can be appended
    // after a single "/".
    QString f = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    f = QDir::cleanPath(QDir::fromNativeSeparators(f));
    return f;
}

} // namespace

TSettings::TSettings(const QString& folder)
    : IniFile(folderOrDefault(folder) + QLatin1Char('/') + QLatin1String(kFileName))
    , m_folder(folderOrDefault(folder))
{
}

std::array<int, 4> TSettings::formPos() const
{
    std::array<int, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = readInt(kSetup, kFormPosKeys[i], fFormPos[i]);
    return out;
}

int TSettings::LoadFormPos(int index, const FormPosApplier& apply) const
{
    if (index < 0 || index > 3)
        return -1;
    const auto pos = formPos();
    if (apply)
        apply(pos[0], pos[1], pos[2], pos[3]);
    return fFormPos[index];
}

void TSettings::SaveFormPos(int index, int value)
{
    if (index < 0 || index > 3)
        return;
    // The cache changes before writing, and each writeInt is its own load and save. That makes
    // four rewrites, and an AppError on one of them leaves the earlier values in the file.
    fFormPos[index] = value;
    for (int i = 0; i < 4; ++i)
        writeInt(kSetup, kFormPosKeys[i], fFormPos[i]);
}

QString TSettings::LoadDefaultAccount() const
{
    return readText(QStringLiteral("Default"), QStringLiteral("account"));
}

QString TSettings::LoadTimer() const
{
    return readText(kTimer, QStringLiteral("value"));
}

void TSettings::SaveTimer(const QString& value)
{
    writeText(kTimer, QStringLiteral("value"), value);
}

QString TSettings::LoadTimerActive() const
{
    return readText(kTimer, QStringLiteral("active"));
}

void TSettings::SaveTimerActive(const QString& value)
{
    writeText(kTimer, QStringLiteral("active"), value);
}

QString TSettings::LoadReportPath() const
{
    return readText(QStringLiteral("REPORTPATH"), QStringLiteral("percorso"));
}

void TSettings::SaveReportPath(const QString& value)
{
    writeText(QStringLiteral("REPORTPATH"), QStringLiteral("percorso"), value);
}

QString TSettings::LoadUsername() const
{
    return readText(kLogin, QStringLiteral("Username"));
}

void TSettings::SaveUsername(const QString& value)
{
    writeText(kLogin, QStringLiteral("Username"), value);
}

QString TSettings::LoadPassword() const
{
    return readText(kLogin, QStringLiteral("Password"));
}

void TSettings::SavePassword(const QString& value)
{
    writeText(kLogin, QStringLiteral("Password"), value);
}

void TSettings::SaveIndexRuolo(const QString& value)
{
    writeText(kLogin, QStringLiteral("IndexRuolo"), value);
}

void TSettings::SaveLogin(const QString& username, const QString& password)
{
    writeTexts(kLogin, {{QStringLiteral("Username"), username}, {QStringLiteral("Password"), password}});
}

void TSettings::ClearLogin()
{
    writeTexts(kLogin, {{QStringLiteral("Username"), QString()},
                        {QStringLiteral("Password"), QString()},
                        {QStringLiteral("IndexRuolo"), QStringLiteral("0")}});
}

quint16 TSettings::cipherKey() const
{
    bool ok = false;
    const uint v = readText(QStringLiteral("CIFRATURA"), QStringLiteral("Chiave")).toUInt(&ok, 10);
    // toUInt rejects signs and non-digits, and a number above 65535 also falls back, so "70000"
    // gives kDefaultCipherKey.
    return ok && v <= 0xFFFF ? quint16(v) : kDefaultCipherKey;
}

QString TSettings::host() const
{
    return readText(kConn, QStringLiteral("Host"));
}

void TSettings::setHost(const QString& value)
{
    writeText(kConn, QStringLiteral("Host"), value);
}

QString TSettings::database() const
{
    // host() and the read below each reload the file. An empty or missing Database value gives the
    // local file when there is no host and the server path when there is one.
    const QString def = QString::fromLatin1(host().isEmpty() ? kLocalDatabase : kServerDatabase);
    const QString db = readText(kConn, QStringLiteral("Database"));
    return db.isEmpty() ? def : db;
}

void TSettings::setDatabase(const QString& value)
{
    writeText(kConn, QStringLiteral("Database"), value);
}

QString TSettings::databasePath() const
{
    const QString db = database();
    if (!host().isEmpty())
        return db;
    // absoluteFilePath keeps an absolute path and puts a relative one under the program folder.
    // For example, "Folva_Data/FOLVA.FDB" with folder "/opt/app" gives
    // "/opt/app/Folva_Data/FOLVA.FDB".
    return QDir::cleanPath(QDir(m_folder).absoluteFilePath(QDir::fromNativeSeparators(db)));
}

QString TSettings::adminUser() const
{
    const QString u = readText(kConn, QStringLiteral("AdminUser"));
    return u.isEmpty() ? QString::fromLatin1(kDefaultAdminUser) : u;
}

void TSettings::setAdminUser(const QString& value)
{
    writeText(kConn, QStringLiteral("AdminUser"), value);
}

QString TSettings::adminPassword() const
{
    // The key is read at each call, so after CIFRATURA/Chiave changes, a password stored under the
    // old key deciphers to a different text.
    return DecryptStr(readText(kConn, QStringLiteral("AdminPassword")), cipherKey());
}

void TSettings::setAdminPassword(const QString& value)
{
    writeText(kConn, QStringLiteral("AdminPassword"), EncryptStr(value, cipherKey()));
}

QString TSettings::probeAddress() const
{
    return readText(kConn, QStringLiteral("ProbeAddress"));
}

void TSettings::setProbeAddress(const QString& value)
{
    writeText(kConn, QStringLiteral("ProbeAddress"), value);
}

QString TSettings::homePage() const
{
    return readText(kConn, QStringLiteral("HomePage"));
}

void TSettings::setHomePage(const QString& value)
{
    writeText(kConn, QStringLiteral("HomePage"), value);
}

QString TSettings::protectedMailbox() const
{
    return readText(kConn, QStringLiteral("ProtectedMailbox"));
}

void TSettings::setProtectedMailbox(const QString& value)
{
    writeText(kConn, QStringLiteral("ProtectedMailbox"), value);
}
