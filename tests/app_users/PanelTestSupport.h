#pragma once
#include "support/TempDatabase.h"
#include "data/Dataset.h"
#include "data/Tdm.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>
#include <memory>

// A data module on a fresh copy of the schema and the test fixture, and a
// second attachment for reading back what really reached the database.
class PanelDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = std::make_unique<Tdm>();
        module->connectServer(db.params());
        other = QUuid::createUuid().toString();
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
        o.setDatabaseName(db.path());
        o.setUserName(QStringLiteral("SYSDBA"));
        o.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(o.open());
    }

    void TearDown() override
    {
        module.reset();
        QSqlDatabase::database(other, false).close();
        QSqlDatabase::removeDatabase(other);
    }

    QVariant readBack(const QString& sql, const QVariantList& params = {})
    {
        QSqlDatabase o = QSqlDatabase::database(other);
        QSqlQuery q(o);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }

    int countOf(const QString& sql, const QVariantList& params = {}) { return readBack(sql, params).toInt(); }

    TempDatabase db;
    std::unique_ptr<Tdm> module;
    QString other;
};
