#include "network/change_order.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/flat_xml.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/records.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/xml_records.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "results/comments.h"
#include "services/status_bar.h"

namespace tikora {

namespace {

// Competitors are known by class code, bib and leg ("H21|12|0"); a bib's deletions by
// class code and bib ("H21|12", "H21|*" for the whole class); a class's fields by class
// code, record and point ("H21|a|5.000").
struct Versions {
  uint64_t created = 0;  // the latest creation that stands, 0: not made by a change
  // Every creation this competitor stands for (the same entrant made at two, or made
  // over one read from the file, which is 0); none: read from the file only.
  std::vector<uint64_t> creations;
  uint32_t name = 0;  // the name its latest creation gave it (NameHash), 0: not known
  // Moved away by a clash, or (one read from the file) by a move: the competitor it was
  // made as, or the place it had in the file.
  std::string origin;
  // The bib it asked for (its creation's or its latest move's) where it stands under
  // another (a clash bib); 0: the bib it stands under.
  int asked = 0;
  // A leg of a relay team: the identity of the team it was made in (its creation, or the
  // mark of its place in the file), which it goes with wherever a clash puts the team;
  // 0: not known (an older peer's leg, or one read from the file).
  uint64_t team = 0;
  std::vector<std::pair<std::string, uint64_t>> fields;

  // Whether a change made on the competitor of creation `of` is of this one.
  bool Holds(uint64_t of) const {
    return creations.empty() ? of == 0 : std::find(creations.begin(), creations.end(), of) != creations.end();
  }
  // Read from the file (made by no change, or the same entrant as one read from it).
  bool FromFile() const { return Holds(0); }
  void Created(uint64_t order) {
    created = std::max(created, order);
    if (!Holds(order) || creations.empty()) creations.push_back(order);
  }

  // When its bib was set: by its creation or by the latest move that brought it there
  // (0: read from the file, never moved).
  uint64_t BibSet() const { return std::max(created, Field("X")); }

  uint64_t Field(const std::string& sub) const {
    for (const auto& [name, order] : fields)
      if (name == sub) return order;
    return 0;
  }
  void SetField(const std::string& sub, uint64_t order) {
    for (auto& [name, value] : fields)
      if (name == sub) {
        value = std::max(value, order);
        return;
      }
    fields.emplace_back(sub, order);
  }
};

// What is known of each competitor is kept in an entry of his own, which stays the same
// whatever bib he wears: a draw, a sheet or a clash that moves him re-points the bib he
// wears ("code|bib|leg") at his entry and leaves the entry as it is, so no history is
// copied from bib to bib, and two that change places at once keep each their own.
class Histories {
 public:
  using Entries = std::unordered_map<uint64_t, Versions>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  iterator find(const std::string& key) {
    const auto worn = worn_.find(key);
    return worn == worn_.end() ? entries_.end() : entries_.find(worn->second);
  }
  const_iterator find(const std::string& key) const {
    const auto worn = worn_.find(key);
    return worn == worn_.end() ? entries_.end() : entries_.find(worn->second);
  }
  iterator end() { return entries_.end(); }
  const_iterator end() const { return entries_.end(); }

  // The entry of the one at `key`, a new empty one where nothing is known of him.
  Versions& operator[](const std::string& key) {
    const auto worn = worn_.find(key);
    if (worn != worn_.end()) return entries_[worn->second];
    return entries_[Bind(key, 0)];
  }
  // The one at `key` is gone: his entry with him.
  void erase(const std::string& key) { Drop(Release(key)); }

  // The bib `key` no longer points at its entry, which stays: the entry (0 none).
  uint64_t Release(const std::string& key) {
    const auto worn = worn_.find(key);
    if (worn == worn_.end()) return 0;
    const uint64_t entry = worn->second;
    worn_.erase(worn);
    wearer_.erase(entry);
    return entry;
  }
  // `key` points at `entry` (0: a new empty one); an entry it pointed at before goes, as
  // does the bib `entry` was worn under. The entry.
  uint64_t Bind(const std::string& key, uint64_t entry) {
    Drop(Release(key));
    if (entry == 0) {
      entry = next_++;
      entries_.emplace(entry, Versions{});
    } else {
      Release(WearerOf(entry));
    }
    worn_[key] = entry;
    wearer_[entry] = key;
    return entry;
  }
  // The one at `from` is at `to` now, his entry with him. False: nothing known of him.
  bool Move(const std::string& from, const std::string& to) {
    const uint64_t entry = Release(from);
    if (entry == 0) return false;
    Bind(to, entry);
    return true;
  }

  void clear() {
    entries_.clear();
    worn_.clear();
    wearer_.clear();
  }
  // The entry the bib `key` points at, 0 none; the bib an entry is worn under, empty none.
  uint64_t EntryAt(const std::string& key) const {
    const auto worn = worn_.find(key);
    return worn == worn_.end() ? 0 : worn->second;
  }
  std::string WearerOf(uint64_t entry) const {
    const auto at = wearer_.find(entry);
    return at == wearer_.end() ? std::string() : at->second;
  }
  // Every bib with what is known of its wearer.
  template <typename Each>
  void ForEach(Each&& each) const {
    for (const auto& [key, entry] : worn_) each(key, entries_.at(entry));
  }

 private:
  void Drop(uint64_t entry) {
    if (entry) entries_.erase(entry);
  }

  Entries entries_;
  std::unordered_map<std::string, uint64_t> worn_;    // bib worn -> entry
  std::unordered_map<uint64_t, std::string> wearer_;  // entry -> bib worn
  uint64_t next_ = 1;
};

struct OrderState {
  std::mutex lock;
  uint32_t clock = 0;
  Histories competitors;
  std::unordered_map<std::string, uint64_t> classFields;
  std::unordered_map<std::string, uint64_t> deletions;
  // Competitor key -> where it went and the move's stamp.
  struct Moved {
    std::string to;
    uint64_t at = 0;
  };
  std::unordered_map<std::string, Moved> moves;
  // A deletion is a mark on the identity it took (a creation, or the mark of a place in
  // the file) -> the latest deletion's stamp: every change of that identity goes with
  // it, whenever it comes and whatever bib he wears, and no other identity is taken.
  std::unordered_map<uint64_t, uint64_t> deletedIds;
  // A bib's latest deletion: the creation of the competitor it took and his name. The
  // same entrant given the bib at another workstation, made earlier (one name, one bib:
  // one competitor), goes with him.
  std::unordered_map<std::string, std::pair<uint64_t, uint32_t>> deletedMade;
  // A bib's (or a whole class's, "code|*") latest deletion that named nobody: an older
  // peer's, which takes whoever the bib held when it was made, or a class deleted. A
  // deletion that names its competitor takes him alone, never a new entrant given the
  // bib at once elsewhere.
  std::unordered_map<std::string, uint64_t> unnamedDeletions;
  // Who may ask a bib ("code|bib"): the competitors (their keys) given that bib as the
  // one they ask (Versions::asked) since, each checked when looked up (AskingKeys), so
  // that working out who wears a bib does not walk the whole class.
  std::unordered_map<std::string, std::vector<std::string>> askedBy;
  // Who a change names, found without walking what stands: each identity (a creation, or
  // the mark of the place in the file of one a move or a clash took from it) -> the
  // entries holding it (Histories), which stay with their competitor through every move;
  // each key -> the keys of those a move or a clash took from it. Kept where what stands
  // is placed, checked when looked up (a key may hold another since).
  std::unordered_map<uint64_t, std::vector<uint64_t>> placed;
  std::unordered_map<std::string, std::vector<std::string>> cameFrom;
  // A team's identity -> the entries of the legs made in it (Versions::team).
  std::unordered_map<uint64_t, std::vector<uint64_t>> legsOf;
  // While a received change is decided: the moves made here and not sent yet (KeptMoves).
  const std::unordered_map<std::string, std::string>* kept = nullptr;
  // Per class code: the first bib and start the class keeps while it holds nobody
  // (GivenClass).
  struct GivenClass {
    int16_t firstNumber = 0;
    int32_t firstStart = 0;
    int32_t latestStart = 0;
    uint64_t at = 0;  // the stamp of the class record that gave them; 0: as held here
  };
  std::unordered_map<std::string, GivenClass> givenClasses;
};

OrderState& Order() {
  static OrderState state;
  return state;
}

// Tenths of a second since the start of 2025: a change made after another one seen here
// never gets a smaller clock, and one made later in the day mostly a larger one.
uint32_t NowTenths() {
  using namespace std::chrono;
  const auto tenths = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 100;
  constexpr int64_t kEpoch = 1735689600LL * 10;
  return static_cast<uint32_t>(std::max<int64_t>(tenths - kEpoch, 1));
}

std::string_view From(std::string_view r, size_t column) {
  return column < r.size() ? r.substr(column) : std::string_view();
}

int IntegerAt(std::string_view r, size_t column) { return atoi(std::string(From(r, column).substr(0, 12)).c_str()); }

std::string PointAt(std::string_view r, size_t column) {
  std::string text(From(r, column));
  char out[32];
  snprintf(out, sizeof out, "%.3f", ParseDecimal(text.data()));
  return out;
}

std::string Trimmed(std::string_view code) {
  const size_t nul = code.find('\0');
  if (nul != std::string_view::npos) code = code.substr(0, nul);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
}

std::string BibKey(const std::string& code, int bib) { return code + "|" + std::to_string(bib); }
std::string CompetitorKey(const std::string& code, int bib, int leg) {
  return BibKey(code, bib) + "|" + std::to_string(std::max(leg, 0));
}

// What a record changes.
struct Target {
  enum Kind { None, Competitor, ClassField, Deletion, Move } kind = None;
  std::string code;
  int bib = 0;
  int leg = 0;
  bool wholeClass = false;
  bool comment = false;  // a line of a comment: `code` is 'W' and its section
  std::string field;  // the field of the competitor or the class

