#include "core/found_changes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "platform/window/procedures_run.h"

namespace tikora {

// The one writer of the change marks: the sweep marks what it found changed.
struct FoundChangeMarks {
  static void Set(ChangedBitmap& marks, int index) { marks.Set(index); }
};

namespace {

using Code = std::array<char, 6>;

// The parts of a competitor that a record of its own carries to the peers, each with
// that record: its kind and, for the personal data and the shooting controls, which one.
struct FieldSpan {
  size_t offset;
  size_t size;
};
#define TK_FIELD(m) FieldSpan{offsetof(Competitor, m), sizeof(Competitor::m)}
static_assert(std::is_trivially_copyable_v<ClassRecord>, "classes are taken and compared byte for byte");
static_assert(std::is_trivially_copyable_v<Competitor>, "competitors are taken and compared byte for byte");

struct FieldGroup {
  char record;
  int32_t sub;
  std::vector<FieldSpan> fields;
};

const std::vector<FieldGroup>& Groups() {
  static const std::vector<FieldGroup> groups = {
      {'U', 0, {TK_FIELD(name)}},
      {'U', 1, {TK_FIELD(club)}},
      {'U', 2, {TK_FIELD(licence), TK_FIELD(tag), TK_FIELD(tag2), TK_FIELD(nation), TK_FIELD(fisCode)}},
      {'U', 3, {TK_FIELD(points), TK_FIELD(racePoints)}},
      {'U', 4, {TK_FIELD(yearOfBirth), TK_FIELD(gender)}},
      {'S', 0, {TK_FIELD(startTime)}},
      {'L', 0, {TK_FIELD(finishTime)}},
      {'H', 0, {TK_FIELD(penalty)}},
      // A control's estimate points go with it: the receiver takes them as they stand here.
      {'J', 0, {TK_FIELD(firControl), TK_FIELD(firEstimate1), TK_FIELD(firEstimate2), TK_FIELD(firShooting),
                TK_FIELD(firEstPoints)}},
      {'J', 1, {TK_FIELD(secControl), TK_FIELD(secEstimate1), TK_FIELD(secEstimate2), TK_FIELD(secShooting),
                TK_FIELD(secEstPoints)}},
      {'P', 0, {TK_FIELD(flags)}},
  };
  return groups;
}

// What the receiver works out for itself once it has the times: the result and the
// points. (The moose time points it does not work out: they go in the whole record, and
// the estimate points go with their control's record.) The count of laps is not among
// them: the receiver counts only the laps it is given, so a count that follows the laps
// goes with them, and any other (typed, or cleared by a draw) goes in the whole record.
const FieldGroup& Computed() {
  static const FieldGroup computed{0, 0, {TK_FIELD(totalTime), TK_FIELD(points)}};
  return computed;
}

// What no peer is given: the placing (worked out by every list) and the handle of the
// split-point list.
const FieldGroup& Local() {
  static const FieldGroup local{0, 0, {TK_FIELD(rank), TK_FIELD(pointList)}};
  return local;
}
#undef TK_FIELD

// Records of times: the receiver works out the result from them.
bool TimeRecord(char record) { return record == 'S' || record == 'L' || record == 'H' || record == 'J'; }

void CopyGroup(const FieldGroup& g, const Competitor& from, Competitor& to) {
  for (const FieldSpan& f : g.fields)
    std::memcpy(reinterpret_cast<char*>(&to) + f.offset, reinterpret_cast<const char*>(&from) + f.offset, f.size);
}

bool GroupDiffers(const FieldGroup& g, const Competitor& a, const Competitor& b) {
  Competitor t = b;
  CopyGroup(g, a, t);
  return !(t == b);
}

// The marks a printed list or a written file leaves in a class (byte 1).
constexpr uint8_t kClassOutputMarks = kClassStartListPrinted | kClassResultPrinted | kClassFileWritten;

// A class's fields that travel; the window handles, the counts and the membership
// handle are this workstation's own. The moose best travels: the operator sets it on
// the class's moose page, and every workstation scores the time points against it.
ClassRecord ClassFields(const ClassRecord& k) {
  ClassRecord c = k;
  c.word0 = 0;
  c.followWindow = 0;
  c.followColours = {};
  c.followBrush = 0;
  c.followFont = 0;
  c.pointList = kNoNode;
  c.auxMembers = 0;
  c.athletes = 0;
  c.latestStart = 0;
  // Whether the class is complete is worked out by every result list and the status bar
  // as they show it: showing a list is no change to the class. Nor is printing it or
  // writing it to a file, which only marks the class as done so.
  c.flags[0] = static_cast<uint8_t>(c.flags[0] & ~kClassComplete);
  c.flags[1] = static_cast<uint8_t>(c.flags[1] & ~kClassOutputMarks);
  return c;
}

// What a class's output leaves in it: the peers keep it as it is here, uncounted.
bool OnlyOutputMarksDiffer(const ClassRecord& a, const ClassRecord& b) {
  return ((a.flags[0] ^ b.flags[0]) & kClassComplete) || ((a.flags[1] ^ b.flags[1]) & kClassOutputMarks);
}

// What the competition header's record carries to the peers: the competition's code
// and name and its first start. Its other fields are counts or mean other things.
bool HeaderDiffers(const CompetitionHeader& a, const CompetitionHeader& b) {
  return a.code != b.code || a.name != b.name || a.firstStart != b.firstStart;
}

Code CodeOf(int cls) {
  if (cls < 0 || cls >= Event().MaxClasses()) return Code{};
  return ClassAt(cls).code;
}

std::string Text(const Code& c) { return std::string(c.data(), c.size()); }

// A split, lap or shooting passing of a competitor as the peers know it.
struct Passing {
  uint32_t value = 0;
  float key = 0;
  uint8_t kind = 0;
  bool operator==(const Passing&) const = default;
};
// A competitor's passings, or a class's points, in the order of the list.
using Passings = std::vector<Passing>;

// The passings that travel as records of their own ('B', 'C', 'R', 'V').
bool Travels(uint8_t kind) { return kind == 'B' || kind == 'C' || kind == 'R' || kind == 'V'; }

// A class's points as the peers know them: the split points' fastest ('A') and slowest
// ('V') passings, the shooting places ('B') and the lap-time limits, fastest ('c') and
// slowest ('i') keyed by the count of laps, which travel as the class records 'a', 'v',
// 'b', 'c' and 'i'.
// A split point's reader channel and number travel with it (in 'a' and 'v'): a reader
// changed alone is a change. The other kinds carry none, and hold none here.
struct ClassPoint {
  uint32_t value = 0;
  float key = 0;
  uint8_t kind = 0;
  uint8_t channel = 0;
  uint8_t reader = 0;
  bool operator==(const ClassPoint&) const = default;
};
using ClassPoints = std::vector<ClassPoint>;

bool ClassPointTravels(uint8_t kind) {
  return kind == 'A' || kind == 'B' || kind == 'V' || kind == 'c' || kind == 'i';
}

// The record letter of a class point: the lap limits are named by their own letters.
char ClassPointRecord(uint8_t kind) {
  return kind == 'c' || kind == 'i' ? static_cast<char>(kind) : static_cast<char>(kind + ('a' - 'A'));
}

Passing PassingOf(const PointNode& n) { return {n.value, n.key, n.kind}; }

ClassPoint ClassPointOf(const PointNode& n) {
  const bool split = n.kind == 'A' || n.kind == 'V';
  return {n.value, n.key, n.kind, split ? n.channel : uint8_t{0}, split ? n.reader : uint8_t{0}};
}

// True when the list at `head` holds just `known` of the kinds that travel, in its order,
// each node seen as `project` makes it (a passing, a class point).
template <typename Item, typename Project>
bool SameNodes(NodeHandle head, const std::vector<Item>& known, bool (*travels)(uint8_t), Project project) {
  PointNodePool& pool = Event().pointNodes;
  size_t k = 0;
  for (NodeHandle n = head; n != kNoNode; n = pool[n].next) {
    const PointNode& p = pool[n];
    if (!travels(p.kind)) continue;
    if (k >= known.size() || !(known[k] == project(p))) return false;
    ++k;
  }
  return k == known.size();
}

template <typename Item, typename Project>
void ReadNodes(NodeHandle head, std::vector<Item>* out, bool (*travels)(uint8_t), Project project) {
  out->clear();
  PointNodePool& pool = Event().pointNodes;
  for (NodeHandle n = head; n != kNoNode; n = pool[n].next)
    if (travels(pool[n].kind)) out->push_back(project(pool[n]));
}

bool SamePassings(NodeHandle head, const Passings& known) { return SameNodes(head, known, Travels, PassingOf); }
// The laps alone: each lap record the receiver applies counts its laps again.
bool SameLaps(NodeHandle head, const Passings& known) {
  Passings laps;
  for (const Passing& p : known)
    if (p.kind == 'C') laps.push_back(p);
  return SameNodes(head, laps, [](uint8_t kind) { return kind == 'C'; }, PassingOf);
}
void ReadPassings(NodeHandle head, Passings* out) { ReadNodes(head, out, Travels, PassingOf); }

bool SameClassPoints(NodeHandle head, const ClassPoints& known) {
  return SameNodes(head, known, ClassPointTravels, ClassPointOf);
}
void ReadClassPoints(NodeHandle head, ClassPoints* out) { ReadNodes(head, out, ClassPointTravels, ClassPointOf); }

// The rooms' companion data, by name.
std::vector<std::pair<std::string, ChangeCompanion>>& Companions() {
  static std::vector<std::pair<std::string, ChangeCompanion>> companions;
  return companions;
}

// The changes whose `index` is a competitor's.
bool CompetitorIndexed(FoundChange::Kind kind) {
  switch (kind) {
    case FoundChange::CompetitorNew:
    case FoundChange::CompetitorWhole:
    case FoundChange::CompetitorRecord:
    case FoundChange::CompetitorMoved:
    case FoundChange::AuxAdded:
    case FoundChange::AuxRemoved:
    case FoundChange::CommentLine:
    case FoundChange::CommentCleared: return true;
    default: return false;
  }
}

// The changes whose `index` is a class's (0 the competition header).
bool ClassIndexed(FoundChange::Kind kind) {
  return kind == FoundChange::ClassWhole || kind == FoundChange::ClassPoint || kind == FoundChange::ClassRenamed;
}

uint32_t IdentityOf(int cls) {
  const std::vector<uint32_t>& identities = Event().classIdentity;
  return cls >= 1 && static_cast<size_t>(cls) < identities.size() ? identities[static_cast<size_t>(cls)] : 0;
}

// The class of the identity now, -1 gone.
int ClassOfIdentity(uint32_t identity) {
  const EventData& e = Event();
  const int now = std::min(e.ClassCount(), e.MaxClasses() - 1);
  for (int k = 1; k <= now && static_cast<size_t>(k) < e.classIdentity.size(); ++k)
    if (e.classIdentity[static_cast<size_t>(k)] == identity) return k;
  return -1;
}

struct Deleted {
  Code code{};
  int bib = 0;
  int leg = 0;
};

// What the peers were last given. Competitors by index, moved with their records on
// a deletion like every other store of competitor indexes.
class Shadow final : public CompetitorIndexStore {
 public:
  std::vector<Competitor> known;
  std::vector<uint8_t> present;
  std::vector<Code> knownCode;  // the class a competitor is known in, by code
  std::vector<Passings> passings;  // by competitor
  std::vector<ClassRecord> classes;  // by index; 0 unused
  std::vector<uint32_t> classIdentities;  // which class each known one was, by index
  int classCount = 0;
  std::map<Code, std::vector<uint8_t>> aux;  // memberships by auxiliary class code
  // Points by class code: a class keeps its points when classes before it come or go.
  std::map<Code, ClassPoints> classPoints;
  // The classes stand where the peers know them; else a competitor whose record is as it
  // was may be in another class to them (its class merged into the one after it).
  bool classesInPlace = true;
  // Classes (by identity) this workstation worked out itself after a received change of
  // a competitor and has not sent yet: a sweep after a later received change leaves them
  // to the next sweep that sends, as the first did.
  std::set<uint32_t> classesOwnUnsent;
  std::vector<Deleted> deleted;
  // No record at or past this index is present: the sweep looks no further for records
  // that left the table (a sweep after each device time must not walk the whole table
  // capacity).
  size_t presentEnd = 0;
  bool sweeping = false;
  int holds = 0;  // a competition being read in
  // Classes that go to the peers uncounted (their complete flag alone changed).
  std::vector<FoundChange> quietClasses;
  // What this workstation changed, found before a received change was applied and kept
  // for the next sweep that sends (the classes by identity: a received class may come or
  // go before it).
  struct Held {
    FoundChange change;
    uint32_t cls = 0;
    uint32_t aux = 0;
  };
  std::vector<Held> held;
  // A received change is being applied: since KeepOwnChanges, until the next sweep that
  // sends. Outside it nothing received was applied, and what differs is this
  // workstation's own.
  bool receiving = false;
  // Procedure events (platform::ProcedureEvents) when the tables were last known to be
  // what the shadow holds but for what a sweep left on purpose: at the end of the sweep
  // after a received change (inside a procedure), and at the end of a closing sweep of a
  // procedure the message loop dispatched. Where no procedure was entered or left since,
  // no command, dialog, device or timer can have changed the tables.
  uint64_t appliedAt = UINT64_MAX;
  uint64_t closedAt = UINT64_MAX;
  // Received blocks are being applied by the procedure running now, which changed no
  // table before them.
  int receivingProcedures = 0;
  // The class whose competitors alone the received record just applied changed (0: not
  // known), and how many competitors there were then; the next sweep takes it or drops it.
  int limitClass = 0;
  int limitCount = -1;
  // The known competitors of each class by index, built from `known` when first needed
  // and dropped whenever a known competitor's class changes or the indexes move.
  std::vector<std::vector<int>> knownMembers;
  bool knownMembersBuilt = false;
  // Counts the changes of a known competitor's class, bib or leg, his coming and going,
  // and every move of the indexes (KnownKeysGeneration).
  uint64_t keysGeneration = 1;
  FoundChangeSink sink;

