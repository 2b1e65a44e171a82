/*
 * Turns a ReportTemplate into indented XML text and saves such text to disk. toText writes the
 * report root, the page settings, then the bands in a fixed order: page header, title, each data
 * group with its header, detail, footer and empty bands, summary, page footer. writeBand skips
 * absent bands, and writeObject writes one element per object, adding optional attributes only
 * when they are set. The finished text gets an XML declaration, and `&quot;` in text content is
 * turned back into plain quotes. saveText encodes the text as UTF-8 and replaces the file only on
 * a successful commit.
 */
#include "reports/ReportTemplateWriter.h"

#include "data/Errors.h"

#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

QString num(double v)
{
    // Ten significant digits in 'g' form drop trailing zeros: 210.0 gives "210", 12.5 gives
    // "12.5", 1.0/3 gives "0.3333333333".
    return QString::number(v, 'g', 10);
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    switch (o.kind) {
    case ReportObject::Kind::Text: {
        w.writeStartElement(QStringLiteral("text"));
        w.writeAttribute(QStringLiteral("x"), num(o.x));
        w.writeAttribute(QStringLiteral("y"), num(o.y));
        w.writeAttribute(QStringLiteral("width"), num(o.width));
        w.writeAttribute(QStringLiteral("height"), num(o.height));
        // Each optional attribute is written only when set: a non-empty font, a size above 0, a
        // true flag, a frame above 0, or decimals of 0 or more.
        if (!o.fontFamily.isEmpty())
            w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        if (o.fontSize > 0)
            w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (o.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
        // Center is tested before right, so a value with both bits writes "center". Left alignment
        // writes no attribute, and the same goes for top alignment below.
        if (o.align & Qt::AlignHCenter)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        else if (o.align & Qt::AlignRight)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        if (o.align & Qt::AlignVCenter)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("middle"));
        else if (o.align & Qt::AlignBottom)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
        if (o.wrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
        if (o.frame > 0)
            w.writeAttribute(QStringLiteral("frame"), num(o.frame));
        if (o.decimals >= 0)
            w.writeAttribute(QStringLiteral("decimals"), QString::number(o.decimals));
        w.writeCharacters(o.text);
        w.writeEndElement();
        break;
    }
    case ReportObject::Kind::Line:
        w.writeEmptyElement(QStringLiteral("line"));
        w.writeAttribute(QStringLiteral("x1"), num(o.x));
        w.writeAttribute(QStringLiteral("y1"), num(o.y));
        w.writeAttribute(QStringLiteral("x2"), num(o.x2));
        w.writeAttribute(QStringLiteral("y2"), num(o.y2));
        w.writeAttribute(QStringLiteral("thickness"), num(o.lineWidth));
        break;
    case ReportObject::Kind::Picture:
        w.writeStartElement(QStringLiteral("picture"));
        w.writeAttribute(QStringLiteral("x"), num(o.x));
        w.writeAttribute(QStringLiteral("y"), num(o.y));
        w.writeAttribute(QStringLiteral("width"), num(o.width));
        w.writeAttribute(QStringLiteral("height"), num(o.height));
        if (!o.keepAspect)
            w.writeAttribute(QStringLiteral("keepAspect"), QStringLiteral("false"));
        // A non-empty file name wins; otherwise the picture's bytes are embedded as Base64
        // character content.
        if (!o.file.isEmpty())
            w.writeAttribute(QStringLiteral("file"), o.file);
        else
            w.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
        w.writeEndElement();
        break;
    }
}

void writeBand(QXmlStreamWriter& w, const QString& element, const ReportBand& b, bool withRepeat = false)
{
    // A band that is not present leaves no element at all, not even an empty one.
    if (!b.present)
        return;
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("height"), num(b.height));
    // Only data headers pass withRepeat, so "repeat" can appear on no other band.
    if (withRepeat && b.repeat)
        w.writeAttribute(QStringLiteral("repeat"), QStringLiteral("true"));
    for (const ReportObject& o : b.objects)
        writeObject(w, o);
    w.writeEndElement();
}

} // namespace

QString ReportTemplateWriter::toText(const ReportTemplate& t)
{
    QString body;
    QXmlStreamWriter w(&body);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!t.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), t.name);

    const ReportPageSettings& p = t.page;
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), p.paper);
    // Paper width and height are written only for custom paper.
    if (p.paper == QLatin1String("Custom")) {
        w.writeAttribute(QStringLiteral("width"), num(p.paperWidth));
        w.writeAttribute(QStringLiteral("height"), num(p.paperHeight));
    }
    w.writeAttribute(QStringLiteral("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("marginLeft"), num(p.marginLeft));
    w.writeAttribute(QStringLiteral("marginTop"), num(p.marginTop));
    w.writeAttribute(QStringLiteral("marginRight"), num(p.marginRight));
    w.writeAttribute(QStringLiteral("marginBottom"), num(p.marginBottom));
    w.writeAttribute(QStringLiteral("fontFamily"), p.fontFamily);
    w.writeAttribute(QStringLiteral("fontSize"), num(p.fontSize));

    writeBand(w, QStringLiteral("pageHeader"), t.pageHeader);
    writeBand(w, QStringLiteral("title"), t.title);
    for (const ReportDataBand& d : t.dataBands) {
        w.writeStartElement(QStringLiteral("data"));
        w.writeAttribute(QStringLiteral("dataset"), d.dataset);
        writeBand(w, QStringLiteral("header"), d.header, true);
        writeBand(w, QStringLiteral("detail"), d.detail);
        writeBand(w, QStringLiteral("footer"), d.footer);
        writeBand(w, QStringLiteral("empty"), d.empty);
        w.writeEndElement();
    }
    writeBand(w, QStringLiteral("summary"), t.summary);
    writeBand(w, QStringLiteral("pageFooter"), t.pageFooter);
    w.writeEndElement();
    w.writeEndDocument();

    // The declaration names the encoding the file is saved in (a writer on
    // a string leaves it out), and double quotes stay plain inside texts,
    // where field references are full of them: [ISC."COGN"].
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out.reserve(body.size() + out.size());
    bool inTag = false;
    qsizetype start = 0;
    // Leading newlines from auto-formatting are skipped, so the root element follows the
    // declaration directly.
    while (start < body.size() && body.at(start) == QLatin1Char('\n'))
        ++start;
    // '<' and '>' mark entry into and exit from a tag. Attribute values are double-quoted, so
    // `&quot;` stays escaped inside tags.
    for (qsizetype i = start; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        // Outside tags, `[ISC.&quot;COGN&quot;]` becomes `[ISC."COGN"]`. The extra 5 plus the
        // loop's increment step past the six-character entity. Near the end, a view shorter than
        // six characters simply fails the comparison.
        if (!inTag && c == QLatin1Char('&') && QStringView(body).mid(i, 6) == QLatin1String("&quot;")) {
            out += QLatin1Char('"');
            i += 5;
            continue;
        }
        out += c;
    }
    return out;
}

void ReportTemplateWriter::saveText(const QString& text, const QString& path)
{
    // QSaveFile writes to a temporary file and swaps it in on commit. If an exception leaves it
    // uncommitted, the existing template stays untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Impossibile salvare il modello \"%1\": %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    f.write(text.toUtf8());
    // commit also fails when the earlier write failed, which is why the write's own result is not
    // checked.
    if (!f.commit())
        throw AppError(QStringLiteral("Impossibile salvare il modello \"%1\": %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}