  std::string Key() const { return CompetitorKey(code, bib, leg); }
};

// The leg's field of a whole record.
constexpr int kFieldLeg = 100;
// A whole record carries every field: it stands as one field of its own, "W".
constexpr const char* kWholeField = "W";

// A whole record (XML) of a competitor or a class: what it names. Other XML (a split
// point, an auxiliary class) names nothing here.
bool WholeRecord(std::string_view r, Target* t) {
  if (r.find("<intermediate>") != std::string_view::npos || r.find("<extraclasses>") != std::string_view::npos)
    return false;
  std::string code, classCode;
  int bib = 0, leg = 0, records = 0;
  bool competitor = false, cls = false, hasBib = false;
  FlatXmlHandler handler;
  handler.field = [&](std::string_view tag, const std::string& value) {
    int kind = 0;
    const int field = LookupFieldKey(tag, &kind);
    if (field < 0) return true;
    if (kind == kFieldKindCompetitor) competitor = true;
    if (kind == kFieldKindClass) cls = true;
    if (field == kFieldBib) {
      bib = atoi(value.c_str());
      hasBib = true;
    }
    if (field == kFieldClassId) code = Trimmed(std::string_view(value).substr(0, 6));
    if (field == kFieldClassCode) classCode = Trimmed(std::string_view(value).substr(0, 6));
    if (field == kFieldLeg) leg = std::max(atoi(value.c_str()), 0);
    return true;
  };
  handler.record = [&records](std::string_view) { ++records; };
  if (ScanFlatXml(r, handler) < 0 || records != 1 || competitor == cls) return false;
  t->field = kWholeField;
  if (cls) {
    if (classCode.empty()) return false;
    t->kind = Target::ClassField;
    t->code = classCode;
    return true;
  }
  if (!hasBib || code.empty()) return false;
  t->kind = Target::Competitor;
  t->code = code;
  t->bib = bib;
  t->leg = leg;
  return true;
}

// The records whose fields a whole record carries too, each by its field here.
struct RecordFields {
  const char* field;
  char record;
  int32_t sub;
};
constexpr RecordFields kRecordFields[] = {
    {"UN", 'U', 0}, {"US", 'U', 1}, {"UL", 'U', 2}, {"UP", 'U', 3}, {"UB", 'U', 4}, {"S", 'S', 0},
    {"L", 'L', 0},  {"H", 'H', 0},  {"J0", 'J', 0}, {"J1", 'J', 1}, {"P", 'P', 0},
};

// A comment line ('W', the section, "\\;", the line's key, "\\;", the text): a field of
// its section. A section cleared (no key) is its field "*": it takes away the lines
// written before it, not those written after it wherever they came first. A section
// moved with its competitor is no field.
constexpr const char* kClearedField = "*";
bool CommentLine(std::string_view r, Target* t) {
  constexpr std::string_view kSeparator = "\\;";
  const size_t first = r.find(kSeparator, 1);
  if (first == std::string_view::npos || first == 1) return false;
  const size_t keyAt = first + kSeparator.size();
  const size_t second = r.find(kSeparator, keyAt);
  const std::string_view key = r.substr(keyAt, second == std::string_view::npos ? std::string_view::npos : second - keyAt);
  const std::string_view text = second == std::string_view::npos ? std::string_view() : r.substr(second + kSeparator.size());
  const bool lineKey = !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
  if (!key.empty() && !lineKey && text.empty()) return false;
  t->kind = Target::ClassField;
  t->comment = true;
  t->code = "W" + std::string(r.substr(1, first - 1));
  t->field = key.empty() ? std::string(kClearedField) : std::string(key);
  return true;
}

Target TargetOf(std::string_view r) {
  Target t;
  if (!r.empty() && r[0] == '<') {
    WholeRecord(r, &t);
    return t;
  }
  if (!r.empty() && r[0] == 'W') {
    CommentLine(r, &t);
    return t;
  }
  // A deletion ends at its bib; every other record has its data after it.
  if (r.size() < (r[0] == 'D' ? 8u : 12u)) return t;
  const char kind = r[0];
  t.code = Trimmed(r.substr(1, 6));
  switch (kind) {
    case 'a': case 'b': case 'c': case 'i': case 'v':
      if (r.size() < 25) return t;
      t.kind = Target::ClassField;
      t.field = std::string(1, kind) + PointAt(r, 24);
      return t;
    case 'D': {
      t.kind = Target::Deletion;
      const std::string_view bib = From(r, 7);
      const size_t first = bib.find_first_not_of(' ');
      t.wholeClass = first != std::string_view::npos && bib[first] == '*';
      t.bib = t.wholeClass ? 0 : IntegerAt(r.substr(0, 11), 7);
      // A relay leg deleted alone carries its leg's mark after the bib.
      t.leg = t.wholeClass ? 0 : std::max(LegOfMark(r), 0);
      return t;
    }
    default: break;
  }
  t.bib = IntegerAt(r.substr(0, 11), 7);
  t.leg = std::max(LegOfMark(r), 0);
  switch (kind) {
    case 'X':
      if (r.size() < 19) return t;
      t.kind = Target::Move;
      t.field = "X";
      return t;
    case 'U': case 'J':
      t.kind = Target::Competitor;
      t.field = std::string(1, kind) + r[12];
      return t;
    case 'C':
      if (r.size() < 25) return t;
      t.kind = Target::Competitor;
      t.field = "C" + std::to_string(std::abs(IntegerAt(r, 24)));
      return t;
    case 'R':
      if (r.size() < 25) return t;
      t.kind = Target::Competitor;
      t.field = "R" + std::to_string(IntegerAt(r, 24));
      return t;
    case 'V': case 'B':
      if (r.size() < 25) return t;
      t.kind = Target::Competitor;
      t.field = std::string(1, kind) + PointAt(r, 24);
      return t;
    case 'L': case 'S': case 'H': case 'P':
      t.kind = Target::Competitor;
      t.field = std::string(1, kind);
      return t;
    default: return t;
  }
}

// The start-given flag is set by a start record and by the flags record alike: it has a
// stamp of its own, so that of the two the later one decides it.
constexpr const char* kStartGivenField = "F";
bool SetsStartGiven(char kind) { return kind == 'S' || kind == 'P'; }

// What an empty class keeps. While a class has competitors its first bib and first start
// are worked out from them (the lowest bib not a clash bib, the earliest start); a class
// holding nobody keeps those it was given: by its record that stands (the latest, made
// here or received: an operator's first bib on a class sheet or a draw, or what the
// workstation that sent it worked out), or, before any, what it held when a peer's
// change of it first came here (what the competition file gave it, at every workstation
// alike). Never what a recount here left: a class two deletions empty would keep the
// first bib and start of the one deleted second, which hang on the order the deletions
// came in. The latest start, which no record carries, is the first start given.
using GivenClass = OrderState::GivenClass;
// The class record's fields (field codes) that give it.
constexpr int kClassFirstStartField = 72;
constexpr int kClassFirstNumberField = 73;

// The class of `code` as it is held now, where nothing was given it yet. Called under the
// lock.
void NoteClassGiven(OrderState& o, const std::string& code) {
  if (code.empty() || o.givenClasses.count(code)) return;
  const int cls = FindClassByCode(code);
  if (cls < 1) return;
  const ClassRecord& k = ClassAt(cls);
  o.givenClasses[code] = {k.firstNumber, k.firstStart, k.latestStart, 0};
}

// A class's whole record (XML): the first bib and start it gives, over `given`. False: it
// carries no first bib.
bool GivenByClassRecord(std::string_view r, GivenClass* given) {
  bool number = false;
  GivenClass out = *given;
  FlatXmlHandler handler;
  handler.field = [&](std::string_view tag, const std::string& value) {
    int kind = 0;
    const int field = LookupFieldKey(tag, &kind);
    if (kind != kFieldKindClass) return true;
    if (field == kClassFirstNumberField) {
      out.firstNumber = static_cast<int16_t>(std::clamp(atoi(value.c_str()), -32768, 32767));
      number = true;
    }
    if (field == kClassFirstStartField) out.firstStart = out.latestStart = ParseCompactTime(value);
    return true;
  };
  if (ScanFlatXml(r, handler) < 0 || !number) return false;
  *given = out;
  return true;
}

std::string Hex(uint64_t v);
std::string Word(std::string key);

// What the class of `code` keeps empty, as the journal keeps it.
std::string GivenLine(const std::string& code, const GivenClass& g) {
  return "b " + Word(code) + " " + std::to_string(g.firstNumber) + " " + std::to_string(g.firstStart) + " " +
         std::to_string(g.latestStart) + " " + Hex(g.at) + "\n";
}

// Whether `t` is a class's whole record.
bool WholeClassRecord(const Target& t) { return t.kind == Target::ClassField && !t.comment && t.field == kWholeField; }

// A class's whole record made at `s`, received or made here, gives the class what it
// keeps empty, unless a later record gave it already (as the later stands). The line of
// what it gave (none: nothing). Called under the lock.
std::string TakeGivenOfClassRecord(OrderState& o, const Target& t, std::string_view record, uint64_t s) {
  if (!WholeClassRecord(t)) return {};
  const auto standing = o.classFields.find(t.code + "|" + kWholeField);
  if (standing != o.classFields.end() && standing->second > s) return {};
  const auto at = o.givenClasses.find(t.code);
  GivenClass given = at == o.givenClasses.end() ? GivenClass{} : at->second;
  if (given.at >= s || !GivenByClassRecord(record, &given)) return {};
  given.at = s;
  o.givenClasses[t.code] = given;
  return GivenLine(t.code, given);
}

// While a received change decided here is applied (its record applied without a
// decision keeps the class as the applying left it).
thread_local int applyingDecided = 0;

// A received change took the last competitor of the class of `code` (a deletion, a move
// away): the class holds what it was given (GivenClass), not what the recount before it
// left. Its count is 0 already.
void KeepGivenOfEmptiedClass(const std::string& code) {
  if (applyingDecided == 0) return;
  const int cls = FindClassByCode(code);
  if (cls < 1 || ClassAt(cls).athletes != 0) return;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) return;
  GivenClass given;
  {
    OrderState& o = Order();
    std::lock_guard<std::mutex> guard(o.lock);
    const auto at = o.givenClasses.find(code);
    if (at == o.givenClasses.end()) return;
    given = at->second;
  }
  std::lock_guard<std::recursive_mutex> lock(Event().dataLock);
  ClassRecord& k = ClassAt(cls);
  k.firstNumber = given.firstNumber;
  k.firstStart = given.firstStart;
  k.latestStart = given.latestStart;
}

}  // namespace

void TakeAppliedRecord(std::string_view record) {
  const Target t = TargetOf(record.substr(0, strnlen(record.data(), record.size())));
  // A class a received change left holding nobody keeps what it was given; so does one a
  // record of it came to (the latest start, which no record carries, with it).
  if (t.kind == Target::Move || (t.kind == Target::Deletion && !t.wholeClass) || WholeClassRecord(t))
    KeepGivenOfEmptiedClass(t.code);
  // A class deleted takes what it kept empty with it: one made again under its code is
  // another class.
  if (t.kind == Target::Deletion && t.wholeClass && FindClassByCode(t.code) < 1) {
    OrderState& o = Order();
    std::lock_guard<std::mutex> guard(o.lock);
    o.givenClasses.erase(t.code);
  }
  const bool competitor =
      t.kind == Target::Competitor || t.kind == Target::Move || (t.kind == Target::Deletion && !t.wholeClass);
  const int cls = t.kind == Target::ClassField && !t.comment ? FindClassByCode(t.code) : 0;
  TakeReceivedChanges(competitor, std::max(cls, 0));
}

namespace {

int CompetitorIndex(const Target& t) {
  const int cls = FindClassByCode(t.code);
  if (cls < 1) return -1;
  return KeyedCompetitor(cls, t.bib, t.leg);
}

// The competitor a key ("code|bib|leg") names.
Target TargetAt(const std::string& key) {
  Target t;
  const size_t bar = key.find('|');
  const size_t second = key.find('|', bar + 1);
  t.kind = Target::Competitor;
  t.code = key.substr(0, bar);
  t.bib = atoi(key.c_str() + bar + 1);
  t.leg = second == std::string::npos ? 0 : atoi(key.c_str() + second + 1);
  return t;
}

// `key` joins `keys` once.
template <typename T>
void AddKey(std::vector<T>& keys, const T& key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// The competitor at `key` asks the bib its Versions say (if any): noted for AskingKeys.
void NoteAsked(OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end() || at->second.asked == 0) return;
  AddKey(o.askedBy[BibKey(TargetAt(key).code, at->second.asked)], key);
}

uint32_t FileHash(const std::string& key);

// What stands at `key` was placed there (made, moved, or given an origin): its identities
// and its origin lead to it, and the bib it asks.
void NotePlaced(OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) return;
  const Versions& v = at->second;
  const uint64_t entry = o.competitors.EntryAt(key);
  const auto note = [entry](std::vector<uint64_t>& entries) { AddKey(entries, entry); };
  for (const uint64_t made : v.creations)
    if (made) note(o.placed[made]);
  if (!v.origin.empty()) {
    AddKey(o.cameFrom[v.origin], key);
    if (v.FromFile()) note(o.placed[FileHash(v.origin)]);
  }
  if (v.team) note(o.legsOf[v.team]);
  NoteAsked(o, key);
}

// The bibs now worn by the entries `identity` was placed in (none: an empty list). An
// entry keeps its wearer through every move, so this is where he is now.
std::vector<std::string> PlacedAt(const OrderState& o, uint64_t identity) {
  std::vector<std::string> out;
  const auto at = o.placed.find(identity);
  if (at == o.placed.end()) return out;
  for (const uint64_t entry : at->second)
    if (std::string key = o.competitors.WearerOf(entry); !key.empty()) out.push_back(std::move(key));
  return out;
}

// The keys of the competitors asking `bib` of the class of `code` while another bib is
// theirs; those that no longer ask it are let go.
const std::vector<std::string>& AskingKeys(OrderState& o, const std::string& code, int bib) {
  static const std::vector<std::string> none;
  const auto at = o.askedBy.find(BibKey(code, bib));
  if (at == o.askedBy.end()) return none;
  std::erase_if(at->second, [&o, bib](const std::string& key) {
    const auto held = o.competitors.find(key);
    return held == o.competitors.end() || held->second.asked != bib;
  });
  return at->second;
}

// The value of a tag of a whole record (XML) replaced; the tag's case as it stands.
std::string WithXmlValue(std::string r, const char* tag, const std::string& value) {
  std::string lower = r;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  std::string name(tag);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  const size_t open = lower.find("<" + name + ">");
  if (open == std::string::npos) return r;
  const size_t from = open + name.size() + 2;
  const size_t close = lower.find("</" + name + ">", from);
  if (close == std::string::npos) return r;
  r.replace(from, close - from, value);
  return r;
}

// The record as it names the competitor at `key` ("code|bib|leg").
std::string Forwarded(std::string_view record, const std::string& key) {
  std::string r(record);
  const size_t bar = key.find('|');
  const std::string code = key.substr(0, bar);
  const int bib = atoi(key.c_str() + bar + 1);
  if (!r.empty() && r[0] == '<') {
    r = WithXmlValue(r, FieldCatalogue(kFieldBib).key, std::to_string(bib));
    Target named;
    if (WholeRecord(r, &named) && named.code != code) r = WithXmlValue(r, FieldCatalogue(kFieldClassId).key, code);
    return r;
  }
  char text[16];
  snprintf(text, sizeof text, "%-6.6s%04d", code.c_str(), bib);
  if (r.size() < 11) r.resize(11, ' ');
  r.replace(1, 10, text, 10);
  return r;
}

// A deletion's record as it names the competitor at `to`: his bib, and his leg's mark
// where he is a leg (a leg shares its bib with its team).
std::string DeletionOf(const std::string& record, const std::string& to) {
  const Target at = TargetAt(to);
  char bib[16];
  snprintf(bib, sizeof bib, "%04d%c", at.bib, at.leg > 0 ? LegMark(at.leg) : ' ');
  return Forwarded(record, to).substr(0, 7) + bib;
}

// Marked: a deletion of one not here; it stands as a mark on him and takes nobody else.
enum class Verdict { Apply, Stale, Deleted, Wait, Marked };

std::string ClashKey(const std::string& key) {
  const Target t = TargetAt(key);
  return CompetitorKey(t.code, ClashBib(t.bib), t.leg);
}

// A name as a creation gives it ('U' and 'N' at 12, the name from 13): trimmed, hashed;
// 0 none.
uint32_t NameHash(std::string_view name) {
  name = name.substr(0, 32);
  while (!name.empty() && (name.back() == ' ' || name.back() == 0)) name.remove_suffix(1);
  if (name.empty()) return 0;
  uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h ? h : 1;
}
uint32_t CreationName(std::string_view r) {
  return r.size() > 13 && r[0] == 'U' && r[12] == 'N' ? NameHash(r.substr(13)) : 0;
}

// A competitor read from the file is known by the place it had there (its class, bib
// and leg), which stays with him whatever moves him: a change of one that moved names it
// by that place's mark (clock 0, its hash), so that a change made unaware of a move (a
// class drawn anew with new bibs elsewhere) follows him, never the one given his bib
// since. One that never moved is named 0, as ever: the place it holds.
uint32_t FileHash(const std::string& key) { return static_cast<uint32_t>(FilePlaceMark(key)); }
bool IsFileMark(uint64_t of) { return of != 0 && (of >> 32) == 0; }
// The place in the file of the competitor read from it held at `key` with `v`.
const std::string& FilePlace(const Versions& v, const std::string& key) { return v.origin.empty() ? key : v.origin; }

// What a change made here names its competitor by: its creation; for one read from the
// file that moved, the mark of its place in the file; 0 otherwise.
uint64_t IdentityAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) return 0;
  const Versions& v = at->second;
  if (v.created) return v.created;
  if (v.FromFile() && !v.origin.empty() && v.origin != key) return FileHash(v.origin);
  return 0;
}

// Whether the competitor held at `k` with `v` is the one a change made on `of` names (0 or a
// file mark: the one read from the file at that place, 0 the place `named`).
bool IsNamed(const Versions& v, const std::string& k, uint64_t of, const std::string& named) {
  if (of != 0 && !IsFileMark(of)) return v.Holds(of);
  const uint32_t place = of ? static_cast<uint32_t>(of) : FileHash(named);
  return v.FromFile() && FileHash(FilePlace(v, k)) == place;
}

// The one held at the place in the file that `place` marks, of the class and leg of `t`,
// where he never moved (nothing known of him, or known at that place): a change made
// where a clash or a move had taken him elsewhere finds him here too. Empty: none.
std::string HeldAtFilePlace(const OrderState& o, const Target& t, uint32_t place) {
  const int cls = FindClassByCode(t.code);
  if (cls < 1) return {};
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.leg != t.leg || c.bib < 1) continue;
    const std::string k = CompetitorKey(t.code, c.bib, t.leg);
    if (FileHash(k) != place) continue;
    const auto at = o.competitors.find(k);
    if (at == o.competitors.end() || (at->second.FromFile() && at->second.origin.empty())) return k;
  }
  return {};
}

