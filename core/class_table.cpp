/*
 * Creates, names, finds, reorders and recounts classes in a table where record 0 is the header and
 * the real classes start from 1. New records come from NewClassSlot, after which the creating
 * functions fill in the name and the fields taken from a template. Competitors refer to their
 * class by index, so moving a class or its competitors rewrites those indexes. The athlete counts,
 * first bibs and start ranges in the records are derived values, which the recounts and
 * Sarjatarkistus work out again from the competitors. Those hold the data lock while they do; the
 * other functions here take no lock themselves.
 */
#include "core/class_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "core/aux_class_members.h"

namespace tikora {
namespace {

constexpr int kCodeWidth = 6;
constexpr int kNameWidth = 35;

int ClassCount() { return Event().ClassCount(); }

// Record 0 is the header and does not pass as a class.
bool IsClass(int cls) { return cls >= 1 && cls <= ClassCount() && cls < Event().MaxClasses(); }

// The first six characters up to a control character, blank padded.
std::array<char, kCodeWidth> CodeKey(std::string_view code, bool upper) {
  std::array<char, kCodeWidth> key;
  key.fill(' ');
  for (size_t i = 0; i < key.size() && i < code.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(code[i]);
    if (ch < ' ') break;
    key[i] = upper ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
  }
  return key;
}

// The key must have been made in upper case, as only the field is raised here. A zero byte in the
// field counts as a blank, so a stored "h21" padded with zeros equals the key "H21" padded with
// blanks.
bool SameCode(const std::array<char, kCodeWidth>& key, const std::array<char, 6>& field) {
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char f = static_cast<unsigned char>(field[i]);
    if (f == 0) f = ' ';
    if (static_cast<char>(std::toupper(f)) != key[i]) return false;
  }
  return true;
}

char Printable(char c) { return static_cast<unsigned char>(c) < ' ' ? ' ' : c; }

// The fields every created class takes from its template.
void CopyCommonFields(ClassRecord& to, const ClassRecord& from) {
  to.legs = from.legs;
  to.firstNumber = from.firstNumber;
  to.firstStart = from.firstStart;
  to.distance = from.distance;
  to.technique = Printable(from.technique);
  to.fee = from.fee;
  to.lateFee = from.lateFee;
  to.flags[0] = from.flags[0] & 0xDB;  // not drawn (0x20), not complete (0x04)
  to.flags[1] = from.flags[1] & kClassPairSprintMask;
  to.flags[2] = from.flags[2] & (kClassSprintPhaseMask | kClassPointsMethodMask);
}

// Room for one more class after the header and classes 1..N.
int NewClassSlot() {
  EventData& e = Event();
  // Record 0 takes one place: a table of 101 records holds 100 classes, and the next one is
  // refused.
  if (ClassCount() + 1 >= e.MaxClasses()) return -1;
  const int index = ClassCount() + 1;
  ReleasePointList(false, index);
  // The bitmap has to go back before the record is overwritten, because the old record holds its
  // handle.
  FreeAuxClassBitmap(index);
  ClassAt(index) = ClassRecord();
  ClassAt(index).seq = static_cast<uint8_t>(index);
  // The identity is a running number that MoveClass carries along with the record, so it still
  // tells the class when its index has changed.
  e.classIdentity[static_cast<size_t>(index)] = ++e.lastClassIdentity;
  e.Header().seq = static_cast<uint8_t>(index);
  return index;
}

int ReadNumber(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

int AppendEmptyClass() { return NewClassSlot(); }

// Builds the name from the code's first letter and its number, and fills all 35 characters of
// name. "H21" gives "Miehet 21 vuotta" and a bare "N" gives "Naiset". Returns 1 for a known letter
// and -1 for the fallback texts, which are written to name all the same. In mode 0 the number is
// read after an underscore, so "H_21" also gives 21; in other modes that code has no number.
int MakeClassLongName(std::string_view code, char* name, int nameMode) {
  const std::string text(code.substr(0, std::min<size_t>(code.size(), kCodeWidth)));
  int n = 0;
  const size_t underscore = text.find('_');
  if (nameMode == 0 && underscore != std::string::npos)
    n = ReadNumber(text.c_str() + underscore + 1);
  else
    n = ReadNumber(text.c_str());
  // A code that starts with a letter reads as 0 above, so the number is tried again from the
  // second character.
  if (n < 1 && text.size() > 1) n = ReadNumber(text.c_str() + 1);
  const char first = text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  const char second = text.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[1]))) : ' ';
  // Drops whatever number was read, so such a code ends in the default branch with the text for a
  // missing name.
  if (first == 'Y' && second == 'L') n = -1;

  char out[64];
  int result = 1;
  auto years = [&](const char* who) {
    if (n < 1)
      snprintf(out, sizeof out, "%s", who);
    else
      snprintf(out, sizeof out, "%s %2d %s", who, n, "vuotta");
  };
  switch (first) {
    case 'A': snprintf(out, sizeof out, "%s %d", "Alkuer\xE4", n); break;
    case 'D': case 'F': case 'N': case 'T': years("Naiset"); break;
    case 'H': case 'M': case 'P': years("Miehet"); break;
    case 'K': snprintf(out, sizeof out, "Viesti"); break;
    case 'V': snprintf(out, sizeof out, "%s %d", "V\xE4lier\xE4", n); break;
    default:
      if (first == 'X' && second == 'X') {
        snprintf(out, sizeof out, "Huoltosarja");
      } else {
        if (n < 1)
          snprintf(out, sizeof out, "Sarjan nimi puuttuu");
        else
          snprintf(out, sizeof out, "%s %2d %s", "Ik\xE4luokka", n, "vuotta");
        result = -1;
      }
  }
  FillField(name, kNameWidth, out);
  return result;
}

