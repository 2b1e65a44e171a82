/*
 * Holds the rows that one SQL statement returns and lets callers browse, edit, insert and delete
 * them. Rows live in a RowStore in load order. m_view lists the store indexes that are shown,
 * after filtering and sorting, and m_current is a position in that list. An edit works on a copy
 * of the row in m_buffer, and post either writes it to the update table at once or, with cached
 * updates on, logs it for applyUpdates, which is followed by commitUpdates, cancelUpdates or
 * restorePendingToEdit. Optional DatasetRules hooks run around each step and fill calculated
 * fields. Display signals are held back while disableControls calls are outstanding.
 */
#include "data/Dataset.h"
#include "data/DatasetLoader.h"
#include "data/DatasetRules.h"
#include "data/DatasetSorter.h"
#include "data/DatasetStatements.h"
#include "data/DbCall.h"
#include "data/Sql.h"
#include "data/ValueFormat.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------

QVariant Dataset::ApplyContext::value(const QString& field) const
{
    // Reads by name from the row handed to beforeApply, not from the current row, and throws
    // AppError for an unknown field.
    return m_row.value(m_ds.fieldIndexOrThrow(field));
}

// Normalises the value as Dataset::setValue does and marks the column changed, so the statement
// written next includes it. It runs no calculation and sends no signal.
void Dataset::ApplyContext::setValue(const QString& field, const QVariant& value)
{
    const int i = m_ds.fieldIndexOrThrow(field);
    m_row[i] = m_ds.normalised(i, value);
    m_changed[i] = true;
}

// ---------------------------------------------------------------------------

void DbError::setSource(Dataset* dataset, const QVariant& rowKey)
{
    // Records which dataset and which row key the error came from, so a handler can find the row
    // again; takeStoredValues matches rows by this key.
    m_source = dataset;
    m_rowKey = rowKey;
}

Dataset* DbError::source() const
{
    return m_source.data();
}

// ---------------------------------------------------------------------------

Dataset::Dataset(const QString& name, QObject* parent)
    : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    // The rules object keeps a back-pointer to this dataset, which is cleared here so it never
    // points at a destroyed dataset.
    if (m_rules)
        m_rules->m_dataset = nullptr;
}

// One rules object serves at most one dataset, and each dataset has at most one. Rules still
// attached elsewhere are first detached there, and any rules previously attached here lose their
// back-pointer.
void Dataset::attachRules(DatasetRules* rules)
{
    if (rules == m_rules)
        return;
    if (m_rules)
        m_rules->m_dataset = nullptr;
    if (rules && rules->m_dataset)
        rules->m_dataset->detachRules(rules);
    m_rules = rules;
    if (m_rules)
        m_rules->m_dataset = this;
}

void Dataset::detachRules(DatasetRules* rules)
{
    // Only the rules currently attached are detached; any other pointer, or null, is ignored.
    if (!rules || rules != m_rules)
        return;
    m_rules->m_dataset = nullptr;
    m_rules = nullptr;
}

void Dataset::setSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
}

void Dataset::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    // Key names are resolved to column indexes only by load, once the columns are known, so the
    // old indexes are dropped here.
    m_table = table;
    m_keyNames = keyFields;
    m_keys.clear();
}

void Dataset::addCalculatedField(const QString& name, QMetaType type)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.calculated = true;
    m_calcFields.push_back(f);
}

void Dataset::addDeferredField(const QString& name)
{
    FieldDef f;
    f.name = name;
    f.type = QMetaType::fromType<QString>();
    f.calculated = true;   // never written, never part of a statement's row
    f.deferred = true;
    m_calcFields.push_back(f);
}

void Dataset::requireActive() const

{
    if (!isActive())
        throw AppError(QStringLiteral("La tabella %1 non è aperta.").arg(m_name));
}

void Dataset::requireEditing() const
{
    if (!isEditing())
        throw AppError(QStringLiteral("La tabella %1 non è in modifica.").arg(m_name));
}

void Dataset::open()
{
    // The order is beforeOpen, load, Browse state, a reset signal, then the current row set to the
    // first row (or -1 when empty), then afterOpen. A throw in load leaves the dataset closed.
    if (m_rules)
        m_rules->beforeOpen(*this);
    load();
    setState(State::Browse);
    notifyReset();
    setCurrent(isEmpty() ? -1 : 0, true);
    if (m_rules)
        m_rules->afterOpen(*this);
}

