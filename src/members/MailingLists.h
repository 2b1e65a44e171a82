#pragma once

#include <QObject>
#include <QStringList>

class Dataset;
class MemberCardArea;
class QWidget;

// Sub-tab 2 of the card: the member's eight mailing-list slots. Each slot's
// list offers the values already used in that slot by the shown members; a
// choice is written into the slot and saved at once, the clear button
// empties the slot. The controls find their slot by their Tag (100 + n).
class MailingLists : public QObject {
    Q_OBJECT
public:
    explicit MailingLists(MemberCardArea& card);

    // The slot (1..8) of a control, from its Tag; 0 when it has none.
    static int slotOf(const QWidget* control);

    // cbListaDropDown: refills the slot's list; false keeps it closed.
    bool cbListaDropDown(int slot);
    // cbListaInsertClick: the value goes into the slot and is saved.
    void cbListaInsertClick(int slot, const QString& value);
    // bCancListaClick: the slot is emptied and saved.
    void bCancListaClick(int slot);

    // The values of one column over the shown members (the row being edited
    // as typed): NULL and empty values left out, not trimmed, sorted and made
    // distinct without regard to case, the first spelling met kept.
    static QStringList slotValues(const Dataset& members, const QString& column);

    // With no current member the lists are emptied and disabled.
    void memberMoved();

private:
    MemberCardArea& m_card;
};
