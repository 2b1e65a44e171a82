#pragma once

#include <QColor>

class QWidget;

namespace UiRoutines {

// Background of an editable text control while it has the focus.
inline const QColor kEnterColour(153, 255, 187);

// Widgets that are neither line edits, text edits, combo boxes nor date/time
// edits count as text-entry controls when they carry this property set to
// true (the program's own date pickers).
inline constexpr const char* kDatePickerProperty = "folvaDatePicker";

// True for the controls the focus colours apply to.
bool isTextEntryControl(const QWidget* w);

// Pale green background (editable controls).
void ColorEnter(QWidget* w);
// The palette's 3D-light colour (QPalette::Midlight) (read-only controls).
void ColorEnterGrey(QWidget* w);
// The standard text-entry background (QPalette::Base of the application palette).
void ColorExit(QWidget* w);

// Binds the colours to the control's focus: on entering ColorEnter (or
// ColorEnterGrey when readOnly), on leaving ColorExit. Opening a drop-down or
// switching to another window does not count as leaving.
void installFocusColours(QWidget* w, bool readOnly);

} // namespace UiRoutines
