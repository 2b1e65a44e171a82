#include "data/Dataset.h"
#include "data/Sql.h"
#include "data/ValueFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Firebird's type code for CHAR(n) (SQL_TEXT; the low bit marks "nullable").
constexpr int kSqlText = 452;
// BLOB (SQL_BLOB); the schema keeps only text in blobs.
constexpr int kSqlBlob = 520;

// A text BLOB as the driver hands it over (bytes in the connection's UTF8,
// or already text).
QVariant blobText(const QVariant& v)
{
    return QVariant(v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString());
}

QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

} // namespace

// ---------------------------------------------------------------------------

QVariant Dataset::ApplyContext::value(const QString& field) const
{
    return m_row.value(m_ds.fieldIndexOrThrow(field));
}

void Dataset::ApplyContext::setValue(const QString& field, const QVariant& value)
{
    const int i = m_ds.fieldIndexOrThrow(field);
    m_row[i] = m_ds.normalised(i, value);
    m_changed[i] = true;
}

// ---------------------------------------------------------------------------

Dataset::Dataset(const QString& name, QObject* parent)
    : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
}

void Dataset::setUpdateTable(const QString& table, const QStringList& keyFields)
{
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
    if (beforeOpen)
        beforeOpen(*this);
    load();
    setState(State::Browse);
    notifyReset();
    setCurrent(isEmpty() ? -1 : 0, true);
    if (afterOpen)
        afterOpen(*this);
}

