#include "importexport/XlsxReader.h"

#include "data/Errors.h"
#include "importexport/CellText.h"
#include "importexport/HtmlTableReader.h"
#include "importexport/ReadBounds.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The bounds a part of the container is measured against as it is read:
// its uncompressed size, its ratio to the compressed size and the longest
// run of characters between two tags. Beyond one it keeps the reason.
class PartMeter {
public:
    PartMeter(const QString& part, qint64 compressed) : m_part(part), m_compressed(compressed) {}

    // Counts `size` more bytes of the part; false once a bound is passed.
    bool take(const char* data, qint64 size)
    {
        m_total += size;
        if (m_total > ReadBounds::kMaxPartBytes) {
            m_refusal = QStringLiteral("la parte %1 si espande oltre i 256 MB").arg(m_part);
            return false;
        }
        if (m_total > ReadBounds::kRatioFreeBytes && m_total > m_compressed * ReadBounds::kMaxRatio) {
            m_refusal = QStringLiteral("la parte %1 si espande più di 100 volte la sua dimensione compressa, come fanno i "
                                       "file costruiti per esaurire la memoria")
                            .arg(m_part);
            return false;
        }
        const char* p = data;
        const char* const end = data + size;
        qint64 run = m_run;
#if defined(__SSE2__)
        // Sixteen bytes at a time: only the run into the first '<' or '>'
        // of a block and the run after its last one can be long.
        const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned marks = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt))));
            if (marks == 0) {
                run += 16;
            } else {
                run += __builtin_ctz(marks);
                if (run > ReadBounds::kMaxXmlRunBytes)
                    return refuseRun();
                run = 15 - (31 - __builtin_clz(marks));   // the bytes after the last mark
            }
            if (run > ReadBounds::kMaxXmlRunBytes)
                return refuseRun();
        }
#endif
        for (; p < end; ++p) {
            if (*p == '<' || *p == '>')
                run = 0;
            else if (++run > ReadBounds::kMaxXmlRunBytes)
                return refuseRun();
        }
        m_run = run;
        return true;
    }
    const QString& refusal() const { return m_refusal; }

private:
    bool refuseRun()
    {
        m_refusal = QStringLiteral("la parte %1 contiene un testo di oltre un milione di caratteri, più dei 32.767 che "
                                   "una cella può contenere")
                        .arg(m_part);
        return false;
    }

    QString m_part;
    qint64 m_compressed;
    qint64 m_total = 0;
    qint64 m_run = 0;
    QString m_refusal;
};

// A part of the container as the XML reader reads it, measured on the way.
// Beyond a bound it stops giving data (the XML reader then ends early) and
// keeps the reason.
class BoundedPart : public QIODevice {
public:
    BoundedPart(QIODevice* source, PartMeter& meter) : m_source(source), m_meter(meter)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (!m_meter.refusal().isEmpty() || m_failed)
            return -1;
        const qint64 got = m_source->read(data, std::min<qint64>(max, 64 * 1024));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        return m_meter.take(data, got) ? got : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_source;
    PartMeter& m_meter;
    bool m_failed = false;
};

// How a part read as XML ended.
enum class PartEnd {
    Whole,
    BrokenOff,   // it ends inside an element
    NoXml,       // it is no well-formed XML
    NotUtf8,     // it is written in another encoding (the byte reader reads UTF-8 only)
    Dtd,         // it declares a document type
    Refused,     // it passed a bound of PartMeter
    Unreadable,  // its compressed data could not be read
};

// An XML part read straight from its UTF-8 bytes, block by block into one
// buffer: start and end tags with their attributes, texts and CDATA
// sections, comments and processing instructions skipped. `Sink` gets
//   open(QByteArrayView localName, QByteArrayView attributes, bool empty)
//   close(QByteArrayView localName)
//   text(QByteArrayView bytes, bool cdata)
// and keeps what it needs; nothing is kept here beyond the token being read.
template <class Sink>
class ByteXml {
public:
    explicit ByteXml(Sink& sink) : m_sink(sink) {}

