/*
 * Turns a template's text into a ReportTemplate, checking it strictly and throwing
 * ReportTemplateError at the first fault, with its line and column. readFile decodes the bytes as
 * UTF-8, and readText drops a byte order mark. Parser then walks the XML with one
 * QXmlStreamReader: parse reads the <report> root and hands each child to readPage, readBand or
 * readData. Bands read their text, line and picture objects, and parseParts splits each text into
 * literal and reference parts. Reader offsets are turned into line and column through a table of
 * line starts built once per text.
 */
#include "reports/ReportTemplateReader.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportTemplateError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// parse consumes the reader, so each instance serves a single parse; a second call finds no start
// element and fails.
class Parser {
public:
    Parser(const QString& text, const QString& baseDir, const QString& sourceName)
        : m_text(text), m_baseDir(baseDir), m_source(sourceName), m_xml(text)
    {
        m_lineStarts.push_back(0);
        for (qsizetype i = 0; i < m_text.size(); ++i)
            if (m_text.at(i) == QLatin1Char('\n'))
                m_lineStarts.push_back(i + 1);
    }

    ReportTemplate parse()
    {
        ReportTemplate t;
        // An empty text, or one with no start element, returns false here and is reported as
        // invalid XML at the reader's position.
        if (!m_xml.readNextStartElement())
            failXml(QStringLiteral("il file non contiene un modello di report"));
        if (m_xml.name() != QLatin1String("report"))
            failHere(QStringLiteral("l'elemento principale deve essere <report>, non <%1>").arg(m_xml.name()));

        const Attrs ra = attributes({"name", "version"});
        t.name = ra.value(QStringLiteral("name"));
        // A missing version is accepted. A given one must be exactly "1", with no trimming.
        if (ra.contains(QStringLiteral("version")) && ra.value(QStringLiteral("version")) != QLatin1String("1"))
            failHere(QStringLiteral("versione del modello non supportata \"%1\"").arg(ra.value(QStringLiteral("version"))));

        // Children may come in any order. <page> is checked for repeats here and bands through
        // readBand's present flag; <data> blocks may repeat and keep their file order.
        bool seenPage = false;
        while (m_xml.readNextStartElement()) {
            const QString el = m_xml.name().toString();
            if (el == QLatin1String("page")) {
                if (seenPage)
                    failHere(QStringLiteral("elemento <page> ripetuto"));
                seenPage = true;
                readPage(t.page);
            } else if (el == QLatin1String("title")) {
                readBand(t.title, ReportBandKind::Title);
            } else if (el == QLatin1String("pageHeader")) {
                readBand(t.pageHeader, ReportBandKind::PageHeader);
            } else if (el == QLatin1String("summary")) {
                readBand(t.summary, ReportBandKind::Summary);
            } else if (el == QLatin1String("pageFooter")) {
                readBand(t.pageFooter, ReportBandKind::PageFooter);
            } else if (el == QLatin1String("data")) {
                t.dataBands.push_back(readData());
            } else {
                failHere(QStringLiteral("elemento sconosciuto <%1>").arg(el));
            }
        }
        // The loop also ends on a reader error, so that error is checked before the root is taken
        // as closed.
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        // Anything after the root element must still be well formed.
        while (!m_xml.atEnd())
            m_xml.readNext();
        // Reports faults found while draining, such as text or a second element after the root's
        // end tag.
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        return t;
    }

private:
    using Attrs = QHash<QString, QString>;

    // ---- positions and errors ----

    void positionOf(qsizetype offset, int* line, int* column) const
    {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        const qsizetype idx = std::distance(m_lineStarts.begin(), it) - 1;
        *line = int(idx) + 1;
        *column = int(offset - m_lineStarts[size_t(idx)]) + 1;
    }

    // Converts the offset to a 1-based line and column and throws. Being [[noreturn]] lets boolean
    // and choice end without a return after it.
    [[noreturn]] void failAt(qsizetype offset, const QString& detail) const
    {
        int line = 0, column = 0;
        positionOf(offset, &line, &column);
        throw ReportTemplateError(m_source, line, column, detail);
    }