  // Nothing but received changes, each taken as it was applied, can have changed the
  // tables since they were last swept.
  bool Quiet() const {
    if (sweeping || holds > 0 || platform::ProcedureDepth() < 1) return false;
    const uint64_t now = platform::ProcedureEvents();
    if (now == appliedAt) return true;
    // The last procedure dispatched ended with a sweep, returned, and the one bringing
    // the blocks was dispatched next.
    return receivingProcedures > 0 && closedAt != UINT64_MAX && now == closedAt + 2;
  }

  void Register() { RegisterIndexStore(this); }

  void Fit() {
    // As many as there are competitors, not the table's capacity: an open fills each
    // once, and the capacity may be far above the field.
    const size_t n = static_cast<size_t>(std::max(Event().CompetitorCount(), 0));
    if (known.size() < n) known.resize(n);
    if (present.size() < known.size()) {
      present.resize(known.size(), 0);
      knownCode.resize(known.size());
      passings.resize(known.size());
    }
    for (auto& [code, bits] : aux)
      if (bits.size() < known.size()) bits.resize(known.size(), 0);
    Register();
  }

  void OnCompetitorDeleted(int index) override {
    if (index < 0 || static_cast<size_t>(index) >= known.size()) return;
    limitClass = 0;
    knownMembersBuilt = false;
    ++keysGeneration;
    if (present[static_cast<size_t>(index)]) {
      const Competitor& k = known[static_cast<size_t>(index)];
      deleted.push_back({knownCode[static_cast<size_t>(index)], k.bib, k.leg});
    }
    auto drop = [index](auto& v, auto blank) {
      v.erase(v.begin() + index);
      v.push_back(blank);
    };
    drop(known, Competitor());
    drop(present, uint8_t{0});
    if (static_cast<size_t>(index) < presentEnd) --presentEnd;
    // A change kept for the competitor goes with him; the others follow their records.
    std::erase_if(held, [index](Held& h) {
      FoundChange& f = h.change;
      if (!CompetitorIndexed(f.kind) || f.index < index) return false;
      if (f.index > index) {
        --f.index;
        return false;
      }
      // A comment goes by its section, a move by its codes.
      if (f.kind == FoundChange::CommentLine || f.kind == FoundChange::CommentCleared ||
          f.kind == FoundChange::CompetitorMoved) {
        f.index = -1;
        return false;
      }
      return true;
    });
    drop(knownCode, Code{});
    drop(passings, Passings{});
    for (auto& [code, bits] : aux) drop(bits, uint8_t{0});
  }


