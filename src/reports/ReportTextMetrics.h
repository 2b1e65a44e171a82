#pragma once
#include "reports/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>

// Measures the texts of one style in millimetres and fits them into their
// boxes, as the paper back-ends then paint them: one line cut where the box
// ends, or, where the template lets the text wrap, lines broken at word
// boundaries (inside a word where one word is wider than the box), each no
// wider than the box. Measured at a fine resolution, so the result does not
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
    QString cut(const QString& line, double width) const;
    // True when the line fits for certain, from the advances of its
    // characters (cheaper than measuring it: most texts fit their boxes).
    bool surelyFits(const QString& line, double width) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    mutable std::array<double, 256> m_advance; // mm, of the first 256 characters; < 0 not known yet
};
