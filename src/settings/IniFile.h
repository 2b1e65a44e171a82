#pragma once
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A small reader/writer for Windows-style initialization files:
//
//   [Section]
//   Key=value
//
// - Section and key names compare without regard to case.
// - Blanks (spaces and tabs) around the section name, the key and the value
//   are not part of them: "Key = value" reads as key "Key", value "value",
//   as the Windows profile functions read it. Everything else in a value is
//   kept as written: no quotes are removed, no escapes interpreted, so "§",
//   "=", ",", backslashes and quotes come back unchanged.
// - Lines that are comments (first non-blank character ";"), blank lines and
//   lines that are neither a section header nor "key=value" are kept as they
//   are, in their place; so are unknown sections and keys.
// - When a section or key appears twice, the first one counts (for reading
//   and for writing).
// - Each line is decoded on its own: a line that is valid UTF-8 is UTF-8,
//   any other line is an old one in the Windows ANSI code page
//   (Windows-1252), so a file holding both kinds reads right throughout. The
//   file is always written back as UTF-8, keeping a byte-order mark and
//   CR/LF line ends if it had them.
// - The file is read again at every read and every write, so values changed
//   by another program instance are seen. Every write rewrites the whole
//   file at once, atomically, with owner-only permissions; a write that
//   cannot be done throws AppError and leaves the file as it was.
// - A missing file reads as empty (every key gets its default). A file that
//   exists but cannot be read also reads as empty; loadError() tells so, and
//   writes are refused so that its content is not replaced blindly.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }

    QString readText(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void writeText(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one save: either every value reaches the
    // file or none does (a bad name or value is refused before anything is
    // written). Keys are placed in the order given.
    void writeTexts(const QString& section, const QList<QPair<QString, QString>>& entries);

    // Integers are written in decimal; a value that is not a decimal integer
    // reads as the default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    void writeInt(const QString& section, const QString& key, int value);

    // Booleans are written "-1" (true) and "0" (false); any other integer
    // reads as true when not 0, anything that is not an integer reads as the
    // default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    void writeBool(const QString& section, const QString& key, bool value);

    bool contains(const QString& section, const QString& key) const;
    // Key names of a section in file order (first spelling of each).
    QStringList keys(const QString& section) const;

    // State of the last read of the file.
    bool loadError() const { return !m_errorText.isEmpty(); }
    const QString& errorText() const { return m_errorText; }

    // Decodes bytes in the Windows ANSI code page (Windows-1252). The five
    // positions the code page leaves undefined map to the C1 controls of the
    // same value, as Windows does.
    static QString decodeWindows1252(const QByteArray& bytes);

private:
    struct Line {
        enum Kind { Other, Section, Entry };
        Kind kind = Other;
        QString raw;     // the line as read (or as we composed it)
        QString name;    // section name or key, blanks removed
        QString value;   // value of an entry
    };

    void load() const;
    void save() const;
    // Index of the section header line, -1 when missing.
    int findSection(const QString& section) const;
    // Index of the entry line inside the section starting at `sectionLine`.
    int findEntry(int sectionLine, const QString& key) const;
    static Line parseLine(const QString& text);
    // One line's bytes: UTF-8 when they are valid UTF-8, else Windows-1252.
    static QString decodeLine(QByteArrayView bytes);
    // Sets one entry in the loaded lines (no save); names already checked.
    void putEntry(const QString& section, const QString& key, const QString& value);

    QString m_fileName;
    mutable QList<Line> m_lines;
    mutable QString m_errorText;
    mutable bool m_bom = false;
    mutable QString m_eol = QStringLiteral("\n");
};
