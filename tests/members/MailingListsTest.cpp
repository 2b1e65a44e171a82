/*
 * Drives the card's eight mailing-list slots in the running program as an admin. Each slot's combo
 * is refilled when its popup opens, holding the distinct values found among the members currently
 * shown. A chosen value is saved at once with the date of change, and the clear button empties the
 * slot without asking. The last test checks that having no member disables and empties every
 * combo.
 */
#include "MemberCardFixture.h"

#include "members/MailingLists.h"
#include "ui/FormBuilder.h"

#include <QToolButton>

namespace {

class MemberCardListsTest : public MemberCardFixture {};

// Every item text of a combo, in index order.
QStringList items(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

TEST_F(MemberCardListsTest, SlotListsRefillChooseAndClear)
{
    login();
    for (int n = 1; n <= 8; ++n) {
        // slotOf maps each combo and each clear button back to its 1-based slot: the n-th widget
        // of each array is slot n.
        EXPECT_EQ(MailingLists::slotOf(card().cbLista[n - 1]), n);
        EXPECT_EQ(MailingLists::slotOf(card().bCancL[n - 1]), n);
    }
    go(8);
    PopupComboBox* list1 = card().cbLista[0];
    list1->showPopup();
    list1->hidePopup();
    // SI (member 1), si (member 2), 'SI ' (member 9): one entry per spelling without regard to
    // case; the value with a trailing blank stays apart
    const QStringList got = items(list1);
    ASSERT_EQ(got.size(), 2) << got.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("SI ")));
    EXPECT_EQ(got.filter(QStringLiteral("si"), Qt::CaseInsensitive).size(), 2);

    // Choosing saves to L1 at once and stamps the date of change; the combo then shows no current
    // item.
    Q_EMIT list1->textActivated(QStringLiteral("SI "));
    EXPECT_EQ(stored(8, QStringLiteral("L1")).toString(), QStringLiteral("SI "));
    EXPECT_EQ(stored(8, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    EXPECT_EQ(list1->currentIndex(), -1);

    // a slot nobody uses has an empty list
    PopupComboBox* list7 = card().cbLista[6];
    list7->showPopup();
    list7->hidePopup();
    EXPECT_EQ(list7->count(), 0);

    // clearing asks nothing
    go(1);
    card().bCancL[0]->click();
    EXPECT_EQ(storedText(1, QStringLiteral("L1")), QStringLiteral("<NULL>"));
    EXPECT_TRUE(responder->boxes().isEmpty());

    // only the shown members count
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // Worked through: hiding 8 and 9 leaves members 1 and 2, and member 1's L1 was just cleared.
    // Member 2's "si" is therefore the only value left.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() != 9 && r.value(id).toInt() != 8; });
    isc().setFiltered(true);
    list1->showPopup();
    list1->hidePopup();
    EXPECT_EQ(items(list1), (QStringList{QStringLiteral("si")}));
}

TEST_F(MemberCardListsTest, NoMemberEmptiesAndDisablesTheLists)
{
    login();
    go(1);
    card().cbLista[0]->showPopup();
    card().cbLista[0]->hidePopup();
    ASSERT_GT(card().cbLista[0]->count(), 0);
    const int id = isc().fieldIndex(QStringLiteral("ID"));
    // No row passes this filter, so there is no current member.
    isc().setFilter([id](const Dataset::Row& r) { return r.value(id).toInt() < 0; });
    isc().setFiltered(true);
    for (PopupComboBox* c : card().cbLista) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(c->count(), 0);
    }
    // The clear click has no member to act on, so member 1's value survives once the filter is
    // lifted.
    card().bCancL[0]->click();
    isc().setFiltered(false);
    EXPECT_EQ(storedText(1, QStringLiteral("L1")), QStringLiteral("SI"));
    EXPECT_TRUE(card().cbLista[0]->isEnabled());
}

} // namespace
