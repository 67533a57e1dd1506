#include "starts/start_order_assign.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

struct Plan {
  int firstBib = 0;
  int32_t firstStart = 0;
  int parallel = 0;
  int interval = 0;
};

enum class Walk { Class, List, Ranking };

constexpr uint32_t kClearedStatus = kFlagOutOfResults | kFlagDisqualified | kFlagDidNotStart |
                                    kFlagDidNotFinish | kFlagDoctorsNote | kFlagChecked | kFlagLapped |
                                    kFlagStatusCsp;

int NextFreeBib(int bib) {
  while (LoadMissingBibs(bib, false) < 0) ++bib;
  return bib;
}

// A whole relay team gets its legs renumbered and restarted with the team.
void RestartTeamLegs(int team, int legs, bool renumber) {
  if (legs < 1) return;
  std::vector<int16_t> members(static_cast<size_t>(legs) + 2, -1);
  if (CheckRelayTeam(team, members, legs) < 1) return;
  const Competitor& t = CompetitorAt(team);
  if (renumber) RenumberTeamLegs(legs, members, t.bib);
  for (int k = 1; k <= legs; ++k) {
    const int index = members[static_cast<size_t>(k)];
    if (index < 0) continue;
    Competitor& c = CompetitorAt(index);
    c.flags &= ~kFlagThousandths;
    c.startTime = k == 1 ? CompetitorAt(team).startTime : 0;
    c.totalTime = 0;
    c.finishTime = 0;
  }
}

bool AllListed(std::span<const uint16_t> list, int count) {
  for (int p = 0; p < count; ++p)
    if (GetListedCompetitor(list, p, count) < 0) return false;
  return true;
}

// A result kept in the penalty goes to every workstation as a penalty, which none takes
// beyond a day: a longer one (a result from a start not given, carried through draws) is
// not kept but told, or this workstation alone would hold a different combined result.
// `notKept` gathers those competitors.
void AssignOne(int index, int counter, const Plan& plan, Walk walk, bool keepResult, bool keepBibs,
               int resetPenalty, int classLegs, std::vector<int>* notKept) {
  Competitor& c = CompetitorAt(index);
  const int32_t oldResult = c.totalTime;
  if (!keepBibs) c.bib = static_cast<int16_t>(counter);
  const int32_t start = CalcStartTime(counter, plan.firstBib, plan.firstStart, plan.parallel, plan.interval);
  if (walk == Walk::Ranking) {
    SetStartTime(index, start, false, false);
    SetFinishTime(index, 0, false);
  } else {
    c.flags &= ~kFlagThousandths;
    c.startTime = start;
  }
  Competitor& r = CompetitorAt(index);
  // A result too long to keep leaves the penalty as the draw leaves it without keeping.
  const bool kept = keepResult && walk != Walk::List && DurationWithinDay(oldResult);
  if (keepResult && !kept && notKept) notKept->push_back(index);
  if (walk == Walk::List)
    r.penalty = 0;
  else if (kept)
    r.penalty = oldResult;
  else if (resetPenalty == 1)
    r.penalty = 0;
  r.totalTime = 0;
  r.finishTime = 0;
  if (walk != Walk::Ranking) {
    r.flags &= ~kClearedStatus;
    r.rounds = 0;
    ReleasePointList(true, index);
  }
  const int legs = walk == Walk::List ? ClassAt(r.classIndex).legs : classLegs;
  RestartTeamLegs(index, legs, walk == Walk::List || !keepBibs);
  // What follows from the result goes with it: a class scored by points must not keep
  // the time points of the result just cleared (every workstation that is given the new
  // start and finish works them out afresh).
  RecomputeCompetitor(index);
}

// Every bib the walk is to give, checked before anything changes: the bib field must hold
// it, and a relay team record's legs renumbered from it must have bibs that fit. With
// `ordered` the list's order is the numbering's; else (the order is decided on the way)
// every record is checked against the lowest and highest bib handed out.
bool PlannedBibsFit(std::span<const uint16_t> list, int count, int firstBib, bool ordered,
                    const OperatorNotice& notice) {
  const std::vector<int> planned = PlannedBibs(firstBib, count);
  if (planned.empty()) return true;
  const auto [low, high] = std::minmax_element(planned.begin(), planned.end());
  for (int p = 0; p < count; ++p) {
    const int index = GetListedCompetitor(list, p, count);
    if (index < 0) continue;
    const Competitor& c = CompetitorAt(index);
    const bool team = c.leg == 0 && ClassAt(c.classIndex).legs > 0;
    const int candidates[] = {ordered ? planned[static_cast<size_t>(p)] : *low, ordered ? planned[static_cast<size_t>(p)] : *high};
    for (int bib : candidates) {
      if (team ? LegBibsFit(c.classIndex, bib) : LegBibsFit(c.classIndex, bib, 0)) continue;
      std::string text;
      if (team) {
        text = LegBibsDoNotFitText(c.classIndex, bib);
      } else {
        char line[96];
        snprintf(line, sizeof line, "Numero %d on suurempi kuin %d.", bib, INT16_MAX);
        text = line;
      }
      if (notice) notice({text + "\nArvontaa ei tehty.", "Arvonta"});
      return false;
    }
  }
  return true;
}

// The records at positions 0..count-1 of the list.
std::vector<int> ListedRecords(std::span<const uint16_t> list, int count) {
  std::vector<int> records;
  for (int p = 0; p < count; ++p) {
    const int index = GetListedCompetitor(list, p, count);
    if (index >= 0) records.push_back(index);
  }
  return records;
}

