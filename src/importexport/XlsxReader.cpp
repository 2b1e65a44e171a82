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
#include <functional>
#include <vector>

namespace {

// A part of the container as the XML reader reads it, measured on the way:
// its uncompressed size, its ratio to the compressed size and the longest
// run of characters between two tags. Beyond a bound it stops giving data
// (the XML reader then ends early) and keeps the reason.
class BoundedPart : public QIODevice {
public:
    BoundedPart(QIODevice* source, const QString& part, qint64 compressed)
        : m_source(source), m_part(part), m_compressed(compressed)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    const QString& refusal() const { return m_refusal; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (!m_refusal.isEmpty() || m_failed)
            return -1;
        const qint64 got = m_source->read(data, std::min<qint64>(max, 64 * 1024));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        m_total += got;
        if (m_total > ReadBounds::kMaxPartBytes) {
            m_refusal = QStringLiteral("la parte %1 si espande oltre i 256 MB").arg(m_part);
            return -1;
        }
        if (m_total > ReadBounds::kRatioFreeBytes && m_total > m_compressed * ReadBounds::kMaxRatio) {
            m_refusal = QStringLiteral("la parte %1 si espande più di 100 volte la sua dimensione compressa, come fanno i "
                                       "file costruiti per esaurire la memoria")
                            .arg(m_part);
            return -1;
        }
        for (qint64 k = 0; k < got; ++k) {
            const char c = data[k];
            if (c == '<' || c == '>')
                m_run = 0;
            else if (++m_run > ReadBounds::kMaxXmlRunBytes) {
                m_refusal = QStringLiteral("la parte %1 contiene un testo di oltre un milione di caratteri, più dei 32.767 "
                                           "che una cella può contenere")
                                .arg(m_part);
                return -1;
            }
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_source;
    QString m_part;
    qint64 m_compressed;
    qint64 m_total = 0;
    qint64 m_run = 0;
    QString m_refusal;
    bool m_failed = false;
};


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
// (refused where the cell is placed).
bool parseReference(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ((ref.at(i) >= u'A' && ref.at(i) <= u'Z') || (ref.at(i) >= u'a' && ref.at(i) <= u'z'))) {
        c = std::min<qint64>(c * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1), INT_MAX);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (qsizetype k = i; k < ref.size(); ++k) {
        if (!ref.at(k).isDigit())
            return false;
        r = std::min<qint64>(r * 10 + ref.at(k).digitValue(), INT_MAX);
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    column = int(c - 1);
    return true;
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
            return xml.hasError() ? (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? 1 : 2) : 0;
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

    // Opens a part and hands it, measured, to `read`, which answers 0 when
    // the part was whole, 1 when it broke off, 2 when it is no valid XML.
    void openPart(const QString& part, bool required, const std::function<int(BoundedPart&)>& read)
    {
        if (!m_zip.setCurrentFile(part, QuaZip::csInsensitive)) {
            if (required)
                fail(QStringLiteral("non è una cartella di lavoro Excel (.xlsx): manca la parte %1").arg(part));
            return;
        }
        QuaZipFileInfo64 info;
        if (!m_zip.getCurrentFileInfo(&info))
            fail(QStringLiteral("è danneggiato: l'archivio zip non descrive la parte %1").arg(part));
        const qint64 compressed = std::min<qint64>(qint64(info.compressedSize), m_fileSize);
        if (qint64(info.uncompressedSize) > ReadBounds::kMaxPartBytes)
            throw AppError(ReadBounds::refusal(m_path, QStringLiteral("la parte %1 si espande oltre i 256 MB").arg(part)));
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("è danneggiato: la parte %1 dell'archivio zip non si apre").arg(part));
        BoundedPart bounded(&file, part, compressed);
        const int broken = read(bounded);
        if (!bounded.refusal().isEmpty())
            throw AppError(ReadBounds::refusal(m_path, bounded.refusal()));
        file.close();   // checks the part's CRC
        if (bounded.failed() || file.getZipError() != UNZ_OK)
            fail(QStringLiteral("è danneggiato: il contenuto compresso della parte %1 è guasto").arg(part));
        if (broken)
            fail(QStringLiteral("è danneggiato: la parte %1 %2").arg(part, broken == 1 ? QStringLiteral("è troncata")
                                                                                      : QStringLiteral("non è XML valido")));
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

    void readSharedStrings(const QString& part)
    {
        parse(part, false, [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                    if (m_strings.size() >= ReadBounds::kMaxCells || m_strings.chars() > ReadBounds::kMaxTextChars)
                        throw AppError(ReadBounds::refusal(
                            m_path, QStringLiteral("la tabella dei suoi testi supera i 5.000.000 di voci o i 64 milioni di "
                                                   "caratteri, più di quanti l'anteprima ne carica")));
                    m_strings.append(readStringItem(xml));
                }
            }
        });
    }

