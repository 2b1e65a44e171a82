/*
 * Turns a laid-out ReportDocument into the bytes of a .docx package, built in memory with QuaZip
 * and written to disk only at the end. ReportTable::fromDocument first flattens the pages into
 * lines of cells on shared columns. DocumentXml then walks those lines in one pass: lone texts
 * become paragraphs, runs of multi-cell lines become fixed-grid tables, and images become inline
 * drawings. It also records which images it used, so the relationship part and the media entries
 * can be written after it. The page header and footer are built by separate DocumentXml objects
 * into their own parts. Free functions supply the fixed package parts, and the part names and
 * relationship ids they use must match those written by the body and section.
 */
#include "reports/ReportDocxWriter.h"

#include "data/Errors.h"
#include "reports/ReportTable.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <algorithm>
#include <map>

namespace {

// Namespace URIs for the wordprocessing, relationship, drawing and picture vocabularies. start()
// declares all five on the root of every part it begins, so any element below the root may use the
// prefixes.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
// These ids link the headerReference and footerReference in section() to the entries
// documentRels() writes. Both sides read these same constants, so they cannot drift apart.
constexpr const char* kHeaderRel = "rIdHeader1";
constexpr const char* kFooterRel = "rIdFooter1";

// A twip is 1/1440 inch and an inch is 25.4 mm. Example: 10 mm gives 10 * 1440 / 25.4 = 566.9,
// which rounds to 567, and 25.4 mm gives exactly 1440.
int twips(double mm)
{
    return qRound(mm * 1440.0 / 25.4);
}

// English Metric Units: 36000 per mm. Example: a 50 mm wide image gives an extent of 1800000.
qint64 emu(double mm)
{
    return qRound64(mm * 36000.0);
}

// XML 1.0 cannot carry most control characters; tabs become blanks.
QString clean(const QString& s)
{
    // Every character below U+0020 is dropped except '\n' (kept for plainRun to split on) and '\t'
    // (turned into a blank); '\r' goes too. The two noncharacters U+FFFE and U+FFFF are dropped as
    // well.
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '\t')
            out += QLatin1Char(' ');
        else if (u == '\n' || u >= 0x20) {
            if (u != 0xFFFE && u != 0xFFFF)
                out += c;
        }
    }
    return out;
}

// Writes one XML part into m_bytes. Each object is meant to produce one part: build() for the
// body, or buildRunning() for a header or footer. Both write the XML declaration and a root, and
// they append to the same buffer.
class DocumentXml {
public:
    // m_bytes is declared before m_w, so the buffer already exists when the writer is pointed at
    // it.
    DocumentXml(const ReportDocument& doc, const ReportTable& table) : m_doc(doc), m_table(table), m_w(&m_bytes) {}

    // Produces word/document.xml. It fills m_imageRels along the way, so imageRels() is complete
    // only after this returns.
    QByteArray build(const ReportProgress& progress)
    {
        start(QStringLiteral("w:document"));
        m_w.writeStartElement(QStringLiteral("w:body"));

        const auto& lines = m_table.lines;
        const int total = int(lines.size());
        size_t i = 0;
        // i advances by one for a picture or a single-cell line, and to the end of the group for a
        // table, so every line is written exactly once and in order.
        while (i < lines.size()) {
            const ReportTableLine& line = lines[i];
            if (line.image >= 0) {
                picture(line);
                ++i;
            } else if (line.cells.size() <= 1) {
                // A line with no cells becomes an empty paragraph, which keeps the vertical gap.
                // One cell becomes a paragraph indented to its column, because indent is true
                // here.
                paragraph(line.cells.empty() ? nullptr : &line.cells.front(), true);
                ++i;
            } else {
                // A data header starts a table of its own, so that it can be
                // the table's heading row.
                size_t end = i + 1;
                while (end < lines.size() && lines[end].image < 0 && lines[end].cells.size() > 1
                       && !(lines[end].band == ReportBandKind::DataHeader && lines[end - 1].band != ReportBandKind::DataHeader))
                    ++end;
                tableOf(i, end);
                i = end;
            }
            // Progress is reported only when i lands exactly on a multiple of 1000. A table that
            // spans such a multiple moves i past it without a report.
            if (progress && (i % 1000) == 0)
                progress(QStringLiteral("Esportazione DOCX"), int(i), total);
        }
        // Word wants the body to end with a paragraph.
        m_w.writeEmptyElement(QStringLiteral("w:p"));
        // sectPr comes last in the body and describes the page for the whole document.
        section();
        m_w.writeEndElement(); // body
        m_w.writeEndElement(); // document
        m_w.writeEndDocument();
        return m_bytes;
    }

