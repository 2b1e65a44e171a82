/*
 * Loads the xlsxwriter shared library at run time and binds the functions the export uses into one
 * XlsxWriterApi, resolved once per process under std::call_once. When the library or any symbol is
 * missing, get throws an AppError on every call, because the failed load is never retried.
 */
#include "ui/XlsxWriterApi.h"

#include "data/Errors.h"

#include <QString>

#include <dlfcn.h>
#include <mutex>

namespace {

void* openLibrary()
{
    // The versioned name is tried before the plain one; RTLD_DEEPBIND makes the library prefer its
    // own symbols over same-named ones already loaded.
    for (const char* name : {"libxlsxwriter.so.4", "libxlsxwriter.so"}) {
        if (void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND))
            return h;
    }
    return nullptr;
}

template <typename T>
void bind(void* lib, T& fn, const char* symbol, bool& ok)
{
    fn = reinterpret_cast<T>(dlsym(lib, symbol));
    // ok only falls from true to false, so one missing symbol fails the whole load while every
    // later bind still runs.
    ok = ok && fn != nullptr;
}

} // namespace

const XlsxWriterApi& XlsxWriterApi::get()
{
    static XlsxWriterApi api{};
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = openLibrary();
        if (!lib)
            return;
        bool ok = true;
        bind(lib, api.workbookNew, "workbook_new_opt", ok);
        bind(lib, api.workbookClose, "workbook_close", ok);
        bind(lib, api.addWorksheet, "workbook_add_worksheet", ok);
        bind(lib, api.addFormat, "workbook_add_format", ok);
        bind(lib, api.setProperties, "workbook_set_properties", ok);
        bind(lib, api.setFontName, "format_set_font_name", ok);
        bind(lib, api.setFontSize, "format_set_font_size", ok);
        bind(lib, api.setBold, "format_set_bold", ok);
        bind(lib, api.setItalic, "format_set_italic", ok);
        bind(lib, api.setAlign, "format_set_align", ok);
        bind(lib, api.setTextWrap, "format_set_text_wrap", ok);
        bind(lib, api.setBorder, "format_set_border", ok);
        bind(lib, api.setNumFormat, "format_set_num_format", ok);
        bind(lib, api.setPaper, "worksheet_set_paper", ok);
        bind(lib, api.setLandscape, "worksheet_set_landscape", ok);
        bind(lib, api.setColumn, "worksheet_set_column", ok);
        bind(lib, api.setRow, "worksheet_set_row", ok);
        bind(lib, api.writeNumber, "worksheet_write_number", ok);
        bind(lib, api.writeString, "worksheet_write_string", ok);
        bind(lib, api.writeDatetime, "worksheet_write_datetime", ok);
        bind(lib, api.insertImageBuffer, "worksheet_insert_image_buffer_opt", ok);
        bind(lib, api.strError, "lxw_strerror", ok);
        // Function pointers may be partly set even when loaded is false, but get never returns
        // them in that case.
        loaded = ok;
    });
    if (!loaded)
        throw AppError(QStringLiteral("La libreria per i file XLSX (libxlsxwriter) non è installata."));
    return api;
}
