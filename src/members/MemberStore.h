#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "data/Tdm.h"

// What the member commands ask the server and write past the member
// dataset: the hidden mark of many members at once and the counts the
// commands check before they act. A write on a list of keys runs in chunks
// of at most 1000 keys inside one transaction: all of it or none. Failures
// arrive as DbError (the server's reason) or AppError (a key that is not a
// number); the commands that call these check the user's role.
class MemberStore {
public:
    explicit MemberStore(Tdm& module) : m_dm(module) {}

    // Hides the members with these keys (NAS = 'N') or shows them again
    // (NAS = NULL); returns the rows the server changed and the keys of
    // members no longer there.
    Tdm::KeyedResult setHidden(const QVariantList& ids, bool hidden);

    // Members of the grade, not hidden, paying, with the role (TI, TD).
    int payingCount(const QString& grade, const QString& role);
    // Members, hidden ones too, with exactly this surname and name.
    int countNamed(const QString& surname, const QString& name);
    // Whether a member other than the one with `key` holds `value` in the
    // credential column ("USN", "PSW").
    bool credentialUsedByOther(const QString& column, const QString& value, const QVariant& key);

private:
    int count(const QString& sql, const QVariantList& params);
    Tdm& m_dm;
};