    // A page header or footer part ("w:hdr", "w:ftr"): a paragraph per line
    // of the band, its texts placed with tab stops where the template puts
    // them, the page number and count as fields, a line drawn under a text
    // line as that paragraph's bottom border.
    QByteArray buildRunning(const ReportRunningBand& band, const QString& root)
    {
        // Example: a 12 mm band with a text at top 2 and bottom 6, a rule at y 7, and a text at
        // top 8. The first paragraph gets 2 mm of space before, 113 twips, and the rule as its
        // bottom border. Bottom then becomes 7, so the second paragraph gets 1 mm, 57 twips.
        start(root);
        // Tops are rounded to half millimetres, so texts within about 0.25 mm share a paragraph.
        // Example: 3.1 and 3.2 both give key 6, while 3.4 gives 7 and starts a new line. Images
        // and empty texts are not exported here.
        std::map<long, std::vector<const ReportItem*>> byTop; // key: top edge in 0.5 mm steps
        std::vector<const ReportItem*> rules;
        for (const ReportItem& item : band.items) {
            // Only horizontal lines, with ends less than 0.01 mm apart in y, can become rules.
            // Slanted or vertical lines are left out.
            if (item.kind == ReportItem::Kind::Text && !item.text.isEmpty())
                byTop[std::lround(item.rect.top() * 2)].push_back(&item);
            else if (item.kind == ReportItem::Kind::Line && qAbs(item.line.y1() - item.line.y2()) < 0.01)
                rules.push_back(&item);
        }
        // Spacing is measured from the previous paragraph's bottom, not from the band's top. It
        // starts at 0, so the first paragraph's space equals its own top.
        double bottom = 0; // of the previous line, from the band's top
        for (auto it = byTop.begin(); it != byTop.end(); ++it) {
            std::vector<const ReportItem*>& texts = it->second;
            // Left-to-right order is the order the tab stops and runs are written in.
            std::sort(texts.begin(), texts.end(),
                      [](const ReportItem* a, const ReportItem* b) { return a->rect.left() < b->rect.left(); });
            const double top = texts.front()->rect.top();
            double lineBottom = top;
            for (const ReportItem* t : texts)
                lineBottom = qMax(lineBottom, t->rect.bottom());
            // A rule between this line's top and the next line's.
            const auto next = std::next(it);
            // The next group is still unsorted here, but all its items lie in the same half
            // millimetre, so any of its tops is a close enough limit. The last line can take a
            // rule down to 1 mm past the band's height.
            const double limit = next == byTop.end() ? band.height + 1 : next->second.front()->rect.top();
            const ReportItem* rule = nullptr;
            // When several rules fall between this line and the next, the last one in item order
            // wins. A rule above the first text line matches no line and is not exported.
            for (const ReportItem* r : rules)
                if (r->line.y1() >= top && r->line.y1() < limit)
                    rule = r;
            runningLine(texts, top - bottom, rule);
            bottom = rule ? qMax(lineBottom, rule->line.y1()) : lineBottom;
        }
        // The part is kept to at least one paragraph even when the band has only lines or images.
        if (byTop.empty())
            m_w.writeEmptyElement(QStringLiteral("w:p"));
        m_w.writeEndElement(); // root
        m_w.writeEndDocument();
        return m_bytes;
    }

    // Images used, by document image index, with their relationship ids.
    const std::map<int, QString>& imageRels() const { return m_imageRels; }

private:
    // Starts the part with a standalone XML 1.0 declaration and opens the root, leaving it open.
    // The caller closes it with writeEndElement and writeEndDocument.
    void start(const QString& root)
    {
        m_w.writeStartDocument(QStringLiteral("1.0"), true);
        m_w.writeStartElement(root);
        m_w.writeAttribute(QStringLiteral("xmlns:w"), kW);
        m_w.writeAttribute(QStringLiteral("xmlns:r"), kR);
        m_w.writeAttribute(QStringLiteral("xmlns:wp"), kWp);
        m_w.writeAttribute(QStringLiteral("xmlns:a"), kA);
        m_w.writeAttribute(QStringLiteral("xmlns:pic"), kPic);
    }

