#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace UiRoutines {

// The digit-only key rule: true when the key press may reach the control.
// Typed characters pass only when they are the digits 0-9 or "."; Backspace,
// Copy, Paste and Cut pass; Enter, Escape, blank, minus, comma, letters and
// any other typed character are dropped. Keys that type nothing (arrows,
// Home/End, Page Up/Down, Delete, Insert, Tab for moving between fields,
// bare modifiers) are not characters and pass.
bool OnlyNumKeyPress(const QKeyEvent* event);

// Event filter applying OnlyNumKeyPress to a control; text composed by an
// input method is reduced to the allowed characters. Pasted text is not
// filtered.
class DigitOnlyFilter : public QObject {
public:
    explicit DigitOnlyFilter(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs a DigitOnlyFilter owned by the control.
void installDigitOnlyFilter(QWidget* w);

} // namespace UiRoutines
