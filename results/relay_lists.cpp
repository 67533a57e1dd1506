/*
 * Prints lists whose row groups draw on more than one competitor record: relay teams with their
 * legs, teams with their members, one status group of a result list, and a class ranked over the
 * interval between two splits. The first three follow an order of competitor indexes handed in by
 * the caller, while the interval list scans the event itself and ranks what it finds. Target -1 is
 * the paged print layer, so only there is the line number checked, and a new class heading
 * started, before a group that would not fit. A nonzero return from PrintClassHeading ends the
 * walk.
 */
#include "results/relay_lists.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "results/comments.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/result_list_rows.h"
#include "results/result_rows.h"
#include "results/situation/split_situation.h"
#include "results/start_lists.h"

namespace tikora {

namespace {

bool IsTeamClass(int cls) { return ClassKindOf(ClassAt(cls)) == kKindTeamResult; }
int PairSize(int cls) { return ClassAt(cls).flags[1] & kClassPairSprintMask; }

// With ownClubRows set, member rows take row kind 12 in place of the 10 of the relay start list or
// the 11 of the team list.
int MemberKind(int otherwise) { return ListSettings().ownClubRows ? 12 : otherwise; }

// The split-time list of an interval: the ranked competitors in rank order, as one class
// block.
int PrintSplitTimeList(int target, int cls, const std::vector<int>& competitors, float toKm, const std::string& title,
                       const std::vector<int32_t>& times, const std::vector<uint16_t>& ranks) {
  // Holds positions in the parallel arrays, not competitor indexes, so that one sort keeps
  // competitor, time and rank together. Rank 0 means unplaced and is left out.
  std::vector<size_t> ranked;
  for (size_t k = 0; k < competitors.size(); ++k)
    if (ranks[k] >= 1) ranked.push_back(k);
  // The stable sort leaves competitors who share a rank in the order they came in.
  std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
  std::vector<int> order;
  std::vector<int32_t> values;
  std::vector<uint16_t> placings;
  for (size_t k : ranked) {
    order.push_back(competitors[k]);
    values.push_back(times[k]);
    placings.push_back(ranks[k]);
  }
  if (order.empty()) {
    // The heading stands even when nobody has the interval.
    order.push_back(-1);
    values.push_back(0);
    placings.push_back(0);
  }
  return PrintIntervalClassBlock(target, cls, order, toKm, title, values, placings);
}

}  // namespace

int PrintRelayList(int target, int cls, std::span<const uint16_t> order) {
  int legs = ClassAt(cls).legs;
  int out = 0, missing = 0;
  if (legs < 1 || CountClassCompetitors(cls, &out, &missing) == 0) return 0;
  std::string relay = std::string(GetHeaderText("VIESTI", "Viesti")).substr(0, 31);
  // The heading reserves room for the legs plus four lines; if it is refused, no team is walked.
  if (PrintClassHeading(target, 2, cls, relay, legs + 4)) return 0;
  return PrintRelayTeamRows(target, cls, order);
}

int PrintRelayTeamRows(int target, int cls, std::span<const uint16_t> order) {
  int legs = ClassAt(cls).legs;
  // In a pair sprint the same few skiers repeat over the legs, so a team has pair size + 1 member
  // rows: pair size 1 gives 2 rows, however many legs are run.
  int members = PairSize(cls) ? PairSize(cls) + 1 : legs;
  // Slot 0 is for the team record and slot m for leg m, hence the extra room beyond the longest
  // leg count.
  std::vector<int16_t> team(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  PrintStateData& ps = PrintState();
  int walked = 0;
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder; ++p) {
    // The order may hold leg runners too; only a leg 0 record starts a team, so no team is
    // repeated for its runners.
    if (CompetitorAt(order[p]).leg != 0) continue;
    OutputListText(target, "");
    // Counted before the check, so the return value includes teams that are logged or left out
    // below.
    ++walked;
    std::fill(team.begin(), team.end(), -1);
    // The slots were reset to -1 just before, so a runner of the previous team cannot show up in a
    // slot this team leaves empty.
    int check = CheckRelayTeam(order[p], team, static_cast<int>(team.size()) - 1);
    if (check < 1 || team[0] < 0) {
      // One faulty team must not end the list of the others.
      AppendLog("Viestilista", Format("joukkue %d: tarkistus %d", CompetitorAt(order[p]).bib, check).c_str());
      continue;
    }
    const Competitor& record = CompetitorAt(team[0]);
    if ((ps.printOptions & kPrintLeaveOutNonStarters) && (record.flags & (kFlagDidNotStart | kFlagDoctorsNote)))
      continue;
    if (target == -1 && ps.printLineNo > ps.pageLines - (members + 4))
      if (PrintClassHeading(target, 2, cls, GetHeaderText("JATKUU", "Jatkuu"), members + 4)) break;
    PrintStartListRow(target, 2, team[0], GetStartTime(team[0]), record.bib);
    for (int m = 1; m <= members && m < static_cast<int>(team.size()); ++m)
      if (team[static_cast<size_t>(m)] >= 0)
        PrintStartListRow(target, MemberKind(10), team[static_cast<size_t>(m)], GetStartTime(team[static_cast<size_t>(m)]),
                          CompetitorAt(team[static_cast<size_t>(m)]).bib);
  }
  return walked;
}

int PrintTeamList(int target, int cls, std::span<const uint16_t> order) {
  if (PrintClassHeading(target, 2, cls, GetHeaderText("Joukkue", "Joukkue"), 5)) return 0;
  PrintStateData& ps = PrintState();
  int rows = 0;
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1);
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder; ++p) {
    int listed = order[p];
    int n = CollectTeamMembers(listed, members);
    if (n < 1) continue;
    // CollectTeamMembers fills only the first n slots of a buffer sized for the whole event, so
    // only those are sorted, by bib.
    std::sort(members.begin(), members.begin() + n, [](uint16_t a, uint16_t b) { return CompareBib(a, b) < 0; });
    if (target == -1 && ps.printLineNo > ps.pageLines - 6)
      if (PrintClassHeading(target, 2, cls, GetHeaderText("Joukkue", "Joukkue"), 4)) break;
    OutputListText(target, "");
    PrintStartListRow(target, 2, listed, GetStartTime(listed), CompetitorAt(listed).bib);
    ++rows;
    int others = 0;
    for (int k = 0; k < n; ++k) {
      int m = members[static_cast<size_t>(k)];
      // The listed competitor already has the team's first row. A listed competitor with three
      // others gives four counted rows and a closing line that says 3; blank and closing lines are
      // not counted.
      if (m == listed) continue;
      PrintStartListRow(target, MemberKind(11), m, GetStartTime(m), CompetitorAt(m).bib);
      ++rows;
      ++others;
    }
    OutputListText(target, Format("  Joukkueessa %d j\xe4sent\xe4", others));
  }
  return rows;
}