    // One header or footer line: paragraph properties first (border, tab stops, spacing), then for
    // each text an optional tab run followed by the text's runs. The tabbed flags keep the tab
    // runs and the stops in step.
    void runningLine(const std::vector<const ReportItem*>& texts, double spaceBefore, const ReportItem* rule)
    {
        m_w.writeStartElement(QStringLiteral("w:p"));
        m_w.writeStartElement(QStringLiteral("w:pPr"));
        if (rule) {
            // Border width is in eighths of a point, bounded to 2 to 96. Example: a 0.3 mm rule is
            // 0.85 pt, which gives 6.8 and rounds to 7.
            m_w.writeStartElement(QStringLiteral("w:pBdr"));
            m_w.writeEmptyElement(QStringLiteral("w:bottom"));
            m_w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
            // Eighths of a point.
            m_w.writeAttribute(QStringLiteral("w:sz"), QString::number(qBound(2, qRound(rule->lineWidth * 72 / 25.4 * 8), 96)));
            // w:space is the gap in points between the text and the border.
            m_w.writeAttribute(QStringLiteral("w:space"), QStringLiteral("1"));
            m_w.writeAttribute(QStringLiteral("w:color"), QStringLiteral("000000"));
            m_w.writeEndElement(); // pBdr
        }
        // Each text at its place: a tab stop where it is anchored (none for
        // a first text on the margin).
        std::vector<std::pair<QString, double>> stops; // kind, mm from the margin
        // For each text, whether it got a stop and so must be preceded by a tab run.
        std::vector<bool> tabbed;
        for (const ReportItem* t : texts) {
            const Qt::Alignment align = m_doc.textStyles[size_t(t->style)].align;
            const double left = t->rect.left() - m_doc.marginLeft;
            const size_t before = stops.size();
            // Right- and centre-aligned texts always get a stop, at their right edge or their
            // centre. A left-aligned text gets one only if it is not first or sits at least 0.5 mm
            // in from the margin. Example: margin 10, a left text at x 10, and a right text ending
            // at 200 give one right stop at 190 mm, which is 10772 twips.
            if (align & Qt::AlignRight)
                stops.emplace_back(QStringLiteral("right"), t->rect.right() - m_doc.marginLeft);
            else if (align & Qt::AlignHCenter)
                stops.emplace_back(QStringLiteral("center"), t->rect.center().x() - m_doc.marginLeft);
            else if (!tabbed.empty() || left >= 0.5)
                stops.emplace_back(QStringLiteral("left"), left);
            tabbed.push_back(stops.size() > before);
        }
        // A line whose only text sits at the margin and is left-aligned writes no tabs element.
        if (!stops.empty()) {
            m_w.writeStartElement(QStringLiteral("w:tabs"));
            for (const auto& [kind, at] : stops) {
                m_w.writeEmptyElement(QStringLiteral("w:tab"));
                m_w.writeAttribute(QStringLiteral("w:val"), kind);
                m_w.writeAttribute(QStringLiteral("w:pos"), QString::number(twips(at)));
            }
            m_w.writeEndElement(); // tabs
        }
        // Gaps of 0.2 mm or less are ignored, so lines that touch get no spacing element.
        if (spaceBefore > 0.2) {
            m_w.writeEmptyElement(QStringLiteral("w:spacing"));
            m_w.writeAttribute(QStringLiteral("w:before"), QString::number(twips(spaceBefore)));
        }
        m_w.writeEndElement(); // pPr
        // tabbed was filled in this same order, so index k matches the stops written above.
        for (size_t k = 0; k < texts.size(); ++k) {
            const ReportTextStyle& s = m_doc.textStyles[size_t(texts[k]->style)];
            if (tabbed[k]) {
                m_w.writeStartElement(QStringLiteral("w:r"));
                m_w.writeEmptyElement(QStringLiteral("w:tab"));
                m_w.writeEndElement();
            }
            run(texts[k]->text, s);
        }
        m_w.writeEndElement(); // p
    }

    // Writes one paragraph for a table cell or a lone line; a null cell gives an empty paragraph.
    // With indent set, a left-aligned text moves to its column's left, and right or centred texts
    // are justified instead. Table cells pass false because the table grid already places them.
    void paragraph(const ReportTableCell* cell, bool indent)
    {
        m_w.writeStartElement(QStringLiteral("w:p"));
        if (!cell) {
            m_w.writeEndElement();
            return;
        }
        const ReportTextStyle& s = m_doc.textStyles[size_t(cell->style)];
        m_w.writeStartElement(QStringLiteral("w:pPr"));
        const double left = m_table.columnLefts[size_t(cell->column)];
        const bool leftAligned = !(s.align & (Qt::AlignHCenter | Qt::AlignRight));
        // Column lefts of 0.5 mm or less are treated as the margin and get no indent element.
        if (indent && leftAligned && left > 0.5) {
            m_w.writeEmptyElement(QStringLiteral("w:ind"));
            m_w.writeAttribute(QStringLiteral("w:left"), QString::number(twips(left)));
        }
        if (!leftAligned) {
            m_w.writeEmptyElement(QStringLiteral("w:jc"));
            m_w.writeAttribute(QStringLiteral("w:val"), (s.align & Qt::AlignRight) ? QStringLiteral("right") : QStringLiteral("center"));
        }
        m_w.writeEndElement(); // pPr
        run(cell->text, s);
        m_w.writeEndElement(); // p
    }

