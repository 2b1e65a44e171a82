#pragma once
#include "reports/ReportTemplate.h"

#include <QString>

// Reads ".fqr" templates (UTF-8 XML). Every fault raises ReportTemplateError
// naming the file, the line and column, and what is wrong: malformed XML, an
// unknown element or attribute, a bad value, an unknown dataset or field, an
// unknown [reference], an unreadable picture.
class ReportTemplateReader {
public:
    static ReportTemplate readFile(const QString& path);
    // Reads template text; pictures given by file name are looked for in
    // baseDir; sourceName names the template in error messages.
    static ReportTemplate readText(const QString& text, const QString& baseDir, const QString& sourceName);
};
