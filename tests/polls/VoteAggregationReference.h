#pragma once
#include "polls/VoteAggregation.h"

// The voter-by-poll table built step by step as the secretariat's original
// routine did it, over the loaded votes only: sorted text lists that drop
// duplicates, the answers of each vote's voter and poll looked up anew for
// every vote, a linear search of the votes for every grade and every cell.
// Slow on purpose: it is the yardstick the fast build is checked and timed
// against.
namespace VoteAggregationReference {

std::optional<VoteAggregation::Table> build(const std::vector<VoteAggregation::Vote>& votes,
                                            VoteAggregation::Mode mode,
                                            const VoteAggregation::Progress& progress = {});

} // namespace VoteAggregationReference