    void runProperties(const ReportTextStyle& s)
    {
        m_w.writeStartElement(QStringLiteral("w:rPr"));
        m_w.writeEmptyElement(QStringLiteral("w:rFonts"));
        m_w.writeAttribute(QStringLiteral("w:ascii"), s.family);
        m_w.writeAttribute(QStringLiteral("w:hAnsi"), s.family);
        m_w.writeAttribute(QStringLiteral("w:cs"), s.family);
        if (s.bold)
            m_w.writeEmptyElement(QStringLiteral("w:b"));
        if (s.italic)
            m_w.writeEmptyElement(QStringLiteral("w:i"));
        // Sizes are in half points, at least 2. Example: 10 pt gives 20 and 10.3 pt gives 21. The
        // same value goes to the complex-script size.
        const QString half = QString::number(qMax(2, qRound(s.size * 2)));
        m_w.writeEmptyElement(QStringLiteral("w:sz"));
        m_w.writeAttribute(QStringLiteral("w:val"), half);
        m_w.writeEmptyElement(QStringLiteral("w:szCs"));
        m_w.writeAttribute(QStringLiteral("w:val"), half);
        m_w.writeEndElement(); // rPr
    }

    // A text in one style; the page marks of a running band become the
    // PAGE and NUMPAGES fields.
    void run(const QString& text, const ReportTextStyle& s)
    {
        // Splits the text at each page mark. i runs one past the end so the tail is flushed.
        // Example: a text "Page", mark, "of", total mark gives run "Page", a PAGE field, run "of",
        // a NUMPAGES field, and an empty tail that plainRun skips.
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool page = i < text.size() && text.at(i) == kReportPageMark;
            const bool total = i < text.size() && text.at(i) == kReportTotalPagesMark;
            if (i < text.size() && !page && !total)
                continue;
            // The piece before a mark, or the tail at the end. from skips over the mark itself.
            plainRun(text.mid(from, i - from), s);
            from = i + 1;
            if (!page && !total)
                continue;
            m_w.writeStartElement(QStringLiteral("w:fldSimple"));
            m_w.writeAttribute(QStringLiteral("w:instr"), page ? QStringLiteral(" PAGE ") : QStringLiteral(" NUMPAGES "));
            // The "1" is only the field's stored result; the word processor computes the real
            // number when it updates fields.
            plainRun(QStringLiteral("1"), s);
            m_w.writeEndElement(); // fldSimple
        }
    }

    // A run with the style's properties. The cleaned text is split at '\n' into w:t pieces joined
    // by w:br line breaks, so wrapped lines stay in one paragraph.
    void plainRun(const QString& text, const ReportTextStyle& s)
    {
        if (text.isEmpty())
            return;
        m_w.writeStartElement(QStringLiteral("w:r"));
        runProperties(s);
        // Cleaning happens here for every text and cell, because the writer would otherwise put
        // out characters XML 1.0 does not allow.
        const QStringList pieces = clean(text).split(QLatin1Char('\n'));
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (k > 0)
                m_w.writeEmptyElement(QStringLiteral("w:br"));
            m_w.writeStartElement(QStringLiteral("w:t"));
            // Without preserve, leading and trailing blanks of a piece could be dropped when read.
            m_w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            m_w.writeCharacters(pieces[k]);
            m_w.writeEndElement();
        }
        m_w.writeEndElement(); // r
    }

    // Writes lines [begin, end) as one table. Its grid columns are the union of the columns the
    // lines use, so rows missing a column get an empty cell there. cols is never empty because
    // only lines with more than one cell reach here.
    void tableOf(size_t begin, size_t end)
    {
        // The columns this run of lines uses; each takes the room up to the next.
        std::vector<int> cols;
        for (size_t i = begin; i < end; ++i)
            for (const ReportTableCell& c : m_table.lines[i].cells)
                if (std::find(cols.begin(), cols.end(), c.column) == cols.end())
                    cols.push_back(c.column);
        std::sort(cols.begin(), cols.end());
        // The last column has no next column to end at, so its width is the widest text it holds.
        double lastWidth = 0; // the widest text of the last column
        for (size_t i = begin; i < end; ++i)
            for (const ReportTableCell& c : m_table.lines[i].cells)
                if (c.column == cols.back())
                    lastWidth = qMax(lastWidth, c.width);
        std::vector<int> widths;
        // Example: columns at 0, 30 and 75 mm with a widest last text of 20 mm give widths of 30,
        // 45 and 20 mm. In twips that is 1701, 2551 and 1134.
        for (size_t k = 0; k < cols.size(); ++k) {
            const double from = m_table.columnLefts[size_t(cols[k])];
            const double to = k + 1 < cols.size() ? m_table.columnLefts[size_t(cols[k + 1])] : from + lastWidth;
            // At least 100 twips, about 1.8 mm, so that two columns starting at the same left
            // still get a usable width.
            widths.push_back(qMax(100, twips(to - from)));
        }

        m_w.writeStartElement(QStringLiteral("w:tbl"));
        m_w.writeStartElement(QStringLiteral("w:tblPr"));
        m_w.writeEmptyElement(QStringLiteral("w:tblW"));
        // An auto table width with a fixed layout lets the grid and cell widths below decide the
        // size.
        m_w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("0"));
        m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("auto"));
        // The table is shifted to its first column's left, so the grid's first column starts at 0
        // like the widths above.
        const double indent = m_table.columnLefts[size_t(cols.front())];
        if (indent > 0.5) {
            m_w.writeEmptyElement(QStringLiteral("w:tblInd"));
            m_w.writeAttribute(QStringLiteral("w:w"), QString::number(twips(indent)));
            m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
        }
        // A fixed layout keeps the computed column widths instead of refitting them to the
        // content.
        m_w.writeEmptyElement(QStringLiteral("w:tblLayout"));
        m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("fixed"));
        m_w.writeStartElement(QStringLiteral("w:tblCellMar"));
        // 28 twips, about 0.5 mm, on the left and right of every cell keeps texts near their
        // laid-out places.
        for (const char* side : {"w:left", "w:right"}) {
            m_w.writeEmptyElement(QString::fromLatin1(side));
            m_w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("28"));
            m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
        }
        m_w.writeEndElement(); // tblCellMar
        m_w.writeEndElement(); // tblPr
        m_w.writeStartElement(QStringLiteral("w:tblGrid"));
        for (int w : widths) {
            m_w.writeEmptyElement(QStringLiteral("w:gridCol"));
            m_w.writeAttribute(QStringLiteral("w:w"), QString::number(w));
        }
        m_w.writeEndElement(); // tblGrid

        for (size_t i = begin; i < end; ++i) {
            const ReportTableLine& line = m_table.lines[i];
            m_w.writeStartElement(QStringLiteral("w:tr"));
            // Only a data header the template repeats is marked as a heading row. A header line
            // printed again on a later page is just an ordinary row.
            if (line.band == ReportBandKind::DataHeader && line.repeats) {
                // Word repeats it at the top of every page the table runs on.
                m_w.writeStartElement(QStringLiteral("w:trPr"));
                m_w.writeEmptyElement(QStringLiteral("w:tblHeader"));
                m_w.writeEndElement();
            }
            for (size_t k = 0; k < cols.size(); ++k) {
                // The cell of this line in grid column k. If a line held two cells in one column,
                // the last one would be used.
                const ReportTableCell* cell = nullptr;
                for (const ReportTableCell& c : line.cells)
                    if (c.column == cols[k])
                        cell = &c;
                m_w.writeStartElement(QStringLiteral("w:tc"));
                m_w.writeStartElement(QStringLiteral("w:tcPr"));
                m_w.writeEmptyElement(QStringLiteral("w:tcW"));
                m_w.writeAttribute(QStringLiteral("w:w"), QString::number(widths[k]));
                m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
                // Any frame width above zero gives the same thin border, 4 eighths of a point, on
                // all four sides.
                if (cell && m_doc.textStyles[size_t(cell->style)].frame > 0) {
                    m_w.writeStartElement(QStringLiteral("w:tcBorders"));
                    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) {
                        m_w.writeEmptyElement(QString::fromLatin1(side));
                        m_w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
                        m_w.writeAttribute(QStringLiteral("w:sz"), QStringLiteral("4"));
                        m_w.writeAttribute(QStringLiteral("w:space"), QStringLiteral("0"));
                        m_w.writeAttribute(QStringLiteral("w:color"), QStringLiteral("000000"));
                    }
                    m_w.writeEndElement();
                }
                m_w.writeEndElement(); // tcPr
                // A cell must hold a paragraph, and a null cell gets an empty one.
                paragraph(cell, false);
                m_w.writeEndElement(); // tc
            }
            m_w.writeEndElement(); // tr
        }
        m_w.writeEndElement(); // tbl
    }

    void picture(const ReportTableLine& line)
    {
        // Each image index gets one relationship id, shared by every picture that uses it, and so
        // one media file. Example: index 0 gives rIdImg1 and word/media/image1.png.
        auto it = m_imageRels.find(line.image);
        if (it == m_imageRels.end())
            it = m_imageRels.emplace(line.image, QStringLiteral("rIdImg%1").arg(line.image + 1)).first;
        // Drawing ids count up from 1 for each picture, so docPr and cNvPr ids stay unique even
        // when the same image is used twice.
        const int id = ++m_drawings;
        // The extent is the laid-out size in millimetres, not the image's pixel size.
        const QString cx = QString::number(emu(line.imageSize.width()));
        const QString cy = QString::number(emu(line.imageSize.height()));
        const QString name = QStringLiteral("Immagine %1").arg(id);

        m_w.writeStartElement(QStringLiteral("w:p"));
        m_w.writeStartElement(QStringLiteral("w:r"));
        m_w.writeStartElement(QStringLiteral("w:drawing"));
        m_w.writeStartElement(QStringLiteral("wp:inline"));
        for (const char* d : {"distT", "distB", "distL", "distR"})
            m_w.writeAttribute(QString::fromLatin1(d), QStringLiteral("0"));
        m_w.writeEmptyElement(QStringLiteral("wp:extent"));
        m_w.writeAttribute(QStringLiteral("cx"), cx);
        m_w.writeAttribute(QStringLiteral("cy"), cy);
        m_w.writeEmptyElement(QStringLiteral("wp:docPr"));
        m_w.writeAttribute(QStringLiteral("id"), QString::number(id));
        m_w.writeAttribute(QStringLiteral("name"), name);
        m_w.writeStartElement(QStringLiteral("wp:cNvGraphicFramePr"));
        m_w.writeEmptyElement(QStringLiteral("a:graphicFrameLocks"));
        // Asks the editing application to keep the aspect ratio when the picture is resized.
        m_w.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
        m_w.writeEndElement();
        m_w.writeStartElement(QStringLiteral("a:graphic"));
        m_w.writeStartElement(QStringLiteral("a:graphicData"));
        m_w.writeAttribute(QStringLiteral("uri"), kPic);
        m_w.writeStartElement(QStringLiteral("pic:pic"));
        m_w.writeStartElement(QStringLiteral("pic:nvPicPr"));
        m_w.writeEmptyElement(QStringLiteral("pic:cNvPr"));
        m_w.writeAttribute(QStringLiteral("id"), QString::number(id));
        m_w.writeAttribute(QStringLiteral("name"), name);
        m_w.writeEmptyElement(QStringLiteral("pic:cNvPicPr"));
        m_w.writeEndElement(); // nvPicPr
        m_w.writeStartElement(QStringLiteral("pic:blipFill"));
        m_w.writeEmptyElement(QStringLiteral("a:blip"));
        m_w.writeAttribute(QStringLiteral("r:embed"), it->second);
        // The image is stretched to fill the extent given above.
        m_w.writeStartElement(QStringLiteral("a:stretch"));
        m_w.writeEmptyElement(QStringLiteral("a:fillRect"));
        m_w.writeEndElement();
        m_w.writeEndElement(); // blipFill
        m_w.writeStartElement(QStringLiteral("pic:spPr"));
        m_w.writeStartElement(QStringLiteral("a:xfrm"));
        m_w.writeEmptyElement(QStringLiteral("a:off"));
        m_w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        m_w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        m_w.writeEmptyElement(QStringLiteral("a:ext"));
        m_w.writeAttribute(QStringLiteral("cx"), cx);
        m_w.writeAttribute(QStringLiteral("cy"), cy);
        m_w.writeEndElement(); // xfrm
        m_w.writeStartElement(QStringLiteral("a:prstGeom"));
        m_w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        m_w.writeEmptyElement(QStringLiteral("a:avLst"));
        m_w.writeEndElement(); // prstGeom
        m_w.writeEndElement(); // spPr
        m_w.writeEndElement(); // pic
        m_w.writeEndElement(); // graphicData
        m_w.writeEndElement(); // graphic
        m_w.writeEndElement(); // inline
        m_w.writeEndElement(); // drawing
        m_w.writeEndElement(); // r
        m_w.writeEndElement(); // p
    }

    // The page: its size, its margins and the running header and footer,
    // which sit on the margins, the text running between them.
    void section()
    {
        // Header and footer references are written only when the band has items, matching
        // contentTypes, documentRels and the parts toBytes adds.
        const bool header = !m_doc.pageHeader.items.empty();
        const bool footer = !m_doc.pageFooter.items.empty();
        m_w.writeStartElement(QStringLiteral("w:sectPr"));
        if (header) {
            m_w.writeEmptyElement(QStringLiteral("w:headerReference"));
            m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("default"));
            m_w.writeAttribute(QStringLiteral("r:id"), QLatin1String(kHeaderRel));
        }
        if (footer) {
            m_w.writeEmptyElement(QStringLiteral("w:footerReference"));
            m_w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("default"));
            m_w.writeAttribute(QStringLiteral("r:id"), QLatin1String(kFooterRel));
        }
        m_w.writeEmptyElement(QStringLiteral("w:pgSz"));
        m_w.writeAttribute(QStringLiteral("w:w"), QString::number(twips(m_doc.pageWidth)));
        m_w.writeAttribute(QStringLiteral("w:h"), QString::number(twips(m_doc.pageHeight)));
        // Width and height are written as they are; the orientation flag only labels a page wider
        // than tall.
        if (m_doc.landscape())
            m_w.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
        m_w.writeEmptyElement(QStringLiteral("w:pgMar"));
        // The body margins take in the running bands, so text starts below the header. Example: a
        // 10 mm top margin and a 15 mm header give a top of 25 mm, 1417 twips, with the header
        // placed at 10 mm (567) from the page edge.
        const double top = m_doc.marginTop + (header ? m_doc.pageHeader.height : 0);
        const double bottom = m_doc.marginBottom + (footer ? m_doc.pageFooter.height : 0);
        m_w.writeAttribute(QStringLiteral("w:top"), QString::number(twips(top)));
        m_w.writeAttribute(QStringLiteral("w:right"), QString::number(twips(m_doc.marginRight)));
        m_w.writeAttribute(QStringLiteral("w:bottom"), QString::number(twips(bottom)));
        m_w.writeAttribute(QStringLiteral("w:left"), QString::number(twips(m_doc.marginLeft)));
        // Without a header or footer the distance is 0, because the band does not exist.
        m_w.writeAttribute(QStringLiteral("w:header"), QString::number(header ? twips(m_doc.marginTop) : 0));
        m_w.writeAttribute(QStringLiteral("w:footer"), QString::number(footer ? twips(m_doc.marginBottom) : 0));
        m_w.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
        m_w.writeEndElement();
    }

    // Borrowed references: the document and table must outlive this object, which holds no copies.
    const ReportDocument& m_doc;
    const ReportTable& m_table;
    QByteArray m_bytes;
    QXmlStreamWriter m_w;
    // Image index to relationship id, filled by picture() and read through imageRels().
    std::map<int, QString> m_imageRels;
    // The last drawing id given out; picture() increments it before use, so ids start at 1.
    int m_drawings = 0;
};

