/*
 * Writes a class's results, from the class heading down to the detail rows under each competitor.
 * PrintClassResults handles heading and printed mark, and WriteClassResultRows then loads the
 * split distances, prepares the team table and goes through the order list. For each listed
 * competitor PrintResultRow writes the main row and then the one detail section chosen in
 * ListSettings(). Results of a single leg take a separate path: RankLegTeams collects and ranks
 * the teams, and OutputLegRows serves both paper and HTML. Target -1 is paper throughout, where
 * PrintState() supplies the line number for the page breaks.
 */
#include "results/result_rows.h"

#include <algorithm>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/control_splits.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/relay_rows.h"
#include "results/result_list_rows.h"
#include "results/series_points.h"
#include "results/split_values.h"
#include "results/team_results.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

bool IsTeamClass(int cls) { return ClassKindOf(ClassAt(cls)) == kKindTeamResult; }
bool ByPoints(int cls) { return ClassAt(cls).flags[0] & kClassByPoints; }
int PointsMethod(int cls) { return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5; }
// Non-zero selects the pair-sprint layout of the relay rows and is passed on as the pair size.
int PairSize(int cls) { return ClassAt(cls).flags[1] & kClassPairSprintMask; }

// Gives 0 when the option is off or the class unit is negative, so the split times then carry no
// penalty.
int32_t PerMissInSplits(int cls) {
  return SplitOptions().penaltyInSplits ? std::max<int32_t>(0, GetClassPenaltyUnit(cls)) : 0;
}

// The tests are independent: a competitor with two of these flags is counted in two groups. Not
// started and doctor's note share one count.
void CountOut(const Competitor& c, StatusCounters* counters) {
  if (c.flags & kFlagDidNotFinish) ++(*counters)[kGroupDnf];
  if (c.flags & kFlagStatusCsp) ++(*counters)[kGroupCsp];
  if (c.flags & kFlagDisqualified) ++(*counters)[kGroupDsq];
  if (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) ++(*counters)[kGroupDns];
}

std::string Km(double km) { return Format("%4.1f", km); }

}  // namespace

// An unknown letter gives 0, a mask that matches no competitor.
uint32_t StatusLetterFlag(char letter) {
  switch (letter) {
    case 'V': return kFlagLapped;
    case 'C': return kFlagStatusCsp;
    case 'K': return kFlagDidNotFinish;
    case 'H': return kFlagDisqualified;
    case 'L': return kFlagDoctorsNote;
    case 'R': return kFlagStatusRal;
    case 'U': return kFlagOutsideCompetition;
    case 'P': return kFlagDidNotStart;
    default: return 0;
  }
}

// Returns the number of entries gone through, or 0 when there are none or the heading stopped the
// list.
int PrintClassResults(int cls, std::span<uint16_t> order, int count, int listKind) {
  if (count < 1) return 0;
  // Both values must be taken before the first output, since the end of the method compares with
  // one and restores the other.
  const uint32_t lostBefore = PrintState().lostLines;
  const uint8_t marksBefore = ClassAt(cls).flags[1];
  if (PrintClassHeading(-1, listKind, cls, " ", 10)) return 0;
  // Set only after the heading went through, so a list stopped there leaves the class unmarked.
  ClassAt(cls).flags[1] |= kClassResultPrinted;
  const int rows = WriteClassResultRows(-1, cls, order, count, listKind);
  // A list that did not reach the output is still to be printed.
  FlushPrintFile();
  // The comparison follows the flush, so that a loss during the flush counts too. The whole flag
  // byte is put back, not just the printed bit.
  if (PrintState().lostLines != lostBefore) ClassAt(cls).flags[1] = marksBefore;
  return rows;
}

