/*
 * Checks the Qt helpers in UiRoutines through GoogleTest on live widgets. The tests cover Qt's own
 * Italian texts on standard buttons and file dialogs, Italian calendars on date fields, split tool
 * buttons whose two halves run one handler, and ScaleBy resizing the fonts, fixed sizes, minimum
 * widths and header sections of one window. The translation and the default locale belong to the
 * whole process. The calendar test therefore sets the default locale itself and puts the previous
 * one back at the end.
 */
#include "ui/FormRoutines.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace UiRoutines;

TEST(QtTranslation, StandardButtonsAndTheFileDialogSpeakItalian)
{
    // ASSERT stops here if the translation cannot be installed, because every text check below
    // would then fail for that reason alone.
    ASSERT_TRUE(installQtTranslation());
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
    // No file dialog is opened: the check asks the installed translators directly under the
    // "QFileDialog" context and passes as long as the answer differs from the English source.
    for (const char* text : {"Look in:", "File &name:"})
        EXPECT_NE(QCoreApplication::translate("QFileDialog", text), QLatin1String(text)) << text;
}

// The calendars that drop from date fields speak Italian and start the week
// on Monday, whatever the process locale.
TEST(QtTranslation, CalendarsOfDateFieldsAreItalianWhateverTheProcessLocale)
{
    const QLocale previous;
    // The default is set to US English first, so Italian names and a Monday start can only come
    // from useItalianLocale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    useItalianLocale();
    QDateEdit date(QDate(2026, 12, 3));
    QDateTimeEdit dateTime(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    // The cast makes QDateTimeEdit* the element type of the braced list, since QDateEdit derives
    // from QDateTimeEdit.
    for (QDateTimeEdit* field : {static_cast<QDateTimeEdit*>(&date), &dateTime}) {
        field->setCalendarPopup(true);
        QCalendarWidget* calendar = field->calendarWidget();
        ASSERT_TRUE(calendar);
        calendar->setSelectedDate(QDate(2026, 12, 3));
        calendar->show();
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
        // These object names are internal to QCalendarWidget; if they are not found, the ASSERTs
        // fail before any locale check runs.
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_TRUE(month);
        EXPECT_EQ(month->text().toLower(), QStringLiteral("dicembre"));
        auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_TRUE(days);
        // The weekday titles, left to right (after the week numbers, if
        // shown): Monday to Sunday, in Italian.
        QStringList titles;
        for (int c = 0; c < days->model()->columnCount(); ++c) {
            // Row 0 of the day view's model holds the weekday titles. Empty cells, such as the
            // corner above the week numbers, are skipped, and only three letters are compared, so
            // short and long day names both pass.
            const QString t = days->model()->index(0, c).data().toString().toLower();
            if (!t.isEmpty())
                titles << t.left(3);
        }
        EXPECT_EQ(titles, (QStringList{"lun", "mar", "mer", "gio", "ven", "sab", "dom"}));
        calendar->hide();
    }
    QLocale::setDefault(previous);
}

TEST(SplitButton, TheButtonAndItsArrowRunOneHandler)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setText(QStringLiteral("Nascondi/Mostra..."));
    int runs = 0;
    // The handler only counts its runs, so each click can be checked by the change in runs.
    bindSplitButton(button, [&] { ++runs; });
    button->resize(button->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    // Both points sit 4 pixels inside either end at mid-height. onSplitArrow must place them
    // correctly first, so a geometry mistake is reported as such and not as a wrong run count.
    const QPoint main(4, button->height() / 2);
    const QPoint arrow(button->width() - 4, button->height() / 2);
    ASSERT_FALSE(onSplitArrow(button, main));
    ASSERT_TRUE(onSplitArrow(button, arrow));
    QTest::mouseClick(button, Qt::LeftButton, {}, main);
    EXPECT_EQ(runs, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(runs, 2);

    // A disabled button runs the handler from neither half, so runs stays at 2.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, main);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(runs, 2);
}

TEST(ScaleBy, FontsSizesAndGridsOfTheWindowAloneScale)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(QStringLiteral("Titolo"));
    QFont big = title->font();
    big.setPixelSize(16);
    title->setFont(big);
    auto* box = new QWidget;
    box->setFixedSize(400, 260);
    auto* panel = new QLabel(QStringLiteral("Stato"));
    panel->setMinimumWidth(500);
    auto* grid = new QTableWidget(3, 2);
    grid->horizontalHeader()->resizeSection(0, 100);
    grid->verticalHeader()->setDefaultSectionSize(23);
    for (QWidget* w : {static_cast<QWidget*>(title), box, static_cast<QWidget*>(panel), static_cast<QWidget*>(grid)})
        layout->addWidget(w);
    // Parented to the window but a top-level popup, the menu must keep its font, so ScaleBy
    // reaches only widgets inside the window itself.
    auto* menu = new QMenu(&window);   // a window of its own
    const qreal plainSize = panel->font().pointSizeF();
    const qreal menuSize = menu->font().pointSizeF();

    // Scaling by 110/100: the 16 px font becomes 18 (17.6 rounded), 400x260 becomes 440x286, 500
    // becomes 550, section 100 becomes 110 and row height 23 becomes 25 (25.3).
    ScaleBy(&window, 110, 100);
    EXPECT_EQ(title->font().pixelSize(), 18);
    EXPECT_NEAR(panel->font().pointSizeF(), plainSize * 1.1, 0.01);
    EXPECT_EQ(box->size(), QSize(440, 286));
    EXPECT_EQ(panel->minimumWidth(), 550);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 110);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 25);
    EXPECT_EQ(menu->font().pointSizeF(), menuSize);

    // Scaling down scales every measure once, inherited fonts included.
    ScaleBy(&window, 90, 100);
    // Each value is scaled from its current size: 18 * 0.9 = 16.2 gives 16, 440x286 gives
    // 396x257.4, kept as 396x257, and the inherited point size becomes the original times 1.1
    // times 0.9.
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_NEAR(panel->font().pointSizeF(), plainSize * 1.1 * 0.9, 0.01);
    EXPECT_EQ(box->size(), QSize(396, 257));
}