// Declares the content type of each part. PNG is a default by extension because every image is
// written as PNG. The header and footer overrides appear only when those parts are added.
QByteArray contentTypes(bool header, bool footer)
{
    QByteArray out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>");
    if (header)
        out += "<Override PartName=\"/word/header1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    if (footer)
        out += "<Override PartName=\"/word/footer1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    out += "</Types>";
    return out;
}

// Package-level relationships: the main document and the core properties, at the paths toBytes
// writes.
QByteArray packageRels()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/>"
        "</Relationships>");
}

// Document properties: the report title, cleaned of characters XML cannot carry, a fixed creator
// name, and the creation time.
QByteArray coreProperties(const QString& title)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("cp:coreProperties"));
    w.writeAttribute(QStringLiteral("xmlns:cp"),
                     QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties"));
    w.writeAttribute(QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/"));
    w.writeAttribute(QStringLiteral("xmlns:dcterms"), QStringLiteral("http://purl.org/dc/terms/"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeTextElement(QStringLiteral("dc:title"), clean(title));
    w.writeTextElement(QStringLiteral("dc:creator"), QStringLiteral("Folva QZ"));
    w.writeStartElement(QStringLiteral("dcterms:created"));
    w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("dcterms:W3CDTF"));
    // Current UTC time in W3CDTF form, with a Z suffix, as the declared xsi:type requires.
    w.writeCharacters(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Default run and paragraph settings. The family is the first text style's family, or Arial when
// there are none. Runs set their own font and size anyway, so the defaults matter mainly for empty
// paragraphs and for text typed later.
QByteArray styles(const QString& family)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("w:styles"));
    w.writeAttribute(QStringLiteral("xmlns:w"), kW);
    w.writeStartElement(QStringLiteral("w:docDefaults"));
    w.writeStartElement(QStringLiteral("w:rPrDefault"));
    w.writeStartElement(QStringLiteral("w:rPr"));
    w.writeEmptyElement(QStringLiteral("w:rFonts"));
    for (const char* a : {"w:ascii", "w:eastAsia", "w:hAnsi", "w:cs"})
        w.writeAttribute(QString::fromLatin1(a), family);
    w.writeEmptyElement(QStringLiteral("w:sz"));
    // 20 half points is 10 pt, the same as ReportTextStyle's default size.
    w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("20"));
    w.writeEmptyElement(QStringLiteral("w:szCs"));
    w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("20"));
    w.writeEmptyElement(QStringLiteral("w:lang"));
    // The default language is Italian.
    w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("it-IT"));
    w.writeEndElement(); // rPr
    w.writeEndElement(); // rPrDefault
    w.writeStartElement(QStringLiteral("w:pPrDefault"));
    w.writeStartElement(QStringLiteral("w:pPr"));
    w.writeEmptyElement(QStringLiteral("w:spacing"));
    w.writeAttribute(QStringLiteral("w:after"), QStringLiteral("0"));
    // No space after paragraphs and a single line pitch (240 with auto). Vertical gaps therefore
    // come only from the spacing and empty paragraphs written by this file.
    w.writeAttribute(QStringLiteral("w:line"), QStringLiteral("240"));
    w.writeAttribute(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
    w.writeEndElement(); // pPr
    w.writeEndElement(); // pPrDefault
    w.writeEndElement(); // docDefaults
    w.writeStartElement(QStringLiteral("w:style"));
    w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("paragraph"));
    w.writeAttribute(QStringLiteral("w:default"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("w:styleId"), QStringLiteral("Normal"));
    w.writeEmptyElement(QStringLiteral("w:name"));
    w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("Normal"));
    w.writeEmptyElement(QStringLiteral("w:qFormat"));
    w.writeEndElement(); // style
    w.writeEndElement(); // styles
    w.writeEndDocument();
    return out;
}

