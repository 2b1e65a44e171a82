/*
 * Builds the bound INSERT, UPDATE and DELETE statements for one changed row, and turns the
 * server's too-long and duplicate-key refusals into Italian messages for the user. change() picks
 * insert, update or remove by the change's kind. update() sorts the fields into columns to set,
 * key columns and guard columns, then hands them to the static guardedUpdate(), which callers may
 * also use with their own lists. explained() trims the server's reason and passes it to tooLong()
 * or duplicate(). Each builder appends a placeholder and its value together, so the order of
 * params matches the order of the question marks.
 */
#include "data/DatasetStatements.h"
#include "data/Sql.h"

DatasetStatements::DatasetStatements(const QString& table, const std::vector<FieldDef>& fields, const QList<int>& keys)
    : m_table(table), m_fields(fields), m_keys(keys)
{
}

// Appends one value per key column to `params`, in the order of m_keys, matching the placeholders
// of the text it returns. The caller must place this text after any placeholders already bound.
// With keys A and B the text is A = ? AND B = ?, bound to the two loaded values.
QString DatasetStatements::whereKey(const Row& original, QVariantList& params) const
{
    QStringList parts;
    for (int k : m_keys) {
        parts << Sql::ident(m_fields[k].name) + QStringLiteral(" = ?");
        params << original.value(k);
    }
    return parts.join(QStringLiteral(" AND "));
}

BoundStatement DatasetStatements::insert(const Row& values) const
{
    BoundStatement s;
    QStringList cols, marks;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const QVariant& v = values.value(int(i));
        // A NULL value is left out of the column list rather than bound, so the server fills that
        // column as it does any column an INSERT does not name. With ID, NAME and NOTE holding 7,
        // "x" and NULL, the statement names ID and NAME and binds 7 and "x".
        if (m_fields[i].calculated || v.isNull())
            continue;
        cols << Sql::ident(m_fields[i].name);
        marks << QStringLiteral("?");
        s.params << v;
    }
    s.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Sql::ident(m_table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return s;
}

BoundStatement DatasetStatements::guardedUpdate(const QString& table, const QList<ColumnValue>& set,
                                                const QList<ColumnValue>& key, const QList<ColumnValue>& unchanged)
{
    // With no column to set, the result is an empty statement that BoundStatement::isEmpty()
    // reports, so the caller can skip the write.
    if (set.isEmpty())
        return {};
    // An invalid value is bound as a NULL typed as text, so its placeholder still has a type.
    auto bound = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); };
    // Written in one go: a national update writes one statement per member.
    BoundStatement s;
    s.params.reserve(set.size() + key.size() + unchanged.size());
    s.sql.reserve(64 + 40 * (set.size() + key.size() + unchanged.size()));
    s.sql += QStringLiteral("UPDATE ") + Sql::ident(table) + QStringLiteral(" SET ");
    for (const ColumnValue& c : set) {
        if (&c != &set.first())
            s.sql += QStringLiteral(", ");
        s.sql += Sql::ident(c.column) + QStringLiteral(" = ?");
        s.params << bound(c.value);
    }
    s.sql += QStringLiteral(" WHERE ");
    // `first` is shared by both calls of `condition`, so " AND " also joins the last key column to
    // the first guard column.
    bool first = true;
    const auto condition = [&](const QList<ColumnValue>& columns, QLatin1StringView test) {
        for (const ColumnValue& c : columns) {
            if (!first)
                s.sql += QStringLiteral(" AND ");
            first = false;
            s.sql += Sql::ident(c.column) + test;
            s.params << bound(c.value);
        }
    };
    condition(key, QLatin1StringView(" = ?"));
    // IS NOT DISTINCT FROM treats two NULLs as equal, so a field loaded as NULL still matches
    // while it stays NULL.
    condition(unchanged, QLatin1StringView(" IS NOT DISTINCT FROM ?"));
    return s;
}

