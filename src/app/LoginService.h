#pragma once
#include "data/Tdm.h"

#include <QString>
#include <optional>

// The login and the logout as far as they concern the database and the
// files: no widget here, so that every outcome can be tested directly.
namespace LoginService {

// The internet test that precedes a login: an HTTP request to the probe
// address, answered within the timeout. An empty address skips the test.
bool internetAvailable(const QString& probeAddress, int timeoutMs = 5000);

// Connects to the server database, checks the user against UTN (user name and
// password bound as parameters) and opens the datasets the working area needs.
// Returns the user's role letter, or nothing when the credentials are wrong
// (the connection is then closed). A failure after connecting closes the
// connection again and is rethrown.
std::optional<QString> login(Tdm& module, const ConnectionParams& params, const QString& user,
                             const QString& password);

// Closes the connection with its datasets and deletes every file (not
// folders) of the temporary folder.
void logout(Tdm& module, const QString& tempFolder);

// "A" is the administrator; any other letter, lower-case "a" included, gets
// the collaborator's restrictions.
inline bool isAdministrator(const QString& role) { return role == QLatin1String("A"); }

// Status-bar text of an open connection: the location after its last colon
// or backslash, as the window shows it.
QString openStateText(const ConnectionParams& params);

} // namespace LoginService
