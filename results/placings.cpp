/*
 * Gathers competitor indexes into a list, writes placings into the records' rank and sorts the
 * list for display. The collectors fill the list and the shared ListSummary, then assign placings
 * if asked, and sort last because assigning placings leaves the list in an order of its own.
 * ComputeClassPlacings takes a shorter way for one competitor's class, through an index of class
 * members kept between calls. The Get functions at the end count who is ahead of a value and
 * change no record.
 */
#include "results/placings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/aux_class_members.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/bit_sets.h"
#include "platform/ini.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

// AssignPlacingsByTime turns any of these into kFlagOutOfResults, after which HasResult is false
// for the record.
constexpr uint32_t kOutOfRunningFlags = kFlagDidNotFinish | kFlagDisqualified | kFlagDidNotStart |
                                        kFlagStatusCsp | kFlagDoctorsNote;
// These bar a time from becoming the list's best time; the competitor still stays in the list.
constexpr uint32_t kNotBestFlags = kFlagLapped | kFlagStatusRal | kFlagStatusCsp;

const Competitor& C(uint16_t i) { return Event().competitorTable[i]; }

// Takes a wide value so that callers can widen times before subtracting, where a narrow difference
// could overflow.
int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int ByIndex(uint16_t a, uint16_t b) { return Sign(static_cast<long long>(a) - b); }