BoundStatement DatasetStatements::update(const Row& original, const Row& values, const QList<bool>& changed,
                                         const QList<bool>& guarded) const
{
    // Without a guard list, the changed fields guard themselves. Take NAME changed, CITY unchanged
    // and key ID: the result is SET NAME = ? WHERE ID = ? AND NAME IS NOT DISTINCT FROM ?, bound
    // to the new NAME, the loaded ID and the loaded NAME.
    const QList<bool>& loadedWhere = guarded.isEmpty() ? changed : guarded;
    QList<ColumnValue> set, key, unchanged;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].calculated)
            continue;
        if (changed.value(int(i)))
            set.append({m_fields[i].name, values.value(int(i))});
        // Key fields are kept out of the guards because the key condition already binds their
        // loaded values. value() returns false past the end of a shorter list.
        if (loadedWhere.value(int(i)) && !m_keys.contains(int(i)))
            unchanged.append({m_fields[i].name, original.value(int(i))});
    }
    // The key is bound from the loaded row, so a change to a key field still finds the row by its
    // old key.
    for (int k : m_keys)
        key.append({m_fields[k].name, original.value(k)});
    return guardedUpdate(m_table, set, key, unchanged);
}

BoundStatement DatasetStatements::remove(const Row& original) const
{
    BoundStatement s;
    s.sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(Sql::ident(m_table));
    s.sql += whereKey(original, s.params);
    return s;
}

BoundStatement DatasetStatements::change(ChangeKind kind, const Row& original, const Row& values,
                                         const QList<bool>& changed, const QList<bool>& guarded) const
{
    switch (kind) {
    case ChangeKind::Insert:
        return insert(values);
    case ChangeKind::Update:
        return update(original, values, changed, guarded);
    case ChangeKind::Delete:
        break;
    }
    return remove(original);
}

DbError DatasetStatements::explained(const DbError& error, ChangeKind kind, const Row& values,
                                     const QList<bool>& changed) const
{
    // Only too-long and duplicate-key errors are rewritten.
    if (!error.isTooLong() && !error.isDuplicateKey())
        return error;
    QString reason = error.reason();
    // Cuts everything from the key-value part onward, then the spaces, dashes and line breaks
    // before it. A reason whose last line is "-Problematic key value is (...)" keeps only the
    // lines above that one.
    const qsizetype refused = reason.indexOf(QLatin1String("Problematic key value is"));
    if (refused >= 0) {
        reason.truncate(refused);
        while (reason.endsWith(QLatin1Char(' ')) || reason.endsWith(QLatin1Char('-')) || reason.endsWith(QLatin1Char('\n')))
            reason.chop(1);
    }
    if (error.isTooLong())
        return tooLong(error, reason, kind, values, changed);
    return duplicate(error, reason);
}

DbError DatasetStatements::tooLong(const DbError& error, const QString& reason, ChangeKind kind, const Row& values,
                                   const QList<bool>& changed) const
{
    QStringList lines, columns;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        const QVariant& v = values.value(int(i));
        // A field counts as written on an insert when it holds a value, the same rule insert()
        // uses. On an update it counts when it is marked changed.
        const bool written = kind == ChangeKind::Insert ? !v.isNull() : changed.value(int(i));
        if (!written || f.calculated || f.length <= 0 || v.isNull() || f.type.id() != QMetaType::QString)
            continue;
        // Characters are counted as code points, so a character outside the basic plane counts
        // once. A field of length 10 holding 12 characters adds a line quoting 10 and 12, and the
        // field's name.
        const qsizetype chars = v.toString().toUcs4().size();
        if (chars <= f.length)
            continue;
        lines << QStringLiteral("Il campo %1 accetta al massimo %2 caratteri: il valore scritto ne ha %3.")
                     .arg(f.name)
                     .arg(f.length)
                     .arg(chars);
        columns << f.name;
    }
    // No written field is over its limit, so the server's error comes back as it came.
    if (lines.isEmpty())
        return error;
    // The user's lines come first and the trimmed reason follows. The offending fields are
    // attached to the error for the caller.
    DbError out(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + reason, error);
    out.setColumns(columns);
    return out;
}

DbError DatasetStatements::duplicate(const DbError& error, const QString& reason) const
{
    // The wording follows the number of columns the error names: none, one, or several joined with
    // commas.
    const QStringList& columns = error.columns();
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
    return DbError(text + QLatin1Char('\n') + reason, error);
}
