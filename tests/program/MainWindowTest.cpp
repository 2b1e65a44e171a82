// The main window as a whole: its split buttons, the scaling keys, the
// members grid's widths at the default font, the texts and colours of tab 7.
#include "WholeProgramFixture.h"

#include "data/Dataset.h"
#include "members/MemberQueries.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "ui/DataGrid.h"
#include "ui/DbNavigator.h"
#include "ui/GridRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Adds two helpers to the whole-program fixture: one shows the window at a given size, and one
// reports which popup menu a click on a button opened.
class MainWindowTest : public WholeProgramFixture {
protected:
    void showWindow(int width, int height)
    {
        window->resize(width, height);
        window->show();
        // The later checks read sizes, visibility and the window's screen, and these are settled
        // only once the window is exposed. An ASSERT inside this void helper returns only from the
        // helper, so the calling test keeps running after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Clicks a point of a button and tells which menu popped up (closing it
    // again), whether the button shows it and returns or runs it to the end.
    QString menuOpenedBy(QToolButton* button, const QPoint& at)
    {
        QString opened;
        // A zero-delay timer fires from the event loop. A menu's exec() keeps that loop running
        // while the popup is open, so the lambda can find the popup and close it, which lets the
        // click return. If no menu is run, the timer fires during the wait below and finds no
        // popup.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // A menu with no actions reports "(vuoto)", so that it still differs from the
                // empty string that means no menu opened. Otherwise the menu is identified by the
                // text of its first action.
                opened = menu->actions().isEmpty() ? QStringLiteral("(vuoto)") : menu->actions().first()->text();
                menu->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        // The short wait lets the timer run when the click opened a popup without blocking, or
        // opened nothing.
        QTest::qWait(20);
        return opened;
    }
};

TEST_F(MainWindowTest, SplitButtonsOpenTheirMenuFromTheButtonAndFromTheArrow)
{
    // The report folder holds one template, so that its lists are not empty.
    QDir().mkpath(folder.path() + QStringLiteral("/Folva_Report"));
    // The file is created empty; only its name and place in the report folder are used.
    QFile report(folder.path() + QStringLiteral("/Folva_Report/elenco.fqr"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();

    showWindow(1400, 560);
    login();
    struct Case {
        const char* button;
        int tab;
        int pollPage = -1;   // the sub-tab of the polls tab
    };
    // Each split button must be visible and enabled on its tab. The buttons on tab 5 sit on a
    // sub-page of the polls tab, chosen by pollPage.
    const Case cases[] = {
        {"bStampa", 0},        {"bEditReport", 0},   {"bSelezionaIscritti", 0},
        {"bNascondiMostra", 0}, {"bMenuStatoIscrizione", 1}, {"bMenuRuolo", 1},
        {"bMenuGrado", 1},     {"bCaricaComune", 1},         {"bEsporta", 0},
        {"cbSelPollByTitle2", 5, 1}, {"bSelByIDagg", 5, 2},      {"cbSelPollByTitle5", 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        window->PageControl->setCurrentIndex(c.tab);
        if (c.pollPage >= 0)
            find<QTabWidget>("PageControlPoll")->setCurrentIndex(c.pollPage);
        auto* button = find<QToolButton>(c.button);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        // Four pixels in from the left edge lands on the button part, and four in from the right
        // edge lands on the arrow. Both clicks must open the same menu, compared by its first
        // action's text.
        const QPoint main(4, button->height() / 2);
        const QPoint arrow(button->width() - 4, button->height() / 2);
        const QString fromButton = menuOpenedBy(button, main);
        EXPECT_FALSE(fromButton.isEmpty()) << "no menu from the button";
        EXPECT_EQ(menuOpenedBy(button, arrow), fromButton) << "no menu from the arrow";
    }
    // No message box may appear during the clicks; if any does, their texts are printed joined by
    // '|'.
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, CtrlKeypadPlusAndMinusScaleTheWholeWindowWhateverHasTheFocus)
{
    showWindow(700, 450);   // lower than the offscreen screen's work area
    auto* tabs = window->PageControl->tabBar();
    auto* status = window->statusPanel(0);
    // Five measures that one scaling step must change together: the tab bar's pixel font size, the
    // point sizes of the first status panel and of the user-name field, the floating panel's
    // width, and the status panel's minimum width.
    const auto measures = [&] {
        return QList<qreal>{qreal(tabs->font().pixelSize()), status->font().pointSizeF(),
                            window->eUSN->font().pointSizeF(), qreal(window->FloatPanel->width()),
                            qreal(status->minimumWidth())};
    };
    // Each measure is compared with its earlier value times the factor, within 0.51. For example,
    // a width of 203 at factor 1.1 is 223.3, so a reading of 223 passes.
    const auto expectScaled = [&](const QList<qreal>& before, qreal factor) {
        const QList<qreal> after = measures();
        for (int i = 0; i < before.size(); ++i)
            EXPECT_NEAR(after[i], before[i] * factor, 0.51) << "measure " << i;   // whole pixels round
    };
    // Only this exact pair of modifiers counts; the checks below show that adding Shift, or using
    // Ctrl without the keypad flag, changes nothing.
    const Qt::KeyboardModifiers keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;

    // Before the login: the focus in the user-name field, which keeps its text.
    window->eUSN->setText(QStringLiteral("ad"));
    QList<qreal> before = measures();
    QTest::keyClick(window->eUSN, Qt::Key_Plus, keypadCtrl);
    // One step up is a factor of 1.1, and the key must not reach the field as typed text.
    expectScaled(before, 1.1);
    EXPECT_EQ(window->eUSN->text(), QStringLiteral("ad"));
    // Not exactly Ctrl on the keypad: nothing.
    before = measures();
    QTest::keyClick(window->eUSN, Qt::Key_Plus, keypadCtrl | Qt::ShiftModifier);
    QTest::keyClick(window->eUSN, Qt::Key_Plus, Qt::ControlModifier);
    expectScaled(before, 1.0);

    login();
    // After login the keys must work whatever widget holds the focus. A combo box, a line edit and
    // the members grid each take a step down (0.9), then a step up (1.1), each measured against
    // the state just before it.
    for (const char* name : {"cbCercaIscritto", "eCercaIscritto", "DBGridISC"}) {
        SCOPED_TRACE(name);
        QWidget* w = find(name);
        w->setFocus();
        before = measures();
        QTest::keyClick(w, Qt::Key_Minus, keypadCtrl);
        expectScaled(before, 0.9);
        before = measures();
        QTest::keyClick(w, Qt::Key_Plus, keypadCtrl);
        expectScaled(before, 1.1);
    }

    // A window as high as the work area, or higher, does not grow.
    window->resize(700, window->screen()->availableGeometry().height() + 50);
    before = measures();
    QTest::keyClick(memberSearch().eCercaIscritto, Qt::Key_Plus, keypadCtrl);
    expectScaled(before, 1.0);
}

TEST_F(MainWindowTest, ContentsShrunkAtFullScreenHeightGrowBackToTheirStartingSize)
{
    showWindow(700, 450);
    // The window starts taller than the work area. The two steps down shrink the contents from
    // there, and the plus steps that follow must stop once the starting sizes are back.
    window->resize(700, window->screen()->availableGeometry().height() + 50);
    auto* status = window->statusPanel(0);
    const auto measures = [&] {
        return QList<qreal>{status->font().pointSizeF(), window->eUSN->font().pointSizeF(),
                            qreal(window->FloatPanel->width()), qreal(status->minimumWidth())};
    };
    const QList<qreal> start = measures();
    const Qt::KeyboardModifiers keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;
    QWidget* field = window->eUSN;

    // The step is taken whichever key of the pair goes up first: here Ctrl,
    // then the keypad key (nothing more happens then).
    for (int i = 0; i < 2; ++i) {
        QTest::keyPress(field, Qt::Key_Minus, keypadCtrl);
        QTest::keyRelease(field, Qt::Key_Control, Qt::KeypadModifier);
        QTest::keyRelease(field, Qt::Key_Minus, Qt::KeypadModifier);
    }
    // Two steps of 0.9 give 0.81 of the start. For example, 9 points become 7.29, accepted within
    // 0.05.
    EXPECT_NEAR(measures()[0], start[0] * 0.81, 0.05);

    // Ctrl + keypad plus grows them back up to the start, and no further.
    QList<qreal> now = measures();
    // Up to six presses, stopping at the first one that changes nothing. From 0.81, plain steps of
    // 1.1 give 0.891, 0.980 and then 1.078, so the third press must be capped at the start.
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(field, Qt::Key_Plus, keypadCtrl);
        const QList<qreal> after = measures();
        if (after == now)
            break;
        now = after;
    }
    for (int i = 0; i < start.size(); ++i)
        EXPECT_NEAR(now[i], start[i], i < 2 ? 0.05 : 3.0) << "measure " << i;
    // The field is held as a plain QWidget, so its text is read through the property.
    EXPECT_EQ(field->property("text").toString(), QString());   // no "+" or "-" typed
}

TEST_F(MainWindowTest, MembersGridShowsEveryTitleAndDateWholeAndNoColumnTakesHalfTheGrid)
{
    using namespace MemberQueries;
    showWindow(1500, 700);
    login();
    MembersTable& table = *program().members()->table();
    QTableView* grid = table.DBGridISC;
    QHeaderView* header = grid->horizontalHeader();
    // A title needs its text width plus the style's header margin on each side.
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Cells are padded on each side by the focus-frame horizontal margin plus one pixel, so a
    // whole date needs the width of "00/00/0000" plus twice that padding.
    const int cellMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int dateWidth = grid->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 2 * cellMargin;
    const QStringList dates{QStringLiteral("NDATA"), QStringLiteral("ISCDATA"), QStringLiteral("MODDATA")};
    // This lower bound, the grid's design width for 50, applies only to columns not listed in
    // fixedWidths().
    const int minimum = UiRoutines::designWidth(grid, 50);

    // Each check saves a screenshot of the grid into the temporary folder, then tests every shown
    // column. The title must fit, and for the three date fields a whole date must fit. No column
    // may be wider than half the viewport, and a column without a fixed width must reach the
    // minimum.
    const auto check = [&](const QString& shot) {
        QTest::qWait(10);
        const QImage image = grid->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder.filePath(shot + QStringLiteral(".png"))));
        const int room = grid->viewport()->width();
        for (const QString& field : table.shownColumns()) {
            SCOPED_TRACE(field.toStdString());
            const int c = gridColumn(field);
            const int width = header->sectionSize(c);
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(width, header->fontMetrics().horizontalAdvance(title) + 2 * headerMargin) << "title cut";
            if (dates.contains(field)) {
                EXPECT_GE(width, dateWidth) << "date cut";
            }
            EXPECT_LE(width, room / 2) << "over half the grid";
            const bool fixed = std::any_of(fixedWidths().begin(), fixedWidths().end(),
                                           [&](const auto& w) { return w.first == field; });
            if (!fixed) {
                EXPECT_GE(width, minimum);
            }
        }
    };
    check(QStringLiteral("login"));
    // Each entry of columnSets() is applied through the column-filter handler, and every column it
    // shows is checked again.
    for (int item = 0; item < columnSets().size(); ++item) {
        SCOPED_TRACE(item);
        table.cbFiltroColonneClick(item);
        check(QStringLiteral("set%1").arg(item));
    }
}

TEST_F(MainWindowTest, UsersNavigatorHintAndReportFolderFocusColours)
{
    login();
    EXPECT_EQ(find<DbNavigator>("NavUTN")->button(DbNavigator::Cancel)->toolTip(),
              QStringLiteral("Cancella modifiche in corso"));
    for (const char* name : {"eReportPath", "USN_U", "PSW_U", "L1DES"}) {
        SCOPED_TRACE(name);
        QWidget* edit = find(name);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        // Focus events are sent directly, so no real focus change is needed. Entering must paint
        // the edit's base with (153, 255, 187); leaving must restore the base colour of the
        // application palette for that widget.
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(153, 255, 187));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette(edit).color(QPalette::Base));
    }
}

} // namespace

