#pragma once
#include <QString>

#include <functional>

class QToolButton;
class QWidget;

// A split button whose menu is built anew by its owner at every press: the
// face of the button runs `open`, and so does its arrow when `arrowToo` (an
// arrow that opens nothing is inert); Alt+Down and F4 run it in any case.
// `open` runs inside the error guard.
QToolButton* makeSplitMenuButton(const QString& caption, const char* objectName, bool arrowToo,
                                 std::function<void()> open, QWidget* parent);