    // Start of the element just read (its '<').
    qsizetype elementStart() const
    {
        // characterOffset sits just past the '>' of the tag read last, so the nearest '<' before
        // it is that tag's first character. Called after more has been read, it points at the
        // latest '<' instead.
        const qsizetype end = m_xml.characterOffset();
        const qsizetype lt = m_text.lastIndexOf(QLatin1Char('<'), qMax<qsizetype>(0, end - 1));
        return lt < 0 ? 0 : lt;
    }

    [[noreturn]] void failHere(const QString& detail) const { failAt(elementStart(), detail); }

    // Uses the reader's own position, where it stopped. A column of 0 is raised to 1 so the column
    // stays 1-based.
    [[noreturn]] void failXml(const QString& reason) const
    {
        throw ReportTemplateError(m_source, int(m_xml.lineNumber()), int(qMax<qint64>(1, m_xml.columnNumber())),
                                  QStringLiteral("XML non valido (%1)").arg(reason));
    }

    // The attributes of the current element, refusing any not listed.
    Attrs attributes(std::initializer_list<const char*> allowed) const
    {
        // Any attribute outside `allowed` stops parsing, so a misspelt name is reported rather
        // than ignored. Values are kept raw and untrimmed for the typed readers below.
        Attrs out;
        const QString el = m_xml.name().toString();
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            const QString n = a.name().toString();
            const bool ok = std::any_of(allowed.begin(), allowed.end(),
                                        [&](const char* s) { return n == QLatin1String(s); });
            if (!ok)
                failHere(QStringLiteral("attributo sconosciuto \"%1\" in <%2>").arg(n, el));
            out.insert(n, a.value().toString());
        }
        return out;
    }

    double number(const Attrs& a, const char* name, double def, bool required = false, bool allowNegative = false) const
    {
        const QString key = QString::fromLatin1(name);
        // A missing attribute yields `def`, or fails when it is required.
        if (!a.contains(key)) {
            if (required)
                failHere(QStringLiteral("manca l'attributo \"%1\" in <%2>").arg(key, m_xml.name().toString()));
            return def;
        }
        QString v = a.value(key).trimmed();
        // A decimal comma is accepted after trimming: " 12,5" reads as 12.5.
        v.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = v.toDouble(&ok);
        // NaN and infinities are refused. Negatives are refused too unless allowNegative is set,
        // which only object positions pass. The message quotes the value as written.
        if (!ok || !std::isfinite(d) || (!allowNegative && d < 0))
            failHere(QStringLiteral("valore non valido per l'attributo \"%1\": \"%2\"").arg(key, a.value(key)));
        return d;
    }

    bool boolean(const Attrs& a, const char* name, bool def) const
    {
        const QString key = QString::fromLatin1(name);
        if (!a.contains(key))
            return def;
        // Trimmed and lowercased first: " TRUE " is true and "0" is false. Anything else, such as
        // "yes", fails.
        const QString v = a.value(key).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        failHere(QStringLiteral("valore non valido per l'attributo \"%1\": \"%2\" (true o false)").arg(key, a.value(key)));
    }

    QString choice(const Attrs& a, const char* name, const QStringList& values, const QString& def) const
    {
        const QString key = QString::fromLatin1(name);
        if (!a.contains(key))
            return def;
        const QString v = a.value(key).trimmed();
        // Returns the spelling from `values`, not the file's, so callers can compare with ==:
        // "Landscape" comes back as "landscape".
        for (const QString& c : values)
            if (c.compare(v, Qt::CaseInsensitive) == 0)
                return c;
        failHere(QStringLiteral("valore non valido per l'attributo \"%1\": \"%2\" (%3)")
                     .arg(key, a.value(key), values.join(QStringLiteral(", "))));
    }

    // ---- elements ----

    void readPage(ReportPageSettings& p)
    {
        const Attrs a = attributes({"paper", "orientation", "width", "height", "marginLeft", "marginTop", "marginRight",
                                    "marginBottom", "fontFamily", "fontSize"});
        // An absent paper means A4.
        const QString paper = a.value(QStringLiteral("paper"), QStringLiteral("A4")).trimmed();
        const bool custom = paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
        // Custom needs both dimensions above zero. number alone would let 0 through, hence the
        // extra check.
        if (custom) {
            p.paper = QStringLiteral("Custom");
            p.paperWidth = number(a, "width", 0, true);
            p.paperHeight = number(a, "height", 0, true);
            if (p.paperWidth <= 0 || p.paperHeight <= 0)
                failHere(QStringLiteral("dimensioni della pagina non valide"));
        } else {
            // Named papers take their size from paperSize, so explicit dimensions are refused
            // rather than silently ignored.
            if (a.contains(QStringLiteral("width")) || a.contains(QStringLiteral("height")))
                failHere(QStringLiteral("\"width\" e \"height\" valgono solo con paper=\"Custom\""));
            if (!ReportPageSettings::paperSize(paper, &p.paperWidth, &p.paperHeight))
                failHere(QStringLiteral("formato carta sconosciuto \"%1\" (A3, A4, A5, Letter, Legal, Custom)").arg(paper));
            // Stores the canonical spelling, so "letter" is kept as "Letter". Without this,
            // p.paper would keep its default.
            static const QStringList names{QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"),
                                           QStringLiteral("Letter"), QStringLiteral("Legal")};
            for (const QString& n : names)
                if (n.compare(paper, Qt::CaseInsensitive) == 0)
                    p.paper = n;
        }
        // Orientation is set before the margin check below, because pageWidth and pageHeight swap
        // the paper's sides in landscape.
        p.landscape = choice(a, "orientation", {QStringLiteral("portrait"), QStringLiteral("landscape")},
                             QStringLiteral("portrait")) == QLatin1String("landscape");
        p.marginLeft = number(a, "marginLeft", 10);
        p.marginTop = number(a, "marginTop", 10);
        p.marginRight = number(a, "marginRight", 10);
        p.marginBottom = number(a, "marginBottom", 10);
        // Only an explicit fontFamily replaces the default, and an empty one is an error.
        if (a.contains(QStringLiteral("fontFamily"))) {
            p.fontFamily = a.value(QStringLiteral("fontFamily")).trimmed();
            if (p.fontFamily.isEmpty())
                failHere(QStringLiteral("\"fontFamily\" vuoto"));
        }
        // The page size must be above 0, since a text object's size of 0 stands for it.
        p.fontSize = number(a, "fontSize", 10);
        if (p.fontSize <= 0)
            failHere(QStringLiteral("valore non valido per l'attributo \"fontSize\""));
        // Example: A4 portrait with marginLeft 110 and marginRight 100 leaves 210 - 110 - 100 = 0
        // mm and fails.
        if (p.contentWidth() <= 0 || p.pageHeight() - p.marginTop - p.marginBottom <= 0)
            failHere(QStringLiteral("i margini non lasciano spazio sulla pagina"));
        // <page> carries settings only, so its content must be empty.
        skipEmptyContent();
    }

    // An element that takes no content.
    void skipEmptyContent()
    {
        // Returns at the element's own end tag, which leaves the caller's readNextStartElement
        // loop in step. Comments and whitespace pass; a child element or other text fails.
        const QString el = m_xml.name().toString();
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement())
                return;
            if (m_xml.isStartElement())
                failHere(QStringLiteral("elemento <%1> non ammesso dentro <%2>").arg(m_xml.name().toString(), el));
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                failAt(m_xml.characterOffset() - 1, QStringLiteral("testo non ammesso dentro <%1>").arg(el));
        }
        // atEnd also turns true on a reader error, which is reported here.
        if (m_xml.hasError())
            failXml(m_xml.errorString());
    }

    void readBand(ReportBand& band, ReportBandKind kind, const QString& dataset = {})
    {
        const QString el = m_xml.name().toString();
        // present is false in a fresh template, so a second element for the same band fails here.
        if (band.present)
            failHere(QStringLiteral("banda <%1> ripetuta").arg(el));
        const qsizetype start = elementStart();
        positionOf(start, &band.sourceLine, &band.sourceColumn);
        // Only a data header accepts repeat. Other bands refuse the attribute, so boolean below
        // returns the default false for them.
        const Attrs a = kind == ReportBandKind::DataHeader ? attributes({"height", "repeat"}) : attributes({"height"});
        band.present = true;
        // height is required and must not be negative; 0 is allowed.
        band.height = number(a, "height", 0, true);
        band.repeat = boolean(a, "repeat", false);

        // Each child goes to its reader. The loop ends at the band's end tag, or on a reader
        // error, which is checked just after.
        while (m_xml.readNextStartElement()) {
            const QString obj = m_xml.name().toString();
            // Texts get the band kind and dataset so parseParts can check and fill [Line] and
            // [Count].
            if (obj == QLatin1String("text"))
                band.objects.push_back(readText(kind, dataset));
            else if (obj == QLatin1String("line"))
                band.objects.push_back(readLine());
            else if (obj == QLatin1String("picture"))
                band.objects.push_back(readPicture());
            else
                failHere(QStringLiteral("elemento sconosciuto <%1> nella banda <%2> (text, line, picture)").arg(obj, el));
        }
        if (m_xml.hasError())
            failXml(m_xml.errorString());
    }

    ReportDataBand readData()
    {
        ReportDataBand d;
        // The position is taken before the children are read, while elementStart still finds the
        // <data> tag.
        positionOf(elementStart(), &d.sourceLine, &d.sourceColumn);
        const Attrs a = attributes({"dataset"});
        // dataset is required, and its trimmed name must be known to ReportDataRegistry.
        if (!a.contains(QStringLiteral("dataset")))
            failHere(QStringLiteral("manca l'attributo \"dataset\" in <data>"));
        d.dataset = a.value(QStringLiteral("dataset")).trimmed();
        if (!ReportDataRegistry::isDataset(d.dataset))
            failHere(QStringLiteral("dataset sconosciuto \"%1\"").arg(d.dataset));
        // Each of header, detail, footer and empty passes the block's dataset to its texts. A
        // repeated one fails in readBand.
        while (m_xml.readNextStartElement()) {
            const QString el = m_xml.name().toString();
            if (el == QLatin1String("header"))
                readBand(d.header, ReportBandKind::DataHeader, d.dataset);
            else if (el == QLatin1String("detail"))
                readBand(d.detail, ReportBandKind::Detail, d.dataset);
            else if (el == QLatin1String("footer"))
                readBand(d.footer, ReportBandKind::DataFooter, d.dataset);
            else if (el == QLatin1String("empty"))
                readBand(d.empty, ReportBandKind::DataEmpty, d.dataset);
            else
                failHere(QStringLiteral("elemento sconosciuto <%1> in <data> (header, detail, footer, empty)").arg(el));
        }
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        // The block's end tag has just been read, so the nearest '<' before the offset is that
        // tag's, and the fault points there.
        if (!d.detail.present)
            failAt(m_text.lastIndexOf(QLatin1Char('<'), qMax<qsizetype>(0, m_xml.characterOffset() - 1)),
                   QStringLiteral("manca la banda <detail> nel blocco <data dataset=\"%1\">").arg(d.dataset));
        return d;
    }

    void readBox(ReportObject& o, const Attrs& a) const
    {
        // All four are required. The position may be negative, the size may not.
        o.x = number(a, "x", 0, true, true);
        o.y = number(a, "y", 0, true, true);
        o.width = number(a, "width", 0, true);
        o.height = number(a, "height", 0, true);
    }

    ReportObject readText(ReportBandKind kind, const QString& dataset)
    {
        ReportObject o;
        o.kind = ReportObject::Kind::Text;
        positionOf(elementStart(), &o.sourceLine, &o.sourceColumn);
        const Attrs a = attributes({"x", "y", "width", "height", "font", "size", "bold", "italic", "align", "valign",
                                    "wrap", "frame", "decimals"});
        readBox(o, a);
        // An explicit font must be non-empty. An absent one leaves fontFamily empty, which means
        // the page's font.
        if (a.contains(QStringLiteral("font"))) {
            o.fontFamily = a.value(QStringLiteral("font")).trimmed();
            if (o.fontFamily.isEmpty())
                failHere(QStringLiteral("attributo \"font\" vuoto"));
        }
        // Absent means 0, the page's size. A given size must be above 0.
        o.fontSize = number(a, "size", 0);
        if (a.contains(QStringLiteral("size")) && o.fontSize <= 0)
            failHere(QStringLiteral("valore non valido per l'attributo \"size\""));
        o.bold = boolean(a, "bold", false);
        o.italic = boolean(a, "italic", false);
        const QString h = choice(a, "align", {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
                                 QStringLiteral("left"));
        const QString v = choice(a, "valign", {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")},
                                 QStringLiteral("top"));
        // The two choices combine into one flag set: align="right" with valign="middle" gives
        // AlignRight | AlignVCenter.
        o.align = (h == QLatin1String("center") ? Qt::AlignHCenter : h == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft)
                  | (v == QLatin1String("middle") ? Qt::AlignVCenter : v == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignTop);
        o.wrap = boolean(a, "wrap", false);
        // A frame line width, 0 for none; number refuses negatives.
        o.frame = number(a, "frame", 0);
        if (a.contains(QStringLiteral("decimals"))) {
            bool ok = false;
            // Must be an integer from 0 to 10. "2.5" and "-1" fail, even though -1 is the field's
            // default.
            o.decimals = a.value(QStringLiteral("decimals")).trimmed().toInt(&ok);
            if (!ok || o.decimals < 0 || o.decimals > 10)
                failHere(QStringLiteral("valore non valido per l'attributo \"decimals\": \"%1\" (da 0 a 10)")
                             .arg(a.value(QStringLiteral("decimals"))));
        }

        // This is the offset just after the start tag, where the content begins. parseParts maps
        // its error positions back from here.
        const qsizetype contentStart = m_xml.characterOffset();
        // Entities come back decoded. A nested element is a reader error, reported by failXml.
        o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        o.parts = parseParts(o.text, kind, dataset, contentStart);
        return o;
    }

    ReportObject readLine()
    {
        ReportObject o;
        o.kind = ReportObject::Kind::Line;
        positionOf(elementStart(), &o.sourceLine, &o.sourceColumn);
        const Attrs a = attributes({"x1", "y1", "x2", "y2", "thickness"});
        // Endpoints are required and may be negative. thickness defaults to 0.2 mm and may not be
        // negative.
        o.x = number(a, "x1", 0, true, true);
        o.y = number(a, "y1", 0, true, true);
        o.x2 = number(a, "x2", 0, true, true);
        o.y2 = number(a, "y2", 0, true, true);
        o.lineWidth = number(a, "thickness", 0.2);
        skipEmptyContent();
        return o;
    }

    ReportObject readPicture()
    {
        ReportObject o;
        o.kind = ReportObject::Kind::Picture;
        positionOf(elementStart(), &o.sourceLine, &o.sourceColumn);
        // Kept before the content is read, because afterwards elementStart would find the end
        // tag's '<'. This way every picture fault points at the opening tag.
        const qsizetype start = elementStart();
        const Attrs a = attributes({"x", "y", "width", "height", "file", "keepAspect"});
        readBox(o, a);
        o.keepAspect = boolean(a, "keepAspect", true);
        o.file = a.value(QStringLiteral("file")).trimmed();
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        if (m_xml.hasError())
            failXml(m_xml.errorString());
        // Only one image source is allowed: either the file or base64 text as the element's
        // content.
        if (!o.file.isEmpty() && !content.isEmpty())
            failAt(start, QStringLiteral("un'immagine ha un file oppure i dati incorporati, non entrambi"));
        if (!o.file.isEmpty()) {
            // Relative names resolve against the template's folder. QDir::filePath leaves an
            // absolute name as it is.
            const QString path = QDir(m_baseDir).filePath(o.file);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                failAt(start, QStringLiteral("immagine non trovata \"%1\"").arg(QDir::toNativeSeparators(path)));
            const QByteArray bytes = f.readAll();
            // A null image means Qt recognises no image format in the bytes. File bytes are not
            // kept, so imageData stays empty for a file picture.
            o.image = QImage::fromData(bytes);
            if (o.image.isNull())
                failAt(start, QStringLiteral("immagine non leggibile \"%1\"").arg(QDir::toNativeSeparators(path)));
        } else if (!content.isEmpty()) {
            QString compact = content;
            // Whitespace is removed first, so the base64 may be wrapped over several lines.
            compact.remove(QRegularExpression(QStringLiteral("\\s+")));
            // With AbortOnBase64DecodingErrors, invalid characters make the result test false
            // instead of being skipped.
            const auto decoded = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                failAt(start, QStringLiteral("dati base64 dell'immagine non validi"));
            // Embedded bytes are kept alongside the decoded image.
            o.imageData = *decoded;
            o.image = QImage::fromData(o.imageData);
            if (o.image.isNull())
                failAt(start, QStringLiteral("immagine incorporata non leggibile"));
        } else {
            failAt(start, QStringLiteral("un'immagine richiede l'attributo \"file\" o i dati base64"));
        }
        return o;
    }

    // ---- text content ----

    // Offset in the source of the character at `index` of a text whose
    // content starts at `contentStart` (entities count as one character).
    qsizetype sourceOffset(qsizetype contentStart, qsizetype index) const
    {
        qsizetype pos = contentStart;
        for (qsizetype i = 0; i < index && pos < m_text.size(); ++i) {
            // Example: the source a&amp;[Page] decodes to a&[Page]. For index 2, the walk steps
            // past 'a', then jumps the whole &amp; and lands on '['. A '&' with no later ';'
            // counts as one character.
            if (m_text.at(pos) == QLatin1Char('&')) {
                const qsizetype semi = m_text.indexOf(QLatin1Char(';'), pos);
                pos = semi < 0 ? pos + 1 : semi + 1;
            } else {
                ++pos;
            }
        }
        return pos;
    }

    std::vector<ReportTextPart> parseParts(const QString& text, ReportBandKind kind, const QString& dataset,
                                           qsizetype contentStart) const
    {
        // A field reference is a dataset name of letters, digits and underscores, a dot, and the
        // field name in double quotes. Spaces are allowed around the dot, as in orders . "Total".
        static const QRegularExpression fieldRef(QStringLiteral("^([A-Za-z0-9_]+)\\s*\\.\\s*\"([^\"]*)\"$"));
        // The bands of a <data> block; only these may use [Line] and [Count].
        const bool inData = kind == ReportBandKind::DataHeader || kind == ReportBandKind::Detail
                            || kind == ReportBandKind::DataFooter || kind == ReportBandKind::DataEmpty;
        std::vector<ReportTextPart> parts;
        QString literal;
        // Emits the pending literal as one part. Consecutive characters therefore merge, and no
        // empty literal is ever emitted.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                parts.push_back({ReportTextPart::Kind::Literal, literal, {}});
                literal.clear();
            }
        };
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('[')) {
                literal += c;
                ++i;
                continue;
            }
            // A doubled '[' is a literal '['. A lone ']' outside a reference needs no escape and
            // stays literal.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                literal += QLatin1Char('[');
                i += 2;
                continue;
            }
            // The first ']' closes the reference, so a field name cannot contain ']'.
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                failAt(sourceOffset(contentStart, i), QStringLiteral("parentesi quadra non chiusa"));
            const QString ref = text.mid(i + 1, close - i - 1).trimmed();
            // Errors point at the reference's '[' in the source file.
            const qsizetype where = sourceOffset(contentStart, i);
            ReportTextPart part;
            const auto m = fieldRef.match(ref);
            if (m.hasMatch()) {
                part.kind = ReportTextPart::Kind::Field;
                part.text = m.captured(1);
                part.field = m.captured(2);
                // Both the dataset and the field must be known to ReportDataRegistry. A field
                // reference may name any dataset, in any band.
                if (!ReportDataRegistry::isDataset(part.text))
                    failAt(where, QStringLiteral("dataset sconosciuto \"%1\"").arg(part.text));
                if (!ReportDataRegistry::hasField(part.text, part.field))
                    failAt(where, QStringLiteral("campo sconosciuto %1.\"%2\"").arg(part.text, part.field));
            } else {
                // Other references ignore case: [PAGE], [page] and [Page] are the same.
                const QString key = ref.toLower();
                if (key == QLatin1String("page"))
                    part.kind = ReportTextPart::Kind::Page;
                else if (key == QLatin1String("totalpages"))
                    part.kind = ReportTextPart::Kind::TotalPages;
                else if (key == QLatin1String("date"))
                    part.kind = ReportTextPart::Kind::Date;
                else if (key == QLatin1String("time"))
                    part.kind = ReportTextPart::Kind::Time;
                else if (key == QLatin1String("line") || key == QLatin1String("count")) {
                    if (!inData)
                        failAt(where, QStringLiteral("[%1] vale solo nelle bande di un blocco <data>").arg(ref));
                    part.kind = key == QLatin1String("line") ? ReportTextPart::Kind::Line : ReportTextPart::Kind::Count;
                    // [Line] and [Count] take the enclosing block's dataset.
                    part.text = dataset;
                } else
                    failAt(where, QStringLiteral("riferimento sconosciuto [%1]").arg(ref));
            }
            // The literal before the reference is emitted first, keeping parts in text order.
            // "Page [Page] of [TotalPages]" gives Literal, Page, Literal, TotalPages.
            flush();
            parts.push_back(part);
            i = close + 1;
        }
        // Emits any literal after the last reference.
        flush();
        return parts;
    }

    // The template text. m_xml reads this same text, so its character offsets index into it.
    const QString m_text;
    // The folder that picture file names resolve against.
    const QString m_baseDir;
    // The name used in every error message.
    const QString m_source;
    QXmlStreamReader m_xml;
    // The offset of each line's first character, in ascending order.
    std::vector<qsizetype> m_lineStarts;
};

} // namespace

ReportTemplate ReportTemplateReader::readFile(const QString& path)
{
    // Messages name the file without its folder.
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportTemplateError(name, 0, 0, QStringLiteral("impossibile leggere il file (%1)").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    // Decoding is strict: an invalid byte sequence rejects the file instead of being replaced.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ReportTemplateError(name, 0, 0, QStringLiteral("il file non è in UTF-8"));
    // Pictures resolve against the template's absolute folder.
    ReportTemplate t = readText(text, QFileInfo(path).absolutePath(), name);
    t.filePath = QFileInfo(path).absoluteFilePath();
    // An absent or empty name attribute falls back to the file name minus its last extension:
    // sales.q1.fqr gives sales.q1.
    if (t.name.isEmpty())
        t.name = QFileInfo(path).completeBaseName();
    return t;
}

ReportTemplate ReportTemplateReader::readText(const QString& text, const QString& baseDir, const QString& sourceName)
{
    QString body = text;
    // A leading byte order mark is removed before parsing, so offsets, lines and columns count
    // from the first real character.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // A new Parser is made per call, since one parse consumes its reader.
    Parser p(body, baseDir, sourceName);
    return p.parse();
}
