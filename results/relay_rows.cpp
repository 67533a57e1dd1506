/*
 * Builds the leg tables behind relay and team results and prints the rows that use them. A table
 * has a row per leg or counting member and a column per position in the class order; its sums are
 * first filled with single results and then turned into running totals. The order must therefore
 * be reduced to team records and sorted before a table is built, and left alone while its columns
 * are read. PrintRelayClassResults runs that whole sequence for one class, and
 * PrintClassResultsList repeats it over classes and copies. The last functions work on one relay
 * team at a time through CheckRelayTeam, without a table.
 */
#include "results/relay_rows.h"

#include <algorithm>
#include <unordered_map>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "results/comments.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/own_teams.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"
#include "results/result_rows.h"

namespace tikora {

namespace {

bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }

// A leg whose finish equals or precedes its start does not count, whatever its stored total says.
bool Counts(const Competitor& c) {
  return !(c.flags & kFlagOutOfResults) && c.finishTime > c.startTime;
}

bool ByPoints(int cls) { return ClassAt(cls).flags[0] & kClassByPoints; }
bool OneCommonTime(int cls) { return ClassAt(cls).flags[2] & kClassOneCommonTime; }
int PointsMethod(int cls) { return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5; }

// Team number -> positions in the order whose record carries it (teams of a team
// competition, which are known by their number alone).
std::unordered_map<int, std::vector<int>> PositionsByTeam(std::span<const uint16_t> order, int teams) {
  // One number can map to several positions, and each of them then gets the team's members.
  // Records without a team number (below 1) are left out.
  std::unordered_map<int, std::vector<int>> positions;
  for (int t = 0; t < teams && t < static_cast<int>(order.size()); ++t) {
    uint16_t i = order[static_cast<size_t>(t)];
    if (i == kEndOfOrder) break;
    int team = TeamNumber(CompetitorAt(i));
    if (team >= 1) positions[team].push_back(t);
  }
  return positions;
}

// Own team key (OwnTeamKeys) -> positions in the order whose record belongs to that
// team: two relay teams of one number each keep their own legs.
std::unordered_map<int, std::vector<int>> PositionsByOwnTeam(std::span<const uint16_t> order, int teams,
                                                              const std::vector<int>& keys) {
  std::unordered_map<int, std::vector<int>> positions;
  for (int t = 0; t < teams && t < static_cast<int>(order.size()); ++t) {
    uint16_t i = order[static_cast<size_t>(t)];
    if (i == kEndOfOrder) break;
    // Keys are indexed by competitor. A negative key means no own team, and leaving it out here
    // makes later look-ups with such a key find nothing.
    if (i < keys.size() && keys[i] >= 0) positions[keys[i]].push_back(t);
  }
  return positions;
}

// The time without its hours.
std::string LegTimeText(TimeValue t) {
  // Drops the first three characters, so a text like "01:23:45" becomes "23:45"; a text of three
  // characters or fewer stays whole.
  std::string text = TimeText(t, Clock().defaultPrecision);
  return text.size() > 3 ? text.substr(3) : text;
}

// Cells from column 28 that wrap onto continuation lines within the row length.
class CellLine {
 public:
  // Use as Start, then Add for each cell, then Finish. Start discards whatever is still in the
  // line, so Finish must come before the next Start.
  CellLine(int target, int rowLength) : target_(target), rowLength_(rowLength) {}
  void Start(std::string_view head) {
    line_.Clear();
    line_.Put(5, head);
    at_ = 28;
    cells_ = 0;
  }
  void Add(const std::string& cell) {
    // With a row length of 80, a 10-character cell at column 61 fits (71), while one at column 72
    // (82) moves to a new line. The first cell of a line is put there however long it is, which
    // keeps an oversized cell from producing empty lines.
    if (cells_ > 0 && at_ + static_cast<int>(cell.size()) >= rowLength_) {
      OutputListLine(target_, line_);
      ++lines_;
      line_.Clear();
      at_ = 28;
      cells_ = 0;
    }
    at_ = line_.Put(at_, cell) + 1;
    ++cells_;
  }
  void Finish() {
    // A head without cells is not printed and adds no line to the count.
    if (cells_ > 0) {
      OutputListLine(target_, line_);
      ++lines_;
    }
  }
  int Lines() const { return lines_; }