// Reads at most n bytes and stops at a common zero byte, so a fixed-size field that is completely
// full needs no terminator. Bytes compare as unsigned, which puts those above 127 after ASCII.
int CompareBytes(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

// The range test comes first, so a class index of -1 simply gives false.
bool ClassByPoints(int cls) {
  return cls >= 0 && cls < Event().MaxClasses() && (ClassAt(cls).flags[0] & kClassByPoints);
}

int ShootingSum(const Competitor& c) { return c.firShooting + c.secShooting; }

// The name with its last word first, single blanks between words.
std::string SurnameFirst(const Competitor& c) {
  // Takes the whole fixed-size field; zero bytes after the name count as blanks below and add no
  // words.
  std::string name(c.name.data(), c.name.size());
  std::vector<std::string> words;
  size_t i = 0;
  // Reading stops at 20 words; in a longer name the twentieth is the one moved to the front.
  while (i < name.size() && words.size() < 20) {
    while (i < name.size() && static_cast<unsigned char>(name[i]) <= ' ') ++i;
    size_t start = i;
    while (i < name.size() && static_cast<unsigned char>(name[i]) > ' ') ++i;
    if (i > start) words.push_back(name.substr(start, i - start));
  }
  if (words.size() < 2) return words.empty() ? std::string() : words[0];
  std::string out = words.back();
  // The words A, B and C come out as "C A B".
  for (size_t w = 0; w + 1 < words.size(); ++w) out += " " + words[w];
  return out;
}

OrderComparator ComparatorForCode(int orderCode) {
  switch (orderCode) {
    case kOrderPoints: return ComparePoints;
    case kOrderStart: return CompareStartOrder;
    case kOrderFinish: return CompareFinishOrder;
    case kOrderName: return CompareName;
    case kOrderClub: return CompareClub;
    case kOrderDrawGroupBib: return CompareDrawGroupBib;
    case kOrderBib: return CompareBib;
    case kOrderNameParts: return CompareNameParts;
    case kOrderLicence: return CompareLicence;
    default: return ComparePlacing;
  }
}

// A class value of 0 means that it has no precision of its own and uses the clock's default.
TimePrecision ClassPrecision(int cls) {
  uint8_t own = ClassAt(cls).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

// A class's members are its competitors; an auxiliary class's are those in its bitmap.
bool IsClassMember(int cls, int index, const Competitor& c) {
  if (cls > 0 && cls < Event().MaxClasses() && ClassKindOf(ClassAt(cls)) == kKindAuxiliary)
    return IsAuxClassMember(cls, index);
  return c.classIndex == cls;
}

// Collects the members chosen by `isMember` into the list; the side results as in
// CollectClassOrder. Returns the count.
template <typename Member>
int CollectMembers(std::span<uint16_t> list, Member isMember) {
  ListSummaryData& s = ListSummary();
  s.listOutCount = 0;
  s.listMissingCount = 0;
  s.listBestTime = NoTime;
  s.listBestPoints = 0;
  // One entry is kept for the end mark: a span of 5 takes 4 competitors. An empty span gives -1,
  // so nothing is collected and no mark is written.
  int capacity = static_cast<int>(list.size()) - 1;
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount() && count < capacity; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (!isMember(i, c)) continue;
    list[static_cast<size_t>(count++)] = static_cast<uint16_t>(i);
    // A member out of results is counted as out only, never as missing, and its time cannot become
    // the best.
    if (c.flags & kFlagOutOfResults) {
      ++s.listOutCount;
    } else if (c.totalTime >= 1) {
      if (c.totalTime < s.listBestTime && !(c.flags & kNotBestFlags)) s.listBestTime = c.totalTime;
    } else {
      ++s.listMissingCount;
    }
    if (c.points > s.listBestPoints) s.listBestPoints = c.points;
  }
  if (capacity >= 0) list[static_cast<size_t>(count)] = kEndOfOrder;
  return count;
}

// The competitors of each class in table order, so that a finish places its class
// without a walk of the whole table. A deletion and a new event reach it through the
// index-store hook and added records by the table's growing count. A class changed in
// place shows as a listed member that is no longer in the class, or as a class count
// (recounted with every change of classes) other than the members listed: then the
// index is built again from the records. A count that stays wrong after that is taken
// as it is until it changes.
class ClassIndex final : public CompetitorIndexStore {
 public:
  // The class must be within the event's range, as it indexes the vectors unchecked. The reference
  // returned stays usable only until the index is next built or extended.
  const std::vector<uint16_t>& Members(int cls) {
    EventData& e = Event();
    if (!built_ || e.CompetitorCount() < static_cast<int>(listed_.size()) ||
        e.MaxClasses() != static_cast<int>(members_.size()))
      Build();
    while (static_cast<int>(listed_.size()) < e.CompetitorCount()) List(static_cast<int>(listed_.size()));
    if (!Sound(cls)) Build();
    return members_[static_cast<size_t>(cls)];
  }

  void OnCompetitorDeleted(int) override { built_ = false; }  // every later index moved
  void OnEventReset() override { built_ = false; }

 private:
  static int ClassOf(int index) {
    const int cls = CompetitorAt(index).classIndex;
    // A class index outside the event's range becomes -1, so it can never index members_.
    return cls >= 0 && cls < Event().MaxClasses() ? cls : -1;
  }

  void List(int index) {
    const int cls = ClassOf(index);
    // Records without a class get an entry too, because the size of listed_ tells how far the
    // table has been read.
    listed_.push_back(static_cast<int16_t>(cls));
    if (cls >= 0) members_[static_cast<size_t>(cls)].push_back(static_cast<uint16_t>(index));
  }

  bool Sound(int cls) const {
    const std::vector<uint16_t>& members = members_[static_cast<size_t>(cls)];
    for (const uint16_t i : members)
      if (CompetitorAt(i).classIndex != cls) return false;
    const int counted = ClassAt(cls).athletes;
    // With 5 listed and a count of 6 at build time, the index is accepted while the count stays 6.
    // A change to 7 fails here and causes a new build.
    return static_cast<int>(members.size()) == counted || counted == countsAtBuild_[static_cast<size_t>(cls)];
  }

  void Build() {
    RegisterIndexStore(this);  // again after an event reset ended the registration
    EventData& e = Event();
    members_.assign(static_cast<size_t>(e.MaxClasses()), {});
    listed_.clear();
    listed_.reserve(static_cast<size_t>(e.CompetitorCount()));
    for (int i = 0; i < e.CompetitorCount(); ++i) List(i);
    countsAtBuild_.resize(members_.size());
    for (size_t cls = 0; cls < members_.size(); ++cls) countsAtBuild_[cls] = ClassAt(static_cast<int>(cls)).athletes;
    built_ = true;
  }

  bool built_ = false;
  std::vector<std::vector<uint16_t>> members_;  // by class index
  std::vector<int16_t> listed_;                 // the class each record is listed in, -1 none
  std::vector<int> countsAtBuild_;              // each class's count when the index was built
};

ClassIndex& Classes() {
  static ClassIndex index;
  return index;
}

}  // namespace

