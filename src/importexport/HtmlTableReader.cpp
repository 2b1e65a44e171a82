/*
 * Turns an HTML page into sheet cells with one forward scan of its markup, without building a
 * document tree. The loop in read alternates between text runs, which go into the open cell's
 * buffer, and tags, of which only tr, table, td, th and br change state; comments and script or
 * style bodies are skipped whole. The lambdas appendText and closeCell share the row, column, span
 * and buffer: a cell is decoded through decodeEntities and its white space run together only when
 * it closes, then handed to UsedRange at its row and column.
 */
#include "importexport/HtmlTableReader.h"

#include "importexport/ReadBounds.h"

#include <QHash>

namespace HtmlTableReader {

namespace {

// Built once, on the first call, as a function-local static; lookups are case-sensitive, so
// "Egrave" and "egrave" are separate keys and an unlisted spelling such as "AMP" stays as written.
const QHash<QString, char32_t>& namedEntities()
{
    static const QHash<QString, char32_t> names = {
        {QStringLiteral("amp"), U'&'},     {QStringLiteral("lt"), U'<'},       {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},    {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("agrave"), 0xE0},  {QStringLiteral("aacute"), 0xE1},   {QStringLiteral("egrave"), 0xE8},
        {QStringLiteral("eacute"), 0xE9},  {QStringLiteral("igrave"), 0xEC},   {QStringLiteral("iacute"), 0xED},
        {QStringLiteral("ograve"), 0xF2},  {QStringLiteral("oacute"), 0xF3},   {QStringLiteral("ugrave"), 0xF9},
        {QStringLiteral("uacute"), 0xFA},  {QStringLiteral("Agrave"), 0xC0},   {QStringLiteral("Aacute"), 0xC1},
        {QStringLiteral("Egrave"), 0xC8},  {QStringLiteral("Eacute"), 0xC9},   {QStringLiteral("Igrave"), 0xCC},
        {QStringLiteral("Ograve"), 0xD2},  {QStringLiteral("Ugrave"), 0xD9},   {QStringLiteral("ccedil"), 0xE7},
        {QStringLiteral("Ccedil"), 0xC7},  {QStringLiteral("ntilde"), 0xF1},   {QStringLiteral("Ntilde"), 0xD1},
        {QStringLiteral("auml"), 0xE4},    {QStringLiteral("ouml"), 0xF6},     {QStringLiteral("uuml"), 0xFC},
        {QStringLiteral("szlig"), 0xDF},   {QStringLiteral("deg"), 0xB0},      {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("copy"), 0xA9},    {QStringLiteral("reg"), 0xAE},      {QStringLiteral("laquo"), 0xAB},
        {QStringLiteral("raquo"), 0xBB},   {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},
        {QStringLiteral("ldquo"), 0x201C}, {QStringLiteral("rdquo"), 0x201D},
    };
    return names;
}

// Zero, anything above U+10FFFF and the surrogate range become U+FFFD, so "&#0;" yields a
// replacement character; fromUcs4 gives a surrogate pair for code points above U+FFFF.
void appendCode(QString& out, char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    const char32_t one[1] = {code};
    out += QString::fromUcs4(one, 1);
}

// mid clips at the end of the text, so a match running past the end compares a shorter piece and
// fails.
bool startsWithAt(QStringView text, qsizetype at, QLatin1String what)
{
    return text.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

} // namespace

// At each '&' it looks for the next ';' and, if the name between is numeric or a key of
// namedEntities, appends the character and jumps past the ';'. Example: "caf&eacute;!" gives
// "café!"; in "a&b;c" the unknown "b" leaves the '&' copied and "b;c" follows as plain text.
QString decodeEntities(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i);
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // No ';' at all, or one more than 12 characters past the '&', means a bare ampersand: "R&D
        // dept" keeps its '&'.
        if (semi < 0 || semi - i > 12) {
            out += text.at(i);
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        bool ok = false;
        char32_t code = 0;
        if (name.startsWith(QLatin1Char('#'))) {
            // "#x" or "#X" selects base 16, else base 10, so "&#232;" and "&#xE8;" agree; an empty
            // or non-numeric body, as in "&#;" or "&#x;", fails toUInt and stays as written.
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            code = char32_t(name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10));
        } else {
            const auto found = namedEntities().constFind(name.toString());
            ok = found != namedEntities().constEnd();
            if (ok)
                code = *found;
        }
        if (!ok) {
            out += text.at(i);
            continue;
        }
        appendCode(out, code);
        i = semi;
    }
    return out;
}

