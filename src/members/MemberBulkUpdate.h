#pragma once

#include "data/Tdm.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// The writes of a routine that walks the shown members and changes each
// from its loaded values (the postcode fix, "Aa", the "Tutti" derivations).
// Every member is written only while it still holds the values its change
// was computed from; a member changed or deleted meanwhile at another
// workstation is skipped, counted and named in the closing message. All the
// writes form one transaction: a failure writes nothing. When the writes are
// committed the member list is loaded again, so that it shows what the
// server holds. Each routine states the date of change (MODDATA2) in `set`
// for the members it saves, and not for those it only posts on its way
// (Tdm.h, bulk writes).
class MemberBulkUpdate {
public:
    MemberBulkUpdate(Tdm& module, Dataset& members);
    MemberBulkUpdate(const MemberBulkUpdate&) = delete;
    MemberBulkUpdate& operator=(const MemberBulkUpdate&) = delete;

    // Writes `set` into the shown member `shownRow` while `unchanged` still
    // holds; false when the member was skipped.
    bool write(int shownRow, const QList<Tdm::ColumnValue>& set, const QList<Tdm::ColumnValue>& unchanged);

    // Commits, reloads the member list (the current member stays current),
    // then names the skipped members, if any, in a warning under `title`.
    void finish(const QString& title);

    int skipped() const { return int(m_skipped.size()); }

    // The closing message for the members skipped (their names as listed).
    static QString skippedText(const QStringList& names);

private:
    Tdm& m_dm;
    Dataset& m_isc;
    Transaction m_tx;
    QStringList m_skipped;
};