// Relationships of word/document.xml: styles always, header and footer only when present, then one
// image entry per used index. Targets are relative to the word folder, matching the media paths in
// toBytes.
QByteArray documentRels(const std::map<int, QString>& images, bool header, bool footer)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("Relationships"));
    w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
    w.writeEmptyElement(QStringLiteral("Relationship"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rIdStyles"));
    w.writeAttribute(QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
    w.writeAttribute(QStringLiteral("Target"), QStringLiteral("styles.xml"));
    const QString base = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    if (header) {
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), QLatin1String(kHeaderRel));
        w.writeAttribute(QStringLiteral("Type"), base + QStringLiteral("header"));
        w.writeAttribute(QStringLiteral("Target"), QStringLiteral("header1.xml"));
    }
    if (footer) {
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), QLatin1String(kFooterRel));
        w.writeAttribute(QStringLiteral("Type"), base + QStringLiteral("footer"));
        w.writeAttribute(QStringLiteral("Target"), QStringLiteral("footer1.xml"));
    }
    for (const auto& [index, rel] : images) {
        w.writeEmptyElement(QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), rel);
        w.writeAttribute(QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"));
        w.writeAttribute(QStringLiteral("Target"), QStringLiteral("media/image%1.png").arg(index + 1));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Adds one entry to the open archive with owner read/write and group/other read permissions. Any
// failure to open, write fully, or close the entry throws AppError naming the part.
void addPart(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (!file.open(QIODevice::WriteOnly, info) || file.write(bytes) != bytes.size())
        throw AppError(QStringLiteral("Impossibile comporre il documento DOCX (%1).").arg(name));
    file.close();
    if (file.getZipError() != 0)
        throw AppError(QStringLiteral("Impossibile comporre il documento DOCX (%1).").arg(name));
}

} // namespace