// A template index out of range falls back to the last class; 0 takes the values of the header
// record. The code is stored in upper case. Returns the new index, or -1 when the table is full.
int CreateClass(int templateClass, std::string_view code, int nameMode) {
  if (templateClass < 0 || templateClass > ClassCount()) templateClass = ClassCount();
  const ClassRecord from = ClassAt(templateClass);
  const int index = NewClassSlot();
  if (index < 0) return -1;
  ClassRecord& c = ClassAt(index);
  c.code = CodeKey(code, true);
  MakeClassLongName(std::string_view(c.code.data(), c.code.size()), c.name.data(), nameMode);
  BlankControls(c.name.data(), kNameWidth);
  CopyCommonFields(c, from);
  c.interval = from.interval;
  c.parallel = from.parallel;
  c.startPlace = Printable(from.startPlace);
  c.orderValue = from.orderValue;
  c.basePoints = from.basePoints;
  c.correctEstimates = from.correctEstimates;
  c.copiedValue = from.copiedValue;
  return index;
}

// Unlike CreateClass, a bad template index falls back to the header record, and the code keeps its
// letter case; searches ignore case anyway. The settings title follows the long name: "H21" with
// the default title becomes "Miehet 21 vuotta, Viesti".
int CreateRelayClass(int templateClass, std::string_view code) {
  if (templateClass < 0 || templateClass > ClassCount()) templateClass = 0;
  const ClassRecord from = ClassAt(templateClass);
  const int index = NewClassSlot();
  if (index < 0) return -1;
  ClassRecord& c = ClassAt(index);
  c.code = CodeKey(code, false);
  char longName[kNameWidth];
  MakeClassLongName(std::string_view(c.code.data(), c.code.size()), longName, 1);
  std::string title = platform::ProfileGetString("Otsikot", "VIESTI", "Viesti", WorkFilePath("Tikora.ini"));
  if (title.size() > 32) title.resize(32);
  std::string name(longName, static_cast<size_t>(TrimmedLength(longName, kNameWidth)));
  name += ", " + title;
  FillField(c.name.data(), kNameWidth, name);
  BlankControls(c.name.data(), kNameWidth);
  CopyCommonFields(c, from);
  // CopyCommonFields keeps only the bits of its own mask in this byte, so the template's sprint
  // bits are added here.
  c.flags[1] |= from.flags[1] & kClassSprint;
  if (c.legs == 0) c.legs = 4;
  c.startPlace = ' ';
  return index;
}