SheetCells read(const QString& html, const QString& path)
{
    UsedRange range(path);
    const QStringView text(html);
    const qsizetype n = text.size();
    // row starts at -1 so the first <tr> makes it 0; a cell met before any <tr> still lands in row
    // 0 through the std::max in closeCell.
    int row = -1, column = 0, span = 1;
    bool inCell = false;
    QString cell;        // raw text of the open cell, entities still written
    bool cellTooLong = false;

    auto appendText = [&](QStringView piece) {
        // Text outside a td or th is dropped; past the margin, further text for the cell is
        // ignored until it closes.
        if (!inCell || cellTooLong)
            return;
        cell += piece;
        // Entities take several characters for one: a generous margin.
        cellTooLong = cell.size() > qsizetype(ReadBounds::kMaxCellChars) * 12;
    };
    auto closeCell = [&] {
        if (!inCell)
            return;
        inCell = false;
        // White space runs together as a browser shows it; <br> marks stay.
        QString decoded = decodeEntities(cell);
        QString shown;
        shown.reserve(decoded.size());
        bool space = false;
        // Runs of space, tab, CR, LF and form feed become one space, emitted only before a later
        // visible character and never at the start or after a line break. Example: "  a \n b",
        // then a <br>, then " c " gives "a b", a line break, "c". A no-break space from &nbsp; is
        // kept.
        for (QChar c : std::as_const(decoded)) {
            if (c == QChar(0x2028)) {
                shown += QLatin1Char('\n');
                space = false;
            } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
                       || c == QLatin1Char('\f')) {
                space = true;
            } else {
                if (space && !shown.isEmpty() && !shown.endsWith(QLatin1Char('\n')))
                    shown += QLatin1Char(' ');
                space = false;
                shown += c;
            }
        }
        range.add(std::max(row, 0), column, shown);
        // A colspan of 3 moves the next cell three columns on, leaving two empty.
        column += span;
        // column now counts the columns the row uses, colspans included, so the refusal comes once
        // a row needs more than kMaxColumns.
        if (column > ReadBounds::kMaxColumns)
            range.refuse(QStringLiteral("ha più colonne delle 16.384 che un foglio di calcolo può contenere"));
        cell.clear();
        cellTooLong = false;
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
        appendText(text.mid(i, (lt < 0 ? n : lt) - i));
        if (lt < 0)
            break;
        i = lt;
        // An unclosed comment hides the rest of the page.
        if (startsWithAt(text, i, QLatin1String("<!--"))) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // The tag's name, then its end (quoted attribute values may hold ">").
        qsizetype j = i + 1;
        const bool closing = j < n && text.at(j) == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        // Letters and digits only, lowercased, so <TD> matches "td"; "<!DOCTYPE" or "<?xml" gives
        // an empty name.
        while (j < n && (text.at(j).isLetterOrNumber()))
            ++j;
        const QString name = text.mid(nameStart, j - nameStart).toString().toLower();
        QChar quote;
        qsizetype end = j;
        for (; end < n; ++end) {
            const QChar c = text.at(end);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        const QStringView attributes = text.mid(j, end - j);
        i = end < n ? end + 1 : n;
        if (name.isEmpty()) {
            if (nameStart == lt + 1 && !closing && lt + 1 < n && text.at(lt + 1) != QLatin1Char('!')
                && text.at(lt + 1) != QLatin1Char('?'))
                appendText(u"<");   // a lone "<" in the text
            continue;
        }
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            // Resumes at the closing tag, which the next pass reads and ignores; without one the
            // rest of the page is skipped.
            const qsizetype close = text.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            i = close < 0 ? n : close;
            continue;
        }
        // Either tag, opening or closing, ends an open cell, so a missing </td> does no harm; only
        // an opening <tr> starts a row.
        if (name == QLatin1String("tr") || name == QLatin1String("table")) {
            closeCell();
            if (!closing && name == QLatin1String("tr")) {
                ++row;
                column = 0;
                // row is 0-based, so reaching kMaxRows means one row too many.
                if (row >= ReadBounds::kMaxRows)
                    range.refuse(QStringLiteral("ha più righe delle 1.048.576 che un foglio di calcolo può contenere"));
            }
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            closeCell();
            if (!closing) {
                inCell = true;
                span = 1;
                const qsizetype at = attributes.indexOf(QLatin1String("colspan"), 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    // Takes the first run of at most six digits after "colspan", skipping '=' and
                    // quotes, clamped to 1 through kMaxColumns: colspan="3" gives 3, colspan="0"
                    // or no digits gives 1.
                    qsizetype k = at + 7;
                    while (k < attributes.size() && !attributes.at(k).isDigit())
                        ++k;
                    qsizetype d = k;
                    while (d < attributes.size() && attributes.at(d).isDigit() && d - k < 6)
                        ++d;
                    span = std::clamp(attributes.mid(k, d - k).toInt(), 1, ReadBounds::kMaxColumns);
                }
            }
        } else if (name == QLatin1String("br") && !closing) {
            // U+2028 marks the break until closeCell turns it into '\n', so the collapsing there
            // does not treat it as white space.
            appendText(u"\u2028");
        }
    }
    // Ends a cell left open when the page ends without </td>, </tr> or </table>.
    closeCell();
    return range.take();
}

} // namespace HtmlTableReader
