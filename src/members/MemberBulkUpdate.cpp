/*
 * Gathers a bulk routine's conditional ISC updates under one transaction, which opens at
 * construction on the Tdm::kConn connection. write asks the module to update a row only while the
 * given columns still hold their loaded values, and records a readable name for each row it did
 * not write. finish commits, reloads the member dataset and warns with the text built by
 * skippedText when any row was skipped.
 */
#include "members/MemberBulkUpdate.h"

#include "data/Dataset.h"
#include "ui/MessageService.h"

namespace {
// Names beyond this many are only counted.
constexpr int kNamesShown = 20;
}

MemberBulkUpdate::MemberBulkUpdate(Tdm& module, Dataset& members)
    : m_dm(module), m_isc(members), m_tx(QString::fromLatin1(Tdm::kConn))
{
}

bool MemberBulkUpdate::write(int shownRow, const QList<Tdm::ColumnValue>& set,
                             const QList<Tdm::ColumnValue>& unchanged)
{
    // The row is found by the ID read from the shown row; the other columns in unchanged act as
    // the condition of the write.
    if (m_dm.updateIfUnchanged(QStringLiteral("ISC"), QStringLiteral("ID"), m_isc.valueAt(shownRow, QStringLiteral("ID")),
                               set, unchanged))
        return true;
    const QString name = (m_isc.valueAt(shownRow, QStringLiteral("COGN")).toString() + QLatin1Char(' ')
                          + m_isc.valueAt(shownRow, QStringLiteral("NOME")).toString())
                             .trimmed();
    // A member whose surname and name are both empty is listed as "- (ID 42)".
    m_skipped << QStringLiteral("%1 (ID %2)")
                     .arg(name.isEmpty() ? QStringLiteral("-") : name,
                          m_isc.valueAt(shownRow, QStringLiteral("ID")).toString());
    return false;
}

void MemberBulkUpdate::finish(const QString& title)
{
    // Commit comes before refresh, so the reload reads back the rows just written.
    m_tx.commit();
    m_isc.refresh();
    if (!m_skipped.isEmpty())
        Msg::box(skippedText(m_skipped), title, MsgFlags::Warning);
}

QString MemberBulkUpdate::skippedText(const QStringList& names)
{
    const int n = int(names.size());
    QString text = n == 1 ? QStringLiteral("1 iscritto non è stato aggiornato perché nel frattempo è stato modificato o "
                                           "eliminato da un'altra postazione:")
                          : QStringLiteral("%1 iscritti non sono stati aggiornati perché nel frattempo sono stati "
                                           "modificati o eliminati da un'altra postazione:")
                                .arg(n);
    // With 25 names, the first 20 are listed and one closing line says "... e altri 5.".
    for (int i = 0; i < n && i < kNamesShown; ++i)
        text += QStringLiteral("\n\r") + names[i];
    if (n > kNamesShown)
        text += QStringLiteral("\n\r... e altri %1.").arg(n - kNamesShown);
    text += QStringLiteral("\n\rL'elenco è stato ricaricato: ripetere il comando per aggiornarli.");
    return text;
}