  void OnEventReset() override {
    known.clear();
    present.clear();
    knownCode.clear();
    passings.clear();
    classes.clear();
    classIdentities.clear();
    classCount = 0;
    aux.clear();
    classPoints.clear();
    deleted.clear();
    presentEnd = 0;
    held.clear();
    receiving = false;
    limitClass = 0;
    knownMembersBuilt = false;
    ++keysGeneration;
    appliedAt = closedAt = UINT64_MAX;
    // This store lives for the whole run.
    Register();
  }

  // The record as the peers know it now; the classes' known members follow it.
  void SetKnown(size_t at, const Competitor& c) {
    if (!present[at] || known[at].classIndex != c.classIndex) knownMembersBuilt = false;
    if (!present[at] || known[at].classIndex != c.classIndex || known[at].bib != c.bib || known[at].leg != c.leg)
      ++keysGeneration;
    std::memcpy(&known[at], &c, sizeof(Competitor));
  }

  // The known competitors of the class at `cls`.
  const std::vector<int>& KnownMembers(int cls) {
    if (!knownMembersBuilt) {
      knownMembers.assign(static_cast<size_t>(std::max(Event().MaxClasses(), 0)), {});
      for (size_t i = 0; i < known.size() && i < presentEnd; ++i) {
        const int k = known[i].classIndex;
        if (present[i] && k >= 0 && static_cast<size_t>(k) < knownMembers.size())
          knownMembers[static_cast<size_t>(k)].push_back(static_cast<int>(i));
      }
      knownMembersBuilt = true;
    }
    static const std::vector<int> none;
    return cls >= 0 && static_cast<size_t>(cls) < knownMembers.size() ? knownMembers[static_cast<size_t>(cls)] : none;
  }

  // Byte for byte, so that the sweep's one compare per record holds. The passings are
  // compared on their own, after the record.
  void TakeCompetitor(int i, bool withPassings = true) {
    SetKnown(static_cast<size_t>(i), CompetitorAt(i));
    present[static_cast<size_t>(i)] = 1;
    presentEnd = std::max(presentEnd, static_cast<size_t>(i) + 1);
    knownCode[static_cast<size_t>(i)] = CodeOf(CompetitorAt(i).classIndex);
    if (withPassings) ReadPassings(CompetitorAt(i).pointList, &passings[static_cast<size_t>(i)]);
  }

  // The competitor is known under the identity it has now (class, bib, leg).
  bool SameIdentity(int i) const {
    const Competitor& c = CompetitorAt(i);
    const Competitor& k = known[static_cast<size_t>(i)];
    return present[static_cast<size_t>(i)] && k.bib == c.bib && k.leg == c.leg &&
           knownCode[static_cast<size_t>(i)] == CodeOf(c.classIndex);
  }

  // Byte for byte, so that a sweep after a change to no class is one compare.
  void TakeClasses() {
    const EventData& e = Event();
    classes.resize(e.classTable.size());
    if (!classes.empty()) std::memcpy(classes.data(), e.classTable.data(), classes.size() * sizeof(ClassRecord));
    classIdentities = e.classIdentity;
    classCount = e.ClassCount();
  }

  // The competition header and the classes in use are byte for byte as last taken (the
  // records past the count are nobody's).
  bool ClassesAsTaken() const {
    const EventData& e = Event();
    if (classCount != e.ClassCount() || classes.size() != e.classTable.size() || classes.empty()) return false;
    const size_t used = std::min(classes.size(), static_cast<size_t>(std::max(classCount, 0)) + 1);
    if (classIdentities.size() != e.classIdentity.size()) return false;
    const auto identities = static_cast<std::ptrdiff_t>(std::min(used, classIdentities.size()));
    return std::equal(classIdentities.begin(), classIdentities.begin() + identities, e.classIdentity.begin()) &&
           std::memcmp(classes.data(), e.classTable.data(), used * sizeof(ClassRecord)) == 0;
  }

  void TakeClassPoints() {
    classPoints.clear();
    for (int k = 1; k <= Event().ClassCount() && k < Event().MaxClasses(); ++k)
      ReadClassPoints(ClassAt(k).pointList, &classPoints[CodeOf(k)]);
  }

  void TakeAux() {
    aux.clear();
    const int count = Event().CompetitorCount();
    for (int k = 1; k <= Event().ClassCount() && k < Event().MaxClasses(); ++k) {
      if (ClassKindOf(ClassAt(k)) != kKindAuxiliary) continue;
      std::vector<uint8_t>& bits = aux[CodeOf(k)];
      bits.assign(known.size(), 0);
      for (int i = 0; i < count; ++i) bits[static_cast<size_t>(i)] = IsAuxClassMember(k, i) > 0;
    }
  }

  void TakeAll() {
    const int count = Event().CompetitorCount();
    // After a reset (a competition opened) the records are copied in once, not first
    // made blank and then overwritten.
    const bool fresh = known.empty();
    knownMembersBuilt = false;
    ++keysGeneration;
    const Competitor* table = Event().competitorTable.data();
    if (fresh) {
      // A block at a time, each block's codes and passings taken while its records are
      // still in the cache: one pass over the table, not a copy and then a second walk.
      constexpr int kBlock = 256;
      known.reserve(static_cast<size_t>(std::max(count, 0)));
      present.assign(static_cast<size_t>(std::max(count, 0)), 1);
      knownCode.resize(present.size());
      passings.resize(present.size());
      for (int from = 0; from < count; from += kBlock) {
        const int to = std::min(count, from + kBlock);
        known.insert(known.end(), table + from, table + to);
        for (int i = from; i < to; ++i) {
          const Competitor& c = table[static_cast<size_t>(i)];
          knownCode[static_cast<size_t>(i)] = CodeOf(c.classIndex);
          if (c.pointList != kNoNode) ReadPassings(c.pointList, &passings[static_cast<size_t>(i)]);
        }
      }
    }
    Fit();
    for (int i = 0; i < static_cast<int>(known.size()); ++i) {
      if (i < count && fresh) {
        continue;
      } else if (i < count) {
        TakeCompetitor(i);
      } else {
        present[static_cast<size_t>(i)] = 0;
        passings[static_cast<size_t>(i)].clear();
      }
    }
    presentEnd = static_cast<size_t>(count);
    TakeClasses();
    classesOwnUnsent.clear();
    TakeClassPoints();
    TakeAux();
    deleted.clear();
    held.clear();
    receiving = false;
    // What the procedure that read the competition in does after this is not known.
    appliedAt = closedAt = UINT64_MAX;
    for (auto& [name, companion] : Companions())
      if (companion.takeAllAsKnown) companion.takeAllAsKnown();
  }

  int Sweep(bool send, bool ownClassChanges = false, int receivedClass = 0, bool keep = false, int onlyClass = 0);
  // The class whose competitors alone the next sweep after a received record needs to
  // compare; 0 where the tables are not as the limit was given for.
  int LimitedClass() const {
    const EventData& e = Event();
    if (limitClass < 1 || limitClass > e.ClassCount() || limitClass >= e.MaxClasses()) return 0;
    // Every competitor held now was here at the last sweep, none went since.
    if (limitCount != e.CompetitorCount() || !deleted.empty() || presentEnd != static_cast<size_t>(limitCount) ||
        !classesInPlace || known.size() < static_cast<size_t>(limitCount))
      return 0;
    // A membership of an auxiliary class is swept over every competitor.
    for (int k = 1; k <= e.ClassCount() && k < e.MaxClasses(); ++k)
      if (ClassKindOf(ClassAt(k)) == kKindAuxiliary) return 0;
    return limitClass;
  }
  void Hold(const std::vector<FoundChange>& found);
  void Release(std::vector<FoundChange>* out);