// Where the competitor made at `of` (0: read from the file as `key`; a file mark: read
// from the file at the place it names) is now: `key` itself, or where a move or a clash
// took it; empty when it is nowhere here. A new entrant is never taken for one held at
// `key` of which nothing is known (one read from the file): a change naming him waits
// for his creation.
std::string FindIncarnation(const OrderState& o, uint64_t of, const std::string& key) {
  const auto at = o.competitors.find(key);
  const bool here = CompetitorIndex(TargetAt(key)) >= 0;
  if (of == 0 || IsFileMark(of)) {
    const uint32_t place = of ? static_cast<uint32_t>(of) : FileHash(key);
    // Where nothing is known of the one held, it has its place in the file.
    if (here && (at == o.competitors.end() ? FileHash(key) == place : IsNamed(at->second, key, of, key))) return key;
    for (const std::string& other : PlacedAt(o, place)) {
      const auto v = o.competitors.find(other);
      if (other != key && v != o.competitors.end() && !v->second.origin.empty() && IsNamed(v->second, other, of, key) &&
          CompetitorIndex(TargetAt(other)) >= 0)
        return other;
    }
    return HeldAtFilePlace(o, TargetAt(key), place);
  }
  if (here && at != o.competitors.end() && at->second.Holds(of)) return key;
  for (const std::string& other : PlacedAt(o, of)) {
    const auto v = o.competitors.find(other);
    if (other != key && v != o.competitors.end() && v->second.Holds(of) && CompetitorIndex(TargetAt(other)) >= 0)
      return other;
  }
  return {};
}

// The named competitor is not here: whether it was deleted (0: not known to be).
uint64_t DeletionOfNamed(const OrderState& o, uint64_t of, const Target& t);

// How many clash bibs (ClashBib, one after another) lead from `asked` to `worn`: 0 the
// same bib, -1 none.
int ClashHops(int asked, int worn) {
  for (int hops = 0, bib = asked; hops < 1000; ++hops, bib = ClashBib(bib))
    if (bib == worn) return hops;
  return -1;
}
int ClashBibAfter(int bib, int hops) {
  for (int k = 0; k < hops; ++k) bib = ClashBib(bib);
  return bib;
}

// Whether the class of `code` is a relay class (its teams have legs).
bool RelayClass(const std::string& code) {
  const int cls = FindClassByCode(code);
  return cls >= 1 && ClassAt(cls).legs != 0;
}

// The bib the one at `key` asks: the one he wears unless a clash put him elsewhere.
int AskedAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at != o.competitors.end() && at->second.asked ? at->second.asked : TargetAt(key).bib;
}

// A leg of a relay team as it stands: its record, where it is, the bib it asks.
struct Leg {
  int index = -1;
  std::string key;
  int asked = 0;
};

// The legs of the team whose record is at `teamKey` (leg 0): those made in it (they name
// it on their creation) and those the table ties to it by its team number (read from the
// file with it). A team goes to a clash bib with its legs, each to the clash bib of the
// bib it asks as many steps on as the team (ClashHops), so that a team's legs are found
// by the team, never taken for another team's given the same bibs.
// `index`: the team's record, where two are held under its key (-1: the one found there).
std::vector<Leg> LegsOfTeam(const OrderState& o, const std::string& teamKey, int index = -1) {
  std::vector<Leg> out;
  const int team = TargetAt(teamKey).leg != 0 ? -1 : index >= 0 ? index : CompetitorIndex(TargetAt(teamKey));
  if (team < 0 || !RelayClass(TargetAt(teamKey).code)) return out;
  const auto add = [&o, &out](int index) {
    const Competitor& c = CompetitorAt(index);
    if (c.leg == 0 || c.classIndex < 1) return;
    if (std::any_of(out.begin(), out.end(), [index](const Leg& l) { return l.index == index; })) return;
    const std::string key = CompetitorKey(Trimmed(std::string_view(ClassAt(c.classIndex).code.data(), 6)), c.bib, c.leg);
    out.push_back({index, key, AskedAt(o, key)});
  };
  const auto held = o.competitors.find(teamKey);
  if (held != o.competitors.end()) {
    std::vector<uint64_t> identities;
    for (const uint64_t made : held->second.creations)
      if (made) identities.push_back(made);
    if (held->second.FromFile()) identities.push_back(FileHash(FilePlace(held->second, teamKey)));
    for (const uint64_t identity : identities) {
      const auto legs = o.legsOf.find(identity);
      if (legs == o.legsOf.end()) continue;
      for (const uint64_t entry : legs->second) {
        const std::string key = o.competitors.WearerOf(entry);
        if (key.empty()) continue;
        // Where a sheet here moved another team's leg onto this leg's bib (its move not
        // stamped yet), two records share the key: this team's is the one its team
        // number does not tie to another team.
        const Target at = TargetAt(key);
        const int own = TeamNumber(CompetitorAt(team));
        int index = -1;
        for (const int holder : KeyedHolders(FindClassByCode(at.code), at.bib, at.leg)) {
          const int number = TeamNumber(CompetitorAt(holder));
          if (own != 0 && number != 0 && number != own) continue;
          index = holder;
          if (number == own) break;
        }
        if (index >= 0) add(index);
      }
    }
  }
  if (TeamNumber(CompetitorAt(team)) != 0) {
    std::vector<uint16_t> members(64);
    const int n = CollectTeamMembers(team, members);
    for (int k = 0; k < n && members[static_cast<size_t>(k)] != kEndOfMembers; ++k)
      if (members[static_cast<size_t>(k)] != team) add(members[static_cast<size_t>(k)]);
  }
  return out;
}

// How many clash bibs on from the bib it asks the team of the leg at `key` stands: where
// it is known by the team it was made in, else by the team number of its record; 0 none.
int TeamHopsOfLeg(const OrderState& o, const std::string& key) {
  const Target t = TargetAt(key);
  std::string teamAt;
  const auto at = o.competitors.find(key);
  if (at != o.competitors.end() && at->second.team) {
    teamAt = FindIncarnation(o, at->second.team, CompetitorKey(t.code, t.bib, 0));
  } else if (const int leg = CompetitorIndex(t); leg >= 0 && TeamNumber(CompetitorAt(leg)) != 0) {
    const int team = FindTeamRecordByNumber(TeamNumber(CompetitorAt(leg)));
    if (team >= 0 && team != leg && CompetitorAt(team).classIndex >= 1)
      teamAt = CompetitorKey(Trimmed(std::string_view(ClassAt(CompetitorAt(team).classIndex).code.data(), 6)),
                             CompetitorAt(team).bib, 0);
  }
  return teamAt.empty() ? 0 : std::max(ClashHops(AskedAt(o, teamAt), TargetAt(teamAt).bib), 0);
}

// A competitor taken away from `key` by a clash, made before `before`: the latest such.
std::string FindMovedAway(const OrderState& o, const std::string& key, uint64_t before) {
  std::string found;
  uint64_t latest = 0;
  const auto from = o.cameFrom.find(key);
  if (from == o.cameFrom.end()) return found;
  for (const std::string& other : from->second) {
    const auto at = o.competitors.find(other);
    if (at == o.competitors.end()) continue;
    const Versions& v = at->second;
    if (v.origin == key && v.created < before && (found.empty() || v.created >= latest) &&
        CompetitorIndex(TargetAt(other)) >= 0) {
      found = other;
      latest = v.created;
    }
  }
  return found;
}

uint64_t CreatedAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at == o.competitors.end() ? 0 : at->second.created;
}

// When the bib of the competitor at `key` was set (Versions::BibSet), 0 never.
uint64_t BibSetAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at == o.competitors.end() ? 0 : at->second.BibSet();
}

// The latest deletion of the bib (or of its whole class), 0 none.
uint64_t DeletedAt(const OrderState& o, const std::string& code, int bib) {
  uint64_t deleted = 0;
  for (const std::string& k : {BibKey(code, bib), code + "|*"}) {
    const auto at = o.deletions.find(k);
    if (at != o.deletions.end()) deleted = std::max(deleted, at->second);
  }
  return deleted;
}

// The deletion mark of `identity`, 0 none.
uint64_t DeletionMark(const OrderState& o, uint64_t identity) {
  const auto at = o.deletedIds.find(identity);
  return at == o.deletedIds.end() ? 0 : at->second;
}

// The identities a deletion of the bib takes: of each leg held there, his creations and,
// for one read from the file, the mark of his place there. Where nothing is known of a
// leg, the one there is read from the file at that place: counted where the table holds
// him (`inTable`), else (the deletion was applied here already) for every leg the class has.
// A leg deleted alone (`onlyLeg` above 0) takes that leg's identities alone.
std::vector<uint64_t> TakenAt(const OrderState& o, const std::string& code, int bib, bool inTable, int onlyLeg) {
  std::vector<uint64_t> out;
  const int cls = FindClassByCode(code);
  const int legs = cls >= 1 ? ClassAt(cls).legs : 0;
  for (int leg = onlyLeg; leg <= (onlyLeg > 0 ? onlyLeg : legs); ++leg) {
    const std::string key = CompetitorKey(code, bib, leg);
    const auto at = o.competitors.find(key);
    if (at == o.competitors.end()) {
      if (!inTable || CompetitorIndex(TargetAt(key)) >= 0) AddKey<uint64_t>(out, FileHash(key));
      continue;
    }
    for (const uint64_t made : at->second.creations)
      if (made) AddKey(out, made);
    if (at->second.FromFile()) AddKey<uint64_t>(out, FileHash(FilePlace(at->second, key)));
  }
  return out;
}

// The deletion that took the competitor named `of` (a creation or a file place's mark;
// `t` names the bib the change carries), 0 none: the mark a deletion left on him, or one
// that named nobody (an older peer's deletion of the bib, a class deleted) made after he
// was. A deletion of another competitor of the bib never takes him, whatever its stamp.
uint64_t DeletionOfNamed(const OrderState& o, uint64_t of, const Target& t) {
  if (const uint64_t mark = DeletionMark(o, of)) return mark;
  const bool fromFile = of == 0 || IsFileMark(of);
  uint64_t unnamed = 0;
  for (const std::string& k : {BibKey(t.code, t.bib), t.code + "|*"}) {
    // One read from the file was there before any deletion: only his class's takes him
    // unnamed (a bib's took him where he stood, and marked him).
    if (fromFile && k != t.code + "|*") continue;
    const auto at = o.unnamedDeletions.find(k);
    if (at != o.unnamedDeletions.end()) unnamed = std::max(unnamed, at->second);
  }
  return fromFile || unnamed > of ? unnamed : 0;
}

// The keys of the lines of comment section `code` ('W' and the section) that a change
// after `s` wrote: a clear made at `s` takes away only the lines written before it.
std::vector<std::string> LinesWrittenAfter(const OrderState& o, const std::string& code, uint64_t s) {
  std::vector<std::string> out;
  const std::string prefix = code + "|";
  for (const auto& [key, order] : o.classFields)
    if (order > s && key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
        key.compare(prefix.size(), std::string::npos, kClearedField) != 0)
      out.push_back(key.substr(prefix.size()));
  return out;
}

struct Decision {
  Verdict verdict = Verdict::Apply;
  Target target;
  ChangeStamp stamp;
  std::string record;  // as applied (a change of a moved bib names where it went)
  // Flags the change leaves as they are here: the start-given flag when a later change
  // decided it, and the comment mark, which follows the comments held here.
  uint32_t keepFlags = 0;
  // A whole record: the fields a later change decided, kept as they are.
  std::vector<const RecordFields*> keep;
  // A comment cleared: its lines written after the clear, kept as they are.
  std::vector<std::string> keepLines;
  // A deletion of a competitor clears the comment section of the bib it names as it was
  // made ('W' and the section; empty for a class), as the deleting workstation dropped
  // it: a competitor renumbered here meanwhile does not take another's comment with him.
  std::string clearsComment;
  std::vector<std::string> commentKept;
  // A creation: two new competitors under one bib. `moveAway` the one held here, which
  // goes to its clash bib first; without it the change itself went to its clash bib.
  bool clash = false;
  std::string moveAway;
  std::string clashOf;  // the bib both were given
  // A creation over the same entrant read from the file here: that one is it too.
  bool overFile = false;
  // A deletion forwarded to where its competitor went: the bib it named.
  std::string namedBib;
  // A deletion: the creation and the name of the competitor it takes, when made; the
  // identities it takes (each left with its mark).
  uint64_t deletedCreation = 0;
  std::vector<uint64_t> takes;
  uint32_t deletedName = 0;
  // A creation kept out by his deletion's mark (its stamp); `sameEntrant`: the one held
  // under his bib is he, made at another workstation (TakeSameEntrant).
  uint64_t markedOut = 0;
  bool sameEntrant = false;
  // Applied where a move made here, not sent yet, took its competitor: it stands at the
  // competitor it named (`settled`), which that move carries on when it is stamped.
  bool settledElsewhere = false;
  Target settled;
  // A creation: the bib it asked for (where it went to a clash bib, it still asks it).
  int askedBib = 0;
  // A leg's creation: the team it was made in (0 none), and whether it was taken to where
  // that team stands already.
  uint64_t team = 0;
  bool legPlaced = false;
  // A leg's move taken on with its team to a clash bib: the bib it asked (0 none).
  int legAsked = 0;
};

void Raise(OrderState& o, uint32_t clock) { o.clock = std::max(o.clock, clock); }

// The competitors this workstation moved (a draw, a sheet in a dialog still open) whose
// moves have not gone to the peers: where each competitor, by the key it had, is now.
// Those moves are stamped when they go, after every received change applied before, so
// they are later than all of them.
std::unordered_map<std::string, std::string> KeptMoves() {
  std::unordered_map<std::string, std::string> now;
  for (const FoundChange& f : KeptOwnMoves()) {
    const std::string from = CompetitorKey(Trimmed(f.oldCode), f.oldBib, f.leg);
    const std::string to = CompetitorKey(Trimmed(f.newCode), f.newBib, f.leg);
    const auto went = std::find_if(now.begin(), now.end(), [&from](const auto& p) { return p.second == from; });
    if (went != now.end())
      went->second = to;
    else
      now[from] = to;
  }
  std::erase_if(now, [](const auto& p) { return p.first == p.second; });
  return now;
}

// A change of the competitor held with `v` against what stands of his fields: false (and
// Stale) where a later change of its field stands; else the flags and fields of a whole
// record that later changes decided are kept.
bool WeighFields(const Versions& v, Decision& d, uint64_t s) {
  const Target& t = d.target;
  if (v.Field(t.field) > s) {
    d.verdict = Verdict::Stale;
    return false;
  }
  if ((SetsStartGiven(d.record[0]) || t.field == kWholeField) && v.Field(kStartGivenField) > s)
    d.keepFlags |= kFlagOwnStartTime;
  if (t.field == kWholeField)
    for (const RecordFields& f : kRecordFields)
      if (v.Field(f.field) > s) d.keep.push_back(&f);
  return true;
}

