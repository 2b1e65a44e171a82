#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class Dataset;

// What a command on the selected rows tells when some of them were no longer
// on the server (deleted at another workstation since the list was loaded):
// how many and which, in one warning, before the list is read again.
namespace MissingRows {

enum class Action {
    Changed,   // the command writes values into the rows that are there
    Refused,   // the command writes all the rows or none: none was written
    Deleted,   // the command deletes the rows
};

// The loaded row of `d` (shown or not) whose fields hold the values of
// `match`, named by its `nameFields` joined by spaces; an empty text when no
// loaded row matches.
QString rowName(const Dataset& d, const QList<std::pair<QString, QVariant>>& match, const QStringList& nameFields);

// The warning's text for `names` missing out of `selected` rows; empty when
// none is missing. A long list names the first rows and counts the rest.
QString text(int selected, const QStringList& names, Action action);

// Shows the warning under `title`; nothing when no row is missing.
void report(int selected, const QStringList& names, Action action, const QString& title);

} // namespace MissingRows