int PrintStatusGroupRows(int target, int cls, char statusLetter, std::span<const uint16_t> order, int count,
                         int mode, const LegTable* legTable, int membersPerTeam) {
  // A letter that yields no flag gives 0, and the filter below then lets every listed competitor
  // through.
  uint32_t required = StatusLetterFlag(statusLetter);
  ListSettingsData& s = ListSettings();
  int legs = ClassAt(cls).legs;
  bool team = IsTeamClass(cls);
  PrintStateData& ps = PrintState();
  int p = 0;
  for (; p < count; ++p) {
    int i = GetListedCompetitor(order, p, count);
    if (i < 0) break;
    const Competitor& c = CompetitorAt(i);
    if (required && !(c.flags & required)) continue;
    // An individual class gets one compact line of at most 80 characters, with no time, placing or
    // detail rows, and skips the page check below.
    if (legs < 1 && !team) {
      ListLine line;
      line.Blank();
      line.Put(0, "  - ");
      line.Put(4, Format("%3d.", c.bib));
      line.Put(10, FieldText(c.licence));
      line.Put(20, std::string_view(c.name.data(), 32));
      line.Put(45, std::string_view(c.club.data(), 36));
      std::string text = line.Text().substr(0, 80);
      OutputListText(target, text);
      OutputCompetitorComments(target, i);
      continue;
    }
    int extra = team ? membersPerTeam : legs;
    if (target == -1 && ps.printLineNo + extra > ps.pageLines - 4)
      if (PrintClassHeading(target, s.resultRowModel, cls, GetHeaderText("VIESTI", "Viesti"), count + 4)) return -1;
    PrintResultListRow(target, s.resultRowModel, i, c.totalTime, c.rank);
    OutputCompetitorComments(target, i);
    // The detail rows look up column p of the leg table, so the table must have been built from
    // this same order. Without a table only the main row and its comments are printed.
    if (mode == kDetailTeamMembers && team) {
      if (legTable) PrintTeamMemberRows(target, cls, *legTable, membersPerTeam, p, i);
    } else if (mode == kDetailRelay && PairSize(cls)) {
      if (legTable) FormatRelayRow(target, *legTable, legs, p, PairSize(cls), s.rowLength);
    } else if (mode == kDetailRelay && legTable) {
      PrintLegRowsWithPlacings(target, *legTable, legs, p);
      OutputListText(target, "");
    }
  }
  return p;
}