// Searches from the last class down, so of two equal codes the higher index wins. The header
// record is searched too: a caller that needs a real class must check for at least 1, not just for
// a result that is not negative.
int FindClassByCode(std::string_view code) {
  const auto key = CodeKey(code, true);
  for (int cls = std::min(ClassCount(), Event().MaxClasses() - 1); cls >= 0; --cls)
    if (SameCode(key, ClassAt(cls).code)) return cls;
  return -1;
}

// Returns 0 when the code is free, the index of another class that has it, or a negative code for
// a bad form. The first character is checked before the length: "5" gives -1 for class 3 but -2
// when self is 0, where a leading digit is allowed.
int CheckClassCode(int self, std::string_view code) {
  const auto key = CodeKey(code, true);
  if (self > 0 && static_cast<unsigned char>(key[0]) < 'A') return -1;
  if (TrimmedLength(key.data(), kCodeWidth) < 2) return -2;
  for (int cls = 1; IsClass(cls); ++cls)
    if (cls != self && SameCode(key, ClassAt(cls).code)) return cls;
  return 0;
}

// Moves one class and shifts those between by one place: from 2 to 5, the classes 3, 4 and 5
// become 2, 3 and 4. The records, identities, changed marks and competitors' class indexes must
// all follow the same mapping, or they would point at different classes. A refused move returns
// from.
int MoveClass(int from, int to) {
  if (!IsClass(from) || !IsClass(to) || from == to) return from;
  EventData& e = Event();
  auto& table = e.classTable;
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  // New index of each class in low..high.
  std::vector<int> moved(static_cast<size_t>(high + 1));
  for (int cls = low; cls <= high; ++cls) {
    if (cls == from)
      moved[static_cast<size_t>(cls)] = to;
    else
      moved[static_cast<size_t>(cls)] = from < to ? cls - 1 : cls + 1;
  }
  auto& identity = e.classIdentity;
  if (from < to) {
    // Takes the record at from out and closes the gap; the other branch does the reverse. Both
    // must agree with the mapping in moved.
    std::rotate(table.begin() + from, table.begin() + from + 1, table.begin() + to + 1);
    std::rotate(identity.begin() + from, identity.begin() + from + 1, identity.begin() + to + 1);
  } else {
    std::rotate(table.begin() + to, table.begin() + from, table.begin() + from + 1);
    std::rotate(identity.begin() + to, identity.begin() + from, identity.begin() + from + 1);
  }
  for (int cls = low; cls <= high; ++cls) {
    const int now = moved[static_cast<size_t>(cls)];
    // The sequence numbers travelled with the records, so each is set to its new place again.
    ClassAt(now).seq = static_cast<uint8_t>(now);
  }
  e.classChangedBitmap.MoveIndex(from, to);
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex >= low && c.classIndex <= high)
      c.classIndex = static_cast<int16_t>(moved[static_cast<size_t>(c.classIndex)]);
  }
  return to;
}

int MoveClassCompetitors(int to, int from) {
  if (!IsClass(from)) return -1;
  EventData& e = Event();
  int moved = 0;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != from) continue;
    c.classIndex = static_cast<int16_t>(to);
    ++moved;
  }
  ClassRecord& source = ClassAt(from);
  // The stored count may be lower than the number of competitors found. It stops at 0, since a
  // negative value would wrap to a large one in the unsigned field.
  source.athletes = static_cast<uint16_t>(std::max(0, source.athletes - moved));
  if (to >= 0 && to < e.MaxClasses()) ClassAt(to).athletes = static_cast<uint16_t>(ClassAt(to).athletes + moved);
  return moved;
}

// Class 0 stands for all competitors here. The count returned includes those who had no tag to
// clear.
int ClearClassTags(int cls) {
  EventData& e = Event();
  int cleared = 0;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (cls != 0 && c.classIndex != cls) continue;
    c.tag = {};
    c.tag2 = {};
    ++cleared;
  }
  return cleared;
}

