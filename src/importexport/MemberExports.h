#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;

// The two exports of the members the members table shows, in its order: a
// list of their e-mail addresses and a contacts file for address books. The
// files' bytes are built here; the commands that ask for the file name live
// in ExportsMenu.
namespace MemberExports {

// One address a line (a missing address gives an empty line), in the
// Windows-1252 code page ("?" for what it cannot hold), carriage return and
// line feed after every line, the last one included; no byte-order mark.
QByteArray mailList(const QStringList& addresses);

struct Contact {
    QVariant surname, name, role, state, email, mobile;   // COGN, NOME, RUOLO, STATO, EMAIL, CELL
};

// The header "Name,Give Name,Family Name,Occupation,Priority,E-mail 1 -
// Value,Phone 1 - Value", then one line per member with a surname and a
// name: "COGN NOME", NOME, COGN, RUOLO, STATO, EMAIL, CELL separated by ",".
// A field holding a comma, a double quote or a line break is written between
// double quotes, its quotes doubled. Every line, the header included, ends
// with a line feed followed by a carriage return; the whole text is UTF-16
// little-endian without a byte-order mark.
QByteArray contacts(const QList<Contact>& members);

// The rows the member list shows, in its order.
QStringList addressesOf(const Dataset& isc);
QList<Contact> contactsOf(const Dataset& isc);

// Writes a whole file at once: a failure leaves no partial file (and an
// existing one as it was). Throws AppError.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace MemberExports
