#pragma once
#include "reports/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// Measures the texts of one style in millimetres and fits them into their
// boxes, as the paper back-ends then paint them: one line cut where the box
// ends, or, where the template lets the text wrap, lines broken at word
// boundaries (inside a word where one word is wider than the box, the rest of
// the word beginning the next line), each no wider than the box by this same
// measure. Measured at a fine resolution, so the result does not
// depend on the screen.
class ReportTextMetrics {
public:
    explicit ReportTextMetrics(const ReportTextStyle& style);

    // The font a style paints with (its installed stand-in family).
    static QFont font(const ReportTextStyle& style);

    double width(const QString& line) const; // mm
    double lineHeight() const;               // mm

    // The text as it shows in a box `width` mm wide: line breaks and tabs of
    // a one-line text become blanks; lines are joined by '\n'. `maxLines`
    // limits a wrapped text (0: as many as it needs).
    QString fit(const QString& text, double width, bool wrap, int maxLines = 0) const;

private:
    // mm, from the cache for the first 256 characters.
    double advance(QChar c) const;
    bool fits(QStringView line, double width) const;
    // The sum of the advances of the characters of `line` (mm), stopping at
    // the shortest start whose sum exceeds `limit`: its length goes to
    // `beyond`, -1 when there is none.
    double advances(QStringView line, double limit, qsizetype* beyond) const;
    // How many characters of the start of `text` fit `width` (a character
    // pair is never split).
    qsizetype fittingLength(QStringView text, double width) const;
    QString cut(const QString& line, double width) const;
    // Appends the lines of one paragraph (no line breaks in it).
    void wrapParagraph(const QString& paragraph, double width, QStringList& lines, int maxLines) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable std::array<double, 256> m_advance; // mm, of the first 256 characters; < 0 not known yet
};
