#pragma once
#include <QString>

#include <ibase.h>

// The text of a status vector of Firebird's client library, one line per
// message, as the server wrote it.
inline QString clientStatusText(const ISC_STATUS* status)
{
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buf);
    }
    return text;
}
