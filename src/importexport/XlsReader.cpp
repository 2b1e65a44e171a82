#include "importexport/XlsReader.h"

#include "data/Errors.h"
#include "importexport/CellText.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

namespace {

class Handle {
public:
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
    const QString s = QString::fromLatin1(text);
    if (type == FREEXL_CELL_TIME)
        return CellText::dateTime(QDateTime(QDate(1899, 12, 30), QTime::fromString(s, QStringLiteral("HH:mm:ss"))), true);
    if (type == FREEXL_CELL_DATE)
        return CellText::dateTime(QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
    return CellText::dateTime(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace

namespace XlsReader {

SheetCells read(const QString& path)
{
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
    rc = freexl_select_active_worksheet(xls.get(), 0);
    if (rc != FREEXL_OK)
        throw fail(QStringLiteral("non contiene alcun foglio di lavoro"), rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        throw fail(QStringLiteral("non si può leggere"), rc);

    UsedRange range;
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
    return range.cells();
}

} // namespace XlsReader
