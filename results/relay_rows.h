// Relay and team rows: the team x leg table of members with their running times, the
// team, member and leg rows under a team's result row, the printed result list of a relay
// class, a run of result lists over several classes, one row of a single leg's results,
// and marking a relay team as not started.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/time_value.h"
#include "results/list_line.h"

namespace tikora {

inline constexpr uint16_t kEmptyLeg = 65535;

// rows x teams, row by row: entry (r, t) at r * teams + t, t the team's position in the
// class order. Relay: row r is leg r + 1; team competition: the r-th member by rank.
// sums runs parallel: the team's running total after row r.
struct LegTable {
  int rows = 0;
  int teams = 0;
  std::vector<uint16_t> members;
  std::vector<int32_t> sums;

  void Clear(int rowCount, int teamCount);
  uint16_t& Member(int row, int team) { return members[static_cast<size_t>(row * teams + team)]; }
  uint16_t Member(int row, int team) const { return members[static_cast<size_t>(row * teams + team)]; }
  int32_t& Sum(int row, int team) { return sums[static_cast<size_t>(row * teams + team)]; }
  int32_t Sum(int row, int team) const { return sums[static_cast<size_t>(row * teams + team)]; }
  bool Empty() const { return members.empty(); }
};

// Relay: the order's entries become the team records.
void BuildLegTimeTable(std::span<uint16_t> order, LegTable* table, int legs, int teams);
// Team competition: members ranked in each column; the team records get their totals.
int BuildRelayResultTable(int cls, std::span<const uint16_t> order, LegTable* table, int membersPerTeam,
                          int teams);
// 1 + the class's members of that leg in the results with a smaller result.
int RankLegTime(TimeValue time, int cls, int leg);

// Pair-sprint relay rows: the team line and one line per skier; returns the lines.
int FormatRelayRow(int target, const LegTable& table, int legs, int position, int pairSize, int rowLength);
int FormatTeamRow(int target, const LegTable& table, int legs, int position, int rowLength);
int FormatTeamMemberCell(int target, const LegTable& table, int legs, int position, int pairSize,
                         int rowLength);
// One row per leg with the running time and its placing.
void PrintLegRowsWithPlacings(int target, const LegTable& table, int legs, int position);
// Member rows of a team competition; returns the rows.
int PrintTeamMemberRows(int target, int cls, const LegTable& table, int membersPerTeam, int position,
                        int competitor);
int PrintTeamMateRows(int target, int cls, int competitor);

// The printed result list of a relay class: the team count, -1 when the heading stopped
// the list or the table could not be had. `fromList` marks a call of the class run.
int PrintRelayClassResults(int cls, std::span<uint16_t> order, bool fromList);
// Result lists of the class numbers (ended by 0), `copies` times.
void PrintClassResultsList(const int16_t* classes, int copies);
// One row of a single leg's results; 0 when the team has no members.
int FormatLegResultRow(int cls, ListLine* line, int team, TimeValue legTime, int placing, int leg);
// DNS for the team record of the competitor's own team (any record of it, not a team
// number); the member count, or -1 without members.
int MarkRelayTeamAbsent(int cls, int competitor);

// The class's team records (leg 0) of an order list, in its order, ended by the end mark.
int KeepTeamRecords(std::span<uint16_t> order);

// The best cumulative team time after leg `leg` over the team records listed (ended by
// a negative entry); NoTime when no team has one.
int32_t BestLegTime(std::span<const int16_t> teams, int maxLegs, int leg);

}  // namespace tikora
