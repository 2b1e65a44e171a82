/*
 * Tests the focus colour routines and the digit-only filter. The focus colour routines set a
 * widget's Base palette colour on entry and put the application's back on exit. The digit-only
 * filter, installed on a line edit, lets through digits, the point, editing and clipboard keys,
 * and filters pasted text. Focus changes are simulated by sending QFocusEvent directly, so these
 * widgets are never shown.
 */
#include "ui/DigitOnlyFilter.h"
#include "ui/FocusColours.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace UiRoutines;

namespace {

// The colour compared throughout: the background of the editable area.
QColor base(const QWidget& w)
{
    return w.palette().color(QPalette::Base);
}

// The reason defaults to Tab because the binding treats a focus loss to another window
// differently, as BoundToFocus checks.
void focus(QWidget& w, QEvent::Type type, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent e(type, reason);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(FocusColours, EnterGreyExit)
{
    const QColor window = QApplication::palette().color(QPalette::Base);
    QLineEdit edit;
    ColorEnter(&edit);
    EXPECT_EQ(base(edit), QColor(153, 255, 187));
    ColorExit(&edit);
    EXPECT_EQ(base(edit), window);
    ColorEnterGrey(&edit);
    EXPECT_EQ(base(edit), QApplication::palette().color(QPalette::Midlight));

    QPushButton button;
    const QPalette before = button.palette();
    // ColorEnter leaves a push button's palette unchanged.
    ColorEnter(&button);
    EXPECT_EQ(button.palette(), before);
}

TEST(FocusColours, BoundToFocus)
{
    const QColor window = QApplication::palette().color(QPalette::Base);
    QLineEdit editable;
    QComboBox readOnly;
    installFocusColours(&editable, false);
    // With true, the widget binds the grey entry colour (Midlight); with false, it binds the
    // normal entry colour.
    installFocusColours(&readOnly, true);

    focus(editable, QEvent::FocusIn);
    EXPECT_EQ(base(editable), QColor(153, 255, 187));
    focus(editable, QEvent::FocusOut, Qt::ActiveWindowFocusReason); // another window: still inside
    EXPECT_EQ(base(editable), QColor(153, 255, 187));
    focus(editable, QEvent::FocusOut);
    EXPECT_EQ(base(editable), window);

    focus(readOnly, QEvent::FocusIn);
    EXPECT_EQ(base(readOnly), QApplication::palette().color(QPalette::Midlight));
    focus(readOnly, QEvent::FocusOut);
    EXPECT_EQ(base(readOnly), window);
}

TEST(DigitOnlyFilter, TypedCharacters)
{
    QLineEdit edit;
    installDigitOnlyFilter(&edit);
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);

    // Of these eight characters only 7, the point and 5 survive. Letters, minus, comma and spaces
    // are swallowed.
    QTest::keyClicks(&edit, "7a-, x.5");
    EXPECT_EQ(edit.text(), "7.5");
    // Return and Escape are swallowed as well: returnPressed never fires and the text is
    // unchanged.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(returns.count(), 0);
    EXPECT_EQ(edit.text(), "7.5");

    // Backspace, Home and Delete pass as editing keys.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "7.");
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), ".");
    // A keypad digit counts as a digit.
    QTest::keyClick(&edit, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(edit.text(), "3.");
    // A key with no key code whose text is an accented letter is refused.
    QTest::sendKeyEvent(QTest::Press, &edit, Qt::Key_unknown, QString::fromUtf8("è"), Qt::NoModifier);
    EXPECT_EQ(edit.text(), "3.");
}

TEST(DigitOnlyFilter, ClipboardKeysAndSelectAllPassAndPastedTextKeepsOnlyDigits)
{
    QLineEdit edit;
    installDigitOnlyFilter(&edit);
    QSignalSpy edits(&edit, &QLineEdit::textEdited);
    edit.setText("123");
    // Ctrl+A and Ctrl+X pass the filter, and the cut text reaches the clipboard.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), "123");
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "123");

    // Pasted with the keys or from the context menu (which calls paste()).
    QApplication::clipboard()->setText("12ab 3-4.5");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // Only digits and the point are kept. textEdited reports the filtered text, and the cursor
    // lands after the six inserted characters.
    EXPECT_EQ(edit.text(), "1234.5");
    EXPECT_EQ(edits.last().first().toString(), "1234.5");   // what a bound field receives
    EXPECT_EQ(edit.cursorPosition(), 6);
    edit.setCursorPosition(2);
    QApplication::clipboard()->setText("tel. 0 9");
    // At position 2, "tel. 0 9" is filtered to ".09", giving 12 + .09 + 34.5. A second point is
    // accepted, and the cursor moves from 2 to 5.
    edit.paste();
    EXPECT_EQ(edit.text(), "12.0934.5");
    EXPECT_EQ(edit.cursorPosition(), 5);
}