void Dataset::load()
{
    // A row being edited is written before the rows are read again, so a
    // reload never drops what was typed (a refused post stops the reload).
    if (isEditing())
        post();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    try {
        Sql::exec(q, m_sql, m_params);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Impossibile leggere i dati della tabella %1.\n%2").arg(m_name, e.message()),
                      e.serverCode(), e.serverText());
    }

    const QSqlRecord rec = q.record();
    std::vector<FieldDef> fields;
    std::vector<int> blobCols;
    fields.reserve(rec.count() + m_calcFields.size());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldDef d;
        d.name = f.name();
        d.type = f.metaType();
        d.isChar = (f.typeID() & ~1) == kSqlText;
        const bool blob = (f.typeID() & ~1) == kSqlBlob;
        if (blob) {
            d.type = QMetaType::fromType<QString>();
            blobCols.push_back(i);
        }
        // A text BLOB has no declared length (the driver gives the size of
        // its id); other texts their length in characters (UTF8: 4 bytes).
        d.length = d.type.id() == QMetaType::QString && !blob ? int(f.length()) / 4 : 0;
        fields.push_back(d);
    }
    const int stored = int(fields.size());
    for (const FieldDef& c : m_calcFields)
        fields.push_back(c);

    // How each column is read. Text values that repeat (codes, towns,
    // schools, names) share one copy; a column whose values turn out to be
    // mostly distinct stops being pooled.
    enum class Kind { Plain, Text, Char, Blob };
    struct Column {
        Kind kind = Kind::Plain;
        bool pooling = true;
        int seen = 0;
        QHash<QString, QString> pool;   // as fetched -> as stored
    };
    std::vector<Column> columns(stored);
    for (int i = 0; i < stored; ++i) {
        if (std::find(blobCols.begin(), blobCols.end(), i) != blobCols.end())
            columns[i].kind = Kind::Blob;
        else if (fields[i].isChar)
            columns[i].kind = Kind::Char;
        else if (fields[i].type.id() == QMetaType::QString)
            columns[i].kind = Kind::Text;
    }

    // A row that comes back exactly as it was loaded before is shared with
    // the previous load instead of being built again, so that a reload costs
    // little more memory than the rows that changed.
    int keyCol = -1;
    QHash<qint64, int> previous;
    if (m_keyNames.size() == 1 && !m_rows.empty() && m_fields.size() == fields.size()) {
        bool same = true;
        for (int i = 0; i < stored && same; ++i)
            same = m_fields[i].name == fields[i].name && m_fields[i].type == fields[i].type
                && m_fields[i].isChar == fields[i].isChar;
        for (int i = 0; i < stored && same && keyCol < 0; ++i)
            if (fields[i].name.compare(m_keyNames.first(), Qt::CaseInsensitive) == 0)
                keyCol = i;
        if (keyCol >= 0) {
            const int t = fields[keyCol].type.id();
            if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::Short)
                keyCol = -1;
        }
        if (keyCol >= 0) {
            previous.reserve(qsizetype(m_rows.size()));
            for (std::size_t r = 0; r < m_rows.size(); ++r) {
                const QVariant& k = m_rows[r].at(keyCol);
                if (!k.isNull())
                    previous.insert(k.toLongLong(), int(r));
            }
        }
    }
    const auto sameAsStored = [&](const Row& old) {
        for (int i = 0; i < stored; ++i) {
            const QVariant v = q.value(i);
            const QVariant& o = old.at(i);
            if (v.isNull() || o.isNull()) {
                if (v.isNull() != o.isNull())
                    return false;
                continue;
            }
            if (v.typeId() != o.typeId())
                return false;
            switch (v.typeId()) {
            case QMetaType::QString: {
                QStringView a = *static_cast<const QString*>(v.constData());
                if (columns[i].kind == Kind::Char)
                    while (!a.isEmpty() && a.back() == QLatin1Char(' '))
                        a.chop(1);
                if (a != *static_cast<const QString*>(o.constData()))
                    return false;
                break;
            }
            case QMetaType::Int:
                if (v.toInt() != o.toInt())
                    return false;
                break;
            case QMetaType::QDate:
                if (*static_cast<const QDate*>(v.constData()) != *static_cast<const QDate*>(o.constData()))
                    return false;
                break;
            default:
                if (v != o)
                    return false;
            }
        }
        return true;
    };

    std::vector<Row> rows;
    while (q.next()) {
        if (keyCol >= 0) {
            const QVariant k = q.value(keyCol);
            const auto it = k.isNull() ? previous.constEnd() : previous.constFind(k.toLongLong());
            if (it != previous.constEnd() && sameAsStored(m_rows[*it])) {
                rows.push_back(m_rows[*it]);
                continue;
            }
        }
        Row r;
        r.reserve(int(fields.size()));
        for (int i = 0; i < stored; ++i) {
            QVariant v = q.value(i);
            Column& c = columns[i];
            if (c.kind == Kind::Plain || v.isNull()) {
                r.append(v.isNull() && c.kind == Kind::Blob ? QVariant(QMetaType::fromType<QString>()) : std::move(v));
                continue;
            }
            if (c.kind == Kind::Blob) {
                r.append(blobText(v));
                continue;
            }
            if (v.typeId() != QMetaType::QString) {
                r.append(std::move(v));
                continue;
            }
            const QString& text = *static_cast<const QString*>(v.constData());
            if (c.pooling) {
                const auto found = c.pool.constFind(text);
                if (found != c.pool.constEnd()) {
                    r.append(QVariant(*found));
                } else {
                    const QString kept = c.kind == Kind::Char ? rightTrimmed(text) : text;
                    c.pool.insert(text, kept);
                    r.append(QVariant(kept));
                }
                if (++c.seen == 2048 && c.pool.size() > c.seen / 4) {
                    c.pooling = false;   // mostly distinct: pooling would only cost
                    c.pool = {};
                } else if (c.pool.size() > 65536) {
                    c.pooling = false;
                    c.pool = {};
                }
            } else {
                r.append(c.kind == Kind::Char ? QVariant(rightTrimmed(text)) : std::move(v));
            }
        }
        for (std::size_t i = stored; i < fields.size(); ++i)
            r.append(QVariant(fields[i].type));
        rows.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        throw Sql::error(q.lastError());

    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_log.clear();
    m_keys.clear();
    for (const QString& k : m_keyNames) {
        const int i = fieldIndex(k);
        if (i >= 0)
            m_keys.append(i);
    }
    if (calcFields)
        for (Row& r : m_rows)
            runCalc(r);
    rebuildView();
    // The old position may lie past the rows now loaded.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
}

void Dataset::close()
{
    if (!isActive())
        return;
    m_rows.clear();
    m_view.clear();
    m_log.clear();
    m_buffer.clear();
    m_inputErrors.clear();
    m_editStoreRow = -1;
    m_current = -1;
    m_cached = false;
    setState(State::Inactive);
    notifyReset();
    Q_EMIT currentChanged(-1);
}

