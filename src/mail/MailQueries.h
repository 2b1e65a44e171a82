#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

class Tdm;

// The statements of the e-mail archive (table MSG). Nothing here touches a
// widget or the server; MailStore runs the writes.
namespace MailQueries {

// The archive's list: every column but the attachment (ALLEGATO), which
// stays on the server until something needs it (a deferred field of the
// dataset, declared by the data module).
inline const QString kMsgList = QStringLiteral("SELECT ID, DATA, OGG, MSG, FILENAME, EMAIL FROM MSG");

// "Tutti": every message, oldest first.
QString allByDateSql();
// One day: the messages sent from the day's midnight (included) to the
// next day's (excluded), the two days bound as parameters.
QString daySql();
QVariantList dayParams(const QDate& day);

// The head of "... WHERE ID IN (k1,k2,...)": the messages deleted.
inline const QString kDeleteSql = QStringLiteral("DELETE FROM MSG WHERE ID IN");

// Gives the archive's dataset the statement it loads at first (kMsgList).
void setDefaultStatements(Tdm& module);

} // namespace MailQueries