namespace {

TEST_F(MainWindowTest, TabWalksTheBarsLeftToRightWhateverAreaFilledThem)
{
    showWindow(1600, 1000);
    const QStringList expected{
        QStringLiteral("bCloseConn"),      QStringLiteral("Radio1"),          QStringLiteral("Radio2"),
        QStringLiteral("Radio3"),          QStringLiteral("Radio4"),          QStringLiteral("Radio5"),
        QStringLiteral("cbCercaIscritto"), QStringLiteral("eCercaIscritto"),  QStringLiteral("bAzzeraCerca"),
        QStringLiteral("bStampa"),         QStringLiteral("bEditReport"),     QStringLiteral("bApplica"),
        QStringLiteral("bCloseConn2"),     QStringLiteral("bTogglecbOrdine"), QStringLiteral("cb1"),
        QStringLiteral("cb2"),             QStringLiteral("cb3"),             QStringLiteral("cb4"),
        QStringLiteral("bEsegui"),         QStringLiteral("bSelezionaIscritti")};
    QStringList walked;
    QWidget* w = find("bCloseConn");
    // The walk follows nextInFocusChain from the first close-connection button. It takes at most
    // as many names as expected, so a longer chain still compares at equal length and the order
    // alone decides.
    while (w && walked.size() < expected.size()) {
        walked << w->objectName();
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(walked, expected);
}

} // namespace
