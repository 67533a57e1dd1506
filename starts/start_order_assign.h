// Bibs and start times from an ordered list of competitors, by the start-time formula,
// skipping the left-out bibs. Lists are competitor indexes; relay classes list their
// team records, whose legs follow.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/operator_message.h"

namespace tikora {

// The bibs a numbering of `count` positions from `firstBib` hands out, the left-out bibs
// skipped, as the assigning routines below give them.
std::vector<int> PlannedBibs(int firstBib, int count);

// Before a numbering writes the bibs of `records`: each relay team record among them whose
// team number another relay team carries (two desks each numbered a team, unaware of the
// other) takes a number of its own with its legs, its records told apart by the bibs they
// wear still (GiveTeamItsOwnNumber: the log tells it). A team whose number is its own
// keeps it; other records are passed over. Returns how many teams took a number.
int GiveNumberedTeamsOwnNumbers(std::span<const int> records);

// One class with its own first bib, first start, interval and parallel starters (a
// parallel below 1 becomes count + 1 in the class). With `keepResult` the old result
// becomes the penalty; with `resetPenalty` 1 the penalty goes. Results, status and
// splits are cleared. Every position is checked first: one without a competitor changes
// nothing and gives -1 ("Joukkuetiedoissa virhe"). Returns the latest start handed out.
int32_t AssignBibsAndStarts(int cls, std::span<const uint16_t> list, bool keepResult, bool keepBibs,
                            int resetPenalty, int count, const OperatorNotice& notice = {});

// The same walk over a list of any classes with the given parameters; bibs always
// written, penalties cleared. 0, or -1 ("Ohjelmassa virhe") with nothing changed.
int AssignBibsAndStartsFrom(int count, std::span<const uint16_t> list, int firstBib, int32_t firstStart,
                            int parallel, int interval, const OperatorNotice& notice = {});

// Orders the class's list (ended by a value above the table, kEndOfOrder) by ranking
// points, greatest or smallest first, and assigns bibs and start times in that order.
// Returns the number of competitors without points (points of 1.0 or less), -1 when a
// listed index is no competitor.
int OrderByRankingPoints(int cls, std::span<uint16_t> list, bool keepResult, bool keepBibs,
                         int resetPenalty, bool greatestFirst, const OperatorNotice& notice = {});

}  // namespace tikora
