#pragma once
#include <QString>

// Font families for painting. A template names its fonts as the office world
// does (Arial by default); where that family is not installed, an installed
// family with the same metrics stands in (Liberation Sans for Arial).
class ReportFonts {
public:
    static QString installedFamily(const QString& family);
};