// A received change that stands, of a competitor a move made here and not sent yet took
// elsewhere: it was made before that move (the move is stamped later), so it lands on
// the competitor where the move took him, as at the peers, which take it before the
// move; never on another given the bib here since. It stands at the bib it named, which
// the move, when it is stamped, carries on with the competitor.
void FollowKeptMove(const OrderState& o, Decision& d, const std::unordered_map<std::string, std::string>& kept,
                    const std::string& named) {
  if (kept.empty() || d.verdict != Verdict::Apply) return;
  // A new entrant given a bib the dialog's move took another from or brought another to:
  // who held the bib when he was made, and which of the two stays, the moves decide once
  // they are stamped; he waits for them. The same entrant come again follows him below.
  if (d.stamp.creation) {
    const auto at = o.competitors.find(named);
    const bool same = at != o.competitors.end() && !at->second.creations.empty() && at->second.Holds(d.stamp.Order());
    const bool touched = std::any_of(kept.begin(), kept.end(), [&named](const auto& move) {
      return move.first == named || move.second == named;
    });
    if (touched && !same) {
      d.verdict = Verdict::Wait;
      return;
    }
  }
  if (d.clash) return;
  const Target t = d.target;
  std::string key;
  if (t.kind == Target::Competitor || t.kind == Target::Move)
    key = t.Key();
  else if (t.kind == Target::Deletion && !t.wholeClass)
    key = CompetitorKey(t.code, t.bib, t.leg);
  const auto to = key.empty() ? kept.end() : kept.find(key);
  if (to == kept.end()) {
    // One the dialog's move brought to the bib is not the one a change made before that
    // move names: the change waits until the move is stamped, and is then decided by it.
    for (const auto& [from, into] : kept)
      if (into == key) {
        d.verdict = Verdict::Wait;
        return;
      }
    return;
  }
  // A creation follows only where it made the one the move took (it comes again, as after
  // a copy that held him): another new entrant given the bib stays under it.
  if (d.stamp.creation) {
    const auto at = o.competitors.find(key);
    if (at == o.competitors.end() || at->second.creations.empty() || !at->second.Holds(d.stamp.Order())) return;
  }
  // A change of a field decided here since (his bib left empty by the move, the
  // decision above did not see him): passed over, as where he had not moved.
  // Weighed once: where the bib was held here, the decision above did it.
  if (!d.stamp.creation && (t.kind == Target::Competitor || t.kind == Target::Move) &&
      CompetitorIndex(TargetAt(key)) < 0) {
    const auto at = o.competitors.find(key);
    if (at != o.competitors.end() && !WeighFields(at->second, d, d.stamp.Order())) return;
  }
  if (t.kind == Target::Deletion) {
    d.record = DeletionOf(d.record, to->second);
  } else {
    d.record = Forwarded(d.record, to->second);
  }
  d.settledElsewhere = true;
  d.settled = t;
  d.target = TargetOf(d.record);
}

// A move onto a bib another competitor holds (a sheet kept open while a draw gave its
// competitor's bib to another, and written back; a sheet moving its competitor to another
// class onto a bib given there at once elsewhere): of the two, the one moved
// there later (by the stamp of the move that brought him; one never moved, 0) keeps the
// bib, and the other goes to its clash bib, as two new entrants given one bib do. So every
// workstation ends alike whichever of the two moves came first, and a change by the bib
// lands on the same one everywhere. A team steps aside with its legs (SettleBib), whose
// own moves then follow it (MoveLegWithTeam). Called under the lock, once the move stands.
void OntoHeldBib(const OrderState& o, Decision& d) {
  const Target& t = d.target;
  if (t.kind != Target::Move || d.verdict != Verdict::Apply || t.leg != 0 || d.record.size() < 19) return;
  const std::string code = Trimmed(d.record.substr(12, 6));
  const int bib = IntegerAt(d.record, 18);
  const int cls = FindClassByCode(code);
  const std::string to = CompetitorKey(code, bib, 0);
  if (bib < 1 || to == t.Key() || cls < 1 || CompetitorIndex(TargetAt(to)) < 0) return;
  // Brought there by a move made here and not sent yet (a draw still open), which is
  // stamped later than this: the move waits for it and is decided by it then.
  if (o.kept && std::any_of(o.kept->begin(), o.kept->end(), [&to](const auto& move) { return move.second == to; })) {
    d.verdict = Verdict::Wait;
    return;
  }
  // The one held steps aside while the move is applied; who of the two wears the bib is
  // then worked out from what stands (SettleBib).
  d.clash = true;
  d.clashOf = to;
  d.moveAway = to;
}

// A move of a leg whose team a clash put under a clash bib: the leg goes as many clash bibs
// on from the bib it was moved to as its team stands from the bib it asks, and asks that
// bib, so that it stays with its team whichever came first.
void MoveLegWithTeam(const OrderState& o, Decision& d) {
  const Target& t = d.target;
  if (t.kind != Target::Move || t.leg == 0 || d.verdict != Verdict::Apply || d.record.size() < 23 ||
      !RelayClass(t.code))
    return;
  const int hops = TeamHopsOfLeg(o, t.Key());
  const int asked = IntegerAt(d.record, 18);
  if (hops <= 0 || asked < 1) return;
  char bib[16];
  snprintf(bib, sizeof bib, "%05d", ClashBibAfter(asked, hops));
  d.record.replace(18, 5, bib);
  d.legAsked = asked;
}

// A step of deciding a record: done, or the record forwarded to where its competitor
// is now and to be decided again there.
enum class Step { Done, Forwarded };

// A change of a class's field or a comment line: the later stamp of the field stands.
Step DecideClassField(const OrderState& o, Decision& d, uint64_t s) {
  const Target& t = d.target;
  const auto at = o.classFields.find(t.code + "|" + t.field);
  if (at != o.classFields.end() && at->second > s) d.verdict = Verdict::Stale;
  // A comment goes by its section's name alone, whoever holds the bib here: a line
  // written before a clear of its section (or a deletion of the competitor the
  // bib named where it was made) is taken away with it, a later one stays.
  if (t.comment && t.field == kClearedField) {
    if (d.verdict == Verdict::Stale) return Step::Done;
    d.keepLines = LinesWrittenAfter(o, t.code, s);
  } else if (t.comment) {
    const auto cleared = o.classFields.find(t.code + "|" + kClearedField);
    if (cleared != o.classFields.end() && cleared->second > s) d.verdict = Verdict::Stale;
  }
  return Step::Done;
}

// Whether the bib a deletion made at `s` names was made again after it (an entrant given
// it anew, the same one as the one held there): he stays.
bool MadeAgainAfter(const OrderState& o, const Target& t, uint64_t s) {
  for (int leg = 0; leg <= 52; ++leg)
    if (CreatedAt(o, CompetitorKey(t.code, t.bib, leg)) > s) return true;
  return false;
}

// The deletion's record forwarded to the competitor at `to`; `named`: the bib it named
// stands deleted too.
void ForwardDeletion(Decision& d, const std::string& to, bool named = true) {
  if (named && d.namedBib.empty()) d.namedBib = BibKey(d.target.code, d.target.bib);
  d.record = DeletionOf(d.record, to);
}

// A deletion that names its competitor (`identity`) takes him wherever he stands now
// (any bib, a clash bib, another class) and no other, whatever the bib it names holds
// here. Where he is not (not made here yet, or taken already) it stands as a mark on
// him, which keeps him out whenever he comes.
Step DecideNamedDeletion(const OrderState& o, Decision& d, uint64_t identity, uint64_t s) {
  const Target& t = d.target;
  const std::string first = CompetitorKey(t.code, t.bib, t.leg);
  std::string where = FindIncarnation(o, identity, first);
  // One whose row a move made here and not sent yet took: taken where that move took
  // him (FollowKeptMove), as the peers, which take the deletion before the move.
  if (where.empty() && o.kept && o.kept->count(first)) {
    const auto at = o.competitors.find(first);
    if (at != o.competitors.end() ? IsNamed(at->second, first, identity, first) : identity == FileHash(first))
      where = first;
  }
  if (where.empty()) {
    d.verdict = Verdict::Marked;
    d.takes = {identity};
    return Step::Done;
  }
  if (where != first) {
    ForwardDeletion(d, where);
    return Step::Forwarded;
  }
  if (MadeAgainAfter(o, t, s)) {
    d.verdict = Verdict::Stale;
    return Step::Done;
  }
  d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  AddKey(d.takes, identity);
  const auto taken = o.competitors.find(first);
  d.deletedCreation = !IsFileMark(identity) ? identity : taken != o.competitors.end() ? taken->second.created : 0;
  d.deletedName = taken != o.competitors.end() ? taken->second.name : 0;
  return Step::Done;
}

// A deletion of a competitor. One that names nobody (an older peer's) takes whoever holds
// the bib it names, unless he was made after it: then the one a clash took from the bib.
// `stamp` names the competitor (a file place made explicit).
Step DecideDeletion(const OrderState& o, Decision& d, const ChangeStamp& stamp, uint64_t s) {
  const Target& t = d.target;
  if (t.wholeClass) return Step::Done;
  if (stamp.ofKnown) return DecideNamedDeletion(o, d, stamp.of, s);
  const std::string first = CompetitorKey(t.code, t.bib, 0);
  std::string away;
  for (int leg = 0; leg <= 52; ++leg)
    if (CreatedAt(o, CompetitorKey(t.code, t.bib, leg)) > s) away = FindMovedAway(o, first, s);
  if (!away.empty() && away != first) {
    ForwardDeletion(d, away);
    return Step::Forwarded;
  }
  if (MadeAgainAfter(o, t, s)) {
    d.verdict = Verdict::Stale;
    return Step::Done;
  }
  const auto moved = o.moves.find(first);
  if (moved != o.moves.end() && moved->second.at > s && CompetitorIndex(t) < 0) {
    // Deletes the competitor where it went.
    ForwardDeletion(d, moved->second.to, false);
    return Step::Forwarded;
  }
  const auto taken = o.competitors.find(first);
  d.deletedCreation = taken != o.competitors.end() ? taken->second.created : 0;
  d.deletedName = taken != o.competitors.end() ? taken->second.name : 0;
  d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  return Step::Done;
}

// Whether two team identities are one team: the same, or held by one team here (the
// same team made at two desks, one competitor).
bool SameTeam(const OrderState& o, uint64_t a, uint64_t b, const Target& t) {
  if (a == b) return true;
  const std::string hint = CompetitorKey(t.code, t.bib, 0);
  const std::string at = FindIncarnation(o, a, hint);
  return !at.empty() && at == FindIncarnation(o, b, hint);
}

// Whether the one held under the bib a creation (`record`, made at `s`) names is the one
// it makes: he, or the same entrant made at another workstation (of his name; a team as
// an individual), not another given the bib at once. A leg is of the team it was made in
// (`team`, 0 not known): the leg held is the same leg where it is of that team.
bool SameEntrantHeld(const OrderState& o, const Target& t, std::string_view record, uint64_t s, uint64_t team = 0) {
  const int index = CompetitorIndex(t);
  if (index < 0) return false;
  const auto at = o.competitors.find(t.Key());
  if (at != o.competitors.end() && at->second.Holds(s)) return true;
  if (t.leg != 0) return team == 0 || at == o.competitors.end() || at->second.team == 0 || SameTeam(o, team, at->second.team, t);
  const uint32_t heldName = at != o.competitors.end() && at->second.name
                                ? at->second.name
                                : NameHash(std::string_view(CompetitorAt(index).name.data(), 32));
  const uint32_t name = CreationName(record);
  return !(heldName && name && heldName != name);
}

// The team a leg's creation names (its G mark), 0: none (not a leg, or an older peer's).
uint64_t TeamNamed(const ChangeStamp& stamp, const Target& t) {
  return stamp.creation && stamp.ofKnown && t.kind == Target::Competitor && t.leg > 0 ? stamp.of : 0;
}