  // The class the peers knew as `from` is `to` to them now, with the competitors they
  // still hold in it (those deleted here too: their deletions name it as it is then).
  void RenameKnown(const Code& from, const Code& to) {
    for (size_t i = 0; i < knownCode.size(); ++i)
      if (present[i] && knownCode[i] == from) knownCode[i] = to;
    for (Deleted& d : deleted)
      if (d.code == from) d.code = to;
    if (auto bits = aux.find(from); bits != aux.end()) {
      std::vector<uint8_t> moved = std::move(bits->second);
      aux.erase(bits);
      aux[to] = std::move(moved);
    }
    if (auto points = classPoints.find(from); points != classPoints.end()) {
      ClassPoints moved = std::move(points->second);
      classPoints.erase(points);
      classPoints[to] = std::move(moved);
    }
  }

 private:
  void SweepClasses(bool send, bool keepOwnUnsent, bool ownClassChanges, int receivedClass, std::vector<FoundChange>* renames,
                    std::vector<FoundChange>* wholes, std::vector<FoundChange>* later, std::vector<FoundChange>* gone,
                    int* counted);
  void OrderMoves(std::vector<FoundChange>* moves, std::vector<FoundChange>* out);
  void SweepClassPoints(const std::vector<FoundChange>& gone, std::vector<FoundChange>* out, std::set<int>* classes);
};

Shadow& TheShadow() {
  static Shadow* shadow = [] {
    auto* s = new Shadow();
    s->Register();
    return s;
  }();
  return *shadow;
}

void Shadow::SweepClasses(bool send, bool keepOwnUnsent, bool ownClassChanges, int receivedClass,
                          std::vector<FoundChange>* renames,
                          std::vector<FoundChange>* wholes, std::vector<FoundChange>* later,
                          std::vector<FoundChange>* gone, int* counted) {
  EventData& e = Event();
  // The common case, a sweep after a time or a competitor's change: no class changed,
  // and every class stands where the peers know it.
  if (ClassesAsTaken()) {
    classesInPlace = true;
    classesOwnUnsent.clear();
    return;
  }
  const int now = std::min(e.ClassCount(), e.MaxClasses() - 1);
  std::vector<std::pair<int, ClassRecord>> ownChanged;
  // The competition header first: the classes' records come after it, as in the file.
  if (!classes.empty() && HeaderDiffers(classes[0], e.Header())) {
    FoundChange f;
    f.kind = FoundChange::ClassWhole;
    f.index = 0;
    wholes->push_back(f);
    if (send) FoundChangeMarks::Set(e.classChangedBitmap, 0);
    ++*counted;
  }
  // A class is told from another by the number the class table gave it when it was made,
  // not by its code or its place: a class renamed keeps its number, and a class deleted
  // and another made in its place (even under the same code) are two classes.
  const int knownCount = std::max(0, std::min(classCount, static_cast<int>(classes.size()) - 1));
  std::map<uint32_t, int> knownAt;  // identity -> known index
  for (int k = 1; k <= knownCount; ++k) knownAt[classIdentities[static_cast<size_t>(k)]] = k;
  std::map<uint32_t, int> nowAt;
  for (int k = 1; k <= now; ++k) nowAt[e.classIdentity[static_cast<size_t>(k)]] = k;
  // The codes as the peers hold them, changed as the renames sent reach them.
  std::set<Code> held;
  for (int k = 1; k <= knownCount; ++k) held.insert(classes[static_cast<size_t>(k)].code);
  std::set<Code> wanted;
  for (int k = 1; k <= now; ++k) wanted.insert(ClassAt(k).code);
  // A code neither side holds, to put a class aside under while another takes its code.
  auto spare = [&]() {
    for (int n = 1;; ++n) {
      Code c;
      c.fill(' ');
      char text[8];
      const int length = snprintf(text, sizeof text, "~%d", n);
      std::memcpy(c.data(), text, static_cast<size_t>(std::min(length, 6)));
      if (!held.count(c) && !wanted.count(c) && c != e.Header().code) return c;
    }
  };
  auto rename = [&](const Code& from, const Code& to, int index) {
    FoundChange f;
    f.kind = FoundChange::ClassRenamed;
    f.index = index;
    f.oldCode = Text(from);
    f.newCode = Text(to);
    renames->push_back(f);
    held.erase(from);
    held.insert(to);
    RenameKnown(from, to);
  };
  // Known classes gone. One whose code a class here has now (made again under it, or
  // another renamed to it) is put aside under a spare code first: the peers delete that
  // one, and the code is free for the other.
  std::vector<Code> goneCodes;
  for (int k = 1; k <= knownCount; ++k) {
    if (nowAt.count(classIdentities[static_cast<size_t>(k)])) continue;
    Code code = classes[static_cast<size_t>(k)].code;
    if (wanted.count(code)) {
      const Code aside = spare();
      rename(code, aside, -1);
      code = aside;
    }
    goneCodes.push_back(code);
  }
  // Renamed classes, each once its new code is free at the peers; a ring of renames goes
  // through a spare code.
  struct Pending {
    Code from, to;
    int index;
  };
  std::vector<Pending> pending;
  for (int k = 1; k <= now; ++k) {
    auto at = knownAt.find(e.classIdentity[static_cast<size_t>(k)]);
    if (at == knownAt.end()) continue;
    const Code& was = classes[static_cast<size_t>(at->second)].code;
    if (was != ClassAt(k).code) pending.push_back({was, ClassAt(k).code, k});
  }
  std::set<int> renamedHere;
  for (const Pending& p : pending) renamedHere.insert(p.index);
  while (!pending.empty()) {
    bool progressed = false;
    for (size_t n = 0; n < pending.size();) {
      if (held.count(pending[n].to)) {
        ++n;
        continue;
      }
      rename(pending[n].from, pending[n].to, pending[n].index);
      pending.erase(pending.begin() + static_cast<long>(n));
      progressed = true;
    }
    if (progressed || pending.empty()) continue;
    // One that waits for a code a class keeps (a code held twice here) goes as it is, and
    // the peers do what they can; only rings are left then, and one of a ring steps aside.
    auto stuck = std::find_if(pending.begin(), pending.end(), [&pending](const Pending& p) {
      return std::none_of(pending.begin(), pending.end(), [&p](const Pending& q) { return q.from == p.to; });
    });
    if (stuck != pending.end()) {
      rename(stuck->from, stuck->to, stuck->index);
      pending.erase(stuck);
      continue;
    }
    const Code aside = spare();
    rename(pending.front().from, aside, pending.front().index);
    pending.front().from = aside;
  }
  for (const Code& code : goneCodes) {
    FoundChange f;
    f.kind = FoundChange::ClassDeleted;
    f.oldCode = Text(code);
    gone->push_back(f);
    aux.erase(code);
    ++*counted;
  }
  // The peers put each class record they are given in its place, moving the others: once
  // one class came or moved, every class after it goes in place order, those still in
  // their place too, so that the order there ends as it is here.
  int firstMoved = now + 1;
  for (int k = 1; k <= now && firstMoved > now; ++k) {
    auto at = knownAt.find(e.classIdentity[static_cast<size_t>(k)]);
    if (at == knownAt.end() || at->second != k) firstMoved = k;
  }
  for (int k = 1; k <= now; ++k) {
    const ClassRecord& c = ClassAt(k);
    auto at = knownAt.find(e.classIdentity[static_cast<size_t>(k)]);
    const bool renamed = renamedHere.count(k) > 0;
    bool changed = at == knownAt.end() || at->second != k || renamed;
    if (!changed) changed = !(ClassFields(classes[static_cast<size_t>(k)]) == ClassFields(c));
    const uint32_t identity = e.classIdentity[static_cast<size_t>(k)];
    // Sent now, as the peers know it again, or as a received record of it says: nothing
    // of this workstation's own is left to send.
    if ((send && !keepOwnUnsent) || !changed || k == receivedClass) classesOwnUnsent.erase(identity);
    if (!changed && k > firstMoved) {
      // No change of its own: neither counted nor marked.
      FoundChange f;
      f.kind = FoundChange::ClassWhole;
      f.index = k;
      wholes->push_back(f);
      continue;
    }
    if (!changed) {
      // Only whether it is complete, or that it was printed: the peers keep the class as
      // it is here, but that is no change to count or mark.
      if (OnlyOutputMarksDiffer(classes[static_cast<size_t>(k)], c)) {
        FoundChange f;
        f.kind = FoundChange::ClassWhole;
        f.index = k;
        quietClasses.push_back(f);
      }
      continue;
    }
    FoundChange f;
    f.kind = FoundChange::ClassWhole;
    f.index = k;
    // A class the peers know in its place goes after its competitors' records: applying
    // them recounts the class there, and the class's own fields are what stays.
    const bool inPlace = at != knownAt.end() && at->second == k && !renamed;
    if (inPlace && (!send || keepOwnUnsent) && (ownClassChanges || classesOwnUnsent.count(identity))) {
      // Worked out here from a received competitor: still to be sent, as it was known.
      ownChanged.emplace_back(k, classes[static_cast<size_t>(k)]);
      classesOwnUnsent.insert(identity);
      continue;
    }
    (inPlace ? later : wholes)->push_back(f);
    if (send) FoundChangeMarks::Set(e.classChangedBitmap, k);
    ++*counted;
  }
  classesInPlace = knownCount == now;
  for (int k = 1; classesInPlace && k <= now; ++k)
    classesInPlace = classIdentities[static_cast<size_t>(k)] == e.classIdentity[static_cast<size_t>(k)];
  TakeClasses();
  for (const auto& [k, record] : ownChanged) classes[static_cast<size_t>(k)] = record;
}

// Each class's points against what the peers know of them under its code: a point gone
// goes as its record with a value below 0, one new or changed as its record, in the
// order of the list, so that the peers build it in the same order. A class gone takes
// its points with it at the peers.
void Shadow::SweepClassPoints(const std::vector<FoundChange>& gone, std::vector<FoundChange>* out,
                              std::set<int>* changedClasses) {
  for (const FoundChange& f : gone) {
    Code code{};
    std::memcpy(code.data(), f.oldCode.data(), std::min(code.size(), f.oldCode.size()));
    classPoints.erase(code);
  }
  EventData& e = Event();
  const int now = std::min(e.ClassCount(), e.MaxClasses() - 1);
  ClassPoints current;
  for (int k = 1; k <= now; ++k) {
    const NodeHandle head = ClassAt(k).pointList;
    auto at = classPoints.find(CodeOf(k));
    if (at == classPoints.end()) {
      if (head == kNoNode) continue;
      at = classPoints.emplace(CodeOf(k), ClassPoints{}).first;
    }
    ClassPoints& before = at->second;
    if (SameClassPoints(head, before)) continue;
    ReadClassPoints(head, &current);
    auto find = [](const ClassPoints& list, const ClassPoint& p) {
      return std::find_if(list.begin(), list.end(), [&p](const ClassPoint& q) { return q.kind == p.kind && q.key == p.key; });
    };
    // A value is never sent below 0: that takes the point away.
    auto Value = [](const ClassPoint& p) { return static_cast<int32_t>(std::min<uint32_t>(p.value, INT32_MAX)); };
    auto record = [&](const ClassPoint& p, int32_t value) {
      FoundChange f;
      f.kind = FoundChange::ClassPoint;
      f.index = k;
      f.record = ClassPointRecord(p.kind);
      f.value = value;
      f.x = p.key;
      out->push_back(f);
    };
    for (const ClassPoint& p : before)
      if (find(current, p) == current.end()) record(p, -1);
    // A new point lands after the points of its distance, here as at the peers. One that
    // now stands before a point it followed there (taken away and set again here) goes
    // away and comes again, so that the lists keep one order.
    std::ptrdiff_t last = -1;
    for (const ClassPoint& p : current) {
      auto was = find(before, p);
      if (was == before.end()) {
        record(p, Value(p));
        continue;
      }
      const std::ptrdiff_t position = was - before.begin();
      if (position < last) {
        record(p, -1);
        record(p, Value(p));
        continue;
      }
      last = position;
      if (was->value != p.value || was->channel != p.channel || was->reader != p.reader) record(p, Value(p));
    }
    before = current;
    changedClasses->insert(k);
  }
}

// Moves in an order the receiver, which finds a competitor by class, bib and leg, can
// follow: a move into a place another record still holds waits until that one has
// left it; a ring of moves goes through a free bib.
void Shadow::OrderMoves(std::vector<FoundChange>* moves, std::vector<FoundChange>* out) {
  if (moves->empty()) return;
  using Key = std::tuple<std::string, int, int>;
  std::multiset<Key> held;
  const int count = Event().CompetitorCount();
  for (int i = 0; i < count; ++i)
    if (present[static_cast<size_t>(i)])
      held.insert({Text(knownCode[static_cast<size_t>(i)]), known[static_cast<size_t>(i)].bib, known[static_cast<size_t>(i)].leg});
  std::vector<FoundChange> waiting = std::move(*moves);
  while (!waiting.empty()) {
    bool progressed = false;
    for (size_t n = 0; n < waiting.size();) {
      FoundChange& m = waiting[n];
      const Key to{m.newCode, m.newBib, m.leg};
      if (held.count(to)) {
        ++n;
        continue;
      }
      if (auto from = held.find(Key{m.oldCode, m.oldBib, m.leg}); from != held.end()) held.erase(from);
      held.insert(to);
      out->push_back(m);
      waiting.erase(waiting.begin() + static_cast<long>(n));
      progressed = true;
    }
    if (progressed || waiting.empty()) continue;
    auto movesOut = [&waiting](const Key& k) {
      return std::any_of(waiting.begin(), waiting.end(), [&k](const FoundChange& w) {
        return Key{w.oldCode, w.oldBib, w.leg} == k;
      });
    };
    // A move blocked by a record that stays: the bib is held twice here, and so it is
    // at the peers.
    auto stuck = std::find_if(waiting.begin(), waiting.end(),
                              [&](const FoundChange& w) { return !movesOut(Key{w.newCode, w.newBib, w.leg}); });
    if (stuck != waiting.end()) {
      if (auto from = held.find(Key{stuck->oldCode, stuck->oldBib, stuck->leg}); from != held.end()) held.erase(from);
      held.insert({stuck->newCode, stuck->newBib, stuck->leg});
      out->push_back(*stuck);
      waiting.erase(stuck);
      continue;
    }
    // Only rings are left: one whose place another waits for steps aside to a bib nobody
    // holds in its new class.
    const FoundChange& first = waiting.front();
    FoundChange& m = *std::find_if(waiting.begin(), waiting.end(), [&first](const FoundChange& w) {
      return w.oldCode == first.newCode && w.oldBib == first.newBib && w.leg == first.leg;
    });
    int spare = 9999;
    while (spare > 1 && held.count(Key{m.newCode, spare, m.leg})) --spare;
    FoundChange aside = m;
    aside.newBib = spare;
    if (auto from = held.find(Key{m.oldCode, m.oldBib, m.leg}); from != held.end()) held.erase(from);
    held.insert({m.newCode, spare, m.leg});
    out->push_back(aside);
    m.oldCode = m.newCode;
    m.oldBib = spare;
  }
}

void Shadow::Hold(const std::vector<FoundChange>& found) {
  for (const FoundChange& f : found) {
    Held h{f};
    if (ClassIndexed(f.kind) && f.index >= 1) h.cls = IdentityOf(f.index);
    if (f.kind == FoundChange::AuxAdded || f.kind == FoundChange::AuxRemoved) h.aux = IdentityOf(f.aux);
    held.push_back(h);
  }
}

// The kept changes as they go now: each class where it stands, each time or point as it
// stands (a received change may have set it since; what goes is what the tables hold).
void Shadow::Release(std::vector<FoundChange>* out) {
  EventData& e = Event();
  const int count = e.CompetitorCount();
  for (Held& h : held) {
    FoundChange f = h.change;
    if (h.cls) {
      f.index = ClassOfIdentity(h.cls);
      if (f.index < 1 && f.kind != FoundChange::ClassRenamed) continue;
    }
    if (h.aux) {
      f.aux = ClassOfIdentity(h.aux);
      if (f.aux < 1) continue;
    }
    if (CompetitorIndexed(f.kind) && f.kind != FoundChange::CompetitorMoved && f.kind != FoundChange::CommentLine &&
        f.kind != FoundChange::CommentCleared && (f.index < 0 || f.index >= count))
      continue;
    if (f.kind == FoundChange::CompetitorRecord) {
      const Competitor& c = e.competitorTable[static_cast<size_t>(f.index)];
      switch (f.record) {
        case 'S': f.value = c.startTime; break;
        case 'L': f.value = c.finishTime; break;
        case 'H': f.value = c.penalty; break;
        case 'B': case 'C': case 'R': case 'V': {
          f.value = f.record == 'B' ? -1 : 0;
          for (NodeHandle n = c.pointList; n != kNoNode; n = e.pointNodes[n].next) {
            const PointNode& p = e.pointNodes[n];
            if (p.kind != static_cast<uint8_t>(f.record) || p.key != f.x) continue;
            f.value = p.kind == 'B' ? static_cast<int32_t>(p.value) * 100 : static_cast<int32_t>(p.value);
            break;
          }
          break;
        }
        default: break;
      }
    } else if (f.kind == FoundChange::ClassPoint) {
      const uint8_t kind = f.record == 'c' || f.record == 'i' ? static_cast<uint8_t>(f.record)
                                                              : static_cast<uint8_t>(f.record - ('a' - 'A'));
      f.value = -1;
      for (NodeHandle n = ClassAt(f.index).pointList; n != kNoNode; n = e.pointNodes[n].next) {
        const PointNode& p = e.pointNodes[n];
        if (p.kind != kind || p.key != f.x) continue;
        f.value = static_cast<int32_t>(std::min<uint32_t>(p.value, INT32_MAX));
        break;
      }
    }
    out->push_back(f);
  }
  held.clear();
}

int Shadow::Sweep(bool send, bool ownClassChanges, int receivedClass, bool keep, int onlyClass) {
  if (sweeping || holds > 0) return 0;
  sweeping = true;
  limitClass = 0;
  Fit();
  EventData& e = Event();
  std::vector<FoundChange> renames, classWholes, classesLater, classesGone, deletions, moves, members;
  // Each changed competitor's records, by index: they go out competitor by competitor.
  std::map<int, std::vector<FoundChange>> records;
  int counted = 0;
  quietClasses.clear();
  SweepClasses(send, keep, ownClassChanges && !send, receivedClass, &renames, &classWholes, &classesLater, &classesGone,
               &counted);
  // A class found deleted takes its competitors with it at the peers too.
  if (!classesGone.empty()) {
    std::set<std::string> gone;
    for (const FoundChange& f : classesGone) gone.insert(f.oldCode);
    deleted.erase(std::remove_if(deleted.begin(), deleted.end(),
                                 [&gone](const Deleted& d) { return gone.count(Text(d.code)) > 0; }),
                  deleted.end());
  }

  std::vector<FoundChange> classPointRecords;
  std::set<int> classPointClasses;
  SweepClassPoints(classesGone, &classPointRecords, &classPointClasses);

  for (const Deleted& d : deleted) {
    FoundChange f;
    f.kind = FoundChange::CompetitorDeleted;
    f.oldCode = Text(d.code);
    f.oldBib = d.bib;
    f.leg = d.leg;
    deletions.push_back(f);
    ++counted;
  }
  deleted.clear();

  std::vector<uint8_t> countedHere;
  const int count = e.CompetitorCount();
  // Records past the count that were known left without a deletion: gone all the same.
  for (int i = count; i < static_cast<int>(std::min(presentEnd, known.size())); ++i) {
    if (!present[static_cast<size_t>(i)]) continue;
    FoundChange f;
    f.kind = FoundChange::CompetitorDeleted;
    f.oldCode = Text(knownCode[static_cast<size_t>(i)]);
    f.oldBib = known[static_cast<size_t>(i)].bib;
    f.leg = known[static_cast<size_t>(i)].leg;
    deletions.push_back(f);
    present[static_cast<size_t>(i)] = 0;
    ++keysGeneration;
    ++counted;
  }
  presentEnd = std::min(presentEnd, static_cast<size_t>(count));

  std::vector<int> changed;
  const Competitor* table = e.competitorTable.data();
  // After a received record that changed one class's competitors alone, only they are
  // compared: the others are as the sweep before it left them, and the class's are those
  // known in it then (the record moved nobody). Should one not be in it now after all,
  // everything is compared.
  std::vector<int> only;
  bool limited = onlyClass > 0;
  if (limited) {
    only = KnownMembers(onlyClass);
    limited = std::all_of(only.begin(), only.end(), [&](int i) {
      return i < count && table[static_cast<size_t>(i)].classIndex == onlyClass;
    });
  }
  const int steps = limited ? static_cast<int>(only.size()) : count;
  // Runs of records alike to what the peers know are passed over a run at a time, one
  // compare each while they are in the cache, and those without passings then or now
  // noted, so that the passings below are not read for them again: a sweep after one
  // received record costs little more with 20,000 competitors than with 2,000.
  constexpr int kRun = 32;
  std::vector<uint8_t> noPassings(limited ? 0 : static_cast<size_t>(std::max(count, 0)), 0);
  for (int step = 0; step < steps; ++step) {
    const int i = limited ? only[static_cast<size_t>(step)] : step;
    const size_t at = static_cast<size_t>(i);
    if (!limited && classesInPlace && i % kRun == 0 && i + kRun <= count &&
        std::memchr(&present[at], 0, kRun) == nullptr &&
        std::memcmp(&known[at], &table[at], kRun * sizeof(Competitor)) == 0) {
      for (size_t j = at; j < at + kRun; ++j) noPassings[j] = table[j].pointList == kNoNode && passings[j].empty();
      step += kRun - 1;
      continue;
    }
    if (!present[at]) {
      FoundChange f;
      f.kind = FoundChange::CompetitorNew;
      f.index = i;
      records[i].push_back(f);
      TakeCompetitor(i, false);
      passings[at].clear();  // its passings follow as records
      changed.push_back(i);
      continue;
    }
    // The same bytes: nothing changed (the common case, one compare per record).
    if (std::memcmp(&known[at], &table[at], sizeof(Competitor)) == 0 &&
        (classesInPlace || knownCode[at] == CodeOf(table[at].classIndex)))
      continue;
    const Competitor& c = table[at];
    Competitor k = known[at];
    CopyGroup(Local(), c, k);
    // The comment mark is worked out at every workstation from the comments it holds,
    // which travel as records of their own: it is no change to send.
    k.flags = (k.flags & ~kFlagHasComment) | (c.flags & kFlagHasComment);
    const Code code = CodeOf(c.classIndex);
    // Only what stays here changed (the placings of a class worked out again after one
    // result): one compare, not one per record kind.
    if (std::memcmp(&k, &c, sizeof(Competitor)) == 0 && knownCode[at] == code) {
      SetKnown(at, c);
      continue;
    }
    const bool moved = k.bib != c.bib || knownCode[at] != code || k.leg != c.leg;
    if (moved && k.leg == c.leg) {
      FoundChange f;
      f.kind = FoundChange::CompetitorMoved;
      f.index = i;
      f.oldCode = Text(knownCode[at]);
      f.oldBib = k.bib;
      f.leg = c.leg;
      f.newCode = Text(code);
      f.newBib = c.bib;
      moves.push_back(f);
    }
    k.classIndex = c.classIndex;
    k.bib = c.bib;
    // A count of laps that follows the laps goes with them: the receiver counts the laps
    // it is given as this workstation did.
    if (k.rounds != c.rounds && c.rounds == CountLaps(i) && !SameLaps(c.pointList, passings[at])) k.rounds = c.rounds;
    // Each group that differs goes as its own record.
    std::vector<FoundChange> mine;
    bool timed = false;
    for (const FieldGroup& g : Groups()) {
      if (!GroupDiffers(g, k, c)) continue;
      // The start record says whether the start is the competitor's own; an older
      // receiver takes any start it is given as the competitor's own: the flags as such a
      // one will hold them, so a status record follows where they differ from ours.
      if (g.record == 'S')
        k.flags = c.startTime != 0 ? (k.flags | kFlagOwnStartTime) : (k.flags & ~kFlagOwnStartTime);
      FoundChange f;
      f.kind = FoundChange::CompetitorRecord;
      f.index = i;
      f.record = g.record;
      switch (g.record) {
        case 'S': f.value = c.startTime; break;
        case 'L': f.value = c.finishTime; break;
        case 'H': f.value = c.penalty; break;
        default: f.value = g.sub; break;
      }
      // The shooting controls' record names how they were given.
      f.x = g.record == 'J' ? 3.0f : 0.0f;
      mine.push_back(f);
      CopyGroup(g, c, k);
      if (TimeRecord(g.record)) timed = true;
    }
    if (timed) {
      // The receiver works the result out at the finish record, from what it holds then:
      // a result that changed here goes with a finish record, even an unchanged finish.
      const bool finishGoes = std::any_of(mine.begin(), mine.end(), [](const FoundChange& r) { return r.record == 'L'; });
      if (!finishGoes && GroupDiffers(Computed(), c, k)) {
        FoundChange f;
        f.kind = FoundChange::CompetitorRecord;
        f.index = i;
        f.record = 'L';
        f.value = c.finishTime;
        mine.push_back(f);
      }
      CopyGroup(Computed(), c, k);
    }
    const bool rest = !(k == c) || (moved && k.leg != c.leg);
    if (!moved && !rest && mine.empty()) {
      // Only what stays here (a placing, a list handle) changed.
      SetKnown(at, c);
      continue;
    }
    std::vector<FoundChange>& block = records[i];
    if (rest) {
      FoundChange f;
      f.kind = FoundChange::CompetitorWhole;
      f.index = i;
      block.push_back(f);
    }
    block.insert(block.end(), mine.begin(), mine.end());
    if (moved && k.leg != c.leg) {
      // A new leg is another record to the peers: the old one goes and this one comes.
      FoundChange gone;
      gone.kind = FoundChange::CompetitorDeleted;
      gone.oldCode = Text(knownCode[at]);
      gone.oldBib = known[at].bib;
      gone.leg = known[at].leg;
      deletions.push_back(gone);
      FoundChange f;
      f.kind = FoundChange::CompetitorNew;
      f.index = i;
      block.assign(1, f);
    }
    TakeCompetitor(i, false);
    changed.push_back(i);
  }

  // Split, lap and shooting passings: each one that came or changed as its record, each
  // one gone as its record without a time, which takes it away at the peers.
  Passings now;
  for (int step = 0; step < steps; ++step) {
    const int i = limited ? only[static_cast<size_t>(step)] : step;
    const size_t at = static_cast<size_t>(i);
    if (!limited && noPassings[at]) continue;
    const NodeHandle head = table[at].pointList;
    if (head == kNoNode && passings[at].empty()) continue;
    if (SamePassings(head, passings[at])) continue;
    ReadPassings(head, &now);
    const Passings& before = passings[at];
    auto find = [](const Passings& list, const Passing& p) {
      return std::find_if(list.begin(), list.end(), [&p](const Passing& q) { return q.kind == p.kind && q.key == p.key; });
    };
    auto record = [&](const Passing& p, bool gone) {
      FoundChange f;
      f.kind = FoundChange::CompetitorRecord;
      f.index = i;
      f.record = static_cast<char>(p.kind);
      // A shooting passing is kept in seconds, its record in hundredths.
      // A damaged value goes as far as a record can carry it, never wrapped.
      const int32_t value = p.kind == 'B'
                                ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{static_cast<int32_t>(p.value)} * 100,
                                                                           INT32_MIN, INT32_MAX))
                                : static_cast<int32_t>(p.value);
      f.value = gone ? (p.kind == 'B' ? -1 : 0) : value;
      f.x = p.key;
      records[i].push_back(f);
    };
    for (const Passing& p : before)
      if (find(now, p) == now.end()) record(p, true);
    for (const Passing& p : now) {
      auto was = find(before, p);
      if (was == before.end() || was->value != p.value) record(p, false);
    }
    passings[at] = now;
    changed.push_back(i);
  }

