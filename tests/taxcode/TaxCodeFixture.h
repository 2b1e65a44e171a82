#pragma once
#include "support/TempDatabase.h"

#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberQueries.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// A program folder of its own with a municipalities database made from the
// project's scripts (Folva_Data/COMUNI.FDB, the small test list), the data
// module connected to a copy of the test fixture database, and every message
// box answered by a script.
class TaxCodeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/Folva_Data")));
        if (withComuniFile) {
            ASSERT_TRUE(QFile::copy(comuni.path(), comuniPath()));
        }
        settings = std::make_unique<TSettings>(folder.path());
        Settings = settings.get();
        module = std::make_unique<Tdm>();
        dm = module.get();
        module->connectServer(db.params());
        responder = std::make_unique<ScopedResponder>();
    }

    void TearDown() override
    {
        responder.reset();
        module.reset();
        settings.reset();
        dm = nullptr;
        Settings = nullptr;
    }

    QString comuniPath() const { return folder.path() + QStringLiteral("/Folva_Data/COMUNI.FDB"); }

    // Opens the members and makes member `id` the current row.
    void openMember(int id)
    {
        module->ISC->open(MemberQueries::kDefaultSql);
        ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), id));
    }

    // Reads a column of member `id` as stored in the database (CHAR
    // columns without their padding).
    QVariant stored(int id, const QString& column)
    {
        QSqlQuery q = module->FQ(QStringLiteral("SELECT %1 FROM ISC WHERE ID = ?").arg(column), {id});
        if (!q.next())
            return QVariant();
        QVariant v = q.value(0);
        if (!v.isNull() && v.typeId() == QMetaType::QString) {
            QString s = v.toString();
            while (s.endsWith(u' '))
                s.chop(1);
            v = s;
        }
        return v;
    }

    bool withComuniFile = true;
    QTemporaryDir folder;
    TempDatabase comuni{{QStringLiteral("comuni.sql"), QStringLiteral("comuni_fixture.sql")}};
    TempDatabase db;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<ScopedResponder> responder;
};
