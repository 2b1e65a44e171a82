#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <limits>
#include <vector>

class QPaintDevice;

// The advances of a font's characters (Latin, Latin-1 and Latin Extended),
// each measured once: the width of a text laid side by side, without
// shaping. Shaping (kerning, ligatures) only narrows a Latin text, so the sum
// bounds its true width from above; callers measure exactly only where the
// bound does not settle the question.
class CharAdvances {
public:
    explicit CharAdvances(const QFont& font, QPaintDevice* device = nullptr)
        : m_metrics(device ? QFontMetricsF(font, device) : QFontMetricsF(font)),
          m_exactMetrics(device ? QFontMetrics(font, device) : QFontMetrics(font))
    {
        m_advance.fill(-1);
    }

    // The table of a font on the screen, kept for the program's life (a
    // program shows a handful of fonts). Window thread only.
    static const CharAdvances& onScreen(const QFont& font);

    const QFontMetricsF& metrics() const { return m_metrics; }

    // The sum of the text's advances; -1 when it holds a character beyond
    // the table. The sum stops once it passes `limit`.
    double sum(QStringView text, double limit = std::numeric_limits<double>::infinity()) const
    {
        double total = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= m_advance.size())
                return -1;
            total += advance(u);
            if (total > limit)
                break;
        }
        return total;
    }

    // The sum with the kerning of each pair of Latin-1 characters added, as
    // shaping lays out a Latin text without ligatures: an estimate of the
    // true width (not a bound), close to a pixel. -1 as for sum().
    double kernedSum(QStringView text) const;

    // The text's width as QFontMetrics shapes it, each distinct text shaped
    // once (the last few thousand are kept): a column repeats its codes,
    // towns and schools.
    int exactWidth(QStringView text) const;

private:
    double advance(char16_t u) const
    {
        double& a = m_advance[u];
        if (a < 0)
            a = m_metrics.horizontalAdvance(QChar(u));
        return a;
    }

    QFontMetricsF m_metrics;
    mutable std::array<double, 0x250> m_advance;
    // Latin-1 pairs, 256 x 256, made on first use; NaN until measured.
    mutable std::vector<float> m_kerning;
    QFontMetrics m_exactMetrics;
    mutable QHash<QString, int> m_exact;
};
