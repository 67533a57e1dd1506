// List printers that walk more than one record per row group: the relay start list, the
// team composition list, the rows of one status group of a result list, and the results
// over an interval between two split distances.
#pragma once

#include <cstdint>
#include <span>

namespace tikora {

struct LegTable;

// Relay start list: teams walked. A team that fails its check is logged and skipped.
int PrintRelayList(int target, int cls, std::span<const uint16_t> order);
// Its rows without the class heading: each team and then its members.
int PrintRelayTeamRows(int target, int cls, std::span<const uint16_t> order);
// Team composition list: rows printed.
int PrintTeamList(int target, int cls, std::span<const uint16_t> order);
// The rows of one status group; the last position walked, -1 when a heading stopped it.
int PrintStatusGroupRows(int target, int cls, char statusLetter, std::span<const uint16_t> order, int count,
                         int mode, const LegTable* legTable, int membersPerTeam);
// Interval results between two distances (0 the start, 99999 the finish).
int PrintIntervalResults(int target, int cls, float fromKm, float toKm);

}  // namespace tikora
