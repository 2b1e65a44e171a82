#pragma once
#include "data/Errors.h"
#include "data/RowStore.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class DatasetRules;

struct FieldDef {
    QString name;
    QMetaType type;
    bool isChar = false;      // CHAR(n): right-trimmed as it is loaded
    bool calculated = false;  // filled by the table's rules (calcFields), never written
    int length = 0;           // declared length in characters (text columns)
    bool deferred = false;    // left out of the list statement: read by key when needed
};

// One table's rows, loaded whole from a literal SELECT and kept in memory.
//
// Searches, filters, sorts and counts work on these rows and never reach the
// server. The dataset has a current row, the usual browse / edit / insert
// states and one set of rules of the owning table (DatasetRules), run at each
// of those steps. A post writes at once, unless cached updates are on: then
// the change is held until applyUpdates() runs it inside the caller's
// transaction.
//
// Which writes to many rows go through a dataset, and which run as keyed
// statements beside it, is decided in one place: Tdm.h, "bulk writes".
//
// Rows are addressed two ways: "store rows" are indexes into everything that
// was loaded; "shown rows" (0 .. recordCount()-1) are the rows that pass the
// filter, in the current order. Everything public speaks of shown rows unless
// its name says otherwise.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class ChangeKind { Insert, Update, Delete };
    using Row = QList<QVariant>;
    // A stored row as filters read it (value(), at(), isNull(), text()).
    using RowRef = RowStore::Ref;

    // What the rules may read and write on the row being applied.
    class ApplyContext {
    public:
        ChangeKind kind() const { return m_kind; }
        QVariant value(const QString& field) const;
        void setValue(const QString& field, const QVariant& value);

    private:
        friend class Dataset;
        ApplyContext(Dataset& ds, ChangeKind kind, Row& row, QList<bool>& changed)
            : m_ds(ds), m_kind(kind), m_row(row), m_changed(changed) {}
        Dataset& m_ds;
        ChangeKind m_kind;
        Row& m_row;
        QList<bool>& m_changed;
    };

    using Predicate = std::function<bool(const RowRef&)>;

    explicit Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return m_name; }

    // -- connection and statements ---------------------------------------
    void setConnectionName(const QString& connectionName) { m_connection = connectionName; }
    const QString& connectionName() const { return m_connection; }
    void setSql(const QString& sql, const QVariantList& params = {});
    const QString& sql() const { return m_sql; }
    const QVariantList& params() const { return m_params; }
    // Where posts are written: the table and its key columns. Without it the
    // dataset is read-only.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    const QString& updateTable() const { return m_table; }
    const QStringList& keyFields() const { return m_keyNames; }
    void addCalculatedField(const QString& name, QMetaType type = QMetaType::fromType<QString>());
    // A text column the list statements leave out because it is large and
    // seldom needed (an attachment): the field is there, NULL in every loaded
    // row and never written, and readDeferred() reads it when it is needed.
    void addDeferredField(const QString& name);

    void open();                 // runs the statement, loads every row, current = first shown
    void open(const QString& sql, const QVariantList& params = {}) { setSql(sql, params); open(); }
    void close();
    // Runs the last statement again; the current row stays on the same key
    // where that row still exists.
    void refresh();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // -- fields ------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& field(int index) const { return m_fields[index]; }
    int fieldIndex(const QString& name) const;   // -1 when the dataset has no such field
    int fieldIndexOrThrow(const QString& name) const;
    QStringList fieldNames() const;

    // -- rows shown and the current row ------------------------------------
    int recordCount() const { return int(m_view.size()); }
    int totalCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_current; }  // shown index, -1 when there is none
    bool bof() const { return m_current <= 0; }
    bool eof() const { return m_current < 0 || m_current >= recordCount() - 1; }
    void first();
    void last();
    bool next();
    bool prior();
    bool moveTo(int shownRow);

    QVariant value(const QString& field) const;
    QVariant value(int fieldIndex) const;
    QString text(const QString& field) const;   // NULL reads as ""
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);
    void setValue(int fieldIndex, const QVariant& value);
    void clearValue(const QString& field) { setValue(field, QVariant()); }

    // A shown row's value (the edit buffer for the row being edited).
    QVariant valueAt(int shownRow, int fieldIndex) const;
    QVariant valueAt(int shownRow, const QString& field) const;
    // A shown row's value as stored: for a deferred field it is read from the
    // update table by the row's key (NULL when the row is gone from the
    // server); for any other field it is valueAt(). Throws DbError.
    QVariant readDeferred(int shownRow, int fieldIndex) const;
    int storeRowOf(int shownRow) const { return m_view[shownRow]; }
    // A stored row as it was loaded or last posted (a copy), and one value
    // of it; neither sees the edit buffer.
    Row storeRow(int storeRow) const { return m_rows.row(storeRow); }
    QVariant storeValue(int storeRow, int fieldIndex) const { return m_rows.value(storeRow, fieldIndex); }
    // Every loaded row, column by column (searches and sorts read it).
    const RowStore& store() const { return m_rows; }

    // -- editing -------------------------------------------------------------
    void edit();
    void insert();   // a new row before the current one, in Insert state
    void post();
    void cancel();
    void remove();   // deletes the current row (writes at once unless cached)
    bool isModified() const;
    bool isFieldModified(const QString& field) const;

    // After a save refused because another workstation changed some of the
    // fields being saved (DbError::isSaveConflict): the values stored there
    // become the loaded values of the row, so that the next save writes what
    // was typed over them. A row in edit keeps what was typed.
    void takeStoredValues(const DbError& conflict);

    // Typed text that is not yet a value of its field (a date that does not
    // exist): the row stays in edit and cannot be posted until the field is
    // given a value or the edit is cancelled; post() refuses with `message`.
    void setInputError(const QString& field, const QString& message);
    QString inputError(const QString& field) const;
    bool hasInputErrors() const { return !m_inputErrors.isEmpty(); }

    // -- cached updates ------------------------------------------------------
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cached; }
    bool hasPendingUpdates() const { return !m_log.empty(); }
    // Writes the held changes on the dataset's connection, in whatever
    // transaction the caller has started; returns how many rows failed. The
    // first failure's error is kept in lastApplyError().
    int applyUpdates();
    const DbError* lastApplyError() const { return m_lastApplyError.get(); }
    void commitUpdates();       // the applied changes become the stored state
    // After a rollback: the held changes leave the store and the current
    // row is back in edit (or insert) with the values the user typed.
    void restorePendingToEdit();
    void cancelUpdates();       // held changes dropped, rows back as stored

    // -- filter, sort, bookmarks ---------------------------------------------
    void setFilter(Predicate predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setSortFields(const QStringList& fields);   // ascending; kept across reloads
    const QStringList& sortFields() const { return m_sortNames; }
    QVariant bookmark() const;                     // the current row's key
    bool gotoBookmark(const QVariant& bookmark);
    bool locate(const QString& field, const QVariant& value);  // among shown rows
    // The keys of the given shown rows (first key column).
    QVariantList keysOf(const QList<int>& shownRows) const;

    // -- display updates -------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // -- the owning table's rules ----------------------------------------------
    // Puts `rules` in place of the rules attached before (null: none); rules
    // attached to another dataset leave it first.
    void attachRules(DatasetRules* rules);
    // Takes `rules` off when they are the ones attached; otherwise nothing.
    void detachRules(DatasetRules* rules);
    DatasetRules* rules() const { return m_rules; }

    // Text shown for a value in grids, reports and mapped widgets.
    static QString displayText(const QVariant& v);

Q_SIGNALS:
    void reset();                  // rows, order or filter changed wholesale
    void rowChanged(int shownRow); // values of one row changed
    void currentChanged(int shownRow);
    void stateChanged(Dataset::State state);

private:
    struct Change {
        ChangeKind kind;
        int storeRow;          // -1 for a delete (the row has left the store)
        Row original;          // stored values before the change
        Row values;            // the values to write
        QList<bool> changed;   // which fields the change touches
        // Which fields the user changed (the rest of `changed` is filled in
        // by the rules as the change is written): their loaded values key
        // the UPDATE.
        QList<bool> guarded;
        int shownRow = -1;     // for putting a restored row back in place
    };

    void requireActive() const;
    void requireEditing() const;
    void load();
    void dropRows();   // the loaded rows go; fields and position stay
    void rebuildView();
    void reshow();   // the shown rows again, after a change of filter or order
    void notifyReset();
    void notifyRow(int shownRow);
    void setCurrent(int shownRow, bool force = false);
    void setState(State s);
    void runCalc(Row& row) const;
    QVariant normalised(int fieldIndex, const QVariant& v) const;
    bool rowPasses(int storeRow) const;
    void writeChange(const Change& c);      // executes one change on the server
    // Why an UPDATE touched no row: gone, or changed elsewhere on guarded fields.
    DbError untouched(const Change& c) const;
    void discardInsertedRow();
    QVariant keyOf(int storeRow) const;   // the key of a stored row
    QVariant keyOf(const Row& row) const; // the key of a row held apart (a change)

    QString m_name;
    QString m_connection;
    QString m_sql;
    QVariantList m_params;
    QString m_table;
    QStringList m_keyNames;
    QList<int> m_keys;
    std::vector<FieldDef> m_fields;
    std::vector<FieldDef> m_calcFields;   // declared before the first open

    RowStore m_rows;             // store
    std::vector<int> m_view;     // shown rows -> store rows
    int m_current = -1;
    State m_state = State::Inactive;

    Row m_buffer;                // the row being edited or inserted
    QList<bool> m_changed;
    QHash<int, QString> m_inputErrors;   // field -> why its typed text is refused
    int m_editStoreRow = -1;

    bool m_cached = false;
    std::vector<Change> m_log;
    std::unique_ptr<DbError> m_lastApplyError;

    Predicate m_filter;
    bool m_filtered = false;
    QStringList m_sortNames;

    int m_disabled = 0;
    bool m_resetPending = false;

    DatasetRules* m_rules = nullptr;
};
