#pragma once
#include <QString>

// One row of the municipalities table COM.
struct Municipality {
    QString name;           // COMUNE
    QString cadastralCode;  // CODCOM
    QString province;       // PROV
    QString postcode;       // CAP
    QString phonePrefix;    // PRETEL
    QString country;        // NAZIONE
};