int PrintIntervalResults(int target, int cls, float fromKm, float toKm) {
  std::vector<int> competitors;
  std::vector<int32_t> times;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    // A split counts as found only when its value is at least 1; a stored 0 is treated as missing.
    auto split = [&](float km, TimeValue* value) {
      uint32_t v = 0;
      bool found = GetCompetitorPointValue(c, km, 'V', &v) >= 0 && v >= 1;
      *value = found ? static_cast<TimeValue>(v) : 0;
      return found;
    };
    TimeValue start = GetStartTime(i), end = 0;
    bool haveStart = true, haveEnd;
    // Below 0.25 km the interval begins at the competitor's own start time, and no split is looked
    // up.
    if (fromKm >= 0.25f) haveStart = split(fromKm, &start);
    if (toKm == kFinishKey) {
      end = GetFinishTime(i);
      haveEnd = end >= 1;
    } else {
      haveEnd = split(toKm, &end);
    }
    competitors.push_back(i);
    // A missing end of the interval gives no interval at all.
    times.push_back(haveStart && haveEnd ? end - start : 0);
  }
  // RankByValue takes 16-bit indexes, so competitor indexes have to fit in int16_t.
  std::vector<int16_t> indexes(competitors.begin(), competitors.end());
  // Ranking works on a copy, because times is printed later and must stay in the order of
  // competitors.
  std::vector<int32_t> values = times;
  std::vector<uint16_t> ranks(competitors.size());
  if (!competitors.empty()) RankByValue(indexes.data(), static_cast<int>(indexes.size()), values.data(), ranks.data());
  // RankByValue sorts its arrays; bring the ranks back to the competitors' order.
  std::vector<uint16_t> rankOf(competitors.size());
  // With competitors 5, 9, 12 and sorted indexes 9, 5, 12 ranked 1, 2, 3, rankOf becomes 2, 1, 3.
  for (size_t k = 0; k < indexes.size(); ++k) {
    size_t at = static_cast<size_t>(std::find(competitors.begin(), competitors.end(), indexes[k]) - competitors.begin());
    rankOf[at] = ranks[k];
  }
  std::string title = toKm == kFinishKey ? Format("  V\xe4li %.1f - %s", fromKm, "Maali")
                                         : Format("  V\xe4li %.1f - %.1f %s", fromKm, toKm, "km");
  return PrintSplitTimeList(target, cls, competitors, toKm, title, times, rankOf);
}

}  // namespace tikora
