/*
 * Builds team results from member results and club points from individual placings. Team totals
 * are summed into the team's own competitor record, after which placings are assigned, the list is
 * sorted by them and the teams are printed. Club points follow another path: a ranked list is
 * walked from the top, points by place are gathered per club in a ClubPointsTable, and the table
 * is either printed or added to the teams of a team class. The points settings are shared through
 * PlacePoints(), so LoadPlacePoints has to run before points are counted.
 */
#include "results/team_results.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "results/comments.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/result_list_rows.h"

namespace tikora {

namespace {

constexpr uint32_t kPassedToTeam = kFlagDidNotFinish | kFlagDisqualified | kFlagDidNotStart |
                                   kFlagDoctorsNote | kFlagOutsideCompetition;

bool IsTeamClass(int cls) { return ClassKindOf(ClassAt(cls)) == kKindTeamResult; }
bool ByPoints(int cls) { return ClassAt(cls).flags[0] & kClassByPoints; }
int PointsMethod(int cls) { return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5; }
bool OneCommonTime(int cls) { return ClassAt(cls).flags[2] & kClassOneCommonTime; }

// Club fields compared without regard to case over their 36 characters.
bool SameClub(const Competitor& a, const Competitor& b) {
  for (size_t k = 0; k < a.club.size(); ++k) {
    unsigned char x = static_cast<unsigned char>(a.club[k]), y = static_cast<unsigned char>(b.club[k]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Up to the first control character, without trailing blanks.
size_t ClubLength(const Competitor& c) {
  size_t n = 0;
  while (n < c.club.size() && static_cast<unsigned char>(c.club[n]) >= ' ') ++n;
  while (n > 0 && c.club[n - 1] == ' ') --n;
  return n;
}

// Looser than SameClub, which compares the whole field: here padding and whatever follows a
// control character do not count. Comparing over the longer length keeps "AB" from matching "ABC".
bool SameClubName(const Competitor& a, const Competitor& b) {
  size_t n = std::max(ClubLength(a), ClubLength(b));
  for (size_t k = 0; k < n; ++k)
    if (std::tolower(static_cast<unsigned char>(a.club[k])) != std::tolower(static_cast<unsigned char>(b.club[k])))
      return false;
  return true;
}

// The end mark is written only if there is room. The collecting loops stop one entry early, so
// even a full list gets its mark.
int Terminate(std::span<uint16_t> list, int count) {
  if (count < static_cast<int>(list.size())) list[static_cast<size_t>(count)] = kEndOfOrder;
  return count;
}

}  // namespace

PlacePointsData& PlacePoints() {
  static PlacePointsData data;
  return data;
}

// Runs of separators count as one, but an unusable value keeps its place as 0: "30,,25" gives 30,
// 25, while "30,x,25" gives 30, 0, 25. The rest of the table is zero.
void ParsePlacePoints(std::string_view text, std::array<int16_t, kPlacePointsSize>* table) {
  table->fill(0);
  std::string s(text);
  size_t n = 0, at = 0;
  while (at < s.size() && n < table->size()) {
    while (at < s.size() && (s[at] == ',' || s[at] == '.' || s[at] == ' ')) ++at;
    if (at >= s.size()) break;
    size_t end = s.find_first_of(",. ", at);
    if (end == std::string::npos) end = s.size();
    int value = atoi(s.substr(at, end - at).c_str());
    (*table)[n++] = static_cast<int16_t>(value >= 1 && value <= 99 ? value : 0);
    at = end;
  }
}

void LoadPlacePoints() {
  const std::string ini = WorkFilePath("Tikora.ini");
  PlacePointsData& p = PlacePoints();
  ParsePlacePoints(platform::ProfileGetString("Pisteet", "Jako",
                                              "30,29,28,27,26,25,24,23,22,21,20,19,18,17,16,15,14,13,12,"
                                              "11,10,9,8,7,6,5,4,3,2,1",
                                              ini),
                   &p.placePoints);
  p.clubMemberLimit = static_cast<int16_t>(platform::ProfileGetInt("Pisteet", "kpl", 2, ini));
  p.participationPoints = static_cast<int16_t>(platform::ProfileGetInt("Pisteet", "Osanotto", 0, ini));
}

// Lists the records without summing anything. `limit` receives the configured number of scorers
// per club, not a count taken from the class.
int ListClassMembers(int cls, std::span<uint16_t> list, int* limit) {
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount() && count + 1 < static_cast<int>(list.size()); ++i)
    if (CompetitorAt(i).classIndex == cls) list[static_cast<size_t>(count++)] = static_cast<uint16_t>(i);
  *limit = PlacePoints().clubMemberLimit;
  return Terminate(list, count);
}

// Lists the teams of a class and, as a side effect, rewrites their results and placings from the
// members. maxMembers receives the size of the largest team. A class of another kind gives -2, and
// a points class with method 0 is listed without summing.
int CollectClassMembers(int cls, std::span<uint16_t> list, int* maxMembers) {
  if (!IsTeamClass(cls)) return -2;
  if (ByPoints(cls) && PointsMethod(cls) == 0) return ListClassMembers(cls, list, maxMembers);
  bool pointsMode = ByPoints(cls);
  int count = 0;
  int most = 0;
  // Members by team number, gathered in one pass over the table.
  std::vector<std::vector<int>> byTeam;
  // Indexing by team number saves a scan of the whole table for each team. The vector grows to the
  // highest number met, and numbers below 1 mean no team.
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    int team = TeamNumber(CompetitorAt(i));
    if (team < 1) continue;
    if (static_cast<size_t>(team) >= byTeam.size()) byTeam.resize(static_cast<size_t>(team) + 1);
    byTeam[static_cast<size_t>(team)].push_back(i);
  }
  for (int t = 0; t < Event().CompetitorCount() && count + 1 < static_cast<int>(list.size()); ++t) {
    Competitor& team = CompetitorAt(t);
    if (team.classIndex != cls) continue;
    list[static_cast<size_t>(count++)] = static_cast<uint16_t>(t);
    int number = TeamNumber(team);
    if (number < 1 || static_cast<size_t>(number) >= byTeam.size()) continue;
    double sum = 0;
    int members = 0;
    for (int m : byTeam[static_cast<size_t>(number)]) {
      if (m == t) continue;
      const Competitor& member = CompetitorAt(m);
      ++members;
      // One member out of the results takes the team out too, along with the reason flags in
      // kPassedToTeam. The member still counts towards the team size.
      if (member.flags & kFlagOutOfResults) {
        team.flags |= kFlagOutOfResults | (member.flags & kPassedToTeam);
        continue;
      }
      sum += pointsMode ? static_cast<double>(member.points) : std::max(0, member.totalTime);
    }
    most = std::max(most, members);
    // Teams out of the results keep the figures they had, and so do teams with one common time,
    // whose time is not a sum.
    if ((team.flags & kFlagOutOfResults) || OneCommonTime(cls)) continue;
    if (pointsMode) {
      team.totalTime = team.startTime = team.finishTime = 0;
      team.points = static_cast<float>(sum);
    } else {
      team.points = 0;
      // Member times of 360000 and 372000 with a penalty of 6000 give 738000. Start 0 and finish
      // equal to the total keep finish minus start consistent with it.
      team.totalTime = team.penalty + static_cast<int32_t>(sum);
      team.startTime = 0;
      team.finishTime = team.totalTime;
    }
  }
  *maxMembers = most;
  Terminate(list, count);
  // Placings compare the teams with each other, so they have to wait until the last team has its
  // sum.
  AssignPlacings(count, list, pointsMode ? kPlaceByPoints : kPlaceByTime);
  return count;
}

// Moves on before looking, so a caller starts with *i at -1. Entries without a positive time are
// skipped, and -1 is returned at the end of the list.
int32_t NextRankedMember(int* i, std::span<const uint16_t> list) {
  while (true) {
    ++*i;
    if (*i >= static_cast<int>(list.size()) || list[static_cast<size_t>(*i)] == kEndOfOrder) return -1;
    int32_t result = CompetitorAt(list[static_cast<size_t>(*i)]).totalTime;
    if (result > 0) return result;
  }
}

float ClubPointsTable::PointsOf(int competitor) const {
  for (const auto& [who, points] : scores)
    if (who == competitor) return points;
  return 0;
}

// Entries fill from the front, so the first one without a competitor means that the club is new.
// With a limit of 2 and the default points, a club placed 1st, 3rd and 4th gets 30 + 28 = 58, and
// the third member adds nothing. Returns the club's index, or -1 when the table is full.
int AddClubPoints(int competitor, ClubPointsTable* table, int points) {
  const Competitor& c = CompetitorAt(competitor);
  for (int k = 0; k < kClubPointsEntries; ++k) {
    ClubPointsEntry& e = (*table)[static_cast<size_t>(k)];
    if (e.competitor < 0) {
      e = {competitor, 1, static_cast<float>(points)};
      table->scores.emplace_back(competitor, static_cast<float>(points));
      return k;
    }
    if (!SameClub(CompetitorAt(e.competitor), c)) continue;
    if (e.members >= PlacePoints().clubMemberLimit) return k;
    e.points += static_cast<float>(points);
    table->scores.emplace_back(competitor, static_cast<float>(points));
    ++e.members;
    return k;
  }
  return -1;
}

// Needs the list in placing order, because the first competitor whose place earns no points ends
// the count. Place p reads entry p - 1, and competitors sharing a place each get its full points.
int ComputeClubPoints(std::span<const uint16_t> list, ClubPointsTable* table) {
  table->Clear();
  int at = -1;
  if (NextRankedMember(&at, list) < 0) return 0;
  do {
    int competitor = list[static_cast<size_t>(at)];
    int p = CompetitorAt(competitor).rank;
    if (p < 1 || p > kPlacePointsSize || PlacePoints().placePoints[static_cast<size_t>(p - 1)] < 1) break;
    AddClubPoints(competitor, table, PlacePoints().placePoints[static_cast<size_t>(p - 1)]);
  } while (NextRankedMember(&at, list) >= 0);
  int used = 0;
  while (used < kClubPointsEntries && (*table)[static_cast<size_t>(used)].competitor >= 0) ++used;
  return used;
}

int CompareClubPoints(const ClubPointsEntry& a, const ClubPointsEntry& b) {
  return static_cast<int>(b.points - a.points);
}

// Returns the number of lines, heading included. The club name is taken from the club's first
// scorer.
int PrintClubPointsTable(int target, std::span<const uint16_t> list) {
  ClubPointsTable table;
  int clubs = ComputeClubPoints(list, &table);
  // A stable sort keeps clubs less than a point apart in their order of scoring.
  std::stable_sort(table.begin(), table.begin() + clubs,
                   [](const ClubPointsEntry& a, const ClubPointsEntry& b) { return CompareClubPoints(a, b) < 0; });
  ListLine heading;
  heading.Put(1, GetHeaderText("Pisteet", "Pisteet"));
  heading.Put(21, GetHeaderText("Seura", "Seura"));
  heading.PutRight(66, GetHeaderText("Tulos", "Tulos"));
  heading.PutRight(78, GetHeaderText("Pisteet", "Pisteet"));
  OutputListLine(target, heading);
  for (int k = 0; k < clubs; ++k) {
    const ClubPointsEntry& e = table[static_cast<size_t>(k)];
    ListLine line;
    line.Blank();
    line.Put(21, std::string_view(CompetitorAt(e.competitor).club.data(), 36));
    line.PutRight(66, Format("(%d)", e.members));
    line.PutRight(78, Format("%6.2f", static_cast<double>(e.points)));
    OutputListLine(target, line);
  }
  return clubs + 1;
}

void AssignClubPointsToTeams(int teamClass, int sourceClass, int mode) {
  if (ClassAt(sourceClass).athletes < 1) return;
  // One entry more than there are competitors, prefilled with the end mark, so the order is
  // terminated even if everyone is in the class.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  CollectClassOrder(sourceClass, order, kPlaceByTime, 7);
  ClubPointsTable table;
  int clubs = ComputeClubPoints(order, &table);
  for (int k = 0; k < clubs; ++k) {
    const ClubPointsEntry& e = table[static_cast<size_t>(k)];
    const Competitor& scorer = CompetitorAt(e.competitor);
    for (int t = 0; t < Event().CompetitorCount(); ++t) {
      Competitor& team = CompetitorAt(t);
      if (team.classIndex != teamClass || !SameClubName(team, scorer)) continue;
      // Points are added to what the team already has, so several source classes can be combined
      // by repeated calls, and calling twice for the same class counts it twice.
      team.points += e.points;
      if (mode == 1 && e.points > 0) {
        Competitor& first = CompetitorAt(e.competitor);
        // The club's first scorer takes over the team's word except for its own low three bits:
        // team 0x28 and scorer 0x13 give 0x2B.
        first.teamWord = static_cast<uint16_t>((team.teamWord & ~7u) | (first.teamWord & 7u));
      }
      break;
    }
  }
}

int PrintTeamResults(int cls, std::span<uint16_t> list) {
  if (PrintClassHeading(-1, 21, cls, GetHeaderText("Joukkue", "Joukkue"), 5)) return 0;
  int maxMembers = 0;
  int teams = CollectClassMembers(cls, list, &maxMembers);
  if (teams < 1) return 0;
  SortOrder(list, teams, ComparePlacing);
  LegTable table;
  // Built after the sort, because the member rows are requested by position in the sorted list.
  // Points classes pass the table on unfilled.
  if (!ByPoints(cls)) BuildRelayResultTable(cls, list, &table, maxMembers, teams);
  int rows = 0;
  PrintStateData& ps = PrintState();
  bool members = ListSettings().resultDetailKind == kDetailTeamMembers;
  auto printTeam = [&](int position, bool withMembers) {
    int t = list[static_cast<size_t>(position)];
    const Competitor& team = CompetitorAt(t);
    // Asks for room for a team's block before it begins, repeating the class heading when fewer
    // than six lines remain. A false return ends the whole list.
    if (ps.printLineNo != kNoPageOpen && ps.printLineNo > ps.pageLines - 6)
      if (PrintClassHeading(-1, 21, cls, GetHeaderText("Joukkue", "Joukkue"), 5)) return false;
    OutputListText(-1, "");
    PrintResultListRow(-1, ListSettings().rowKind, t, team.totalTime, team.rank);
    ++rows;
    OutputCompetitorComments(-1, t);
    if (withMembers && members) {
      int memberRows = PrintTeamMemberRows(-1, cls, table, maxMembers, position, t);
      rows += memberRows;
      OutputListText(-1, Format(OneCommonTime(cls) ? "  Joukkueessa %d j\xe4sent\xe4" : "  Joukkueessa %d tulosta",
                                memberRows));
      OutputListText(-1, "");
    }
    return true;
  };
  // Positions are kept rather than printed at once, so both groups follow the placed teams in
  // sorted order and without member rows. The outside test comes first, so an outside team with no
  // result is not counted among the missing.
  std::vector<int> outside, missing;
  for (int p = 0; p < teams; ++p) {
    const Competitor& team = CompetitorAt(list[static_cast<size_t>(p)]);
    if (team.flags & kFlagOutsideCompetition) outside.push_back(p);
    else if (!HasResult(list[static_cast<size_t>(p)])) missing.push_back(p);
    else if (!printTeam(p, true)) return rows;
  }
  if (!outside.empty()) {
    OutputListText(-1, Format(" %s %3d", GetHeaderText("ULKOP", "Kilpailun ulkopuolella"), static_cast<int>(outside.size())));
    for (int p : outside)
      if (!printTeam(p, false)) return rows;
  }
  if (!missing.empty()) {
    OutputListText(-1, Format(" %s %3d", GetHeaderText("KESKEN", "Sarja on kesken, puuttuu"), static_cast<int>(missing.size())));
    for (int p : missing)
      if (!printTeam(p, false)) return rows;
  }
  return rows;
}

}  // namespace tikora
