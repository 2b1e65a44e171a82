#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>
#include <limits>

class QPaintDevice;

// The advances of a font's characters (Latin, Latin-1 and Latin Extended),
// each measured once: the width of a text laid side by side, without
// shaping. Shaping (kerning, ligatures) only narrows a Latin text, so the sum
// bounds its true width from above; callers measure exactly only where the
// bound does not settle the question.
class CharAdvances {
public:
    explicit CharAdvances(const QFont& font, QPaintDevice* device = nullptr)
        : m_metrics(device ? QFontMetricsF(font, device) : QFontMetricsF(font))
    {
        m_advance.fill(-1);
    }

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
            double& a = m_advance[u];
            if (a < 0)
                a = m_metrics.horizontalAdvance(c);
            total += a;
            if (total > limit)
                break;
        }
        return total;
    }

private:
    QFontMetricsF m_metrics;
    mutable std::array<double, 0x250> m_advance;
};
