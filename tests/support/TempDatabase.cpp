/*
 * Each distinct list of scripts is built into a template database once, kept in templateFor's
 * static cache for the test program's life. Every TempDatabase copies that template into its own
 * temporary folder, and params() points an embedded SYSDBA connection at the copy.
 */
#include "TempDatabase.h"
#include "data/DatabaseScripts.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// One made-from-scripts file per list of scripts, kept for the test program's life.
QString templateFor(const QStringList& scripts)
{
    static QTemporaryDir cache;
    static QHash<QString, QString> made;
    // The key joins the names with '|', so the same scripts in another order make a separate
    // template.
    const QString key = scripts.join(QLatin1Char('|'));
    auto it = made.find(key);
    if (it != made.end())
        return it.value();
    QStringList paths;
    for (const QString& s : scripts)
        paths << TempDatabase::script(s);
    // Naming by the map's size gives template0.fdb, template1.fdb and so on, one new file for each
    // new key.
    const QString file = cache.path() + QStringLiteral("/template%1.fdb").arg(made.size());
    DatabaseScripts::createDatabase(file, paths);
    made.insert(key, file);
    return file;
}

} // namespace

QString TempDatabase::script(const QString& fileName)
{
    return DatabaseScripts::scriptsDir() + QLatin1Char('/') + fileName;
}

TempDatabase::TempDatabase(const QStringList& scripts)
{
    m_path = m_dir.path() + QStringLiteral("/test.fdb");
    const QString tmpl = templateFor(scripts);
    // A failed copy throws, so the object is never left without its database file.
    if (!QFile::copy(tmpl, m_path))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

ConnectionParams TempDatabase::params() const
{
    ConnectionParams p;
    p.database = m_path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}
