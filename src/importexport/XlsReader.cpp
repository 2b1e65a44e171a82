/*
 * Reads the first worksheet of an Excel .xls file into SheetCells. The bytes are opened as a
 * compound file, whose sector chains yield the Workbook stream; Biff8Book walks that stream record
 * by record, first gathering number formats, XF records and shared strings from the workbook
 * globals, then reading the first worksheet's cells into a UsedRange. A file with only a Book
 * stream, or with a BIFF version other than 0x0600, is handed whole to FreeXL instead. Structural
 * problems are thrown as Broken with a reason, which XlsReader::read turns into an AppError naming
 * the file; size limits come from ReadBounds.
 */
#include "importexport/XlsReader.h"

#include "data/Errors.h"
#include "importexport/CellText.h"
#include "importexport/ReadBounds.h"
#include "importexport/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <freexl.h>

#include <cstring>
#include <vector>

namespace {

// What makes a file no readable workbook, in words for the user.
struct Broken {
    // Text inserted into the user's error message by XlsReader::read; the single reason "protetto"
    // is turned into the password message instead.
    QString reason;
};

// Little-endian reads at p with no bounds check; each caller must already know that the bytes
// exist.
quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}
double f64(const char* p)
{
    // The eight bytes are taken as a double by copying their bits, which avoids reading one type
    // through a pointer to another.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// -- the compound file ------------------------------------------------------------------

class CompoundFile {
public:
    // Keeps only a reference to bytes, so the array must outlive this object, as it does in
    // XlsReader::read. The constructor loads the whole allocation table and the directory;
    // stream() then only follows chains.
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes)
    {
        const char* h = bytes.constData();
        if (bytes.size() < 512 || std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw Broken{QStringLiteral("non è un file composto di Office")};
        // The sector size is 2 to the power of this field, and only 512 or 4096 bytes are
        // accepted.
        const quint16 shift = u16(h + 0x1E);
        if (shift != 9 && shift != 12)
            throw Broken{QStringLiteral("la sua intestazione è danneggiata")};
        m_sector = 1u << shift;
        m_miniCutoff = u32(h + 0x38);
        // Sector ids count from the sector after the header. For example, a 2048-byte file with
        // 512-byte sectors gives 2047 / 512 = 3 sectors, with ids 0 to 2.
        m_sectors = quint32((bytes.size() - 1) / m_sector);   // the header takes the first sector's room
        const quint32 fatSectors = u32(h + 0x2C);
        if (fatSectors > m_sectors)
            throw Broken{QStringLiteral("la sua tabella di allocazione è danneggiata")};

        // The sectors of the allocation table: 109 in the header, the rest
        // in a chain of further sectors.
        std::vector<quint32> fatIds;
        for (quint32 k = 0; k < std::min<quint32>(fatSectors, 109); ++k)
            fatIds.push_back(u32(h + 0x4C + 4 * k));
        quint32 difat = u32(h + 0x44);
        // Each further sector holds m_sector / 4 - 1 ids, and its last four bytes link to the next
        // one. The loop stops when enough ids are found or the link leaves the file. The step
        // count throws on a chain that loops back on itself.
        for (quint32 steps = 0; fatIds.size() < fatSectors && difat < m_sectors; ++steps) {
            if (steps > m_sectors)
                throw Broken{QStringLiteral("la sua tabella di allocazione è danneggiata")};
            const char* d = sector(difat);
            const quint32 per = m_sector / 4 - 1;
            for (quint32 k = 0; k < per && fatIds.size() < fatSectors; ++k)
                fatIds.push_back(u32(d + 4 * k));
            difat = u32(d + 4 * per);
        }
        // The table is those sectors laid end to end: one 32-bit next-id for each sector of the
        // file.
        m_fat.reserve(fatIds.size() * (m_sector / 4));
        for (quint32 id : fatIds) {
            const char* f = sector(id);
            for (quint32 k = 0; k < m_sector / 4; ++k)
                m_fat.push_back(u32(f + 4 * k));
        }
        // A size of 0 reads the directory chain to its end, with no cut.
        m_directory = chain(u32(h + 0x30), 0, m_fat, m_sector, nullptr);
        m_miniFatStart = u32(h + 0x3C);
    }

    // The stream of that name (case ignored) in the root storage; false
    // when there is none.
    bool stream(QStringView name, QByteArray& out)
    {
        // Directory entries are 128 bytes each. Only entries of type 2 are considered, and a name
        // length outside 2..64 bytes skips the entry.
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const char* e = m_directory.constData() + at;
            const quint16 nameBytes = u16(e + 64);
            const quint8 type = quint8(e[66]);
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            QString entry;
            // The stored length counts a terminating character, so a 16-byte name yields 7
            // characters.
            for (int k = 0; k < nameBytes / 2 - 1; ++k)
                entry += QChar(u16(e + 2 * k));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e + 116);
            const quint32 size = u32(e + 120);
            if (qint64(size) > m_bytes.size())
                throw Broken{QStringLiteral("il foglio di lavoro dichiara una dimensione maggiore del file")};
            // Streams below the cutoff are read through the mini stream. The root entry, the first
            // in the directory, names the chain that holds the mini stream, and the mini
            // allocation table is rebuilt on every call.
            if (size < m_miniCutoff) {
                // Small streams live in 64-byte pieces of the mini stream.
                const char* root = m_directory.constData();
                const QByteArray container = chain(u32(root + 116), u32(root + 120), m_fat, m_sector, nullptr);
                const QByteArray miniFatBytes = chain(m_miniFatStart, 0, m_fat, m_sector, nullptr);
                std::vector<quint32> miniFat(size_t(miniFatBytes.size() / 4));
                for (size_t k = 0; k < miniFat.size(); ++k)
                    miniFat[k] = u32(miniFatBytes.constData() + 4 * k);
                out = chain(start, size, miniFat, 64, &container);
            } else {
                out = chain(start, size, m_fat, m_sector, nullptr);
            }
            return true;
        }
        return false;
    }

