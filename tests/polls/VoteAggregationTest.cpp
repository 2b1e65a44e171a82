// The voter-by-poll table built from loaded votes: the fast build against
// the step-by-step reference on random vote sets, and the cases the
// secretariat checks by hand (text orders, empty cells, first votes, more
// than twelve polls, no votes, stop).
#include "VoteAggregationReference.h"

#include "support/TextPrinting.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using VoteAggregation::Mode;
using VoteAggregation::Table;
using VoteAggregation::Vote;

// An empty grade stands for a vote with no grade; it shows as an empty Grado cell.
Vote vote(qint64 voter, qint64 poll, qint64 answer, std::optional<qint64> grade = {})
{
    return Vote{voter, poll, answer, grade};
}

// Runs the fast build with no progress callback; a missing table fails the test, but an empty
// Table is returned so the caller can go on.
Table built(const std::vector<Vote>& votes, Mode mode)
{
    const std::optional<Table> t = VoteAggregation::build(votes, mode);
    EXPECT_TRUE(t.has_value());
    return t.value_or(Table{});
}

// Header and rows on separate lines, with cells joined by '|', so a failed ASSERT_EQ prints both
// whole tables.
std::string show(const Table& t)
{
    QStringList lines{t.header.join(QLatin1Char('|'))};
    for (const QStringList& r : t.rows)
        lines << r.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Random loaded votes: up to 16 polls, voters among small and large IDs,
// grades now and then missing, one to three answers per voter and poll,
// in a random loaded order (a title click can sort them any way).
std::vector<Vote> randomVotes(std::mt19937& random)
{
    // The coin runs from 0 to 3: a 0 skips a voter in a poll (one time in four), and any other
    // value gives a vote a grade (three times in four).
    std::uniform_int_distribution<int> pollCount(1, 16), voterCount(1, 40), answerCount(1, 3), coin(0, 3);
    const int polls = pollCount(random);
    const int voters = voterCount(random);
    std::vector<qint64> pollIds, voterIds;
    // Poll IDs from 1 to 130 and voter IDs from 1 to 2000 may repeat, which gives one to three
    // digits in text order and extra votes for the same voter and poll.
    for (int p = 0; p < polls; ++p)
        pollIds.push_back(std::uniform_int_distribution<int>(1, 130)(random));
    for (int v = 0; v < voters; ++v)
        voterIds.push_back(std::uniform_int_distribution<int>(1, 2000)(random));
    std::vector<Vote> votes;
    for (qint64 p : pollIds)
        for (qint64 v : voterIds) {
            if (coin(random) == 0)
                continue;   // did not vote in this poll
            const int n = answerCount(random);
            for (int a = 0; a < n; ++a) {
                // The answer is tied to its poll: poll 7 gets answers 70 to 79.
                Vote x = vote(v, p, p * 10 + std::uniform_int_distribution<int>(0, 9)(random));
                if (coin(random) != 0)
                    x.grade = std::uniform_int_distribution<int>(0, 5)(random);
                votes.push_back(x);
            }
        }
    // Shuffled because the first-loaded rules (grade, single-mode answer, answer order) depend on
    // the loaded order.
    std::shuffle(votes.begin(), votes.end(), random);
    return votes;
}

TEST(VoteAggregation, FastBuildGivesTheReferenceTableInBothModes)
{
    // A fixed seed makes every round reproducible from its number in the trace.
    std::mt19937 random(14);
    int wide = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<Vote> votes = randomVotes(random);
        for (Mode mode : {Mode::Single, Mode::Multiple}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << (mode == Mode::Single ? " single" : " multiple"));
            const std::optional<Table> reference = VoteAggregationReference::build(votes, mode);
            ASSERT_TRUE(reference.has_value());
            const Table fast = built(votes, mode);
            ASSERT_EQ(show(fast), show(*reference));
            // The two leading columns are ID votante and Grado, so the header holds pollCount + 2
            // cells.
            EXPECT_EQ(VoteAggregation::pollCount(votes), fast.header.size() - 2);
            // More than 14 header cells means more than twelve polls, the case where the columns
            // past the thirteenth stay empty.
            wide += fast.header.size() > 14 ? 1 : 0;
        }
    }
    EXPECT_GT(wide, 0) << "no round had more than twelve polls";
}

