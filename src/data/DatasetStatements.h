#pragma once
#include "data/Dataset.h"
#include "data/Errors.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

// One statement with the values bound to its placeholders, in order.
struct BoundStatement {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// A column and a value for it.
struct ColumnValue {
    QString column;
    QVariant value;
};

// The statements that write one change of a dataset's row to its update
// table, and the user's words for the server's refusal of one. It builds text
// and values only: it needs no connection and runs nothing.
//
// Every value is bound; every name is quoted. An INSERT names the stored
// fields that hold a value. An UPDATE sets the stored fields the change
// touched, keyed by the row's key as it was loaded and by the loaded values
// of the fields the user changed (so a row changed at another workstation
// on one of those fields is left alone, and changes of other fields merge);
// a DELETE is keyed by the key alone. Calculated and deferred fields are
// never written.
class DatasetStatements {
public:
    using Row = Dataset::Row;
    using ChangeKind = Dataset::ChangeKind;

    // `fields` and `keys` (indexes into `fields`) are read, not copied: they
    // must outlive the builder.
    DatasetStatements(const QString& table, const std::vector<FieldDef>& fields, const QList<int>& keys);

    BoundStatement insert(const Row& values) const;
    // Empty when the change touches no stored field. `guarded` are the
    // fields whose loaded values go into the WHERE (empty: those changed).
    BoundStatement update(const Row& original, const Row& values, const QList<bool>& changed,
                          const QList<bool>& guarded = {}) const;
    BoundStatement remove(const Row& original) const;
    // The statement of one change of `kind` (values and changed are not read
    // for a delete, nor original for an insert).
    BoundStatement change(ChangeKind kind, const Row& original, const Row& values, const QList<bool>& changed,
                          const QList<bool>& guarded = {}) const;

    // UPDATE `table` SET `set` WHERE every `key` column = its value and every
    // `unchanged` column still holds its value (NULL-safe). A value that is
    // not there binds as a typed NULL.
    static BoundStatement guardedUpdate(const QString& table, const QList<ColumnValue>& set,
                                        const QList<ColumnValue>& key, const QList<ColumnValue>& unchanged);

    // The server's refusal of a change told in the user's words: which field
    // holds a value too long and its limit, which field must be unique. The
    // server's reason stays underneath, without the values of a refused key
    // (a password may be among them). Any other error comes back as it is.
    DbError explained(const DbError& error, ChangeKind kind, const Row& values, const QList<bool>& changed) const;

private:
    QString whereKey(const Row& original, QVariantList& params) const;
    DbError tooLong(const DbError& error, const QString& reason, ChangeKind kind, const Row& values,
                    const QList<bool>& changed) const;
    DbError duplicate(const DbError& error, const QString& reason) const;

    QString m_table;
    const std::vector<FieldDef>& m_fields;
    const QList<int>& m_keys;
};
