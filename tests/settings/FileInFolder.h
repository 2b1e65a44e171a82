#pragma once
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file of a temporary folder, written and read as raw bytes.
class FileInFolder : public ::testing::Test {
protected:
    explicit FileInFolder(const QString& name) : path(dir.filePath(name)) {}

    void put(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
};