void Dataset::load()
{
    // A row being edited is written before the rows are read again, so a
    // reload never drops what was typed (a refused post stops the reload).
    if (isEditing())
        post();
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    DatasetLoader::Result loaded;
    bool dropped = false;
    try {
        // The statement runs first: one the server refuses, or a lost
        // connection, leaves the rows loaded before as they are.
        DatasetLoader::Run run;
        DbCall::run(db.driver(), [&] { run = DatasetLoader::start(db, m_sql, m_params, m_calcFields); });
        // Then the rows loaded before are let go, so that they and the new
        // ones are never held together. Until the new ones are in, the
        // dataset shows no row: every read of a shown row finds none (the
        // grid may paint meanwhile, and reads no store being filled).
        dropRows();
        dropped = true;
        DbCall::run(db.driver(), [&] { loaded = run.read(); });
    } catch (const DbError& e) {
        if (dropped) {
            // Failed halfway through the rows: the dataset stays open with
            // none.
            m_current = -1;
            notifyReset();
            setCurrent(-1, true);
        }
        // The new error names the table and keeps the server's code and text from the original
        // one.
        throw DbError(QStringLiteral("Impossibile leggere i dati della tabella %1.\n%2").arg(m_name, e.message()),
                      e.serverCode(), e.serverText());
    }
    // The fields now include the calculated and deferred columns that were passed to the loader.
    m_fields = std::move(loaded.fields);
    m_rows = std::move(loaded.rows);
    m_log.clear();
    m_keys.clear();
    // Key names that match no loaded column are skipped, so a key with an unknown name leaves
    // m_keys empty and the dataset cannot write updates or deletes.
    for (const QString& k : m_keyNames) {
        const int i = fieldIndex(k);
        if (i >= 0)
            m_keys.append(i);
    }
    // The rules fill the calculated fields of every row loaded.
    const bool calculated = std::any_of(m_fields.begin(), m_fields.end(),
                                        [](const FieldDef& f) { return f.calculated && !f.deferred; });
    // Rules run on every row only when a non-deferred calculated field exists; deferred fields are
    // never calculated here.
    if (m_rules && calculated)
        for (int r = 0; r < m_rows.rowCount(); ++r) {
            Row row = m_rows.row(r);
            m_rules->calcFields(*this, row);
            m_rows.setRow(r, row);
        }
    rebuildView();
    // The old position may lie past the rows now loaded.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
}

void Dataset::dropRows()
{
    // This counts cells, not rows. For example, 1000 rows of 66 columns is 66000 cells, which is
    // over the 65536 threshold, so memory is trimmed.
    const qint64 cells = qint64(m_rows.rowCount()) * m_rows.columnCount();
    // Swapping with an empty vector frees the view's capacity, which clear would keep.
    std::vector<int>().swap(m_view);
    // The empty store keeps the old field list, so fieldCount still answers while the new rows are
    // read.
    m_rows = RowStore(m_fields);
    m_log.clear();
#if defined(__GLIBC__)
    // The allocator keeps what was freed for later; the room of many rows
    // is given back now, before the new rows are read.
    if (cells >= 65536)
        malloc_trim(0);
#else
    Q_UNUSED(cells);
#endif
}

void Dataset::close()
{
    // Closing discards the cached log and any edit in progress without writing them.
    if (!isActive())
        return;
    m_rows = RowStore();
    m_view.clear();
    m_log.clear();
    m_buffer.clear();
    m_inputErrors.clear();
    m_editStoreRow = -1;
    m_current = -1;
    m_cached = false;
    setState(State::Inactive);
    notifyReset();
    // This is sent directly rather than through setCurrent, so it goes out even while display
    // updates are held back, and afterScroll does not run.
    Q_EMIT currentChanged(-1);
}

void Dataset::refresh()
{
    requireActive();
    if (m_rules)
        m_rules->beforeRefresh(*this);
    // The current row's key is taken before the reload; it is invalid during an insert or when no
    // key is set.
    const QVariant mark = bookmark();
    const int oldPos = m_current;
    load();
    setState(State::Browse);
    notifyReset();
    if (!(mark.isValid() && gotoBookmark(mark)))
        setCurrent(isEmpty() ? -1 : std::clamp(oldPos, 0, recordCount() - 1), true);
    if (m_rules)
        m_rules->afterRefresh(*this);
}

// -- fields -------------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const
{
    // Matching ignores case, and the first match wins.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Dataset::fieldIndexOrThrow(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("Il campo %1 non esiste nella tabella %2.").arg(name, m_name));
    return i;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const FieldDef& f : m_fields)
        names << f.name;
    return names;
}

// -- navigation ------------------------------------------------------------------

void Dataset::setCurrent(int shownRow, bool force)
{
    // With force set, the signals are sent even for the same row. While controls are disabled,
    // only a pending reset is recorded, and enableControls later sends currentChanged and runs
    // afterScroll.
    if (shownRow == m_current && !force)
        return;
    m_current = shownRow;
    if (m_disabled == 0) {
        Q_EMIT currentChanged(m_current);
        if (m_rules)
            m_rules->afterScroll(*this);
    } else {
        m_resetPending = true;
    }
}