// The order list may be sorted or thinned on the way, so callers find it changed. The return value
// counts the entries left in it, not the lines written.
int WriteClassResultRows(int target, int cls, std::span<uint16_t> order, int count, int listKind) {
  ListSettingsData& s = ListSettings();
  // The distances go into the shared settings, where the split rows and the page estimate of
  // PrintResultRow read them. At most 64 fit.
  s.splitCount = static_cast<int16_t>(GetClassPointDistances(cls, std::span<float, 64>(s.splitDistances), 'V'));
  LegTable table;
  int legs = 0;
  int membersPerTeam = 0;
  // A relay keeps only its team records, so the loops below must run on the new count.
  count = PrepareClassLegTable(cls, order, count, &table, &legs, &membersPerTeam);
  StatusCounters counters{};
  int outside = 0;
  for (int p = 0; p < count; ++p) {
    int i = GetListedCompetitor(order, p, count);
    if (i < 0) break;
    const Competitor& c = CompetitorAt(i);
    if (c.flags & kFlagOutOfResults) CountOut(c, &counters);
    // The order of the tests decides the group: someone both outside the competition and lapped
    // counts only as outside and gets a row in the second pass. Of those left, only competitors
    // with a result are printed here.
    if (c.flags & kFlagOutsideCompetition) ++outside;
    else if (c.flags & kFlagLapped) ++counters[kGroupLapped];
    else if (!(c.flags & kFlagStatusRal)) {
      if (HasResult(i)) PrintResultRow(target, p, order, table.Empty() ? nullptr : &table, count, listKind, legs, membersPerTeam);
    } else {
      ++counters[kGroupRal];
    }
  }
  // A second pass over the same order puts these competitors under their own heading, after the
  // ranked rows.
  if (outside > 0) {
    OutputListText(target, "");
    OutputListText(target, Format(" %s %3d", GetHeaderText("ULKOP", "Kilpailun ulkopuolella"), outside));
    for (int p = 0; p < count; ++p) {
      int i = GetListedCompetitor(order, p, count);
      if (i >= 0 && (CompetitorAt(i).flags & kFlagOutsideCompetition))
        PrintResultRow(target, p, order, table.Empty() ? nullptr : &table, count, listKind, legs, membersPerTeam);
    }
  }
  if (!ByPoints(cls) && ListSummary().listMissingCount >= 1) {
    std::string unit = GetHeaderText("kpl", "kpl");
    OutputListText(target, Format(" %s %3d %s", GetHeaderText("KESKEN", kClassIncompleteDefault),
                              ListSummary().listMissingCount, unit.c_str()));
  }
  int total = 0;
  // The sum can exceed the number of competitors, since one with two status flags is counted
  // twice. It is also the page space asked for below.
  for (int n : counters) total += n;
  if (total > 0)
    PrintNonFinisherGroups(target, cls, total, counters, order, count, s.resultDetailKind,
                           table.Empty() ? nullptr : &table, membersPerTeam);
  if (ClassAt(cls).flags[1] & kClassInPoints) PrintClassClubPoints(target, order);
  return count;
}

// Fills the table for team and relay classes and returns the count to use from then on. In other
// classes the table stays as it was and both sizes are 0; callers pass an empty table on as null.
int PrepareClassLegTable(int cls, std::span<uint16_t> order, int count, LegTable* table, int* legs,
                         int* membersPerTeam) {
  *legs = 0;
  *membersPerTeam = 0;
  if (IsTeamClass(cls)) {
    // A team class scored by points with method 0 gets no table, and so no member rows.
    if (!(ByPoints(cls) && PointsMethod(cls) == 0)) {
      int teams = CollectClassMembers(cls, order, membersPerTeam);
      if (teams != count)
        platform::MessageBox(PrintState().owner, "Joukkueet eiv\xe4t t\xe4sm\xe4\xe4", "Virhe", platform::MB_OK);
      // Sorting must come before the table is built: column t belongs to the team at position t,
      // and a later sort would put members under other teams.
      SortOrder(order, count, ComparePlacing);
      BuildRelayResultTable(cls, order, table, *membersPerTeam, count);
      *legs = *membersPerTeam;
    }
  } else if (ClassAt(cls).legs > 0) {
    *legs = ClassAt(cls).legs;
    // Runners are dropped from the list first, so that a position in it is also the team's column
    // in the table.
    count = KeepTeamRecords(order);
    BuildLegTimeTable(order, table, *legs, count);
  }
  return count;
}

