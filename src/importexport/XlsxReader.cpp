#include "importexport/XlsxReader.h"

#include "data/Errors.h"
#include "importexport/CellText.h"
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
        QXmlStreamReader xml(&bounded);
        // A workbook's parts declare no document type; one that does may
        // define entities that expand without end, and is refused as it is.
        while (!xml.atEnd() && !xml.isStartElement()) {
            xml.readNext();
            if (xml.isDTD())
                fail(QStringLiteral("contiene nella parte %1 una dichiarazione di tipo documento (DTD) con entità, che una "
                                    "cartella di lavoro non usa: il file è rifiutato per sicurezza")
                         .arg(part));
        }
        if (!xml.hasError())
            body(xml);
        if (!bounded.refusal().isEmpty())
            throw AppError(ReadBounds::refusal(m_path, bounded.refusal()));
        file.close();   // checks the part's CRC
        if (bounded.failed() || file.getZipError() != UNZ_OK)
            fail(QStringLiteral("è danneggiato: il contenuto compresso della parte %1 è guasto").arg(part));
        if (xml.hasError()) {
            const QString what = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                     ? QStringLiteral("è troncata")
                                     : QStringLiteral("non è XML valido");
            fail(QStringLiteral("è danneggiato: la parte %1 %2 (riga %3)").arg(part, what).arg(xml.lineNumber()));
        }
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
        return m_range.take();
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
