/*
 * Builds workbook files on disk for the reader tests, in three ways. writeXlsx fills one or two
 * sheets through libxlsxwriter. writeParts zips hand-written XML parts into a minimal package with
 * QuaZip. writeXls assembles a BIFF8 globals stream and one sheet stream, then wraps them with
 * compoundFile into a single-stream compound file. Every failure to create, write or close a file
 * goes through fail and throws std::runtime_error, so the calling test stops with the path in the
 * message.
 */
#include "WorkbookFiles.h"

#include "ui/XlsxWriterApi.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <stdexcept>

namespace WorkbookFiles {

namespace {

[[noreturn]] void fail(const QString& what)
{
    // A std::runtime_error escaping a test is reported by gtest as a failure of that test,
    // carrying this text.
    throw std::runtime_error(what.toStdString());
}

// -- xlsx through libxlsxwriter ---------------------------------------------------------

void fill(const XlsxWriterApi& x, lxw_workbook* book, lxw_worksheet* sheet, const QList<Cell>& cells)
{
    // Two formats are added to the book on each call, so the second sheet gets its own pair as
    // well.
    lxw_format* date = x.addFormat(book);
    x.setNumFormat(date, "dd/mm/yyyy");
    lxw_format* stamp = x.addFormat(book);
    x.setNumFormat(stamp, "dd/mm/yyyy hh:mm:ss");
    for (const Cell& c : cells) {
        const lxw_row_t r = lxw_row_t(c.row);
        const lxw_col_t col = lxw_col_t(c.column);
        const QVariant& v = c.value;
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
            // A QDate becomes midnight of that day and gets the date-only format; a QDateTime
            // keeps its time and gets the date-time format.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                           double(dt.time().second())};
            x.writeDatetime(sheet, r, col, &d, v.typeId() == QMetaType::QDate ? date : stamp);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
            x.writeNumber(sheet, r, col, v.toDouble(), nullptr);
        } else {
            const QByteArray text = v.toString().toUtf8();
            x.writeString(sheet, r, col, text.constData(), nullptr);
        }
    }
}

// -- xls: BIFF8 records in a compound file ------------------------------------------------

class Biff {
public:
    // Each record is a little-endian type, a 16-bit body length and the body, appended to the
    // stream in call order.
    void record(quint16 type, const QByteArray& body)
    {
        put16(m_out, type);
        put16(m_out, quint16(body.size()));
        m_out += body;
    }
    // Mutable access lets writeXls patch the sheet offset into an already written record.
    QByteArray& bytes() { return m_out; }
    qsizetype size() const { return m_out.size(); }