void Dataset::first()
{
    requireActive();
    // Each move first posts a row being edited; if the post throws, the position does not change.
    if (isEditing())
        post();
    setCurrent(isEmpty() ? -1 : 0);
}

void Dataset::last()
{
    requireActive();
    if (isEditing())
        post();
    // On an empty dataset this sets -1.
    setCurrent(recordCount() - 1);
}

bool Dataset::next()
{
    requireActive();
    if (isEditing())
        post();
    // At the last row this returns false without moving.
    if (m_current + 1 >= recordCount())
        return false;
    setCurrent(m_current + 1);
    return true;
}

bool Dataset::prior()
{
    requireActive();
    if (isEditing())
        post();
    if (m_current <= 0)
        return false;
    setCurrent(m_current - 1);
    return true;
}

bool Dataset::moveTo(int shownRow)
{
    requireActive();
    // An out-of-range row returns false before any pending edit is posted.
    if (shownRow < 0 || shownRow >= recordCount())
        return false;
    // An edit is posted only when leaving the row, so moving to the current row keeps it in edit.
    if (shownRow != m_current && isEditing())
        post();
    setCurrent(shownRow);
    return true;
}

// -- values ----------------------------------------------------------------------

QVariant Dataset::value(int fieldIndex) const
{
    if (m_current < 0 || m_current >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    // While editing, the current row is the one being edited, so its values come from the buffer.
    if (isEditing())
        return m_buffer.value(fieldIndex);
    return m_rows.value(m_view[m_current], fieldIndex);
}

QVariant Dataset::value(const QString& field) const
{
    return value(fieldIndexOrThrow(field));
}

QString Dataset::text(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

bool Dataset::isNull(const QString& field) const
{
    return value(field).isNull();
}

QVariant Dataset::normalised(int i, const QVariant& v) const
{
    const FieldDef& f = m_fields[i];
    // A missing or null value becomes a null of the field's own type.
    if (!v.isValid() || v.isNull())
        return QVariant(f.type);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // A field left empty is stored as NULL, never as ''.
        if (s.isEmpty() || (f.type.id() != QMetaType::QString && s.trimmed().isEmpty()))
            return QVariant(f.type);
        if (f.isChar)
            return DatasetLoader::rightTrimmed(s);
    }
    // Values of another type are converted to the field's type. A date given as text is parsed
    // with ValueFormat::kDateFormat, other failed conversions throw AppError, and calculated
    // fields keep the value as given.
    if (v.metaType() != f.type && f.type.isValid() && !f.calculated) {
        QVariant c = v;
        if (f.type.id() == QMetaType::QDate && v.typeId() == QMetaType::QString)
            c = QDate::fromString(v.toString(), ValueFormat::kDateFormat);
        else if (!c.convert(f.type))
            throw AppError(QStringLiteral("Valore non valido per il campo %1: %2").arg(f.name, v.toString()));
        return c;
    }
    return v;
}

void Dataset::setValue(int i, const QVariant& value)
{
    requireEditing();
    if (i < 0 || i >= fieldCount())
        throw AppError(QStringLiteral("Campo inesistente nella tabella %1.").arg(m_name));
    // Setting a value clears that field's input error.
    m_buffer[i] = normalised(i, value);
    m_changed[i] = true;
    m_inputErrors.remove(i);
    // Only a change to a stored field runs calcFields again, so setting a calculated field does
    // not re-run the calculation.
    if (!m_fields[i].calculated)
        runCalc(m_buffer);
    notifyRow(m_current);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    setValue(fieldIndexOrThrow(field), value);
}

QVariant Dataset::valueAt(int shownRow, int fieldIndex) const
{
    if (shownRow < 0 || shownRow >= recordCount())
        return {};
    // For the row being edited, the grid sees the typed values rather than the stored ones.
    if (shownRow == m_current && isEditing())
        return m_buffer.value(fieldIndex);
    return m_rows.value(m_view[shownRow], fieldIndex);
}

QVariant Dataset::valueAt(int shownRow, const QString& field) const
{
    return valueAt(shownRow, fieldIndexOrThrow(field));
}

QVariant Dataset::readDeferred(int shownRow, int fieldIndex) const
{
    if (shownRow < 0 || shownRow >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const FieldDef& f = m_fields[fieldIndex];
    if (!f.deferred)
        return valueAt(shownRow, fieldIndex);
    // A deferred field is read by key from the update table, so without both a table and a key it
    // cannot be read.
    if (m_table.isEmpty() || m_keys.isEmpty())
        throw AppError(QStringLiteral("La tabella %1 non ha una chiave per leggere il campo %2.").arg(m_name, f.name));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    const int row = m_view[shownRow];
    QStringList where;
    QVariantList params;
    // The key values come from the store, meaning the row as loaded or last posted, not from an
    // edit buffer.
    for (int k : m_keys) {
        where << Sql::ident(m_fields[k].name) + QStringLiteral(" = ?");
        params << m_rows.value(row, k);
    }
    QSqlQuery q(db);
    Sql::query(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(Sql::ident(f.name), Sql::ident(m_table), where.join(QStringLiteral(" AND "))),
              params);
    // A missing row and a NULL column both give a typed null.
    if (!q.next() || q.value(0).isNull())
        return QVariant(f.type);
    return DatasetLoader::blobText(q.value(0));
}

QString Dataset::displayText(const QVariant& v)
{
    return ValueFormat::shown(v);
}

// -- editing ------------------------------------------------------------------

void Dataset::edit()
{
    requireActive();
    // Calling edit again while editing keeps the buffer and its changed flags.
    if (isEditing())
        return;
    if (m_current < 0)
        throw AppError(QStringLiteral("Nessun record selezionato."));
    // beforeEdit may throw to refuse the edit; nothing has changed at that point.
    if (m_rules)
        m_rules->beforeEdit(*this);
    m_editStoreRow = m_view[m_current];
    // The buffer is a copy, so cancel leaves the stored row untouched.
    m_buffer = m_rows.row(m_editStoreRow);
    m_changed = QList<bool>(fieldCount(), false);
    setState(State::Edit);
}

void Dataset::insert()
{
    requireActive();
    if (isEditing())
        post();
    if (m_rules)
        m_rules->beforeInsert(*this);
    Row r;
    r.reserve(fieldCount());
    for (const FieldDef& f : m_fields)
        r.append(QVariant(f.type));
    // The new row is appended at the store's end but shown at the current position. For example,
    // if the current row is 3, the new row is shown at 3 and the old row 3 moves to 4; with no
    // current row it goes to 0.
    const int pos = m_current < 0 ? 0 : m_current;
    m_rows.append(r);
    m_editStoreRow = m_rows.rowCount() - 1;
    m_view.insert(m_view.begin() + pos, m_editStoreRow);
    m_buffer = r;
    m_changed = QList<bool>(fieldCount(), false);
    m_current = pos;
    setState(State::Insert);
    notifyReset();
    setCurrent(pos, true);
    try {
        if (m_rules)
            m_rules->afterInsert(*this);
    } catch (...) {
        // If afterInsert throws, the new row is removed again before the error is passed on.
        cancel();
        throw;
    }
}

bool Dataset::isModified() const
{
    // A row being inserted counts as modified even before anything is typed.
    return isEditing() && (m_state == State::Insert || m_changed.contains(true));
}

bool Dataset::isFieldModified(const QString& field) const
{
    return isEditing() && m_changed.value(fieldIndexOrThrow(field));
}

void Dataset::setInputError(const QString& field, const QString& message)
{
    requireEditing();
    // The error is kept until setValue writes that field or the edit ends; post refuses while any
    // error remains.
    m_inputErrors.insert(fieldIndexOrThrow(field), message);
}

QString Dataset::inputError(const QString& field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? QString() : m_inputErrors.value(i);
}

namespace {

// A row's key from its values: the value of the one key column, or the list
// of them for a key of several.
template <class ValueAt>
QVariant keyFrom(const QList<int>& keys, ValueAt valueAt)
{
    // With no key, the key is an invalid QVariant, which makes bookmark invalid and gotoBookmark
    // fail.
    if (keys.isEmpty())
        return {};
    if (keys.size() == 1)
        return valueAt(keys.first());
    QVariantList k;
    for (int i : keys)
        k << valueAt(i);
    return k;
}

} // namespace

QVariant Dataset::keyOf(int storeRow) const
{
    return keyFrom(m_keys, [&](int i) { return m_rows.value(storeRow, i); });
}

QVariant Dataset::keyOf(const Row& row) const
{
    return keyFrom(m_keys, [&](int i) { return row.value(i); });
}

void Dataset::writeChange(const Change& c)
{
    // Without an update table the dataset is read-only. An insert needs no key, but updates and
    // deletes find the row by key.
    if (m_table.isEmpty())
        throw AppError(QStringLiteral("La tabella %1 è di sola lettura.").arg(m_name));
    if (m_keys.isEmpty() && c.kind != ChangeKind::Insert)
        throw AppError(QStringLiteral("La tabella %1 non ha una chiave.").arg(m_name));
    const DatasetStatements statements(m_table, m_fields, m_keys);
    // An empty statement means there is nothing to write, and the change is treated as done.
    const BoundStatement s = statements.change(c.kind, c.original, c.values, c.changed, c.guarded);
    if (s.isEmpty())
        return;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // An insert is identified by its new values; updates and deletes are identified by the values
    // as loaded.
    const QVariant key = keyOf(c.kind == ChangeKind::Insert ? c.values : c.original);
    try {
        Sql::exec(q, s.sql, s.params);
    } catch (const DbError& e) {
        DbError told = statements.explained(e, c.kind, c.values, c.changed);
        told.setSource(this, key);
        throw told;
    }
    // An update or delete that touched no row found no stored row matching the key and the guarded
    // values, so untouched explains why.
    if (c.kind != ChangeKind::Insert && q.numRowsAffected() == 0) {
        DbError told = untouched(c);
        told.setSource(this, key);
        throw told;
    }
}

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal whatever their types, and a null never equals a non-null value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

DbError Dataset::untouched(const Change& c) const
{
    if (c.kind == ChangeKind::Delete)
        return DbError(QStringLiteral("Il record della tabella %1 non esiste più: è già stato eliminato da un'altra "
                                      "postazione. Ricaricare i dati.")
                           .arg(m_name));
    const DbError gone(QStringLiteral("Il record della tabella %1 non esiste più: è stato modificato o "
                                      "cancellato da un'altra postazione. Annullare la modifica in corso e "
                                      "ricaricare i dati.")
                           .arg(m_name));
    // Only guarded update columns are compared, leaving out calculated and key columns; with none
    // left, the generic message is returned.
    QList<int> columns;
    for (int i = 0; i < fieldCount(); ++i)
        if (c.kind == ChangeKind::Update && c.guarded.value(i) && !m_fields[i].calculated && !m_keys.contains(i))
            columns << i;
    if (columns.isEmpty())
        return gone;
    // The row as it is stored now, read by its key.
    QStringList names, where;
    QVariantList params;
    for (int i : columns)
        names << Sql::ident(m_fields[i].name);
    for (int k : m_keys) {
        where << Sql::ident(m_fields[k].name) + QStringLiteral(" = ?");
        params << c.original.value(k);
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    Sql::exec(q,
              QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(names.join(QStringLiteral(", ")), Sql::ident(m_table), where.join(QStringLiteral(" AND "))),
              params);
    // No row with the original key means the row was deleted, or its key was changed, elsewhere.
    if (!q.next())
        return gone;
    QList<FieldConflict> conflicts;
    QStringList lines;
    for (int n = 0; n < columns.size(); ++n) {
        const int i = columns[n];
        QVariant now = q.value(n);
        // String columns may arrive as blobs, so they are turned into text and normalised the way
        // loading does before comparing.
        if (m_fields[i].type.id() == QMetaType::QString && !now.isNull())
            now = DatasetLoader::blobText(now);
        now = normalised(i, now);
        // A column still equal to its loaded value is not a conflict. For example, a price loaded
        // as 10, written here as 12 and stored elsewhere as 11 gives the line "PREZZO: ora «11»,
        // scritto qui «12»".
        if (sameValue(now, c.original.value(i)))
            continue;
        conflicts.append({m_fields[i].name, now, c.values.value(i)});
        lines << QStringLiteral("%1: ora «%2», scritto qui «%3»")
                     .arg(m_fields[i].name, ValueFormat::shown(now), ValueFormat::shown(c.values.value(i)));
    }
    // If no guarded column differs, the row was changed elsewhere in some other way, so the
    // generic message is returned.
    if (conflicts.isEmpty())
        return gone;
    DbError e(QStringLiteral("Il record della tabella %1 è stato cambiato da un'altra postazione negli stessi campi: "
                             "non è stato salvato.\n%2")
                  .arg(m_name, lines.join(QLatin1Char('\n'))));
    e.setColumns([&] {
        QStringList names;
        for (const FieldConflict& f : conflicts)
            names << f.column;
        return names;
    }());
    e.setConflicts(conflicts);
    return e;
}

void Dataset::takeStoredValues(const DbError& conflict)
{
    // Applies only to an error that reports a save conflict and only when the dataset has a key.
    if (!conflict.isSaveConflict() || m_keys.isEmpty())
        return;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        // The first row whose key equals the one recorded in the error takes the stored values of
        // the conflicting columns, so its next write starts from what is stored now; the edit
        // buffer is left as typed.
        if (keyOf(r) != conflict.rowKey())
            continue;
        Row loaded = m_rows.row(r);
        for (const FieldConflict& f : conflict.conflicts()) {
            const int i = fieldIndex(f.column);
            if (i >= 0)
                loaded[i] = normalised(i, f.stored);
        }
        m_rows.setRow(r, loaded);
        return;
    }
}

void Dataset::post()
{
    requireEditing();
    // The first recorded input error is reported, and the row stays in edit.
    if (!m_inputErrors.isEmpty())
        throw AppError(m_inputErrors.begin().value());
    // beforePost may throw to refuse the post, and the calculation then runs on the final buffer.
    if (m_rules)
        m_rules->beforePost(*this);
    runCalc(m_buffer);

    Change c;
    c.kind = m_state == State::Insert ? ChangeKind::Insert : ChangeKind::Update;
    c.storeRow = m_editStoreRow;
    c.original = m_rows.row(m_editStoreRow);
    c.values = m_buffer;
    c.changed = m_changed;
    // At first the guarded columns are the ones the user changed; ApplyContext::setValue later
    // adds to changed but not to guarded.
    c.guarded = m_changed;
    c.shownRow = m_current;

    if (m_cached) {
        // Several posts of one row before an apply make one change.
        auto same = std::find_if(m_log.begin(), m_log.end(),
                                 [&](const Change& x) { return x.storeRow == c.storeRow; });
        // A row already in the log is merged. Values are taken from the latest post, the flags are
        // combined, and the original stays the row as it was before the first post. For example,
        // one post changing field 2 and a second changing field 5 give one change marking both.
        if (same != m_log.end()) {
            same->values = c.values;
            for (int i = 0; i < c.changed.size(); ++i) {
                same->changed[i] = same->changed[i] || c.changed[i];
                same->guarded[i] = same->guarded.value(i) || c.changed[i];
            }
        } else if (c.kind == ChangeKind::Insert || c.changed.contains(true)) {
            m_log.push_back(c);
        }
    } else {
        try {
            writeChange(c);
        } catch (const DbError& e) {
            // The row stays in edit with what was typed.
            DbError told = e;
            // onPostError may rewrite the error before it is thrown on.
            if (m_rules)
                m_rules->onPostError(*this, told);
            throw told;
        }
    }
    // The store takes the buffer only after the write or log entry succeeded.
    m_rows.setRow(m_editStoreRow, m_buffer);
    m_buffer.clear();
    m_editStoreRow = -1;
    setState(State::Browse);
    notifyRow(m_current);
    if (m_rules)
        m_rules->afterPost(*this);
}

void Dataset::discardInsertedRow()
{
    const int storeRow = m_editStoreRow;
    // Removing a store row shifts the store indexes above it down by one, in the view and in the
    // log. For example, when row 4 is erased, 5 becomes 4.
    m_rows.erase(storeRow);
    m_view.erase(std::remove(m_view.begin(), m_view.end(), storeRow), m_view.end());
    for (int& v : m_view)
        if (v > storeRow)
            --v;
    for (Change& c : m_log)
        if (c.storeRow > storeRow)
            --c.storeRow;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_state == State::Insert;
    // Only an inserted row is removed; an edited row needs nothing, since the store was never
    // changed.
    if (wasInsert)
        discardInsertedRow();
    m_inputErrors.clear();
    m_buffer.clear();
    m_editStoreRow = -1;
    setState(State::Browse);
    if (wasInsert) {
        notifyReset();
        // The current position stays where it was, clamped to the rows left.
        setCurrent(isEmpty() ? -1 : std::clamp(m_current, 0, recordCount() - 1), true);
    } else {
        notifyRow(m_current);
    }
    if (m_rules)
        m_rules->afterCancel(*this);
}

void Dataset::remove()
{
    requireActive();
    // Removing a row that is still being inserted only cancels it, writing nothing and running no
    // delete hooks.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_current < 0)
        throw AppError(QStringLiteral("Nessun record da cancellare."));
    // The owner's confirmation comes first: a "No" leaves a row being edited
    // as it was typed.
    if (m_rules)
        m_rules->beforeDelete(*this);
    if (m_state == State::Edit)
        cancel();
    // The row has no store index any longer once deleted; cancelUpdates puts it back from the
    // original values, so storeRow is set to -1 below.
    const int storeRow = m_view[m_current];
    Change c;
    c.kind = ChangeKind::Delete;
    c.storeRow = -1;
    c.original = m_rows.row(storeRow);
    c.shownRow = m_current;
    if (m_cached) {
        auto same = std::find_if(m_log.begin(), m_log.end(), [&](const Change& x) { return x.storeRow == storeRow; });
        // A logged update is replaced by the delete, which keeps that update's original, because
        // the server still holds the values as loaded, not the ones posted into the store.
        if (same != m_log.end() && same->kind == ChangeKind::Insert)
            m_log.erase(same);        // never reached the server: nothing to delete
        else {
            if (same != m_log.end()) {
                c.original = same->original;
                m_log.erase(same);
            }
            m_log.push_back(c);
        }
    } else {
        // A failed write throws before the row leaves the store.
        writeChange(c);
    }
    m_rows.erase(storeRow);
    m_view.erase(m_view.begin() + m_current);
    for (int& v : m_view)
        if (v > storeRow)
            --v;
    for (Change& x : m_log)
        if (x.storeRow > storeRow)
            --x.storeRow;
    notifyReset();
    // The same shown position stays current, clamped. For example, deleting row 4 of 5 leaves row
    // 3 current.
    setCurrent(isEmpty() ? -1 : std::min(m_current, recordCount() - 1), true);
    if (m_rules)
        m_rules->afterDelete(*this);
}

// -- cached updates ------------------------------------------------------------

void Dataset::setCachedUpdates(bool on)
{
    // Turning cached updates off is refused while logged changes wait; turning them on needs
    // nothing.
    if (!on && !m_log.empty())
        throw AppError(QStringLiteral("La tabella %1 ha modifiche non ancora salvate.").arg(m_name));
    m_cached = on;
}

int Dataset::applyUpdates()
{
    m_lastApplyError.reset();
    int failed = 0;
    // Every logged change is written in order, and one failure does not stop the rest. The log
    // stays as it is, so commitUpdates, cancelUpdates or restorePendingToEdit must follow.
    for (std::size_t n = 0; n < m_log.size();) {
        Change& c = m_log[n];
        // beforeApply may set values through the context, and these are copied into the store so
        // the shown row matches what is written. Deletes skip the hook.
        if (m_rules && c.kind != ChangeKind::Delete) {
            ApplyContext ctx(*this, c.kind, c.values, c.changed);
            m_rules->beforeApply(*this, ctx);
            if (c.storeRow >= 0)
                m_rows.setRow(c.storeRow, c.values);
        }
        try {
            writeChange(c);
            ++n;
        } catch (const DbError& e) {
            DbError told = e;
            if (m_rules)
                m_rules->onApplyError(*this, told);
            // Only the first failure is kept, after onApplyError has had its say; the return value
            // counts them all, so 0 means every change was written.
            if (!m_lastApplyError)
                m_lastApplyError = std::make_unique<DbError>(told);
            ++failed;
            ++n;
        }
    }
    return failed;
}

void Dataset::commitUpdates()
{
    // The store already holds the posted values, so forgetting the log is all that is left.
    m_log.clear();
}

void Dataset::cancelUpdates()
{
    // Undo in reverse order so that store indexes stay right.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        switch (it->kind) {
        case ChangeKind::Update:
            m_rows.setRow(it->storeRow, it->original);
            break;
        case ChangeKind::Insert: {
            const int s = it->storeRow;
            m_rows.erase(s);
            m_view.erase(std::remove(m_view.begin(), m_view.end(), s), m_view.end());
            for (int& v : m_view)
                if (v > s)
                    --v;
            break;
        }
        case ChangeKind::Delete:
            // A deleted row comes back at the store's end and is shown again at its old shown
            // position, clamped, if it passes the filter; the view is not sorted again.
            m_rows.append(it->original);
            if (rowPasses(m_rows.rowCount() - 1))
                m_view.insert(m_view.begin() + std::clamp(it->shownRow, 0, recordCount()), m_rows.rowCount() - 1);
            break;
        }
    }
    m_log.clear();
    notifyReset();
    // The current position is kept, clamped to the rows there are now.
    setCurrent(isEmpty() ? -1 : std::clamp(m_current, 0, recordCount() - 1), true);
}

