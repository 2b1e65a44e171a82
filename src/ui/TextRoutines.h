#pragma once

#include <QString>
#include <QStringList>

namespace UiRoutines {

// The text without its first "&" (later ones stay).
QString RemoveAmpersand(const QString& text);

// Form test of an e-mail address (never throws):
// 1. contains "@"; 2. none of "..", "@@", ".@"; 3. does not begin with "."
// or "@"; 4. split at the first "@": local part not empty, domain part at
// least 5 characters; 5. the domain has a "." with at least two characters
// after its first one; 6. local and domain parts only use A-Z, a-z, 0-9,
// "+", "-", "." and "_".
bool IsValidEmail(const QString& address);

// The e-mail check button: tells the user, in the plain box, whether the
// address is formally correct. Returns the outcome.
bool verifyMailMessage(const QString& address);

// Whether the text is a date typed as dd/MM/yyyy (ValueFormat::parseDate).
bool IsDate(const QString& text);

// A uniformly drawn integer from 0 to n-1, from the system's cryptographic
// source; 0 when n <= 0.
int GetRandomInt(int n);

// Fills `lines` with the pieces of `text` between occurrences of `delimiter`
// (any length, case-sensitive). Empty pieces stay: adjacent delimiters give an
// empty line, a trailing delimiter a last empty line, an empty text one empty
// line. An empty delimiter gives the whole text as one line.
void ParseDelimited(QStringList& lines, const QString& text, const QString& delimiter);
QStringList ParseDelimited(const QString& text, const QString& delimiter);

} // namespace UiRoutines