// Returns -1 when the position holds no competitor, otherwise 0. A negative `placing` means the
// stored rank is shown.
int PrintResultRow(int target, int position, std::span<const uint16_t> order, const LegTable* legTable,
                   int count, int listKind, int legs, int membersPerTeam, int placing) {
  int i = GetListedCompetitor(order, position, count);
  if (i < 0) return -1;
  const Competitor& c = CompetitorAt(i);
  int cls = c.classIndex;
  ListSettingsData& s = ListSettings();
  int rowLength = s.rowLength;
  PrintStateData& ps = PrintState();
  int detail = s.resultDetailKind;
  int subCompetitions = Event().series.subCompetitionCount;
  // Keeps a competitor and the detail rows on one page by estimating their lines. With 60 page
  // lines, the print line at 50, five splits and three legs, 58 reaches the limit of 58 and a new
  // page starts.
  if (target == -1 && detail != kDetailNone &&
      (s.splitCount > 0 || (legs > 0 && subCompetitions > 0)) &&
      ps.printLineNo + s.splitCount + legs + subCompetitions / 7 >= ps.pageLines - 2)
    PrintResultListHeader(target, listKind);
  PrintResultListRow(target, listKind, i, c.totalTime, placing >= 0 ? placing : c.rank);
  OutputCompetitorComments(target, i);
  switch (detail) {
    case kDetailSplitIntervals: PrintSplitIntervalRows(target, i, cls); break;
    case kDetailCompactSplits: PrintSplitPointRows(target, i, cls); break;
    case kDetailPreviousRace: WriteCompetitorPlacingRow(target, i, cls); break;
    case kDetailLaps: PrintLapRows(target, i); break;
    case kDetailControls: PrintControlRows(target, i); break;
    case kDetailTeamMembers:
      // Position selects the table column, so the table must have been built from this same order
      // list.
      if (IsTeamClass(cls) && legTable) {
        PrintTeamMemberRows(target, cls, *legTable, membersPerTeam, position, i);
        OutputListText(target, "");
      }
      break;
    case kDetailRelay:
      if (legs > 0) {
        // A pair sprint gets the team and skier lines, other relays one row per leg with its
        // placing.
        if (PairSize(cls)) {
          if (legTable) FormatRelayRow(target, *legTable, legs, position, PairSize(cls), rowLength);
        } else if (legTable) {
          PrintLegRowsWithPlacings(target, *legTable, legs, position);
        }
        OutputListText(target, "");
      }
      break;
    case kDetailSubCompetitions:
      if (subCompetitions > 0) PrintSubCompetitionRows(target, i);
      break;
    default: break;
  }
  return 0;
}

void PrintNonFinisherGroups(int target, int cls, int total, const StatusCounters& counters,
                            std::span<const uint16_t> order, int count, int detailKind,
                            const LegTable* legTable, int membersPerTeam) {
  PrintStateData& ps = PrintState();
  // When the groups would not fit, a new page replaces the empty line that otherwise separates
  // them from the results.
  if (target == -1 && ps.printLineNo + total >= ps.pageLines - 3) PrintResultListHeader(target, 21);
  else OutputListText(target, "");
  struct Group {
    StatusGroup counter;
    const char* key;
    const char* def;
    const char* letters;
  };
  static constexpr Group kGroups[] = {
      {kGroupLapped, "LAPPED", "Liputettu", "V"},  {kGroupRal, "RAL", "Sijoittu viimeiseksi", "R"},
      {kGroupCsp, "CSP", "Competition suspended", "C"}, {kGroupDnf, "KESK", "Keskeytt\xe4neet", "K"},
      {kGroupDsq, "HYL", "Hyl\xe4tyt", "H"},          {kGroupDns, "POIS", "Poisj\xe4\xe4neet", "PL"},
  };
  // The table's order is the print order. A group without competitors gets no heading.
  for (const Group& g : kGroups) {
    // The results-only option drops the groups up to kGroupDnf by their enum value, so reordering
    // StatusGroup changes which ones disappear.
    if (g.counter <= kGroupDnf && (ListSettings().listOptions & kListOnlyResults)) continue;
    int n = counters[static_cast<size_t>(g.counter)];
    if (n < 1) continue;
    OutputListText(target, Format(" %s %3d", GetHeaderText(g.key, g.def), n));
    // Rows are fetched letter by letter: under the "PL" group those flagged P come first, then
    // those flagged L. A negative return ends the remaining groups too.
    for (const char* letter = g.letters; *letter; ++letter)
      if (PrintStatusGroupRows(target, cls, *letter, order, count, detailKind, legTable, membersPerTeam) < 0) return;
  }
}

