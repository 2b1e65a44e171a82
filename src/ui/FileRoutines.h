#pragma once

#include <QString>

namespace UiRoutines {

// Deletes, without asking, the entries of `folder` whose names match `mask`
// (Windows wildcards "*" and "?", letter case ignored; "*.*" and "*" match
// every entry, hidden ones and names without a dot included). Files and
// symbolic links always go; folders (and links to folders) only when
// `alsoFolders` is set, real folders with everything inside them. A link is
// removed as a link: what it points to is never touched.
// Refuses (false, nothing deleted) an empty or relative folder path, a
// folder that does not exist, and an empty mask or one holding a path
// separator. Returns false also when some matching entry could not be
// removed.
bool DelFilesFromDir(const QString& folder, const QString& mask, bool alsoFolders);

// Asks the user for a folder (through the message service) under `title`.
// On a choice `folder` receives its path and the result is true; on cancel
// `folder` is left as it was and the result is false.
bool BrowseForFolder(QString& folder, const QString& title);

// What an export tells the user at its end: "Il file "<path>" è stato
// salvato.", the file named by its full path.
QString savedFileText(const QString& path);

} // namespace UiRoutines