ListSummaryData& ListSummary() {
  static ListSummaryData summary;
  return summary;
}

// std::sort does not keep the order of equal entries; the comparators' last resort to the table
// index is what makes the result the same every time. The count must not exceed the span.
void SortOrder(std::span<uint16_t> list, int count, OrderComparator compare) {
  if (count < 2) return;
  std::sort(list.begin(), list.begin() + count,
            [compare](uint16_t a, uint16_t b) { return compare(a, b) < 0; });
}

// Equal lanes by draw group and bib: the start order's tie-break after the start time.
int CompareStartLane(uint16_t a, uint16_t b) {
  const int d = Sign(StartTrack(C(a)) - StartTrack(C(b)));
  return d ? d : CompareDrawGroupBib(a, b);
}

int CompareDrawGroupBib(uint16_t a, uint16_t b) {
  int d = Sign(DrawGroup(C(a)) - DrawGroup(C(b)));
  if (!d) d = Sign(C(a).bib - C(b).bib);
  return d ? d : ByIndex(a, b);
}

// The keys in turn are start time, start track, draw group, bib and table index.
int CompareStartOrder(uint16_t a, uint16_t b) {
  const int d = Sign(static_cast<long long>(GetStartTime(a)) - GetStartTime(b));
  return d ? d : CompareStartLane(a, b);
}

int CompareFinishOrder(uint16_t a, uint16_t b) {
  int d = Sign(static_cast<long long>(GetFinishTime(a)) - GetFinishTime(b));
  if (!d) d = Sign(C(a).rank - C(b).rank);
  return d ? d : ByIndex(a, b);
}

// A total time of 0 sorts first here, and AssignPlacingsByTime relies on that for fixed placings
// without a time.
int CompareResultTime(uint16_t a, uint16_t b) {
  int d = Sign(static_cast<long long>(C(a).totalTime) - C(b).totalTime);
  if (!d) d = Sign(C(a).rank - C(b).rank);
  return d ? d : ByIndex(a, b);
}

// The class of the first competitor decides between points and time, so the order is consistent
// only in a list whose classes are all of one kind. Zero values go last, unlike in
// CompareResultTime.
int CompareResultOrPoints(uint16_t a, uint16_t b) {
  const Competitor& x = C(a);
  const Competitor& y = C(b);
  int d;
  if (ClassByPoints(x.classIndex)) {
    // Without points last; two without points are equal here.
    bool xNone = x.points == 0, yNone = y.points == 0;
    if (xNone != yNone) return xNone ? 1 : -1;
    d = x.points > y.points ? -1 : (x.points < y.points ? 1 : 0);
  } else {
    bool xNone = x.totalTime == 0, yNone = y.totalTime == 0;
    if (xNone != yNone) return xNone ? 1 : -1;
    d = Sign(static_cast<long long>(x.totalTime) - y.totalTime);
  }
  if (!d) d = Sign(x.rank - y.rank);
  return d ? d : ByIndex(a, b);
}

int ComparePoints(uint16_t a, uint16_t b) {
  const Competitor& x = C(a);
  const Competitor& y = C(b);
  // Subtracted the other way round from the times, so that more points come first; the shooting
  // sum below does the same, while a shorter time wins.
  float diff = y.points - x.points;
  int d = diff < 0 ? -1 : (diff > 0 ? 1 : 0);
  if (!d) d = Sign(ShootingSum(y) - ShootingSum(x));
  if (!d) d = Sign(static_cast<long long>(x.totalTime) - y.totalTime);
  return d ? d : ByIndex(a, b);
}

int CompareClub(uint16_t a, uint16_t b) {
  int d = CompareBytes(C(a).club.data(), C(b).club.data(), C(a).club.size());
  return d ? d : ByIndex(a, b);
}

int CompareName(uint16_t a, uint16_t b) {
  int d = CompareBytes(C(a).name.data(), C(b).name.data(), C(a).name.size());
  return d ? d : ByIndex(a, b);
}

int CompareLicence(uint16_t a, uint16_t b) {
  int d = CompareBytes(C(a).licence.data(), C(b).licence.data(), C(a).licence.size());
  return d ? d : ByIndex(a, b);
}