// Returns 1 when the heading of a needed new page stopped the output, otherwise 0.
int PrintClassClubPoints(int target, std::span<const uint16_t> order) {
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo >= ps.pageLines - 3 && PrintResultListHeader(target, 30)) return 1;
  PrintClubPointsTable(target, order);
  return 0;
}

// One row per section between split points and a last one to the finish, each with the section
// time and its placing. The first missing passing ends the rows, so a competitor still on the
// course shows only the sections done.
int PrintSplitIntervalRows(int target, int i, int cls) {
  const ListSettingsData& s = ListSettings();
  TimePrecision precision = ListPrecision(cls);
  int32_t perMiss = PerMissInSplits(cls);
  int rows = 0;
  float previousKm = 0;
  TimeValue previousElapsed = 0;
  // The extra round, k equal to the split count, is the finish section.
  for (int k = 0; k <= s.splitCount; ++k) {
    bool finish = k == s.splitCount;
    float km = finish ? kFinishKey : s.splitDistances[static_cast<size_t>(k)];
    TimeValue elapsed;
    int rank;
    if (!finish) {
      TimeValue passing;
      int misses = GetTimeAtPoint(i, km, &passing);
      if (passing < 1) break;
      // Penalties for the misses up to this point are included, and the rank is taken with them.
      elapsed = passing - GetStartTime(i) + PenaltyTime(misses, perMiss);
      TimeValue best;
      rank = RankAtPoint(cls, elapsed, km, &best);
    } else {
      elapsed = TruncateTime(GetFinishTime(i) - GetStartTime(i), precision);
      // The finish gets its penalty under the same option as the splits; otherwise the last
      // interval would mix times with and without it.
      if (SplitOptions().penaltyInSplits) elapsed += GetPenaltyTimeTotal(CompetitorAt(i));
      rank = CompetitorAt(i).rank;
    }
    // The first section runs from the start. Later ones are differences: 30000 at the previous
    // point and 52000 here give 22000.
    TimeValue interval = elapsed - (k == 0 ? 0 : previousElapsed);
    // Others' intervals over the same section, without penalties.
    int intervalRank = 1;
    for (int o = 0; o < Event().CompetitorCount(); ++o) {
      if (o == i || CompetitorAt(o).classIndex != cls) continue;
      uint32_t value = 0;
      TimeValue start = k == 0 ? GetStartTime(o)
                               : (GetCompetitorPointValue(CompetitorAt(o), previousKm, 'V', &value) >= 0
                                      ? static_cast<TimeValue>(value) : 0);
      TimeValue end;
      if (finish) {
        end = GetStartTime(o) + CompetitorAt(o).totalTime;
      } else {
        // A rival without a passing at this point takes no part in the interval placing.
        if (GetCompetitorPointValue(CompetitorAt(o), km, 'V', &value) < 0) continue;
        end = static_cast<TimeValue>(value);
      }
      // Each end is measured from the rival's own start and truncated before the subtraction.
      TimeValue other = TruncateTime(end - GetStartTime(o), precision) - TruncateTime(start - GetStartTime(o), precision);
      // Values below 1 do not count, such as a total time of 0 set against a recorded split. Equal
      // intervals do not raise the number, so they share a placing.
      if (other >= 1 && other < interval) ++intervalRank;
    }
    ListLine line;
    line.Blank();
    line.Put(5, finish ? Km(previousKm) + " - Maali" : Km(previousKm) + " - " + Km(km));
    line.Put(18, TimeText(interval, precision));
    line.Put(29, Format("(%d.)", intervalRank));
    // In the first section the time from the start equals the interval, so it is not repeated.
    if (previousKm > 0) {
      line.Put(38, finish ? std::string("L\xe4ht\xf6- Maali") : "L\xe4ht\xf6- " + Km(km));
      line.Put(53, TimeText(elapsed, precision));
      line.Put(64, Format("(%d.)", rank));
    }
    OutputListLine(target, line);
    ++rows;
    previousKm = km;
    previousElapsed = elapsed;
  }
  OutputListText(target, "");
  return rows;
}

