/*
 * Writes a report's table to an XLSX file through the library wrapper `XlsxWriterApi`, first into
 * a hidden part file beside the target and then renamed over it. `write` builds the table, opens a
 * `Workbook` on the part path, sets the title and one worksheet, and hands each line to
 * `SheetWriter`, which writes cells with cached formats or pictures. Byte arrays whose pointers
 * were passed to the library are kept alive until `close()`. The `PartFile` removes the part on
 * any failure that throws before the rename.
 */
#include "reports/ReportXlsxWriter.h"

#include "data/Errors.h"
#include "data/ValueFormat.h"
#include "reports/ReportTable.h"
#include "ui/XlsxWriterApi.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cstdio>
#include <list>

namespace {

constexpr int kMaxCellText = 32767;

// Owns the library's workbook handle: the destructor closes a book still open, so a throw after
// creation still releases it.
class Workbook {
public:
    Workbook(const XlsxWriterApi& api, const QString& path) : m_api(api)
    {
        lxw_workbook_options options{};
        // Rows may be written in any order and pictures inserted; the whole sheet is kept in
        // memory until close.
        options.constant_memory = LXW_FALSE;
        m_book = m_api.workbookNew(QFile::encodeName(path).constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            m_api.workbookClose(m_book);
    }
    lxw_workbook* get() const { return m_book; }
    lxw_error close()
    {
        // The handle is cleared before closing, so the destructor never closes the same book
        // twice.
        lxw_workbook* b = m_book;
        m_book = nullptr;
        return m_api.workbookClose(b);
    }

private:
    const XlsxWriterApi& m_api;
    lxw_workbook* m_book = nullptr;
};

// Sheet names lose the characters `[ ] : * ? / \`, are trimmed and cut to 31 characters, and lose
// leading and trailing apostrophes; for example "Soci: A/B" becomes "Soci AB". A title left empty
// becomes "Report".
QString sheetName(const QString& title)
{
    QString n = title;
    n.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    n = n.trimmed().left(31);
    while (n.startsWith(QLatin1Char('\'')))
        n.remove(0, 1);
    while (n.endsWith(QLatin1Char('\'')))
        n.chop(1);
    return n.isEmpty() ? QStringLiteral("Report") : n;
}

// A date alone gets the default time 00:00, which `writeCell` writes with the date-only format.
lxw_datetime toExcel(const QDate& d, const QTime& t = QTime(0, 0))
{
    lxw_datetime out{};
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.min = t.minute();
    out.sec = t.second();
    return out;
}

// Spreadsheet dates start on 1 January 1900: an earlier date would become
// serial 0 ("00/01/1900"), so it is written as its text (dd/MM/yyyy).
bool isSheetDate(const QDate& d)
{
    return d.isValid() && d >= QDate(1900, 1, 1);
}

// The file is written beside the target under a temporary name, then moved
// over it; until then a failure removes what was written.
class PartFile {
public:
    // For a target "/x/out.xlsx" the part is "/x/.out.xlsx.part": the same folder, so the later
    // rename stays within one file system.
    explicit PartFile(const QString& target)
    {
        const QFileInfo info(target);
        m_path = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    }
    ~PartFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    Q_DISABLE_COPY_MOVE(PartFile)