  // Memberships of the auxiliary classes.
  for (int k = 1; k <= e.ClassCount() && k < e.MaxClasses(); ++k) {
    if (ClassKindOf(ClassAt(k)) != kKindAuxiliary) continue;
    std::vector<uint8_t>& bits = aux[CodeOf(k)];
    if (bits.size() < known.size()) bits.resize(known.size(), 0);
    for (int i = 0; i < count; ++i) {
      const uint8_t member = IsAuxClassMember(k, i) > 0;
      if (bits[static_cast<size_t>(i)] == member) continue;
      bits[static_cast<size_t>(i)] = member;
      FoundChange f;
      f.kind = member ? FoundChange::AuxAdded : FoundChange::AuxRemoved;
      f.index = i;
      f.aux = k;
      members.push_back(f);
      changed.push_back(i);
    }
  }

  // Companion data (comments): a change of a competitor's counts with its record, one
  // of a class's with the class record.
  std::vector<FoundChange> companions;
  for (auto& [name, companion] : Companions())
    if (companion.find) companion.find(&companions, limited ? &only : nullptr);
  std::set<int> classesCounted;
  for (const FoundChange& f : classWholes) classesCounted.insert(f.index);
  for (const FoundChange& f : classesLater) classesCounted.insert(f.index);
  for (const FoundChange& f : renames) classesCounted.insert(f.index);
  // A class whose points changed counts once, with its record.
  for (int k : classPointClasses)
    if (classesCounted.insert(k).second) {
      ++counted;
      if (send) FoundChangeMarks::Set(e.classChangedBitmap, k);
    }
  for (const FoundChange& f : companions) {
    if (f.index >= 0)
      changed.push_back(f.index);
    else if (f.aux >= 0 && classesCounted.insert(f.aux).second)
      ++counted;
  }

  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (int i : changed) {
    if (i < 0 || i >= count) continue;
    ++counted;
    if (send) FoundChangeMarks::Set(e.changedBitmap, i);
  }
  e.changeCounter.AddFound(counted);