// Packs the splits side by side, several to a line, and ends at the first point without a passing.
int PrintSplitPointRows(int target, int i, int cls) {
  const ListSettingsData& s = ListSettings();
  TimePrecision precision = ListPrecision(cls);
  int32_t perMiss = PerMissInSplits(cls);
  int rows = 0;
  std::string line = " ";
  for (int k = 0; k < s.splitCount; ++k) {
    float km = s.splitDistances[static_cast<size_t>(k)];
    TimeValue passing;
    int misses = GetTimeAtPoint(i, km, &passing);
    if (passing < 1) break;
    TimeValue elapsed = passing - GetStartTime(i) + PenaltyTime(misses, perMiss);
    TimeValue best;
    std::string item = Format("%4.1f km (%d.)", km, RankAtPoint(cls, elapsed, km, &best)) +
                       TimeText(elapsed, precision) + ";   ";
    // A full line goes out only once another item follows. With items of 26 characters the length
    // grows 1, 27, 53, 79, so the fourth item starts a new line.
    if (line.size() > 66) {
      OutputListText(target, line.substr(0, 80));
      ++rows;
      line = " ";
    }
    line += item;
  }
  // A line holding only its leading space has no items and is not written.
  if (line.size() > 3) {
    OutputListText(target, line.substr(0, 80));
    ++rows;
  }
  OutputListText(target, "");
  return rows;
}

// Laps run from the latest down to the first. A competitor without recorded points or rounds gets
// nothing, not even the closing empty line.
int PrintLapRows(int target, int i) {
  const Competitor& c = CompetitorAt(i);
  if (c.pointList == kNoNode || c.rounds < 1) return 0;
  TimePrecision precision = ListPrecision(c.classIndex);
  int rows = 0;
  for (int lap = c.rounds; lap >= 1; --lap) {
    // The node lookup takes the lap number negated, while the split and rank calls take it as it
    // is; lap 1 is the split from 0 to 1.
    TimeValue passing = GetLapNodeTime(i, -lap);
    TimeValue lapTime = GetLapSplitTime(i, lap - 1, lap, nullptr);
    TimeValue elapsed = passing - GetStartTime(i);
    ListLine line;
    line.Blank();
    line.Put(13, Format("%7d", lap));
    // Lap times are shown in hundredths whatever the class's precision; the elapsed time follows
    // the class.
    line.Put(38, TimeText(lapTime, kPrecisionHundredths));
    line.Put(49, Format("(%2d.)", RankAtLapSplit(c.classIndex, lapTime, lap - 1, lap)));
    line.Put(56, TimeText(elapsed, precision));
    line.Put(67, Format("(%2d.)", RankAtLap(c.classIndex, elapsed, lap)));
    OutputListLine(target, line);
    ++rows;
  }
  OutputListText(target, "");
  return rows;
}

// Follows the competitor's point list in its stored order. With the start at 360000 and punches at
// 366000 and 373500, the times from the start are 6000 and 13500 and the leg times 6000 and 7500.
int PrintControlRows(int target, int i) {
  const Competitor& c = CompetitorAt(i);
  PointNodePool& pool = Event().pointNodes;
  TimeValue start = GetStartTime(i);
  TimeValue previous = start;
  int rows = 0;
  for (NodeHandle n = c.pointList; n != kNoNode; n = pool[n].next) {
    const PointNode& node = pool[n];
    // Other node kinds and empty values are passed over without touching `previous`, so the next
    // leg time runs from the last punch that was printed.
    if (node.kind != 'R' || node.value < 1) continue;
    TimeValue punch = static_cast<TimeValue>(node.value);
    int control = static_cast<int>(node.key);
    ListLine line;
    line.Blank();
    line.Put(10, Format("%7d", control));
    line.Put(25, TimeText(punch, kPrecisionSeconds));
    line.Put(38, TimeText(punch - start, kPrecisionSeconds));
    line.Put(49, Format("(%2d.)", RankControlSplitTime(c.classIndex, punch - start, control)));
    line.Put(56, TimeText(punch - previous, kPrecisionSeconds));
    line.Put(67, Format("(%2d.)", RankControlLegTime(c.classIndex, punch - previous, control)));
    OutputListLine(target, line);
    ++rows;
    previous = punch;
  }
  OutputListText(target, "");
  return rows;
}