    const QString& path() const { return m_path; }
    // False when the target cannot be replaced; the part is removed then,
    // when this goes out of scope.
    bool moveOver(const QString& target)
    {
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        // An empty path tells the destructor the part is now the target and must not be removed.
        m_path.clear();
        return true;
    }

private:
    QString m_path;
};

// The sheet's paper and orientation, and its columns as wide as the table's.
void setUpSheet(const XlsxWriterApi& x, lxw_worksheet* sheet, const ReportDocument& doc, const ReportTable& table)
{
    // Paper 9 is chosen when the page's shorter side is within 1 of 210 (a 210 x 297 page gives
    // 0), otherwise 0. Column widths are millimetres turned into 96 dpi pixels and divided by 7:
    // 25.4 mm gives 96 px, then about 13.7.
    x.setPaper(sheet, qAbs(qMin(doc.pageWidth, doc.pageHeight) - 210) < 1 ? 9 : 0);
    if (doc.landscape())
        x.setLandscape(sheet);
    for (int c = 0; c < table.columnCount(); ++c)
        x.setColumn(sheet, lxw_col_t(c), lxw_col_t(c), table.columnWidths[size_t(c)] * 96 / 25.4 / 7, nullptr);
}

// The table's lines on the sheet, one row each.
class SheetWriter {
public:
    SheetWriter(const XlsxWriterApi& api, lxw_workbook* book, lxw_worksheet* sheet, const ReportDocument& doc)
        : m_api(api), m_book(book), m_sheet(sheet), m_doc(doc)
    {
    }

    void writeLine(lxw_row_t row, const ReportTableLine& line)
    {
        // A picture line writes only the picture, never cells; a null image leaves the row empty.
        if (line.image >= 0) {
            const QImage& img = m_doc.images[size_t(line.image)];
            if (!img.isNull())
                insertPicture(row, img, line.imageSize);
            return;
        }
        for (const ReportTableCell& cell : line.cells)
            writeCell(row, cell);
    }

private:
    // The cell formats: plain, date, date and time.
    enum Variant { kPlain = 0, kDate = 1, kDateTime = 2 };

    // A PNG at 96 dpi, scaled to its size on the page (mm); the row takes
    // its height.
    void insertPicture(lxw_row_t row, const QImage& img, const QSizeF& size)
    {
        QImage png = img;
        png.setDotsPerMeterX(3780); // 96 dpi: one image pixel is one sheet pixel
        png.setDotsPerMeterY(3780);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        m_pictures.push_back(bytes);
        lxw_image_options opt{};
        // Each scale is the wanted size in 96 dpi pixels over the image's pixels: 50.8 mm shown by
        // a 384 px wide image is 192 / 384 = 0.5.
        opt.x_scale = size.width() / 25.4 * 96 / img.width();
        opt.y_scale = size.height() / 25.4 * 96 / img.height();
        opt.description = const_cast<char*>("");
        m_api.insertImageBuffer(m_sheet, row, 0, reinterpret_cast<const unsigned char*>(m_pictures.back().constData()),
                            size_t(m_pictures.back().size()), &opt);
        // The row height is the picture's height in points, capped at 409: 254 mm is 720 points,
        // written as 409.
        m_api.setRow(m_sheet, row, qMin(409.0, size.height() / 25.4 * 72), nullptr);
    }

    // Numbers and dates as such, anything else as its text.
    void writeCell(lxw_row_t row, const ReportTableCell& cell)
    {
        const lxw_col_t col = lxw_col_t(cell.column);
        const QVariant& v = cell.value;
        // The checks run in order: a number wins, then a date, then a date and time; a date before
        // 1900 fails its check and falls through to the cell's text. A cell with no usable value
        // and empty text writes nothing.
        if (v.isValid() && !v.isNull() && ValueFormat::isNumber(v)) {
            m_api.writeNumber(m_sheet, row, col, v.toDouble(), format(cell.style, kPlain));
        } else if (v.metaType().id() == QMetaType::QDate && isSheetDate(v.toDate())) {
            lxw_datetime d = toExcel(v.toDate());
            m_api.writeDatetime(m_sheet, row, col, &d, format(cell.style, kDate));
        } else if (v.metaType().id() == QMetaType::QDateTime && isSheetDate(v.toDateTime().date())) {
            const QDateTime dt = v.toDateTime();
            lxw_datetime d = toExcel(dt.date(), dt.time());
            m_api.writeDatetime(m_sheet, row, col, &d, format(cell.style, dt.time() == QTime(0, 0) ? kDate : kDateTime));
        } else if (!cell.text.isEmpty()) {
            // Text is cut to kMaxCellText characters before it is turned into UTF-8.
            const QByteArray text = cell.text.left(kMaxCellText).toUtf8();
            m_api.writeString(m_sheet, row, col, text.constData(), format(cell.style, kPlain));
        }
    }

