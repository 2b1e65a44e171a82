#pragma once
#include <QString>
#include <QStringList>

// Creating a Firebird database file from the project's SQL scripts, with the
// embedded engine (no server, no password). Used by the set-up tool and by the
// tests; the program itself never creates a database.
namespace DatabaseScripts {

// The folder that holds schema.sql, comuni.sql and the seed scripts: the
// FOLVA_DB_SCRIPTS environment variable, else "db" beside the program, else the
// source tree's "db".
QString scriptsDir();

// Creates `databasePath` (which must not exist) with the UTF8 character set and
// runs each script in order. Throws AppError with isql's output on failure.
void createDatabase(const QString& databasePath, const QStringList& scriptPaths);

// Runs SQL text against an existing database file through the embedded engine.
void runScript(const QString& databasePath, const QString& sql);

} // namespace DatabaseScripts
