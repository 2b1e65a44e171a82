/*
 * Turns a JSON list of municipalities into Municipality rows and writes them to table COM. parse
 * checks and normalises each element and throws AppError at the first bad one, so it returns
 * either all rows or none. store upserts each row by cadastral code through one DirectWrites and
 * commits once at the end. A DbError raised along the way is rethrown with the failing
 * municipality's name and code.
 */
#include "taxcode/ComuniJson.h"

#include "data/DirectWrites.h"
#include "data/Errors.h"
#include "data/Sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

bool isUpperAscii(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigitAscii(QChar c) { return c >= u'0' && c <= u'9'; }

bool isCadastralCode(const QString& code)
{
    // One capital letter then three digits: "A123" passes, while "AB12" and "A12" fail. The caller
    // upper-cases the code before checking it.
    return code.size() == 4 && isUpperAscii(code[0]) && isDigitAscii(code[1]) && isDigitAscii(code[2])
           && isDigitAscii(code[3]);
}

bool isProvince(const QString& prov)
{
    return prov.size() == 2 && isUpperAscii(prov[0]) && isUpperAscii(prov[1]);
}

[[noreturn]] void bad(qsizetype index, const QString& why)
{
    // index is zero-based, so the first element is reported as 1.
    throw AppError(QStringLiteral("Elenco dei comuni non valido: elemento %1, %2.").arg(index + 1).arg(why));
}

} // namespace

namespace ComuniJson {

QList<Municipality> parse(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("Elenco dei comuni non leggibile: %1 (posizione %2).")
                           .arg(error.errorString())
                           .arg(error.offset));
    if (!doc.isArray())
        throw AppError(QStringLiteral("Elenco dei comuni non valido: non è un elenco."));

    const QJsonArray array = doc.array();
    QList<Municipality> rows;
    rows.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            bad(i, QStringLiteral("non è un oggetto"));
        const QJsonObject o = array.at(i).toObject();

        Municipality m;
        // simplified() trims the name and collapses inner runs of white space to one space before
        // upper-casing, so " san  pietro " becomes "SAN PIETRO".
        m.name = o.value(QLatin1String("nome")).toString().simplified().toUpper();
        m.cadastralCode = o.value(QLatin1String("codiceCatastale")).toString().trimmed().toUpper();
        m.province = o.value(QLatin1String("sigla")).toString().trimmed().toUpper();
        m.country = QStringLiteral("ITALIA");
        const QJsonValue cap = o.value(QLatin1String("cap"));
        // Only the first postcode of a list is kept. A missing cap, or one of another type, leaves
        // the postcode empty.
        if (cap.isArray() && !cap.toArray().isEmpty())
            m.postcode = cap.toArray().first().toString().trimmed();
        else if (cap.isString())
            m.postcode = cap.toString().trimmed();

        if (m.name.isEmpty())
            bad(i, QStringLiteral("nome mancante"));
        if (m.name.size() > 36)
            bad(i, QStringLiteral("nome più lungo di 36 caratteri"));
        if (!isCadastralCode(m.cadastralCode))
            bad(i, QStringLiteral("codice catastale non valido"));
        if (!isProvince(m.province))
            bad(i, QStringLiteral("sigla della provincia non valida"));
        // A postcode longer than five characters is dropped, not refused.
        if (m.postcode.size() > 5)
            m.postcode.clear();
        rows.append(m);
    }
    return rows;
}

int store(QSqlDatabase& db, const QList<Municipality>& rows)
{
    Sql::DirectWrites writes(db.connectionName());
    const QString sql = QStringLiteral("UPDATE OR INSERT INTO COM (COMUNE, CODCOM, PROV, CAP, NAZIONE) "
                                       "VALUES (?, ?, ?, ?, ?) MATCHING (CODCOM)");
    // This is a typed null QString, so an empty postcode or country is stored as NULL.
    const QVariant nullText(QMetaType::fromType<QString>());
    for (const Municipality& m : rows) {
        try {
            // MATCHING (CODCOM) updates the row with that code if one exists and inserts one
            // otherwise. PRETEL is not listed, so an update leaves it unchanged, and a code
            // repeated in rows ends with its last values.
            writes.run(sql, {m.name, m.cadastralCode, m.province, m.postcode.isEmpty() ? nullText : QVariant(m.postcode),
                             m.country.isEmpty() ? nullText : QVariant(m.country)});
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Comune %1 (%2) non inserito.\n%3").arg(m.name, m.cadastralCode, e.message()),
                          e);
        }
    }
    writes.commit();
    // The count is of rows sent, updated and inserted alike.
    return int(rows.size());
}

} // namespace ComuniJson
