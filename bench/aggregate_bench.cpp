// The voter-by-poll table of the polls tab ("Aggrega") on 12 polls and
// 3,000 voters who gave one to three answers in every poll, in both modes,
// beside the step-by-step reference build of the slower mode in the same
// run. The votes come in the order the loaders give them (poll, voter,
// answer). Then the whole "Aggrega" command (engine, the table into the
// grid's model, the fit) on the table's widgets without a window, on these
// votes and on 400,000 votes of 200,000 voters. The last two lines read
//
//   command <ms> ms large <ms> ms
//   aggregate <ms> ms reference <ms> ms
//
//   aggregate_bench [voters] [polls]

#include "VoteAggregationReference.h"

#include "polls/AggregatedTable.h"
#include "ui/StringTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using VoteAggregation::Mode;
using VoteAggregation::Vote;

namespace {

std::vector<Vote> makeVotes(int voters, int polls)
{
    std::mt19937 random(20250611);
    std::uniform_int_distribution<int> answers(1, 3);
    std::uniform_int_distribution<int> grade(0, 5);   // 0: none
    // Voters are members with scattered IDs; each keeps one grade.
    std::vector<qint64> voterIds(voters);
    std::vector<int> grades(voters);
    for (int v = 0; v < voters; ++v) {
        voterIds[v] = 1000 + qint64(v) * 7 + (v % 5);
        grades[v] = grade(random);
    }
    std::vector<Vote> votes;
    for (int p = 1; p <= polls; ++p) {
        for (int v = 0; v < voters; ++v) {
            const int n = answers(random);
            for (int a = 1; a <= n; ++a) {
                Vote vote;
                vote.voter = voterIds[v];
                vote.poll = p;
                vote.answer = p * 100 + a * 2 + (v % 2);
                if (grades[v] > 0)
                    vote.grade = grades[v];
                votes.push_back(vote);
            }
        }
    }
    return votes;
}

// Best of `rounds` runs, in milliseconds.
double timeBuild(const std::vector<Vote>& votes, Mode mode, int rounds, VoteAggregation::Table* table)
{
    double best = 1e12;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        std::optional<VoteAggregation::Table> t = VoteAggregation::build(votes, mode, [](int) { return true; });
        best = std::min(best, clock.nsecsElapsed() / 1e6);
        if (table && t)
            *table = *t;
    }
    return best;
}

// The whole command on fresh widgets that are never shown, in milliseconds
// (best of `rounds`).
double timeCommand(const std::vector<Vote>& votes, Mode mode, int rounds)
{
    double best = 1e12;
    for (int r = 0; r < rounds; ++r) {
        QTableView grid;
        auto* model = new StringTableModel(&grid);
        grid.setModel(model);
        model->clear(1, 12);
        QLabel current, rows;
        QPushButton stop;
        AggregatedTable command({&grid, model, &current, &rows, &stop});
        QElapsedTimer clock;
        clock.start();
        const bool built = command.run(votes, mode);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
        if (!built || model->rowCount() == 0)
            std::printf("the command built no table\n");
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int voters = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;
    const int polls = argc > 2 ? std::max(1, atoi(argv[2])) : 12;
    const std::vector<Vote> votes = makeVotes(voters, polls);
    std::printf("%d votes of %d voters in %d polls\n", int(votes.size()), voters, polls);

    VoteAggregation::Table single, multiple;
    const double singleMs = timeBuild(votes, Mode::Single, 5, &single);
    const double multipleMs = timeBuild(votes, Mode::Multiple, 5, &multiple);
    std::printf("single answer %.1f ms, multiple answers %.1f ms (best of 5)\n", singleMs, multipleMs);

    const Mode slower = multipleMs >= singleMs ? Mode::Multiple : Mode::Single;
    QElapsedTimer clock;
    clock.start();
    const std::optional<VoteAggregation::Table> reference = VoteAggregationReference::build(votes, slower);
    const double referenceMs = clock.nsecsElapsed() / 1e6;
    const VoteAggregation::Table& fast = slower == Mode::Multiple ? multiple : single;
    const bool same = reference && reference->header == fast.header && reference->rows == fast.rows;
    std::printf("%s mode: the reference gives %s table\n", slower == Mode::Multiple ? "multiple-answer" : "single-answer",
                same ? "the same" : "ANOTHER");
    const double commandMs = timeCommand(votes, slower, 3);
    const std::vector<Vote> large = makeVotes(200000, 1);
    const double largeMs = timeCommand(large, Mode::Multiple, 1);
    std::printf("large: %d votes of 200000 voters in 1 poll\n", int(large.size()));
    std::printf("command %lld ms large %lld ms\n", std::llround(commandMs), std::llround(largeMs));
    std::printf("aggregate %lld ms reference %lld ms\n", std::llround(std::max(singleMs, multipleMs)),
                std::llround(referenceMs));
    return same ? 0 : 1;
}