void Dataset::restorePendingToEdit()
{
    if (m_log.empty())
        return;
    // The last change is the one the user was making: it goes back into the
    // edit buffer with what was typed. Earlier ones go back to stored values.
    Change last = m_log.back();
    m_log.pop_back();
    // Every earlier change is undone, so only the last one is taken up again.
    cancelUpdates();
    if (last.kind == ChangeKind::Delete) {
        m_rows.append(last.original);
        // A deleted row is shown again at its old place without checking the filter.
        m_view.insert(m_view.begin() + std::clamp(last.shownRow, 0, recordCount()), m_rows.rowCount() - 1);
        notifyReset();
        setCurrent(std::clamp(last.shownRow, 0, recordCount() - 1), true);
        return;
    }
    // The store shows the row as stored; the edit buffer holds what was typed.
    const int storeRow = last.storeRow;
    // The store keeps the row as stored, so a later cancel shows the stored values again.
    m_rows.setRow(storeRow, last.original);
    const auto it = std::find(m_view.begin(), m_view.end(), storeRow);
    const int shown = it == m_view.end() ? -1 : int(it - m_view.begin());
    if (shown >= 0)
        setCurrent(shown, true);
    m_editStoreRow = storeRow;
    m_buffer = last.values;
    // What the rules filled in as the change was written, they fill in again.
    m_changed = last.guarded.isEmpty() ? last.changed : last.guarded;
    setState(last.kind == ChangeKind::Insert ? State::Insert : State::Edit);
    notifyReset();
}