// One instance for the whole program, set by UseSeriesScoring and read by PrintSubCompetitionRows.
SeriesScoringData& SeriesScoring() {
  static SeriesScoringData data;
  return data;
}

// Call this before sub-competition rows are printed: a method number they do not know leaves
// dashes in place of the values.
void UseSeriesScoring(int method) {
  SeriesScoringData& scoring = SeriesScoring();
  scoring.method = static_cast<int16_t>(method);
  scoring.table = PlacePoints().placePoints;
  scoring.defaultPoints = PlacePoints().participationPoints;
}

// Joins the sub-competition entries into lines. If the table gives 15 points for placing 3, method
// 1548 writes the second one as " 2:  15 (3);".
int PrintSubCompetitionRows(int target, int i) {
  int n = Event().series.subCompetitionCount;
  std::span<SeriesEntry> entries = Event().series.Of(i);
  if (n < 1 || entries.empty()) return 0;
  const SeriesScoringData& scoring = SeriesScoring();
  int rows = 0;
  std::string line;
  auto flush = [&](bool last) {
    // Nothing is written for an empty line, so the final call adds none when the last entry has
    // just filled one. Lines put out because they are full lose their closing semicolon; the final
    // one keeps it.
    if (line.empty()) return;
    if (!last) line.pop_back();
    OutputListText(target, line);
    ++rows;
    line.clear();
  };
  // Both limits are needed, as a competitor may have fewer entries than there are
  // sub-competitions.
  for (int k = 0; k < n && k < static_cast<int>(entries.size()); ++k) {
    const SeriesEntry& e = entries[static_cast<size_t>(k)];
    std::string value;
    bool applies = true;
    if (e.result >= 1) {
      if (scoring.method == 1547) {
        value = TimeText(e.result, Clock().defaultPrecision);
      } else if (scoring.method == 1548) {
        applies = e.placing >= 1;
        value = Format(" %d", SeriesPlacePoints(e.placing, scoring.table, scoring.defaultPoints));
      } else if (scoring.method == 1549) {
        // Outside placings 1 to 30 the value is dropped and the entry shows dashes with the
        // placing.
        applies = e.placing >= 1 && e.placing <= 30;
        value = Format(" %d", McPlacementPoints(e.placing));
      } else {
        applies = false;
      }
    }
    std::string entry = e.result < 1 ? Format(" %d: - (-);", k + 1)
                        : applies    ? Format(" %d: %s (%d);", k + 1, value.c_str(), e.placing)
                                     : Format(" %d:  -- (%d);", k + 1, e.placing);
    line += entry;
    if (line.size() > 72) flush(false);
  }
  flush(true);
  OutputListText(target, "");
  return rows;
}

// Writes each team's time after the leg to the same position in `values`, with 0 for a team that
// has not got that far. Returns all teams gone through, those with 0 included.
int CollectLegTimes(std::span<const uint16_t> order, int legs, int leg, std::span<int32_t> values) {
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  int teams = 0;
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder && p < values.size(); ++p) {
    // Cleared for each team, since a shorter team would otherwise show members of the one before
    // it.
    std::fill(members.begin(), members.end(), -1);
    int running = CheckRelayTeam(order[p], members, static_cast<int>(members.size()) - 1);
    // A team counts when enough legs are in, or when it has some and a member on this leg. For leg
    // 3, two legs with a third member still give a sum; without that member the value is 0.
    values[p] = running >= leg || (running > 0 && members[static_cast<size_t>(leg)] >= 0)
                    ? SumTeamResults(members, leg) : 0;
    ++teams;
  }
  return teams;
}

