#pragma once
#include <QByteArray>
#include <QString>

// The Windows "ANSI" code page. Characters it cannot hold become "?".
class Windows1252 {
public:
    static QByteArray encode(QStringView text);
    // Every byte is a character: 0x80-0x9F through the code page's table
    // (the five bytes it leaves undefined keep their own code point).
    static QString decode(QByteArrayView bytes);
};
