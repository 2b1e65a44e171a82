/*
 * Turns the member dataset into export files. addressesOf and contactsOf read each record of the
 * ISC dataset by field name; mailList encodes the addresses as Windows-1252 lines ending in CRLF,
 * contacts builds a CSV with a fixed header in UTF-16LE; writeFile stores the bytes. An inactive
 * dataset gives empty lists, so the exports then hold no data lines.
 */
#include "importexport/MemberExports.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "ui/Windows1252.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

namespace MemberExports {

namespace {

// Quotes a value only when it holds a comma, a double quote, CR or LF, doubling inner quotes:
// Rossi, "Bo" becomes "Rossi, ""Bo""". A null value gives an empty field.
QString field(const QVariant& v)
{
    const QString s = v.isNull() ? QString() : v.toString();
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString quoted = s;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QByteArray mailList(const QStringList& addresses)
{
    QString text;
    for (const QString& a : addresses)
        text += a + QStringLiteral("\r\n");
    return Windows1252::encode(text);
}

QByteArray contacts(const QList<Contact>& members)
{
    const QString end = QStringLiteral("\n\r");
    QString text = QStringLiteral("Name,Give Name,Family Name,Occupation,Priority,E-mail 1 - Value,Phone 1 - Value") + end;
    for (const Contact& m : members) {
        // Members with a null surname or name are skipped; an empty but non-null one is still
        // written.
        if (m.surname.isNull() || m.name.isNull())
            continue;
        const QStringList fields{field(m.surname.toString() + QLatin1Char(' ') + m.name.toString()),
                                 field(m.name),
                                 field(m.surname),
                                 field(m.role),
                                 field(m.state),
                                 field(m.email),
                                 field(m.mobile)};
        text += fields.join(QLatin1Char(',')) + end;
    }
    QStringEncoder utf16(QStringConverter::Utf16LE);   // no byte-order mark
    return utf16.encode(text);
}

QStringList addressesOf(const Dataset& isc)
{
    QStringList out;
    if (!isc.isActive())
        return out;
    const int email = isc.fieldIndexOrThrow(QStringLiteral("EMAIL"));
    out.reserve(isc.recordCount());
    for (int r = 0; r < isc.recordCount(); ++r) {
        const QVariant v = isc.valueAt(r, email);
        // A null email becomes an empty string, so the list keeps one entry per record, in record
        // order.
        out.append(v.isNull() ? QString() : v.toString());
    }
    return out;
}

QList<Contact> contactsOf(const Dataset& isc)
{
    QList<Contact> out;
    if (!isc.isActive())
        return out;
    const int cogn = isc.fieldIndexOrThrow(QStringLiteral("COGN")), nome = isc.fieldIndexOrThrow(QStringLiteral("NOME")),
              ruolo = isc.fieldIndexOrThrow(QStringLiteral("RUOLO")), stato = isc.fieldIndexOrThrow(QStringLiteral("STATO")),
              email = isc.fieldIndexOrThrow(QStringLiteral("EMAIL")), cell = isc.fieldIndexOrThrow(QStringLiteral("CELL"));
    out.reserve(isc.recordCount());
    for (int r = 0; r < isc.recordCount(); ++r)
        out.append({isc.valueAt(r, cogn), isc.valueAt(r, nome), isc.valueAt(r, ruolo), isc.valueAt(r, stato),
                    isc.valueAt(r, email), isc.valueAt(r, cell)});
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; a failed open,
    // a short write or a failed commit leaves any existing file as it was and raises AppError.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace MemberExports