// A change of a competitor's field, his creation or a move: where the one it names is,
// and whether a later change of the field, a deletion or a creation decides it.
Step DecideCompetitor(const OrderState& o, Decision& d, const ChangeStamp& stamp, const ChangeStamp& given,
                      uint64_t s) {
  const Target& t = d.target;
  const std::string key = t.Key();
  const bool here = CompetitorIndex(t) >= 0;
  const uint64_t team = TeamNamed(stamp, t);
  // A leg made in a team goes where its team stands: under the bib it asks, or, where a
  // clash put the team under a clash bib, as many clash bibs on from its own. It waits
  // for its team, and goes with it where a deletion took it.
  if (team && !d.legPlaced) {
    d.legPlaced = true;
    d.team = team;
    const std::string teamAt = FindIncarnation(o, team, CompetitorKey(t.code, t.bib, 0));
    if (teamAt.empty()) {
      if (DeletionOfNamed(o, team, t)) {
        d.verdict = Verdict::Deleted;
        d.takes = {s};
      } else {
        d.verdict = Verdict::Wait;
      }
      return Step::Done;
    }
    const int hops = ClashHops(AskedAt(o, teamAt), TargetAt(teamAt).bib);
    if (hops > 0) {
      d.record = Forwarded(d.record, CompetitorKey(t.code, ClashBibAfter(t.bib, hops), t.leg));
      return Step::Forwarded;
    }
  }
  // A creation of one a deletion took (it came again, or after the deletion): he is not
  // made anew.
  if (stamp.creation && DeletionMark(o, s) && FindIncarnation(o, s, key).empty()) {
    d.verdict = Verdict::Deleted;
    d.markedOut = DeletionMark(o, s);
    d.sameEntrant = SameEntrantHeld(o, t, d.record, s, team);
    return Step::Done;
  }
  // The competitor it was made on: where a move or a clash took it, or, where
  // another holds the bib, deleted (the change goes with it) or not here yet.
  if (stamp.ofKnown && !stamp.creation) {
    const std::string where = FindIncarnation(o, stamp.of, key);
    // A field of one held at the bib it names, where a move made here and not sent
    // yet took his row: it follows him there (FollowKeptMove), as at the peers, which
    // take it first. A move waits for that move (both would move him).
    // Held there by what stands (one read from the file of which nothing is known
    // yet, too), his row is not: another the move brought there may be.
    if ((where.empty() || (where == key && t.kind == Target::Move)) && o.kept && o.kept->count(key)) {
      const auto at = o.competitors.find(key);
      if (at != o.competitors.end() ? IsNamed(at->second, key, stamp.of, key)
                                    : t.kind == Target::Move && where == key) {
        if (t.kind == Target::Move) d.verdict = Verdict::Wait;
        return Step::Done;
      }
    }
    if (!where.empty() && where != key) {
      d.record = Forwarded(d.record, where);
      return Step::Forwarded;
    }
    // Not here (made after a deletion, or its creation not here yet), or another
    // holds the bib.
    // One read from the file that never moved where it was made, with nobody
    // under its bib here: as ever (a whole record makes it).
    // One read from the file that a move took elsewhere and a deletion took since:
    // the change goes with him, as where it came before the deletion.
    if (where.empty() && (here || given.of != 0 || (IsFileMark(stamp.of) && DeletionOfNamed(o, stamp.of, t)))) {
      d.verdict = DeletionOfNamed(o, stamp.of, t) ? Verdict::Deleted : Verdict::Wait;
      return Step::Done;
    }
  }
  if (stamp.creation && here) {
    const auto at = o.competitors.find(key);
    const Versions held = at == o.competitors.end() ? Versions{} : at->second;
    // The same entrant come again where a move or a clash took him since: he is
    // there, not a second one under the bib.
    if (!held.Holds(s)) {
      const std::string where = FindIncarnation(o, s, key);
      if (!where.empty() && where != key) {
        d.record = Forwarded(d.record, where);
        return Step::Forwarded;
      }
    }
    if (!SameEntrantHeld(o, t, d.record, s, team)) {
      // Another new entrant was given the bib at another workstation at once (or
      // one read from the file here that the maker had deleted): both stay, the
      // one made later under the bib.
      if (DeletionOfNamed(o, s, t)) {
        d.verdict = Verdict::Deleted;
        return Step::Done;
      }
      // The one held steps aside while it is made; which of the two wears the
      // bib is worked out after (SettleBib).
      d.clash = true;
      if (d.clashOf.empty()) d.clashOf = key;
      d.moveAway = key;
      return Step::Done;
    } else if (!held.Holds(s) && held.creations.empty()) {
      d.overFile = true;
    }
  }
  if (!here) {
    // Made before the move was (it did not see it): it goes where the competitor
    // went. One made after it names a competitor given the bib since. A creation
    // goes after the move only where it made the one the move took (it comes again,
    // or after a copy that held him): a new entrant given the bib at another
    // workstation is never the one a move (a class drawn anew) took from it.
    const auto moved = o.moves.find(key);
    if (moved != o.moves.end() && moved->second.at > s) {
      const std::string to = stamp.creation ? FindIncarnation(o, s, key) : moved->second.to;
      if (!to.empty() && to != key) {
        d.record = Forwarded(d.record, to);
        return Step::Forwarded;
      }
    }
    // A change that names its competitor, of one not held here: dropped where a
    // deletion took him; else it waits for him and never makes one. A whole record that
    // names him by 0 (a copy of one read from the file, StampOwnChange) makes him.
    if (stamp.ofKnown && !stamp.creation) {
      if (DeletionOfNamed(o, stamp.of, t))
        d.verdict = Verdict::Deleted;
      else if (t.kind == Target::Competitor && t.field != kWholeField)
        d.verdict = Verdict::Wait;
      return Step::Done;
    }
    const uint64_t deleted = DeletedAt(o, t.code, t.bib);
    if (stamp.creation) {
      // A new entrant: only a deletion that took him (its mark), or one that named
      // nobody made after him, keeps him out.
      if (DeletionOfNamed(o, s, t)) {
        d.verdict = Verdict::Deleted;
        return Step::Done;
      }
      // A leg made in a team went with its team, not by the deletions of its bib.
      if (d.team) return Step::Done;
      const auto taken = o.deletedMade.find(BibKey(t.code, t.bib));
      const uint32_t name = CreationName(d.record);
      if (s >= deleted || taken == o.deletedMade.end() || (taken->second.first != s && !name)) return Step::Done;
      // Made before a deletion of the bib that took another entrant. Of his name: the
      // same entrant made at two (one competitor), gone with him. Of another name: he
      // stays and asks the bib as he did. A team is an entrant as any other.
      if (taken->second.first == s || taken->second.second == name) d.verdict = Verdict::Deleted;
      return Step::Done;
    }
    // An older peer's change, naming none: one made before the bib's deletion was of
    // the one it took; one made after it waits for the one made again.
    if (deleted == 0) return Step::Done;  // as ever: a name makes it, others wait for it
    d.verdict = s < deleted ? Verdict::Deleted : Verdict::Wait;
    return Step::Done;
  }
  const bool setsFlags = d.record[0] == 'P' || t.field == kWholeField;
  if (setsFlags) d.keepFlags |= kFlagHasComment;
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) {
    MoveLegWithTeam(o, d);
    OntoHeldBib(o, d);
    return Step::Done;
  }
  const Versions& v = at->second;
  // A change of the competitor that had the bib before this one was made.
  if (!stamp.creation && !stamp.ofKnown && s < v.created) {
    d.verdict = Verdict::Deleted;
    return Step::Done;
  }
  if (!WeighFields(v, d, s)) return Step::Done;
  MoveLegWithTeam(o, d);
  OntoHeldBib(o, d);
  return Step::Done;
}

// Whether the record stands; the state is not changed. Called under the lock.
Decision Decide(OrderState& o, std::string_view text, const ChangeStamp& given) {
  Decision d;
  d.stamp = given;
  d.record = std::string(text);
  const uint64_t s = given.Order();
  // A change of a competitor read from the file that never moved where it was made names
  // the place it names: wherever the record is forwarded, it stays the one from there. A
  // leg deleted alone names his own place (the leg's mark), not his team's.
  ChangeStamp stamp = given;
  if (stamp.ofKnown && stamp.of == 0 && !stamp.creation) {
    const Target first = TargetOf(text);
    if (first.kind == Target::Competitor || first.kind == Target::Move ||
        (first.kind == Target::Deletion && !first.wholeClass))
      stamp.of = FileHash(first.Key());
  }
  if (const Target named = TargetOf(text); given.creation && named.kind == Target::Competitor) d.askedBib = named.bib;
  if (const Target named = TargetOf(text); named.kind == Target::Deletion && !named.wholeClass) {
    d.clearsComment = "W" + named.code + "-" + std::to_string(named.bib);
    d.commentKept = LinesWrittenAfter(o, d.clearsComment, s);
  }
  for (int hops = 0; hops < 8; ++hops) {
    d.target = TargetOf(d.record);
    Step step = Step::Done;
    switch (d.target.kind) {
      case Target::None: return d;
      case Target::ClassField: step = DecideClassField(o, d, s); break;
      case Target::Deletion: step = DecideDeletion(o, d, stamp, s); break;
      case Target::Competitor:
      case Target::Move: step = DecideCompetitor(o, d, stamp, given, s); break;
    }
    if (step == Step::Done) return d;
  }
  return d;
}

// Keys are written with their blanks as '\x1f', so that a line splits at its blanks.
std::string Word(std::string key) {
  std::replace(key.begin(), key.end(), ' ', '\x1f');
  return key;
}
std::string Unword(std::string key) {
  std::replace(key.begin(), key.end(), '\x1f', ' ');
  return key;
}

std::string Hex(uint64_t v) {
  char number[24];
  snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(v));
  return number;
}