void Dataset::refresh()
{
    requireActive();
    if (beforeRefresh)
        beforeRefresh(*this);
    const QVariant mark = bookmark();
    const int oldPos = m_current;
    load();
    setState(State::Browse);
    notifyReset();
    if (!(mark.isValid() && gotoBookmark(mark)))
        setCurrent(isEmpty() ? -1 : std::clamp(oldPos, 0, recordCount() - 1), true);
    if (afterRefresh)
        afterRefresh(*this);
}

// -- fields -------------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const
{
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
    if (shownRow == m_current && !force)
        return;
    m_current = shownRow;
    if (m_disabled == 0) {
        Q_EMIT currentChanged(m_current);
        if (afterScroll)
            afterScroll(*this);
    } else {
        m_resetPending = true;
    }
}

void Dataset::first()
{
    requireActive();
    if (isEditing())
        post();
    setCurrent(isEmpty() ? -1 : 0);
}

void Dataset::last()
{
    requireActive();
    if (isEditing())
        post();
    setCurrent(recordCount() - 1);
}

bool Dataset::next()
{
    requireActive();
    if (isEditing())
        post();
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
    if (shownRow < 0 || shownRow >= recordCount())
        return false;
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
    if (isEditing())
        return m_buffer.value(fieldIndex);
    return m_rows[m_view[m_current]].value(fieldIndex);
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
    if (!v.isValid() || v.isNull())
        return QVariant(f.type);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // A field left empty is stored as NULL, never as ''.
        if (s.isEmpty() || (f.type.id() != QMetaType::QString && s.trimmed().isEmpty()))
            return QVariant(f.type);
        if (f.isChar)
            return rightTrimmed(s);
    }
    if (v.metaType() != f.type && f.type.isValid() && !f.calculated) {
        QVariant c = v;
        if (f.type.id() == QMetaType::QDate && v.typeId() == QMetaType::QString)
            c = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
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
    m_buffer[i] = normalised(i, value);
    m_changed[i] = true;
    m_inputErrors.remove(i);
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
    if (shownRow == m_current && isEditing())
        return m_buffer.value(fieldIndex);
    return m_rows[m_view[shownRow]].value(fieldIndex);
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
    if (m_table.isEmpty() || m_keys.isEmpty())
        throw AppError(QStringLiteral("La tabella %1 non ha una chiave per leggere il campo %2.").arg(m_name, f.name));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid() || !db.isOpen())
        throw DbError(QStringLiteral("La connessione al database non è aperta."));
    const Row& row = m_rows[m_view[shownRow]];
    QStringList where;
    QVariantList params;
    for (int k : m_keys) {
        where << Sql::ident(m_fields[k].name) + QStringLiteral(" = ?");
        params << row.value(k);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    Sql::exec(q, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(Sql::ident(f.name), Sql::ident(m_table), where.join(QStringLiteral(" AND "))),
              params);
    if (!q.next() || q.value(0).isNull())
        return QVariant(f.type);
    return blobText(q.value(0));
}

QString Dataset::displayText(const QVariant& v)
{
    return ValueFormat::shown(v);
}

// -- editing ------------------------------------------------------------------

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (m_current < 0)
        throw AppError(QStringLiteral("Nessun record selezionato."));
    if (beforeEdit)
        beforeEdit(*this);
    m_editStoreRow = m_view[m_current];
    m_buffer = m_rows[m_editStoreRow];
    m_changed = QList<bool>(fieldCount(), false);
    setState(State::Edit);
}

void Dataset::insert()
{
    requireActive();
    if (isEditing())
        post();
    if (beforeInsert)
        beforeInsert(*this);
    Row r;
    r.reserve(fieldCount());
    for (const FieldDef& f : m_fields)
        r.append(QVariant(f.type));
    const int pos = m_current < 0 ? 0 : m_current;
    m_rows.push_back(r);
    m_editStoreRow = int(m_rows.size()) - 1;
    m_view.insert(m_view.begin() + pos, m_editStoreRow);
    m_buffer = r;
    m_changed = QList<bool>(fieldCount(), false);
    m_current = pos;
    setState(State::Insert);
    notifyReset();
    setCurrent(pos, true);
    try {
        if (afterInsert)
            afterInsert(*this);
    } catch (...) {
        cancel();
        throw;
    }
}