TEST(VoteAggregation, TableOfTheCasesCheckedByHand)
{
    struct Case {
        const char* name;
        std::vector<Vote> votes;
        Mode mode;
        QStringList table;   // header first, cells joined by "|"
    };
    // Rows and columns follow text order: "10" < "100" < "9" for voters and "12" < "3" for polls,
    // and a voter with no vote in a poll gets an empty cell.
    const Case cases[] = {
        {"voters and polls in text order",
         {vote(9, 3, 1, 1), vote(10, 12, 2, 2), vote(100, 3, 4, 3), vote(9, 12, 5, 1)},
         Mode::Single,
         {"ID votante|Grado|12|3", "10|2|2|", "100|3||4", "9|1|5|1"}},
        {"no votes", {}, Mode::Multiple, {"ID votante|Grado"}},
        {"a voter who did not vote in a poll, multiple answers",
         {vote(1, 7, 31), vote(2, 8, 40)},
         Mode::Multiple,
         {"ID votante|Grado|7|8", "1||31|", "2|||40"}},
        {"several answers: the first loaded in single mode",
         {vote(15, 7, 33, 2), vote(15, 7, 31, 2)},
         Mode::Single,
         {"ID votante|Grado|7", "15|2|33"}},
        {"several answers: all of them in the loaded order",
         {vote(15, 7, 33, 2), vote(16, 7, 30), vote(15, 7, 31, 2)},
         Mode::Multiple,
         {"ID votante|Grado|7", "15|2|33,31", "16||30"}},
        {"one answer: the same in both modes (single)", {vote(15, 7, 31)}, Mode::Single, {"ID votante|Grado|7", "15||31"}},
        {"one answer: the same in both modes (multiple)",
         {vote(15, 7, 31)},
         Mode::Multiple,
         {"ID votante|Grado|7", "15||31"}},
        {"the grade of the voter's first loaded vote, even when empty",
         {vote(5, 1, 1), vote(5, 2, 2, 4), vote(6, 1, 3, 2), vote(6, 2, 4)},
         Mode::Single,
         {"ID votante|Grado|1|2", "5||1|2", "6|2|3|4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Table t = built(c.votes, c.mode);
        QStringList lines{t.header.join(QLatin1Char('|'))};
        for (const QStringList& r : t.rows)
            lines << r.join(QLatin1Char('|'));
        EXPECT_EQ(lines, c.table);
    }
}

TEST(VoteAggregation, PollsAfterTheTwelfthKeepTheirColumnEmpty)
{
    // Polls 1 .. 13 in text order: 1, 10, 11, 12, 13, 2, ..., 9; the
    // thirteenth column is poll 9.
    std::vector<Vote> votes;
    // Voter 1 answers each poll p with 100 + p, so every cell shows which poll filled it.
    for (int p = 1; p <= 13; ++p)
        votes.push_back(vote(1, p, 100 + p));
    for (Mode mode : {Mode::Single, Mode::Multiple}) {
        const Table t = built(votes, mode);
        ASSERT_EQ(t.header.size(), 15);
        EXPECT_EQ(t.header.mid(2, 5), (QStringList{"1", "10", "11", "12", "13"}));
        EXPECT_EQ(t.header.last(), QStringLiteral("9"));
        ASSERT_EQ(t.rows.size(), 1);
        // In text order the twelfth poll is 8 (1, 10, 11, 12, 13, 2, 3, 4, 5, 6, 7, 8), in column
        // 13, the last one filled.
        EXPECT_EQ(t.rows[0][13], QStringLiteral("108"));   // poll 8, the twelfth
        EXPECT_EQ(t.rows[0][14], QString());               // poll 9
        EXPECT_EQ(VoteAggregation::pollCount(votes), 13);
    }
}

TEST(VoteAggregation, StopGivesNothingAndIsAskedBeforeEveryVoteAndAtTheEnd)
{
    const std::vector<Vote> votes{vote(1, 1, 1), vote(2, 1, 2), vote(3, 1, 3)};
    // The callback gets the number of votes done before each vote and n at the end; returning
    // false stops the build. With stopAt 0 the first call (0) stops it, and with stopAt 3 the call
    // at the end (3) does.
    for (int stopAt = 0; stopAt <= 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        QList<int> asked;
        const auto t = VoteAggregation::build(votes, Mode::Multiple, [&](int done) {
            asked << done;
            return done < stopAt;
        });
        EXPECT_FALSE(t.has_value());
        EXPECT_EQ(asked.last(), stopAt);
    }
    QList<int> asked;
    EXPECT_TRUE(VoteAggregation::build(votes, Mode::Single, [&](int done) {
                    asked << done;
                    return true;
                }).has_value());
    // A full run over three votes asks four times: before each vote and once at the end.
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3}));
}

TEST(VoteAggregation, AggregationNumbersInTextOrderOnce)
{
    // Text order puts "10" and "100" before "2" and "7", and the repeated 2 appears once.
    EXPECT_EQ(VoteAggregation::distinctInTextOrder({2, 10, 2, 7, 100}), (std::vector<qint64>{10, 100, 2, 7}));
    EXPECT_TRUE(VoteAggregation::distinctInTextOrder({}).empty());
}

} // namespace
