#pragma once
#include "taxcode/MunicipalityLookup.h"

#include <QList>
#include <QString>

class Dataset;

// The municipalities database: the local file Folva_Data/COMUNI.FDB beside
// the program, table COM, opened in-process with the embedded engine on the
// data module's connection ConnComuni. The program only reads it.

inline constexpr auto kComuniFile = "Folva_Data/COMUNI.FDB";

// The file's full path under the program folder of the settings.
QString comuniDatabasePath();

// Connects ConnComuni anew (as the settings' database administrator; the
// embedded engine needs no password, so none is sent) and re-reads the whole
// table COM into dm->COMUNI with "SELECT * FROM COM ORDER BY COMUNE".
// Throws AppError naming the file when it does not exist or cannot be read,
// DbError when the connection or the query fails.
void OpenConnToComuni();

// Every row loaded in the dataset (the whole table, whatever filter or order
// the dataset shows), as a lookup by name and by cadastral code.
MunicipalityList loadedMunicipalities(const Dataset& comuni);
// The same over dm->COMUNI.
MunicipalityList loadedMunicipalities();

// The municipalities of one province ordered by name, read by a query of
// their own on ConnComuni: dm->COMUNI, and so the tax-code lookups, keep the
// whole table. Opens the database first when ConnComuni is not open.
QList<Municipality> provinceMunicipalities(const QString& prov);
