#pragma once
#include <QString>
#include <QVariantList>

// The member list of tab 1 as another area acts on it: the import of tab 8
// loads the standard list again and counts it.
class MemberList {
public:
    virtual ~MemberList() = default;
    // Loads the member list with `sql`. When the load fails, nothing the user
    // sees changes (rows, statement, filter) and the error is rethrown. With
    // `filterOff` the client-side filter is switched off for the new rows.
    virtual void openMembers(const QString& sql, const QVariantList& params = {}, bool filterOff = true) = 0;
    // The member counter: the number of shown members, the cursor on the
    // first shown member.
    virtual void ContaIscritti() = 0;
};
