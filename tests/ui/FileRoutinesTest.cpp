/*
 * Tests DelFilesFromDir, which removes the files matching a mask from a folder and, when its third
 * argument is true, its subfolders too. It also tests BrowseForFolder, whose dialog is answered by
 * a ScopedResponder. Each test works inside a QTemporaryDir, so even a failing check touches
 * nothing outside it.
 */
#include "ui/FileRoutines.h"
#include "ui/ScopedResponder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace UiRoutines;

namespace {

// Creates or truncates a one-byte file. A failed ASSERT returns from this helper only, not from
// the calling test.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Lists every entry, hidden and system ones included, sorted by name, so results compare as plain
// string lists.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(DelFilesFromDir, RefusesUnsafeFolders)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("sub");
    touch(tmp.path() + "/sub/a.txt");
    const QString previous = QDir::currentPath();
    // The current directory moves into the temporary folder so that the relative "sub" names a
    // real folder. Its refusal then shows that relative paths are rejected, not merely missing.
    QDir::setCurrent(tmp.path());

    // An empty path, a relative path, a missing folder, a file in place of a folder, an empty
    // mask, and a mask climbing out with ".." all return false.
    EXPECT_FALSE(DelFilesFromDir("", "*.*", true));
    EXPECT_FALSE(DelFilesFromDir("sub", "*.*", true));
    EXPECT_FALSE(DelFilesFromDir(tmp.path() + "/missing", "*.*", true));
    EXPECT_FALSE(DelFilesFromDir(tmp.path() + "/sub/a.txt", "*.*", true));
    EXPECT_FALSE(DelFilesFromDir(tmp.path(), "", true));
    EXPECT_FALSE(DelFilesFromDir(tmp.path(), "../*", true));

    QDir::setCurrent(previous);
    // None of the refused calls deleted anything.
    EXPECT_TRUE(QFile::exists(tmp.path() + "/sub/a.txt"));
}

TEST(DelFilesFromDir, AllFilesThenFolders)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d + "/a.txt");
    touch(d + "/.nascosto");
    touch(d + "/LEGGIMI");
    QDir(d).mkpath("cartella/interna");
    touch(d + "/cartella/interna/b.pdf");

    // With false, folders stay. All files go, the dot file and the extensionless LEGGIMI included,
    // so *.* matches names without a dot, and cartella keeps its contents.
    EXPECT_TRUE(DelFilesFromDir(d, "*.*", false));
    EXPECT_EQ(entries(d), QStringList{"cartella"});
    EXPECT_TRUE(QFile::exists(d + "/cartella/interna/b.pdf"));

    EXPECT_TRUE(DelFilesFromDir(d, "*.*", true));
    EXPECT_TRUE(entries(d).isEmpty());
}

TEST(DelFilesFromDir, MaskIgnoresCase)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d + "/a.tmp");
    touch(d + "/B.TMP");
    touch(d + "/c.txt");
    touch(d + "/d.tmpx");
    // Matching ignores case but needs the whole extension: B.TMP goes, while d.tmpx stays.
    EXPECT_TRUE(DelFilesFromDir(d, "*.tmp", true));
    EXPECT_EQ(entries(d), (QStringList{"c.txt", "d.tmpx"}));
}

TEST(DelFilesFromDir, NeverFollowsLinks)
{
    QTemporaryDir outside;
    touch(outside.path() + "/prezioso.txt");
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QFile::link(outside.path(), d + "/link_cartella"));
    ASSERT_TRUE(QFile::link(outside.path() + "/prezioso.txt", d + "/link_file"));
    QDir(d).mkdir("sotto");
    ASSERT_TRUE(QFile::link(outside.path(), d + "/sotto/link_dentro"));

    EXPECT_TRUE(DelFilesFromDir(d, "*.*", false));
    EXPECT_EQ(entries(d), (QStringList{"link_cartella", "sotto"})); // a link to a folder is a folder

    // The recursive pass removes the links themselves and the folder holding the inner link, while
    // the file they point to survives.
    EXPECT_TRUE(DelFilesFromDir(d, "*.*", true));
    EXPECT_TRUE(entries(d).isEmpty());
    EXPECT_TRUE(QFile::exists(outside.path() + "/prezioso.txt"));
}

TEST(BrowseForFolder, ChoiceOrCancel)
{
    ScopedResponder r;
    r.pickPath("/home/segreteria/report");
    QString folder = "/prima";
    EXPECT_TRUE(BrowseForFolder(folder, "Cartella dei report"));
    EXPECT_EQ(folder, "/home/segreteria/report");
    // The second call, with no path picked for it, returns false and leaves folder as it was.
    EXPECT_FALSE(BrowseForFolder(folder, "Cartella dei report"));
    EXPECT_EQ(folder, "/home/segreteria/report");
    ASSERT_EQ(r.calls().size(), 2);
    EXPECT_EQ(r.calls()[0].kind, MsgCall::Folder);
    EXPECT_EQ(r.calls()[0].title, "Cartella dei report");
}