private:
    const char* sector(quint32 id) const
    {
        // Rejects an id beyond the counted sectors, or one whose sector would not end inside the
        // file. Sector id sits at (id + 1) × size, because the header fills the first sector's
        // room.
        if (id >= m_sectors || qint64(id + 2) * m_sector > m_bytes.size())
            throw Broken{QStringLiteral("rimanda a una parte che non c'è (file troncato?)")};
        return m_bytes.constData() + qint64(id + 1) * m_sector;
    }

    // The bytes of a chain of sectors (of the file, or of `container` for
    // the mini stream), cut to `size` when given.
    QByteArray chain(quint32 id, quint32 size, const std::vector<quint32>& table, quint32 unit,
                     const QByteArray* container) const
    {
        QByteArray out;
        // The step limit is the number of units the chain could visit, so a cyclic table throws
        // instead of looping forever.
        const qint64 limit = container ? container->size() / unit : m_sectors;
        // 0xFFFFFFFE ends a chain. Each step must land inside the table, or the chain is refused.
        for (qint64 steps = 0; id != 0xFFFFFFFEu; ++steps) {
            if (steps > limit || id >= table.size())
                throw Broken{QStringLiteral("la sua tabella di allocazione è danneggiata")};
            if (container) {
                if (qint64(id + 1) * unit > container->size())
                    throw Broken{QStringLiteral("la sua tabella di allocazione è danneggiata")};
                out.append(container->constData() + qint64(id) * unit, unit);
            } else {
                const qint64 at = qint64(id + 1) * unit;
                if (at >= m_bytes.size())
                    throw Broken{QStringLiteral("rimanda a una parte che non c'è (file troncato?)")};
                // The last sector of the file may be short, so only the bytes present are
                // appended.
                out.append(m_bytes.constData() + at, std::min<qint64>(unit, m_bytes.size() - at));
            }
            // With a size given, reading stops as soon as enough bytes are gathered, and the tail
            // of the chain is never followed.
            if (size && out.size() >= qint64(size))
                break;
            id = table[id];
        }
        // With size 0 the whole chain is returned. Otherwise a chain that is too short throws, and
        // a longer one is truncated to exactly size bytes.
        if (size) {
            if (out.size() < qint64(size))
                throw Broken{QStringLiteral("il foglio di lavoro è troncato")};
            out.truncate(size);
        }
        return out;
    }

    const QByteArray& m_bytes;
    quint32 m_sector = 512;
    quint32 m_sectors = 0;
    quint32 m_miniCutoff = 4096;
    quint32 m_miniFatStart = 0xFFFFFFFEu;
    std::vector<quint32> m_fat;
    QByteArray m_directory;
};

