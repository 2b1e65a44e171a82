#pragma once
#include "data/Tdm.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away Firebird database file made from the project's scripts (by
// default the schema and the small test fixture), opened with the embedded
// engine. The scripts run once per test program; each TempDatabase gets its
// own copy of the result in its own temporary folder.
class TempDatabase {
public:
    explicit TempDatabase(const QStringList& scripts = {QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")});

    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    ConnectionParams params() const;

    static QString script(const QString& fileName);

private:
    QTemporaryDir m_dir;
    QString m_path;
};