bool Dataset::isModified() const
{
    return isEditing() && (m_state == State::Insert || m_changed.contains(true));
}

bool Dataset::isFieldModified(const QString& field) const
{
    return isEditing() && m_changed.value(fieldIndexOrThrow(field));
}

void Dataset::setInputError(const QString& field, const QString& message)
{
    requireEditing();
    m_inputErrors.insert(fieldIndexOrThrow(field), message);
}

QString Dataset::inputError(const QString& field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? QString() : m_inputErrors.value(i);
}

QVariant Dataset::keyOf(const Row& row) const
{
    if (m_keys.isEmpty())
        return {};
    if (m_keys.size() == 1)
        return row.value(m_keys.first());
    QVariantList k;
    for (int i : m_keys)
        k << row.value(i);
    return k;
}

void Dataset::writeChange(const Change& c)
{
    if (m_table.isEmpty())
        throw AppError(QStringLiteral("La tabella %1 è di sola lettura.").arg(m_name));
    if (m_keys.isEmpty() && c.kind != ChangeKind::Insert)
        throw AppError(QStringLiteral("La tabella %1 non ha una chiave.").arg(m_name));

    QString sql;
    QVariantList params;
    auto whereKey = [&]() {
        QStringList parts;
        for (int k : m_keys) {
            parts << Sql::ident(m_fields[k].name) + QStringLiteral(" = ?");
            params << c.original.value(k);
        }
        return parts.join(QStringLiteral(" AND "));
    };

    switch (c.kind) {
    case ChangeKind::Update: {
        QStringList sets;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!c.changed.value(i) || m_fields[i].calculated)
                continue;
            sets << Sql::ident(m_fields[i].name) + QStringLiteral(" = ?");
            params << c.values.value(i);
        }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(Sql::ident(m_table), sets.join(QStringLiteral(", ")));
        sql += whereKey();
        break;
    }
    case ChangeKind::Insert: {
        QStringList cols, marks;
        for (int i = 0; i < fieldCount(); ++i) {
            if (m_fields[i].calculated || c.values.value(i).isNull())
                continue;
            cols << Sql::ident(m_fields[i].name);
            marks << QStringLiteral("?");
            params << c.values.value(i);
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Sql::ident(m_table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        break;
    }
    case ChangeKind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(Sql::ident(m_table)) + whereKey();
        break;
    }

    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    try {
        Sql::exec(q, sql, params);
    } catch (const DbError& e) {
        throw explained(e, c);
    }
    if (c.kind != ChangeKind::Insert && q.numRowsAffected() == 0)
        throw DbError(QStringLiteral("Il record della tabella %1 non esiste più: è stato modificato o "
                                     "cancellato da un'altra postazione. Annullare la modifica in corso e "
                                     "ricaricare i dati.")
                          .arg(m_name));
}

DbError Dataset::explained(const DbError& e, const Change& c) const
{
    // The server's own reason stays under the explanation, without the
    // values of a refused key: a password may be among them.
    QString reason = e.message();
    const qsizetype values = reason.indexOf(QLatin1String("Problematic key value is"));
    if (values >= 0) {
        reason.truncate(values);
        while (reason.endsWith(QLatin1Char(' ')) || reason.endsWith(QLatin1Char('-')) || reason.endsWith(QLatin1Char('\n')))
            reason.chop(1);
    }

    if (e.isTooLong()) {
        QStringList lines, columns;
        for (int i = 0; i < fieldCount(); ++i) {
            const FieldDef& f = m_fields[i];
            const QVariant& v = c.values.value(i);
            const bool written = c.kind == ChangeKind::Insert ? !v.isNull() : c.changed.value(i);
            if (!written || f.calculated || f.length <= 0 || v.isNull() || f.type.id() != QMetaType::QString)
                continue;
            const qsizetype chars = v.toString().toUcs4().size();
            if (chars <= f.length)
                continue;
            lines << QStringLiteral("Il campo %1 accetta al massimo %2 caratteri: il valore scritto ne ha %3.")
                         .arg(f.name)
                         .arg(f.length)
                         .arg(chars);
            columns << f.name;
        }
        if (lines.isEmpty())
            return e;
        DbError out(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + reason, e);
        out.setColumns(columns);
        return out;
    }

    if (e.isDuplicateKey()) {
        const QStringList& columns = e.columns();
        QString text;
        if (columns.isEmpty())
            text = QStringLiteral("Un valore che deve essere univoco è già presente in un altro record della tabella %1.")
                       .arg(m_table);
        else if (columns.size() == 1)
            text = QStringLiteral("Il valore del campo %1 è già presente in un altro record della tabella %2: "
                                  "deve essere univoco.")
                       .arg(columns.first(), m_table);
        else
            text = QStringLiteral("La combinazione dei campi %1 è già presente in un altro record della tabella %2: "
                                  "deve essere univoca.")
                       .arg(columns.join(QStringLiteral(", ")), m_table);
        return DbError(text + QLatin1Char('\n') + reason, e);
    }
    return e;
}

