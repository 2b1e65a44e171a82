// The everyday jobs by the keyboard alone: leaving grids, changing tabs,
// opening the card, saving and cancelling, the focus after login, the tab
// order of the bars, mnemonics and split buttons.
#include "WholeProgramFixture.h"

#include "data/Dataset.h"
#include "members/MemberCardArea.h"
#include "ui/DataGrid.h"
#include "ui/Mnemonics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Every test runs on the window shown at 1600 by 1000 and made active, since key clicks and
// focusWidget() only behave as for a user when the window has the keyboard; if it does not become
// active in time, the ASSERT in SetUp stops the test before its body runs.
class KeyboardTest : public WholeProgramFixture {
protected:
    void SetUp() override
    {
        WholeProgramFixture::SetUp();
        window->resize(1600, 1000);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QTabWidget* polls() const { return find<QTabWidget>("PageControlPoll"); }

    // Shows a main tab (and a sub-tab of the polls) and puts the focus on a
    // control of it.
    QWidget* focusOn(const char* name, int tab, int pollPage = -1)
    {
        // The main tab and the polls' sub-tab are switched before the focus is set, because a
        // control on a hidden page cannot take the focus.
        window->PageControl->setCurrentIndex(tab);
        if (pollPage >= 0)
            polls()->setCurrentIndex(pollPage);
        // May give null when no control has that name; every caller asserts on the result before
        // using it.
        QWidget* w = find(name);
        if (w) {
            w->setFocus(Qt::OtherFocusReason);
            // Delivers the pending focus events, so a check of focusWidget() straight after this
            // call sees the new focus.
            QApplication::processEvents();
        }
        return w;
    }

    // Presses a key on a control and tells which menu popped up (closing it
    // again).
    QString menuOpenedByKey(QWidget* on, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QString opened;
        // A zero-delay timer fires from whatever event loop is running next: if the key opened a
        // menu, that is the menu's own loop while it is open, so the popup is found and closed,
        // which lets keyClick return; if no menu opened, it fires during the wait below, finds no
        // popup and leaves the result empty. An empty menu gives "(vuoto)", so it still counts as
        // opened.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = menu->actions().isEmpty() ? QStringLiteral("(vuoto)") : menu->actions().first()->text();
                menu->close();
            }
        });
        QTest::keyClick(on, key, mods);
        // Gives the timer its turn when the key opened nothing and no menu loop ran.
        QTest::qWait(20);
        return opened;
    }
};

