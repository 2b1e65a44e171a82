/*
 * Reads and rewrites an INI-style file line by line, keeping every line it does not change. load()
 * splits the raw bytes into lines, decodes each line separately and sorts it with parseLine into
 * header, entry or other. Readers call load() first and then search m_lines with findSection and
 * findEntry. Writers check all input, load(), edit m_lines through putEntry, and save() the whole
 * list in one atomic write. m_lines, m_errorText, m_bom and m_eol are mutable and refreshed by
 * every load(), so nothing read earlier outlives the next call.
 */
#include "settings/IniFile.h"

#include "data/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Removes spaces and tabs at both ends (not other white space: a value may
// legitimately end with, say, a non-breaking space).
QString stripBlanks(QStringView s)
{
    // b and e close in from both ends, so "\t a b \t" gives "a b". A text made only of blanks
    // makes b reach e and gives the empty text.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

} // namespace

IniFile::IniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

QString IniFile::decodeWindows1252(const QByteArray& bytes)
{
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
    };
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Only bytes 0x80 to 0x9F go through the table. Every other byte becomes the code point of
        // the same value, so 0xE8 gives U+00E8 and ASCII stays ASCII.
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QString IniFile::decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // One invalid sequence anywhere in the line sends the whole line to Windows-1252, so a line is
    // never a mix of both decodings.
    return utf8.hasError() ? decodeWindows1252(bytes.toByteArray()) : text;
}

IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line;
    line.raw = text;
    const QString t = stripBlanks(text);
    if (t.startsWith(u';'))
        return line;
    // Text after the closing bracket is ignored, and "[" with no "]" stays an Other line. "[]"
    // becomes a section with an empty name.
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = stripBlanks(QStringView(t).mid(1, close - 1));
        }
        return line;
    }
    // The first "=" splits key from value, so "a=b=c" gives key "a" and value "b=c". A line
    // starting with "=" has eq 0 and stays Other.
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0) {
        const QString key = stripBlanks(QStringView(t).left(eq));
        if (!key.isEmpty()) {
            line.kind = Line::Entry;
            line.name = key;
            line.value = stripBlanks(QStringView(t).mid(eq + 1));
        }
    }
    return line;
}

void IniFile::load() const
{
    // Everything is reset before any check, so a missing file, a folder or a read error all leave
    // an empty line list. Only the last two set m_errorText.
    m_lines.clear();
    m_errorText.clear();
    m_bom = false;
    m_eol = QStringLiteral("\n");

    QFile file(m_fileName);
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return;
    if (info.isDir()) {
        m_errorText = QStringLiteral("\"%1\" è una cartella, non un file.").arg(m_fileName);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(m_fileName, file.errorString());
        return;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorText = QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(m_fileName, file.errorString());
        return;
    }

    // A UTF-8 byte-order mark belongs to the file, not to its first line.
    qsizetype from = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        m_bom = true;
        from = kUtf8Bom.size();
    }

    // Split at CR/LF, LF or a lone CR (no byte of a UTF-8 sequence is either);
    // the first line end found decides how the file is written back. Each
    // line is decoded on its own: a file edited by hand, or by an old version
    // in the Windows code page, may hold both kinds of line, and one old line
    // must not turn the whole file into mangled text at the next write.
    bool eolSeen = false;
    qsizetype start = from;
    const qsizetype n = bytes.size();
    // Example: "a\r\nb\rc" sets m_eol to "\r\n" from the first line end, then yields "a", "b" and,
    // after the loop, "c". A later lone "\r" still ends a line but does not change m_eol.
    for (qsizetype i = from; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        const bool crlf = c == '\r' && i + 1 < n && bytes[i + 1] == '\n';
        if (!eolSeen) {
            eolSeen = true;
            m_eol = crlf ? QStringLiteral("\r\n") : QString(QLatin1Char(c));
        }
        m_lines.append(parseLine(decodeLine(QByteArrayView(bytes).sliced(start, i - start))));
        if (crlf)
            ++i;
        start = i + 1;
    }
    // A file ending with a line end leaves start equal to n, so no empty last line is added.
    // save() puts the line end back after every line.
    if (start < n)
        m_lines.append(parseLine(decodeLine(QByteArrayView(bytes).sliced(start))));
}