    SheetCells readSheet(const QString& part)
    {
        openPart(part, true, [&](BoundedPart& bounded) {
            SheetScanner scanner(*this, part);
            const int state = scanner.run(bounded);
            if (state >= 0)
                return state;
            // Not UTF-8: through the XML reader, from the start again.
            m_range = UsedRange(m_path);
            m_rescan = true;
            return 0;
        });
        if (m_rescan)
            readSheetXml(part);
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
                    const QString type = attributes.value(QLatin1String("t")).toString();
                    const int style = attributes.value(QLatin1String("s")).toInt();
                    m_range.add(row, column, cellText(xml, type, style));
                }
            }
        });
    }

    // The reader stands on <c>; it ends on </c>.
    QString cellText(QXmlStreamReader& xml, const QString& type, int style)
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
    QString cellValue(QStringView type, int style, const QString& value, const QString& inline_) const
    {
        if (type == QLatin1String("inlineStr"))
            return inline_;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return {};
            return m_strings.at(index).toString();
        }
        if (type == QLatin1String("str"))
            return unescapeText(value);
        if (type == QLatin1String("e"))
            return value;
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("VERO")
                 : value.trimmed().isEmpty()             ? QString()
                                                         : QStringLiteral("FALSO");
        if (type == QLatin1String("d")) {
            QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0));
            return dt.isValid() ? CellText::dateTime(dt) : value;
        }
        if (value.isEmpty())
            return {};
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        if (style >= 0 && style < m_dateStyle.size() && m_dateStyle.at(style))
            return CellText::serialDate(number, m_date1904);
        return CellText::number(number);
    }


    // The worksheet part read straight from its UTF-8 bytes, the one part
    // that grows with the data: tags, their attributes and the texts of <v>
    // and of inline strings, in blocks, nothing kept beyond the cell being
    // read (BoundedPart keeps every run between tags under its bound).
    class SheetScanner {
    public:
        SheetScanner(Workbook& book, const QString& part) : m_book(book), m_part(part) {}

        // 0 whole, 1 broken off, 2 no valid XML, -1 not UTF-8.
        int run(QIODevice& in)
        {
            QByteArray buffer;
            bool first = true;
            for (;;) {
                QByteArray block = in.read(1 << 20);
                const bool end = block.isEmpty();
                buffer += block;
                if (first && !buffer.isEmpty()) {
                    first = false;
                    if (buffer.startsWith("\xFF\xFE") || buffer.startsWith("\xFE\xFF"))
                        return -1;
                    const qsizetype close = buffer.indexOf("?>");
                    if (buffer.startsWith("<?xml") && close > 0) {
                        const QByteArray declaration = buffer.left(close).toLower();
                        if (declaration.contains("encoding") && !declaration.contains("utf-8"))
                            return -1;
                    }
                }
                const qsizetype used = scan(buffer, end);
                if (used < 0)
                    return 2;
                buffer.remove(0, used);
                if (end)
                    return buffer.trimmed().isEmpty() && m_depth <= 0 && m_seenRoot ? 0 : 1;
            }
        }

    private:
        static QByteArrayView localName(QByteArrayView name)
        {
            const qsizetype colon = name.indexOf(':');
            return colon < 0 ? name : name.sliced(colon + 1);
        }

        static QByteArrayView attribute(QByteArrayView tag, QByteArrayView name)
        {
            qsizetype i = 0;
            while (i < tag.size()) {
                while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n'))
                    ++i;
                const qsizetype start = i;
                while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\r'
                       && tag[i] != '\n')
                    ++i;
                const QByteArrayView key = tag.sliced(start, i - start);
                while (i < tag.size() && tag[i] != '=' && tag[i] != '"' && tag[i] != '\'')
                    ++i;
                if (i < tag.size() && tag[i] == '=')
                    ++i;
                while (i < tag.size() && tag[i] != '"' && tag[i] != '\'')
                    ++i;
                if (i >= tag.size())
                    break;
                const char quote = tag[i++];
                const qsizetype valueStart = i;
                while (i < tag.size() && tag[i] != quote)
                    ++i;
                if (localName(key) == name && (key.indexOf(':') < 0 || key.startsWith("x:")))
                    return tag.sliced(valueStart, i - valueStart);
                ++i;
            }
            return {};
        }

        static QString decoded(QByteArrayView bytes)
        {
            const QString raw = QString::fromUtf8(bytes);
            return raw.contains(QLatin1Char('&')) ? HtmlTableReader::decodeEntities(raw) : raw;
        }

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

        void text(QByteArrayView bytes, bool cdata)
        {
            if (!(m_inV || (m_inT && m_inIs && !m_inRPh)))
                return;
            QString& target = m_inV ? m_value : m_inline;
            target += cdata ? QString::fromUtf8(bytes) : decoded(bytes);
            if (target.size() > ReadBounds::kMaxCellChars)
                target.truncate(ReadBounds::kMaxCellChars + 1);
        }

        void open(QByteArrayView name, QByteArrayView tag, bool empty)
        {
            m_seenRoot = true;
            if (!empty)
                ++m_depth;
            if (name == "row") {
                bool ok = false;
                const qint64 r = number(attribute(tag, "r"), ok);
                m_row = ok && r >= 1 ? int(r - 1) : m_row + 1;
                m_column = -1;
            } else if (name == "c") {
                int r = m_row, c = m_column + 1;
                const QByteArrayView ref = attribute(tag, "r");
                if (!ref.isEmpty() && !parseReference(QString::fromLatin1(ref), r, c))
                    m_book.fail(QStringLiteral("ha un riferimento di cella non valido (%1)").arg(QString::fromUtf8(ref)));
                m_row = std::max(r, 0);
                m_column = c;
                m_type = QString::fromLatin1(attribute(tag, "t"));
                bool ok = false;
                m_style = int(number(attribute(tag, "s"), ok));
                m_value.clear();
                m_inline.clear();
                m_inCell = true;
                if (empty)
                    closeCell();
            } else if (m_inCell && name == "v") {
                m_inV = !empty;
            } else if (m_inCell && name == "is") {
                m_inIs = !empty;
            } else if (m_inIs && name == "t") {
                m_inT = !empty;
            } else if (m_inIs && name == "rPh") {
                m_inRPh = !empty;
            }
        }

        void close(QByteArrayView name)
        {
            --m_depth;
            if (name == "c")
                closeCell();
            else if (name == "v")
                m_inV = false;
            else if (name == "is")
                m_inIs = false;
            else if (name == "t")
                m_inT = false;
            else if (name == "rPh")
                m_inRPh = false;
        }

        void closeCell()
        {
            if (!m_inCell)
                return;
            m_inCell = m_inV = m_inIs = m_inT = m_inRPh = false;
            m_book.m_range.add(m_row, m_column, m_book.cellValue(m_type, m_style, m_value, unescapeText(m_inline)));
        }

        // Reads the complete tokens of `b`; the bytes used, or -1 for no XML.
        qsizetype scan(const QByteArray& b, bool end)
        {
            const char* p = b.constData();
            const qsizetype n = b.size();
            const QByteArrayView v(b);
            qsizetype i = 0;
            while (i < n) {
                if (p[i] != '<') {
                    const qsizetype lt = b.indexOf('<', i);
                    if (lt < 0 && !end)
                        return i;
                    const qsizetype stop = lt < 0 ? n : lt;
                    text(QByteArrayView(p + i, stop - i), false);
                    i = stop;
                    continue;
                }
                if (!end && n - i < 9)
                    return i;   // the kind of a tag starting "<!" shows in its first nine bytes
                if (i + 1 < n && p[i + 1] == '!' && v.sliced(i).startsWith("<!--")) {
                    const qsizetype close = b.indexOf("-->", i + 4);
                    if (close < 0)
                        return end ? -1 : i;
                    i = close + 3;
                    continue;
                }
                if (i + 1 < n && p[i + 1] == '!' && v.sliced(i).startsWith("<![CDATA[")) {
                    const qsizetype close = b.indexOf("]]>", i + 9);
                    if (close < 0)
                        return end ? -1 : i;
                    text(QByteArrayView(p + i + 9, close - i - 9), true);
                    i = close + 3;
                    continue;
                }
                if (i + 1 < n && p[i + 1] == '!')
                    m_book.refuseDtd(m_part);
                // A tag: to its ">", quoted values may hold one.
                qsizetype j = i + 1;
                char quote = 0;
                for (; j < n; ++j) {
                    if (quote) {
                        if (p[j] == quote)
                            quote = 0;
                    } else if (p[j] == '"' || p[j] == '\'') {
                        quote = p[j];
                    } else if (p[j] == '>') {
                        break;
                    }
                }
                if (j >= n)
                    return end ? -1 : i;
                const QByteArrayView tag(p + i + 1, j - i - 1);
                i = j + 1;
                if (tag.startsWith('?'))
                    continue;
                const bool closing = tag.startsWith('/');
                const bool empty = tag.endsWith('/');
                QByteArrayView body = closing ? tag.sliced(1) : tag;
                if (empty)
                    body.chop(1);
                qsizetype nameEnd = 0;
                while (nameEnd < body.size() && body[nameEnd] != ' ' && body[nameEnd] != '\t' && body[nameEnd] != '\r'
                       && body[nameEnd] != '\n')
                    ++nameEnd;
                if (nameEnd == 0)
                    return -1;
                const QByteArrayView name = localName(body.first(nameEnd));
                if (closing)
                    close(name);
                else
                    open(name, body.sliced(nameEnd), empty);
            }
            return n;
        }

        Workbook& m_book;
        QString m_part;
        int m_row = -1, m_column = -1, m_style = 0, m_depth = 0;
        bool m_seenRoot = false, m_inCell = false, m_inV = false, m_inIs = false, m_inT = false, m_inRPh = false;
        QString m_type, m_value, m_inline;
    };

    QString m_path;
    QuaZip m_zip;
    UsedRange m_range;
    bool m_rescan = false;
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