// -- BIFF8 records ---------------------------------------------------------------------------

// A record's body and the bodies of the CONTINUE records after it, read as
// one sequence; texts carry their own rule at the seams.
class Pieces {
public:
    // Starts a new record. The views point into the stream that Records reads, so that stream must
    // outlive them.
    void reset(QByteArrayView first)
    {
        m_chunks.clear();
        m_chunks.push_back(first);
        m_chunk = 0;
        m_at = 0;
    }
    void addContinue(QByteArrayView more) { m_chunks.push_back(more); }

    // Every read goes through advance(), which steps past used-up chunks and throws once all are
    // used. A short record therefore throws instead of reading beyond its bytes.
    quint8 byte()
    {
        advance();
        return quint8(m_chunks[m_chunk][m_at++]);
    }
    quint16 word()
    {
        // Two bytes, low first; they may straddle the seam between a record and its continuation.
        const quint8 lo = byte();
        return quint16(lo | (quint16(byte()) << 8));
    }
    quint32 dword()
    {
        const quint16 lo = word();
        return lo | (quint32(word()) << 16);
    }
    void skip(qint64 n)
    {
        while (n-- > 0)
            byte();
    }
    bool atEnd()
    {
        while (m_chunk < m_chunks.size() && m_at >= m_chunks[m_chunk].size()) {
            ++m_chunk;
            m_at = 0;
        }
        return m_chunk >= m_chunks.size();
    }

    // A unicode string: its length (16 or 8 bits), its flags, its
    // characters (one byte each or UTF-16; a continuation record starts
    // again with that choice), then its formatting runs and phonetic data,
    // which are skipped. A text longer than a cell holds is kept cut to one
    // character more.
    QString string(bool shortLength)
    {
        // The flag bits as read here: bit 0 selects 16-bit characters, bit 3 adds a word counting
        // formatting runs, and bit 2 adds a dword giving the length of phonetic data.
        const quint16 count = shortLength ? byte() : word();
        const quint8 flags = byte();
        bool wide = flags & 0x01;
        const quint16 runs = (flags & 0x08) ? word() : 0;
        const quint32 extra = (flags & 0x04) ? dword() : 0;
        QString text;
        text.reserve(std::min<int>(count, ReadBounds::kMaxCellChars + 1));
        for (int k = 0; k < count; ++k) {
            // When the current chunk is used up and another follows, the new chunk opens with one
            // byte whose bit 0 sets the character width for the rest of the text.
            if (m_chunk < m_chunks.size() && m_at >= m_chunks[m_chunk].size() && m_chunk + 1 < m_chunks.size()) {
                ++m_chunk;
                m_at = 0;
                wide = byte() & 0x01;
            }
            const QChar c = wide ? QChar(word()) : QChar(byte());
            // At most kMaxCellChars + 1 characters are kept. All count characters are still read,
            // so the position stays right for whatever follows.
            if (text.size() <= ReadBounds::kMaxCellChars)
                text += c;
        }
        // Each formatting run takes four bytes, and then the phonetic bytes follow.
        skip(qint64(runs) * 4 + extra);
        return text;
    }

private:
    void advance()
    {
        if (atEnd())
            throw Broken{QStringLiteral("un suo record è troncato")};
    }
    std::vector<QByteArrayView> m_chunks;
    size_t m_chunk = 0;
    qsizetype m_at = 0;
};

