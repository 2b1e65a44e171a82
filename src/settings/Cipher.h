#pragma once
#include <QString>

// Keyed byte-wise stream cipher for the user names and passwords kept in the
// settings file. Plain side: the text's UTF-8 bytes; enciphered side: two
// upper-case hexadecimal digits per byte. Not a protection against anyone
// who has the program, only against a casual look at the file.

// The running key starts at the caller's key and, after every byte, becomes
// (enciphered byte + running key) * kCipherMultiplier + kCipherAddend,
// modulo 65536.
constexpr quint16 kCipherMultiplier = 52845;
constexpr quint16 kCipherAddend = 22719;

// The starting key every caller uses unless the settings file says otherwise.
constexpr quint16 kDefaultCipherKey = 27183;

// Never fails; the empty text gives the empty text.
QString EncryptStr(const QString& s, quint16 key);

// Upper- or lower-case digits; a last single digit is ignored. Returns the
// empty text when any pair is not hexadecimal. Bytes that are not valid UTF-8
// (a text enciphered with another key) come back as U+FFFD replacement
// characters.
QString DecryptStr(const QString& hex, quint16 key);