// What stands is kept as lines, each one step, and the journal keeps the same lines:
//   c <competitor> <stamp>          a creation of the competitor stands
//   f <competitor> <field> <stamp>  a change of its field stands
//   k <class field> <stamp>         a change of a class's field stands
//   d <bib or class> <stamp>        a deletion stands (a bib's: its competitors go)
//   e <bib> <stamp>                 a deletion of the bib that went where its competitor went
//   u <bib or class> <stamp>        a deletion that named nobody (an older peer's, a class's)
//   g <identity> <stamp>            a deletion took the identity (a creation, or the mark
//                                   of a place in the file, hex)
//   x <bib> <creation> <name>       the competitor the bib's latest deletion took
//   v <competitor> <competitor>     a clash moved the first to the second
//   m <competitor> <competitor> <stamp>  the competitor was moved there
//   q <competitor> <bib>            the bib it asks, where it stands under a clash bib
//   t <leg> <identity>              the team a leg was made in (hex)
//   n <competitor> <name>           the name its latest creation gave it (hex hash)
//   o <competitor> <competitor>     a clash or a move took it there from the second
//                                   (for one read from the file: its place there)
//   y <place> <stamp>               (the previous version's) a deletion took the one read
//                                   from the file at the place of this mark: as g
//   b <class> <first bib> <first start> <latest start> <stamp>
//                                   what the class keeps while it holds nobody, given by
//                                   its record made at the stamp (0: as it was held here)
// Stamps in hex, clock and run. Called under the lock.
void ApplyLine(OrderState& o, const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  const auto order = [](const std::string& text) { return static_cast<uint64_t>(std::strtoull(text.c_str(), nullptr, 16)); };
  if (words.size() == 3 && words[0] == "c") {
    o.competitors[Unword(words[1])].Created(order(words[2]));
    NotePlaced(o, Unword(words[1]));
  } else if (words.size() == 3 && words[0] == "n") {
    o.competitors[Unword(words[1])].name = static_cast<uint32_t>(order(words[2]));
    return;
  } else if (words.size() == 3 && words[0] == "o") {
    o.competitors[Unword(words[1])].origin = Unword(words[2]);
    NotePlaced(o, Unword(words[1]));
    return;
  } else if (words.size() == 3 && words[0] == "v") {
    const std::string from = Unword(words[1]), to = Unword(words[2]);
    // Nothing known of him at `from`: he comes to `to` with a new entry.
    if (!o.competitors.Move(from, to)) o.competitors.Bind(to, 0);
    Versions& moved = o.competitors[to];
    if (moved.origin.empty()) moved.origin = from;
    if (moved.asked == 0 && TargetAt(from).bib > 0) moved.asked = TargetAt(from).bib;
    NotePlaced(o, to);
    return;
  } else if (words.size() == 3 && words[0] == "t") {
    o.competitors[Unword(words[1])].team = order(words[2]);
    NotePlaced(o, Unword(words[1]));
    return;
  } else if (words.size() == 3 && words[0] == "q") {
    const std::string key = Unword(words[1]);
    const int asked = atoi(words[2].c_str());
    o.competitors[key].asked = asked == TargetAt(key).bib ? 0 : asked;
    NoteAsked(o, key);
    return;
  } else if (words.size() == 3 && (words[0] == "g" || words[0] == "y")) {
    uint64_t& v = o.deletedIds[order(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 4 && words[0] == "x") {
    const std::string bib = Unword(words[1]);
    o.deletedMade[bib] = {order(words[2]), static_cast<uint32_t>(order(words[3]))};
    // The creation it took bears its mark (the previous version wrote none).
    if (const uint64_t made = order(words[2])) {
      const auto at = o.deletions.find(bib);
      uint64_t& v = o.deletedIds[made];
      v = std::max({v, at == o.deletions.end() ? uint64_t{1} : at->second, uint64_t{1}});
    }
    return;
  } else if (words.size() == 3 && words[0] == "u") {
    uint64_t& v = o.unnamedDeletions[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 3 && words[0] == "e") {
    uint64_t& v = o.deletions[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 4 && words[0] == "f") {
    o.competitors[Unword(words[1])].SetField(Unword(words[2]), order(words[3]));
  } else if (words.size() == 6 && words[0] == "b") {
    const std::string code = Unword(words[1]);
    const GivenClass given{static_cast<int16_t>(atoi(words[2].c_str())), atoi(words[3].c_str()),
                           atoi(words[4].c_str()), order(words[5])};
    const auto at = o.givenClasses.find(code);
    if (at == o.givenClasses.end() || at->second.at <= given.at) o.givenClasses[code] = given;
  } else if (words.size() == 3 && words[0] == "k") {
    uint64_t& v = o.classFields[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 3 && words[0] == "d") {
    const std::string key = Unword(words[1]);
    uint64_t& v = o.deletions[key];
    v = std::max(v, order(words[2]));
    if (std::count(key.begin(), key.end(), '|') == 2)
      o.competitors.erase(key);  // a leg deleted alone
    else if (key.size() < 2 || key.compare(key.size() - 2, 2, "|*") != 0)
      for (int leg = 0; leg <= 52; ++leg) o.competitors.erase(key + "|" + std::to_string(leg));
  } else if (words.size() == 4 && words[0] == "m") {
    const std::string from = Unword(words[1]), to = Unword(words[2]);
    if (from == to) return;
    if (o.competitors.Move(from, to)) {
      o.competitors[to].asked = 0;
      NotePlaced(o, to);
    }
    auto& move = o.moves[from];
    if (move.at < order(words[3])) move = {to, order(words[3])};
    o.moves.erase(to);
  } else {
    return;
  }
  o.clock = std::max(o.clock, static_cast<uint32_t>(order(words.back()) >> 32));
}

// The marks a deletion leaves on the identities it takes.
std::string MarkLines(const Decision& d) {
  std::string out;
  for (const uint64_t identity : d.takes) out += "g " + Hex(identity) + " " + Hex(d.stamp.Order()) + "\n";
  return out;
}

// The lines of what the change sets, standing at its stamp.
std::string SettledLines(const Decision& d) {
  const Target& t = d.settledElsewhere ? d.settled : d.target;
  const std::string s = Hex(d.stamp.Order());
  switch (t.kind) {
    case Target::None: return {};
    case Target::ClassField: return "k " + Word(t.code + "|" + t.field) + " " + s + "\n";
    case Target::Deletion: {
      // A leg deleted alone stands at its own key: its team and the other legs of its
      // bib stay.
      const std::string at = t.wholeClass ? t.code + "|*" : t.leg > 0 ? t.Key() : BibKey(t.code, t.bib);
      std::string out = "d " + Word(at) + " " + s + "\n";
      if (!d.stamp.ofKnown) out += "u " + Word(t.wholeClass ? t.code + "|*" : BibKey(t.code, t.bib)) + " " + s + "\n";
      if (!d.namedBib.empty()) out += "e " + Word(d.namedBib) + " " + s + "\n";
      if (!d.clearsComment.empty()) out += "k " + Word(d.clearsComment + "|" + kClearedField) + " " + s + "\n";
      if (d.deletedCreation && !t.wholeClass)
        out += "x " + Word(at) + " " + Hex(d.deletedCreation) + " " + Hex(d.deletedName) + "\n";
      return out + MarkLines(d);
    }
    case Target::Competitor:
    case Target::Move: {
      const std::string key = Word(t.Key());
      std::string out = "f " + key + " " + Word(t.field) + " " + s + "\n";
      if (SetsStartGiven(d.record[0]) || t.field == kWholeField)
        out += "f " + key + " " + kStartGivenField + " " + s + "\n";
      if (t.field == kWholeField)
        for (const RecordFields& f : kRecordFields) out += "f " + key + " " + f.field + " " + s + "\n";
      if (d.overFile) out += "c " + key + " 0\n";
      if (d.stamp.creation) out += "c " + key + " " + s + "\n";
      if (d.stamp.creation && CreationName(d.record)) out += "n " + key + " " + Hex(CreationName(d.record)) + "\n";
      if (d.stamp.creation && t.bib < 0 && d.askedBib > 0) out += "q " + key + " " + std::to_string(d.askedBib) + "\n";
      if (d.stamp.creation && d.team) out += "t " + key + " " + Hex(d.team) + "\n";
      if (t.kind == Target::Move) {
        const std::string to = CompetitorKey(Trimmed(d.record.substr(12, 6)), IntegerAt(d.record, 18), t.leg);
        out += "m " + key + " " + Word(to) + " " + s + "\n";
        if (d.legAsked) out += "q " + Word(to) + " " + std::to_string(d.legAsked) + "\n";
        // One read from the file keeps the place it had there (called under the lock).
        const auto held = Order().competitors.find(t.Key());
        if (held == Order().competitors.end() || (held->second.FromFile() && held->second.origin.empty()))
          out += "o " + Word(to) + " " + key + "\n";
      }
      return out;
    }
  }
  return {};
}

void ApplyLines(OrderState& o, std::string_view lines) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    ApplyLine(o, std::string(lines.substr(0, end)));
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
}

std::string Shown(std::string_view record) { return std::string(record.substr(0, 60)); }

// The competitor's comment mark as the comments file says (a change of it is known to
// the peers, which mark him as their comments say).
// False when it was so already.
bool MarkFollowsComments(int index) {
  if (index < 0 || index >= Event().CompetitorCount()) return false;
  Competitor& c = CompetitorAt(index);
  std::string section;
  if (MakeCommentSection(&section, c.classIndex, index) < 1) return false;
  const bool held = CommentSectionHoldsText(section);
  if (held == ((c.flags & kFlagHasComment) != 0)) return false;
  c.flags = held ? (c.flags | kFlagHasComment) : (c.flags & ~kFlagHasComment);
  return true;
}
void MarkAsCommentsHeld(int index) {
  if (MarkFollowsComments(index)) TakeReceivedChanges(true);
}

// The records of the lines `keys` of `section` as held here. Only those held: a later
// line not come yet is not made here as an empty one.
std::vector<std::string> HeldLines(const std::string& section, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const std::string& key : keys)
    if (CommentLineHeld(section, key)) out.push_back("W" + section + "\\;" + key + "\\;" + CommentLineText(section, key));
  return out;
}

// A deletion of a competitor, decided: the comment section of the bib it named where it
// was made loses the lines written before it, whoever holds the bib here (the deletion
// itself took none). What is put back is what the peers hold: nothing of it is sent.
// `settle`: the deletion itself does not stand (a later change of the bib does); its
// clear of the comment stands all the same.
void ClearCommentOfDeletion(const Decision& d, bool settle = false) {
  if (d.clearsComment.empty()) return;
  const std::string section = d.clearsComment.substr(1);
  if (CommentSectionHeld(section)) {
    const std::vector<std::string> kept = HeldLines(section, d.commentKept);
    ApplyCommentEvent("W" + section + "\\;\\;");
    for (const std::string& line : kept) ApplyCommentEvent(line);
    TakeAppliedRecord(d.record);
  }
  if (settle) {
    OrderState& o = Order();
    const std::lock_guard<std::mutex> guard(o.lock);
    ApplyLines(o, "k " + Word(d.clearsComment + "|" + kClearedField) + " " + Hex(d.stamp.Order()) + "\n");
  }
}

// A received change looks up competitors by class, bib and leg many times over (the one it
// names, who wears a bib, where a clash chain ends): through the table's index
// (KeyedCompetitor), while this workstation answers for every write of a class, bib or
// leg. That holds from the start of the change, where the tables are as the peers were
// last given them (this workstation's own changes were just found, KnownKeysGeneration),
// to its end: what it moves itself it tells the index, and what applying the record did
// the applying says (EventApplyHooks::keysTouched) or the index looks at the table again.
// Between two changes the index is looked at again only where a known competitor's
// class, bib or leg changed (a command, a dialog, a file read in).
struct VouchedKeys {
  uint64_t at = 0;  // KnownKeysGeneration when the last change ended answered for; 0 none
  int depth = 0;
  int nested = 0;  // changes begun inside another one's applying
  bool answered = true;  // the change running answers for every write so far
};
VouchedKeys& Vouched() {
  static VouchedKeys v;
  return v;
}

class ReceivedChangeKeys {
 public:
  ReceivedChangeKeys() {
    VouchedKeys& v = Vouched();
    const uint64_t now = KnownKeysGeneration();
    if (v.depth++ > 0) {
      ++v.nested;
      VerifyCompetitorKeys();
    } else {
      v.answered = true;
      if (now == 0 || now != v.at) VerifyCompetitorKeys();
    }
    VouchCompetitorKeys(true);
  }
  ~ReceivedChangeKeys() {
    VouchedKeys& v = Vouched();
    // Inside another change's applying, which answers for nothing until it is back.
    VouchCompetitorKeys(false);
    if (--v.depth > 0) return;
    v.at = v.answered ? KnownKeysGeneration() : 0;
  }
  ReceivedChangeKeys(const ReceivedChangeKeys&) = delete;
  ReceivedChangeKeys& operator=(const ReceivedChangeKeys&) = delete;
};

// While the record is applied: what that writes is not this change's to answer for, and
// the index is not used; after it, what the applying said it wrote is taken in, or the
// index looks at the table again.
class ApplyingRecord {
 public:
  ApplyingRecord() : nested_(Vouched().nested), vouched_(Vouched().depth > 0) {
    EventApply().keysTouched = kKeysNotApplied;
    VouchCompetitorKeys(false);
  }
  ~ApplyingRecord() {
    if (!vouched_) return;
    const int touched = EventApply().keysTouched;
    if (Vouched().nested != nested_ || touched == kKeysUnknown || touched == kKeysNotApplied) {
      VerifyCompetitorKeys();
      Vouched().answered = false;
    } else if (touched >= 0) {
      KeepCompetitorKey(touched);
    }
    VouchCompetitorKeys(true);
  }
  ApplyingRecord(const ApplyingRecord&) = delete;
  ApplyingRecord& operator=(const ApplyingRecord&) = delete;

 private:
  const int nested_;
  const bool vouched_;
};

// Applies the decided change with `apply`; false when it did not fit the competition.
bool ApplyDecided(const Decision& d, const std::function<void(std::string&)>& apply) {
  EventApplyHooks& hooks = EventApply();
  const int before = hooks.unapplied;
  std::string record = d.record;
  const int index = d.keepFlags || !d.keep.empty() ? CompetitorIndex(d.target) : -1;
  const Competitor before_ = index >= 0 ? CompetitorAt(index) : Competitor{};
  // The lines a later change wrote stay through the clear.
  const std::vector<std::string> kept =
      HeldLines(d.keepLines.empty() ? std::string() : d.target.code.substr(1), d.keepLines);
  const bool absent = d.target.kind == Target::Competitor && CompetitorIndex(d.target) < 0;
  {
    std::optional<CommentsKeptThroughDeletion> keep;
    if (!d.clearsComment.empty()) keep.emplace();
    // What a dialog still open changed was kept before the record was decided.
    struct Kept {
      bool& flag;
      const bool before;
      explicit Kept(bool& f) : flag(f), before(f) { flag = true; }
      ~Kept() { flag = before; }
    } kept{hooks.ownChangesKept};
    const ApplyingRecord applying;
    apply(record);
  }
  // The lines put back are what the peers hold too (the changes that wrote them travel on
  // their own): known, not this workstation's change. Sent as its own, they would go
  // with a later stamp than a line written after them elsewhere and stand over it.
  for (const std::string& line : kept) ApplyCommentEvent(line);
  if (!kept.empty()) TakeAppliedRecord(d.record);
  // A competitor made here by this change is marked commented as the comments held here
  // say: its comment may have come before it.
  if (absent) MarkAsCommentsHeld(CompetitorIndex(d.target));
  if (index >= 0 && index < Event().CompetitorCount() && CompetitorIndex(d.target) == index) {
    Competitor& c = CompetitorAt(index);
    const Competitor applied = c;
    for (const RecordFields* f : d.keep) CopyRecordFields(f->record, f->sub, before_, &c);
    c.flags = (c.flags & ~d.keepFlags) | (before_.flags & d.keepFlags);
    // A start applied has worked the result out already (ApplyEventRecord), as every
    // record the result hangs on does.
    const bool workedOut = !d.keep.empty();
    if (workedOut) RecomputeCompetitor(index);
    // What was kept is what the peers hold too (the later changes that decided it travel
    // on their own): known, not this workstation's change to send. The sweep after the
    // apply took the rest; another is needed only where something was put back.
    if (workedOut || std::memcmp(&applied, &c, sizeof(Competitor)) != 0) TakeReceivedChanges(true);
  }
  return hooks.unapplied == before;
}

// One record moved by settling a bib: a team (or an individual) and each leg of a team.
struct Placing {
  int index = 0;
  std::string from, to;
  int asked = 0;  // the bib it asks (0: the one it goes to)
  uint64_t entry = 0;
};

// Where the legs of a team go when the team goes `hops` clash bibs on from the bib it
// asks (0: back to it): each as many on from the bib it asks. A leg whose place there is
// held by a record that does not move stays where it is.
void PlaceLegs(const std::vector<Leg>& legs, int hops, std::vector<Placing>* out) {
  if (hops < 0) return;
  for (const Leg& leg : legs) {
    const Target t = TargetAt(leg.key);
    const int bib = ClashBibAfter(leg.asked, hops);
    out->push_back({leg.index, leg.key, CompetitorKey(t.code, bib, t.leg), bib == leg.asked ? 0 : leg.asked, 0});
  }
}

// The competitor at `from` goes to `to`; of two there, the one whose bib was set later
// (his creation or the move that brought him, as who wears a bib says) stays and the
// other goes on to its own clash bib, so that every workstation ends with them in that
// order whatever order they came in. Where it went; empty: nowhere.
// `lines` gathers what stands after it, as the journal keeps it.
std::string PlaceAt(const std::string& from, const std::string& to, int depth, int index, std::string* lines) {
  OrderState& o = Order();
  if (index < 0) index = CompetitorIndex(TargetAt(from));
  if (index < 0 || depth > 8) return {};
  if (CompetitorIndex(TargetAt(to)) >= 0) {
    uint64_t mine = 0, theirs = 0;
    {
      std::lock_guard<std::mutex> guard(o.lock);
      mine = BibSetAt(o, from);
      theirs = BibSetAt(o, to);
    }
    if (theirs > mine) return PlaceAt(from, ClashKey(to), depth + 1, index, lines);
    if (PlaceAt(to, ClashKey(to), depth + 1, -1, lines).empty()) return {};
  }
  CompetitorAt(index).bib = static_cast<int16_t>(TargetAt(to).bib);
  KeepCompetitorKey(index);
  // Its comment mark follows the comments held under its new bib, as where it came to
  // the clash bib straight (the comments written under the bib stay with the bib).
  MarkFollowsComments(index);
  // Every workstation does the same itself: nothing of it is sent.
  TakeCompetitorAsKnown(index);
  const std::string line = "v " + Word(from) + " " + Word(to) + "\n";
  std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, line);
  *lines += line;
  return to;
}

// The legs of a team that went `hops` clash bibs on from the bib it asks go with it, each
// to a place nobody holds (PlaceLegs).
void PlaceLegsAt(const std::vector<Leg>& legs, int hops, std::string* lines) {
  std::vector<Placing> placings;
  PlaceLegs(legs, hops, &placings);
  for (const Placing& p : placings)
    if (p.from != p.to && CompetitorIndex(TargetAt(p.to)) < 0) PlaceAt(p.from, p.to, 0, p.index, lines);
}

// At every workstation alike: which two were given one bib, and where the earlier went.
void TellClash(const std::string& bibKey, const std::string& earlierKey) {
  const Target bib = TargetAt(bibKey), earlier = TargetAt(earlierKey);
  const int later = CompetitorIndex(bib), moved = earlierKey.empty() ? -1 : CompetitorIndex(earlier);
  const auto nameOf = [](int index) {
    return index < 0 ? std::string("(poistettu)") : Trimmed(std::string_view(CompetitorAt(index).name.data(), 32));
  };
  char text[200];
  snprintf(text, sizeof text, "%s %d %s; %s numerolle %d, anna uusi numero", bib.code.c_str(), bib.bib,
           nameOf(later).c_str(), nameOf(moved).c_str(), earlier.bib);
  AppendLog("Verkko: sama numero uudelle kilpailijalle kahdessa ty\xf6" "asemassa:", text);
  // What matters first: the status bar's pane shows the start of it.
  snprintf(text, sizeof text, "Nro %d kahdesti, %s nyt %d (%s, ks. loki)", bib.bib, nameOf(moved).c_str(), earlier.bib,
           bib.code.c_str());
  PostStatusText(text, 4);
}

// Who wears a bib, worked out from what stands, alike everywhere: of the competitors of
// the class that ask for `bib` (under it, or under a clash bib they were put at), the
// one whose bib was set latest (his creation or the move that brought him) wears it;
// each other stands under the clash bib after it (ClashBib, then its own, skipping one
// held by a competitor who asks another bib), the later before the earlier. Whoever
// comes to a clash bib so is told of as a clash.
struct Asker {
  int index = 0;
  int shown = 0;
  uint64_t since = 0;
};

std::vector<Asker> AskersOf(OrderState& o, int cls, const std::string& code, int bib) {
  // Those under the bib and those under another that ask it, in table order.
  std::vector<int> held = KeyedHolders(cls, bib, 0);
  for (const std::string& key : AskingKeys(o, code, bib)) {
    const Target t = TargetAt(key);
    if (t.leg != 0 || t.bib == bib) continue;
    for (const int i : KeyedHolders(cls, t.bib, 0)) held.push_back(i);
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::vector<Asker> out;
  for (const int i : held) {
    const Competitor& c = CompetitorAt(i);
    const auto at = o.competitors.find(CompetitorKey(code, c.bib, 0));
    const int asked = at != o.competitors.end() && at->second.asked ? at->second.asked : c.bib;
    if (asked == bib) out.push_back({i, c.bib, at == o.competitors.end() ? 0 : at->second.BibSet()});
  }
  // The later first; of two alike, the one under the bib now.
  std::stable_sort(out.begin(), out.end(), [bib](const Asker& a, const Asker& b) {
    return a.since != b.since ? a.since > b.since : (a.shown == bib) > (b.shown == bib);
  });
  return out;
}

// Where each asker goes: the bib, then clash bibs not held by another.
std::vector<int> PlacesFor(const std::vector<Asker>& askers, int cls, int bib) {
  std::vector<int> out;
  int place = bib;
  for (size_t k = 0; k < askers.size(); ++k) {
    for (int hops = 0; hops < 999 && k > 0; ++hops) {
      place = ClashBib(place);
      const int held = KeyedCompetitor(cls, place, 0);
      if (held < 0 || std::any_of(askers.begin(), askers.end(), [held](const Asker& a) { return a.index == held; }))
        break;
    }
    out.push_back(place);
  }
  return out;
}

// The keys of the clash bibs it told of.
std::vector<std::string> SettleBib(const std::string& code, int bib) {
  std::vector<std::string> told;
  const int cls = FindClassByCode(code);
  if (bib < 1 || cls < 1) return told;
  OrderState& o = Order();
  std::vector<Asker> askers;
  std::vector<int> places;
  std::vector<Placing> moving;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    askers = AskersOf(o, cls, code, bib);
    places = PlacesFor(askers, cls, bib);
    for (size_t k = 0; k < askers.size(); ++k) {
      if (askers[k].shown == places[k]) continue;
      const std::string from = CompetitorKey(code, askers[k].shown, 0);
      const std::vector<Leg> legs = LegsOfTeam(o, from);
      moving.push_back({askers[k].index, from, CompetitorKey(code, places[k], 0), places[k] == bib ? 0 : bib, 0});
      PlaceLegs(legs, ClashHops(bib, places[k]), &moving);
    }
    // A leg goes only where nothing that stays is held.
    std::erase_if(moving, [&moving](const Placing& p) {
      if (p.from == p.to) return true;
      const int held = CompetitorIndex(TargetAt(p.to));
      return held >= 0 && std::none_of(moving.begin(), moving.end(), [held](const Placing& q) { return q.index == held; });
    });
    // Each keeps his own entry, all at once (two may change places): every bib left is
    // let go first, then each is worn anew.
    for (Placing& p : moving) p.entry = o.competitors.Release(p.from);
    for (const Placing& p : moving) {
      o.competitors.Bind(p.to, p.entry);
      Versions& v = o.competitors[p.to];
      if (v.origin.empty() && TargetAt(p.from).bib > 0) v.origin = p.from;
      v.asked = p.asked;
      NotePlaced(o, p.to);
    }
  }
  for (const Placing& p : moving) {
    CompetitorAt(p.index).bib = static_cast<int16_t>(TargetAt(p.to).bib);
    KeepCompetitorKey(p.index);
    MarkFollowsComments(p.index);
    TakeCompetitorAsKnown(p.index);
  }
  for (size_t k = 1; k < askers.size(); ++k)
    if (askers[k].shown != places[k] && askers[k].shown >= 0) {
      told.push_back(CompetitorKey(code, places[k], 0));
      TellClash(CompetitorKey(code, bib, 0), told.back());
    }
  return told;
}

// The bibs (class code, bib) whose wearer a decided change may change: the one it names,
// the one it was forwarded to, the one its competitor asks, the one a move takes him to.
std::vector<std::pair<std::string, int>> TouchedBibs(const OrderState& o, const std::string& body, const Decision& d) {
  std::vector<std::pair<std::string, int>> out;
  const auto add = [&out](const std::string& code, int bib) {
    if (bib > 0 && std::find(out.begin(), out.end(), std::make_pair(code, bib)) == out.end()) out.emplace_back(code, bib);
  };
  if (d.verdict != Verdict::Apply) return out;
  for (const Target& t : {TargetOf(body), d.target}) {
    if (t.kind != Target::Competitor && t.kind != Target::Move && (t.kind != Target::Deletion || t.wholeClass)) continue;
    add(t.code, t.bib);
    const auto at = o.competitors.find(CompetitorKey(t.code, t.bib, 0));
    if (at != o.competitors.end()) add(t.code, at->second.asked);
  }
  if (d.target.kind == Target::Move && d.record.size() >= 19) add(Trimmed(d.record.substr(12, 6)), IntegerAt(d.record, 18));
  if (!d.clashOf.empty()) add(TargetAt(d.clashOf).code, TargetAt(d.clashOf).bib);
  return out;
}

std::vector<std::string> SettleBibs(const std::vector<std::pair<std::string, int>>& bibs) {
  std::vector<std::string> told;
  for (const auto& [code, bib] : bibs)
    for (std::string& key : SettleBib(code, bib)) told.push_back(std::move(key));
  return told;
}

// The competitor at `key` steps aside for a received change that brings another there:
// to the first clash bib of its chain nobody holds. Where it went. Who of them wears the
// bib is worked out after (SettleBib).
// `index`: of two held under `key`, that one (-1: the one found there). `journal`: for a
// change made here, the step is kept in the journal as the change is.
std::string StepAside(const std::string& key, int index = -1, bool journal = false) {
  std::string to = ClashKey(key);
  for (int hops = 0; hops < 999 && CompetitorIndex(TargetAt(to)) >= 0; ++hops) to = ClashKey(to);
  std::vector<Leg> legs;
  int asked = 0;
  {
    OrderState& o = Order();
    const std::lock_guard<std::mutex> guard(o.lock);
    legs = LegsOfTeam(o, key, index);
    asked = AskedAt(o, key);
  }
  std::string lines;
  const std::string went = PlaceAt(key, to, 0, index, &lines);
  // A team steps aside with its legs.
  if (!went.empty()) PlaceLegsAt(legs, ClashHops(asked, TargetAt(went).bib), &lines);
  if (journal) JournalChangeOrder(lines);
  return went;
}

// A new entrant's creation kept out by his deletion's mark. Where he came first, the same
// entrant made at another workstation (of his name, under his bib) was made one
// competitor with him, and the deletion took both: so here. The same entrant given the
// bib before the deletion and coming later goes with him too (the bib's latest deletion
// took an entrant of his name), as where the deletion took him here.
void TakeSameEntrant(OrderState& o, const Decision& d, const std::function<void(std::string&)>& apply) {
  const Target& t = d.target;
  uint64_t of = 0;
  {
    const std::lock_guard<std::mutex> guard(o.lock);
    const uint32_t name = CreationName(d.record);
    const std::string bib = Word(BibKey(t.code, t.bib));
    if (name && !d.team && d.markedOut >= DeletedAt(o, t.code, t.bib))
      ApplyLines(o, "e " + bib + " " + Hex(d.markedOut) + "\nx " + bib + " " + Hex(d.stamp.Order()) + " " +
                        Hex(name) + "\n");
    if (!d.sameEntrant || CompetitorIndex(t) < 0) return;
    of = IdentityAt(o, t.Key());
  }
  ChangeStamp stamp{static_cast<uint32_t>(d.markedOut >> 32), static_cast<uint32_t>(d.markedOut), false};
  stamp.ofKnown = true;
  stamp.of = of;
  // A leg made again (a new member of a leg whose member read from the file is still held
  // here) goes alone, by his leg's mark, as a leg deleted alone: never his team.
  ApplyStampedInOrder(DeletionOf("D" + t.code, t.Key()), stamp, apply);
}

// The leg of a team a deletion took goes with it, at the deletion's stamp, and bears its
// mark: as at the workstation that deleted the team, where every record of it went.
void TakeLegWithTeam(OrderState& o, const Decision& team, const Leg& leg,
                     const std::function<void(std::string&)>& apply) {
  // Found before the team went: its record is found again by its key.
  const Target t = TargetAt(leg.key);
  if (CompetitorIndex(t) < 0) return;
  char record[16];
  snprintf(record, sizeof record, "D%-6.6s%04d%c", t.code.c_str(), t.bib, t.leg > 0 ? LegMark(t.leg) : ' ');
  Decision d;
  d.stamp = team.stamp;
  d.record = record;
  d.target = TargetOf(record);
  {
    const std::lock_guard<std::mutex> guard(o.lock);
    d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  }
  if (!ApplyDecided(d, apply)) return;
  const std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, SettledLines(d));
}

// Everything but applying: the decision, its log line, and what stands after it.
// `input` stays as it is: a change that waits is kept with its stamp.
template <typename Apply>
void InOrder(const std::string& input, Apply&& apply) {
  ChangeStamp stamp;
  std::string body = input;
  const bool stamped = TakeStampMark(&body, &stamp);
  body.resize(strnlen(body.data(), body.size()));
  if (!stamped) stamp = StampUnstamped(body);
  ApplyStampedInOrder(body, stamp, apply);
}

}  // namespace

