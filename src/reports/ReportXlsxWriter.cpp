#include "reports/ReportXlsxWriter.h"

#include "data/Errors.h"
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

class Workbook {
public:
    Workbook(const XlsxWriterApi& api, const QString& path) : m_api(api)
    {
        lxw_workbook_options options{};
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
        lxw_workbook* b = m_book;
        m_book = nullptr;
        return m_api.workbookClose(b);
    }

private:
    const XlsxWriterApi& m_api;
    lxw_workbook* m_book = nullptr;
};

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

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

void ReportXlsxWriter::write(const ReportDocument& doc, const QString& path, const ReportProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(path);
    const ReportTable table = ReportTable::fromDocument(doc);

    // Written beside the target under a temporary name, then moved over it.
    const QFileInfo target(path);
    const QString tempPath = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    struct Cleanup {
        QString path;
        ~Cleanup()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } cleanup{tempPath};

    const XlsxWriterApi& x = XlsxWriterApi::get();
    Workbook book(x, tempPath);
    if (!book.get())
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(shown));

    const QByteArray title = doc.title.toUtf8();
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    x.setProperties(book.get(), &props);

    const QByteArray name = sheetName(doc.title).toUtf8();
    lxw_worksheet* sheet = x.addWorksheet(book.get(), name.constData());
    x.setPaper(sheet, qAbs(qMin(doc.pageWidth, doc.pageHeight) - 210) < 1 ? 9 : 0);
    if (doc.landscape())
        x.setLandscape(sheet);

    for (int c = 0; c < table.columnCount(); ++c)
        x.setColumn(sheet, lxw_col_t(c), lxw_col_t(c), table.columnWidths[size_t(c)] * 96 / 25.4 / 7, nullptr);

    // One format per text style, and its date and date-time variants.
    std::list<QByteArray> keep; // strings lent to the library until the book is closed
    QHash<int, lxw_format*> formats;
    auto format = [&](int style, int variant) {
        const int key = style * 3 + variant;
        if (lxw_format* f = formats.value(key))
            return f;
        const ReportTextStyle& s = doc.textStyles[size_t(style)];
        lxw_format* f = x.addFormat(book.get());
        keep.push_back(s.family.toUtf8());
        x.setFontName(f, keep.back().constData());
        x.setFontSize(f, s.size);
        if (s.bold)
            x.setBold(f);
        if (s.italic)
            x.setItalic(f);
        if (s.align & Qt::AlignHCenter)
            x.setAlign(f, LXW_ALIGN_CENTER);
        else if (s.align & Qt::AlignRight)
            x.setAlign(f, LXW_ALIGN_RIGHT);
        if (s.wrap)
            x.setTextWrap(f);
        if (s.frame > 0)
            x.setBorder(f, LXW_BORDER_THIN);
        if (variant == 1)
            x.setNumFormat(f, "dd/mm/yyyy");
        else if (variant == 2)
            x.setNumFormat(f, "dd/mm/yyyy hh:mm");
        formats.insert(key, f);
        return f;
    };

    std::list<QByteArray> pictures;
    const int total = int(table.lines.size());
    lxw_row_t row = 0;
    for (const ReportTableLine& line : table.lines) {
        if (line.image >= 0) {
            const QImage& img = doc.images[size_t(line.image)];
            if (!img.isNull()) {
                QImage png = img;
                png.setDotsPerMeterX(3780); // 96 dpi: one image pixel is one sheet pixel
                png.setDotsPerMeterY(3780);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                png.save(&buffer, "PNG");
                pictures.push_back(bytes);
                lxw_image_options opt{};
                opt.x_scale = line.imageSize.width() / 25.4 * 96 / img.width();
                opt.y_scale = line.imageSize.height() / 25.4 * 96 / img.height();
                opt.description = const_cast<char*>("");
                x.insertImageBuffer(sheet, row, 0,
                                                  reinterpret_cast<const unsigned char*>(pictures.back().constData()),
                                                  size_t(pictures.back().size()), &opt);
                x.setRow(sheet, row, qMin(409.0, line.imageSize.height() / 25.4 * 72), nullptr);
            }
            ++row;
            continue;
        }
        for (const ReportTableCell& cell : line.cells) {
            const lxw_col_t col = lxw_col_t(cell.column);
            const QVariant& v = cell.value;
            if (v.isValid() && !v.isNull() && isNumber(v)) {
                x.writeNumber(sheet, row, col, v.toDouble(), format(cell.style, 0));
            } else if (v.metaType().id() == QMetaType::QDate && isSheetDate(v.toDate())) {
                lxw_datetime d = toExcel(v.toDate());
                x.writeDatetime(sheet, row, col, &d, format(cell.style, 1));
            } else if (v.metaType().id() == QMetaType::QDateTime && isSheetDate(v.toDateTime().date())) {
                const QDateTime dt = v.toDateTime();
                lxw_datetime d = toExcel(dt.date(), dt.time());
                x.writeDatetime(sheet, row, col, &d, format(cell.style, dt.time() == QTime(0, 0) ? 1 : 2));
            } else if (!cell.text.isEmpty()) {
                const QByteArray text = cell.text.left(kMaxCellText).toUtf8();
                x.writeString(sheet, row, col, text.constData(), format(cell.style, 0));
            }
        }
        ++row;
        if (progress && row % 1000 == 0)
            progress(QStringLiteral("Esportazione XLSX"), int(row), total);
    }

    const lxw_error err = book.close();
    if (err != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Impossibile scrivere il file \"%1\" (%2).").arg(shown, QString::fromUtf8(x.strError(err))));
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0)
        throw AppError(QStringLiteral("Impossibile sostituire il file \"%1\".").arg(shown));
    cleanup.path.clear();
    if (progress)
        progress(QStringLiteral("Esportazione XLSX"), total, total);
}
