/*
 * Measures text widths for one font through three caches: one table per font key kept by onScreen,
 * per-pair kerning corrections that kernedSum adds to the plain sum, and exactWidth's store of
 * fully shaped widths.
 */
#include "ui/CharAdvances.h"

#include <QHash>
#include <QString>

#include <cmath>
#include <memory>

const CharAdvances& CharAdvances::onScreen(const QFont& font)
{
    static QHash<QString, std::shared_ptr<CharAdvances>> tables;
    std::shared_ptr<CharAdvances>& t = tables[font.key()];
    if (!t)
        t = std::make_shared<CharAdvances>(font);
    return *t;
}

double CharAdvances::kernedSum(QStringView text) const
{
    const double plain = sum(text);
    if (plain < 0 || text.size() < 2)
        return plain;
    // The 256 x 256 pair table is allocated on the first kerned measurement of a text of two or
    // more characters, so a table never asked for kerning costs nothing.
    if (m_kerning.empty())
        m_kerning.assign(256 * 256, std::numeric_limits<float>::quiet_NaN());
    double kerning = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t a = text[i - 1].unicode(), b = text[i].unicode();
        if (a > 0xff || b > 0xff)
            continue;
        float& k = m_kerning[std::size_t(a) * 256 + b];
        if (std::isnan(k)) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            // The pair's kerning is its shaped width less both single advances, e.g. a shaped pair
            // of 11.5 with advances of 6 and 6 stores -0.5.
            k = float(m_metrics.horizontalAdvance(QString(pair, 2)) - advance(a) - advance(b));
        }
        kerning += k;
    }
    return plain + kerning;
}

int CharAdvances::exactWidth(QStringView text) const
{
    const QString key = text.toString();
    if (const auto found = m_exact.constFind(key); found != m_exact.constEnd())
        return *found;
    if (m_exact.size() >= 8192)
        m_exact.clear();
    const int width = m_exactMetrics.horizontalAdvance(key);
    m_exact.insert(key, width);
    return width;
}
