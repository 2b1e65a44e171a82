#pragma once
#include "data/Errors.h"

// A template that cannot be used: malformed, or naming an unknown dataset,
// field or reference. Carries where the fault is (1-based line and column,
// 0 when it concerns the file as a whole).
class ReportTemplateError : public AppError {
public:
    ReportTemplateError(const QString& source, int line, int column, const QString& detail)
        : AppError(compose(source, line, column, detail)), m_line(line), m_column(column), m_detail(detail)
    {
    }
    int line() const { return m_line; }
    int column() const { return m_column; }
    const QString& detail() const { return m_detail; }

private:
    static QString compose(const QString& source, int line, int column, const QString& detail)
    {
        QString where = QStringLiteral("Modello di report \"%1\"").arg(source);
        if (line > 0)
            where += QStringLiteral(", riga %1, colonna %2").arg(line).arg(column);
        return where + QStringLiteral(": ") + detail;
    }

    int m_line;
    int m_column;
    QString m_detail;
};