 private:
  int target_, rowLength_;
  ListLine line_;
  int at_ = 28, cells_ = 0, lines_ = 0;
};

int RowLength(int given) { return std::min(given, 259); }

// 1 + the teams whose running total after the row is positive and below `running`. A team
// that lacks an earlier leg restarts from 0 and so is ahead of nobody.
int PlacingAfterLeg(const LegTable& table, int row, int32_t running) {
  int placing = 1;
  for (int t = 0; t < table.teams; ++t) {
    int32_t s = table.Sum(row, t);
    // Equal totals are not ahead, so tied teams share a placing. For a running total of 500
    // against 480, 500 and 0, only the 480 counts and the placing is 2.
    if (s < 1 || s >= running) continue;
    bool whole = true;
    // A team with 300 here but 0 after an earlier leg has only part of the distance in its total,
    // so it is passed over.
    for (int r = 0; r < row && whole; ++r) whole = table.Sum(r, t) > 0;
    if (whole) ++placing;
  }
  return placing;
}

}  // namespace

void LegTable::Clear(int rowCount, int teamCount) {
  rows = rowCount;
  teams = teamCount;
  members.assign(static_cast<size_t>(rows * teams), kEmptyLeg);
  sums.assign(static_cast<size_t>(rows * teams), 0);
}

// Compacts the order in place and returns the number of team records. Leg 0, leg 2, leg 0 becomes
// the two leg 0 records followed by the end mark. The write position cannot overtake the read
// position, so no entry is lost before it is examined.
int KeepTeamRecords(std::span<uint16_t> order) {
  int kept = 0;
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder; ++p)
    if (CompetitorAt(order[p]).leg == 0) order[static_cast<size_t>(kept++)] = order[p];
  // When every slot is kept there is no room for an end mark, and the caller has to rely on the
  // returned count.
  if (kept < static_cast<int>(order.size())) order[static_cast<size_t>(kept)] = kEndOfOrder;
  return kept;
}

// Needs at least one leg, since rows are numbered from leg - 1. It may also rewrite the order: a
// position whose team has a leg 0 record ends up holding that record.
void BuildLegTimeTable(std::span<uint16_t> order, LegTable* table, int legs, int teams) {
  table->Clear(legs, teams);
  const std::vector<int> keys = OwnTeamKeys();
  auto positions = PositionsByOwnTeam(order, teams, keys);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (TeamNumber(c) < 1) continue;
    auto found = positions.find(keys[static_cast<size_t>(i)]);
    if (found == positions.end()) continue;
    for (int t : found->second) {
      if (c.leg == 0) {
        order[static_cast<size_t>(t)] = static_cast<uint16_t>(i);
        continue;
      }
      // Leg numbers above the class's leg count fall on the last row; if several runners land on
      // one row, the last one in event order stays.
      int row = std::min<int>(c.leg, legs) - 1;
      table->Member(row, t) = static_cast<uint16_t>(i);
      // The runner is entered even when the leg does not count; only the time is left at 0, so the
      // name can still be listed.
      table->Sum(row, t) = Counts(c) ? c.totalTime : 0;
    }
  }
  // Turns leg times into running totals, restarting after a missing leg: 300, 0, 320, 310 becomes
  // 300, 0, 320, 630. PlacingAfterLeg recognises an incomplete team by that 0.
  for (int t = 0; t < teams; ++t) {
    int32_t total = 0;
    for (int r = 0; r < legs; ++r) {
      int32_t entry = table->Sum(r, t);
      total = entry < 1 ? 0 : total + entry;
      table->Sum(r, t) = total;
    }
  }
}

