#include "VoteAggregationReference.h"

#include "ui/GridRoutines.h"

#include <QHash>

#include <algorithm>

using VoteAggregation::Mode;
using VoteAggregation::Table;
using VoteAggregation::Vote;

namespace VoteAggregationReference {

namespace {

// A sorted text list that ignores an item equal to one it holds (the grid's
// text comparison), so the first of equal items stays.
class SortedList {
public:
    void add(const QString& s)
    {
        const auto at = std::lower_bound(m_items.begin(), m_items.end(), s, [](const QString& a, const QString& b) {
            return UiRoutines::compareGridText(a, b) < 0;
        });
        if (at != m_items.end() && UiRoutines::compareGridText(*at, s) == 0)
            return;
        m_items.insert(at, s);
    }
    const QStringList& items() const { return m_items; }

private:
    QStringList m_items;
};

} // namespace

std::optional<Table> build(const std::vector<Vote>& votes, Mode mode, const VoteAggregation::Progress& progress)
{
    SortedList pollList, voterList, answerList;

    // First pass.
    const int n = int(votes.size());
    for (int row = 0; row < n; ++row) {
        if (progress && !progress(row))
            return std::nullopt;
        const Vote& vote = votes[row];
        pollList.add(QString::number(vote.poll));
        if (mode == Mode::Multiple) {
            // The answers of this voter in this poll, as a query would give
            // them, read again for every vote.
            QStringList answers;
            for (const Vote& other : votes)
                if (other.voter == vote.voter && other.poll == vote.poll)
                    answers.append(QString::number(other.answer));
            const QString text = answers.size() == 1 ? QString::number(vote.answer) : answers.join(QLatin1Char(','));
            answerList.add(QString::number(vote.voter) + QLatin1Char(':') + QString::number(vote.poll)
                           + QLatin1Char('=') + text);
        }
        voterList.add(QString::number(vote.voter));
    }
    if (progress && !progress(n))
        return std::nullopt;

    // Layout: a grid of (voters + 1) rows and (polls + 2) columns, empty.
    const QStringList& polls = pollList.items();
    const QStringList& voters = voterList.items();
    const int rowCount = int(voters.size()) + 1;
    const int columnCount = int(polls.size()) + 2;
    QList<QStringList> grid(rowCount, QStringList(columnCount));
    for (int i = 0; i < voters.size(); ++i) {
        grid[i + 1][0] = voters[i];
        const qint64 voter = voters[i].toLongLong();
        for (const Vote& vote : votes) {
            if (vote.voter == voter) {
                grid[i + 1][1] = vote.grade ? QString::number(*vote.grade) : QString();
                break;
            }
        }
    }
    for (int j = 0; j < polls.size(); ++j)
        grid[0][j + 2] = polls[j];

    // The answer list's entries by their name (voter:poll), the first of
    // each name in list order.
    QHash<QString, int> entryOf;
    const QStringList& entries = answerList.items();
    for (int k = 0; k < entries.size(); ++k) {
        const QString name = entries[k].left(entries[k].indexOf(QLatin1Char('=')));
        if (!entryOf.contains(name))
            entryOf.insert(name, k);
    }

    // Second pass: grid columns 2 to 13 that exist.
    for (int r = 1; r < rowCount; ++r) {
        const QString v = grid[r][0];
        const qint64 voter = v.toLongLong();
        for (int c = 2; c <= 13 && c < columnCount; ++c) {
            const QString p = grid[0][c];
            const qint64 poll = p.toLongLong();
            const auto found = std::find_if(votes.begin(), votes.end(),
                                            [&](const Vote& vote) { return vote.voter == voter && vote.poll == poll; });
            if (mode == Mode::Single) {
                grid[r][c] = found != votes.end() ? QString::number(found->answer) : QString();
            } else if (found != votes.end()) {
                const QString& entry = entries[entryOf.value(v + QLatin1Char(':') + p)];
                grid[r][c] = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
            }
        }
    }

    // Closing steps.
    grid[0][0] = QStringLiteral("ID votante");
    grid[0][1] = QStringLiteral("Grado");
    Table table;
    table.header = grid[0];
    table.rows = grid.mid(1);
    return table;
}

} // namespace VoteAggregationReference
