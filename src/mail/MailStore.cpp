/*
 * Deletes archived messages by key, passing the shared delete statement's head and the keys to the
 * data module.
 */
#include "mail/MailStore.h"

#include "data/Tdm.h"
#include "mail/MailQueries.h"

int MailStore::deleteMessages(const QVariantList& ids)
{
    // Returns the data module's count of rows deleted.
    return m_dm.execForKeys(MailQueries::kDeleteSql, ids);
}
