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

// The pages of the engine's cache for a database this creates (2 MB): the
// size Firebird's Classic server gives each connection.
inline constexpr unsigned kPageBuffers = 256;

// Creates `databasePath` (which must not exist) with the UTF8 character set and
// runs each script in order, and sets the engine's cache for it to
// kPageBuffers pages. Throws AppError with isql's output on failure.
void createDatabase(const QString& databasePath, const QStringList& scriptPaths);

// Runs SQL text against an existing database file through the embedded engine.
void runScript(const QString& databasePath, const QString& sql);

} // namespace DatabaseScripts