int CompareBib(uint16_t a, uint16_t b) {
  int d = Sign(C(a).bib - C(b).bib);
  return d ? d : ByIndex(a, b);
}

int CompareNameParts(uint16_t a, uint16_t b) {
  std::string x = SurnameFirst(C(a)), y = SurnameFirst(C(b));
  // The extra byte takes in the shorter string's terminator, so "AB" sorts before "ABC".
  int d = CompareBytes(x.c_str(), y.c_str(), std::max(x.size(), y.size()) + 1);
  return d ? d : ByIndex(a, b);
}

// Goes by the stored rank, so placings must have been assigned before the order means anything.
// Equal ranks go by time, then by bib.
int ComparePlacing(uint16_t a, uint16_t b) {
  int d = Sign(C(a).rank - C(b).rank);
  if (!d) d = Sign(static_cast<long long>(C(a).totalTime) - C(b).totalTime);
  if (!d) d = Sign(C(a).bib - C(b).bib);
  return d ? d : ByIndex(a, b);
}

// Besides filling the list, this updates the class record: its order value and its complete flag.
int CollectClassOrder(int cls, std::span<uint16_t> list, int placingMode, int orderCode) {
  int count = CollectMembers(list, [cls](int i, const Competitor& c) { return IsClassMember(cls, i, c); });
  ListSummaryData& s = ListSummary();
  ClassRecord& record = ClassAt(cls);
  int mark = s.listBestTime / 1000;
  // The order value is only ever lowered: with a best time of 754200 the mark is 754, and a value
  // of 800 becomes 754. Being below the old value, the mark fits in 16 bits.
  if (record.orderValue > mark) {
    record.orderValue = static_cast<int16_t>(mark);
  }
  if (placingMode != kPlaceNone) AssignPlacings(count, list, placingMode);
  // The beep sounds only when the flag was not yet set, so listing a complete class again stays
  // silent. A class with no members also has nothing missing and counts as complete.
  if (s.listMissingCount == 0) {
    if (!(record.flags[0] & kClassComplete))
      platform::MessageBeep(static_cast<uint32_t>(
          platform::ProfileGetInt("Oletus", "Beep", 48, WorkFilePath("Tikora.ini"))));
    record.flags[0] |= kClassComplete;
  }
  SortOrder(list, count, ComparatorForCode(orderCode));
  s.lastListedClass = static_cast<uint16_t>(cls);
  return count;
}

// One set of placings runs across all the chosen classes, as the members are collected into a
// single list before they are placed.
int CollectClassSetOrder(const uint8_t* classBitset, std::span<uint16_t> list, int placingMode,
                         int orderCode) {
  int count = CollectMembers(list, [classBitset](int, const Competitor& c) {
    return c.classIndex >= 0 && TestBit(classBitset, c.classIndex);
  });
  if (placingMode != kPlaceNone) AssignPlacings(count, list, placingMode);
  // With any other code the list stays as AssignPlacings left it, or in table order when no
  // placings were asked for.
  if (orderCode >= 11 && orderCode <= 17) SortOrder(list, count, ComparatorForCode(orderCode));
  return count;
}

int CollectClassListOrder(const int16_t* classNumbers, std::span<uint16_t> list, int placingMode,
                          int orderCode) {
  int count = CollectMembers(list, [classNumbers](int, const Competitor& c) {
    // The end test is for values below 1, so class 0 can never be chosen through this list.
    for (const int16_t* n = classNumbers; *n >= 1; ++n)
      if (*n == c.classIndex) return true;
    return false;
  });
  if (placingMode != kPlaceNone) AssignPlacings(count, list, placingMode);
  if (orderCode >= 11 && orderCode <= 17) SortOrder(list, count, ComparatorForCode(orderCode));
  return count;
}

void AssignPlacings(int count, std::span<uint16_t> list, int placingMode) {
  if (placingMode == 7 || placingMode == 17)
    AssignPlacingsByTime(count, list);
  else
    AssignPlacingsByPoints(count, list);
}

// Also refuses an index beyond the table's present size, so a list kept from earlier cannot lead
// to a read past the last competitor.
int GetListedCompetitor(std::span<const uint16_t> list, int position, int count) {
  if (position < 0 || position >= count || position >= static_cast<int>(list.size())) return -1;
  int index = list[static_cast<size_t>(position)];
  if (index == kEndOfOrder || index >= Event().CompetitorCount()) return -1;
  return index;
}

