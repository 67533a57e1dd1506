/*
 * Turns random numbers into start orders: competitors get keys from one shared generator, the keys
 * are sorted into a DrawnOrder, and clubs may be pulled apart before bibs and starts are assigned.
 * The generator must be seeded before the draw, and the order in which competitors are visited
 * decides who gets which number, so the same seed and table repeat a draw. Individual classes go
 * through AssignBibsAndStarts, while relay classes have their team and leg records written here. A
 * class is marked drawn and recounted only once its assignment has succeeded.
 */
#include "starts/class_draw.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "platform/clock.h"
#include "registration/aux_classes.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "starts/start_order_assign.h"

namespace tikora {

namespace {

// Draw key first; equal keys by start lane, then draw group and bib, then index, as the
// start order sorts.
void SortByKeys(DrawnOrder& order) {
  // Positions are sorted rather than the order itself, so that list and keys can be rebuilt
  // together and stay parallel.
  std::vector<size_t> at(order.list.size());
  for (size_t i = 0; i < at.size(); ++i) at[i] = i;
  auto rank = [&](size_t i) {
    const uint16_t index = order.list[i];
    const Competitor& c = CompetitorAt(index);
    // The index breaks the last ties, so std::sort, which is not stable, still gives one fixed
    // order.
    return std::make_tuple(order.keys[i], StartTrack(c), DrawGroup(c), c.bib, index);
  };
  std::sort(at.begin(), at.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
  DrawnOrder sorted;
  for (size_t i : at) {
    sorted.list.push_back(order.list[i]);
    sorted.keys.push_back(order.keys[i]);
  }
  order = std::move(sorted);
}

void AddDrawn(DrawnOrder& order, int index, bool withGroup) {
  // r is 0 to 9998, so group 2 with r 345 gets key 20345, below the keys of group 3. One random
  // number is used per call, with or without the group.
  const int r = NextDrawRandom() % kDrawKeyRange;
  order.list.push_back(static_cast<uint16_t>(index));
  order.keys.push_back(withGroup ? DrawGroup(CompetitorAt(index)) * kDrawGroupWeight + r : r);
}

// Compares up to the first zero byte; what stands behind it does not count. Two empty clubs are
// equal and so count as the same club.
bool SameClub(const Competitor& a, const Competitor& b) {
  for (size_t i = 0; i < a.club.size(); ++i) {
    if (a.club[i] != b.club[i]) return false;
    if (a.club[i] == 0) break;
  }
  return true;
}

// Works in place on positions 0 to n - 1 of the list. Swaps stay within one draw group, so each
// group keeps the positions the sort gave it.
struct Separator {
  std::span<uint16_t> list;
  int n;

  const Competitor& At(int p) const { return CompetitorAt(list[static_cast<size_t>(p)]); }
  bool Clash(int p, int q) const {
    return DrawGroup(At(p)) == DrawGroup(At(q)) && SameClub(At(p), At(q));
  }
  bool Partner(int k, int p) const {
    return k != p && DrawGroup(At(k)) == DrawGroup(At(p)) && !SameClub(At(k), At(p));
  }
  void Swap(int a, int b) { std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]); }
  // Swaps first and then looks at k's neighbours, because p itself may be one of them. A clash
  // there undoes the swap. Position p is not tested here.
  bool TryAt(int k, int p) {
    if (!Partner(k, p)) return false;
    Swap(k, p);
    if ((k > 0 && Clash(k, k - 1)) || (k < n - 1 && Clash(k, k + 1))) {
      Swap(k, p);
      return false;
    }
    return true;
  }
  // Takes the first position that fits, counted from the front or from the back. A failed search
  // leaves the list as it was.
  bool Search(int p, bool forwards) {
    if (forwards) {
      for (int k = 0; k < n; ++k)
        if (TryAt(k, p)) return true;
    } else {
      for (int k = n - 1; k >= 0; --k)
        if (TryAt(k, p)) return true;
    }
    return false;
  }
  void Move(int p, bool forwardsFirst) {
    if (!Search(p, forwardsFirst)) Search(p, !forwardsFirst);
  }
  // Returns the clashes met, whether or not a swap solved them. Pairs are read from the list as it
  // stands at that step, with earlier swaps included.
  int Pass(bool forward) {
    int clashes = 0;
    if (forward) {
      for (int i = 0; i + 1 < n; ++i)
        if (Clash(i, i + 1)) {
          ++clashes;
          Move(i, true);
        }
    } else {
      for (int i = n - 2; i >= 1; --i)
        if (Clash(i, i + 1)) {
          ++clashes;
          Move(i, false);
        }
    }
    return clashes;
  }
};

}  // namespace

DrawRandomState& DrawRandom() {
  static DrawRandomState state;
  return state;
}

