#include "data/DatasetLoader.h"
#include "data/Sql.h"

#include <QDate>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Firebird's type code for CHAR(n) (SQL_TEXT; the low bit marks "nullable").
constexpr int kSqlText = 452;
// BLOB (SQL_BLOB); the schema keeps only text in blobs.
constexpr int kSqlBlob = 520;

// A column's text pool: after this many values, a pool that kept more than a
// quarter of them is dropped; no pool grows beyond the second limit.
constexpr int kPoolTrial = 2048;
constexpr int kPoolLimit = 65536;

bool isIntegerKey(QMetaType type)
{
    const int t = type.id();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Short;
}

} // namespace

QVariant DatasetLoader::blobText(const QVariant& v)
{
    return QVariant(v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString());
}

QString DatasetLoader::rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

DatasetLoader::DatasetLoader(QSqlQuery& query, const std::vector<FieldDef>& added) : m_query(query)
{
    describe(added);
}

void DatasetLoader::describe(const std::vector<FieldDef>& added)
{
    const QSqlRecord rec = m_query.record();
    m_stored = rec.count();
    m_fields.reserve(std::size_t(m_stored) + added.size());
    m_columns.resize(std::size_t(m_stored));
    for (int i = 0; i < m_stored; ++i) {
        const QSqlField f = rec.field(i);
        FieldDef d;
        d.name = f.name();
        d.type = f.metaType();
        d.isChar = (f.typeID() & ~1) == kSqlText;
        const bool blob = (f.typeID() & ~1) == kSqlBlob;
        if (blob)
            d.type = QMetaType::fromType<QString>();
        // A text BLOB has no declared length (the driver gives the size of
        // its id); other texts their length in characters (UTF8: 4 bytes).
        d.length = d.type.id() == QMetaType::QString && !blob ? int(f.length()) / 4 : 0;
        if (blob)
            m_columns[i].kind = Kind::Blob;
        else if (d.isChar)
            m_columns[i].kind = Kind::Char;
        else if (d.type.id() == QMetaType::QString)
            m_columns[i].kind = Kind::Text;
        m_fields.push_back(d);
    }
    for (const FieldDef& c : added)
        m_fields.push_back(c);
}

void DatasetLoader::reuse(const std::vector<FieldDef>& fields, const std::vector<Row>& rows, const QStringList& keyNames)
{
    m_previous = nullptr;
    m_keyColumn = -1;
    m_previousRow.clear();
    if (keyNames.size() != 1 || rows.empty() || fields.size() != m_fields.size())
        return;
    for (int i = 0; i < m_stored; ++i) {
        const FieldDef& was = fields[std::size_t(i)];
        const FieldDef& is = m_fields[std::size_t(i)];
        if (was.name != is.name || was.type != is.type || was.isChar != is.isChar)
            return;
        if (m_keyColumn < 0 && is.name.compare(keyNames.first(), Qt::CaseInsensitive) == 0)
            m_keyColumn = i;
    }
    if (m_keyColumn < 0 || !isIntegerKey(m_fields[std::size_t(m_keyColumn)].type)) {
        m_keyColumn = -1;
        return;
    }
    m_previous = &rows;
    m_previousRow.reserve(qsizetype(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QVariant& k = rows[r].at(m_keyColumn);
        if (!k.isNull())
            m_previousRow.insert(k.toLongLong(), int(r));
    }
}

void DatasetLoader::run()
{
    while (m_query.next()) {
        if (m_previous) {
            const QVariant k = m_query.value(m_keyColumn);
            const auto it = k.isNull() ? m_previousRow.constEnd() : m_previousRow.constFind(k.toLongLong());
            if (it != m_previousRow.constEnd() && sameAsStored((*m_previous)[std::size_t(*it)])) {
                m_rows.push_back((*m_previous)[std::size_t(*it)]);
                continue;
            }
        }
        m_rows.push_back(readRow());
    }
    if (m_query.lastError().isValid())
        throw Sql::error(m_query.lastError());
}

bool DatasetLoader::sameAsStored(const Row& old) const
{
    for (int i = 0; i < m_stored; ++i) {
        const QVariant v = m_query.value(i);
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
            if (m_columns[std::size_t(i)].kind == Kind::Char)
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
}

DatasetLoader::Row DatasetLoader::readRow()
{
    Row r;
    r.reserve(int(m_fields.size()));
    for (int i = 0; i < m_stored; ++i) {
        QVariant v = m_query.value(i);
        Column& c = m_columns[std::size_t(i)];
        if (v.isNull())
            r.append(c.kind == Kind::Blob ? QVariant(QMetaType::fromType<QString>()) : std::move(v));
        else if (c.kind == Kind::Blob)
            r.append(blobText(v));
        else if (c.kind == Kind::Plain || v.typeId() != QMetaType::QString)
            r.append(std::move(v));
        else if (c.pooling)
            r.append(pooled(c, *static_cast<const QString*>(v.constData())));
        else
            r.append(c.kind == Kind::Char ? QVariant(rightTrimmed(v.toString())) : std::move(v));
    }
    for (std::size_t i = std::size_t(m_stored); i < m_fields.size(); ++i)
        r.append(QVariant(m_fields[i].type));
    return r;
}

QVariant DatasetLoader::pooled(Column& c, const QString& text)
{
    QVariant stored;
    const auto found = c.pool.constFind(text);
    if (found != c.pool.constEnd()) {
        stored = QVariant(*found);
    } else {
        const QString kept = c.kind == Kind::Char ? rightTrimmed(text) : text;
        c.pool.insert(text, kept);
        stored = QVariant(kept);
    }
    if (++c.seen == kPoolTrial && c.pool.size() > c.seen / 4) {
        c.pooling = false;   // mostly distinct: pooling would only cost
        c.pool = {};
    } else if (c.pool.size() > kPoolLimit) {
        c.pooling = false;
        c.pool = {};
    }
    return stored;
}