// Equal times share a placing and the next one skips ahead. Here p is the current placing and t
// the number of competitors counted since p was set. Times 100, 100 and 120 get 1, 1 and 3: the
// third adds t = 2 to p = 1.
void AssignPlacingsByTime(int count, std::span<uint16_t> list) {
  SortOrder(list, count, CompareResultTime);
  ListSummaryData& s = ListSummary();
  int p = 1, t = 0;
  TimeValue previous = 0;
  bool ral = false;
  for (int pos = 0; pos < count; ++pos) {
    int i = GetListedCompetitor(list, pos, count);
    if (i < 0) break;
    Competitor& c = CompetitorAt(i);
    // Must come before HasResult, which looks at kFlagOutOfResults and not at the separate
    // reasons.
    if (c.flags & kOutOfRunningFlags) c.flags |= kFlagOutOfResults;
    bool fixed = c.flags & kFlagPlacingFixed;
    if (HasResult(i) && !(c.flags & kFlagOutsideCompetition)) {
      // Times are cut to the class's precision before comparing, so two that differ only in
      // dropped digits share a placing.
      TimeValue cut = TruncateTime(c.totalTime, ClassPrecision(c.classIndex));
      if (fixed) {
        // A fixed placing is kept and the count goes on from it: after a fixed 5 the next slower
        // time gets 6. Without a time p becomes 0; such records sort first, so the first timed
        // competitor after them still gets 0 + 1 = 1.
        p = c.totalTime >= 1 ? c.rank : 0;
        t = 0;
      } else {
        if (cut > previous) {
          p += t;
          t = 0;
        }
        c.rank = static_cast<int16_t>(p);
        // Replaces the best time found while collecting with the cut time of the first placing.
        if (p == 1) {
          s.listBestTime = cut;
          s.listBestPoints = c.points;
        }
      }
      ++t;
      previous = cut;
    } else if (!(c.flags & (kFlagStatusRal | kFlagLapped))) {
      c.rank = 0;
    } else if (!fixed) {
      // Provisional for kFlagStatusRal, whose shared placing is known only after the whole list
      // has been walked; a lapped competitor keeps the list's count.
      c.rank = static_cast<int16_t>(count);
      if (c.flags & kFlagStatusRal) ral = true;
    }
  }
  // They all share the placing after the last one given: after 1, 1 and 3, p is 3 and t is 1, so
  // they get 4.
  if (ral) {
    for (int pos = 0; pos < count; ++pos) {
      int i = GetListedCompetitor(list, pos, count);
      if (i >= 0 && (CompetitorAt(i).flags & kFlagStatusRal))
        CompetitorAt(i).rank = static_cast<int16_t>(p + t);
    }
  }
}

// Uses the same p and t counting as the placings by time, but a tie needs equal points, shooting
// sum and total time. Points 50, 50 and 40 with the rest equal give 1, 1 and 3.
void AssignPlacingsByPoints(int count, std::span<uint16_t> list) {
  SortOrder(list, count, ComparePoints);
  int p = 1, t = 0;
  float previousPoints = 9999999.0f;
  int previousShooting = 200;
  TimeValue previousResult = 0;
  for (int pos = 0; pos < count; ++pos) {
    int i = GetListedCompetitor(list, pos, count);
    if (i < 0) break;
    Competitor& c = CompetitorAt(i);
    bool fixed = c.flags & kFlagPlacingFixed;
    if (c.flags & kFlagOutOfResults) {
      if (!fixed) c.rank = 0;
      // Leaves p and t alone, so those out of results take up no placing.
      continue;
    }
    if (fixed) {
      p = c.rank;
      t = 0;
    } else {
      // The list is sorted by these same three keys, so a change for the worse in any of them
      // means the competitor is behind the previous one.
      if (c.points < previousPoints || ShootingSum(c) < previousShooting ||
          c.totalTime > previousResult) {
        p += t;
        t = 0;
      }
      c.rank = static_cast<int16_t>(p);
    }
    ++t;
    previousPoints = c.points;
    previousShooting = ShootingSum(c);
    previousResult = c.totalTime;
  }
}

