#include "reports/ReportTextMetrics.h"

#include <QImage>
#include <QTextBoundaryFinder>

#include <vector>

namespace {

// Texts are measured on a device of 720 dots per inch: a point is ten dots.
constexpr double kDpi = 720;

const QImage& measuringDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(qRound(kDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return img;
    }();
    return device;
}

// No kerning narrows a line by a fifth of the sum of its characters' advances.
constexpr double kKerningRoom = 1.25;

double toMm(double dots)
{
    return dots / kDpi * 25.4;
}

// Line breaks as one kind (CR LF, CR and LF alike), tabs as blanks.
QString normalized(const QString& text, QChar lineBreak)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (lineBreak != QLatin1Char('\n'))
        s.replace(QLatin1Char('\n'), lineBreak);
    return s;
}

} // namespace

ReportTextMetrics::ReportTextMetrics(const ReportTextStyle& style)
    : m_font(font(style)), m_metrics(m_font, &measuringDevice())
{
    m_advance.fill(-1);
}

QFont ReportTextMetrics::font(const ReportTextStyle& style)
{
    QFont f(style.screenFamily);
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    return f;
}

double ReportTextMetrics::width(const QString& line) const
{
    return toMm(m_metrics.horizontalAdvance(line));
}

double ReportTextMetrics::lineHeight() const
{
    return toMm(m_metrics.lineSpacing());
}

double ReportTextMetrics::advance(QChar c) const
{
    if (c.unicode() >= m_advance.size())
        return toMm(m_metrics.horizontalAdvance(c));
    double& advance = m_advance[c.unicode()];
    if (advance < 0)
        advance = toMm(m_metrics.horizontalAdvance(c));
    return advance;
}

double ReportTextMetrics::advances(QStringView line, double limit, qsizetype* beyond) const
{
    double sum = 0;
    *beyond = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        sum += advance(line.at(i));
        if (sum > limit) {
            *beyond = i + 1;
            break;
        }
    }
    return sum;
}

bool ReportTextMetrics::fits(QStringView line, double width) const
{
    if (line.isEmpty())
        return true;
    qsizetype beyond = -1;
    const double sum = advances(line, width * kKerningRoom, &beyond);
    if (beyond >= 0)
        return false;
    // Kerning may widen a line a little beyond the sum of its characters.
    return sum <= width * 0.95 || this->width(line.toString()) <= width;
}

qsizetype ReportTextMetrics::fittingLength(QStringView text, double width) const
{
    if (fits(text, width))
        return text.size();
    // The longest start that fits (a character pair is never split), among
    // the starts not surely too wide.
    qsizetype beyond = -1;
    advances(text, width * kKerningRoom, &beyond);
    qsizetype lo = 0, hi = (beyond < 0 ? text.size() : beyond) - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (this->width(text.left(mid).toString()) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    return lo;
}

QString ReportTextMetrics::cut(const QString& line, double width) const
{
    return line.left(fittingLength(line, width));
}

void ReportTextMetrics::wrapParagraph(const QString& paragraph, double width, QStringList& lines, int maxLines) const
{
    auto full = [&] { return maxLines > 0 && lines.size() >= maxLines; };
    auto chopBlanks = [](QStringView v) {
        while (!v.isEmpty() && v.back().isSpace())
            v.chop(1);
        return v;
    };
    const qsizetype n = paragraph.size();
    if (chopBlanks(paragraph).isEmpty()) {
        lines << QString();
        return;
    }
    // Where a line may end: the Unicode line-break opportunities (after
    // blanks and hyphens), the paragraph's end the last of them.
    std::vector<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        breaks.push_back(p);
    if (breaks.empty() || breaks.back() != n)
        breaks.push_back(n);

    qsizetype start = 0;
    size_t b = 0;
    while (start < n && !full()) {
        // The blanks a line was broken at end that line, not begin the next.
        if (start > 0)
            while (start < n && paragraph.at(start).isSpace())
                ++start;
        if (start >= n)
            break;
        // The furthest opportunity whose line, blanks left out, fits.
        qsizetype end = -1;
        for (; b < breaks.size(); ++b) {
            if (breaks[b] <= start)
                continue;
            if (!fits(chopBlanks(QStringView(paragraph).mid(start, breaks[b] - start)), width))
                break;
            end = breaks[b];
        }
        if (end < 0) {
            // A word wider than the box: as much of it as fits, the rest
            // goes on with the next line (at least one character a line).
            const qsizetype wordEnd = b < breaks.size() ? breaks[b] : n;
            const QStringView word = chopBlanks(QStringView(paragraph).mid(start, wordEnd - start));
            qsizetype k = fittingLength(word, width);
            if (k == 0)
                k = word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1;
            end = start + k;
        }
        lines << chopBlanks(QStringView(paragraph).mid(start, end - start)).toString();
        start = end;
    }
}

QString ReportTextMetrics::fit(const QString& text, double width, bool wrap, int maxLines) const
{
    if (text.isEmpty())
        return text;
    if (!wrap) {
        const bool plain = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
                           && !text.contains(QLatin1Char('\t'));
        return cut(plain ? text : normalized(text, QLatin1Char(' ')), width);
    }
    // Lines are broken by the very measure the boxes are checked and painted
    // with: what does not fit one line begins the next, so no character is
    // lost but those past the last line a box may hold.
    const QString s = normalized(text, QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : s.split(QLatin1Char('\n'))) {
        wrapParagraph(paragraph, qMax(0.0, width), lines, maxLines);
        if (maxLines > 0 && lines.size() >= maxLines)
            break;
    }
    return lines.join(QLatin1Char('\n'));
}
