#pragma once
#include "data/Dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlQuery;

// Reads the result of a dataset's list statement into the rows the dataset
// keeps: the fields the result declares, then the dataset's own calculated
// and deferred ones, and every row's values as the store holds them.
//
// - CHAR(n) text is right-trimmed; text BLOBs become text; a NULL is a null
//   of its field's type.
// - Text values that repeat (codes, towns, schools, names) share one copy; a
//   column whose values turn out to be mostly distinct stops being pooled.
// - A row that comes back exactly as the previous load had it is shared with
//   that load instead of being built again, so that a reload costs little
//   more memory than the rows that changed.
class DatasetLoader {
public:
    using Row = Dataset::Row;

    // `query` has run; `added` are the fields the dataset adds after the
    // statement's columns (NULL in every loaded row).
    DatasetLoader(QSqlQuery& query, const std::vector<FieldDef>& added);

    // Rows of the previous load (`fields`, `rows`) that come back unchanged
    // are shared. Only a dataset keyed by one integer field, whose stored
    // fields are the same as before, shares rows.
    void reuse(const std::vector<FieldDef>& fields, const std::vector<Row>& rows, const QStringList& keyNames);

    // Reads every row; throws DbError when the server fails halfway.
    void run();

    std::vector<FieldDef> takeFields() { return std::move(m_fields); }
    std::vector<Row> takeRows() { return std::move(m_rows); }

    // A text BLOB as the driver hands it over (bytes in the connection's
    // UTF8, or already text).
    static QVariant blobText(const QVariant& v);
    // `s` without its trailing blanks (a CHAR column's padding).
    static QString rightTrimmed(const QString& s);

private:
    enum class Kind { Plain, Text, Char, Blob };
    struct Column {
        Kind kind = Kind::Plain;
        bool pooling = true;
        int seen = 0;
        QHash<QString, QString> pool;   // as fetched -> as stored
    };

    void describe(const std::vector<FieldDef>& added);
    bool sameAsStored(const Row& old) const;
    Row readRow();
    QVariant pooled(Column& c, const QString& text);

    QSqlQuery& m_query;
    std::vector<FieldDef> m_fields;
    int m_stored = 0;                 // the fields the statement gives
    std::vector<Column> m_columns;    // one per stored field
    std::vector<Row> m_rows;

    const std::vector<Row>* m_previous = nullptr;
    int m_keyColumn = -1;
    QHash<qint64, int> m_previousRow;   // key -> index into *m_previous
};