namespace {

// Keeps the team's best members sorted, best first, in as many rows as the table has. With three
// rows holding 300, 320 and 350, a new 310 gives 300, 310, 320 and the 350 drops out. Points are
// compared unrounded but stored rounded, so 12.5 is entered as 13.
void InsertMember(int competitor, int t, LegTable* table, bool byPoints) {
  const Competitor& c = CompetitorAt(competitor);
  int32_t value = byPoints ? static_cast<int32_t>(c.points + 0.5f) : c.totalTime;
  int at = 0;
  for (; at < table->rows; ++at) {
    uint16_t m = table->Member(at, t);
    if (m == kEmptyLeg) break;
    const Competitor& o = CompetitorAt(m);
    // Only a strictly better result moves ahead, so equal members stay in event order.
    if (byPoints ? o.points < c.points : o.totalTime > c.totalTime) break;
  }
  if (at >= table->rows) return;
  // Shifts from the bottom up so that each row is copied before it is overwritten.
  for (int r = table->rows - 1; r > at; --r) {
    table->Member(r, t) = table->Member(r - 1, t);
    table->Sum(r, t) = table->Sum(r - 1, t);
  }
  table->Member(at, t) = static_cast<uint16_t>(competitor);
  table->Sum(at, t) = value;
}

}  // namespace

// The order must hold a valid record in each of its first teams positions, because the totals loop
// reads them without looking for the end mark. At least one table row is made even when
// membersPerTeam is 0. The team records in the event data are updated as a side effect.
int BuildRelayResultTable(int cls, std::span<const uint16_t> order, LegTable* table, int membersPerTeam,
                          int teams) {
  table->Clear(std::max(membersPerTeam, 1), teams);
  auto positions = PositionsByTeam(order, teams);
  bool byPoints = ByPoints(cls), single = OneCommonTime(cls);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    int team = TeamNumber(CompetitorAt(i));
    if (team < 1) continue;
    auto found = positions.find(team);
    if (found == positions.end()) continue;
    for (int t : found->second) {
      // The listed record stands for the team itself and is not one of its counting members.
      if (order[static_cast<size_t>(t)] == i) continue;
      // Where the team has one common time, members are entered even without a result of their
      // own.
      if (!HasResult(i) && !single) continue;
      InsertMember(i, t, table, byPoints);
    }
  }
  for (int t = 0; t < teams; ++t) {
    int32_t total = 0;
    for (int r = 0; r < table->rows; ++r) {
      total += table->Sum(r, t);
      table->Sum(r, t) = total;
    }
    Competitor& team = CompetitorAt(order[static_cast<size_t>(t)]);
    int last = table->rows - 1;
    // A common time is not the sum of the members, so the last row takes the team record's own
    // value, and the record is left unchanged.
    if (single) {
      table->Sum(last, t) = byPoints ? static_cast<int32_t>(team.points) : team.totalTime;
    } else if (byPoints ? team.points != static_cast<float>(total) : team.totalTime != total) {
      if (byPoints) team.points = static_cast<float>(total);
      else team.totalTime = total;
    }
  }
  return teams;
}

// Placing by strictly faster times: among 300, 310, 310 and 320, both 310s are second and 320 is
// fourth. Competitors outside the competition or out of the results do not push anyone down.
int RankLegTime(TimeValue time, int cls, int leg) {
  int rank = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.leg != leg || (c.flags & (kFlagOutOfResults | kFlagOutsideCompetition))) continue;
    if (c.totalTime >= 1 && c.totalTime < time) ++rank;
  }
  return rank;
}

int FormatTeamRow(int target, const LegTable& table, int legs, int position, int rowLength) {
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo > ps.pageLines - 2) PrintResultListHeader(target, ListSettings().rowKind);
  CellLine cells(target, RowLength(rowLength));
  cells.Start("Joukkue");
  TimeValue running = 0;
  for (int leg = 1; leg <= legs; ++leg) {
    uint16_t m = table.Member(leg - 1, position);
    if (m == kEmptyLeg) break;
    const Competitor& c = CompetitorAt(m);
    // A leg without a valid time shows the total reached so far with a dash for the placing, and
    // adds nothing to it.
    if ((c.flags & kFlagOutOfResults) || c.totalTime < 1) {
      cells.Add(Format("%d:%s/(-)", leg, LegTimeText(running).c_str()));
      continue;
    }
    running += c.totalTime;
    int placing = PlacingAfterLeg(table, leg - 1, running);
    cells.Add(Format("%d:%s(%d)", leg, LegTimeText(running).c_str(), placing));
  }
  cells.Finish();
  return cells.Lines();
}

