#pragma once
#include "reports/ReportTemplate.h"

#include <QString>

// Writes a template as ".fqr" text, the form ReportTemplateReader reads.
// Attributes left at their defaults are not written, but for a line's
// thickness, which the shipped templates always give.
class ReportTemplateWriter {
public:
    static QString toText(const ReportTemplate& t);
    // Saves text as a template file (UTF-8, replaced atomically); throws AppError.
    static void saveText(const QString& text, const QString& path);
};
