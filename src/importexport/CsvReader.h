#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Text files of the preview: their encoding, their lines, and semicolon-
// separated values.
namespace CsvReader {

// The encoding comes from the byte-order mark (UTF-8, UTF-16 LE or BE);
// without one the bytes are UTF-8 when they are valid UTF-8, else
// Windows-1252. The mark itself is not part of the text.
QString decode(const QByteArray& bytes);

// The lines of a text as a text file holds them: CR LF, LF or a lone CR end
// a line; a line end at the very end adds no empty line; an empty text has
// no lines.
QStringList lines(const QString& text);
// The same lines handed out one at a time, without a list of them.
void forEachLine(const QString& text, const std::function<void(QStringView)>& line);

// The records of semicolon-separated text. A field that begins with a double
// quote runs to the closing quote and may hold the separator, line breaks and
// doubled quotes (each one quote); the quotes are not part of the value.
// Anything after a closing quote up to the separator is kept as it stands;
// a quote inside an unquoted field is an ordinary character. An empty line
// is a record of one empty field; a line end at the very end adds no record.
QList<QStringList> parse(const QString& text, QChar separator = QLatin1Char(';'));

// The same records handed out as they are read: `field` for each field of a
// record in turn, then `endRecord`. A field longer than `maxField`
// characters is handed cut to `maxField` + 1 characters (its reader refuses
// it without the text growing further).
void scan(const QString& text, QChar separator, qsizetype maxField, const std::function<void(const QString&)>& field,
          const std::function<void()>& endRecord);

} // namespace CsvReader
