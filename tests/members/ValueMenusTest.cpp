/*
 * Tests the member card's value menus through the fixture: log in, move to a member with go, click
 * a split button, then trigger the action that item finds for the wanted data. Each check reads
 * the stored columns back, along with the date stamp and the dataset state. Other tests cover the
 * municipality menu built from the SCU dataset, and how a right-click brings back the newest menu.
 * The responder records every message box, so an empty list shows that no warning appeared.
 */
#include "MemberCardFixture.h"

#include "members/MemberCardWidgets.h"
#include "members/ValueMenus.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// An empty subclass, so these tests get their own suite name while reusing the fixture's setup.
class MemberCardMenusTest : public MemberCardFixture {};

using Button = SplitButton* MemberCardArea::*;
// A default-constructed, invalid QVariant is passed to item to pick the cancel entry. In most
// cases that use it, the menu's own column ends up NULL.
const QVariant kCancel;

TEST_F(MemberCardMenusTest, EachMenuWritesItsColumnsAndSaves)
{
    login();
    // Each case holds a member id, a pointer-to-member choosing which MemberCardArea button to
    // click, the action data to trigger, and the column/value pairs expected in that member's
    // stored row afterwards.
    const struct {
        int id;
        Button button;
        QVariant data;
        QList<QPair<const char*, const char*>> expected;   // nullptr: NULL
    } cases[] = {
        {1, &MemberCardArea::bMenuStatoIscrizione, 4, {{"STATO", "X"}, {"USN", nullptr}, {"PSW", nullptr}}},
        {2, &MemberCardArea::bMenuStatoIscrizione, 5,
         {{"STATO", "D"}, {"RUOLO", "NT"}, {"ENTE", "TESORO"}, {"SETTORE", "FOLVA"}}},
        {3, &MemberCardArea::bMenuStatoIscrizione, kCancel, {{"STATO", nullptr}}},
        {8, &MemberCardArea::bMenuStatoIscrizione, 3, {{"STATO", "Q"}}},
        {9, &MemberCardArea::bMenuRuolo, 2, {{"RUOLO", "TD"}, {"ENTE", "TESORO"}, {"SETTORE", "FOLVA"}, {"ABI", "SI"}}},
        {11, &MemberCardArea::bMenuRuolo, 3, {{"RUOLO", "NT"}, {"ENTE", nullptr}, {"SETTORE", "30"}, {"ABI", "SI"}}},
        {4, &MemberCardArea::bMenuRuolo, 5, {{"RUOLO", "FM"}, {"ENTE", nullptr}, {"SETTORE", nullptr}}},
        {8, &MemberCardArea::bMenuRuolo, 4, {{"RUOLO", "ATA"}, {"ENTE", "TESORO"}, {"SETTORE", "FOLVA"}, {"ABI", nullptr}}},
        {7, &MemberCardArea::bMenuRuolo, 1, {{"RUOLO", "TI"}, {"ENTE", "TESORO"}, {"SETTORE", "FOLVA"}, {"ABI", "SI"}}},
        {5, &MemberCardArea::bMenuRuolo, kCancel, {{"RUOLO", nullptr}, {"ENTE", nullptr}, {"SETTORE", nullptr}, {"ABI", nullptr}}},
        {1, &MemberCardArea::bMenuGrado, kCancel, {{"GRADO", nullptr}, {"CODMAT", "EEEE"}}},
        {6, &MemberCardArea::bMenuGrado, QStringLiteral("INFANZIA"), {{"GRADO", "INFANZIA"}, {"CODMAT", "AAAA"}}},
        {8, &MemberCardArea::bMenuGrado, QStringLiteral("SECONDARIA II GRADO"),
         {{"GRADO", "SECONDARIA II GRADO"}, {"CODMAT", "SSSS"}}},
        {1, &MemberCardArea::bCaricaComune, kCancel, {{"COMUNE", nullptr}, {"SEDE", "IC TAVRENNA 1"}}},
    };
    // The cases run in order on one database, so later cases see earlier writes: member 1 is
    // changed three times and member 8 twice.
    for (const auto& c : cases) {
        // Every failure is tagged with the member, the button's objectName and the data, for
        // example "member 2, <name>, 5".
        SCOPED_TRACE(QStringLiteral("member %1, %2, %3")
                         .arg(c.id)
                         .arg((card().*c.button)->objectName(), c.data.toString())
                         .toStdString());
        go(c.id);
        (card().*c.button)->click();
        // ASSERT ends the test if the click opened no menu, because the lines below dereference
        // newestMenu().
        ASSERT_NE(newestMenu(), nullptr);
        EXPECT_EQ(newestMenu()->actions().first()->text(), QStringLiteral("CANCELLA"));
        QAction* a = item(c.data);
        ASSERT_NE(a, nullptr);
        a->trigger();
        // Only the columns named by the case are checked. A null expected value is compared
        // against the "<NULL>" text that storedText returns.
        for (const auto& [column, value] : c.expected)
            EXPECT_EQ(storedText(c.id, QLatin1String(column)), value ? QString::fromUtf8(value) : QStringLiteral("<NULL>"))
                << column;
        // Every write also stamps MODDATA2 with today's date and must leave the ISC dataset out of
        // edit mode.
        EXPECT_EQ(stored(c.id, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
        EXPECT_FALSE(isc().isEditing());
    }
    // Checked once, after every case: none of the menu writes may raise a message box.
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MemberCardMenusTest, MunicipalityMenuFromTheSchoolsWithAmpersand)
{
    // These statements run before login. They give school 5 a padded municipality containing an
    // ampersand and add school 7 with a lowercase one.
    prepare({QStringLiteral("UPDATE SCU SET COMUNE = '  Rocca & Monte ' WHERE ID = 5"),
             QStringLiteral("INSERT INTO SCU (ID, NOME, UFF, COMUNE) VALUES (7, 'X', 'Y', 'tavrenna')")});
    login();
    Dataset& scu = *module->SCU;
    ASSERT_TRUE(scu.locate(QStringLiteral("ID"), 3));
    go(2);
    card().bCaricaComune->click();
    ASSERT_NE(newestMenu(), nullptr);
    QStringList captions, values;
    for (QAction* a : newestMenu()->actions()) {
        captions << a->text();
        values << a->data().toString();
    }
    // The caption doubles the ampersand so Qt does not read it as a shortcut marker. The action
    // data keeps the single, trimmed text.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("CANCELLA"), QStringLiteral("MONTEVALLE"), QStringLiteral("Rocca && Monte"),
                                     QStringLiteral("SAN FELICE DEL LAGO"), QStringLiteral("TAVRENNA")}));
    EXPECT_EQ(newestMenu()->font().pointSize(), 10);
    EXPECT_EQ(scu.sql(), QStringLiteral("SELECT * FROM SCU ORDER BY COMUNE"));
    // Building the menu must not move the SCU dataset off school 3.
    EXPECT_EQ(scu.value(QStringLiteral("ID")).toInt(), 3);

    item(QStringLiteral("Rocca & Monte"))->trigger();
    EXPECT_EQ(stored(2, QStringLiteral("COMUNE")).toString(), QStringLiteral("Rocca & Monte"));
    // Choosing a municipality empties SEDE on the member's record.
    EXPECT_EQ(isc().text(QStringLiteral("SEDE")), QString());
}

