/*
 * Tests IniFile, a reader and writer of INI files that works on the raw file bytes. Lookups ignore
 * case, values are kept verbatim apart from trimmed blanks, and a write edits only the one line it
 * touches, leaving comments, unknown lines and their order untouched. Each test gets a fresh
 * temporary folder, writes bytes itself through put() and checks the exact bytes on disk. Reading
 * accepts old Windows-1252 lines inside a UTF-8 file and a byte order mark; writing re-reads the
 * file, replaces it with a new owner-only file, and throws AppError for names or values that would
 * change the file's structure.
 */
#include "settings/IniFile.h"

#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FileInFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class IniFileTest : public FileInFolder {
protected:
    // Every test works on test.ini in its own temporary folder; path is the full file name.
    IniFileTest() : FileInFolder(QStringLiteral("test.ini")) {}
};

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    IniFile ini(path);
    EXPECT_EQ(ini.readText("A", "b", "def"), QStringLiteral("def"));
    EXPECT_EQ(ini.readInt("A", "b", 7), 7);
    // A file that does not exist is not a load error, and reading it must not create it.
    EXPECT_FALSE(ini.loadError());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, NamesIgnoreCase)
{
    put("[Default]\nAccount=2\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readText("default", "account"), QStringLiteral("2"));
    EXPECT_EQ(ini.readText("DEFAULT", "ACCOUNT"), QStringLiteral("2"));

    ini.writeText("DEFAULT", "account", "1");
    // The existing spelling stays and no second key appears.
    EXPECT_EQ(bytes(), QByteArray("[Default]\nAccount=1\n"));
}

TEST_F(IniFileTest, ValuesAreKeptRaw)
{
    const QString values[] = {
        QString::fromUtf8("Cordiali saluti§Segreteria provinciale§"),
        QString::fromUtf8("àèéìòù ÀÈ € 😀"),
        QStringLiteral("a=b=c"),
        QStringLiteral("1,2,,3"),
        QStringLiteral("\\\\server\\Folva_Report\\"),
        QStringLiteral("\"tra virgolette\""),
        QStringLiteral("'apici'"),
        QStringLiteral("a;b #c"),
        QStringLiteral("[non sezione]"),
        QStringLiteral("%PATH% $HOME \\n \\t"),
        QString(),
    };
    IniFile ini(path);
    // Each value overwrites key 7 in turn; the byte check looks for the exact line, so '=', ';',
    // '#', quotes, brackets, backslashes and percent signs must come out unescaped. The empty
    // string leaves the line "7=" in the file.
    for (const QString& v : values) {
        ini.writeText("ACCOUNT1", "7", v);
        EXPECT_EQ(ini.readText("ACCOUNT1", "7", "x"), v) << v.toStdString();
        EXPECT_TRUE(bytes().contains(("\n7=" + v + "\n").toUtf8())) << v.toStdString();
    }
}

TEST_F(IniFileTest, BlanksAroundNameAndValueAreNotPartOfThem)
{
    // Blanks and tabs around the section name inside the brackets, around the key and around the
    // value are dropped, while inner blanks such as those in "/a b/ c" stay.
    put("[ SETUP ]\n  Top =  12 \n\tpercorso\t=\t/a b/ c \t\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInt("setup", "top", 0), 12);
    EXPECT_EQ(ini.readText("SETUP", "percorso"), QStringLiteral("/a b/ c"));
    // Written blanks at the ends of a value do not come back.
    ini.writeText("X", "k", "  v  ");
    EXPECT_EQ(ini.readText("X", "k"), QStringLiteral("v"));
}

TEST_F(IniFileTest, EmptyValueIsNotMissing)
{
    // A key present with nothing after '=' counts as present and reads as empty rather than
    // falling back to the default.
    put("[LOGIN_ACCESSO]\nUsername=\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.contains("LOGIN_ACCESSO", "Username"));
    EXPECT_EQ(ini.readText("LOGIN_ACCESSO", "Username", "def"), QString());
    EXPECT_FALSE(ini.contains("LOGIN_ACCESSO", "Password"));
}

TEST_F(IniFileTest, UnknownContentKeptInOrderOnRewrite)
{
    put("; file di prova\n"
        "orphan=1\n"
        "[ALTRO]\n"
        "z=9\n"
        "; commento\n"
        "riga senza uguale\n"
        "a=1\n"
        "\n"
        "[TIMER]\n"
        "value = 30\n"
        "sconosciuta=x\n"
        "; nota finale di TIMER\n"
        "[VUOTA]\n");
    // The expected bytes show that comments, blank lines, a line without '=', and the key before
    // any section are written back unchanged and in place; only "value = 30" loses its blanks,
    // because that is the line the write replaces.
    IniFile ini(path);
    ini.writeText("timer", "VALUE", "45");         // existing key
    ini.writeText("TIMER", "active", "-1");        // new key: after the section's last key
    ini.writeText("VUOTA", "k", "v");              // section without keys
    ini.writeText("NUOVA", "chiave", "valore");    // new section at the end
    EXPECT_EQ(bytes(), QByteArray("; file di prova\n"
                                  "orphan=1\n"
                                  "[ALTRO]\n"
                                  "z=9\n"
                                  "; commento\n"
                                  "riga senza uguale\n"
                                  "a=1\n"
                                  "\n"
                                  "[TIMER]\n"
                                  "value=45\n"
                                  "sconosciuta=x\n"
                                  "active=-1\n"
                                  "; nota finale di TIMER\n"
                                  "[VUOTA]\n"
                                  "k=v\n"
                                  "[NUOVA]\n"
                                  "chiave=valore\n"));
    // A key before any section belongs to no section.
    EXPECT_EQ(ini.readText("", "orphan", "none"), QStringLiteral("none"));
    // Commented-out keys are not keys.
    put("[S]\n;k=commented\nk=real\n");
    // ini was built before this put(), so the read must see the file as it is now, not a copy from
    // construction.
    EXPECT_EQ(ini.readText("S", "k"), QStringLiteral("real"));
}

TEST_F(IniFileTest, FirstOfDuplicatesCounts)
{
    // [S] and [s] name the same section by case, yet only the first header counts: its first k
    // wins, j under the second header is not found, and a write changes only that first k.
    put("[S]\nk=1\nk=2\n[s]\nk=3\nj=4\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readText("S", "k"), QStringLiteral("1"));
    EXPECT_EQ(ini.readText("S", "j", "none"), QStringLiteral("none"));
    ini.writeText("S", "k", "x");
    EXPECT_EQ(bytes(), QByteArray("[S]\nk=x\nk=2\n[s]\nk=3\nj=4\n"));
}

TEST_F(IniFileTest, OldWindows1252File)
{
    // Bytes above 0x7F that are not valid UTF-8 are read as Windows-1252, and the CR/LF line ends
    // do not become part of the values.
    put("[ACCOUNT1]\r\n6=Segreteria citt\xE0 \x80 \x93x\x94\r\n7=perch\xE9\xA7" "ciao\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readText("ACCOUNT1", "6"), QString::fromUtf8("Segreteria città € “x”"));
    EXPECT_EQ(ini.readText("ACCOUNT1", "7"), QString::fromUtf8("perché§ciao"));
    EXPECT_FALSE(ini.loadError());

    // Rewritten as UTF-8, with its CR/LF line ends.
    ini.writeText("ACCOUNT1", "1", "smtp.example.it");
    // After a write the whole file is UTF-8, old-encoded lines included, and the new line takes
    // CR/LF like the lines already there.
    EXPECT_EQ(bytes(), QString::fromUtf8("[ACCOUNT1]\r\n6=Segreteria città € “x”\r\n7=perché§ciao\r\n"
                                         "1=smtp.example.it\r\n")
                           .toUtf8());
    EXPECT_EQ(ini.readText("ACCOUNT1", "6"), QString::fromUtf8("Segreteria città € “x”"));
}

TEST_F(IniFileTest, MixedEncodingsAreDecodedLineByLine)
{
    // A UTF-8 file with one line left by the old program in the Windows code
    // page: each line reads as what it is, and a write keeps every text.
    put("\xEF\xBB\xBF[REPORTPATH]\r\npercorso=/srv/Societ\xC3\xA0\r\n[ACCOUNT1]\r\n6=Segreteria citt\xE0 \x80\r\n"
        "7=\xE2\x82\xAC\xC2\xA7ok\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readText("REPORTPATH", "percorso"), QString::fromUtf8("/srv/Società"));
    EXPECT_EQ(ini.readText("ACCOUNT1", "6"), QString::fromUtf8("Segreteria città €"));
    EXPECT_EQ(ini.readText("ACCOUNT1", "7"), QString::fromUtf8("€§ok"));

    ini.writeText("ACCOUNT1", "1", "smtp.example.it");
    // The byte order mark stays at the front, and the one Windows-1252 line is now stored as UTF-8
    // like the rest.
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("[REPORTPATH]\r\npercorso=/srv/Società\r\n[ACCOUNT1]\r\n"
                                                                    "6=Segreteria città €\r\n7=€§ok\r\n"
                                                                    "1=smtp.example.it\r\n")
                                                       .toUtf8());
    EXPECT_EQ(ini.readText("REPORTPATH", "percorso"), QString::fromUtf8("/srv/Società"));
}

TEST_F(IniFileTest, Windows1252Table)
{
    QByteArray all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all.append(char(b));
    // Decodes all 128 high bytes in one call, one character per byte. The checks cover the
    // 0x80–0x9F block, where bytes map to characters elsewhere in Unicode or, for an unassigned
    // byte like 0x81, to the same code point, and 0xA0–0xFF, which map straight to U+00A0–U+00FF.
    const QString s = IniFile::decodeWindows1252(all);
    ASSERT_EQ(s.size(), 128);
    EXPECT_EQ(s[0x00], QChar(0x20AC));
    EXPECT_EQ(s[0x01], QChar(0x0081));
    EXPECT_EQ(s[0x0A], QChar(0x0160));
    EXPECT_EQ(s[0x1F], QChar(0x0178));
    for (int b = 0xA0; b <= 0xFF; ++b)
        EXPECT_EQ(s[b - 0x80], QChar(b));
}

TEST_F(IniFileTest, Utf8ByteOrderMarkIsKept)
{
    put("\xEF\xBB\xBF[S]\nk=\xC3\xA0\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readText("S", "k"), QString::fromUtf8("à"));
    ini.writeText("S", "j", "1");
    // The byte order mark read at load is written back before the first line, and the new key
    // follows k.
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xA0\nj=1\n"));
}

TEST_F(IniFileTest, NumbersAndBooleans)
{
    // readBool gives false for 0 even with default true, and true for -1 and 1 even with default
    // false; for "abc" and an empty value the test only fixes a result equal to the default it
    // passes. readInt falls back on the default for "abc" and for 99999999999, which does not fit
    // in an int. writeBool stores false as 0 and true as -1.
    put("[N]\na=-1\nb=0\nc=1\nd=abc\ne=\nf=12\ng=99999999999\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.readBool("N", "a", false));
    EXPECT_FALSE(ini.readBool("N", "b", true));
    EXPECT_TRUE(ini.readBool("N", "c", false));
    EXPECT_TRUE(ini.readBool("N", "d", true));
    EXPECT_FALSE(ini.readBool("N", "e", false));
    EXPECT_TRUE(ini.readBool("N", "missing", true));
    EXPECT_EQ(ini.readInt("N", "f", 0), 12);
    EXPECT_EQ(ini.readInt("N", "d", 5), 5);
    EXPECT_EQ(ini.readInt("N", "g", 5), 5);
    ini.writeBool("N", "a", false);
    ini.writeBool("N", "b", true);
    EXPECT_EQ(ini.readText("N", "a"), QStringLiteral("0"));
    EXPECT_EQ(ini.readText("N", "b"), QStringLiteral("-1"));
}

TEST_F(IniFileTest, ChangesByAnotherWriterAreSeen)
{
    // Two objects on one file: each write starts from the file on disk, so b's key j survives a's
    // later write of k.
    IniFile a(path);
    IniFile b(path);
    a.writeText("S", "k", "1");
    EXPECT_EQ(b.readText("S", "k"), QStringLiteral("1"));
    b.writeText("S", "j", "2");
    a.writeText("S", "k", "3");
    EXPECT_EQ(bytes(), QByteArray("[S]\nk=3\nj=2\n"));
}

TEST_F(IniFileTest, AtomicReplaceWithOwnerOnlyPermissions)
{
    IniFile ini(path);
    ini.writeText("S", "k", "1");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The first write creates the file with mode 0600, not the umask default.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The mode is widened by hand; the next write must give 0600 again and a new inode, and must
    // leave no temporary file behind in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const ino_t before = st.st_ino;
    ini.writeText("S", "k", "2");
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(st.st_ino, before) << "the file must be replaced, not rewritten in place";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniFileTest, PathThatIsAFolder)
{
    // A folder sits where the file should be: reading gives defaults but sets loadError with a
    // message naming the path, and a write throws AppError and must not create anything inside the
    // folder.
    ASSERT_TRUE(QDir().mkpath(path));
    IniFile ini(path);
    EXPECT_EQ(ini.readText("S", "k", "def"), QStringLiteral("def"));
    EXPECT_TRUE(ini.loadError());
    EXPECT_TRUE(ini.errorText().contains(path));
    try {
        ini.writeText("S", "k", "1");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(path).isEmpty());
}

TEST_F(IniFileTest, MissingFolder)
{
    // The parent folder does not exist; the write throws and must not create it.
    const QString p = dir.filePath(QStringLiteral("manca/test.ini"));
    IniFile ini(p);
    EXPECT_THROW(ini.writeText("S", "k", "1"), AppError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("manca"))));
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAlone)
{
    const QByteArray original("[S]\nk=1\n");
    put(original);
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        QString value;
    };
    // Each case would let a value or name change the file's structure: a line break, '=' in a key,
    // ';' or '[' at the start of a key, an empty key or section, or ']' or a line break in a
    // section name. Each write must throw and leave the bytes unchanged.
    const Case cases[] = {
        {"S", "k", QStringLiteral("a\n[SETUP]\nTop=1")},
        {"S", "k", QStringLiteral("a\rb")},
        {"S", "a=b", QStringLiteral("v")},
        {"S", ";k", QStringLiteral("v")},
        {"S", "[k", QStringLiteral("v")},
        {"S", "", QStringLiteral("v")},
        {"S]", "k", QStringLiteral("v")},
        {"", "k", QStringLiteral("v")},
        {"S\nT", "k", QStringLiteral("v")},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ini.writeText(c.section, c.key, c.value), AppError) << c.section << "/" << c.key;
        EXPECT_EQ(bytes(), original);
    }
}

} // namespace