    PartEnd run(QIODevice& in, PartMeter& meter)
    {
        constexpr qsizetype kBlock = 1 << 20;
        QByteArray buffer;
        qsizetype held = 0;
        bool first = true;
        for (;;) {
            if (buffer.size() < held + kBlock)
                buffer.resize(held + kBlock);
            const qint64 got = in.read(buffer.data() + held, kBlock);
            if (got < 0)
                return PartEnd::Unreadable;
            if (!meter.take(buffer.constData() + held, got))
                return PartEnd::Refused;
            held += got;
            const bool end = got == 0;
            if (first && held > 0) {
                first = false;
                const QByteArrayView head(buffer.constData(), held);
                if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
                    return PartEnd::NotUtf8;
                const qsizetype close = head.indexOf("?>");
                if (head.startsWith("<?xml") && close > 0) {
                    const QByteArray declaration = head.first(close).toByteArray().toLower();
                    if (declaration.contains("encoding") && !declaration.contains("utf-8"))
                        return PartEnd::NotUtf8;
                }
            }
            const qsizetype used = scan(buffer.constData(), held, end);
            if (used < 0)
                return used == kDtd ? PartEnd::Dtd : PartEnd::NoXml;
            if (end)
                return QByteArrayView(buffer.constData() + used, held - used).trimmed().isEmpty() && m_depth <= 0
                            && m_seenRoot
                         ? PartEnd::Whole
                         : PartEnd::BrokenOff;
            std::memmove(buffer.data(), buffer.constData() + used, size_t(held - used));
            held -= used;
        }
    }

private:
    static constexpr qsizetype kNoXml = -1;
    static constexpr qsizetype kDtd = -2;

    static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Reads the complete tokens of `p`; the bytes used, or kNoXml / kDtd.
    qsizetype scan(const char* p, qsizetype n, bool end)
    {
        qsizetype i = 0;
        while (i < n) {
            if (p[i] != '<') {
                const void* lt = std::memchr(p + i, '<', size_t(n - i));
                if (!lt && !end)
                    return i;
                const qsizetype stop = lt ? static_cast<const char*>(lt) - p : n;
                m_sink.text(QByteArrayView(p + i, stop - i), false);
                i = stop;
                continue;
            }
            if (!end && n - i < 9)
                return i;   // the kind of a tag starting "<!" shows in its first nine bytes
            if (i + 1 < n && p[i + 1] == '!') {
                const QByteArrayView rest(p + i, n - i);
                if (rest.startsWith("<!--")) {
                    const qsizetype close = rest.indexOf("-->", 4);
                    if (close < 0)
                        return end ? kNoXml : i;
                    i += close + 3;
                    continue;
                }
                if (rest.startsWith("<![CDATA[")) {
                    const qsizetype close = rest.indexOf("]]>", 9);
                    if (close < 0)
                        return end ? kNoXml : i;
                    m_sink.text(rest.sliced(9, close - 9), true);
                    i += close + 3;
                    continue;
                }
                return kDtd;
            }
            // A tag: to its ">", quoted values may hold one.
            qsizetype j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                const char c = p[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n)
                return end ? kNoXml : i;
            QByteArrayView body(p + i + 1, j - i - 1);
            i = j + 1;
            if (body.startsWith('?'))
                continue;
            const bool closing = body.startsWith('/');
            const bool empty = body.endsWith('/');
            if (closing)
                body = body.sliced(1);
            if (empty)
                body.chop(1);
            qsizetype nameEnd = 0;
            while (nameEnd < body.size() && !space(body[nameEnd]))
                ++nameEnd;
            if (nameEnd == 0)
                return kNoXml;
            const QByteArrayView name = localName(body.first(nameEnd));
            m_seenRoot = true;
            if (closing) {
                --m_depth;
                m_sink.close(name);
            } else {
                if (!empty)
                    ++m_depth;
                m_sink.open(name, body.sliced(nameEnd), empty);
            }
        }
        return n;
    }

public:
    static QByteArrayView localName(QByteArrayView name)
    {
        const void* colon = std::memchr(name.data(), ':', size_t(name.size()));
        return colon ? name.sliced(static_cast<const char*>(colon) - name.data() + 1) : name;
    }