// -- filter, sort, bookmarks ----------------------------------------------------

bool Dataset::rowPasses(int storeRow) const
{
    // With filtering off, or no predicate set, every row passes.
    return !m_filtered || !m_filter || m_filter(m_rows.ref(storeRow));
}

void Dataset::rebuildView()
{
    m_view.clear();
    const int n = m_rows.rowCount();
    m_view.reserve(std::size_t(n));
    if (!m_filtered || !m_filter) {
        for (int i = 0; i < n; ++i)
            m_view.push_back(i);
    } else {
        for (int i = 0; i < n; ++i)
            if (m_filter(m_rows.ref(i)))
                m_view.push_back(i);
    }
    QList<int> columns;
    // Sort names that match no column are ignored.
    for (const QString& n : m_sortNames) {
        const int i = fieldIndex(n);
        if (i >= 0)
            columns << i;
    }
    DatasetSorter::sort(m_view, m_rows, columns);
}

void Dataset::setFilter(Predicate predicate)
{
    m_filter = std::move(predicate);
    // A new predicate takes effect at once only while filtering is on and the dataset is open;
    // otherwise it waits for the next rebuild.
    if (m_filtered && isActive()) {
        setFiltered(true);
    }
}

void Dataset::reshow()
{
    // A row being edited is posted first; the current row stays the same
    // row where it is still shown, else the first shown row.
    if (isEditing())
        post();
    // The store index, not the shown position, identifies the row to keep current across the
    // rebuild.
    const int keepStore = m_current >= 0 ? m_view[m_current] : -1;
    rebuildView();
    notifyReset();
    const auto it = std::find(m_view.begin(), m_view.end(), keepStore);
    setCurrent(it != m_view.end() ? int(it - m_view.begin()) : (isEmpty() ? -1 : 0), true);
}

