/*
 * Checks ValueMenu, whose actions each carry a QVariant passed to a single handler, and
 * ContextMenuKeeper, which keeps the current menu tied to a tab and a row key so that a
 * right-click on the same tab and row can show it again. newMenu schedules the previous menu for
 * deferred deletion, so tests deliver those events before checking it is gone.
 */
#include "ui/ContextMenuKeeper.h"
#include "ui/ValueMenu.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Deletions posted as DeferredDelete events only happen when those events are delivered, and this
// delivers them at once without an event loop.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ValueMenu, ItemsCarryTheirValues)
{
    QWidget owner;
    QWidget tab(&owner);
    ContextMenuKeeper keeper(&owner);
    // The menu is tied to the tab with row key 42, yet its parent is the owner, as checked below.
    ValueMenu* menu = keeper.newMenu(&tab, 42);
    menu->addValues({"ROMA", "Bianchi & Figli"});
    menu->addValue("Docente", QVariant(7));
    // The cancel entry goes first, and its value is the one isCancel recognises.
    menu->addCancel(); // placed first even when added last

    QList<QVariant> chosen;
    menu->setHandler([&](const QVariant& v) { chosen << v; });

    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "CANCELLA");
    // The label's '&' is doubled so it shows literally rather than becoming a mnemonic, while the
    // delivered value keeps a single '&'.
    EXPECT_EQ(items[2]->text(), "Bianchi && Figli");
    EXPECT_EQ(menu->parent(), &owner);
    // The default font is 12 points, and kSmallPointSize gives 10.
    EXPECT_EQ(menu->font().pointSize(), 12);

    for (QAction* a : items)
        a->trigger();
    ASSERT_EQ(chosen.size(), 4);
    EXPECT_TRUE(ValueMenu::isCancel(chosen[0]));
    EXPECT_EQ(chosen[1], QVariant("ROMA"));
    EXPECT_EQ(chosen[2], QVariant("Bianchi & Figli"));
    EXPECT_EQ(chosen[3], QVariant(7));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(ValueMenu::isCancel(chosen[i]));
}

TEST(ValueMenu, PopsUpBelowTheButton)
{
    QWidget owner;
    owner.resize(300, 200);
    QPushButton button("Comune", &owner);
    button.setGeometry(40, 30, 80, 25);
    owner.show();
    // anchorBelow maps the button's bottom-left corner, (0, height), to global coordinates; a
    // button 25 high gives the point (0, 25).
    EXPECT_EQ(ValueMenu::anchorBelow(&button), button.mapToGlobal(QPoint(0, 25)));

    ContextMenuKeeper keeper(&owner);
    ValueMenu* menu = keeper.newMenu(&owner, {}, ValueMenu::kSmallPointSize);
    EXPECT_EQ(menu->font().pointSize(), 10);
}

TEST(ContextMenuKeeper, NewMenuDeletesThePrevious)
{
    QWidget owner;
    ContextMenuKeeper keeper(&owner);
    QPointer<ValueMenu> first = keeper.newMenu(&owner);
    QPointer<ValueMenu> second = keeper.newMenu(&owner);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // current() always refers to the newest menu.
    EXPECT_EQ(keeper.current(), second.data());
}

TEST(ContextMenuKeeper, OfferedAgainOnlyOnSameTabAndRow)
{
    QWidget owner;
    QWidget membersTab(&owner);
    QWidget schoolsTab(&owner);
    ContextMenuKeeper keeper(&owner);
    ValueMenu* menu = keeper.newMenu(&membersTab, QVariant(1001));

    EXPECT_EQ(keeper.menuFor(&membersTab, QVariant(1001)), menu);
    // Row keys are compared by value across variant types, so int 1001 matches qlonglong 1001,
    // while a null variant matches nothing.
    EXPECT_EQ(keeper.menuFor(&membersTab, QVariant(qlonglong(1001))), menu);
    EXPECT_EQ(keeper.menuFor(&membersTab, QVariant(1002)), nullptr);
    EXPECT_EQ(keeper.menuFor(&membersTab, QVariant()), nullptr);
    EXPECT_EQ(keeper.menuFor(&schoolsTab, QVariant(1001)), nullptr);
    // With no matching tab and row, popupAgain shows nothing and returns false.
    EXPECT_FALSE(keeper.popupAgain(&schoolsTab, QVariant(1001), QPoint(5, 5)));

    // A right-click on the window asks which tab and row it shows.
    QWidget* shownTab = &membersTab;
    QVariant shownRow = 1002;
    // bindTo links the owner's context menu request to these callbacks, which report the shown tab
    // and its row, and the stored menu is shown only when both match.
    keeper.bindTo(&owner, [&] { return shownTab; }, [&](QWidget*) { return shownRow; });
    owner.show();
    // The signal is emitted directly; row 1002 does not match, so the menu stays hidden.
    Q_EMIT owner.customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(menu->isVisible());
    shownRow = 1001;
    Q_EMIT owner.customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // After forget, no tab and row match the dropped menu any more.
    keeper.forget();
    EXPECT_EQ(keeper.menuFor(&membersTab, QVariant(1001)), nullptr);
}
