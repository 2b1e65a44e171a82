/*
 * Reads text files for the import preview. decode picks the encoding. forEachLine and lines split
 * plain text at any line end. scan walks semicolon-separated records with quoting, and parse
 * collects them. The splitters handle CR LF, LF and a lone CR alike, and none adds an empty entry
 * for a line end at the very end of the text. scan reports each field through a callback and
 * closes each record with a second one, so a caller can stop collecting or cap field sizes without
 * building lists.
 */
#include "importexport/CsvReader.h"

#include "ui/Windows1252.h"

#include <QStringDecoder>

namespace CsvReader {

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE marks little-endian UTF-16 and FE FF big-endian. The two mark bytes are skipped
        // before decoding.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Without a mark, the whole text is decoded as UTF-8 first. Any invalid sequence makes the
    // whole file fall back to Windows-1252, never a mix of the two.
    if (!utf8.hasError())
        return text;
    return Windows1252::decode(bytes);
}

void forEachLine(const QString& text, const std::function<void(QStringView)>& line)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        line(QStringView(text).mid(start, i - start));
        // CR LF is one line end, so no empty line appears between the CR and the LF.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // When the text ends with a line end, start equals n and no empty last line is added.
    if (start < n)
        line(QStringView(text).mid(start));
}

QStringList lines(const QString& text)
{
    QStringList out;
    forEachLine(text, [&](QStringView line) { out.append(line.toString()); });
    return out;
}

void scan(const QString& text, QChar separator, qsizetype maxField, const std::function<void(const QString&)>& onField,
          const std::function<void()>& endRecord)
{
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A record is reported at the end of the text only when something of it was read. This is why
    // a final line end adds no record.
    bool pending = false;   // something of the current record has been read
    auto add = [&](QChar c) {
        // Characters stop being added once the field holds maxField + 1, so the reader sees the
        // field is too long without it growing further.
        if (field.size() <= maxField)
            field += c;
    };
    while (i < n) {
        QChar c = text.at(i);
        // A quote opens a quoted field only at the start of a field. Later, as in a"b, it is an
        // ordinary character. A quoted field left unclosed runs to the end of the text.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field: to the closing quote, doubled quotes are one.
            ++i;
            while (i < n) {
                c = text.at(i);
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        add(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                add(c);
                ++i;
            }
            pending = true;
            continue;
        }
        if (c == separator) {
            onField(field);
            field.clear();
            pending = true;
            ++i;
            continue;
        }
        // A line end outside quotes ends the field and the record. An empty line therefore gives
        // one empty field.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            onField(field);
            endRecord();
            field.clear();
            pending = false;
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
            continue;
        }
        add(c);
        pending = true;
        ++i;
    }
    if (pending) {
        onField(field);
        endRecord();
    }
}

QList<QStringList> parse(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    // The cap is the whole text's length, so parse never cuts a field.
    scan(text, separator, text.size(), [&](const QString& f) { record.append(f); },
         [&] {
             records.append(record);
             record.clear();
         });
    return records;
}

} // namespace CsvReader