void Dataset::setFiltered(bool on)
{
    // The flag is kept even when the dataset is closed, and load applies it.
    m_filtered = on;
    if (!isActive())
        return;
    reshow();
}

void Dataset::setSortFields(const QStringList& fields)
{
    // The names are kept while the dataset is closed, and load applies them.
    m_sortNames = fields;
    if (!isActive())
        return;
    reshow();
}

QVariant Dataset::bookmark() const
{
    // There is no bookmark while inserting, because the new row is not stored yet.
    if (m_current < 0 || m_state == State::Insert)
        return {};
    return keyOf(m_view[m_current]);
}

bool Dataset::gotoBookmark(const QVariant& mark)
{
    if (!mark.isValid() || m_keys.isEmpty())
        return false;
    // Keys are compared with QVariant equality, and the first shown match becomes current through
    // moveTo, which posts any edit.
    for (int i = 0; i < recordCount(); ++i)
        if (keyOf(m_view[i]) == mark) {
            moveTo(i);
            return true;
        }
    return false;
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    const int f = fieldIndexOrThrow(field);
    // Equality is judged as sorting judges it, against stored values, not the edit buffer.
    for (int i = 0; i < recordCount(); ++i)
        if (DatasetSorter::compare(m_rows.value(m_view[i], f), value) == 0) {
            moveTo(i);
            return true;
        }
    return false;
}

