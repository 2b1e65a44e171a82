/*
 * Pins the behaviour of EncryptStr and DecryptStr: exact ciphertexts for fixed inputs, round trips
 * over many texts and keys, and how decryption treats lower-case, odd-length and malformed hex.
 * Ciphertext is upper-case hex with two digits per UTF-8 byte of the plain text, so its length
 * follows the byte count, not the character count. Decryption accepts either case and ignores a
 * trailing odd digit, but any pair that is not two ASCII hex digits makes the whole result empty.
 */
#include "settings/Cipher.h"

#include <gtest/gtest.h>

namespace {

TEST(Cipher, KnownAnswer)
{
    // Pinned: a change of the constants or of the algorithm would make every
    // saved login and mail password in existing settings files unreadable.
    EXPECT_EQ(EncryptStr(QStringLiteral("Folva QZ"), kDefaultCipherKey), QStringLiteral("2CB43A8BF95012A7"));
    EXPECT_EQ(EncryptStr(QString::fromUtf8("àè€😀"), kDefaultCipherKey), QStringLiteral("A906AE9F9B1D32550A9606"));
    // With key 0 the single byte of "A" (0x41) comes out as "41", its own hex code.
    EXPECT_EQ(EncryptStr(QStringLiteral("A"), 0), QStringLiteral("41"));
    EXPECT_EQ(DecryptStr(QStringLiteral("2CB43A8BF95012A7"), kDefaultCipherKey), QStringLiteral("Folva QZ"));
}

TEST(Cipher, EmptyText)
{
    EXPECT_EQ(EncryptStr(QString(), kDefaultCipherKey), QString());
    EXPECT_EQ(DecryptStr(QString(), kDefaultCipherKey), QString());
}

TEST(Cipher, RoundTripAndLength)
{
    const QString texts[] = {
        QStringLiteral("x"),
        QStringLiteral("Password123!"),
        QString::fromUtf8("perché città è già così"),
        QString::fromUtf8("€ £ ß Ω ж 中文 😀👍"),
        QString::fromUtf8("riga1§riga2§"),
        QString(300, QChar(u'z')),
    };
    const quint16 keys[] = {0, 1, kDefaultCipherKey, 0xFFFF};
    for (const QString& t : texts) {
        for (quint16 key : keys) {
            const QString hex = EncryptStr(t, key);
            // Length follows UTF-8 bytes: "€" is three bytes and takes six hex digits; the
            // 300-character "z" string gives 600.
            EXPECT_EQ(hex.size(), 2 * t.toUtf8().size()) << t.toStdString();
            EXPECT_EQ(hex, hex.toUpper());
            EXPECT_EQ(DecryptStr(hex, key), t) << t.toStdString() << " key " << key;
            // Encryption must be deterministic: the same text and key give the same hex on a
            // second call.
            EXPECT_EQ(EncryptStr(t, key), hex) << "not deterministic";
        }
    }
}

TEST(Cipher, KeyMatters)
{
    const QString t = QStringLiteral("segreto");
    EXPECT_NE(EncryptStr(t, kDefaultCipherKey), EncryptStr(t, kDefaultCipherKey + 1));
    // A wrong key must not give the plain text back; what it gives instead is not fixed by the
    // test.
    EXPECT_NE(DecryptStr(EncryptStr(t, kDefaultCipherKey), 1234), t);
}

TEST(Cipher, LowerCaseAndOddLength)
{
    const QString hex = EncryptStr(QString::fromUtf8("Città"), kDefaultCipherKey);
    EXPECT_EQ(DecryptStr(hex.toLower(), kDefaultCipherKey), QString::fromUtf8("Città"));
    // A trailing unpaired digit is dropped, as in the 17-digit case below, while a lone digit
    // leaves no pair at all and so gives an empty result.
    EXPECT_EQ(DecryptStr(hex + QLatin1Char('7'), kDefaultCipherKey), QString::fromUtf8("Città"));
    EXPECT_EQ(DecryptStr(QStringLiteral("2CB43A8BF95012A7F"), kDefaultCipherKey), QStringLiteral("Folva QZ"));
    EXPECT_EQ(DecryptStr(QStringLiteral("2"), kDefaultCipherKey), QString());
}

TEST(Cipher, InvalidPairGivesEmpty)
{
    const QString bad[] = {
        QStringLiteral("GG"),
        QStringLiteral("2CB43A8BF95012AZ"),   // bad pair after valid ones
        QStringLiteral("2C 4"),
        QStringLiteral("-1"),
        QStringLiteral("+1"),
        QStringLiteral("$1"),
        QStringLiteral("0x"),
        QString::fromUtf8("１２"),           // full-width digits
        QString::fromUtf8("٣٣"),            // Arabic-Indic digits
    };
    // Each entry holds a pair that is not two ASCII hex digits; signs, prefixes, spaces and
    // non-ASCII digits must all be refused rather than read by a lenient number parser.
    for (const QString& h : bad)
        EXPECT_EQ(DecryptStr(h, kDefaultCipherKey), QString()) << h.toStdString();
}

// Bytes that are not valid UTF-8 decode to U+FFFD instead of making the result empty or failing.
TEST(Cipher, InvalidUtf8DoesNotFail)
{
    // "95" deciphers to the single byte 0xFF with the default key.
    EXPECT_EQ(DecryptStr(QStringLiteral("95"), kDefaultCipherKey), QString(QChar(0xFFFD)));
}

} // namespace
