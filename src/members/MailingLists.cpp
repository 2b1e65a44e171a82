/*
 * Links the card's eight list combos and their clear buttons to slot handlers, and each handler
 * turns its control into a slot number through the control's Tag. Opening a combo refills it with
 * the values that column holds across the loaded member rows. Picking or clearing a value edits
 * the current member's L1..L8 column and saves it through the card. Writes need a current member
 * and pass requireAdmin first. memberMoved keeps the combos empty and disabled while there is no
 * member.
 */
#include "members/MailingLists.h"

#include "members/MemberCardArea.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"

#include <QMap>
#include <QToolButton>

// Parented to the card, so Qt deletes it together with the card.
MailingLists::MailingLists(MemberCardArea& card)
    : QObject(&card), m_card(card)
{
    for (PopupComboBox* combo : card.cbLista) {
        // The before-popup hook returns the drop-down result, so a bad slot or a missing member
        // keeps the list closed.
        combo->setBeforePopup([this, combo] { return cbListaDropDown(slotOf(combo)); });
        connect(combo, &QComboBox::textActivated, this, [this, combo](const QString& value) {
            Guard::run([&] { cbListaInsertClick(slotOf(combo), value); });
        });
    }
    for (QToolButton* clear : card.bCancL)
        connect(clear, &QToolButton::clicked, this, [this, clear] { Guard::run([&] { bCancListaClick(slotOf(clear)); }); });
}

int MailingLists::slotOf(const QWidget* control)
{
    const int tag = control ? control->property("Tag").toInt() : 0;
    // Only Tags 101..108 map to slots: Tag 103 gives 3, while 100, 109 or a missing Tag (toInt
    // gives 0) give 0, which every handler rejects.
    return tag > 100 && tag <= 108 ? tag - 100 : 0;
}

QStringList MailingLists::slotValues(const Dataset& members, const QString& column)
{
    const int f = members.fieldIndex(column);
    if (f < 0)
        return {};
    QMap<QString, QString> byKey;
    for (int r = 0; r < members.recordCount(); ++r) {
        const QVariant v = members.valueAt(r, f);
        if (v.isNull())
            continue;
        const QString s = v.toString();
        if (s.isEmpty())
            continue;
        // Keyed by the case-folded text, so "Roma" and "ROMA" collapse into whichever row comes
        // first, and QMap's ordering of the keys returns the list sorted by folded text.
        const QString key = s.toCaseFolded();
        if (!byKey.contains(key))
            byKey.insert(key, s);
    }
    return byKey.values();
}

bool MailingLists::cbListaDropDown(int slot)
{
    if (slot < 1 || slot > 8 || !m_card.hasMember())
        return false;
    PopupComboBox* combo = m_card.cbLista[slot - 1];
    const QStringList values = slotValues(*m_card.members(), QStringLiteral("L%1").arg(slot));
    combo->clear();
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    return true;
}

void MailingLists::cbListaInsertClick(int slot, const QString& value)
{
    if (slot < 1 || slot > 8)
        return;
    PopupComboBox* combo = m_card.cbLista[slot - 1];
    struct Placeholder {
        PopupComboBox* c;
        // Clears the selection on every exit from the handler, including the early return, so the
        // picked text never stays shown in the combo.
        ~Placeholder() { c->setCurrentIndex(-1); }
    } placeholder{combo};
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    isc->edit();
    isc->setValue(QStringLiteral("L%1").arg(slot), value);
    m_card.saveMember();
}

void MailingLists::bCancListaClick(int slot)
{
    if (slot < 1 || slot > 8 || !m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    isc->edit();
    isc->setValue(QStringLiteral("L%1").arg(slot), QVariant());
    m_card.saveMember();
}

void MailingLists::memberMoved()
{
    const bool member = m_card.hasMember();
    for (PopupComboBox* combo : m_card.cbLista) {
        // Clearing only when items exist skips needless clear() calls on combos that are already
        // empty.
        if (!member && combo->count() > 0)
            combo->clear();
        combo->setEnabled(member);
    }
}