TEST_F(MemberCardMenusTest, MunicipalityMenuKeepsAPendingSchoolEdit)
{
    login();
    Dataset& scu = *module->SCU;
    ASSERT_TRUE(scu.locate(QStringLiteral("ID"), 4));
    scu.edit();
    scu.setValue(QStringLiteral("DS"), QStringLiteral("NUOVO DIRIGENTE"));
    go(2);
    card().bCaricaComune->click();
    ASSERT_NE(newestMenu(), nullptr);
    // The pending edit of school 4 must already be in the database when the menu opens, so it is
    // read with a direct query.
    QSqlQuery q = module->FQ(QStringLiteral("SELECT DS FROM SCU WHERE ID = 4"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("NUOVO DIRIGENTE"));

    // an edit that the server refuses is not thrown away: no menu, a message, the edit stays
    ASSERT_TRUE(scu.locate(QStringLiteral("ID"), 4));
    scu.edit();
    // A 60-character NOME, which the server refuses, so the save attempted by the click fails.
    scu.setValue(QStringLiteral("NOME"), QString(60, QLatin1Char('N')));
    ValueMenu* before = newestMenu();
    card().bCaricaComune->click();
    // Because of that failure no new menu is built, and the newest menu is still the earlier one.
    EXPECT_EQ(newestMenu(), before);
    EXPECT_TRUE(scu.isEditing());
    EXPECT_EQ(scu.text(QStringLiteral("NOME")), QString(60, QLatin1Char('N')));
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_TRUE(responder->last().text.startsWith(QStringLiteral("La modifica in corso nella scheda \"3. Scuole\"")));
}

TEST_F(MemberCardMenusTest, NoSchoolLoadedNoMunicipalityMenu)
{
    // With SCU empty, the click must open no menu and show no message.
    prepare({QStringLiteral("DELETE FROM SCU")});
    login();
    go(1);
    card().bCaricaComune->click();
    EXPECT_EQ(newestMenu(), nullptr);
    EXPECT_TRUE(responder->boxes().isEmpty());
}

TEST_F(MemberCardMenusTest, RightClickOffersTheNewestMenuOnItsTabAndRowOnly)
{
    login();
    // The lambda hides the newest menu, emits the window's context-menu signal, and reports
    // whether that same menu became visible again.
    auto rightClick = [&] {
        ValueMenu* m = newestMenu();
        if (m)
            m->hide();
        Q_EMIT window->customContextMenuRequested(QPoint(10, 10));
        return m && m->isVisible();
    };
    go(1);
    card().bMenuStatoIscrizione->click();
    QPointer<ValueMenu> state = newestMenu();
    ASSERT_TRUE(state);
    EXPECT_TRUE(rightClick());
    go(2);
    EXPECT_FALSE(rightClick());
    go(1);
    // The menu belongs to member 1 on page 1. Switching to page 0 is enough to withhold it.
    window->PageControl->setCurrentIndex(0);
    EXPECT_FALSE(rightClick());
    window->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(rightClick());
    item(1)->trigger();   // "ISCRITTO = I" from the menu popped up again
    EXPECT_EQ(storedText(1, QStringLiteral("STATO")), QStringLiteral("I"));

    // a new menu replaces the old one, which is deleted
    card().bMenuRuolo->click();
    // Deletion of the replaced menu is deferred. Processing DeferredDelete events lets the
    // QPointer become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(state.isNull());
    EXPECT_EQ(newestMenu()->actions().size(), 6);
}

} // namespace