void Dataset::post()
{
    requireEditing();
    if (!m_inputErrors.isEmpty())
        throw AppError(m_inputErrors.begin().value());
    if (beforePost)
        beforePost(*this);
    runCalc(m_buffer);

    Change c;
    c.kind = m_state == State::Insert ? ChangeKind::Insert : ChangeKind::Update;
    c.storeRow = m_editStoreRow;
    c.original = m_rows[m_editStoreRow];
    c.values = m_buffer;
    c.changed = m_changed;
    c.shownRow = m_current;

    if (m_cached) {
        // Several posts of one row before an apply make one change.
        auto same = std::find_if(m_log.begin(), m_log.end(),
                                 [&](const Change& x) { return x.storeRow == c.storeRow; });
        if (same != m_log.end()) {
            same->values = c.values;
            for (int i = 0; i < c.changed.size(); ++i)
                same->changed[i] = same->changed[i] || c.changed[i];
        } else if (c.kind == ChangeKind::Insert || c.changed.contains(true)) {
            m_log.push_back(c);
        }
    } else {
        try {
            writeChange(c);
        } catch (const DbError& e) {
            // The row stays in edit with what was typed.
            DbError told = e;
            if (onPostError)
                onPostError(*this, told);
            throw told;
        }
    }
    m_rows[m_editStoreRow] = m_buffer;
    m_buffer.clear();
    m_editStoreRow = -1;
    setState(State::Browse);
    notifyRow(m_current);
    if (afterPost)
        afterPost(*this);
}

void Dataset::discardInsertedRow()
{
    const int storeRow = m_editStoreRow;
    m_rows.erase(m_rows.begin() + storeRow);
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
    if (wasInsert)
        discardInsertedRow();
    m_inputErrors.clear();
    m_buffer.clear();
    m_editStoreRow = -1;
    setState(State::Browse);
    if (wasInsert) {
        notifyReset();
        setCurrent(isEmpty() ? -1 : std::clamp(m_current, 0, recordCount() - 1), true);
    } else {
        notifyRow(m_current);
    }
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::remove()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_current < 0)
        throw AppError(QStringLiteral("Nessun record da cancellare."));
    // The owner's confirmation comes first: a "No" leaves a row being edited
    // as it was typed.
    if (beforeDelete)
        beforeDelete(*this);
    if (m_state == State::Edit)
        cancel();
    const int storeRow = m_view[m_current];
    Change c;
    c.kind = ChangeKind::Delete;
    c.storeRow = -1;
    c.original = m_rows[storeRow];
    c.shownRow = m_current;
    if (m_cached) {
        auto same = std::find_if(m_log.begin(), m_log.end(), [&](const Change& x) { return x.storeRow == storeRow; });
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
        writeChange(c);
    }
    m_rows.erase(m_rows.begin() + storeRow);
    m_view.erase(m_view.begin() + m_current);
    for (int& v : m_view)
        if (v > storeRow)
            --v;
    for (Change& x : m_log)
        if (x.storeRow > storeRow)
            --x.storeRow;
    notifyReset();
    setCurrent(isEmpty() ? -1 : std::min(m_current, recordCount() - 1), true);
    if (afterDelete)
        afterDelete(*this);
}

// -- cached updates ------------------------------------------------------------