void SeedDrawRandom(uint32_t seed) { DrawRandom().state = seed; }

int NextDrawRandom() {
  // Unsigned wrapping does the modulo 2^32. From state 1 the new state is 2745024 and the result
  // 41.
  uint32_t& x = DrawRandom().state;
  x = x * 214013u + 2531011u;
  return static_cast<int>((x >> 16) & 0x7FFF);
}

uint32_t DrawSeedAtOpening() {
  if (const char* text = std::getenv("TIKORA_DRAW_SEED")) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so it is cleared first.
    errno = 0;
    const long long seed = std::strtoll(text, &end, 10);
    while (end != text && *end == ' ') ++end;
    // Trailing blanks are accepted; a text without digits, with anything else behind them or out
    // of range falls back to the clock. The cast keeps the low 32 bits, so -1 seeds 4294967295.
    if (end != text && *end == 0 && errno == 0) return static_cast<uint32_t>(seed);
  }
  return static_cast<uint32_t>(CurrentTime());
}

int64_t CurrentTime() {
  const platform::LocalTime t = platform::NowLocal();
  std::tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  // -1 lets mktime work out whether daylight saving time applies.
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

DrawnOrder DrawRandomKeys(int cls) {
  const int classes[] = {cls};
  return DrawRandomKeysOfClasses(classes);
}

DrawnOrder DrawRandomKeysOfClasses(std::span<const int> classes) {
  DrawnOrder order;
  // Random numbers are handed out class by class, so the same classes in another order draw
  // differently from the same seed.
  for (int cls : classes)
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) AddDrawn(order, i, true);
  SortByKeys(order);
  return order;
}

// Ends at the first pass that meets no clash. The last pass may have solved what it counted, so a
// result above 0 does not prove that clashes remain.
int SeparateClubs(int count, std::span<uint16_t> list) {
  Separator s{list, std::min<int>(count, static_cast<int>(list.size()))};
  if (s.Pass(true) == 0) return 0;
  if (s.Pass(false) == 0) return 0;
  if (s.Pass(true) == 0) return 0;
  return s.Pass(false);
}

int DrawRelayTeams(int cls, bool sameBibs, const OperatorNotice& notice) {
  ClassRecord& k = ClassAt(cls);
  const int legs = k.legs;
  // Indexed by leg number; a negative entry means there is no record for that leg.
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, 1)) + 2, -1);
  // The teams take the bibs from the first number on, one each, whatever the order drawn:
  // a bib among them whose legs' bibs would not fit refuses the draw before anything of
  // the class changes (a team left as it was would clash with the bibs given the others).
  if (!sameBibs) {
    std::vector<int> teams;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls && CompetitorAt(i).leg == 0 && CheckRelayTeam(i, members, legs) >= 1)
        teams.push_back(i);
    const int count = static_cast<int>(teams.size());
    // With first number 101 and three teams, bibs 101, 102 and 103 are tested.
    for (int bib = k.firstNumber; bib < k.firstNumber + count; ++bib) {
      if (LegBibsFit(cls, bib)) continue;
      if (notice) notice({LegBibsDoNotFitText(cls, bib) + "\nArvontaa ei tehty.", "Arvonta"});
      return -1;
    }
    // A team that shares its team number with another is told apart from it by the bibs
    // both wear now; once the draw has renumbered them only a number of its own would.
    GiveNumberedTeamsOwnNumbers(teams);
  }
  // Drawn only after the bibs have passed, so a refused draw uses up no random numbers.
  DrawnOrder order = DrawRandomKeys(cls);
  // All teams start together, so the first start is also the latest. DrawClass reads it back from
  // the record.
  k.latestStart = k.firstStart;
  int bib = k.firstNumber;
  for (uint16_t team : order.list) {
    // Leg records of the class are reached through their team.
    if (CompetitorAt(team).leg != 0) continue;
    // A team that fails the check is skipped without using up a bib, just as it was not counted
    // above.
    if (CheckRelayTeam(team, members, legs) < 1) continue;
    Competitor& t = CompetitorAt(team);
    t.startTime = k.firstStart;
    t.flags &= ~kFlagThousandths;
    t.totalTime = 0;
    t.finishTime = 0;
    if (!sameBibs) {
      t.bib = static_cast<int16_t>(bib);
      RenumberTeamLegs(legs, members, bib);
    }
    for (int leg = 1; leg <= legs; ++leg) {
      const int index = members[static_cast<size_t>(leg)];
      if (index < 0) continue;
      Competitor& c = CompetitorAt(index);
      // Only leg 1 starts with the class; later legs get 0 until they have a start.
      c.startTime = leg == 1 ? k.firstStart : 0;
      c.flags &= ~(kFlagThousandths | kFlagOwnStartTime);
      c.totalTime = 0;
      c.finishTime = 0;
    }
    // No record keeps a place from the results the draw cleared.
    for (int leg = 0; leg <= legs; ++leg)
      if (members[static_cast<size_t>(leg)] >= 0) RecomputeCompetitor(members[static_cast<size_t>(leg)]);
    ++bib;
  }
  return 0;
}