void ApplyStampedInOrder(const std::string& input, const ChangeStamp& stamp,
                         const std::function<void(std::string&)>& apply) {
  OrderState& o = Order();
  const std::string body = input.substr(0, strnlen(input.data(), input.size()));
  Decision d;
  std::vector<std::pair<std::string, int>> touched;
  // What a dialog still open changed here is found first: its moves decide where a
  // change made before them lands.
  KeepOwnChangesUnlessQuiet();
  const std::unordered_map<std::string, std::string> kept = KeptMoves();
  const ReceivedChangeKeys keys;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    Raise(o, stamp.clock);
    o.kept = &kept;
    d = Decide(o, body, stamp);
    o.kept = nullptr;
    FollowKeptMove(o, d, kept, TargetOf(body).Key());
    touched = TouchedBibs(o, body, d);
    // What a class keeps empty: as held before a peer's change of it first lands here,
    // and as its latest record gives it.
    if (d.target.kind == Target::Competitor || d.target.kind == Target::Move ||
        (d.target.kind == Target::Deletion && !d.target.wholeClass) || WholeClassRecord(d.target)) {
      NoteClassGiven(o, d.target.code);
      if (d.target.kind == Target::Move && d.record.size() >= 19) NoteClassGiven(o, Trimmed(d.record.substr(12, 6)));
    }
    if (d.verdict == Verdict::Apply) TakeGivenOfClassRecord(o, d.target, d.record, stamp.Order());
  }
  // Two new competitors under one bib: the one made earlier goes to its clash bib (the
  // one here first, or the change itself went there).
  std::string earlier = d.clash ? d.target.Key() : std::string();
  if (d.verdict == Verdict::Apply && !d.moveAway.empty()) earlier = StepAside(d.moveAway);
  switch (d.verdict) {
    case Verdict::Stale:
      AppendLog("Verkko: my\xf6hempi muutos voimassa, ohitettu:", Shown(body).c_str());
      ClearCommentOfDeletion(d, true);
      // The same entrant made at two: changes made on either are of it.
      if (d.stamp.creation && d.target.kind == Target::Competitor) {
        const std::lock_guard<std::mutex> guard(o.lock);
        o.competitors[d.target.Key()].Created(d.stamp.Order());
        NotePlaced(o, d.target.Key());
      }
      return;
    case Verdict::Deleted:
      ClearCommentOfDeletion(d, true);
      // The operator hears of a change that a deletion made elsewhere kept out.
      AppendLog("Verkko: poistetun kilpailijan muutos ohitettu:", Shown(body).c_str());
      PostStatusText("Poistetun kilpailijan muutos ohitettu (ks. loki)", 4);
      if (d.markedOut) TakeSameEntrant(o, d, apply);
      // A leg whose team a deletion took bears the mark too: its changes go with it.
      if (!d.takes.empty()) {
        const std::lock_guard<std::mutex> guard(o.lock);
        ApplyLines(o, MarkLines(d));
      }
      return;
    case Verdict::Marked: {
      // The one it names is not here: the mark keeps him out when he comes, and the
      // comment section of the bib it named goes as where he was taken.
      ClearCommentOfDeletion(d, true);
      const std::lock_guard<std::mutex> guard(o.lock);
      ApplyLines(o, MarkLines(d));
      return;
    }
    case Verdict::Wait: {
      EventApplyHooks& hooks = EventApply();
      ++hooks.unapplied;
      if (!hooks.quiet) AppendLog("Verkko: odottaa uudelleen tehty\xe4 kilpailijaa:", Shown(body).c_str());
      return;
    }
    case Verdict::Apply: break;
  }
  // A team's deletion takes its legs: those found with it before it goes.
  std::vector<Leg> legs;
  if (d.verdict == Verdict::Apply && d.target.kind == Target::Deletion && !d.target.wholeClass && d.target.leg == 0 &&
      d.stamp.ofKnown) {
    std::lock_guard<std::mutex> guard(o.lock);
    legs = LegsOfTeam(o, CompetitorKey(d.target.code, d.target.bib, 0));
  }
  {
    struct Applying {
      Applying() { ++applyingDecided; }
      ~Applying() { --applyingDecided; }
    } applying;
    if (!ApplyDecided(d, apply)) return;
  }
  ClearCommentOfDeletion(d);
  {
    std::lock_guard<std::mutex> guard(o.lock);
    ApplyLines(o, SettledLines(d));
  }
  for (const Leg& leg : legs) TakeLegWithTeam(o, d, leg, apply);
  const std::vector<std::string> told = SettleBibs(touched);
  // The one the clash put under a clash bib, where he still stands, is told of (unless
  // settling the bib put him there and told already).
  if (d.clash && CompetitorIndex(TargetAt(earlier)) >= 0 && TargetAt(earlier).bib < 0 &&
      std::find(told.begin(), told.end(), earlier) == told.end())
    TellClash(d.clashOf, earlier);
}