int FormatTeamMemberCell(int target, const LegTable& table, int legs, int position, int pairSize,
                         int rowLength) {
  // Skiers take turns, so with pair size 1 the first has legs 1, 3, 5 and the second legs 2, 4, 6.
  // Each gets a line of their own, headed by the name found on their first leg.
  int skiers = pairSize + 1;
  int lines = 0;
  // A class with fewer legs than skiers gets only as many lines as it has legs.
  for (int m = 0; m < skiers && m < legs; ++m) {
    uint16_t first = table.Member(m, position);
    if (first == kEmptyLeg) break;
    CellLine cells(target, RowLength(rowLength));
    cells.Start(FieldText(CompetitorAt(first).name.data(), 32));
    for (int leg = m + 1; leg <= legs; leg += skiers) {
      uint16_t who = table.Member(leg - 1, position);
      if (who == kEmptyLeg) break;
      const Competitor& c = CompetitorAt(who);
      if ((c.flags & kFlagOutOfResults) || c.totalTime < 1)
        cells.Add(Format("%d:%s(-) ", leg, LegTimeText(c.totalTime).c_str()));
      else
        cells.Add(Format("%d:%s(%2d)", leg, LegTimeText(c.totalTime).c_str(), RankLegTime(c.totalTime, c.classIndex, leg)));
    }
    cells.Finish();
    lines += cells.Lines();
  }
  return lines;
}

int FormatRelayRow(int target, const LegTable& table, int legs, int position, int pairSize, int rowLength) {
  int lines = 0;
  uint16_t options = ListSettings().listOptions;
  if (options & kListRelayTeamLine) lines += FormatTeamRow(target, table, legs, position, rowLength);
  if (options & kListRelayMemberLines) lines += FormatTeamMemberCell(target, table, legs, position, pairSize, rowLength);
  return lines;
}

void PrintLegRowsWithPlacings(int target, const LegTable& table, int legs, int position) {
  TimeValue running = 0;
  for (int leg = 1; leg <= legs && leg <= table.rows; ++leg) {
    uint16_t m = table.Member(leg - 1, position);
    if (m == kEmptyLeg) break;
    const Competitor& c = CompetitorAt(m);
    int placing = 0;
    // The total restarts after a missing leg, as the table's sums do, because the placing compares
    // the two. The missing leg itself is printed with time and placing 0.
    if (c.totalTime < 1) {
      running = 0;
    } else {
      running += c.totalTime;
      placing = PlacingAfterLeg(table, leg - 1, running);
    }
    PrintResultListRow(target, 26, m, running, placing);
    OutputCompetitorComments(target, m);
  }
}

int PrintTeamMateRows(int target, int cls, int competitor) {
  int team = TeamNumber(CompetitorAt(competitor));
  int rows = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Without a team number nobody is a team mate; otherwise all unnumbered competitors would be
    // listed together.
    if (i == competitor || team < 1 || TeamNumber(c) != team) continue;
    if ((c.flags & kFlagOutOfResults) || c.rank < 1 || c.points < 0.1f) continue;
    // A common time says nothing about the single member, so the placing is passed as 0.
    PrintResultListRow(target, 36, i, c.totalTime, OneCommonTime(cls) ? 0 : c.rank);
    OutputCompetitorComments(target, i);
    ++rows;
  }
  return rows;
}

int PrintTeamMemberRows(int target, int cls, const LegTable& table, int membersPerTeam, int position,
                        int competitor) {
  // With points method 0 the members are found by scanning the event, so this branch works even
  // with an empty table.
  if (ByPoints(cls) && PointsMethod(cls) == 0) return PrintTeamMateRows(target, cls, competitor);
  if (table.Empty()) return 0;
  TimeValue running = 0;
  double points = 0;
  int rows = 0;
  for (int r = 0; r < membersPerTeam && r < table.rows; ++r) {
    uint16_t m = table.Member(r, position);
    if (m == kEmptyLeg) break;
    const Competitor& c = CompetitorAt(m);
    // A negative time counts as 0, so it cannot reduce the running total.
    running += std::max(0, c.totalTime);
    points += c.points;
    if (OneCommonTime(cls)) PrintResultListRow(target, 27, m, running, 0);
    else if (ByPoints(cls)) PrintResultListRow(target, 38, m, static_cast<TimeValue>(points), c.rank);
    else PrintResultListRow(target, 27, m, running, c.rank);
    OutputCompetitorComments(target, m);
    ++rows;
  }
  return rows;
}