class Records {
public:
    // Reads from at onward in stream, which is held by reference and must outlive this object.
    explicit Records(const QByteArray& stream, qsizetype at = 0) : m_stream(stream), m_at(at) {}

    // The next record, its CONTINUE records joined in `body`; false at the
    // end of the stream.
    bool next(quint16& type, Pieces& body)
    {
        if (m_at + 4 > m_stream.size())
            return false;
        const char* p = m_stream.constData() + m_at;
        type = u16(p);
        const quint16 length = u16(p + 2);
        // A record length is 16 bits, so each piece is at most 65535 bytes long.
        if (m_at + 4 + length > m_stream.size())
            throw Broken{QStringLiteral("un suo record è troncato")};
        body.reset(QByteArrayView(p + 4, length));
        m_at += 4 + length;
        // The records of type 0x003C that follow are joined as continuations, so body reads as one
        // sequence across them.
        while (m_at + 4 <= m_stream.size() && u16(m_stream.constData() + m_at) == 0x003C) {
            const quint16 more = u16(m_stream.constData() + m_at + 2);
            if (m_at + 4 + more > m_stream.size())
                throw Broken{QStringLiteral("un suo record è troncato")};
            body.addContinue(QByteArrayView(m_stream.constData() + m_at + 4, more));
            m_at += 4 + more;
        }
        return true;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_at;
};

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kFilePass = 0x002F, kDateMode = 0x0022, kFormat = 0x041E,
                  kXf = 0x00E0, kBoundSheet = 0x0085, kSst = 0x00FC, kLabelSst = 0x00FD, kLabel = 0x0204,
                  kRString = 0x00D6, kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205,
                  kFormula = 0x0006, kString = 0x0207, kShrFmla = 0x04BC, kArray = 0x0221, kTable = 0x0236;

// With bit 1 set, the upper 30 bits are a signed integer; otherwise they are the high bits of a
// double whose low 32 bits are zero. Bit 0 divides the result by 100. Example: rk 103 has both
// bits set, 103 >> 2 = 25, giving 0.25.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Any code not listed gives "#N/A", the same text as 0x2A.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

// Columns become letters in bijective base 26. Example: row 0, column 27 gives c = 28, which
// yields 'B'; then c = 1 yields 'A'; the result is "AB1".
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

class Biff8Book {
public:
    // Holds stream and notes by reference or pointer. notes may be null; missing formula results
    // are then not reported.
    Biff8Book(const QString& path, const QByteArray& stream, QStringList* notes)
        : m_path(path), m_stream(stream), m_notes(notes), m_range(path)
    {
    }

