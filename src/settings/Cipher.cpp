/*
 * Turns text into upper-case hex and back. Each UTF-8 byte is XORed with the high byte of a 16-bit
 * running key, which then advances from the enciphered byte, so both directions must start from
 * the same key and walk the bytes in the same order.
 */
#include "settings/Cipher.h"

#include <QByteArray>

namespace {

quint16 nextKey(quint8 enciphered, quint16 running)
{
    // The result wraps to 16 bits through the cast.
    return quint16((quint32(enciphered) + running) * kCipherMultiplier + kCipherAddend);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString EncryptStr(const QString& s, quint16 key)
{
    const QByteArray plain = s.toUtf8();
    QByteArray out;
    out.reserve(plain.size());
    quint16 running = key;
    for (char ch : plain) {
        const quint8 c = quint8(ch) ^ quint8(running >> 8);
        out.append(char(c));
        running = nextKey(c, running);
    }
    // Each byte gives two hex digits, so a three-byte UTF-8 text yields six characters.
    return QString::fromLatin1(out.toHex().toUpper());
}

QString DecryptStr(const QString& hex, quint16 key)
{
    // A trailing odd digit is ignored; any non-hex digit makes the whole result empty.
    const qsizetype n = hex.size() / 2;
    QByteArray plain;
    plain.reserve(n);
    quint16 running = key;
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        const quint8 c = quint8(hi * 16 + lo);
        plain.append(char(c ^ quint8(running >> 8)));
        running = nextKey(c, running);
    }
    return QString::fromUtf8(plain);
}