    static void put16(QByteArray& b, quint16 v)
    {
        char d[2];
        qToLittleEndian(v, d);
        b.append(d, 2);
    }
    static void put32(QByteArray& b, quint32 v)
    {
        char d[4];
        qToLittleEndian(v, d);
        b.append(d, 4);
    }
    static void putDouble(QByteArray& b, double v)
    {
        // The IEEE bits of the double are copied into an integer so they can be stored
        // little-endian byte by byte.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char d[8];
        qToLittleEndian(bits, d);
        b.append(d, 8);
    }
    // A BIFF8 unicode string: 16-bit length (or 8-bit), flags, UTF-16 chars.
    static QByteArray string(const QString& s, bool shortLength)
    {
        QByteArray b;
        if (shortLength)
            b.append(char(s.size()));
        else
            put16(b, quint16(s.size()));
        b.append(char(1));   // UTF-16LE characters
        for (QChar c : s)
            put16(b, c.unicode());
        return b;
    }

private:
    QByteArray m_out;
};

QByteArray bof(quint16 kind)
{
    // The first field is 0x0600 and the second the substream kind the caller passes: 0x0005 for
    // the globals and 0x0010 for the sheet in writeXls. The remaining fields are fixed.
    QByteArray b;
    Biff::put16(b, 0x0600);
    Biff::put16(b, kind);
    Biff::put16(b, 0x0DBB);
    Biff::put16(b, 0x07CC);
    Biff::put32(b, 0);
    Biff::put32(b, 0x06);
    return b;
}

QByteArray xf(quint16 format, bool style)
{
    // Each body is 20 bytes. style chooses between a style XF and a cell XF built on style 0.
    QByteArray b;
    Biff::put16(b, 0);                        // font
    Biff::put16(b, format);                   // number format
    Biff::put16(b, style ? 0xFFF5 : 0x0001);  // locked; style XF or cell XF of style 0
    Biff::put16(b, 0x0020);                   // alignment
    Biff::put16(b, 0);
    Biff::put32(b, 0);
    Biff::put32(b, 0);
    Biff::put16(b, 0x20C0);
    return b;
}

QByteArray compoundFile(QByteArray stream)
{
    // The layout is the 512-byte header, then the stream's sectors numbered from 0, then one
    // directory sector, then one FAT sector. A single FAT sector holds 128 entries, so the FAT
    // sector's own number must stay below 128. For example, a 4,500-byte stream pads to 9 sectors,
    // which puts the directory at 9 and the FAT at 10.
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    const quint32 streamSize = quint32(stream.size());
    // Padding to whole sectors; streamSize keeps the unpadded length for the directory entry.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 streamSectors = quint32(stream.size() / 512);
    const quint32 dirSector = streamSectors, fatSector = streamSectors + 1;
    if (fatSector >= 128)
        fail(QStringLiteral("xls fixture too large"));

    // With the 109 DIFAT slots the header comes to exactly 512 bytes. Sector shift 9 gives the
    // 512-byte sectors used for the padding, and only the first DIFAT slot is used, pointing at
    // fatSector.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    Biff::put16(header, 0x003E);
    Biff::put16(header, 0x0003);
    Biff::put16(header, 0xFFFE);
    Biff::put16(header, 9);
    Biff::put16(header, 6);
    header.append(QByteArray(6, '\0'));
    Biff::put32(header, 0);            // directory sectors (v3: 0)
    Biff::put32(header, 1);            // FAT sectors
    Biff::put32(header, dirSector);
    Biff::put32(header, 0);
    Biff::put32(header, 0x1000);       // mini stream cutoff
    Biff::put32(header, kEnd);         // no mini FAT
    Biff::put32(header, 0);
    Biff::put32(header, kEnd);         // no DIFAT sector
    Biff::put32(header, 0);
    Biff::put32(header, fatSector);
    for (int i = 1; i < 109; ++i)
        Biff::put32(header, kFree);

    QByteArray dir;
    // Each entry is 128 bytes, so the four entries fill the one directory sector. The name length
    // counts the terminating null, in bytes.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            Biff::put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Biff::put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));             // black
        Biff::put32(e, kFree);         // left sibling
        Biff::put32(e, kFree);         // right sibling
        Biff::put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        Biff::put32(e, start);
        Biff::put32(e, size);
        Biff::put32(e, 0);
        dir += e;
    };
    // The root's child 1 is the Workbook entry. The root starts at kEnd because there is no mini
    // stream, and Workbook starts at sector 0.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, 0, streamSize);
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    QByteArray fat;
    for (quint32 i = 0; i < streamSectors; ++i)
        Biff::put32(fat, i + 1 < streamSectors ? i + 1 : kEnd);
    Biff::put32(fat, kEnd);            // directory
    Biff::put32(fat, kFatSector);      // the FAT itself
    while (fat.size() < 512)
        Biff::put32(fat, kFree);
    return header + stream + dir + fat;
}

} // namespace

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + path);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    return f.readAll();
}

// The first sheet is always added, even with no cells. The second is added only when it has cells.
// The file is written on workbookClose, whose error is the last chance to fail.
void writeXlsx(const QString& path, const QList<Cell>& cells, const QList<Cell>& second)
{
    const XlsxWriterApi& x = XlsxWriterApi::get();
    lxw_workbook_options options{};
    lxw_workbook* book = x.workbookNew(QFile::encodeName(path).constData(), &options);
    if (!book)
        fail(QStringLiteral("cannot create ") + path);
    fill(x, book, x.addWorksheet(book, nullptr), cells);
    if (!second.isEmpty())
        fill(x, book, x.addWorksheet(book, nullptr), second);
    if (x.workbookClose(book) != LXW_NO_ERROR)
        fail(QStringLiteral("cannot close ") + path);
}