    // False when the stream is of an older BIFF version.
    bool read(SheetCells& out)
    {
        // The globals are read up to their EOF first, because formats, XF records and shared
        // strings must all be known before readSheet turns values into text.
        Records records(m_stream);
        quint16 type = 0;
        Pieces body;
        if (!records.next(type, body) || type != kBof)
            throw Broken{QStringLiteral("non comincia come una cartella di lavoro")};
        // The first word of the opening BOF is the BIFF version. Any value other than 0x0600 makes
        // read return false, and the caller uses FreeXL instead.
        if (body.word() != 0x0600)
            return false;
        qint64 sheetAt = -1;
        while (records.next(type, body) && type != kEof) {
            switch (type) {
            case kFilePass: throw Broken{QStringLiteral("protetto")};
            case kDateMode: m_date1904 = body.word() == 1; break;
            case kFormat: {
                const quint16 id = body.word();
                m_formats.insert(id, body.string(false));
                break;
            }
            case kXf:
                // The first word is skipped and the second, a format id, is kept. The XF's index
                // is its position among the XF records.
                body.word();
                m_xfFormats.push_back(body.word());
                break;
            case kBoundSheet: {
                const quint32 at = body.dword();
                body.byte();
                const quint8 kind = body.byte();
                // Only the first sheet entry of kind 0 is kept; its offset is where readSheet
                // starts.
                if (kind == 0 && sheetAt < 0)
                    sheetAt = at;
                break;
            }
            case kSst: readSst(body); break;
            default: break;
            }
        }
        if (sheetAt < 0 || sheetAt >= m_stream.size())
            throw Broken{QStringLiteral("non contiene alcun foglio di lavoro")};
        // Built after the globals because a FORMAT record may come after the XF that refers to it.
        m_dateXf.resize(m_xfFormats.size());
        for (size_t k = 0; k < m_xfFormats.size(); ++k)
            m_dateXf[k] = XlsxReader::isDateFormat(m_xfFormats[k], m_formats.value(m_xfFormats[k]));
        readSheet(qsizetype(sheetAt));
        out = m_range.take();
        return true;
    }

private:
    void readSst(Pieces& body)
    {
        // The first dword is skipped. The second is the count of unique strings, which is refused
        // above kMaxCells before any string is read.
        body.dword();
        const quint32 unique = body.dword();
        if (qint64(unique) > ReadBounds::kMaxCells)
            m_range.refuse(QStringLiteral("la tabella dei suoi testi supera i 5.000.000 di voci, più di quante l'anteprima "
                                          "ne carica"));
        // The loop also stops when the record runs out early, leaving fewer strings than declared.
        for (quint32 k = 0; k < unique && !body.atEnd(); ++k) {
            // The check runs before each append, so the total may pass kMaxTextChars by one string
            // before the refusal.
            if (m_strings.chars() > ReadBounds::kMaxTextChars)
                m_range.refuse(QStringLiteral("i suoi testi superano i 64 milioni di caratteri, più di quanti l'anteprima "
                                              "ne carica"));
            m_strings.append(body.string(false));
        }
    }

    QString numberText(double value, quint16 xf) const
    {
        // An XF index beyond the table, or one whose format is not a date, gives a plain number.
        if (xf < m_dateXf.size() && m_dateXf[xf])
            return CellText::serialDate(value, m_date1904);
        return CellText::number(value);
    }

    // Reports a formula whose text result never arrived, then clears it. It does nothing when no
    // formula is pending.
    void missingResult()
    {
        if (m_pendingRow < 0)
            return;
        if (m_notes)
            m_notes->append(QStringLiteral("! Cella %1: la formula non ha un risultato memorizzato nel file, la cella resta "
                                           "vuota")
                                .arg(cellName(m_pendingRow, m_pendingColumn)));
        m_pendingRow = -1;
    }