void TellResultsNotKept(const std::vector<int>& notKept, const OperatorNotice& notice) {
  if (notKept.empty() || !notice) return;
  std::string text = "Tulos yli vuorokauden, sit\xC3\xA4 ei siirretty yhteistulokseen:";
  for (int index : notKept) {
    const Competitor& c = CompetitorAt(index);
    text += "\n" + std::to_string(c.bib) + " " +
            AnsiToUtf8(std::string_view(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), static_cast<int>(c.name.size())))));
  }
  notice({text, "Arvonta"});
}

}  // namespace

int GiveNumberedTeamsOwnNumbers(std::span<const int> records) {
  int given = 0;
  for (int record : records) {
    if (OtherTeamOfSameNumber(record) < 0) continue;
    given += GiveTeamItsOwnNumber(record, OwnTeamRecords(record)) > 0;
  }
  return given;
}

std::vector<int> PlannedBibs(int firstBib, int count) {
  std::vector<int> bibs;
  int counter = firstBib;
  for (int p = 0; p < count; ++p) {
    counter = NextFreeBib(counter);
    bibs.push_back(counter);
    ++counter;
  }
  return bibs;
}

int32_t AssignBibsAndStarts(int cls, std::span<const uint16_t> list, bool keepResult, bool keepBibs,
                            int resetPenalty, int count, const OperatorNotice& notice) {
  // A fault found half way would leave the class partly renumbered.
  if (!AllListed(list, count)) {
    if (notice) notice({"Joukkuetiedoissa virhe", "Soita Kalmolle"});
    return -1;
  }
  ClassRecord& k = ClassAt(cls);
  if (!keepBibs && !PlannedBibsFit(list, count, k.firstNumber, true, notice)) return -1;
  // Every team to be numbered is told apart while the bibs are those it wears.
  if (!keepBibs && k.legs > 0) GiveNumberedTeamsOwnNumbers(ListedRecords(list, count));
  if (k.parallel < 1) k.parallel = static_cast<int16_t>(std::min(count + 1, 32767));
  const Plan plan{k.firstNumber, k.firstStart, k.parallel, k.interval};
  int32_t latest = k.firstStart;
  int counter = k.firstNumber;
  std::vector<int> notKept;
  for (int p = 0; p < count; ++p) {
    counter = NextFreeBib(counter);
    const int index = GetListedCompetitor(list, p, count);
    AssignOne(index, counter, plan, Walk::Class, keepResult, keepBibs, resetPenalty, k.legs, &notKept);
    latest = std::max(latest, CompetitorAt(index).startTime);
    ++counter;
  }
  TellResultsNotKept(notKept, notice);
  return latest;
}

int AssignBibsAndStartsFrom(int count, std::span<const uint16_t> list, int firstBib, int32_t firstStart,
                            int parallel, int interval, const OperatorNotice& notice) {
  if (!AllListed(list, count)) {
    if (notice) notice({"Ohjelmassa virhe", "Soita Kalmolle"});
    return -1;
  }
  if (!PlannedBibsFit(list, count, firstBib, true, notice)) return -1;
  GiveNumberedTeamsOwnNumbers(ListedRecords(list, count));
  const Plan plan{firstBib, firstStart, parallel < 1 ? count + 1 : parallel, interval};
  int counter = firstBib;
  for (int p = 0; p < count; ++p) {
    counter = NextFreeBib(counter);
    AssignOne(GetListedCompetitor(list, p, count), counter, plan, Walk::List, false, false, 0, 0, nullptr);
    ++counter;
  }
  return 0;
}

int OrderByRankingPoints(int cls, std::span<uint16_t> list, bool keepResult, bool keepBibs,
                         int resetPenalty, bool greatestFirst, const OperatorNotice& notice) {
  int count = 0;
  while (count < static_cast<int>(list.size()) && list[static_cast<size_t>(count)] < Event().CompetitorCount())
    ++count;
  if (count < static_cast<int>(list.size()) && list[static_cast<size_t>(count)] != kEndOfOrder) {
    if (notice) notice({"Joukkuetiedoissa virhe", "Soita Kalmolle"});
    return -1;
  }
  // The order is known only after the points are turned into sort keys (the start
  // times): every bib to be given is checked against every team first.
  if (!keepBibs && !PlannedBibsFit(list, count, ClassAt(cls).firstNumber, false, notice)) return -1;
  if (!keepBibs && ClassAt(cls).legs > 0)
    GiveNumberedTeamsOwnNumbers(std::vector<int>(list.begin(), list.begin() + count));
  int withoutPoints = 0;
  for (int p = 0; p < count; ++p) {
    Competitor& c = CompetitorAt(list[static_cast<size_t>(p)]);
    int32_t key = 0;
    if (c.points <= 1.0f)
      ++withoutPoints;
    else
      key = static_cast<int32_t>(static_cast<double>(c.points) * 1000.0);
    c.flags &= ~kFlagThousandths;
    c.startTime = greatestFirst ? NoTime - key : key;
  }
  std::sort(list.begin(), list.begin() + count,
            [](uint16_t a, uint16_t b) { return CompareStartOrder(a, b) < 0; });
  const ClassRecord& k = ClassAt(cls);
  const Plan plan{k.firstNumber, k.firstStart, k.parallel, k.interval};
  int counter = k.firstNumber;
  std::vector<int> notKept;
  for (int p = 0; p < count; ++p) {
    counter = NextFreeBib(counter);
    AssignOne(list[static_cast<size_t>(p)], counter, plan, Walk::Ranking, keepResult, keepBibs, resetPenalty,
              k.legs, &notKept);
    ++counter;
  }
  TellResultsNotKept(notKept, notice);
  return withoutPoints;
}

}  // namespace tikora