void writeXls(const QString& path, const QList<Cell>& cells, bool date1904, const QList<Cell>& formulas)
{
    QStringList strings;
    int top = 0, left = 0, bottom = 0, right = 0;
    bool first = true;
    // The bounds start at the first cell and widen over all the others; with no cells they stay 0.
    // Each distinct string is kept once, and its position becomes its SST index.
    for (const Cell& c : cells) {
        if (c.value.typeId() == QMetaType::QString && !strings.contains(c.value.toString()))
            strings.append(c.value.toString());
        top = first ? c.row : std::min(top, c.row);
        left = first ? c.column : std::min(left, c.column);
        bottom = first ? c.row : std::max(bottom, c.row);
        right = first ? c.column : std::max(right, c.column);
        first = false;
    }

    Biff globals;
    globals.record(0x0809, bof(0x0005));
    {
        QByteArray b;
        Biff::put16(b, 0x04B0);
        globals.record(0x0042, b);   // CODEPAGE: UTF-16
        b.clear();
        Biff::put16(b, date1904 ? 1 : 0);
        globals.record(0x0022, b);   // DATEMODE
    }
    // Fifteen style XFs come first, so the two cell XFs have indices 15 (general) and 16 (date),
    // the numbers the cell records use.
    for (int i = 0; i < 15; ++i)
        globals.record(0x00E0, xf(0, true));
    globals.record(0x00E0, xf(0, false));    // 15: general
    globals.record(0x00E0, xf(14, false));   // 16: date
    // The +4 skips the record header that record will write, so the offset points at the body's
    // first 32-bit field.
    const qsizetype boundsheetAt = globals.size() + 4;
    {
        QByteArray b;
        Biff::put32(b, 0);   // patched below
        Biff::put16(b, 0);
        b += Biff::string(QStringLiteral("Foglio1"), true);
        globals.record(0x0085, b);
    }
    {
        // SST, then CONTINUE records of at most 8,224 bytes each; a text cut
        // at a seam goes on after a byte repeating its character width.
        constexpr qsizetype kMax = 8224;
        // Total and unique counts are equal because strings were de-duplicated. A string header
        // opens a new CONTINUE when 5 bytes (header plus first character) no longer fit. A
        // character that does not fit starts a new record with a flag byte 1 before it.
        QList<QByteArray> bodies{QByteArray()};
        Biff::put32(bodies.last(), quint32(strings.size()));
        Biff::put32(bodies.last(), quint32(strings.size()));
        for (const QString& s : strings) {
            if (bodies.last().size() + 5 > kMax)
                bodies.append(QByteArray());
            Biff::put16(bodies.last(), quint16(s.size()));
            bodies.last().append(char(1));
            for (QChar c : s) {
                if (bodies.last().size() + 2 > kMax) {
                    bodies.append(QByteArray());
                    bodies.last().append(char(1));
                }
                Biff::put16(bodies.last(), c.unicode());
            }
        }
        globals.record(0x00FC, bodies.first());
        for (qsizetype k = 1; k < bodies.size(); ++k)
            globals.record(0x003C, bodies.at(k));
    }
    // Filler records keep the stream above the compound file's mini-stream
    // size, so that it lives in ordinary sectors.
    while (globals.size() < 4200)
        globals.record(0x00EF, QByteArray(200, '\0'));
    // Body-less end record of the globals substream.
    globals.record(0x000A, {});

    // The sheet's BOF follows the globals directly, so its offset in the combined stream is the
    // globals size, patched into the BOUNDSHEET body.
    const quint32 sheetAt = quint32(globals.size());
    qToLittleEndian(sheetAt, globals.bytes().data() + boundsheetAt);
    Biff sheet;
    sheet.record(0x0809, bof(0x0010));
    {
        QByteArray b;
        Biff::put32(b, quint32(top));
        // Last row and last column are stored one past the end, so a single cell at (1,1) stores
        // rows 1 to 2 and columns 1 to 2.
        Biff::put32(b, quint32(bottom + 1));
        Biff::put16(b, quint16(left));
        Biff::put16(b, quint16(right + 1));
        Biff::put16(b, 0);
        sheet.record(0x0200, b);   // DIMENSIONS
    }
    for (const Cell& c : cells) {
        QByteArray b;
        Biff::put16(b, quint16(c.row));
        Biff::put16(b, quint16(c.column));
        const QVariant& v = c.value;
        if (v.typeId() == QMetaType::QString) {
            Biff::put16(b, 15);
            Biff::put32(b, quint32(strings.indexOf(v.toString())));
            sheet.record(0x00FD, b);   // LABELSST
        } else if (v.typeId() == QMetaType::QDate) {
            // Days are counted from the epoch of the chosen system: 15/09/1970 gives 25826 from
            // 30/12/1899, or 24364 from 01/01/1904.
            const double serial = date1904 ? QDate(1904, 1, 1).daysTo(v.toDate()) : QDate(1899, 12, 30).daysTo(v.toDate());
            Biff::put16(b, 16);
            Biff::putDouble(b, serial);
            sheet.record(0x0203, b);   // NUMBER
        } else {
            Biff::put16(b, 15);
            Biff::putDouble(b, v.toDouble());
            sheet.record(0x0203, b);
        }
    }
    // A numeric cached result is stored as a double. Any other result takes the 8-byte form with
    // kind 0 for text, 1 for a boolean and 2 otherwise, where the byte comes from the first byte
    // of toByteArray. An invalid value counts as text but gets no STRING record after it.
    for (const Cell& f : formulas) {
        QByteArray b;
        Biff::put16(b, quint16(f.row));
        Biff::put16(b, quint16(f.column));
        Biff::put16(b, 15);
        const QVariant& v = f.value;
        const bool text = !v.isValid() || v.typeId() == QMetaType::QString;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
            Biff::putDouble(b, v.toDouble());
        } else {
            // Kind, 0, value, 0 0 0, then the 0xFFFF marker.
            const quint8 kind = text ? 0 : v.typeId() == QMetaType::Bool ? 1 : 2;
            const quint8 value = v.typeId() == QMetaType::Bool ? quint8(v.toBool()) : text ? 0 : quint8(v.toByteArray().at(0));
            b.append(char(kind)).append(char(0)).append(char(value)).append(QByteArray(3, '\0'));
            Biff::put16(b, 0xFFFF);
        }
        Biff::put16(b, 0);                  // options
        Biff::put32(b, 0);                  // chain
        // Every formula stores this same expression whatever its cached value is.
        QByteArray expression("\x1E\x01\x00", 3);   // =1 as its parsed form
        Biff::put16(b, quint16(expression.size()));
        b += expression;
        sheet.record(0x0006, b);   // FORMULA
        if (v.typeId() == QMetaType::QString) {
            sheet.record(0x04BC, QByteArray(8, '\0'));   // a shared formula between them, as Excel may write
            sheet.record(0x0207, Biff::string(v.toString(), false));   // STRING
        }
    }
    sheet.record(0x000A, {});
    // The globals and sheet bytes are joined into the one Workbook stream, which is what sheetAt
    // was measured against.
    writeBytes(path, compoundFile(globals.bytes() + sheet.bytes()));
}

void writeParts(const QString& path, const QByteArray& workbook, const QByteArray& sheet, const QByteArray& sharedStrings,
                const QByteArray& styles)
{
    // The archive is created anew. The workbook's sheet must use r:id rId7 to match the
    // relationship written here. The shared strings and styles parts, with their relationships,
    // appear only when their bytes are non-empty.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        fail(QStringLiteral("cannot create ") + path);
    auto add = [&](const QString& name, const QByteArray& bytes) {
        QuaZipFile f(&zip);
        // Each part is written through its own QuaZipFile and closed before the next is added, in
        // the order of the add calls.
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot add ") + name);
        f.close();
    };
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    add(QStringLiteral("[Content_Types].xml"), types);
    add(QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                      "Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty())
        rels += "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"/xl/styles.xml\"/>";
    rels += "</Relationships>";
    add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    add(QStringLiteral("xl/workbook.xml"), workbook);
    add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    if (!sharedStrings.isEmpty())
        add(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    if (!styles.isEmpty())
        add(QStringLiteral("xl/styles.xml"), styles);
    // The archive is completed only on close.
    zip.close();
}

} // namespace WorkbookFiles
