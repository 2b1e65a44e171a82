#pragma once
#include "support/TempDatabase.h"
#include "data/Dataset.h"
#include "data/Tdm.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

// A data module connected to a fresh database made from the given scripts
// (by default the schema alone, no rows), plus a second, independent
// attachment to the same file for reading back what was really committed.
class DataModuleTest : public ::testing::Test {
protected:
    explicit DataModuleTest(const QStringList& scripts = {QStringLiteral("schema.sql")}) : db(scripts) {}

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

    // Reads one value through the second attachment (its own transaction).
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

    void execOther(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(other));
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    void addMember(int id, const QString& surname, const QString& usn = {})
    {
        module->FQ(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME, USN) VALUES (?, ?, 'ANNA', ?)"),
                   {id, surname, usn.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(usn)});
    }

    TempDatabase db;
    std::unique_ptr<Tdm> module;
    QString other;
};
