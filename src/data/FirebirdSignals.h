#pragma once

// Firebird's client library ends every connection of the process when the
// process receives SIGINT or SIGTERM (through handlers of its own). The
// program answers those signals itself, leaving as the user's "Esci" does,
// which still needs its connection to save what is being edited: this makes
// the library refuse the shutdown a signal asks for. Other shutdowns (the
// program's end) go on as before. Returns false when the library refused the
// request.
namespace FirebirdSignals {
bool keepConnectionsOnSignals();
}
