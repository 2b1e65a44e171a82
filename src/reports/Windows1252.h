#pragma once
#include <QByteArray>
#include <QString>

// The Windows "ANSI" code page. Characters it cannot hold become "?".
class Windows1252 {
public:
    static QByteArray encode(QStringView text);
};
