/*
 * Test support for the mail settings. PrintTo lets googletest print a MailProfile field by field
 * in failure messages. MailSettingsTest gives each test a TSettings rooted in its own temporary
 * folder, with helpers that read or replace the raw bytes of that settings file.
 */
#pragma once
#include "mail/MailAccounts.h"
#include "settings/TSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// The signature lines are joined with a literal backslash and n, so the whole profile prints on
// one line.
inline void PrintTo(const MailProfile& p, std::ostream* os)
{
    *os << "{" << p.server.toStdString() << " | " << p.port.toStdString() << " | " << p.user.toStdString() << " | "
        << p.password.toStdString() << " | " << p.fromAddress.toStdString() << " | " << p.fromName.toStdString()
        << " | " << p.signature.join(QStringLiteral("\\n")).toStdString() << "}";
}

// A settings file of its own in a temporary program folder.
class MailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<TSettings>(dir.path());
    }

    QByteArray fileBytes() const
    {
        QFile f(settings->fileName());
        // Returns empty bytes when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes)
    {
        QFile f(settings->fileName());
        // Truncate replaces the whole file, so the test sets the exact content that TSettings will
        // read.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir;
    std::unique_ptr<TSettings> settings;
};