// Only members with a result are placed; the rank of the others is left as it was. Returns the
// number listed, which is 0 when the competitor's class is out of range.
int ComputeClassPlacings(int competitorIndex) {
  int cls = CompetitorAt(competitorIndex).classIndex;
  std::vector<uint16_t> list;
  if (cls >= 0 && cls < Event().MaxClasses()) {
    const std::vector<uint16_t>& members = Classes().Members(cls);
    list.reserve(members.size() + 1);
    for (const uint16_t i : members)
      if (HasResult(i)) list.push_back(i);
  }
  int count = static_cast<int>(list.size());
  list.push_back(kEndOfOrder);
  if (ClassByPoints(cls))
    AssignPlacingsByPoints(count, list);
  else
    AssignPlacingsByTime(count, list);
  return count;
}

// The order of the tests matters: out of results overrides everything, and a fixed placing above 0
// counts as a result even without time or points.
bool HasResult(int i) {
  const Competitor& c = CompetitorAt(i);
  if (c.flags & kFlagOutOfResults) return false;
  if ((c.flags & kFlagPlacingFixed) && c.rank > 0) return true;
  if (ClassByPoints(c.classIndex)) return c.points > 0;
  return c.totalTime >= 1;
}

// Out and missing never overlap. Missing is judged by HasResult, so in a class by points it means
// no points, whereas the collectors look at the time alone. Either output pointer may be null.
int CountClassCompetitors(int cls, int* outCount, int* missingCount) {
  int members = 0, out = 0, missing = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (!IsClassMember(cls, i, c)) continue;
    ++members;
    if (c.flags & kFlagOutOfResults)
      ++out;
    else if (!HasResult(i))
      ++missing;
  }
  if (outCount) *outCount = out;
  if (missingCount) *missingCount = missing;
  return members;
}

// One more than the number of strictly faster times: against 100, 100 and 120, a time of 100 gives
// 1 and 120 gives 3. Full times are compared, so a tie made by cutting to the class's precision in
// AssignPlacingsByTime can come out here as two placings.
int GetTimePlacing(TimeValue time, int cls) {
  int placing = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || (c.flags & (kFlagOutOfResults | kFlagStatusRal | kFlagOutsideCompetition)))
      continue;
    if (c.totalTime >= 1 && c.totalTime < time) ++placing;
  }
  return placing;
}

int GetPointsPlacing(double points, int cls, int self) {
  int placing = 1;
  // With a negative self the shooting sum and time are taken as 0, so among equal points only a
  // competitor with a shooting sum above 0 counts as ahead.
  int ownShooting = self >= 0 ? ShootingSum(CompetitorAt(self)) : 0;
  TimeValue ownResult = self >= 0 ? CompetitorAt(self).totalTime : 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || (c.flags & kFlagOutOfResults) || i == self) continue;
    if (c.points > points)
      ++placing;
    else if (c.points == points &&
             (ShootingSum(c) > ownShooting || (ShootingSum(c) == ownShooting && c.totalTime < ownResult)))
      ++placing;
  }
  return placing;
}

// Works the placing out from the records as they are now; the stored rank is used only when it is
// fixed. The tests go in order, so kFlagStatusRal wins over a fixed placing and gives the class's
// athlete count.
int GetCompetitorPlacing(int i) {
  const Competitor& c = CompetitorAt(i);
  if (c.flags & kFlagStatusRal) return ClassAt(c.classIndex).athletes;
  if (c.flags & kFlagPlacingFixed) return c.rank;
  if (ClassByPoints(c.classIndex)) return GetPointsPlacing(c.points, c.classIndex, i);
  return GetTimePlacing(c.totalTime, c.classIndex);
}

// The time passed in must already be without its penalty, as only the others' penalties are taken
// off here. A total of 130 with a penalty of 30 counts as 100 and is ahead of 110. Unlike
// GetTimePlacing, this also counts those with kFlagStatusRal.
int GetPlacingWithoutPenalty(TimeValue time, int cls) {
  int placing = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || (c.flags & (kFlagOutOfResults | kFlagOutsideCompetition))) continue;
    if (c.totalTime >= 1 && c.totalTime - c.penalty < time) ++placing;
  }
  return placing;
}

}  // namespace tikora