void Dataset::setCachedUpdates(bool on)
{
    if (!on && !m_log.empty())
        throw AppError(QStringLiteral("La tabella %1 ha modifiche non ancora salvate.").arg(m_name));
    m_cached = on;
}

int Dataset::applyUpdates()
{
    m_lastApplyError.reset();
    int failed = 0;
    for (std::size_t n = 0; n < m_log.size();) {
        Change& c = m_log[n];
        if (beforeApply && c.kind != ChangeKind::Delete) {
            ApplyContext ctx(*this, c.kind, c.values, c.changed);
            beforeApply(*this, ctx);
            if (c.storeRow >= 0)
                m_rows[c.storeRow] = c.values;
        }
        try {
            writeChange(c);
            ++n;
        } catch (const DbError& e) {
            DbError told = e;
            if (onApplyError)
                onApplyError(*this, told);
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
    m_log.clear();
}

void Dataset::cancelUpdates()
{
    // Undo in reverse order so that store indexes stay right.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        switch (it->kind) {
        case ChangeKind::Update:
            m_rows[it->storeRow] = it->original;
            break;
        case ChangeKind::Insert: {
            const int s = it->storeRow;
            m_rows.erase(m_rows.begin() + s);
            m_view.erase(std::remove(m_view.begin(), m_view.end(), s), m_view.end());
            for (int& v : m_view)
                if (v > s)
                    --v;
            break;
        }
        case ChangeKind::Delete:
            m_rows.push_back(it->original);
            if (rowPasses(it->original))
                m_view.insert(m_view.begin() + std::clamp(it->shownRow, 0, recordCount()), int(m_rows.size()) - 1);
            break;
        }
    }
    m_log.clear();
    notifyReset();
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
    cancelUpdates();
    if (last.kind == ChangeKind::Delete) {
        m_rows.push_back(last.original);
        m_view.insert(m_view.begin() + std::clamp(last.shownRow, 0, recordCount()), int(m_rows.size()) - 1);
        notifyReset();
        setCurrent(std::clamp(last.shownRow, 0, recordCount() - 1), true);
        return;
    }
    // The store shows the row as stored; the edit buffer holds what was typed.
    const int storeRow = last.storeRow;
    m_rows[storeRow] = last.original;
    const auto it = std::find(m_view.begin(), m_view.end(), storeRow);
    const int shown = it == m_view.end() ? -1 : int(it - m_view.begin());
    if (shown >= 0)
        setCurrent(shown, true);
    m_editStoreRow = storeRow;
    m_buffer = last.values;
    m_changed = last.changed;
    setState(last.kind == ChangeKind::Insert ? State::Insert : State::Edit);
    notifyReset();
}

// -- filter, sort, bookmarks ----------------------------------------------------

bool Dataset::rowPasses(const Row& row) const
{
    return !m_filtered || !m_filter || m_filter(row);
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (rowPasses(m_rows[i]))
            m_view.push_back(int(i));
    sortView();
}

// The text used to order rows: upper case, accents dropped, so that "Àlberti"
// sorts with the A's and "rossi" with "ROSSI".
static QString sortKey(const QString& s)
{
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() > 0x7f) {
            ascii = false;
            break;
        }
    if (ascii)
        return s.toUpper();
    QString d = s.normalized(QString::NormalizationForm_D);
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d.toUpper();
}