void IniFile::save() const
{
    QString text;
    for (const Line& line : m_lines) {
        text += line.raw;
        text += m_eol;
    }
    QByteArray bytes = text.toUtf8();
    if (m_bom)
        bytes.prepend(kUtf8Bom);

    // QSaveFile writes to a separate file and only commit() replaces the target, so
    // cancelWriting() leaves the old file untouched. fail throws, so no step runs after a failure.
    QSaveFile file(m_fileName);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw AppError(QStringLiteral("Impossibile salvare le impostazioni nel file \"%1\": %2")
                           .arg(m_fileName, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}

int IniFile::findSection(const QString& section) const
{
    // Both lookups strip blanks from the requested name, as parseLine did from the stored one.
    // They compare without regard to case and return the first match.
    const QString wanted = stripBlanks(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Line::Section && l.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int IniFile::findEntry(int sectionLine, const QString& key) const
{
    const QString wanted = stripBlanks(key);
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        // The scan ends at the next header, so a key is found only inside its own section's block.
        // Because findSection returns the first header, a repeated section further down is never
        // searched.
        if (l.kind == Line::Section)
            break;
        if (l.kind == Line::Entry && l.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString IniFile::readText(const QString& section, const QString& key, const QString& defaultValue) const
{
    load();
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int e = findEntry(s, key);
    return e < 0 ? defaultValue : m_lines[e].value;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    load();
    const int s = findSection(section);
    return s >= 0 && findEntry(s, key) >= 0;
}

QStringList IniFile::keys(const QString& section) const
{
    load();
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    for (qsizetype i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Line::Entry && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}

void IniFile::writeText(const QString& section, const QString& key, const QString& value)
{
    writeTexts(section, {{key, value}});
}

void IniFile::writeTexts(const QString& section, const QList<QPair<QString, QString>>& entries)
{
    const QString sec = stripBlanks(section);
    // Names come from the program; a value with a line break would turn into
    // lines of its own (a new key or section) when the file is read again.
    if (sec.isEmpty() || sec.contains(u']') || hasLineBreak(sec))
        throw AppError(QStringLiteral("Nome di sezione non valido \"%1\" per il file \"%2\".").arg(section, m_fileName));
    QList<QPair<QString, QString>> checked;
    checked.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const QString k = stripBlanks(key);
        // A key may not hold "=" or start with "[" or ";", since parseLine would read such a line
        // as a split key, a header or a comment. For the same reason a "]" in a section name would
        // end the header early.
        if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || hasLineBreak(k))
            throw AppError(QStringLiteral("Nome di chiave non valido \"%1\" per il file \"%2\".").arg(key, m_fileName));
        if (hasLineBreak(value))
            throw AppError(QStringLiteral("Il valore della chiave \"%1\" (sezione \"%2\") non può contenere ritorni a capo: "
                                          "non è stato salvato nel file \"%3\".")
                               .arg(k, sec, m_fileName));
        // Values are not stripped here: blanks at their ends are written to the file but removed
        // by parseLine when the file is read back.
        checked.append({k, value});
    }
    if (checked.isEmpty())
        return;

    load();
    // A file that exists but could not be read leaves m_lines empty. Saving would replace its
    // content with only the new entries, so the write is refused.
    if (loadError())
        throw AppError(QStringLiteral("Impossibile salvare le impostazioni nel file \"%1\": %2").arg(m_fileName, m_errorText));
    // Entries go in one at a time. A key given twice in the list ends with its last value, and the
    // second of two new keys lands after the first.
    for (const auto& [k, value] : std::as_const(checked))
        putEntry(sec, k, value);
    save();
}

void IniFile::putEntry(const QString& sec, const QString& k, const QString& value)
{
    const int s = findSection(sec);
    if (s < 0) {
        m_lines.append(parseLine(QLatin1Char('[') + sec + QLatin1Char(']')));
        m_lines.append(parseLine(k + QLatin1Char('=') + value));
    } else if (const int e = findEntry(s, k); e >= 0) {
        // Keep the key as the file spells it.
        m_lines[e] = parseLine(m_lines[e].name + QLatin1Char('=') + value);
    } else {
        // The new entry goes after the section's last entry, so comments and blank lines that end
        // the section stay below it. In a section with no entries it follows the header.
        qsizetype at = s + 1;
        for (qsizetype i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
            if (m_lines[i].kind == Line::Entry)
                at = i + 1;
        }
        m_lines.insert(at, parseLine(k + QLatin1Char('=') + value));
    }
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = readText(section, key).toInt(&ok, 10);
    return ok ? v : defaultValue;
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeText(section, key, QString::number(value));
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    bool ok = false;
    // Parsing as a long long makes any integer count as true, "-1" included. An empty or missing
    // text gives the default rather than false.
    const qlonglong v = readText(section, key).toLongLong(&ok, 10);
    return ok ? v != 0 : defaultValue;
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeText(section, key, value ? QStringLiteral("-1") : QStringLiteral("0"));
}
