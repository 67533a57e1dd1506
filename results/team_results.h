// Team results and club points by placing. A team-result class holds one record per
// team, scored from the competitors of other classes who carry its team number. Club
// points give the first places of a class points from a table, summed per club with a
// limit on the members of one club who score.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tikora {

inline constexpr int kPlacePointsSize = 32;
inline constexpr int kClubPointsEntries = 32;

// [Pisteet]: "Jako" the points of places 1..32 (the first below 1 ends the table), "kpl"
// the members of one club who may score, "Osanotto" the points of a performance.
struct PlacePointsData {
  std::array<int16_t, kPlacePointsSize> placePoints{};
  int16_t clubMemberLimit = 2;
  int16_t participationPoints = 0;
  void Reset() { *this = PlacePointsData{}; }
};
PlacePointsData& PlacePoints();
void LoadPlacePoints();
// Splits at ',', '.' and blanks; at most 32 numbers, those outside 1..99 stored as 0.
void ParsePlacePoints(std::string_view text, std::array<int16_t, kPlacePointsSize>* table);

struct ClubPointsEntry {
  int32_t competitor = -1;  // the club's first scorer; -1 an empty entry
  int32_t members = 0;
  float points = 0;
};
// The club entries of one computation and what each scorer got. The scores are kept
// here, not in the competitors' points: printing a club table must leave the results
// (times, moose or series points) of the listed competitors as they were.
struct ClubPointsTable {
  std::array<ClubPointsEntry, kClubPointsEntries> entries{};
  std::vector<std::pair<int32_t, float>> scores;  // competitor, points scored

  ClubPointsEntry& operator[](size_t k) { return entries[k]; }
  const ClubPointsEntry& operator[](size_t k) const { return entries[k]; }
  auto begin() { return entries.begin(); }
  auto end() { return entries.end(); }
  void Clear() {
    entries.fill(ClubPointsEntry{});
    scores.clear();
  }
  // The points the competitor scored; 0 when none.
  float PointsOf(int competitor) const;
};

// The class's competitors in table order, ended by the end mark; limit := the club limit.
int ListClassMembers(int cls, std::span<uint16_t> list, int* limit);
// The team records of a team-result class with their results made from their members
// and placed; maxMembers the most members of one team. -2 for another class kind.
int CollectClassMembers(int cls, std::span<uint16_t> list, int* maxMembers);
// Advances i (start with -1) to the next listed competitor with a result; -1 at the end.
int32_t NextRankedMember(int* i, std::span<const uint16_t> list);
int AddClubPoints(int competitor, ClubPointsTable* table, int points);
int ComputeClubPoints(std::span<const uint16_t> list, ClubPointsTable* table);
int CompareClubPoints(const ClubPointsEntry& a, const ClubPointsEntry& b);
// The club table of a class to the print layer (-1) or an output file; returns the lines.
int PrintClubPointsTable(int target, std::span<const uint16_t> list);
void AssignClubPointsToTeams(int teamClass, int sourceClass, int mode);
// The team result list of a team-result class; returns the rows printed.
int PrintTeamResults(int cls, std::span<uint16_t> list);

}  // namespace tikora