TEST_F(KeyboardTest, TabLeavesTheListGridsAndTheArrowsMoveInside)
{
    login();
    struct Case {
        const char* grid;
        int tab;
        int pollPage = -1;
    };
    const Case cases[] = {{"DBGridISC", 0}, {"DBGridSCU", 2}, {"DBGridCLA", 3}, {"DBGridMSG", 4},
                          {"DBGridPOLL", 5, 0}, {"DBGridPOLLVOTI", 5, 2}, {"DBGridLISTEDES", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        auto* grid = qobject_cast<QAbstractItemView*>(focusOn(c.grid, c.tab, c.pollPage));
        ASSERT_TRUE(grid);
        ASSERT_EQ(window->focusWidget(), grid);
        // At least two rows, so that an arrow key has somewhere to move.
        ASSERT_GT(grid->model()->rowCount(), 1);
        const int row = grid->currentIndex().row();
        // Down, unless the current row is the last, then Up, so the arrow always has a row to go
        // to.
        QTest::keyClick(grid, row + 1 < grid->model()->rowCount() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(grid->currentIndex().row(), row) << "the arrow moves the current row";
        EXPECT_EQ(window->focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_NE(window->focusWidget(), grid) << "Tab leaves";
        // Tab has just moved the focus away, so it is put back before Shift+Tab is tried.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(window->focusWidget(), grid) << "Shift+Tab leaves";
    }
}

TEST_F(KeyboardTest, CtrlTabChangesTheTabTheFocusIsInFromGridsAndBars)
{
    login();
    // Used for the wrap-around cases: Ctrl+Shift+Tab on the first tab goes to the last, and
    // Ctrl+Tab on the last goes back to 0.
    const int last = window->PageControl->count() - 1;
    struct Case {
        const char* from;
        int tab;
        int pollPage;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int mainAfter;
        int pollPageAfter;   // -1: the polls' sub-tabs are not looked at
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {"DBGridISC", 0, -1, Qt::Key_Tab, ctrl, 1, -1},
        {"DBGridISC", 0, -1, Qt::Key_Backtab, ctrlShift, last, -1},
        {"DBGridISC", 0, -1, Qt::Key_PageDown, ctrl, 1, -1},
        {"DBGridSCU", 2, -1, Qt::Key_PageUp, ctrl, 1, -1},
        {"eCercaIscritto", 0, -1, Qt::Key_Tab, ctrl, 1, -1},
        {"eCercaIscritto", 3, -1, Qt::Key_Backtab, ctrlShift, 2, -1},
        {"eCercaIscritto", last, -1, Qt::Key_Tab, ctrl, 0, -1},
        // Inside the polls' sub-tabs the keys change those.
        {"DBGridPOLL", 5, 0, Qt::Key_Tab, ctrl, 5, 1},
        {"DBGridPOLLVOTI", 5, 2, Qt::Key_PageUp, ctrl, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " tab " + std::to_string(c.tab) + " key " + std::to_string(c.key));
        // With pollPage -1 the polls' sub-tab is left as the previous case put it.
        QWidget* w = focusOn(c.from, c.tab, c.pollPage);
        ASSERT_TRUE(w);
        QTest::keyClick(w, c.key, c.mods);
        EXPECT_EQ(window->PageControl->currentIndex(), c.mainAfter);
        if (c.pollPageAfter >= 0) {
            EXPECT_EQ(polls()->currentIndex(), c.pollPageAfter);
        }
    }
    // From the search field the keys go on changing the main tabs, the
    // focus staying there.
    QWidget* search = focusOn("eCercaIscritto", 0);
    // From tab 0, Ctrl+Tab goes to 1, Ctrl+Shift+Tab back to 0, Ctrl+Tab to 1 again, hence the
    // expected 1.
    QTest::keyClick(search, Qt::Key_Tab, ctrl);
    QTest::keyClick(search, Qt::Key_Backtab, ctrlShift);
    QTest::keyClick(search, Qt::Key_Tab, ctrl);
    EXPECT_EQ(window->PageControl->currentIndex(), 1);
    EXPECT_EQ(window->focusWidget(), search);
}

TEST_F(KeyboardTest, EnterOnARowDoesWhatADoubleClickDoes)
{
    login();
    struct Case {
        const char* grid;
        int tab;
        int tabAfter;   // the member card, or the same tab for a grid without double click
    };
    // The members' and classes' grids open the member card (tab 1); the schools' grid has no
    // double click, so Enter leaves its tab 2 in place.
    const Case cases[] = {{"DBGridISC", 0, 1}, {"DBGridCLA", 3, 1}, {"DBGridSCU", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        auto* grid = qobject_cast<DataGrid*>(focusOn(c.grid, c.tab));
        ASSERT_TRUE(grid);
        // Moves the current row off the first row, so a row is current when Enter is pressed.
        QTest::keyClick(grid, Qt::Key_Down);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // The first key may have switched to the card, so the list's tab is shown again and
            // the grid refocused before the second.
            window->PageControl->setCurrentIndex(c.tab);
            grid->setFocus();
            // Key_Enter is the keypad's key, so it is sent with KeypadModifier, as a keyboard
            // sends it.
            QTest::keyClick(grid, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(window->PageControl->currentIndex(), c.tabAfter);
        }
    }
    // The card shows the member that was current in the list.
    auto* members = qobject_cast<DataGrid*>(focusOn("DBGridISC", 0));
    QTest::keyClick(members, Qt::Key_Down);
    // Read from the dataset after the arrow, so the check also needs the dataset's current row to
    // follow the grid's.
    const QString surname = module->ISC->text(QStringLiteral("COGN"));
    QTest::keyClick(members, Qt::Key_Return);
    EXPECT_EQ(program().memberCard()->edit(QStringLiteral("COGN"))->text(), surname);
}

TEST_F(KeyboardTest, CtrlSSavesTheCardKeepingTheFocusAndEscapeCancels)
{
    login();
    Dataset& isc = *module->ISC;
    // The row's key and its IND before the edits; the key finds the same row in the database
    // through stored().
    const QVariant id = isc.value(QStringLiteral("ID"));
    const QString before = isc.text(QStringLiteral("IND"));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* typed;
        bool saved;
    };
    // Escape comes first on purpose: its case expects the value before the test, which stays in
    // the database only until the Ctrl+S case saves SALVATO.
    const Case cases[] = {{Qt::Key_Escape, Qt::NoModifier, "ANNULLATO", false},
                          {Qt::Key_S, Qt::ControlModifier, "SALVATO", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        window->PageControl->setCurrentIndex(1);
        QLineEdit* note = program().memberCard()->edit(QStringLiteral("IND"));
        ASSERT_TRUE(note);
        note->setFocus();
        // Selects the old text, so what is typed replaces it instead of adding to it.
        note->selectAll();
        QTest::keyClicks(note, QString::fromLatin1(c.typed));
        // Typing must have put the dataset into editing, otherwise the key that follows would have
        // nothing to save or cancel.
        ASSERT_TRUE(isc.isEditing());
        QTest::keyClick(note, c.key, c.mods);
        EXPECT_FALSE(isc.isEditing());
        EXPECT_EQ(window->focusWidget(), note);
        const QString expected = c.saved ? QString::fromLatin1(c.typed) : before;
        EXPECT_EQ(note->text(), expected);
        // Read back from the database, not from the field, so the save or the cancel is checked
        // where it lands.
        EXPECT_EQ(stored(QStringLiteral("select IND from ISC where ID = ?"), {id}).toString(), expected);
    }
    // Neither key may raise a message box on the way.
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(KeyboardTest, AfterLoginTheFocusIsInTheSearchField)
{
    login();
    EXPECT_EQ(window->focusWidget(), memberSearch().eCercaIscritto);
}

// The controls of a row of the window taken by Tab, left to right: a
// control shown and enabled, or the first such control of a widget in the
// row holding others (a navigator).
void focusableInRow(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Nested layouts are walked in place, so their controls keep their left-to-right position
        // in the row.
        if (item->layout()) {
            focusableInRow(item->layout(), out);
            continue;
        }
        QWidget* w = item->widget();
        if (!w || !w->isVisible())
            continue;
        // A widget with a focus proxy is not taken itself; its children are looked at below
        // instead.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy()) {
            out << w;
            continue;
        }
        // Only the first shown, enabled child that takes Tab is kept, standing for the whole
        // widget; children of an item view are never taken.
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)
                && !qobject_cast<QAbstractItemView*>(w)) {
                out << child;
                break;
            }
    }
}

TEST_F(KeyboardTest, TabWalksEveryShownRowOfControlsLeftToRight)
{
    login();
    struct Case {
        int tab;
        int pollPage = -1;
    };
    // Every main tab, and the polls' sub-tabs 0 to 4 on tab 5.
    const Case cases[] = {{0}, {1}, {2}, {3}, {4}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {6}, {7}};
    for (const Case& c : cases) {
        window->PageControl->setCurrentIndex(c.tab);
        if (c.pollPage >= 0)
            polls()->setCurrentIndex(c.pollPage);
        QApplication::processEvents();
        // Where each control stands in the window's Tab chain.
        QHash<QWidget*, int> place;
        QWidget* w = window.get();
        // Numbers each widget in the order Tab visits it, starting from the window; the chain is a
        // ring, so the walk stops when it comes back to a widget already numbered, or after 5000
        // steps.
        for (int i = 0; i < 5000 && !place.contains(w); ++i, w = w->nextInFocusChain())
            place.insert(w, i);
        for (QWidget* row : window->findChildren<QWidget*>()) {
            auto* h = qobject_cast<QHBoxLayout*>(row->layout());
            // Only rows laid out horizontally, shown, and in the main window itself, not in a
            // separate window.
            if (!h || !row->isVisible() || row->window() != window.get())
                continue;
            QList<QWidget*> controls;
            focusableInRow(h, controls);
            for (int i = 1; i < controls.size(); ++i) {
                SCOPED_TRACE(QStringLiteral("tab %1.%2 row %3").arg(c.tab + 1).arg(c.pollPage + 1).arg(row->objectName()).toStdString());
                // A control missing from the chain counts as -1.
                EXPECT_LT(place.value(controls[i - 1], -1), place.value(controls[i], -1))
                    << controls[i - 1]->objectName().toStdString() << " before " << controls[i]->objectName().toStdString();
            }
        }
    }
}

TEST_F(KeyboardTest, AltFOpensTheFileMenuAndNoTwoShownMnemonicsCollide)
{
    // Before the login: the login panel and the menu.
    auto letters = [&] {
        QList<QChar> all = Mnemonics::shownIn(window.get());
        // Sorted, so two equal letters end up side by side for adjacent_find.
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto expectUnique = [&](const QString& where) {
        const QList<QChar> all = letters();
        // More than four letters, so a screen where hardly any mnemonic is found cannot pass for
        // lack of letters.
        EXPECT_GT(all.size(), 4) << where.toStdString();
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end())
            << where.toStdString() << ": " << QString(all.data(), all.size()).toStdString();
    };
    expectUnique(QStringLiteral("login"));

    login();
    for (int tab = 0; tab < window->PageControl->count(); ++tab) {
        window->PageControl->setCurrentIndex(tab);
        QList<QTabWidget*> subTabs;
        for (QTabWidget* t : window->PageControl->widget(tab)->findChildren<QTabWidget*>())
            if (t->isVisible())
                subTabs << t;
        // A tab with shown sub-tabs is checked page by page instead, each page with the tab around
        // it.
        if (subTabs.isEmpty())
            expectUnique(QStringLiteral("tab %1").arg(tab + 1));
        for (QTabWidget* t : subTabs) {
            for (int page = 0; page < t->count(); ++page) {
                t->setCurrentIndex(page);
                expectUnique(QStringLiteral("tab %1 %2 page %3").arg(tab + 1).arg(t->objectName()).arg(page + 1));
            }
        }
    }
    window->PageControl->setCurrentIndex(0);
    // The File menu is recognised by its first action, whose text keeps its ampersand.
    EXPECT_EQ(menuOpenedByKey(memberSearch().eCercaIscritto, Qt::Key_F, Qt::AltModifier), QStringLiteral("&Esci"));
}

TEST_F(KeyboardTest, SplitButtonsOpenTheirListWithAltDownAndF4)
{
    // The report folder holds one template, so that its lists are not empty.
    QDir().mkpath(folder.path() + QStringLiteral("/Folva_Report"));
    // Left empty: only the file's presence in the folder matters for filling the lists.
    QFile report(folder.path() + QStringLiteral("/Folva_Report/elenco.fqr"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    login();
    struct Case {
        const char* button;
        int tab;
    };
    const Case cases[] = {{"bStampa", 0}, {"bNascondiMostra", 0}, {"bMenuGrado", 1}, {"bTipo", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QWidget* button = focusOn(c.button, c.tab);
        ASSERT_TRUE(button && button->isVisible());
        // A non-empty result means some menu popped up, since an empty menu is reported as
        // "(vuoto)".
        EXPECT_FALSE(menuOpenedByKey(button, Qt::Key_Down, Qt::AltModifier).isEmpty()) << "Alt+Down";
        EXPECT_FALSE(menuOpenedByKey(button, Qt::Key_F4, Qt::NoModifier).isEmpty()) << "F4";
    }
}

} // namespace