namespace {

// The teams of a leg list ranked by their time after the leg; `first` is the first team
// with a time. False when no team has one.
struct RankedLegTeams {
  // The three arrays run in parallel, one entry per team, and the rows rely on the same index in
  // each.
  std::vector<int16_t> indexes;
  std::vector<int32_t> values;
  std::vector<uint16_t> ranks;
  int first = 0;
};

// Fills `out` from the order list; the list must hold team records, as each entry is checked as a
// relay team.
bool RankLegTeams(int cls, std::span<const uint16_t> order, int leg, RankedLegTeams* out) {
  if (leg < 1 || order.empty() || order[0] == kEndOfOrder) return false;
  // The first team's leg count stands for the whole class.
  int legs = GetTeamLegCount(cls, order[0]);
  out->values.assign(order.size(), 0);
  int teams = CollectLegTimes(order, legs, leg, out->values);
  if (teams == 0) return false;
  out->indexes.resize(static_cast<size_t>(teams));
  // The index is narrowed to a signed 16-bit value, so it must not exceed 32767.
  for (int t = 0; t < teams; ++t) out->indexes[static_cast<size_t>(t)] = static_cast<int16_t>(order[static_cast<size_t>(t)]);
  out->ranks.resize(static_cast<size_t>(teams));
  RankByValue(out->indexes.data(), teams, out->values.data(), out->ranks.data());
  // The skip expects teams without a time at the front after the ranking, so that one start
  // position leaves them all out.
  out->first = 0;
  while (out->first < teams && out->values[static_cast<size_t>(out->first)] < 1) ++out->first;
  return out->first < teams;
}

std::string LegHeading(int cls, int leg) {
  // The precision stops the read after six characters, so a code that fills six needs no
  // terminating zero.
  return Format("%s %d  %.6s", GetHeaderText("Osuus", "Osuus"), leg, ClassAt(cls).code.data());
}

int OutputLegRows(int target, int cls, const RankedLegTeams& ranked, int leg) {
  PrintStateData& ps = PrintState();
  // On paper, EndPrintPage says how many lines to hold back at the foot. With 60 page lines and 4
  // held back, a new page starts once the line number passes 54.
  int advert = target == -1 ? EndPrintPage(1) : 0;
  int rows = 0;
  for (size_t t = static_cast<size_t>(ranked.first); t < ranked.indexes.size(); ++t) {
    if (target == -1 && ps.printLineNo > ps.pageLines - advert - 2) PrintResultListHeader(-1, 33);
    ListLine line;
    FormatLegResultRow(cls, &line, ranked.indexes[t], ranked.values[t], ranked.ranks[t], leg);
    OutputListLine(target, line);
    ++rows;
  }
  return rows;
}

}  // namespace

int PrintLegResults(int cls, std::span<const uint16_t> order, int leg) {
  RankedLegTeams ranked;
  // Ranking comes before the heading, so a leg without times prints no heading at all.
  if (!RankLegTeams(cls, order, leg, &ranked)) return 0;
  if (PrintClassHeading(-1, 33, cls, LegHeading(cls, leg), 10)) return 0;
  return OutputLegRows(-1, cls, ranked, leg);
}

// Returns the rows written, 0 when no team has a time and the file was aborted, or -1 when the
// page could not be started or closed properly.
int WriteLegResultsHtml(int file, int cls, std::span<const uint16_t> order, int leg) {
  RankedLegTeams ranked;
  if (!RankLegTeams(cls, order, leg, &ranked)) {
    AbortOutputFile(file);
    return 0;
  }
  // In frame mode the page start commits the frame set and goes on in the "_o" page; the
  // rows go to the "_t" page.
  int output = WriteHtmlPageStart(33, file, "", "Tulostus");
  if (output == -1) return -1;
  output = ContinueInTablesFrame(output, "Tulostus");
  if (output == -1) return -1;
  WriteOutputLine(output, "<PRE>\r\n");
  // Text mode spans just the heading and rows; it is off again before the closing tag is written.
  SetOutputPageText(output, true);
  PrintClassHeading(output, 33, cls, LegHeading(cls, leg), 10);
  int rows = OutputLegRows(output, cls, ranked, leg);
  SetOutputPageText(output, false);
  WriteOutputLine(output, "</PRE>\r\n");
  WriteHtmlFooter(output, "Tulostus");
  // The row count is given only when the file closed without an error, so a positive result means
  // the page was finished.
  return CloseOutputFileReported(output) ? rows : -1;
}

}  // namespace tikora