int InterleaveDrawGroups(int cls, std::vector<uint16_t>* list, int groupA, int groupB) {
  list->assign(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = CollectClassOrder(cls, *list, kPlaceNone, kOrderStart);
  list->resize(static_cast<size_t>(count));
  std::vector<int> a, b;
  for (int p = 0; p < count; ++p) {
    const int group = DrawGroup(CompetitorAt((*list)[static_cast<size_t>(p)]));
    if (group == groupA) a.push_back(p);
    if (group == groupB) b.push_back(p);
  }
  // With positions 0 to 5 holding A A A A B B, 3 swaps with 5 and then 1 with 4, giving A B A B A
  // A. It ends when either group runs out.
  for (int ia = static_cast<int>(a.size()) - 1, ib = static_cast<int>(b.size()) - 1; ia >= 0 && ib >= 0;
       ia -= 2, --ib)
    std::swap((*list)[static_cast<size_t>(a[static_cast<size_t>(ia)])], (*list)[static_cast<size_t>(b[static_cast<size_t>(ib)])]);
  return count;
}

int RedrawDrawGroup(int cls, std::vector<uint16_t>* list, int group) {
  const bool auxiliary = ClassKindOf(ClassAt(cls)) == kKindAuxiliary;
  DrawnOrder order;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    const bool member = auxiliary ? IsAuxClassMember(cls, i) != 0 : c.classIndex == cls;
    // The competitors drawn here share one group, so the key can do without it.
    if (member && DrawGroup(c) == group) AddDrawn(order, i, false);
  }
  SortByKeys(order);
  *list = order.list;
  return order.Count();
}

int32_t DrawClass(int cls, const DrawOptions& options, const OperatorNotice& notice) {
  ClassRecord& k = ClassAt(cls);
  int32_t latest = 0;
  if (k.legs > 0) {
    if (DrawRelayTeams(cls, options.sameBibs, notice) < 0) return -1;
    latest = ClassAt(cls).latestStart;
  } else {
    DrawnOrder order = DrawRandomKeys(cls);
    // Only the list is rearranged: from here on order.keys no longer matches it position by
    // position, and just the list is passed on.
    if (options.separateClubs) SeparateClubs(order.Count(), order.list);
    latest = AssignBibsAndStarts(cls, order.list, options.keepResult, options.sameBibs, options.resetPenalty,
                                 order.Count(), notice);
    if (latest < 0) return -1;
    ClassAt(cls).latestStart = latest;
  }
  ClassAt(cls).flags[0] |= kClassDrawn;
  RecountClass(cls);
  return latest;
}

int DrawClassesTogether(std::span<const int> classes, int firstBib, int32_t firstStart, int parallel,
                        int interval, const OperatorNotice& notice) {
  // The draw group leads the key across all the classes, so group 0 of each class comes before
  // group 1 of any. Clubs are not pulled apart here.
  DrawnOrder order = DrawRandomKeysOfClasses(classes);
  if (AssignBibsAndStartsFrom(order.Count(), order.list, firstBib, firstStart, parallel, interval, notice) < 0)
    return -1;
  for (int cls : classes) {
    ClassAt(cls).flags[0] |= kClassDrawn;
    RecountClass(cls);
  }
  return 0;
}

// Group 0, code H21, bib 45 and mode 3 give "1 H21;  45 ; name; club; time".
std::string FormatDrawListRow(int competitor, int mode, bool lane, bool classCode) {
  const Competitor& c = CompetitorAt(competitor);
  char number[16];
  // Lanes and groups are stored from 0 and shown from 1.
  snprintf(number, sizeof number, "%d ", (lane ? StartTrack(c) : DrawGroup(c)) + 1);
  std::string row = number;
  if (classCode || mode == 3) row += TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "; ";
  snprintf(number, sizeof number, "%3d ", c.bib);
  row += number;
  row += "; " + TrimmedField(c.name.data(), 32) + "; " + TrimmedField(c.club.data(), 36);
  if (mode != 0) {
    char time[kTimeTextSize];
    FormatTime(time, GetStartTime(competitor), kPrecisionSeconds);
    std::string text = time;
    // A time of blanks only becomes an empty field: the search then returns npos and erase clears
    // the whole text.
    text.erase(0, text.find_first_not_of(' '));
    row += "; " + text;
  }
  return row;
}

}  // namespace tikora
