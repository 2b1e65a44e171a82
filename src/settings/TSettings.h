#pragma once
#include "settings/IniFile.h"

#include <array>
#include <functional>

// The program's settings file, "FolvaConf.ini" in the program folder.
// Everything is read from and written to the file at every call; only the
// main window's geometry is kept here as well (fFormPos).
class TSettings : public IniFile {
public:
    static constexpr const char* kFileName = "FolvaConf.ini";

    // Connection settings.
    static constexpr const char* kConnSection = "CONNESSIONE";
    static constexpr const char* kLocalDatabase = "Folva_Data/FOLVA.FDB";      // no host: embedded, program folder
    static constexpr const char* kServerDatabase = "/var/db/FOLVAQZ_2.FDB";    // path on the server
    static constexpr const char* kDefaultAdminUser = "SYSDBA";

    // `folder` is the program folder; empty means the executable's folder.
    explicit TSettings(const QString& folder = {});

    // The program folder, without a trailing separator.
    const QString& programFolder() const { return m_folder; }

    // Main window geometry: index 0 top, 1 left, 2 width, 3 height.
    using FormPosApplier = std::function<void(int top, int left, int width, int height)>;
    // Reads the four SETUP values (each defaulting to its cached value) and
    // hands them to `apply`; returns the cached value of `index`. An index
    // outside 0..3 returns -1 and neither reads nor applies anything.
    int LoadFormPos(int index, const FormPosApplier& apply = {}) const;
    // Caches the value and writes all four cached values. Another index does
    // nothing.
    void SaveFormPos(int index, int value);
    // The four SETUP values, each defaulting to its cached value.
    std::array<int, 4> formPos() const;

    QString LoadDefaultAccount() const;

    QString LoadTimer() const;
    void SaveTimer(const QString& value);
    QString LoadTimerActive() const;
    void SaveTimerActive(const QString& value);

    QString LoadReportPath() const;
    void SaveReportPath(const QString& value);

    // Saved login: the texts are stored as given (the login enciphers them).
    QString LoadUsername() const;
    void SaveUsername(const QString& value);
    QString LoadPassword() const;
    void SavePassword(const QString& value);
    void SaveIndexRuolo(const QString& value);
    // The saved login in one save: both texts reach the file, or neither.
    void SaveLogin(const QString& username, const QString& password);
    // Empties both texts and writes IndexRuolo "0", in one save.
    void ClearLogin();

    // Starting key of the saved-password cipher (CIFRATURA/Chiave, decimal).
    // A missing or unusable value gives kDefaultCipherKey.
    quint16 cipherKey() const;

    // Empty host: the local database file is opened in-process.
    QString host() const;
    void setHost(const QString& value);
    // The database as the file says, or the default for the host setting.
    QString database() const;
    void setDatabase(const QString& value);
    // With no host, a relative database path is taken from the program
    // folder; with a host, the path on the server is returned unchanged.
    QString databasePath() const;
    QString adminUser() const;
    void setAdminUser(const QString& value);
    // Stored enciphered with cipherKey().
    QString adminPassword() const;
    void setAdminPassword(const QString& value);
    // Address the internet test probes; empty skips the test.
    QString probeAddress() const;
    void setProbeAddress(const QString& value);
    QString homePage() const;
    void setHomePage(const QString& value);
    // The mail account whose password may not be shown.
    QString protectedMailbox() const;
    void setProtectedMailbox(const QString& value);

private:
    QString m_folder;
    std::array<int, 4> fFormPos{0, 0, 0, 0};
};

// Created at start-up before anything else, freed at exit.
extern TSettings* Settings;