    // Calls `each(name, value)` for the attributes of a tag that belong to
    // the worksheet's own namespace (no prefix, or "x:"), value undecoded.
    template <class Each>
    static void forEachAttribute(QByteArrayView tag, Each&& each)
    {
        const char* p = tag.data();
        const qsizetype n = tag.size();
        qsizetype i = 0;
        while (i < n) {
            while (i < n && space(p[i]))
                ++i;
            const qsizetype start = i;
            while (i < n && p[i] != '=' && !space(p[i]))
                ++i;
            const QByteArrayView key(p + start, i - start);
            while (i < n && p[i] != '=' && p[i] != '"' && p[i] != '\'')
                ++i;
            if (i < n && p[i] == '=')
                ++i;
            while (i < n && p[i] != '"' && p[i] != '\'')
                ++i;
            if (i >= n)
                break;
            const char quote = p[i++];
            const qsizetype valueStart = i;
            while (i < n && p[i] != quote)
                ++i;
            if (!std::memchr(key.data(), ':', size_t(key.size())))
                each(key, QByteArrayView(p + valueStart, i - valueStart));
            else if (key.startsWith("x:"))
                each(key.sliced(2), QByteArrayView(p + valueStart, i - valueStart));
            ++i;
        }
    }

    static QByteArrayView attribute(QByteArrayView tag, QByteArrayView name)
    {
        QByteArrayView found;
        bool seen = false;
        forEachAttribute(tag, [&](QByteArrayView key, QByteArrayView value) {
            if (!seen && key == name) {
                found = value;
                seen = true;
            }
        });
        return found;
    }

private:
    Sink& m_sink;
    int m_depth = 0;
    bool m_seenRoot = false;
};

// Appends UTF-8 text as read from a part: line ends as XML reads them
// ("\r\n" and a lone "\r" are one "\n"), entities and character references
// decoded (not in a CDATA section).
void appendXmlText(QString& out, QByteArrayView bytes, bool cdata)
{
    bool plain = true;
    for (char c : bytes) {
        if (c == '\r' || (c == '&' && !cdata) || uchar(c) >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    out += !cdata && text.contains(QLatin1Char('&')) ? HtmlTableReader::decodeEntities(text) : text;
}

// OOXML writes characters that XML cannot carry as "_xHHHH_".
QString unescapeText(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x')
            && s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// The text of an <si> or <is> element: its <t> elements, rich-text runs
// joined, phonetic runs (<rPh>) left out. The reader stands on the start of
// the element and ends on its end.
// A text longer than a cell holds is kept cut to one character more, so that
// the cell it goes to is refused.
QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("t"))
            text += xml.readElementText();
        else if (name == QLatin1String("r"))
            text += readStringItem(xml);
        else
            xml.skipCurrentElement();
        if (text.size() > ReadBounds::kMaxCellChars)
            text.truncate(ReadBounds::kMaxCellChars + 1);
    }
    return unescapeText(text);
}

// "C3" -> row 2, column 2 (from 0); false when it is no cell reference.
// A reference beyond a worksheet's bounds reads as a position beyond them
// (refused where the cell is placed). `View` is QStringView or QByteArrayView.
template <class View>
bool parseReference(View ref, int& row, int& column)
{
    const auto unit = [&](qsizetype k) { return QChar(ref[k]); };
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < ref.size(); ++i) {
        const char16_t u = unit(i).unicode();
        const bool upper = u >= u'A' && u <= u'Z';
        if (!upper && !(u >= u'a' && u <= u'z'))
            break;
        c = std::min<qint64>(c * 26 + (u - (upper ? u'A' : u'a') + 1), INT_MAX);
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (qsizetype k = i; k < ref.size(); ++k) {
        const QChar u = unit(k);
        if (u >= u'0' && u <= u'9')
            r = std::min<qint64>(r * 10 + (u.unicode() - u'0'), INT_MAX);
        else if (u.isDigit())   // a digit of another script, as the XML reader reads it
            r = std::min<qint64>(r * 10 + u.digitValue(), INT_MAX);
        else
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    column = int(c - 1);
    return true;
}

// A tag's name or attribute against a literal, inline (the scanner asks it
// several times for every tag).
template <qsizetype N>
inline bool is(QByteArrayView bytes, const char (&literal)[N])
{
    return bytes.size() == N - 1 && std::memcmp(bytes.data(), literal, N - 1) == 0;
}

// What a cell's "t" attribute says it holds.
enum class CellType { Number, Shared, Inline, Formula, Error, Boolean, Date };

CellType cellType(QByteArrayView t)
{
    if (is(t, "s"))
        return CellType::Shared;
    if (is(t, "inlineStr"))
        return CellType::Inline;
    if (is(t, "str"))
        return CellType::Formula;
    if (is(t, "e"))
        return CellType::Error;
    if (is(t, "b"))
        return CellType::Boolean;
    if (is(t, "d"))
        return CellType::Date;
    return CellType::Number;
}

QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

// The r:id attribute (relationships namespace), whatever its prefix.
QString relationshipId(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == QLatin1String("id") && a.namespaceUri().contains(QLatin1String("relationships")))
            return a.value().toString();
    return {};
}