    void readSheet(qsizetype at)
    {
        Records records(m_stream, at);
        quint16 type = 0;
        Pieces body;
        if (!records.next(type, body) || type != kBof)
            throw Broken{QStringLiteral("il foglio di lavoro non comincia dove la cartella indica")};
        // Each nested BOF raises depth and each EOF lowers it. Only the EOF at depth 0 ends the
        // sheet, and every record inside a nested pair is skipped.
        int depth = 0;   // charts and the like embedded in the sheet
        while (records.next(type, body)) {
            if (type == kBof) {
                ++depth;
                continue;
            }
            if (type == kEof) {
                if (depth-- == 0)
                    break;
                continue;
            }
            if (depth > 0)
                continue;
            // A STRING record carries the text result of the formula before it. With no formula
            // pending, its text is dropped.
            if (type == kString) {
                if (m_pendingRow >= 0)
                    m_range.add(m_pendingRow, m_pendingColumn, body.string(false));
                m_pendingRow = -1;
                continue;
            }
            // Shared, array and table formula records hold no cell of their own.
            if (type == kShrFmla || type == kArray || type == kTable)
                continue;
            const bool cell = type == kLabelSst || type == kLabel || type == kRString || type == kNumber || type == kRk
                           || type == kMulRk || type == kBoolErr || type == kFormula;
            if (!cell)
                continue;
            // A new cell record ends any pending formula. If its STRING did not come first, that
            // cell stays empty and a note is written.
            missingResult();
            // Each cell record starts with row and column, read before its type's own fields.
            const int row = body.word();
            const int column = body.word();
            switch (type) {
            case kMulRk: {
                int c = column;
                // Pairs of format and value, then the last column.
                while (true) {
                    const quint16 xf = body.word();
                    if (body.atEnd())
                        break;   // that was the last column
                    m_range.add(row, c++, numberText(rkValue(body.dword()), xf));
                }
                break;
            }
            case kLabelSst: {
                body.word();
                const quint32 index = body.dword();
                // An index beyond the strings read gives no cell at all.
                if (qint64(index) < m_strings.size())
                    m_range.add(row, column, m_strings.at(index));
                break;
            }
            case kLabel:
            case kRString:
                body.word();
                m_range.add(row, column, body.string(false));
                break;
            case kNumber: {
                const quint16 xf = body.word();
                char v[8];
                for (char& b : v)
                    b = char(body.byte());
                m_range.add(row, column, numberText(f64(v), xf));
                break;
            }
            case kRk: {
                const quint16 xf = body.word();
                m_range.add(row, column, numberText(rkValue(body.dword()), xf));
                break;
            }
            case kBoolErr: {
                body.word();
                const quint8 value = body.byte();
                const bool error = body.byte();
                // The third byte chooses the kind. When it is set, the second byte is an error
                // code; otherwise the second byte is a boolean, where any value other than 0 is
                // "VERO".
                m_range.add(row, column, error ? errorText(value) : value ? QStringLiteral("VERO") : QStringLiteral("FALSO"));
                break;
            }
            case kFormula: {
                // The result the workbook stored: a number, or a marker
                // 0xFFFF in its last two bytes with the kind in the first.
                const quint16 xf = body.word();
                char v[8];
                for (char& b : v)
                    b = char(body.byte());
                // A value not ending in 0xFFFF is the double itself, formatted through the cell's
                // XF like a NUMBER record.
                if (quint8(v[6]) != 0xFF || quint8(v[7]) != 0xFF) {
                    m_range.add(row, column, numberText(f64(v), xf));
                    break;
                }
                switch (quint8(v[0])) {
                case 0:   // a text, in the STRING record that follows
                    m_pendingRow = row;
                    m_pendingColumn = column;
                    break;
                case 1: m_range.add(row, column, v[2] ? QStringLiteral("VERO") : QStringLiteral("FALSO")); break;
                case 2: m_range.add(row, column, errorText(quint8(v[2]))); break;
                // Kind 3 adds nothing, so the cell stays empty and no note is written.
                case 3: break;   // an empty text
                // An unknown kind is marked pending and reported at once, so its cell stays empty
                // with a note.
                default:
                    m_pendingRow = row;
                    m_pendingColumn = column;
                    missingResult();
                    break;
                }
                break;
            }
            default: break;
            }
        }
        // A formula still pending at the end of the sheet is reported too.
        missingResult();
    }

