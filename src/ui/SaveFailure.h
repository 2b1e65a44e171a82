#pragma once
#include <QString>
#include <QStringList>

class Dataset;
class DbError;

// What the window does with a write the server or another workstation
// refused, whatever tab the row was saved from: the question about fields
// changed at another workstation, and the focus on the fields a refusal
// names. Guard::run calls it for every handler.
namespace SaveFailure {

enum class Choice { Overwrite, Reload, KeepEditing };

// The field's caption on screen (the label that names its widget, else the
// title of its grid column), else the column's name.
QString caption(const Dataset& dataset, const QString& field);

// The question for a save conflict: each field changed at both
// workstations, with the value stored now and the value typed here.
QString conflictQuestion(const DbError& conflict);

// Asks what to do about a save conflict and prepares it: "Sovrascrivi"
// takes the stored values as the row's loaded ones (the caller then saves
// again); "Ricarica" drops what was typed and reads the rows again;
// "Annulla" leaves the row in edit as typed. Throws what a reload throws.
Choice settle(const DbError& conflict);

// Puts the focus on the first of the fields the refusal names that has a
// widget on screen (a bound editor, else the column of a grid over the
// dataset); false when it names none or none is there.
bool focusFaulty(const DbError& error);

} // namespace SaveFailure