// Makes every competitor of cls a member of aux as well; their own class does not change. Returns
// the number of new members, -1 for a bad index, or -2 when aux is not an auxiliary class.
int AddClassToAuxClass(int aux, int cls) {
  if (!IsClass(aux) || !IsClass(cls)) return -1;
  if (ClassKindOf(ClassAt(aux)) != kKindAuxiliary) return -2;
  EventData& e = Event();
  int added = 0;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    // AddAuxClassMember also succeeds for an existing member, so without this test a repeated call
    // would raise the athlete count again.
    if (CompetitorAt(i).classIndex != cls || IsAuxClassMember(aux, i)) continue;
    if (AddAuxClassMember(aux, i) < 0) continue;
    ++added;
  }
  ClassAt(aux).athletes = static_cast<uint16_t>(ClassAt(aux).athletes + added);
  return added;
}

namespace {

// What a recount takes from a class's competitors.
struct ClassTally {
  int count = 0;
  int bibs = 0;  // of those not under a clash bib
  int lowestBib = 9999;
  int starts = 0;
  TimeValue first = NoTime;
  TimeValue latest = 0;

  // Bibs 12, 7 and -3 give a count of 3, but only 2 bibs and a lowest bib of 7.
  void Add(int i) {
    const Competitor& c = CompetitorAt(i);
    ++count;
    // A competitor under a clash bib (below 0), waiting for the operator to give it
    // another, says nothing of the class's first bib.
    if (c.bib >= 0) {
      ++bibs;
      lowestBib = std::min<int>(lowestBib, c.bib);
    }
    // A competitor without a start (an undrawn class) says nothing of the class's first
    // start: taking its 0 would start the next draw from midnight.
    if (c.startTime == 0) return;
    ++starts;
    const TimeValue start = GetStartTime(i);
    first = std::min(first, start);
    latest = std::max(latest, start);
  }

  void Store(ClassRecord& c) const {
    c.athletes = static_cast<uint16_t>(count);
    // With nobody in it, or only some under clash bibs, the class keeps the first bib
    // it was given (never the tally's 9999, where the next number would start).
    if (bibs > 0) c.firstNumber = static_cast<int16_t>(lowestBib);
    if (starts > 0) {
      c.firstStart = first;
      c.latestStart = latest;
    }
  }
};

}  // namespace

// Returns the number of competitors in the class. For class 0 they are only counted, and nothing
// is written over the header record. The lock is recursive, so a caller may already hold it.
int RecountClass(int cls) {
  EventData& e = Event();
  if (cls < 0 || cls >= e.MaxClasses()) return 0;
  std::lock_guard<std::recursive_mutex> lock(e.dataLock);
  ClassTally tally;
  for (int i = 0; i < e.CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) tally.Add(i);
  if (cls == 0) return tally.count;
  tally.Store(ClassAt(cls));
  return tally.count;
}

// Recounts all marked classes in a single pass over the competitors, where RecountClass would need
// one pass for each. Entry 0 is ignored, and classes beyond the end of which are left as they are.
void RecountClasses(const std::vector<bool>& which) {
  EventData& e = Event();
  std::lock_guard<std::recursive_mutex> lock(e.dataLock);
  const int classes = std::min(static_cast<int>(which.size()), e.MaxClasses());
  std::vector<ClassTally> tallies(static_cast<size_t>(std::max(classes, 0)));
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const int cls = CompetitorAt(i).classIndex;
    if (cls >= 1 && cls < classes && which[static_cast<size_t>(cls)]) tallies[static_cast<size_t>(cls)].Add(i);
  }
  // A marked class with no competitors is stored too, which brings its count to 0.
  for (int cls = 1; cls < classes; ++cls)
    if (which[static_cast<size_t>(cls)]) tallies[static_cast<size_t>(cls)].Store(ClassAt(cls));
}

