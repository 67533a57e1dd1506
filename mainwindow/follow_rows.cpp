// The class searches and row texts the follow windows share.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "mainwindow/follow_windows.h"
#include "services/settings.h"
#include "registration/aux_classes.h"
#include "results/split_values.h"

namespace tikora {

namespace {

// When trimmed, an all-blank text makes find_first_not_of return npos; the min with the size turns
// that into erasing the whole string.
std::string TimeText(TimeValue t, TimePrecision precision, bool trimmed) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  std::string s(text);
  if (trimmed) s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// The format must take exactly one int, and snprintf cuts a result of more than 31 characters.
std::string Printf(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string NameAndClub(const Competitor& c) {
  return TrimmedField(c.name.data(), 32) + ", " + TrimmedField(c.club.data(), 36);
}

// The details go to a string of their own first, so that the two separating spaces are added only
// when there is something to separate.
void AppendPenalties(const Competitor& c, std::string& text, float distance) {
  std::string details;
  FormatPenaltyDetails(c, &details, distance);
  if (!details.empty()) text += "  " + details;
}

// Both formats receive the same rank: with " %4d" and "(%3d)", rank 7 gives "    7", or "(  7)"
// for a competitor outside the competition.
std::string RankText(const Competitor& c, int rank, const char* shown, const char* outside) {
  return Printf((c.flags & kFlagOutsideCompetition) ? outside : shown, rank);
}

// A gap column: the time trimmed, "Viim." when negative.
std::string GapText(TimeValue gap, TimePrecision p) { return gap < 0 ? std::string("Viim.") : TimeText(gap, p, true); }

// A competitor's running time: clock - start + its penalty field, at least 0.
TimeValue RunningTime(int i, TimeValue clock) {
  // Before the start the difference is negative, and the row shows 0 instead: clock 900, start
  // 1000 and penalty 30 give -70, so 0.
  return std::max<TimeValue>(0, clock - GetStartTime(i) + CompetitorAt(i).penalty);
}

}  // namespace

// The static is built on the first call and the same object is returned after that. Reset assigns
// over it in place, so references to it stay valid.
FollowWindowsData& FollowWindows() {
  static FollowWindowsData data;
  return data;
}

// At least one entry is made even for no classes, since entry 0 holds the default row height. The
// two vectors get the same size so that one class index fits both, and assign discards what was
// kept before.
void AllocClassFollowStates(int maxClasses) {
  FollowWindowsData& f = FollowWindows();
  f.classStates.assign(static_cast<size_t>(std::max(maxClasses, 1)), ClassFollowState{});
  f.classFonts.assign(f.classStates.size(), platform::Font{"", 0});
}

// One pass over the competitors, without sorting. To walk a class in order, pass back the last
// value and how many with that value were already taken. With 50, 60 and 60, limit 60 and skip 1
// give the second 60; skip 2 finds nothing more and returns -1.
int FindNextByResult(TimeValue limit, int cls, int skip, TimeValue clock, TimeValue* value, int* rank) {
  int found = -1, equalSeen = 0;
  TimeValue foundValue = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (!IsRankedClassMember(cls, i)) continue;
    const Competitor& c = CompetitorAt(i);
    // A finished competitor counts with his result, an unfinished one with a time that grows with
    // the clock, so the order can change between two calls with different clocks.
    const TimeValue v = c.totalTime >= 1 ? c.totalTime
                                          : std::max<TimeValue>(0, RunningTime(i, clock) + GetPenaltyTimeTotal(c));
    if (v < limit) continue;
    // Nothing acceptable can be smaller than the limit, so the first equal value left after the
    // skipped ones is returned without looking further.
    if (v == limit) {
      if (equalSeen++ < skip) continue;
      *value = v;
      *rank = c.totalTime >= 1 ? c.rank : 0;
      return i;
    }
    // The strict comparison lets the lowest index win among equal larger values; the others are
    // reached through skip on later calls.
    if (found < 0 || v < foundValue) {
      found = i;
      foundValue = v;
    }
  }
  if (found < 0) {
    *value = 0;
    *rank = 0;
    return -1;
  }
  *value = foundValue;
  *rank = CompetitorAt(found).totalTime >= 1 ? CompetitorAt(found).rank : 0;
  return found;
}

namespace {

// Keeps `kept` sorted by value; when full, a value takes the last place only when it
// is not larger than the last.
void InsertSorted(std::span<int16_t> indexes, std::span<TimeValue> values, int& kept, int capacity, int index,
                  TimeValue value) {
  // Without this, a capacity of 0 would count as full below and read the value before the first.
  if (capacity < 1) return;
  int at = kept;
  // When full, the new value reuses the last place and the old last one drops out. Otherwise the
  // count grows and the free place at the end is used.
  if (kept == capacity) {
    if (value > values[static_cast<size_t>(kept - 1)]) return;
    at = kept - 1;
  } else {
    ++kept;
  }
  // Larger values move one place back until the gap is right. With 50, 60, 70 full and 55 coming
  // in, 60 overwrites 70 and 55 lands second. Equal values are not moved, so the earlier one stays
  // ahead.
  while (at > 0 && values[static_cast<size_t>(at - 1)] > value) {
    values[static_cast<size_t>(at)] = values[static_cast<size_t>(at - 1)];
    indexes[static_cast<size_t>(at)] = indexes[static_cast<size_t>(at - 1)];
    --at;
  }
  values[static_cast<size_t>(at)] = value;
  indexes[static_cast<size_t>(at)] = static_cast<int16_t>(index);
}

}  // namespace

// The values are kept in a local vector beside the caller's indexes, as InsertSorted needs both;
// the caller reads the results from the competitors again.
int CollectClassResultsAfter(std::span<int16_t> indexes, TimeValue time, int cls, int capacity, TimeValue* best) {
  capacity = std::min(capacity, static_cast<int>(indexes.size()));
  // A negative capacity converted to size_t would ask for an enormous vector, hence the floor of
  // 0.
  std::vector<TimeValue> values(static_cast<size_t>(std::max(capacity, 0)));
  int kept = 0;
  *best = NoTime;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || (c.flags & kFlagOutOfResults) || c.totalTime < 1) continue;
    *best = std::min(*best, c.totalTime);
    // The best result was taken above, before this test, so it covers the leader even when his
    // result is not above the given time.
    if (c.totalTime > time) InsertSorted(indexes, values, kept, capacity, i, c.totalTime);
  }
  return kept;
}

