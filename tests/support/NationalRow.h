#pragma once
#include "importexport/NationalFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A row of the national file: the member's tax code, surname and name, the
// rest as given (column -> text) or empty.
inline QStringList national(const QString& code, const QString& surname, const QString& name,
                            const QList<std::pair<int, QString>>& set = {})
{
    using namespace NationalFile;
    QStringList row(kColumns, QString());
    row[Tipologia] = QStringLiteral("DOCENTE");
    row[CodiceFiscale] = code;
    row[Cognome] = surname;
    row[Nome] = name;
    for (const auto& [c, v] : set)
        row[c] = v;
    return row;
}
