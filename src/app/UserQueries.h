#pragma once
#include <QString>

// The statements of the window's own tables: the program's users (UTN) and
// the names of the mailing lists (LISTEDES). Nothing here touches a widget
// or the server; UserStore runs the users' checks.
namespace UserQueries {

// Every user: the users' list ("Mostra tutti").
inline const QString kUsersSql = QStringLiteral("SELECT * FROM UTN");
// The user who logs in (bound: user name, password), the one row the users'
// list shows after a login.
inline const QString kLoginSql = QStringLiteral("SELECT * FROM UTN WHERE USN = ? AND PSW = ?");
// Every set of list names, oldest first.
inline const QString kListNamesSql = QStringLiteral("SELECT * FROM LISTEDES ORDER BY DATA");

// The checks of the users' rules.
// Administrators besides the user with this name and password (bound).
inline const QString kOtherAdministratorsSql =
    QStringLiteral("SELECT COUNT(*) FROM UTN WHERE LEV = 'A' AND NOT (USN = ? AND PSW = ?)");
// Users with this name (bound).
inline const QString kUsersNamedSql = QStringLiteral("SELECT COUNT(*) FROM UTN WHERE USN = ?");
// Users with this name (bound) besides the user with this name and password.
inline const QString kOtherUsersNamedSql =
    QStringLiteral("SELECT COUNT(*) FROM UTN WHERE USN = ? AND NOT (USN = ? AND PSW = ?)");

} // namespace UserQueries
