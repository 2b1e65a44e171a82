#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Dataset;

// The voter-by-poll table of the polls tab, built from the single votes
// that are loaded (POLLVOTI), with no widget and no query.
//
// The table: a header "ID votante", "Grado", then one column per distinct
// poll ID, the polls in the text order of their decimal IDs (the grid's
// text comparison: "12" before "3"); one row per distinct voter ID, also in
// text order, holding the voter ID and the grade of the voter's first
// loaded vote (empty when that vote has none). The first kFilledPolls poll
// columns hold what each voter answered in that poll: the answer of the
// first loaded vote of that voter in that poll (single-answer mode), or the
// answers of all the voter's loaded votes in that poll, in the loaded order,
// joined by "," (multiple-answer mode); empty where the voter did not vote.
// The columns of later polls keep their header and stay empty.
//
// IDs whose texts compare equal are one poll (one voter): the first met in
// the loaded order.
namespace VoteAggregation {

struct Vote {
    qint64 voter = 0;              // ID_ISC
    qint64 poll = 0;               // ID_POLL
    qint64 answer = 0;             // ID_RIS
    std::optional<qint64> grade;   // GRADO
};

enum class Mode { Single, Multiple };

// How many poll columns are filled.
constexpr int kFilledPolls = 12;

struct Table {
    QStringList header;          // "ID votante", "Grado", the poll IDs
    QList<QStringList> rows;     // one per voter, each as wide as the header
};

// Called before each vote with the number of votes taken so far (0 before
// the first) and once more at the end with their total; returning false
// stops the build, which then gives nothing.
using Progress = std::function<bool(int done)>;

// Builds the table in one pass over the votes (hash maps, then the two
// text sorts). nullopt when stopped.
std::optional<Table> build(const std::vector<Vote>& votes, Mode mode, const Progress& progress = {});

// The number of poll columns the table of these votes gets.
int pollCount(const std::vector<Vote>& votes);

// The distinct numbers among `values`, in the text order of their decimal
// texts; of numbers whose texts compare equal, the first in `values`.
std::vector<qint64> distinctInTextOrder(const std::vector<qint64>& values);

// The votes a dataset over POLLVOTI shows, in its shown order.
std::vector<Vote> votesOf(const Dataset& votes);

} // namespace VoteAggregation