int CollectSplitTimesAfter(std::span<int16_t> indexes, std::span<TimeValue> times, TimeValue time, int cls,
                           int capacity, float distance, int32_t penaltyUnit) {
  // Both spans are written at the same places, so the shorter one limits the capacity.
  capacity = std::min({capacity, static_cast<int>(indexes.size()), static_cast<int>(times.size())});
  int kept = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    TimeValue passing = 0;
    const int misses = GetTimeAtPoint(i, distance, &passing);
    if (passing < 1) continue;
    // The passing is a time of day, so the start is taken off before the misses are added: passing
    // 5000, start 4000 and two misses of 30 give 1060.
    const TimeValue value = passing - GetStartTime(i) + penaltyUnit * misses;
    if (value > time) InsertSorted(indexes, times, kept, capacity, i, value);
  }
  return kept;
}

// A gap other than 0 marks the followed competitor's own row, with an arrow and no rank. A gap of
// 0 gives an ordinary row with the difference to the reference and the rank.
int FormatFollowLine(int competitor, std::string& text, TimeValue time, TimeValue gap, int rank, TimeValue reference,
                     float distance) {
  const Competitor& c = CompetitorAt(competitor);
  const TimePrecision p = StartupSettings().followPrecision;
  text = TimeText(time, p, false) + " ";
  if (gap != 0) {
    text += GapText(gap, p) + " <----";
  } else {
    // A reference of 0 or NoTime means there is nothing to compare with, and the difference is
    // left out.
    if (reference != 0 && reference != NoTime) text += TimeText(time - reference, p, true);
    text += rank == 0 ? std::string(" ----") : RankText(c, rank, " %4d", "(%3d)");
    text += " ";
  }
  text += Printf(" %4d ", c.bib) + NameAndClub(c);
  AppendPenalties(c, text, distance);
  return static_cast<int>(text.size());
}

int FormatClassFollowLine(int mode, int competitor, std::string& text, TimeValue time, TimeValue gap, int rank,
                          int shooting) {
  const Competitor& c = CompetitorAt(competitor);
  const TimePrecision p = StartupSettings().followPrecision;
  text = TimeText(time, p, false) + " ";
  // A negative gap becomes "Viim." in mode 15 only; in other modes it is formatted as a time.
  std::string gapText = mode == 15 ? GapText(gap, p) : TimeText(gap, p, true);
  // One space is added, not padding to a width: "Viim." becomes " Viim.".
  if (gapText.size() < 7) gapText = " " + gapText;
  text += gapText;
  text += mode == 7 ? RankText(c, rank, " %4d", "(%3d)") : std::string(" ----");
  text += " " + Printf(" %4d ", c.bib) + NameAndClub(c);
  if (shooting > 0) AppendPenalties(c, text, 0);
  return static_cast<int>(text.size());
}

int FormatCompetitorFollowLine(int competitor, std::string& text, TimeValue time, int rank, TimeValue reference,
                               float distance) {
  const Competitor& c = CompetitorAt(competitor);
  text = TimeText(time, kPrecisionSeconds, false);
  // The difference has no sign, and a missing reference shows as 0. Both times stay untrimmed, so
  // their leading blanks are kept.
  text += TimeText(reference == NoTime ? 0 : std::abs(time - reference), kPrecisionSeconds, false);
  text += rank == 0 ? std::string(" ---- ") : RankText(c, rank, " %4d ", "(%3d) ");
  text += Printf("%4d ", c.bib) + NameAndClub(c);
  // The whole-class list passes distance 0 and so gets no penalty details.
  if (distance > 0.1f) AppendPenalties(c, text, distance);
  return static_cast<int>(text.size());
}

// As in FormatFollowLine, a gap other than 0 marks the followed competitor; for the others the
// rank and the best time are looked up at the split point here.
int FormatSplitFollowLine(int competitor, std::string& text, TimeValue time, TimeValue gap, float distance) {
  const Competitor& c = CompetitorAt(competitor);
  text = TimeText(time, kPrecisionSeconds, false) + " ( ";
  if (gap != 0) {
    text += GapText(gap, kPrecisionSeconds) + " ) <---  ";
  } else {
    TimeValue best = NoTime;
    const int rank = RankAtPoint(c.classIndex, time, distance, &best);
    // With no best time the value is subtracted from itself, which shows a difference of 0.
    text += TimeText(time - (best == NoTime ? time : best), kPrecisionSeconds, true) + Printf(" ) %4d. ", rank);
  }
  text += NameAndClub(c);
  AppendPenalties(c, text, distance);
  return static_cast<int>(text.size());
}

}  // namespace tikora