namespace {

constexpr size_t kOfMarkSize = kCreationMarkSize;

// Two numbers of 8 upper-case hex digits each at `p`.
bool ReadTwoHex(const char* p, uint32_t values[2]) {
  for (int k = 0; k < 2; ++k) {
    values[k] = 0;
    for (int i = 0; i < 8; ++i) {
      const char c = p[k * 8 + i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      values[k] = values[k] << 4 | static_cast<uint32_t>(digit);
    }
  }
  return true;
}

}  // namespace

std::string StampMark(const ChangeStamp& stamp) {
  char mark[kOfMarkSize + kStampMarkSize + 1];
  std::string out;
  if (stamp.ofKnown) {
    snprintf(mark, sizeof mark, "%cG%08X%08X", 0, static_cast<uint32_t>(stamp.of >> 32), static_cast<uint32_t>(stamp.of));
    out.assign(mark, kOfMarkSize);
  }
  snprintf(mark, sizeof mark, "%cT%08X%08X%c", 0, stamp.clock, stamp.run, stamp.creation ? 'N' : 'E');
  return out + std::string(mark, kStampMarkSize);
}

bool TakeStampMark(std::string* body, ChangeStamp* stamp) {
  if (body->size() < kStampMarkSize) return false;
  const size_t at = body->size() - kStampMarkSize;
  const char* p = body->data() + at;
  if (p[0] != 0 || p[1] != 'T' || (p[18] != 'N' && p[18] != 'E')) return false;
  uint32_t values[2] = {};
  if (!ReadTwoHex(p + 2, values) || values[0] == 0) return false;
  *stamp = {values[0], values[1], p[18] == 'N'};
  body->resize(at);
  if (body->size() >= kOfMarkSize) {
    const size_t of = body->size() - kOfMarkSize;
    uint32_t made[2] = {};
    if ((*body)[of] == 0 && (*body)[of + 1] == 'G' && ReadTwoHex(body->data() + of + 2, made)) {
      stamp->ofKnown = true;
      stamp->of = static_cast<uint64_t>(made[0]) << 32 | made[1];
      body->resize(of);
    }
  }
  return true;
}

namespace {

// A new competitor made here under a bib held by another new one (one received, or read
// from the file) of another name, which the operator gave all the same: of the two, the
// one made earlier goes to its clash bib here as at the peers. Its index, -1 none.
int EarlierUnderOwnCreation(const OrderState& o, std::string_view record) {
  const Target t = TargetOf(record);
  const uint32_t name = CreationName(record);
  const int cls = t.kind == Target::Competitor ? FindClassByCode(t.code) : 0;
  if (!name || cls < 1 || t.leg != 0 || ClassAt(cls).legs != 0) return -1;
  const auto at = o.competitors.find(t.Key());
  // The other is the one of another name; the one the stamps describe first, but one
  // renamed since it was made (its name no longer the one it was made with) all the same.
  int other = -1, described = -1, count = 0;
  for (const int i : KeyedHolders(cls, t.bib, 0)) {
    const Competitor& c = CompetitorAt(i);
    ++count;
    const uint32_t held = NameHash(std::string_view(c.name.data(), 32));
    if (held == name) continue;
    other = i;
    if (at == o.competitors.end() || !at->second.name || at->second.name == held) described = i;
  }
  return count > 1 ? (described >= 0 ? described : other) : -1;
}

// The identity of the team of the leg at `t` held here (its record tied to the team by
// the team number), as a change of the team names it; 0 none.
uint64_t TeamOfLeg(const OrderState& o, const Target& t) {
  const int leg = CompetitorIndex(t);
  if (leg < 0 || TeamNumber(CompetitorAt(leg)) == 0) return 0;
  const int team = FindTeamRecordByNumber(TeamNumber(CompetitorAt(leg)));
  if (team < 0 || team == leg || CompetitorAt(team).classIndex < 1) return 0;
  const Competitor& c = CompetitorAt(team);
  const std::string key = CompetitorKey(Trimmed(std::string_view(ClassAt(c.classIndex).code.data(), 6)), c.bib, 0);
  const uint64_t identity = IdentityAt(o, key);
  if (identity) return identity;
  const auto at = o.competitors.find(key);
  return FileHash(at == o.competitors.end() ? key : FilePlace(at->second, key));
}

// The competitor a move made here that is being sent moved, -1 none.
thread_local int ownMove = -1;

// A move made here onto a bib another competitor holds (a sheet written back after a
// draw gave its competitor's bib to another): the one held there, moved there earlier
// than this move, goes to its clash bib, as at the peers. Its index, -1 none. Not in a
// relay class: the sheet moves the team and its legs at once, two legs then share a bib
// here, and which leg is whose is not known until the moves are stamped.
int HeldUnderOwnMove(std::string_view record) {
  const Target t = TargetOf(record);
  if (t.kind != Target::Move || ownMove < 0 || ownMove >= Event().CompetitorCount() || t.leg != 0 ||
      record.size() < 19)
    return -1;
  const std::string code = Trimmed(record.substr(12, 6));
  const int bib = IntegerAt(record, 18);
  const int cls = FindClassByCode(code);
  if (bib < 1 || (code == t.code && bib == t.bib) || cls < 1) return -1;
  const Competitor& moved = CompetitorAt(ownMove);
  if (moved.classIndex != cls || moved.bib != bib || moved.leg != 0) return -1;
  for (const int i : KeyedHolders(cls, bib, 0))
    if (i != ownMove) return i;
  return -1;
}

}  // namespace

SendingOwnMove::SendingOwnMove(int index) : previous_(ownMove) { ownMove = index; }
SendingOwnMove::~SendingOwnMove() { ownMove = previous_; }

namespace {

// The bib an individual's own creation at a clash bib asks (see OwnRecordOnWire); 0: the
// record asks the bib it names.
int AskedByOwnCreation(std::string_view record, bool creation) {
  if (!creation) return 0;
  const Target t = TargetOf(record);
  if (t.kind != Target::Competitor || t.leg != 0 || t.bib >= 0 || t.bib < -999) return 0;
  const int cls = FindClassByCode(t.code);
  if (cls < 1 || ClassAt(cls).legs != 0) return 0;
  OrderState& o = Order();
  const std::lock_guard<std::mutex> guard(o.lock);
  const int asked = AskedAt(o, t.Key());
  return asked > 0 && asked <= 9999 ? asked : 0;
}

}  // namespace

std::string OwnRecordOnWire(std::string_view input, bool creation) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  const int asked = AskedByOwnCreation(record, creation);
  if (!asked) return std::string(input);
  // Forwarded writes the bib where the record keeps it (a line's columns, or a whole
  // record's XML field).
  return Forwarded(record, CompetitorKey(TargetOf(record).code, asked, 0));
}

ChangeStamp StampOwnChange(std::string_view input, bool creation, bool* overtook, bool copy) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  OrderState& o = Order();
  Decision d;
  std::string lines;
  // A new entrant given a held bib all the same, or a move onto a held bib: the one held
  // steps aside while the change is stamped, and who wears the bib is then worked out
  // from what stands (SettleBib), as a peer does when the change reaches it.
  std::string settle, aside;
  int held = -1;
  std::vector<std::pair<std::string, int>> touched;
  if (creation) {
    std::lock_guard<std::mutex> guard(o.lock);
    held = EarlierUnderOwnCreation(o, record);
    if (held >= 0) settle = TargetOf(record).Key();
  } else if (held = HeldUnderOwnMove(record); held >= 0) {
    settle = CompetitorKey(Trimmed(record.substr(12, 6)), IntegerAt(record, 18), 0);
  }
  if (held >= 0) aside = StepAside(settle, held, true);
  // A new entrant made here who stands under a clash bib goes asking his own bib (see
  // OwnRecordOnWire): who wears it is worked out here as the peers will.
  const int askedBib = AskedByOwnCreation(record, creation);
  {
    std::lock_guard<std::mutex> guard(o.lock);
    o.clock = std::max(o.clock + 1, NowTenths());
    d.stamp = {o.clock, WorkstationRun(), creation};
    d.record = std::string(record);
    d.target = TargetOf(record);
    if (overtook) {
      *overtook = false;
      uint64_t before = 0;
      if (d.target.kind == Target::Competitor) {
        const auto at = o.competitors.find(d.target.Key());
        if (at != o.competitors.end()) before = at->second.Field(d.target.field);
      } else if (d.target.kind == Target::ClassField) {
        const auto at = o.classFields.find(d.target.code + "|" + d.target.field);
        if (at != o.classFields.end()) before = at->second;
      }
      *overtook = before != 0 && static_cast<uint32_t>(before) != d.stamp.run;
    }
    // The change names the competitor it was made on, so that it never lands on another
    // given the bib since, wherever it comes; a leg's creation names its team.
    const Target& t = d.target;
    if (creation && t.kind == Target::Competitor && t.leg > 0) {
      const uint64_t team = TeamOfLeg(o, t);
      d.stamp.ofKnown = team != 0;
      d.stamp.of = team;
    }
    if (!creation && (t.kind == Target::Competitor || t.kind == Target::Move ||
                      (t.kind == Target::Deletion && !t.wholeClass))) {
      d.stamp.ofKnown = true;
      // A deletion names the one held at its bib: the team or individual, or the leg its
      // mark names (so that a leg deleted alone takes neither its team nor another leg).
      d.stamp.of = IdentityAt(o, t.Key());
      // A sheet's whole record of one read from the file names his place by its mark:
      // where he is not held it waits for him, where 0 would make him (as a copy does).
      if (!copy && t.kind == Target::Competitor && t.field == kWholeField && d.stamp.of == 0)
        d.stamp.of = FileHash(t.Key());
      if (t.kind == Target::Deletion) {
        d.clearsComment = "W" + t.code + "-" + std::to_string(t.bib);
        const auto taken = o.competitors.find(t.Key());
        d.deletedCreation = CreatedAt(o, t.Key());
        d.deletedName = taken == o.competitors.end() ? 0 : taken->second.name;
        d.takes = TakenAt(o, t.code, t.bib, false, t.leg);
        AddKey<uint64_t>(d.takes, d.stamp.of ? d.stamp.of : FileHash(t.Key()));
        // The bib he wore, and the one he asked from under a clash bib, are worked out
        // again once he is gone, as the peers do when they take the deletion.
        touched = TouchedBibs(o, std::string(record), d);
      }
    }
    lines = SettledLines(d) + TakeGivenOfClassRecord(o, d.target, d.record, d.stamp.Order());
    ApplyLines(o, lines);
  }
  // Kept beside the competition, so that a start after a kill knows what stands.
  JournalChangeOrder(lines);
  if (!settle.empty()) {
    const std::vector<std::string> told = SettleBib(TargetAt(settle).code, TargetAt(settle).bib);
    // The one who stepped aside, where he still stands, is told of (unless settling the
    // bib put him elsewhere and told already).
    if (!aside.empty() && CompetitorIndex(TargetAt(aside)) >= 0 && TargetAt(aside).bib < 0 &&
        std::find(told.begin(), told.end(), aside) == told.end())
      TellClash(settle, aside);
  }
  if (askedBib) touched.emplace_back(TargetOf(record).code, askedBib);
  SettleBibs(touched);
  return d.stamp;
}

ChangeStamp StampUnstamped(std::string_view input) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  o.clock = std::max(o.clock + 1, NowTenths());
  ChangeStamp stamp{o.clock, WorkstationRun(), false};
  const Target t = TargetOf(record);
  stamp.creation = !record.empty() && record[0] == 'U' && t.kind == Target::Competitor && CompetitorIndex(t) < 0;
  return stamp;
}

void ApplyReceivedInOrder(std::string& body) {
  InOrder(body, [](std::string& record) { ApplyReceivedBlock(record); });
}

uint64_t FilePlaceMark(std::string_view key) {
  uint32_t h = 2166136261u;
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h ? h : 1;
}

int ClashBib(int bib) {
  const int n = bib >= 1 ? bib - 1 : -bib;
  return -(n % 999 + 1);
}

int32_t ApplyRecordInOrder(std::string& body) {
  int32_t result = MakeEventResult(-2, -11);
  InOrder(body, [&result](std::string& record) { result = ApplyEventRecord(record); });
  return result;
}

void ResetChangeOrder() {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  o.competitors.clear();
  o.classFields.clear();
  o.deletions.clear();
  o.moves.clear();
  o.deletedMade.clear();
  o.deletedIds.clear();
  o.unnamedDeletions.clear();
  o.askedBy.clear();
  o.placed.clear();
  o.cameFrom.clear();
  o.legsOf.clear();
  o.givenClasses.clear();
}

std::string ChangeOrderLines() {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  // Deletions and moves first: read back, they would take what a later line makes.
  std::string out;
  for (const auto& [key, order] : o.deletions) out += "d " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, order] : o.unnamedDeletions) out += "u " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, to] : o.moves) {
    out += "m " + Word(key) + " " + Word(to.to) + " " + Hex(to.at) + "\n";
  }
  for (const auto& [key, order] : o.classFields) out += "k " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, made] : o.deletedMade)
    out += "x " + Word(key) + " " + Hex(made.first) + " " + Hex(made.second) + "\n";
  for (const auto& [identity, order] : o.deletedIds) out += "g " + Hex(identity) + " " + Hex(order) + "\n";
  for (const auto& [code, given] : o.givenClasses) out += GivenLine(code, given);
  o.competitors.ForEach([&out](const std::string& key, const Versions& v) {
    for (const uint64_t made : v.creations) out += "c " + Word(key) + " " + Hex(made) + "\n";
    if (v.name) out += "n " + Word(key) + " " + Hex(v.name) + "\n";
    if (!v.origin.empty()) out += "o " + Word(key) + " " + Word(v.origin) + "\n";
    if (v.asked) out += "q " + Word(key) + " " + std::to_string(v.asked) + "\n";
    if (v.team) out += "t " + Word(key) + " " + Hex(v.team) + "\n";
    for (const auto& [field, order] : v.fields) out += "f " + Word(key) + " " + Word(field) + " " + Hex(order) + "\n";
  });
  return out;
}

namespace {

// A journal of the previous version marks no identity: a deletion of a bib took the one
// read from the file at that place (each leg of a team), unless a move had taken him
// away before it.
void MarkFileDeletionsOfOlderJournal(OrderState& o) {
  for (const auto& [bib, at] : o.deletions) {
    const size_t bar = bib.find('|');
    if (bar == std::string::npos || bib.compare(bar, std::string::npos, "|*") == 0) continue;
    const int cls = FindClassByCode(bib.substr(0, bar));
    const int legs = cls >= 1 ? ClassAt(cls).legs : 0;
    for (int leg = 0; leg <= legs; ++leg) {
      const std::string key = bib + "|" + std::to_string(leg);
      const auto moved = o.moves.find(key);
      if (moved != o.moves.end() && moved->second.at < at) continue;
      uint64_t& mark = o.deletedIds[FileHash(key)];
      mark = std::max(mark, at);
    }
  }
}

}  // namespace

void LoadChangeOrderLines(std::string_view lines) {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, lines);
  const bool marks = lines.substr(0, 2) == "g " || lines.find("\ng ") != std::string_view::npos;
  if (!marks) MarkFileDeletionsOfOlderJournal(o);
}

}  // namespace tikora
