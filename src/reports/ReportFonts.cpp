#include "reports/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

bool installed(const QString& family)
{
    // The list is read once, on first use, and kept for the process, so fonts installed later are
    // not seen.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

QString ReportFonts::installedFamily(const QString& family)
{
    static const QHash<QString, QStringList> standIns{
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {QStringLiteral("helvetica"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {QStringLiteral("times new roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
        {QStringLiteral("times"), {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
        {QStringLiteral("courier new"), {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
        {QStringLiteral("courier"), {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
    };
    if (installed(family))
        return family;
    // A family missing from the table yields an empty list, so the loop is skipped.
    for (const QString& candidate : standIns.value(family.toLower()))
        if (installed(candidate))
            return candidate;
    return family;
}