void Dataset::sortView()
{
    QList<int> cols;
    for (const QString& n : m_sortNames) {
        const int i = fieldIndex(n);
        if (i >= 0)
            cols << i;
    }
    if (cols.isEmpty() || m_view.size() < 2)
        return;
    // The keys the comparisons need sit side by side, one per shown row, so
    // that the sort never goes back to the rows: text folded once per row,
    // dates and numbers as plain integers.
    struct Keys {
        enum Kind { Text, Number, Real, Other } kind = Other;
        int column = -1;
        std::vector<unsigned char> null;
        std::vector<QString> text;
        std::vector<qint64> number;
        std::vector<double> real;
    };
    const std::size_t n = m_view.size();
    std::vector<Keys> keys(cols.size());
    for (int k = 0; k < cols.size(); ++k) {
        Keys& key = keys[k];
        key.column = cols[k];
        key.null.resize(n);
        switch (m_fields[key.column].type.id()) {
        case QMetaType::QString: key.kind = Keys::Text; key.text.resize(n); break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime: key.kind = Keys::Number; key.number.resize(n); break;
        case QMetaType::Double:
        case QMetaType::Float: key.kind = Keys::Real; key.real.resize(n); break;
        default: key.kind = Keys::Other; break;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const QVariant& v = m_rows[m_view[i]].at(key.column);
            if (v.isNull()) {
                key.null[i] = 1;
                continue;
            }
            switch (key.kind) {
            case Keys::Text: key.text[i] = sortKey(v.toString()); break;
            case Keys::Real: key.real[i] = v.toDouble(); break;
            case Keys::Other: break;
            case Keys::Number:
                switch (v.typeId()) {
                case QMetaType::QDate: key.number[i] = v.toDate().toJulianDay(); break;
                case QMetaType::QDateTime: key.number[i] = v.toDateTime().toMSecsSinceEpoch(); break;
                case QMetaType::QTime: key.number[i] = v.toTime().msecsSinceStartOfDay(); break;
                default: key.number[i] = v.toLongLong(); break;
                }
                break;
            }
        }
    }
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const Keys& key : keys) {
            const bool an = key.null[a], bn = key.null[b];
            if (an || bn) {
                if (an != bn)
                    return an;   // no value first
                continue;
            }
            int r = 0;
            switch (key.kind) {
            case Keys::Text: r = key.text[a].compare(key.text[b]); break;
            case Keys::Number: r = key.number[a] < key.number[b] ? -1 : (key.number[a] > key.number[b] ? 1 : 0); break;
            case Keys::Real: r = key.real[a] < key.real[b] ? -1 : (key.real[a] > key.real[b] ? 1 : 0); break;
            case Keys::Other:
                r = compareValues(m_rows[m_view[a]].at(key.column), m_rows[m_view[b]].at(key.column));
                break;
            }
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    std::vector<int> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = m_view[order[i]];
    m_view.swap(sorted);
}

void Dataset::setFilter(Predicate predicate)
{
    m_filter = std::move(predicate);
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
    const int keepStore = m_current >= 0 ? m_view[m_current] : -1;
    rebuildView();
    notifyReset();
    const auto it = std::find(m_view.begin(), m_view.end(), keepStore);
    setCurrent(it != m_view.end() ? int(it - m_view.begin()) : (isEmpty() ? -1 : 0), true);
}

void Dataset::setFiltered(bool on)
{
    m_filtered = on;
    if (!isActive())
        return;
    reshow();
}

void Dataset::setSortFields(const QStringList& fields)
{
    m_sortNames = fields;
    if (!isActive())
        return;
    reshow();
}

QVariant Dataset::bookmark() const
{
    if (m_current < 0 || m_state == State::Insert)
        return {};
    return keyOf(m_rows[m_view[m_current]]);
}

bool Dataset::gotoBookmark(const QVariant& mark)
{
    if (!mark.isValid() || m_keys.isEmpty())
        return false;
    for (int i = 0; i < recordCount(); ++i)
        if (keyOf(m_rows[m_view[i]]) == mark) {
            moveTo(i);
            return true;
        }
    return false;
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    const int f = fieldIndexOrThrow(field);
    for (int i = 0; i < recordCount(); ++i)
        if (compareValues(m_rows[m_view[i]][f], value) == 0) {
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
    for (int r : shownRows)
        if (r >= 0 && r < recordCount())
            keys << m_rows[m_view[r]].value(m_keys.first());
    return keys;
}

// -- display updates ---------------------------------------------------------------

void Dataset::disableControls()
{
    ++m_disabled;
}

void Dataset::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        Q_EMIT reset();
        Q_EMIT currentChanged(m_current);
        if (afterScroll)
            afterScroll(*this);
    }
}

void Dataset::notifyReset()
{
    if (m_disabled > 0)
        m_resetPending = true;
    else
        Q_EMIT reset();
}

void Dataset::notifyRow(int shownRow)
{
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
    if (m_disabled == 0)
        Q_EMIT stateChanged(s);
}

void Dataset::runCalc(Row& row) const
{
    if (calcFields)
        calcFields(*this, row);
}
