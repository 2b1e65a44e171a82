/*
 * Turns the loaded POLLVOTI rows into the voter-by-poll table. votesOf reads a dataset's shown
 * rows into Vote values, and build makes one pass over them: Distinct gives each new voter and
 * poll ID a slot, and the votes of each voter-poll cell are chained in loaded order. After the
 * pass both slot lists are sorted by the grid's text comparison, texts that compare equal are
 * collapsed, and the rows are written in those orders. pollCount and distinctInTextOrder use the
 * same Distinct ordering, so they agree with the table's poll columns.
 */
#include "polls/VoteAggregation.h"

#include "data/Dataset.h"
#include "ui/GridRoutines.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace VoteAggregation {

namespace {

// Distinct IDs in the order they were first met, with their texts.
struct Distinct {
    QHash<qint64, int> slotOf;   // ID -> slot
    std::vector<qint64> ids;     // slot -> ID
    std::vector<int> firstVote;  // slot -> first vote with that ID

    // A known ID returns its old slot and leaves firstVote alone, so a slot keeps its earliest
    // vote index; e.g. ID 7 added at vote 0 and again at vote 4 gives slot 0 both times, with
    // firstVote[0] = 0.
    int add(qint64 id, int vote)
    {
        const auto it = slotOf.constFind(id);
        if (it != slotOf.cend())
            return *it;
        const int slot = int(ids.size());
        slotOf.insert(id, slot);
        ids.push_back(id);
        firstVote.push_back(vote);
        return slot;
    }

    // The slots in the text order of their decimal IDs; of IDs whose texts
    // compare equal, only the first met.
    std::vector<int> inTextOrder() const
    {
        const int n = int(ids.size());
        QStringList texts;
        texts.reserve(n);
        for (qint64 id : ids)
            texts.append(QString::number(id));
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Stable: of equal texts the first met stays in front.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return UiRoutines::compareGridText(texts[a], texts[b]) < 0;
        });
        std::vector<int> kept;
        kept.reserve(n);
        // Comparing each slot only with the last kept one is enough, because the sort puts texts
        // that compare equal next to each other.
        for (int slot : order)
            if (kept.empty() || UiRoutines::compareGridText(texts[kept.back()], texts[slot]) != 0)
                kept.push_back(slot);
        return kept;
    }
};

// The voter slot goes in the high 32 bits and the poll slot in the low 32, so each pair gets its
// own key; e.g. voter 2, poll 5 gives 0x0000000200000005.
quint64 cellKey(int voterSlot, int pollSlot)
{
    return (quint64(quint32(voterSlot)) << 32) | quint32(pollSlot);
}

} // namespace

std::optional<Table> build(const std::vector<Vote>& votes, Mode mode, const Progress& progress)
{
    const int n = int(votes.size());
    Distinct polls, voters;
    // Each cell's votes, chained in the loaded order.
    struct Chain {
        int first;
        int last;
    };
    QHash<quint64, Chain> cells;
    // Forward links of each cell's chain: the index of the next vote in the same cell, -1 at the
    // end.
    std::vector<int> nextInCell(n, -1);
    cells.reserve(n);

    for (int i = 0; i < n; ++i) {
        // Progress is asked with i before vote i is handled, and once more with n after the pass.
        if (progress && !progress(i))
            return std::nullopt;
        const Vote& v = votes[i];
        const quint64 key = cellKey(voters.add(v.voter, i), polls.add(v.poll, i));
        auto it = cells.find(key);
        if (it == cells.end()) {
            cells.insert(key, Chain{i, i});
        } else {
            // Appending through the cell's last index keeps each chain in loaded order without
            // walking it.
            nextInCell[it->last] = i;
            it->last = i;
        }
    }
    if (progress && !progress(n))
        return std::nullopt;

    const std::vector<int> pollOrder = polls.inTextOrder();
    const std::vector<int> voterOrder = voters.inTextOrder();
    // Only the first kFilledPolls polls get answers; e.g. 15 distinct polls give filled = 12 and
    // width = 17, with the last three poll columns left empty.
    const int filled = std::min(int(pollOrder.size()), kFilledPolls);
    const int width = int(pollOrder.size()) + 2;

    Table table;
    table.header.reserve(width);
    table.header << QStringLiteral("ID votante") << QStringLiteral("Grado");
    for (int slot : pollOrder)
        table.header.append(QString::number(polls.ids[slot]));

    table.rows.reserve(int(voterOrder.size()));
    for (int voterSlot : voterOrder) {
        QStringList row;
        row.reserve(width);
        // Voter ID and grade come from the voter's first loaded vote, whatever poll it was in.
        const Vote& first = votes[voters.firstVote[voterSlot]];
        row.append(QString::number(first.voter));
        row.append(first.grade ? QString::number(*first.grade) : QString());
        for (int c = 0; c < filled; ++c) {
            const auto it = cells.constFind(cellKey(voterSlot, pollOrder[c]));
            QString text;
            if (it != cells.cend()) {
                if (mode == Mode::Single) {
                    text = QString::number(votes[it->first].answer);
                } else {
                    // Walks the cell's chain from its first vote; e.g. votes 3 and 9 with answers
                    // 4 and 1 give "4,1".
                    for (int k = it->first; k >= 0; k = nextInCell[k]) {
                        if (k != it->first)
                            text.append(QLatin1Char(','));
                        text.append(QString::number(votes[k].answer));
                    }
                }
            }
            row.append(text);
        }
        // Pads the columns after the filled polls, so each row is as wide as the header.
        while (row.size() < width)
            row.append(QString());
        table.rows.append(row);
    }
    return table;
}

// Counts the polls through the same dedup as build, without building the table.
int pollCount(const std::vector<Vote>& votes)
{
    Distinct polls;
    for (int i = 0; i < int(votes.size()); ++i)
        polls.add(votes[i].poll, i);
    return int(polls.inTextOrder().size());
}

std::vector<qint64> distinctInTextOrder(const std::vector<qint64>& values)
{
    Distinct distinct;
    for (int i = 0; i < int(values.size()); ++i)
        distinct.add(values[i], i);
    std::vector<qint64> ordered;
    for (int slot : distinct.inTextOrder())
        ordered.push_back(distinct.ids[slot]);
    return ordered;
}

std::vector<Vote> votesOf(const Dataset& d)
{
    std::vector<Vote> votes;
    // A dataset that is not open gives no votes; a missing column makes fieldIndexOrThrow throw.
    if (!d.isActive())
        return votes;
    const int voter = d.fieldIndexOrThrow(QStringLiteral("ID_ISC"));
    const int poll = d.fieldIndexOrThrow(QStringLiteral("ID_POLL"));
    const int answer = d.fieldIndexOrThrow(QStringLiteral("ID_RIS"));
    const int grade = d.fieldIndexOrThrow(QStringLiteral("GRADO"));
    const int rows = d.recordCount();
    votes.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // storeRowOf maps each shown row to its store row, so the votes follow the dataset's
        // filter and order.
        const Dataset::RowRef row = d.store().ref(d.storeRowOf(r));
        Vote v;
        v.voter = row.value(voter).toLongLong();
        v.poll = row.value(poll).toLongLong();
        v.answer = row.value(answer).toLongLong();
        // A null GRADO leaves grade empty, which build shows as an empty "Grado" cell.
        const QVariant g = row.value(grade);
        if (!g.isNull())
            v.grade = g.toLongLong();
        votes.push_back(v);
    }
    return votes;
}

} // namespace VoteAggregation
