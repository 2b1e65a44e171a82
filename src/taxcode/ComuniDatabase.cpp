/*
 * Gives the tax-code functions access to the municipalities table in a local file opened through
 * the data module dm. OpenConnToComuni reconnects and loads the whole table into dm->COMUNI.
 * loadedMunicipalities turns those loaded rows into a MunicipalityList. provinceMunicipalities
 * runs its own query on the same connection, opening it first when needed. Every entry point calls
 * requireModule first, since both dm and Settings must exist.
 */
#include "taxcode/ComuniDatabase.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Sql.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kComuniSql = QStringLiteral("SELECT * FROM COM ORDER BY COMUNE");

QString rtrimmed(const QVariant& v)
{
    // Only trailing spaces go, so "AB  " gives "AB"; leading spaces and other white space stay. A
    // null value gives the empty text.
    if (v.isNull())
        return {};
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
    return s;
}

void requireModule()
{
    if (!dm || !Settings)
        throw AppError(QStringLiteral("Il programma non è inizializzato: database dei comuni non disponibile."));
}

} // namespace

QString comuniDatabasePath()
{
    requireModule();
    return Settings->programFolder() + QLatin1Char('/') + QLatin1String(kComuniFile);
}

void OpenConnToComuni()
{
    requireModule();
    // Disconnecting first makes each call start a fresh connection, even when one is already open.
    dm->disconnectComuni();

    // The embedded engine would answer a missing file with an obscure error
    // of its own: say plainly which file is missing.
    const QString path = comuniDatabasePath();
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        throw AppError(QStringLiteral("Il database dei comuni non è stato trovato:\n\r%1").arg(path),
                       QStringLiteral("FOLVA TRESK: database dei comuni"));
    if (!file.isReadable())
        throw AppError(QStringLiteral("Il database dei comuni non è leggibile:\n\r%1").arg(path),
                       QStringLiteral("FOLVA TRESK: database dei comuni"));

    ConnectionParams p;
    p.database = path;              // no host: opened in-process
    p.user = Settings->adminUser(); // the embedded engine takes no password
    dm->connectComuni(p);

    // The tax code always searches the whole table, whatever else was read
    // from this database before.
    dm->COMUNI->setSql(kComuniSql);
    dm->COMUNI->open();
}

MunicipalityList loadedMunicipalities(const Dataset& comuni)
{
    QList<Municipality> rows;
    if (!comuni.isActive())
        return MunicipalityList(rows);
    // The first three columns are required and throw when absent. The others give -1 when missing,
    // and text() turns that into an empty string, as it does with null values.
    const int name = comuni.fieldIndexOrThrow(QStringLiteral("COMUNE"));
    const int code = comuni.fieldIndexOrThrow(QStringLiteral("CODCOM"));
    const int prov = comuni.fieldIndexOrThrow(QStringLiteral("PROV"));
    const int cap = comuni.fieldIndex(QStringLiteral("CAP"));
    const int pretel = comuni.fieldIndex(QStringLiteral("PRETEL"));
    const int nazione = comuni.fieldIndex(QStringLiteral("NAZIONE"));
    const auto text = [](const Dataset::Row& row, int i) {
        return i < 0 || row.value(i).isNull() ? QString() : row.value(i).toString();
    };
    rows.reserve(comuni.totalCount());
    // Rows are taken from the store by totalCount and storeRow, so no row is left out because of
    // the dataset's filter or order.
    for (int i = 0; i < comuni.totalCount(); ++i) {
        const Dataset::Row& row = comuni.storeRow(i);
        rows.append(Municipality{text(row, name), text(row, code), text(row, prov), text(row, cap),
                                 text(row, pretel), text(row, nazione)});
    }
    return MunicipalityList(std::move(rows));
}

MunicipalityList loadedMunicipalities()
{
    requireModule();
    return loadedMunicipalities(*dm->COMUNI);
}

QList<Municipality> provinceMunicipalities(const QString& prov)
{
    requireModule();
    // Opening also reloads dm->COMUNI with the full table.
    if (!dm->connComuni().isOpen())
        OpenConnToComuni();
    QSqlQuery q(dm->connComuni());
    Sql::query(q,
              QStringLiteral("SELECT COMUNE, CODCOM, PROV, CAP, PRETEL, NAZIONE FROM COM WHERE PROV = ? "
                             "ORDER BY COMUNE"),
              {prov});
    QList<Municipality> list;
    while (q.next()) {
        // The name, PRETEL and NAZIONE columns keep their text as stored, while CODCOM, PROV and
        // CAP lose their trailing spaces.
        list.append(Municipality{q.value(0).isNull() ? QString() : q.value(0).toString(), rtrimmed(q.value(1)),
                                 rtrimmed(q.value(2)), rtrimmed(q.value(3)),
                                 q.value(4).isNull() ? QString() : q.value(4).toString(),
                                 q.value(5).isNull() ? QString() : q.value(5).toString()});
    }
    return list;
}
