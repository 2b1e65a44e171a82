#pragma once
#include "data/Dataset.h"

#include <QList>
#include <QString>

#include <functional>

// The search bar of a tab that lists one table: a live search on the loaded
// rows by a chosen field, the count of the rows shown and the sort by a
// clicked column title. It works on the dataset's rows in memory and never
// reaches the server; it touches no widget, so the tab gives it the text and
// the choice and shows what it counts.
//
// The search owns the dataset's client-side filter.
class DatasetSearch {
public:
    // How the typed text is compared with a value. Every comparison is
    // case-sensitive and every typed character is literal.
    enum class Match {
        UpperOrLower,   // prefix, the text in upper case or in lower case
        Upper,          // prefix, upper case
        Lower,          // prefix, lower case
        AsTyped,        // prefix, as typed
        ContainsUpper,  // anywhere in the value, upper case
    };

    struct Field {
        QString caption;                  // as the tab's field list offers it
        QString column;
        Match typing;                     // the text while it is typed
        Match chosen = Match::AsTyped;    // the text already there when the field is chosen
    };

    // `showCount` receives every count (the tab's counter label).
    DatasetSearch(Dataset& dataset, QList<Field> fields, std::function<void(int)> showCount = {});

    const QList<Field>& fields() const { return m_fields; }
    // The chosen field, -1 while none has been chosen.
    int chosenField() const { return m_chosen; }
    // Chooses a field without applying anything (the choice a tab starts with).
    void setChosenField(int field);

    // A field chosen from the list: `text` applies to it by its `chosen` rule.
    void choose(int field, const QString& text);
    // A key released in the search text: `text` applies to the chosen field
    // by its `typing` rule. While no field has been chosen the filter stays
    // as it was and only its switch follows the text.
    //
    // Both end the same way: the filter is on while the text is not empty;
    // an empty text switches it off and makes the first row current. Then
    // the rows are counted.
    void type(const QString& text);
    // The search reset: the filter off, the rows counted.
    void clear();
    // Forgets the filter and the sort (the end of a session).
    void reset();

    // The number of rows shown, reported to `showCount`; the first shown row
    // becomes current again.
    int count();

    // A click on a column title: the rows are sorted ascending by `field` when
    // the dataset shows at least one row; nothing is queried. The order stays
    // until another title is clicked. False when
    // nothing was sorted.
    bool sortBy(const QString& field);

    // The test a row must pass for `text` in the field at `fieldIndex`. A row
    // whose value is NULL never passes.
    static Dataset::Predicate predicate(int fieldIndex, Match match, const QString& text);

private:
    void apply(const QString& text, const Match* match);

    Dataset& m_ds;
    QList<Field> m_fields;
    std::function<void(int)> m_showCount;
    int m_chosen = -1;
};
