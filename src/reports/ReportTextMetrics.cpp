#include "reports/ReportTextMetrics.h"

#include <QImage>
#include <QTextLayout>
#include <QTextOption>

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

double toMm(double dots)
{
    return dots / kDpi * 25.4;
}

double toDots(double mm)
{
    return mm / 25.4 * kDpi;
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

bool ReportTextMetrics::surelyFits(const QString& line, double width) const
{
    double sum = 0;
    for (const QChar c : line) {
        if (c.unicode() >= m_advance.size())
            return false;
        double& advance = m_advance[c.unicode()];
        if (advance < 0)
            advance = toMm(m_metrics.horizontalAdvance(c));
        sum += advance;
    }
    // Kerning may widen a line a little beyond the sum of its characters.
    return sum <= width * 0.95;
}

QString ReportTextMetrics::cut(const QString& line, double width) const
{
    if (line.isEmpty() || surelyFits(line, width) || this->width(line) <= width)
        return line;
    // The longest start that fits (a character pair is never split).
    qsizetype lo = 0, hi = line.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (this->width(line.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && line.at(lo - 1).isHighSurrogate())
        --lo;
    return line.left(lo);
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

    const QString s = normalized(text, QChar::LineSeparator);
    QTextLayout layout(s, m_font, &measuringDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(toDots(qMax(0.0, width)));
        QString piece = s.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        lines << cut(piece, width);
        if (maxLines > 0 && lines.size() >= maxLines)
            break;
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}