  std::vector<FoundChange> all;
  auto append = [&all](const std::vector<FoundChange>& v) { all.insert(all.end(), v.begin(), v.end()); };
  append(renames);
  append(classWholes);
  // A class the peers know in its place goes before its changed competitors too: the
  // receiver works their results out with the class's precision and scoring.
  for (const FoundChange& f : classesLater)
    if (std::any_of(records.begin(), records.end(), [&](const auto& r) { return table[static_cast<size_t>(r.first)].classIndex == f.index; }))
      all.push_back(f);
  // A class that competitors came into or left in these changes goes after them as well,
  // changed here or not: applying them recounts the class at the receiver (its first bib
  // and first start from the competitors it holds at that moment), which need not be
  // what stands here, and the class's own record is what stays.
  std::set<int> recounted;
  for (const auto& [i, block] : records)
    for (const FoundChange& r : block)
      if (r.kind == FoundChange::CompetitorNew) recounted.insert(table[static_cast<size_t>(i)].classIndex);
  for (const FoundChange& f : deletions) recounted.insert(FindClassByCode(f.oldCode));
  for (const FoundChange& f : classesLater) recounted.erase(f.index);
  std::vector<FoundChange> recountedClasses;
  for (int k : recounted)
    if (k >= 1 && k <= e.ClassCount() && k < e.MaxClasses()) {
      FoundChange f;
      f.kind = FoundChange::ClassWhole;
      f.index = k;
      recountedClasses.push_back(f);
    }
  append(deletions);
  OrderMoves(&moves, &all);
  // Competitor by competitor in class, bib and leg order, so that a relay team's legs
  // come in leg order and the team's result is worked out last with every leg's
  // times; each one's finish record last of its own, after its start, status and
  // passings, as the receiver works the result out at the finish.
  std::vector<int> order;
  order.reserve(records.size());
  for (const auto& [i, block] : records) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [table](int x, int y) {
    const Competitor& a = table[static_cast<size_t>(x)];
    const Competitor& b = table[static_cast<size_t>(y)];
    return std::tie(a.classIndex, a.bib, a.leg) < std::tie(b.classIndex, b.bib, b.leg);
  });
  for (int i : order) {
    std::vector<FoundChange>& block = records[i];
    std::stable_partition(block.begin(), block.end(), [](const FoundChange& r) {
      return !(r.kind == FoundChange::CompetitorRecord && r.record == 'L');
    });
    // In a class placed by moose points the receiver's working-out of a time, penalty,
    // shooting or estimate also sets the time and estimate points from what it holds,
    // which need not be what this workstation holds (an operation here may not have
    // worked them out): the whole record goes last, and after it the two controls'
    // records (the whole record gives an estimate without its control as none; they
    // carry the estimate points and work nothing out), so the receiver ends with ours.
    const Competitor& c = table[static_cast<size_t>(i)];
    const bool worksOut = std::any_of(block.begin(), block.end(), [](const FoundChange& r) {
      return r.kind == FoundChange::CompetitorNew ||
             (r.kind == FoundChange::CompetitorRecord && std::strchr("LHBJ", r.record) != nullptr);
    });
    if (worksOut && c.classIndex >= 0 && c.classIndex < e.MaxClasses() && ByPointsWithMethod(ClassAt(c.classIndex))) {
      std::erase_if(block, [](const FoundChange& r) {
        return r.kind == FoundChange::CompetitorWhole || (r.kind == FoundChange::CompetitorRecord && r.record == 'J');
      });
      FoundChange whole;
      whole.kind = FoundChange::CompetitorWhole;
      whole.index = i;
      block.push_back(whole);
      for (int32_t control : {0, 1}) {
        FoundChange f;
        f.kind = FoundChange::CompetitorRecord;
        f.index = i;
        f.record = 'J';
        f.value = control;
        f.x = 3.0f;
        block.push_back(f);
      }
    }
    append(block);
  }
  append(members);
  append(classesLater);
  append(recountedClasses);
  append(quietClasses);
  quietClasses.clear();
  append(classPointRecords);
  append(classesGone);
  append(companions);
  if (keep) {
    Hold(all);
    sweeping = false;
    return counted;
  }
  if (send) {
    // What was kept before received changes goes first: it was made before this.
    std::vector<FoundChange> first;
    Release(&first);
    all.insert(all.begin(), first.begin(), first.end());
    receiving = false;
  }
  if (send && sink && !all.empty()) {
    sink(all);
    // Formatting a class for the peers makes an unset technique or start place a blank
    // in its record: the peers hold it so.
    for (const FoundChange& f : all)
      if (f.kind == FoundChange::ClassWhole && f.index >= 0 && static_cast<size_t>(f.index) < classes.size() &&
          f.index < e.MaxClasses())
        classes[static_cast<size_t>(f.index)] = ClassAt(f.index);
  }
  sweeping = false;
  return counted;
}

}  // namespace