// Returns the number of teams, -1 when the heading was refused, or the position reached when a
// result row was refused. Those early returns leave the summary's missing count as it was.
int PrintRelayClassResults(int cls, std::span<uint16_t> order, bool fromList) {
  int teams = KeepTeamRecords(order);
  if (teams == 0) return 0;
  ListSettingsData& s = ListSettings();
  AssignPlacings(teams, order, kPlaceByTime);
  // Sorting comes before BuildLegTimeTable, because the table's columns are positions in this
  // order.
  SortOrder(order, teams, ComparePlacing);
  int legs = ClassAt(cls).legs;
  int kind = fromList ? 23 : s.rowKind;
  if (PrintClassHeading(-1, kind, cls, GetHeaderText("VIESTI", "Viesti"), legs + 4)) return -1;
  LegTable table;
  BuildLegTimeTable(order, &table, legs, teams);
  StatusCounters counters{};
  int outside = 0, missing = 0;
  for (int p = 0; p < teams; ++p) {
    const Competitor& team = CompetitorAt(order[static_cast<size_t>(p)]);
    // Every team is walked: the disqualified and non-starting ones go to their groups.
    if (team.flags & kFlagOutOfResults) {
      // The flags are tested one by one, so a team with two of them is counted in both groups.
      if (team.flags & kFlagDidNotFinish) ++counters[kGroupDnf];
      if (team.flags & kFlagStatusCsp) ++counters[kGroupCsp];
      if (team.flags & kFlagDisqualified) ++counters[kGroupDsq];
      if (team.flags & (kFlagDidNotStart | kFlagDoctorsNote)) ++counters[kGroupDns];
      continue;
    }
    if (team.flags & kFlagOutsideCompetition) {
      ++outside;
      continue;
    }
    if (team.flags & kFlagLapped) ++counters[kGroupLapped];
    if (team.flags & kFlagStatusRal) ++counters[kGroupRal];
    if (!HasResult(order[static_cast<size_t>(p)])) {
      ++missing;
      continue;
    }
    // Lapped and RAL teams were counted above and are printed with their groups, not among the
    // placed teams.
    if (team.flags & (kFlagLapped | kFlagStatusRal)) continue;
    if (PrintResultRow(-1, p, order, &table, teams, kind, legs, legs) < 0) return p;
  }
  if (outside > 0) {
    OutputListText(-1, "");
    OutputListText(-1, Format(" %s %3d", GetHeaderText("ULKOP", "Kilpailun ulkopuolella"), outside));
    // Walks the same order again rather than a separate list, so that p still names the team's
    // column in the table.
    for (int p = 0; p < teams; ++p)
      if ((CompetitorAt(order[static_cast<size_t>(p)]).flags & (kFlagOutsideCompetition | kFlagOutOfResults)) ==
          kFlagOutsideCompetition)
        PrintResultRow(-1, p, order, &table, teams, kind, legs, legs);
  }
  if (missing > 0) {
    OutputListText(-1, "");
    OutputListText(-1, Format("%s %3d", GetHeaderText("KESKEN", kClassIncompleteDefault), missing));
    for (int p = 0; p < teams; ++p) {
      int t = order[static_cast<size_t>(p)];
      const Competitor& team = CompetitorAt(t);
      if (!(team.flags & (kFlagOutOfResults | kFlagOutsideCompetition)) && team.totalTime < 1)
        PrintResultListRow(-1, kind, t, team.totalTime, team.rank);
    }
  }
  int total = 0;
  for (int n : counters) total += n;
  if (total > 0)
    PrintNonFinisherGroups(-1, cls, total, counters, order, teams, kDetailRelay, &table, legs);
  ListSummary().listMissingCount = static_cast<uint16_t>(missing);
  return teams;
}

