#pragma once
#include <QString>

class Tdm;

// The statements of the poll tables: the lists the poll datasets load and
// the writes of the poll commands (run by PollStore). Nothing here touches
// a widget or the server.
namespace PollQueries {

// -- polls and answers ----------------------------------------------------------
inline const QString kPollsSql = QStringLiteral("SELECT * FROM POLL ORDER BY TIT");
inline const QString kAnswersOfPollSql =
    QStringLiteral("SELECT * FROM POLLRIS WHERE ID_POLL = ? ORDER BY NUM");   // bound: the poll's ID
inline const QString kNoAnswersSql =
    QStringLiteral("SELECT * FROM POLLRIS WHERE ID_POLL IS NULL ORDER BY NUM");   // the answers of no poll: none

// Whether a poll is there (bound: its ID); the same row locked until the
// transaction ends.
inline const QString kPollExistsSql = QStringLiteral("SELECT 1 FROM POLL WHERE ID = ?");
inline const QString kLockPollSql = QStringLiteral("SELECT ID FROM POLL WHERE ID = ? WITH LOCK");

// -- voters and archive log ---------------------------------------------------------
inline const QString kVotersSql = QStringLiteral("SELECT * FROM POLLUSER ORDER BY DATA DESC");
inline const QString kLogSql = QStringLiteral("SELECT * FROM POLLLOG ORDER BY DATA DESC");
// Every row of a log table (POLLUSER, POLLLOG), by poll, name and date.
QString logRowsSql(const QString& table);
// The rows of one poll (bound: the poll's ID), in the same order.
QString logRowsOfPollSql(const QString& table);

// -- votes ------------------------------------------------------------------------------
// Every vote, the votes of one poll (its ID bound) and those of the polls
// of one aggregation number (the number bound). All are ordered by poll,
// voter and answer, so that "the first loaded vote" of a voter is the same
// at every load.
inline const QString kAllVotesSql = QStringLiteral("SELECT * FROM POLLVOTI ORDER BY ID_POLL, ID_ISC, ID_RIS");
inline const QString kVotesOfPollSql =
    QStringLiteral("SELECT * FROM POLLVOTI WHERE ID_POLL = ? ORDER BY ID_POLL, ID_ISC, ID_RIS");
inline const QString kVotesOfGroupSql =
    QStringLiteral("SELECT * FROM POLLVOTI WHERE ID_POLL IN (SELECT ID FROM POLL WHERE ID_AGG = ?) "
                   "ORDER BY ID_POLL, ID_ISC, ID_RIS");
// The statement before any loader ran: by voter, poll and answer.
inline const QString kDefaultVotesSql = QStringLiteral("SELECT * FROM POLLVOTI ORDER BY ID_ISC, ID_POLL, ID_RIS");

// -- writes ---------------------------------------------------------------------------------
// Heads of "... WHERE ID in (k1,k2,...)" over the keys of the polls.
inline const QString kSetDatesSql = QStringLiteral("UPDATE POLL SET DATASTART=?, DATAEND=? WHERE ID in");
inline const QString kSetGroupSql = QStringLiteral("UPDATE POLL SET ID_AGG=? WHERE ID in");
inline const QString kClearGroupSql = QStringLiteral("UPDATE POLL SET ID_AGG=NULL WHERE ID in");
// A flag column of the polls (PUB, VIS) set to "SI" or "NO".
QString setFlagSql(const QString& field, bool on);
// The rows of a log table with one poll (bound) and the keys listed after.
QString deleteLogRowsSql(const QString& table, const QString& keyColumn);
// The tables whose rows belong to a poll, and the delete of one poll's rows
// (bound: the poll's ID).
inline const char* const kPollTables[] = {"POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI"};
QString deleteRowsOfPollSql(const char* table);

// Gives the poll datasets the statements they load at first: every poll,
// the answers of none, every voter, every log row, every vote by voter.
void setDefaultStatements(Tdm& module);

} // namespace PollQueries