void SetFoundChangeSink(FoundChangeSink sink) { TheShadow().sink = std::move(sink); }

void AddChangeCompanion(std::string name, ChangeCompanion companion) {
  auto& list = Companions();
  for (auto& [known, held] : list)
    if (known == name) {
      held = std::move(companion);
      return;
    }
  list.emplace_back(std::move(name), std::move(companion));
}

int FindChanges() { return TheShadow().Sweep(true); }

int KeepOwnChanges() {
  Shadow& shadow = TheShadow();
  const int found = shadow.Sweep(true, false, 0, true);
  if (shadow.holds == 0 && !shadow.sweeping) shadow.receiving = true;
  return found;
}

namespace {
std::vector<FoundChange> KeptOwn(FoundChange::Kind kind) {
  std::vector<FoundChange> out;
  for (const auto& h : TheShadow().held)
    if (h.change.kind == kind) out.push_back(h.change);
  return out;
}
}  // namespace

std::vector<FoundChange> KeptOwnMoves() { return KeptOwn(FoundChange::CompetitorMoved); }

std::vector<FoundChange> KeptOwnRecords() { return KeptOwn(FoundChange::CompetitorRecord); }

int KeepOwnChangesUnlessQuiet() {
  Shadow& shadow = TheShadow();
  if (!shadow.Quiet()) return KeepOwnChanges();
  shadow.receiving = true;
  return 0;
}