class Workbook {
public:
    explicit Workbook(const QString& path) : m_path(path), m_zip(path), m_range(path)
    {
        ReadBounds::requireReadable(path);
        if (!m_zip.open(QuaZip::mdUnzip))
            fail(QStringLiteral("non è una cartella di lavoro Excel (.xlsx) leggibile: non è un archivio zip integro"));
        m_fileSize = QFileInfo(path).size();
    }

    SheetCells read()
    {
        const QString workbookPart = officeDocument();
        const QString base = folderOf(workbookPart);
        QString sheetId;
        parse(workbookPart, true, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("workbookPr")) {
                    const QString v = attribute(xml, QLatin1String("date1904"));
                    m_date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                } else if (xml.name() == QLatin1String("sheet") && sheetId.isEmpty()) {
                    sheetId = relationshipId(xml);
                }
            }
        });
        if (sheetId.isEmpty())
            fail(QStringLiteral("non contiene alcun foglio di lavoro"));

        QString sheetPart, stringsPart, stylesPart;
        parse(relsOf(workbookPart), false, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                    continue;
                if (attribute(xml, QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                const QString target = resolve(base, attribute(xml, QLatin1String("Target")));
                const QString type = attribute(xml, QLatin1String("Type"));
                if (attribute(xml, QLatin1String("Id")) == sheetId)
                    sheetPart = target;
                else if (type.endsWith(QLatin1String("/sharedStrings")))
                    stringsPart = target;
                else if (type.endsWith(QLatin1String("/styles")))
                    stylesPart = target;
            }
        });
        if (sheetPart.isEmpty())
            fail(QStringLiteral("non contiene alcun foglio di lavoro"));
        if (!stylesPart.isEmpty())
            readStyles(stylesPart);
        if (!stringsPart.isEmpty())
            readSharedStrings(stringsPart);
        return readSheet(sheetPart);
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw AppError(QStringLiteral("Il file \"%1\" %2.").arg(QDir::toNativeSeparators(m_path), what));
    }

    // Opens a part of the container and hands it to `body` as XML; a missing
    // optional part is skipped.
    void parse(const QString& part, bool required, const std::function<void(QXmlStreamReader&)>& body)
    {
        openPart(part, required, [&](BoundedPart& bounded) {
            QXmlStreamReader xml(&bounded);
            readXml(xml, part, body);
            return !xml.hasError() ? PartEnd::Whole
                 : xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? PartEnd::BrokenOff
                                                                                 : PartEnd::NoXml;
        });
    }

    // A workbook's parts declare no document type; one that does may define
    // entities that expand without end, and is refused as it is.
    [[noreturn]] void refuseDtd(const QString& part) const
    {
        fail(QStringLiteral("contiene nella parte %1 una dichiarazione di tipo documento (DTD) con entità, che una "
                            "cartella di lavoro non usa: il file è rifiutato per sicurezza")
                 .arg(part));
    }

    void readXml(QXmlStreamReader& xml, const QString& part, const std::function<void(QXmlStreamReader&)>& body)
    {
        while (!xml.atEnd() && !xml.isStartElement()) {
            xml.readNext();
            if (xml.isDTD())
                refuseDtd(part);
        }
        if (!xml.hasError())
            body(xml);
    }

    // An entry of the container made ready to read: the zip stands on it.
    struct Entry {
        qint64 compressed = 0;
        qint64 uncompressed = 0;
    };

    // Positions the container on `part`; false for a missing optional part.
    bool locate(const QString& part, bool required, Entry& entry)
    {
        if (!m_zip.setCurrentFile(part, QuaZip::csInsensitive)) {
            if (required)
                fail(QStringLiteral("non è una cartella di lavoro Excel (.xlsx): manca la parte %1").arg(part));
            return false;
        }
        QuaZipFileInfo64 info;
        if (!m_zip.getCurrentFileInfo(&info))
            fail(QStringLiteral("è danneggiato: l'archivio zip non descrive la parte %1").arg(part));
        entry.compressed = std::min<qint64>(qint64(info.compressedSize), m_fileSize);
        entry.uncompressed = qint64(info.uncompressedSize);
        if (entry.uncompressed > ReadBounds::kMaxPartBytes)
            throw AppError(ReadBounds::refusal(m_path, QStringLiteral("la parte %1 si espande oltre i 256 MB").arg(part)));
        return true;
    }

    // After a part was read: its refusal, a compressed content that breaks
    // or fails its CRC, a part that is no whole XML.
    void finish(const QString& part, QuaZipFile& file, const PartMeter& meter, PartEnd end)
    {
        if (!meter.refusal().isEmpty())
            throw AppError(ReadBounds::refusal(m_path, meter.refusal()));
        if (end == PartEnd::Dtd)
            refuseDtd(part);
        file.close();   // checks the part's CRC
        if (end == PartEnd::Unreadable || file.getZipError() != UNZ_OK)
            fail(QStringLiteral("è danneggiato: il contenuto compresso della parte %1 è guasto").arg(part));
        if (end == PartEnd::BrokenOff || end == PartEnd::NoXml)
            fail(QStringLiteral("è danneggiato: la parte %1 %2")
                     .arg(part, end == PartEnd::BrokenOff ? QStringLiteral("è troncata") : QStringLiteral("non è XML valido")));
    }

    // Opens a part and hands it, measured, to `read`, which answers how it
    // ended.
    template <class Read>
    void openPart(const QString& part, bool required, Read&& read)
    {
        Entry entry;
        if (!locate(part, required, entry))
            return;
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("è danneggiato: la parte %1 dell'archivio zip non si apre").arg(part));
        PartMeter meter(part, entry.compressed);
        BoundedPart bounded(&file, meter);
        const PartEnd end = read(bounded);
        finish(part, file, meter, bounded.failed() ? PartEnd::Unreadable : end);
    }

    enum class Scan { Read, Missing, NotUtf8 };

    // Reads a part from its bytes into `sink` (see ByteXml). A part not in
    // UTF-8 is left, nothing given to the sink, for the XML reader.
    template <class Sink>
    Scan scanPart(const QString& part, bool required, Sink& sink)
    {
        Entry entry;
        if (!locate(part, required, entry))
            return Scan::Missing;
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("è danneggiato: la parte %1 dell'archivio zip non si apre").arg(part));
        sink.expect(entry.uncompressed);
        PartMeter meter(part, entry.compressed);
        ByteXml<Sink> xml(sink);
        const PartEnd end = xml.run(file, meter);
        if (end == PartEnd::NotUtf8)
            return Scan::NotUtf8;
        finish(part, file, meter, end);
        return Scan::Read;
    }

    static QString folderOf(const QString& part)
    {
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : part.left(slash + 1);
    }

    static QString relsOf(const QString& part)
    {
        return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
    }

    static QString resolve(const QString& base, const QString& target)
    {
        if (target.startsWith(QLatin1Char('/')))
            return target.mid(1);
        return QDir::cleanPath(base + target);
    }

    // The main part named by the package's relationships (xl/workbook.xml
    // in every workbook seen so far).
    QString officeDocument()
    {
        QString found;
        parse(QStringLiteral("_rels/.rels"), false, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")
                    && attribute(xml, QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")) && found.isEmpty())
                    found = resolve(QString(), attribute(xml, QLatin1String("Target")));
            }
        });
        return found.isEmpty() ? QStringLiteral("xl/workbook.xml") : found;
    }

    void readStyles(const QString& part)
    {
        QHash<int, QString> custom;
        QList<int> xfFormats;
        parse(part, false, [&](QXmlStreamReader& xml) {
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    const QStringView name = xml.name();
                    if (name == QLatin1String("numFmt"))
                        custom.insert(attribute(xml, QLatin1String("numFmtId")).toInt(),
                                      attribute(xml, QLatin1String("formatCode")));
                    else if (name == QLatin1String("cellXfs"))
                        inCellXfs = true;
                    else if (name == QLatin1String("xf") && inCellXfs)
                        xfFormats.append(attribute(xml, QLatin1String("numFmtId")).toInt());
                } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = false;
                }
            }
        });
        m_dateStyle.clear();
        for (int id : std::as_const(xfFormats))
            m_dateStyle.append(XlsxReader::isDateFormat(id, custom.value(id)));
    }

    void checkStringsBound() const
    {
        if (m_strings.size() >= ReadBounds::kMaxCells || m_strings.chars() > ReadBounds::kMaxTextChars)
            throw AppError(ReadBounds::refusal(m_path, QStringLiteral("la tabella dei suoi testi supera i 5.000.000 di voci "
                                                                      "o i 64 milioni di caratteri, più di quanti "
                                                                      "l'anteprima ne carica")));
    }

    void readSharedStrings(const QString& part)
    {
        StringsScanner strings(*this);
        if (scanPart(part, false, strings) != Scan::NotUtf8)
            return;
        // Not UTF-8: through the XML reader.
        m_strings = TextList();
        parse(part, false, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                    checkStringsBound();
                    m_strings.append(readStringItem(xml));
                }
            }
        });
    }

    SheetCells readSheet(const QString& part)
    {
        SheetScanner sheet(*this);
        if (scanPart(part, true, sheet) == Scan::NotUtf8) {
            // Not UTF-8: through the XML reader.
            m_range = UsedRange(m_path);
            readSheetXml(part);
        }
        return m_range.take();
    }

    void readSheetXml(const QString& part)
    {
        parse(part, true, [&](QXmlStreamReader& xml) {
            int row = -1, column = -1;
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                const QStringView name = xml.name();
                if (name == QLatin1String("row")) {
                    // Without its number a row follows the one before.
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    qint64 number = 0;
                    bool ok = !r.isEmpty();
                    for (QChar ch : r) {
                        ok = ok && ch.isDigit();
                        number = std::min<qint64>(number * 10 + std::max(ch.digitValue(), 0), INT_MAX);
                    }
                    row = ok && number >= 1 ? int(number - 1) : row + 1;
                    column = -1;
                } else if (name == QLatin1String("c")) {
                    // Without its reference a cell follows the one before.
                    int r = row, c = column + 1;
                    const QXmlStreamAttributes attributes = xml.attributes();
                    const QStringView ref = attributes.value(QLatin1String("r"));
                    if (!ref.isEmpty() && !parseReference(ref, r, c))
                        fail(QStringLiteral("ha un riferimento di cella non valido (%1)").arg(ref.toString()));
                    row = std::max(r, 0);
                    column = c;
                    const CellType type = cellType(attributes.value(QLatin1String("t")).toLatin1());
                    const int style = attributes.value(QLatin1String("s")).toInt();
                    m_range.add(row, column, cellText(xml, type, style));
                }
            }
        });
    }

    // The reader stands on <c>; it ends on </c>.
    QString cellText(QXmlStreamReader& xml, CellType type, int style)
    {
        QString value;
        QString inline_;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                inline_ = readStringItem(xml);
            else
                xml.skipCurrentElement();
        }
        return cellValue(type, style, value, inline_);
    }

    // The text of a cell from its type, its format, its <v> and its inline
    // string.
    QString cellValue(CellType type, int style, const QString& value, const QString& inline_) const
    {
        switch (type) {
        case CellType::Inline:
            return inline_;
        case CellType::Shared: {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return {};
            return m_strings.at(index).toString();
        }
        case CellType::Formula:
            return unescapeText(value);
        case CellType::Error:
            return value;
        case CellType::Boolean:
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("VERO")
                 : value.trimmed().isEmpty()             ? QString()
                                                         : QStringLiteral("FALSO");
        case CellType::Date: {
            QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0));
            return dt.isValid() ? CellText::dateTime(dt) : value;
        }
        case CellType::Number:
            break;
        }
        if (value.isEmpty())
            return {};
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        if (isDateStyle(style))
            return CellText::serialDate(number, m_date1904);
        return CellText::number(number);
    }

    bool isDateStyle(int style) const { return style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style); }

    // The table of shared strings read from its bytes: the text of each
    // <si>, its <t> and those of its rich-text runs joined, phonetic runs
    // (<rPh>) and every other element left out.
    class StringsScanner {
    public:
        explicit StringsScanner(Workbook& book) : m_book(book) {}

        void expect(qint64) {}

        void open(QByteArrayView name, QByteArrayView, bool empty)
        {
            if (m_skip > 0) {
                m_skip += empty ? 0 : 1;
            } else if (!m_inItem) {
                if (is(name, "si")) {
                    m_book.checkStringsBound();
                    m_item.resize(0);
                    m_inItem = true;
                    if (empty)
                        close(name);
                }
            } else if (is(name, "t")) {
                m_inT = !empty;
            } else if (!is(name, "r") && !empty) {
                m_skip = 1;
            }
        }

        void close(QByteArrayView name)
        {
            if (m_skip > 0) {
                --m_skip;
            } else if (m_inItem && is(name, "t")) {
                m_inT = false;
            } else if (m_inItem && is(name, "si")) {
                m_inItem = m_inT = false;
                m_book.m_strings.append(unescapeText(m_item));
            }
        }

        void text(QByteArrayView bytes, bool cdata)
        {
            if (!m_inT || m_skip > 0)
                return;
            appendXmlText(m_item, bytes, cdata);
            if (m_item.size() > ReadBounds::kMaxCellChars)
                m_item.truncate(ReadBounds::kMaxCellChars + 1);
        }

    private:
        Workbook& m_book;
        QString m_item;
        int m_skip = 0;   // depth inside an element whose text is no part of the item
        bool m_inItem = false, m_inT = false;
    };

    // The worksheet part read straight from its UTF-8 bytes, the one part
    // that grows with the data: the <dimension> it declares (to size the
    // storage, within what the part could hold), rows, cells, their <v> and
    // inline strings. Nothing is kept beyond the cell being read; a cell of a
    // shared string, or of a whole number, goes to the table with no text of
    // its own made.
    class SheetScanner {
    public:
        explicit SheetScanner(Workbook& book) : m_book(book) {}

        // The part's uncompressed size, as its container declares it.
        void expect(qint64 bytes) { m_partBytes = bytes; }

        void open(QByteArrayView name, QByteArrayView tag, bool empty)
        {
            if (is(name, "c")) {
                int r = m_row, c = m_column + 1;
                QByteArrayView ref, type, style;
                ByteXml<SheetScanner>::forEachAttribute(tag, [&](QByteArrayView key, QByteArrayView value) {
                    // The first of each, as for any attribute.
                    QByteArrayView* slot = is(key, "r") ? &ref : is(key, "t") ? &type : is(key, "s") ? &style : nullptr;
                    if (slot && slot->isNull())
                        *slot = value;
                });
                if (!ref.isEmpty() && !parseReference(ref, r, c))
                    m_book.fail(QStringLiteral("ha un riferimento di cella non valido (%1)").arg(QString::fromUtf8(ref)));
                m_row = std::max(r, 0);
                m_column = c;
                m_type = cellType(type);
                bool ok = false;
                m_style = int(number(style, ok));
                m_value.resize(0);
                m_inline.resize(0);
                m_inCell = true;
                if (empty)
                    closeCell();
            } else if (m_inCell && is(name, "v")) {
                m_inV = !empty;
            } else if (m_inCell && is(name, "is")) {
                m_inIs = !empty;
            } else if (m_inIs && is(name, "t")) {
                m_inT = !empty;
            } else if (m_inIs && is(name, "rPh")) {
                m_inRPh = !empty;
            } else if (is(name, "row")) {
                bool ok = false;
                const qint64 r = number(ByteXml<SheetScanner>::attribute(tag, "r"), ok);
                m_row = ok && r >= 1 ? int(r - 1) : m_row + 1;
                m_column = -1;
            } else if (is(name, "dimension")) {
                reserve(ByteXml<SheetScanner>::attribute(tag, "ref"));
            }
        }

        void close(QByteArrayView name)
        {
            if (is(name, "c"))
                closeCell();
            else if (is(name, "v"))
                m_inV = false;
            else if (is(name, "is"))
                m_inIs = false;
            else if (is(name, "t"))
                m_inT = false;
            else if (is(name, "rPh"))
                m_inRPh = false;
        }

        void text(QByteArrayView bytes, bool cdata)
        {
            if (!(m_inV || (m_inT && m_inIs && !m_inRPh)))
                return;
            QString& target = m_inV ? m_value : m_inline;
            appendXmlText(target, bytes, cdata);
            if (target.size() > ReadBounds::kMaxCellChars)
                target.truncate(ReadBounds::kMaxCellChars + 1);
        }

    private:
        static qint64 number(QByteArrayView digits, bool& ok)
        {
            qint64 n = 0;
            ok = !digits.isEmpty();
            for (char ch : digits) {
                ok = ok && ch >= '0' && ch <= '9';
                n = std::min<qint64>(n * 10 + (ch - '0'), INT_MAX);
            }
            return n;
        }

        // Digits only, at most `most` of them: their value; else -1.
        static qint64 plainDigits(QStringView text, qsizetype most)
        {
            if (text.isEmpty() || text.size() > most)
                return -1;
            qint64 n = 0;
            for (QChar ch : text) {
                if (ch < u'0' || ch > u'9')
                    return -1;
                n = n * 10 + (ch.unicode() - u'0');
            }
            return n;
        }

        // "A1:V50001" sizes the storage, never beyond the cells the part's
        // bytes could hold (a cell takes well over 8 of them).
        void reserve(QByteArrayView ref)
        {
            const qsizetype colon = ref.indexOf(':');
            int top = 0, left = 0, bottom = 0, right = 0;
            if (colon < 0 || !parseReference(ref.first(colon), top, left) || !parseReference(ref.sliced(colon + 1), bottom, right))
                return;
            const qint64 cells = (qint64(bottom) - top + 1) * (qint64(right) - left + 1);
            if (cells > 0)
                m_book.m_range.reserve(std::min({cells, m_partBytes / 8, ReadBounds::kMaxCells}));
        }

        void closeCell()
        {
            if (!m_inCell)
                return;
            m_inCell = m_inV = m_inIs = m_inT = m_inRPh = false;
            UsedRange& range = m_book.m_range;
            if (m_type == CellType::Shared) {
                // The index as QString::toInt() reads it, by hand when it is
                // plain digits.
                qint64 index = plainDigits(m_value, 9);
                if (index < 0) {
                    bool ok = false;
                    index = m_value.toInt(&ok);
                    if (!ok)
                        index = -1;
                }
                range.add(m_row, m_column, index >= 0 && index < m_book.m_strings.size() ? m_book.m_strings.at(index)
                                                                                         : QStringView());
                return;
            }
            if (m_type == CellType::Number && !m_book.isDateStyle(m_style)) {
                // A whole number as CellText::number() writes it: its digits
                // without leading zeros.
                const qint64 whole = plainDigits(m_value, 15);
                if (whole >= 0) {
                    char16_t digits[16];
                    qsizetype at = 16;
                    qint64 n = whole;
                    do {
                        digits[--at] = char16_t(u'0' + n % 10);
                        n /= 10;
                    } while (n > 0);
                    range.add(m_row, m_column, QStringView(digits + at, 16 - at));
                    return;
                }
            }
            range.add(m_row, m_column, m_book.cellValue(m_type, m_style, m_value, unescapeText(m_inline)));
        }

        Workbook& m_book;
        qint64 m_partBytes = 0;
        int m_row = -1, m_column = -1, m_style = 0;
        CellType m_type = CellType::Number;
        bool m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_inRPh = false;
        QString m_value, m_inline;
    };

    QString m_path;
    QuaZip m_zip;
    UsedRange m_range;
    qint64 m_fileSize = 0;
    bool m_date1904 = false;
    TextList m_strings;
    QList<bool> m_dateStyle;   // by cell format index
};

} // namespace

namespace XlsxReader {

bool isDateFormat(int id, const QString& code)
{
    // The built-in date and time formats (the East Asian ones included).
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (id < 164 || code.isEmpty())
        return false;
    // A custom code shows a date or time when, outside quoted text, escaped
    // characters and [colour]/[$-locale] sections, it has d, m, y, h or s;
    // elapsed times ([h], [mm], [ss]) count too.
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (inQuote) {
            inQuote = ch != QLatin1Char('"');
            continue;
        }
        if (ch == QLatin1Char('"')) {
            inQuote = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && (inside.count(inside.at(0)) == inside.size())
                && (inside.at(0) == QLatin1Char('h') || inside.at(0) == QLatin1Char('m') || inside.at(0) == QLatin1Char('s')))
                return true;
            i = end;
        } else if (ch == QLatin1Char(';')) {
            break;   // the first section decides
        } else {
            const QChar l = ch.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h')
                || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

SheetCells read(const QString& path)
{
    Workbook book(path);
    return book.read();
}

} // namespace XlsxReader
