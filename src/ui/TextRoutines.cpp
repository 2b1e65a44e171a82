/*
 * Small text helpers for forms: accelerator stripping, the e-mail form check and its message box,
 * date testing, random integers and splitting on a delimiter. The e-mail check applies its steps
 * in order and stops at the first that fails; the mail-character test accepts only ASCII letters,
 * digits and four signs.
 */
#include "ui/TextRoutines.h"

#include "data/ValueFormat.h"
#include "ui/MessageService.h"

#include <QRandomGenerator>

namespace UiRoutines {

QString RemoveAmpersand(const QString& text)
{
    QString result = text;
    // Only the first "&" is removed: "&&Rossi&" gives "&Rossi&".
    const qsizetype at = result.indexOf(QLatin1Char('&'));
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

namespace {

bool isMailChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
        || u == u'+' || u == u'-' || u == u'.' || u == u'_';
}

bool allMailChars(const QString& s)
{
    for (const QChar c : s)
        if (!isMailChar(c))
            return false;
    return true;
}

} // namespace

bool IsValidEmail(const QString& address)
{
    // 1
    if (!address.contains(QLatin1Char('@')))
        return false;
    // 2
    if (address.contains(QLatin1String("..")) || address.contains(QLatin1String("@@"))
        || address.contains(QLatin1String(".@")))
        return false;
    // 3
    if (address.startsWith(QLatin1Char('.')) || address.startsWith(QLatin1Char('@')))
        return false;
    // 4
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5)
        return false;
    // 5: the first dot's position, counted from 1, is at most length - 2
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    // dot is counted from 0 here. Example: domain "ab.cd" has size 5 and dot 2, and 3 > 3 is
    // false, so it passes; "abcd." has dot 4, and 5 > 3, so it is refused.
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    // 6
    return allMailChars(local) && allMailChars(domain);
}

bool verifyMailMessage(const QString& address)
{
    const bool ok = IsValidEmail(address);
    MessageService::plain(ok ? QStringLiteral("L'indirizzo e-mail è formalmente corretto.")
                             : QStringLiteral("L'indirizzo e-mail non è corretto."));
    return ok;
}

bool IsDate(const QString& text)
{
    return ValueFormat::parseDate(text).isValid();
}

int GetRandomInt(int n)
{
    if (n <= 0)
        return 0;
    return int(QRandomGenerator::system()->bounded(quint32(n)));
}

void ParseDelimited(QStringList& lines, const QString& text, const QString& delimiter)
{
    lines.clear();
    // An empty delimiter keeps the whole text as one line instead of splitting it.
    if (delimiter.isEmpty()) {
        lines.append(text);
        return;
    }
    lines = text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QStringList ParseDelimited(const QString& text, const QString& delimiter)
{
    QStringList lines;
    ParseDelimited(lines, text, delimiter);
    return lines;
}

} // namespace UiRoutines