int FindChangesClosingProcedure() {
  Shadow& shadow = TheShadow();
  int found = 0;
  // After received changes alone, each taken as it was applied, nothing differs but what
  // is kept to be sent: the sweep would find nothing.
  const bool pending = !shadow.held.empty() || !shadow.classesOwnUnsent.empty() || !shadow.quietClasses.empty() ||
                       !shadow.deleted.empty();
  if (!pending && shadow.receiving && shadow.Quiet() && platform::ProcedureEvents() == shadow.appliedAt)
    shadow.receiving = false;
  else
    found = shadow.Sweep(true);
  if (!shadow.sweeping && shadow.holds == 0 && platform::ProcedureDepth() == 1)
    shadow.closedAt = platform::ProcedureEvents();
  return found;
}

int TakeReceivedChanges(bool ownClassChanges, int receivedClass) {
  Shadow& shadow = TheShadow();
  const int onlyClass = shadow.receiving ? shadow.LimitedClass() : 0;
  shadow.limitClass = 0;
  // Nothing received was applied since the last sweep that sent: what differs is ours.
  if (!shadow.receiving) return shadow.Sweep(true, false, 0, true);
  if (shadow.sweeping || shadow.holds > 0) return 0;
  const int found = shadow.Sweep(false, ownClassChanges, receivedClass, false, onlyClass);
  if (platform::ProcedureDepth() >= 1) shadow.appliedAt = platform::ProcedureEvents();
  return found;
}

void LimitNextReceivedSweep(int cls) {
  Shadow& shadow = TheShadow();
  shadow.limitClass = cls;
  shadow.limitCount = Event().CompetitorCount();
}

ReceivedBlocksProcedure::ReceivedBlocksProcedure() { ++TheShadow().receivingProcedures; }

ReceivedBlocksProcedure::~ReceivedBlocksProcedure() { --TheShadow().receivingProcedures; }

void TakeAllAsKnown() { TheShadow().TakeAll(); }

uint64_t KnownKeysGeneration() {
  const Shadow& shadow = TheShadow();
  return shadow.holds > 0 || shadow.sweeping ? 0 : shadow.keysGeneration;
}

void TakeCompetitorAsKnown(int index) {
  Shadow& shadow = TheShadow();
  if (index >= 0 && index < Event().CompetitorCount() && static_cast<size_t>(index) < shadow.known.size())
    shadow.TakeCompetitor(index);
}

ChangeSweepHold::ChangeSweepHold() { ++TheShadow().holds; }

ChangeSweepHold::~ChangeSweepHold() {
  Shadow& shadow = TheShadow();
  if (--shadow.holds == 0) shadow.TakeAll();
}

bool CopyRecordFields(char record, int32_t sub, const Competitor& from, Competitor* to) {
  for (const FieldGroup& g : Groups())
    if (g.record == record && g.sub == sub) {
      CopyGroup(g, from, *to);
      return true;
    }
  return false;
}

}  // namespace tikora
