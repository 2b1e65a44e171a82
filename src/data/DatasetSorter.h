#pragma once
#include "data/Dataset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

// The order of a dataset's shown rows, worked out on the loaded rows alone.
//
// Rows are ordered by one or more fields, each ascending: no value first,
// numbers, dates and times by value, text without regard to case or accents
// ("Àlberti" with the A's, "rossi" with "ROSSI"). Rows that compare equal
// keep the order they had.
class DatasetSorter {
public:
    // Orders `view` (indexes into `rows`) by the fields at `columns`.
    static void sort(std::vector<int>& view, const RowStore& rows, const QList<int>& columns);

    // Compares two values of one field, as a search for a value does: NULL
    // first, numbers, dates and times by value, anything else as text
    // without regard to case. Negative, zero or positive.
    static int compare(const QVariant& a, const QVariant& b);

    // The text a sort compares: upper case, accents dropped.
    static QString sortKey(const QString& s);
};
