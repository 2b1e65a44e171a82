#pragma once
#include <xlsxwriter.h>

// The libxlsxwriter functions the program uses, loaded at run time.
//
// libxlsxwriter writes its zip container through the system minizip, and
// QuaZip exports functions of the same names (zipOpen3, zipClose, ...) with
// other arguments. Linked normally, whichever library the loader meets first
// serves both, and the other crashes. Loaded here with its own symbol scope
// first, libxlsxwriter keeps its minizip and QuaZip keeps its own. Nothing in
// the program may link libxlsxwriter directly.
struct XlsxWriterApi {
    decltype(&::workbook_new_opt) workbookNew;
    decltype(&::workbook_close) workbookClose;
    decltype(&::workbook_add_worksheet) addWorksheet;
    decltype(&::workbook_add_format) addFormat;
    decltype(&::workbook_set_properties) setProperties;
    decltype(&::format_set_font_name) setFontName;
    decltype(&::format_set_font_size) setFontSize;
    decltype(&::format_set_bold) setBold;
    decltype(&::format_set_italic) setItalic;
    decltype(&::format_set_align) setAlign;
    decltype(&::format_set_text_wrap) setTextWrap;
    decltype(&::format_set_border) setBorder;
    decltype(&::format_set_num_format) setNumFormat;
    decltype(&::worksheet_set_paper) setPaper;
    decltype(&::worksheet_set_landscape) setLandscape;
    decltype(&::worksheet_set_column) setColumn;
    decltype(&::worksheet_set_row) setRow;
    decltype(&::worksheet_write_number) writeNumber;
    decltype(&::worksheet_write_string) writeString;
    decltype(&::worksheet_write_datetime) writeDatetime;
    decltype(&::worksheet_insert_image_buffer_opt) insertImageBuffer;
    decltype(&::lxw_strerror) strError;

    // Loads the library once; throws AppError when it is missing.
    static const XlsxWriterApi& get();
};