    // One format per text style and variant, made on first use.
    lxw_format* format(int style, Variant variant)
    {
        // The key is unique for each pair because the variant is below 3: style 2 with kDate is 7.
        const int key = style * 3 + variant;
        if (lxw_format* f = m_formats.value(key))
            return f;
        lxw_format* f = makeFormat(m_doc.textStyles[size_t(style)], variant);
        m_formats.insert(key, f);
        return f;
    }

    lxw_format* makeFormat(const ReportTextStyle& s, Variant variant)
    {
        lxw_format* f = m_api.addFormat(m_book);
        // The family bytes are kept in m_keep, since the format holds only their pointer.
        m_keep.push_back(s.family.toUtf8());
        m_api.setFontName(f, m_keep.back().constData());
        m_api.setFontSize(f, s.size);
        if (s.bold)
            m_api.setBold(f);
        if (s.italic)
            m_api.setItalic(f);
        if (s.align & Qt::AlignHCenter)
            m_api.setAlign(f, LXW_ALIGN_CENTER);
        else if (s.align & Qt::AlignRight)
            m_api.setAlign(f, LXW_ALIGN_RIGHT);
        if (s.wrap)
            m_api.setTextWrap(f);
        if (s.frame > 0)
            m_api.setBorder(f, LXW_BORDER_THIN);
        if (variant == kDate)
            m_api.setNumFormat(f, "dd/mm/yyyy");
        else if (variant == kDateTime)
            m_api.setNumFormat(f, "dd/mm/yyyy hh:mm");
        return f;
    }

    const XlsxWriterApi& m_api;
    lxw_workbook* m_book;
    lxw_worksheet* m_sheet;
    const ReportDocument& m_doc;
    // Bytes lent to the library until the book is closed.
    std::list<QByteArray> m_keep;
    // Picture bytes follow the same rule as m_keep; list elements keep their place as more are
    // added, so earlier pointers stay valid.
    std::list<QByteArray> m_pictures;
    QHash<int, lxw_format*> m_formats;
};

} // namespace

void ReportXlsxWriter::write(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    const ReportTable table = ReportTable::fromDocument(doc);
    // `part` is declared before `book`, so on a throw the book is closed first and the part file
    // it wrote is removed afterwards.
    PartFile part(path);

    const XlsxWriterApi& x = XlsxWriterApi::get();
    Workbook book(x, part.path());
    if (!book.get())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(shown));

    // `title` and `name` stay in scope until `close()`, because the library is given only their
    // pointers.
    const QByteArray title = doc.title.toUtf8();
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    x.setProperties(book.get(), &props);

    const QByteArray name = sheetName(doc.title).toUtf8();
    lxw_worksheet* sheet = x.addWorksheet(book.get(), name.constData());
    setUpSheet(x, sheet, doc, table);

    SheetWriter writer(x, book.get(), sheet, doc);
    const int total = int(table.lines.size());
    lxw_row_t row = 0;
    for (const ReportTableLine& line : table.lines) {
        writer.writeLine(row, line);
        ++row;
        // Every 1000 rows; a picture's row never reports.
        if (progress && line.image < 0 && row % 1000 == 0)
            progress(QStringLiteral("Esportazione XLSX"), int(row), total);
    }

    // Only a successful close finishes the part file; then the rename replaces any existing
    // target.
    const lxw_error err = book.close();
    if (err != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\" (%2).").arg(shown, QString::fromUtf8(x.strError(err))));
    if (!part.moveOver(path))
        throw AppError(QStringLiteral("Impossibile sostituire il file \"%1\".").arg(shown));
    // The last call reports `total` of `total`, even when the loop's last report was earlier or
    // never came.
    if (progress)
        progress(QStringLiteral("Esportazione XLSX"), total, total);
}
