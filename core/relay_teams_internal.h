// Team lookups shared by the relay checks and the result computation; not for
// other directories.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/operator_message.h"

namespace tikora {

// The indexes of the records carrying the team number, in table order; none for 0.
std::vector<int16_t> TeamCandidates(int team);

// Of `candidates` (the records of one team number), those of the competitor's own team.
std::vector<int16_t> OwnTeamAmong(int competitor, std::span<const int16_t> candidates);
// The team record (leg 0 of a relay class) of the competitor's own team among
// `candidates`; -1 none.
int OwnTeamRecordAmong(int competitor, std::span<const int16_t> candidates);

// CheckRelayTeam over the given records only (a team's candidates, found once).
int CheckRelayTeamOf(int competitor, std::span<const int16_t> candidates, std::span<int16_t> members,
                     int maxLeg, const OperatorNotice& notice);

}  // namespace tikora