// Runs the whole export in memory: it lays out the table, builds the body, then writes every part
// into a zip on a buffer. Every failure throws AppError, so a returned array is always a complete
// package.
QByteArray ReportDocxWriter::toBytes(const ReportDocument& doc, const ReportProgress& progress)
{
    // The page header goes into the header part, not into the text.
    const ReportTable table = ReportTable::fromDocument(doc, false);
    DocumentXml body(doc, table);
    // The body must be built before documentRels and the media loop below, because only then does
    // imageRels() hold every image used.
    const QByteArray document = body.build(progress);
    const bool header = !doc.pageHeader.items.empty();
    const bool footer = !doc.pageFooter.items.empty();
    const QString family = doc.textStyles.empty() ? QStringLiteral("Arial") : doc.textStyles.front().family;

    QByteArray out;
    // The archive is written into out through this buffer; QuaZip is given read-write access to
    // it.
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        throw AppError(QStringLiteral("Impossibile comporre il documento DOCX."));
    addPart(zip, QStringLiteral("[Content_Types].xml"), contentTypes(header, footer));
    addPart(zip, QStringLiteral("_rels/.rels"), packageRels());
    addPart(zip, QStringLiteral("docProps/core.xml"), coreProperties(doc.title));
    addPart(zip, QStringLiteral("word/document.xml"), document);
    addPart(zip, QStringLiteral("word/styles.xml"), styles(family));
    addPart(zip, QStringLiteral("word/_rels/document.xml.rels"), documentRels(body.imageRels(), header, footer));
    if (header)
        addPart(zip, QStringLiteral("word/header1.xml"), DocumentXml(doc, table).buildRunning(doc.pageHeader, QStringLiteral("w:hdr")));
    if (footer)
        addPart(zip, QStringLiteral("word/footer1.xml"), DocumentXml(doc, table).buildRunning(doc.pageFooter, QStringLiteral("w:ftr")));
    // Only images some picture referenced are stored, each under the same index-based name its
    // relationship points to.
    for (const auto& [index, rel] : body.imageRels()) {
        QByteArray png;
        QBuffer pb(&png);
        pb.open(QIODevice::WriteOnly);
        doc.images[size_t(index)].save(&pb, "PNG");
        addPart(zip, QStringLiteral("word/media/image%1.png").arg(index + 1), png);
    }
    // Closing finishes the archive, so out holds a complete zip only after this call; a zip error
    // reported here throws.
    zip.close();
    if (zip.getZipError() != 0)
        throw AppError(QStringLiteral("Impossibile comporre il documento DOCX."));
    return out;
}

// Builds the whole package first, so nothing is written when composing fails. Then it writes
// through QSaveFile, which replaces the target only on a successful commit.
void ReportDocxWriter::write(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    const QByteArray bytes = toBytes(doc, progress);
    // A failed open, a short write or a failed commit all throw AppError with the native path and
    // the file's error text.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), f.errorString()));
    // A final 1 of 1 report marks the export as finished.
    if (progress)
        progress(QStringLiteral("Esportazione DOCX"), 1, 1);
}