QVariantList Dataset::keysOf(const QList<int>& shownRows) const
{
    QVariantList keys;
    if (m_keys.isEmpty())
        return keys;
    // Only the first key column is returned, even for a key of several columns, and out-of-range
    // positions are skipped.
    for (int r : shownRows)
        if (r >= 0 && r < recordCount())
            keys << m_rows.value(m_view[r], m_keys.first());
    return keys;
}

// -- display updates ---------------------------------------------------------------

void Dataset::disableControls()
{
    // Calls nest, and every one needs a matching enableControls.
    ++m_disabled;
}

void Dataset::enableControls()
{
    // An extra call at zero is ignored, and only the call that brings the count back to zero sends
    // anything. One reset then stands for every row and position change held back; stateChanged
    // signals that were skipped are not sent again.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        Q_EMIT reset();
        Q_EMIT currentChanged(m_current);
        if (m_rules)
            m_rules->afterScroll(*this);
    }
}

void Dataset::notifyReset()
{
    // While disabled, one reset later replaces all the signals held back.
    if (m_disabled > 0)
        m_resetPending = true;
    else
        Q_EMIT reset();
}

void Dataset::notifyRow(int shownRow)
{
    // While disabled, a single row change is also turned into a full reset.
    if (m_disabled > 0)
        m_resetPending = true;
    else if (shownRow >= 0)
        Q_EMIT rowChanged(shownRow);
}

void Dataset::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    // While controls are disabled the state changes without a signal.
    if (m_disabled == 0)
        Q_EMIT stateChanged(s);
}

void Dataset::runCalc(Row& row) const
{
    // The rules fill the calculated fields of the given row in place.
    if (m_rules)
        m_rules->calcFields(*this, row);
}