// Works in three steps: resets the derived fields of each class, walks the competitors to fill
// them again, then replaces the placeholder bibs left over. Returns the number of competitors
// whose class is valid.
int Sarjatarkistus() {
  EventData& e = Event();
  int errors = 0;
  int total = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(e.dataLock);
    const int classes = std::min(ClassCount(), e.MaxClasses() - 1);
    // The first bib each class had: one whose competitors all stand under clash bibs
    // keeps it, as a recount does.
    std::vector<int16_t> given(static_cast<size_t>(classes) + 1, 0);
    for (int cls = 1; cls <= classes; ++cls) {
      ClassRecord& c = ClassAt(cls);
      given[static_cast<size_t>(cls)] = c.firstNumber;
      if (ClassKindOf(c) != kKindAuxiliary) {
        // Every class starts as complete, and one competitor without a result clears the mark
        // below. A class without competitors therefore stays complete.
        c.flags[0] |= kClassComplete;
        if (c.athletes > 0) {
          // A placeholder for the minimum taken below; the last loop replaces it where no
          // competitor gave a bib.
          c.firstNumber = 32000;
          c.athletes = 0;
        }
      } else {
        int out = 0;
        int missing = 0;
        // Auxiliary members have another class as their own, so the walk below would not count
        // them here.
        c.athletes = static_cast<uint16_t>(Services().countClassCompetitors(cls, &out, &missing));
        if (missing > 0)
          c.flags[0] &= static_cast<uint8_t>(~kClassComplete);
        else
          c.flags[0] |= kClassComplete;
        c.firstNumber = 0;
      }
    }
    const bool pushFirstStart = !(e.Header().flags[0] & kClassDrawn);
    // Straight into the tables: this walks every competitor after each open and change
    // of classes, and a checked call for each record and its class cost more than the walk.
    Competitor* const table = e.competitorTable.data();
    ClassRecord* const classTable = e.classTable.data();
    for (int i = 0; i < e.CompetitorCount(); ++i) {
      Competitor& r = table[i];
      if (r.classIndex < 1 || r.classIndex > classes) {
        // A competitor with a bad class index is logged and counted as an error but not changed,
        // and the total leaves it out.
        char text[96];
        snprintf(text, sizeof text, "k# %d, inde %d, sarja# %d", r.bib, i, r.classIndex);
        AppendLog("Sarjatarkistus", text);
        ++errors;
        continue;
      }
      ClassRecord& c = classTable[r.classIndex];
      ++c.athletes;
      ++total;
      if (r.bib >= 0) c.firstNumber = std::min(c.firstNumber, r.bib);  // not a clash bib
      const TimeValue start = StartTimeOf(r);
      // In a drawn class the starts widen the stored range. Otherwise the class's first start is
      // given to competitors who differ from it, provided the event is not drawn, the class has no
      // legs or interval, and the competitor has no start of their own, finish time or penalty.
      if (c.flags[0] & kClassDrawn) {
        c.firstStart = std::min(c.firstStart, start);
        c.latestStart = std::max(c.latestStart, start);
      } else if (pushFirstStart && c.firstStart != NoTime && start != c.firstStart &&
                 !(r.flags & kFlagOwnStartTime) && c.legs == 0 && c.interval == 0 && r.leg == 0 &&
                 r.finishTime == 0 && r.penalty == 0) {
        // A class without starts has NoTime as its first start; that is no start to give.
        SetStartTime(i, c.firstStart, false, false);
      }
      if (r.totalTime < 1 && !(r.flags & kFlagOutOfResults)) c.flags[0] &= static_cast<uint8_t>(~kClassComplete);
    }
    // Classes still at the placeholder get their earlier first bib back if they have competitors,
    // and 0 if they have none.
    for (int cls = 1; cls <= classes; ++cls)
      if (ClassAt(cls).firstNumber == 32000)
        ClassAt(cls).firstNumber = ClassAt(cls).athletes > 0 ? given[static_cast<size_t>(cls)] : 0;
  }
  // Called after the block above has released its lock, so the hook does not run under it.
  if (errors > 0) Services().showClassErrors(errors);
  return total;
}

}  // namespace tikora
