#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

namespace UiRoutines {

// The digit-only key rule: true when the key press may reach the control.
// Typed characters pass only when they are the digits 0-9 or "."; Backspace,
// Copy, Paste, Cut and Select All pass; Enter, Escape, blank, minus, comma,
// letters and any other typed character are dropped. Keys that type nothing
// (arrows, Home/End, Page Up/Down, Delete, Insert, Tab for moving between
// fields, bare modifiers) are not characters and pass.
bool OnlyNumKeyPress(const QKeyEvent* event);

// The text with only the characters a digit-only field takes.
QString digitsOnly(const QString& text);

// Event filter applying OnlyNumKeyPress to a control; text composed by an
// input method is reduced to the allowed characters. Text pasted or dropped
// into a line edit is reduced the same way (installDigitOnlyFilter gives the
// edit a validator that keeps only the allowed characters).
class DigitOnlyFilter : public QObject {
public:
    explicit DigitOnlyFilter(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs a DigitOnlyFilter owned by the control; a line edit (or an
// editable combo box's edit) also keeps only the allowed characters of any
// text it receives, pasted or dropped.
void installDigitOnlyFilter(QWidget* w);

} // namespace UiRoutines