// The class list ends at the first 0, so class 0 itself cannot be listed.
void PrintClassResultsList(const int16_t* classes, int copies) {
  // One slot more than there are competitors, so an end mark remains even if all of them are in
  // one class.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  for (int copy = 0; copy < copies; ++copy) {
    for (const int16_t* cls = classes; *cls != 0; ++cls) {
      // Clears the previous class, whose longer order would otherwise leave records behind a
      // shorter one.
      std::fill(order.begin(), order.end(), kEndOfOrder);
      if (ClassAt(*cls).legs > 0) {
        CollectClassOrder(*cls, order, kPlaceByTime, 7);
        PrintRelayClassResults(*cls, order, true);
        continue;
      }
      bool byPoints = ByPoints(*cls);
      int count = CollectClassOrder(*cls, order, byPoints ? kPlaceByPoints : kPlaceByTime,
                                    byPoints ? kOrderPoints : 7);
      PrintClassResults(*cls, order, count, ListSettings().rowKind);
    }
    EndPrintPage(0);
  }
  // The output is closed once, after the last copy; between copies only the page is ended.
  PrintLine(kPrintEnd);
}

// Returns the text length, at most 80, or 0 with the line untouched when the team fails its check.
int FormatLegResultRow(int cls, ListLine* line, int team, TimeValue legTime, int placing, int leg) {
  std::vector<int16_t> members(static_cast<size_t>(GetMaxLegCount()) + 2, -1);
  if (CheckRelayTeam(team, members, static_cast<int>(members.size()) - 1) == 0) return 0;
  const Competitor& record = CompetitorAt(members[0] >= 0 ? members[0] : team);
  TimePrecision precision = Clock().defaultPrecision;
  line->Blank();
  line->Put(0, Format("%3d    ", placing));
  std::string name = FieldText(record.name);
  // A team name shorter than two characters is taken as missing, and the club is shown instead.
  line->Put(5, name.size() < 2 ? FieldText(record.club).substr(0, 32) : name.substr(0, 32));
  line->PutRight(36, TimeText(legTime, precision));
  // A leg outside the team's slots, or one without a runner, leaves the right half of the row
  // blank.
  int runner = leg >= 0 && leg < static_cast<int>(members.size()) ? members[static_cast<size_t>(leg)] : -1;
  if (runner >= 0) {
    const Competitor& r = CompetitorAt(runner);
    std::string code = FieldText(ClassAt(r.classIndex).code);
    line->Put(37, Format("%-5.5s %-32.32s ", code.c_str(), FieldText(r.name).c_str()));
    line->PutRight(74, TimeText(r.totalTime, precision));
    line->Put(75, Format("%d.", GetTimePlacing(r.totalTime, r.classIndex)));
  }
  (void)cls;
  std::string text = line->Text();
  return static_cast<int>(std::min<size_t>(text.size(), 80));
}

// Returns how many leg runners the team has, or -1 when the team or its record cannot be found.
// Only the team record is flagged here, before ComputeTeamResult is called.
int MarkRelayTeamAbsent(int cls, int competitor) {
  std::vector<int16_t> members(static_cast<size_t>(GetMaxLegCount()) + 2, -1);
  if (CheckRelayTeam(competitor, members, static_cast<int>(members.size()) - 1) == 0 || members[0] < 0) return -1;
  // A leg kept in a class of its own runs the legs of its team record's class.
  int legs = ClassAt(cls).legs > 0 ? ClassAt(cls).legs : ClassAt(CompetitorAt(members[0]).classIndex).legs;
  int count = 0;
  for (size_t k = 1; k < members.size(); ++k)
    if (members[k] >= 0) ++count;
  Competitor& record = CompetitorAt(members[0]);
  record.flags |= kFlagDidNotStart | kFlagOutOfResults;
  ComputeTeamResult(members, legs, legs);
  return count;
}

// Lowest combined time over the first legs up to the given one; NoTime when no team has a positive
// one. The list of teams ends at the first negative index.
int32_t BestLegTime(std::span<const int16_t> teams, int maxLegs, int leg) {
  int32_t best = NoTime;
  std::vector<int16_t> members(static_cast<size_t>(std::max(maxLegs, 0)) + 2, -1);
  for (int16_t team : teams) {
    if (team < 0) break;
    if (!IsRecord(team)) continue;
    // The buffer is shared by all teams, so it is reset to keep one team's runners out of the next
    // team's sum.
    std::fill(members.begin(), members.end(), static_cast<int16_t>(-1));
    // A check result below the wanted leg rules the team out, so a shorter sum cannot pass as the
    // best time.
    if (CheckRelayTeam(team, members, maxLegs) < leg) continue;
    const int32_t time = SumTeamResults(members, leg);
    if (time > 0 && time < best) best = time;
  }
  return best;
}

}  // namespace tikora
