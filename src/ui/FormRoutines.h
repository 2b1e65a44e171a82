#pragma once

#include <functional>

class QObject;
class QPoint;
class QToolButton;
class QWidget;

namespace UiRoutines {

// Scales a window's contents by multiplier / divider, as a form's scale
// operation does: the window's font and every font a control sets for
// itself, the fixed, minimum and maximum sizes controls were given, and the
// column widths and row heights of its grids. Other windows (dialogs, menus)
// are left alone. Positions follow from the layouts.
void ScaleBy(QWidget* window, int multiplier, int divider);

// A split button whose click and drop-down click run one handler, which
// builds and pops up its run-time menu: the button is put in
// MenuButtonPopup mode, and both a click on its main part and a press on its
// arrow run `open` (inside Guard::run), and so do Alt+Down and F4 on the
// focused button. The binding ends with `context` (the object whose handler
// `open` runs) when one is given, else with the button.
void bindSplitButton(QToolButton* button, std::function<void()> open, QObject* context = nullptr);
// Whether a point (button coordinates) lies on the button's drop-down arrow.
bool onSplitArrow(const QToolButton* button, const QPoint& pos);
// Alt+Down and F4 on the focused `button` run `open` (inside Guard::run),
// before any shortcut of the window bound to those keys.
void openListOnKeys(QToolButton* button, std::function<void()> open, QObject* context = nullptr);

// Loads Qt's own Italian translation (standard buttons, file dialogs) from
// Qt's translations folder and installs it in the application; false when it
// cannot be found.
bool installQtTranslation();
// Makes Italian the locale of every widget that takes one from Qt, whatever
// the process locale: the calendars that drop from date fields (Italian
// months and weekdays, Monday first), Qt's own dialogs and the types of the
// file dialog. The program's own values keep their fixed formats
// (ValueFormat), which read no locale.
void useItalianLocale();

// The focus frame of every control is drawn whenever the control has the
// focus, not only after the user moved it with the keyboard: a button on a
// coloured bar, a check box, a grid's current cell, a tool button.
void installVisibleFocus();

} // namespace UiRoutines
