#pragma once
#include <QByteArray>
#include <QFile>

// A figure of this process from /proc/self/status, in kB ("VmHWM" for the
// peak of resident memory, "VmRSS" for the present one); -1 when unread.
inline long procStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}
