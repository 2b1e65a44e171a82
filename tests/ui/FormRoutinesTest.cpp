#include "ui/FormRoutines.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace UiRoutines;

TEST(QtTranslation, StandardButtonsAndTheFileDialogSpeakItalian)
{
    ASSERT_TRUE(installQtTranslation());
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
    for (const char* text : {"Look in:", "File &name:"})
        EXPECT_NE(QCoreApplication::translate("QFileDialog", text), QLatin1String(text)) << text;
}

TEST(SplitButton, TheButtonAndItsArrowRunOneHandler)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setText(QStringLiteral("Nascondi/Mostra..."));
    int runs = 0;
    bindSplitButton(button, [&] { ++runs; });
    button->resize(button->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    const QPoint main(4, button->height() / 2);
    const QPoint arrow(button->width() - 4, button->height() / 2);
    ASSERT_FALSE(onSplitArrow(button, main));
    ASSERT_TRUE(onSplitArrow(button, arrow));
    QTest::mouseClick(button, Qt::LeftButton, {}, main);
    EXPECT_EQ(runs, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(runs, 2);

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
    auto* menu = new QMenu(&window);   // a window of its own
    const qreal plainSize = panel->font().pointSizeF();
    const qreal menuSize = menu->font().pointSizeF();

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
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_NEAR(panel->font().pointSizeF(), plainSize * 1.1 * 0.9, 0.01);
    EXPECT_EQ(box->size(), QSize(396, 257));
}
