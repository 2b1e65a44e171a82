/*
 * Builds and shows the warning about selected rows that were deleted elsewhere. rowName scans
 * every loaded row of a Dataset for the first whose fields equal the given values, compared
 * through sameValue, and joins its name fields. text composes the Italian message from names
 * gathered that way, naming at most kNamedRows, and report shows it as a warning box only when the
 * text is not empty.
 */
#include "ui/MissingRows.h"

#include "data/Dataset.h"
#include "ui/MessageService.h"

namespace MissingRows {

namespace {

// e.g. with 25 missing names, 20 are listed and "... e altre 5." follows.
constexpr int kNamedRows = 20;

// Two nulls match and a null never matches a value. When both values convert to integers they
// compare as numbers, so "7" equals 7; otherwise they compare as trimmed text.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool na = false, nb = false;
    const qlonglong la = a.toLongLong(&na);
    const qlonglong lb = b.toLongLong(&nb);
    if (na && nb)
        return la == lb;
    return a.toString().trimmed() == b.toString().trimmed();
}

} // namespace

QString rowName(const Dataset& d, const QList<std::pair<QString, QVariant>>& match, const QStringList& nameFields)
{
    QList<std::pair<int, QVariant>> wanted;
    for (const auto& [field, value] : match) {
        const int f = d.fieldIndex(field);
        // A field the dataset lacks means no row can match, so the name is empty.
        if (f < 0)
            return {};
        wanted.append({f, value});
    }
    // The first matching row wins. Blank name parts are skipped so the join has no double spaces;
    // a match whose name fields are all blank also gives an empty text.
    for (int r = 0; r < d.totalCount(); ++r) {
        const Dataset::Row& row = d.storeRow(r);
        bool found = true;
        for (const auto& [f, value] : wanted)
            found = found && sameValue(row.value(f), value);
        if (!found)
            continue;
        QStringList parts;
        for (const QString& field : nameFields) {
            const int f = d.fieldIndex(field);
            const QString t = f < 0 ? QString() : row.value(f).toString().trimmed();
            if (!t.isEmpty())
                parts << t;
        }
        return parts.join(QLatin1Char(' '));
    }
    return {};
}

QString text(int selected, const QStringList& names, Action action)
{
    const int n = int(names.size());
    if (n == 0)
        return {};
    const bool one = n == 1;
    QString head;
    // A selection of 0 or 1 uses the singular head; 3 missing of 10 selected gives "3 delle 10
    // righe selezionate".
    if (selected <= 1)
        head = QStringLiteral("La riga selezionata");
    else
        head = QStringLiteral("%1 delle %2 righe selezionate").arg(n).arg(selected);
    if (action == Action::Deleted)
        head += one ? QStringLiteral(" era già stata eliminata da un'altra postazione:")
                    : QStringLiteral(" erano già state eliminate da un'altra postazione:");
    else if (action == Action::Refused)
        head += (one ? QStringLiteral(" non c'era più (eliminata da un'altra postazione):")
                     : QStringLiteral(" non c'erano più (eliminate da un'altra postazione):")) +
                QStringLiteral(" nessuna delle righe selezionate è stata modificata.");
    else
        head += one ? QStringLiteral(" non c'era più (eliminata da un'altra postazione) e non è stata modificata:")
                    : QStringLiteral(" non c'erano più (eliminate da un'altra postazione) e non sono state modificate:");
    QStringList lines{head};
    for (int i = 0; i < std::min(n, kNamedRows); ++i)
        lines << QStringLiteral("- ") + names[i];
    if (n > kNamedRows)
        lines << QStringLiteral("... e altre %1.").arg(n - kNamedRows);
    lines << QStringLiteral("L'elenco è stato ricaricato.");
    return lines.join(QStringLiteral("\n\r"));
}

void report(int selected, const QStringList& names, Action action, const QString& title)
{
    const QString t = text(selected, names, action);
    if (!t.isEmpty())
        Msg::box(t, title, MsgFlags::Warning);
}

} // namespace MissingRows
