/*
 * Deletes the entries of a folder that match a wildcard mask, asks for a folder and words the
 * saved-file message. DelFilesFromDir checks its arguments, turns the mask into an anchored
 * regular expression and removes each match, handing real folders to removeTree, which empties
 * them depth first.
 */
#include "ui/FileRoutines.h"

#include "ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace UiRoutines {

namespace {

// Hidden and system entries are listed too; dot and dot-dot are left out, so recursion never
// reaches the parent.
constexpr QDir::Filters kEveryEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QRegularExpression maskExpression(const QString& mask)
{
    // Translated literally, "*.*" would need a dot in the name; here it matches every name.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return QRegularExpression(QStringLiteral("^.*$"), QRegularExpression::DotMatchesEverythingOption);
    QString pattern;
    for (const QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

// Removes a real folder and everything inside it; links inside are removed
// as links.
bool removeTree(const QString& path)
{
    bool ok = true;
    const QFileInfoList entries = QDir(path).entryInfoList(kEveryEntry);
    for (const QFileInfo& e : entries) {
        if (!e.isSymLink() && e.isDir())
            ok = removeTree(e.filePath()) && ok;
        else
            ok = QFile::remove(e.filePath()) && ok;
    }
    // The folder goes last, once emptied; rmdir fails while anything is left in it.
    return QDir().rmdir(path) && ok;
}

} // namespace

bool DelFilesFromDir(const QString& folder, const QString& mask, bool alsoFolders)
{
    // A relative path would depend on the current directory.
    if (folder.trimmed().isEmpty() || QDir::isRelativePath(folder))
        return false;
    if (mask.isEmpty() || mask.contains(QLatin1Char('/')) || mask.contains(QLatin1Char('\\')))
        return false;
    const QFileInfo dirInfo(folder);
    if (!dirInfo.exists() || !dirInfo.isDir())
        return false;

    const QRegularExpression matches = maskExpression(mask);
    bool ok = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(kEveryEntry);
    for (const QFileInfo& e : entries) {
        if (!matches.match(e.fileName()).hasMatch())
            continue;
        const bool isLink = e.isSymLink();
        const bool isFolder = e.isDir(); // a link to a folder counts as a folder
        if (isFolder && !alsoFolders)
            continue;
        if (isLink || !isFolder)
            ok = QFile::remove(e.filePath()) && ok;
        else
            ok = removeTree(e.filePath()) && ok;
    }
    // True only when every matching entry went; entries removed before a failure stay removed.
    return ok;
}

bool BrowseForFolder(QString& folder, const QString& title)
{
    const QString chosen = MessageService::folder(title);
    if (chosen.isEmpty())
        return false;
    folder = QDir::fromNativeSeparators(chosen);
    return true;
}

QString savedFileText(const QString& path)
{
    // A relative path is made absolute against the current directory and shown with native
    // separators.
    return QStringLiteral("Il file \"%1\" è stato salvato.").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

} // namespace UiRoutines
