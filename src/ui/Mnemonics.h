#pragma once
#include <QChar>
#include <QSet>
#include <QString>

class QWidget;

// Mnemonics (Alt + a letter of the caption) for the buttons of a window.
// A caption keeps its words: only an '&' goes before one of its letters, the
// first letter of a word when one is free, else any free letter, and none
// when every letter is taken. Letters are ASCII and compared in upper case.
namespace Mnemonics {

// The letter of `text`'s mnemonic in upper case, or a null QChar ("&&" is a
// literal '&').
QChar of(const QString& text);

// `text` with its mnemonic on a letter not in `taken`, which then takes it;
// a text that already has one keeps it (and its letter is taken).
QString mark(const QString& text, QSet<QChar>& taken);

// Gives every button with a caption under `root` a mnemonic, its letters
// added to `taken`. The pages of a tab widget under `root` are shown one at
// a time: each page gets its letters apart, from those left free by what
// is outside the tab widget, so two pages may use the same letter but never
// a page and what stays on screen with it.
void assign(QWidget* root, QSet<QChar>& taken);

// The letters of the mnemonics of the shown buttons, labels and menu bar
// titles of `window`, each as often as it occurs (for checks).
QList<QChar> shownIn(QWidget* window);

} // namespace Mnemonics