    QString m_path;
    const QByteArray& m_stream;
    QStringList* m_notes;
    UsedRange m_range;
    bool m_date1904 = false;
    QHash<quint16, QString> m_formats;
    std::vector<quint16> m_xfFormats;
    std::vector<bool> m_dateXf;
    TextList m_strings;
    // Cell of a formula whose text result waits for the next STRING record; a row of -1 means none
    // is waiting.
    int m_pendingRow = -1, m_pendingColumn = -1;
};

// -- older versions through FreeXL ------------------------------------------------------------

class Handle {
public:
    // Closes the FreeXL handle on every exit from readOlder, throws included. out() lends the
    // pointer for freexl_open to fill.
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// FreeXL gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
QString dateText(const char* text, int type)
{
    // A time alone is placed on 1899-12-30 and passed with true. A date alone gets midnight, and
    // anything else is parsed as date and time.
    const QString s = QString::fromLatin1(text);
    if (type == FREEXL_CELL_TIME)
        return CellText::dateTime(QDateTime(QDate(1899, 12, 30), QTime::fromString(s, QStringLiteral("HH:mm:ss"))), true);
    if (type == FREEXL_CELL_DATE)
        return CellText::dateTime(QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
    return CellText::dateTime(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

SheetCells readOlder(const QString& path)
{
    // The file is reopened by path. Every FreeXL failure message carries FreeXL's error code.
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& what, int code) {
        return AppError(QStringLiteral("Il file \"%1\" %2 (FreeXL: errore %3).").arg(shown, what).arg(code));
    };
    Handle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), xls.out());
    if (rc != FREEXL_OK)
        throw fail(QStringLiteral("non è una cartella di lavoro Excel (.xls) leggibile"), rc);
    unsigned int protection = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        throw AppError(QStringLiteral("Il file \"%1\" è protetto da password: salvalo senza password e riprova.").arg(shown));
    // Worksheet index 0 is selected for reading.
    rc = freexl_select_active_worksheet(xls.get(), 0);
    if (rc != FREEXL_OK)
        throw fail(QStringLiteral("non contiene alcun foglio di lavoro"), rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        throw fail(QStringLiteral("non si può leggere"), rc);

    UsedRange range(path);
    // Every position within FreeXL's dimensions is visited. Cell types not listed leave text
    // empty, and UsedRange::add keeps no cell for an empty text.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(xls.get(), r, c, &cell);
            if (rc != FREEXL_OK)
                throw fail(QStringLiteral("non si può leggere alla riga %1, colonna %2").arg(r + 1).arg(c + 1), rc);
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = CellText::number(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: text = QString::fromUtf8(cell.value.text_value); break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = dateText(cell.value.text_value, cell.type); break;
            default: break;
            }
            range.add(int(r), int(c), text);
        }
    }
    return range.take();
}

} // namespace

namespace XlsReader {

SheetCells read(const QString& path, QStringList* notes)
{
    const QString shown = QDir::toNativeSeparators(path);
    ReadBounds::requireReadable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Il file \"%1\" non si può leggere.").arg(shown));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > ReadBounds::kMaxFileBytes)
        throw AppError(ReadBounds::refusal(path, QStringLiteral("supera i 64 MB che l'anteprima legge da una cartella .xls")));
    const QByteArray bytes = file.readAll();
    try {
        // compound and book borrow bytes and stream by reference; both locals live for the whole
        // try block.
        CompoundFile compound(bytes);
        QByteArray stream;
        // Without a Workbook stream, a Book stream means an older format, read whole by FreeXL.
        // Having neither is refused.
        if (!compound.stream(u"Workbook", stream)) {
            if (compound.stream(u"Book", stream))
                return readOlder(path);
            throw Broken{QStringLiteral("non contiene una cartella di lavoro (forse è un altro documento di Office)")};
        }
        Biff8Book book(path, stream, notes);
        SheetCells cells;
        // A false result means a BIFF version other than 0x0600; that file also goes to FreeXL.
        if (!book.read(cells))
            return readOlder(path);
        return cells;
    } catch (const Broken& broken) {
        // Broken never leaves this function; each reason becomes an AppError naming the file.
        if (broken.reason == QLatin1String("protetto"))
            throw AppError(QStringLiteral("Il file \"%1\" è protetto da password: salvalo senza password e riprova.").arg(shown));
        throw AppError(
            QStringLiteral("Il file \"%1\" non è una cartella di lavoro Excel (.xls) leggibile: %2.").arg(shown, broken.reason));
    }
}

} // namespace XlsReader
