// What the pieces of the order of changes made at once share (change_order.h): what
// stands, kept per identity (Versions, Histories, OrderState), what a record names
// (Target), a decision on a received change (Decision), and the functions of each piece
// another one calls. Internal to the network room.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "network/change_order.h"

namespace tikora {
namespace change_order_internal {

// Those of what a record says (change_order_records.cpp) and of what stands
// (change_order_state.cpp) that use none of the types below.
std::string_view From(std::string_view r, size_t column);
int IntegerAt(std::string_view r, size_t column);
std::string PointAt(std::string_view r, size_t column);
std::string Trimmed(std::string_view code);
std::string BibKey(const std::string& code, int bib);
std::string CompetitorKey(const std::string& code, int bib, int leg);
bool SetsStartGiven(char kind);
std::string WithXmlValue(std::string r, const char* tag, const std::string& value);
std::string Forwarded(std::string_view record, const std::string& key);
std::string DeletionOf(const std::string& record, const std::string& to);
uint32_t NameHash(std::string_view name);
uint32_t CreationName(std::string_view r);
std::string Shown(std::string_view record);
bool ReadTwoHex(const char* p, uint32_t values[2]);
uint32_t NowTenths();
void KeepGivenOfEmptiedClass(const std::string& code);
uint32_t FileHash(const std::string& key);
bool IsFileMark(uint64_t of);
std::string Word(std::string key);
std::string Unword(std::string key);
std::string Hex(uint64_t v);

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

// The start-given flag is set by a start record and by the flags record alike: it has a
// stamp of its own, so that of the two the later one decides it.
constexpr const char* kStartGivenField = "F";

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

// `key` joins `keys` once.
template <typename T>
void AddKey(std::vector<T>& keys, const T& key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// Marked: a deletion of one not here; it stands as a mark on him and takes nobody else.
enum class Verdict { Apply, Stale, Deleted, Wait, Marked };

// A leg of a relay team as it stands: its record, where it is, the bib it asks.
struct Leg {
  int index = -1;
  std::string key;
  int asked = 0;
};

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

// A step of deciding a record: done, or the record forwarded to where its competitor
// is now and to be decided again there.
enum class Step { Done, Forwarded };

// What a change says (change_order_records.cpp).
bool WholeRecord(std::string_view r, Target* t);
bool CommentLine(std::string_view r, Target* t);
Target TargetOf(std::string_view r);
int CompetitorIndex(const Target& t);
Target TargetAt(const std::string& key);

// What stands (change_order_state.cpp).
OrderState& Order();
void NoteClassGiven(OrderState& o, const std::string& code);
bool GivenByClassRecord(std::string_view r, GivenClass* given);
std::string GivenLine(const std::string& code, const GivenClass& g);
bool WholeClassRecord(const Target& t);
std::string TakeGivenOfClassRecord(OrderState& o, const Target& t, std::string_view record, uint64_t s);
extern thread_local int applyingDecided;
void NoteAsked(OrderState& o, const std::string& key);
void NotePlaced(OrderState& o, const std::string& key);
std::vector<std::string> PlacedAt(const OrderState& o, uint64_t identity);
const std::vector<std::string>& AskingKeys(OrderState& o, const std::string& code, int bib);
const std::string& FilePlace(const Versions& v, const std::string& key);
uint64_t IdentityAt(const OrderState& o, const std::string& key);
bool IsNamed(const Versions& v, const std::string& k, uint64_t of, const std::string& named);
std::string HeldAtFilePlace(const OrderState& o, const Target& t, uint32_t place);
std::string FindIncarnation(const OrderState& o, uint64_t of, const std::string& key);
uint64_t CreatedAt(const OrderState& o, const std::string& key);
uint64_t BibSetAt(const OrderState& o, const std::string& key);
void Raise(OrderState& o, uint32_t clock);
void ApplyLine(OrderState& o, const std::string& line);
std::string MarkLines(const Decision& d);
std::string SettledLines(const Decision& d);
void ApplyLines(OrderState& o, std::string_view lines);
void MarkFileDeletionsOfOlderJournal(OrderState& o);

// Who wears a bib (change_order_bibs.cpp).
std::string ClashKey(const std::string& key);
int ClashHops(int asked, int worn);
int ClashBibAfter(int bib, int hops);
std::string PlaceAt(const std::string& from, const std::string& to, int depth, int index, std::string* lines);
void TellClash(const std::string& bibKey, const std::string& earlierKey);
std::vector<std::string> SettleBib(const std::string& code, int bib);
std::vector<std::string> SettleBibs(const std::vector<std::pair<std::string, int>>& bibs);
std::string StepAside(const std::string& key, int index = -1, bool journal = false);
int AskedAt(const OrderState& o, const std::string& key);
void OntoHeldBib(const OrderState& o, Decision& d);
void PlaceLegsAt(const std::vector<Leg>& legs, int hops, std::string* lines);
std::vector<std::pair<std::string, int>> TouchedBibs(const OrderState& o, const std::string& body, const Decision& d);

// Relay teams (change_order_teams.cpp).
bool RelayClass(const std::string& code);
std::vector<Leg> LegsOfTeam(const OrderState& o, const std::string& teamKey, int index = -1);
std::string TeamKeyOfLeg(const OrderState& o, const std::string& key);
int TeamHopsOfLeg(const OrderState& o, const std::string& key);
void MoveLegWithTeam(const OrderState& o, Decision& d);
bool SameTeam(const OrderState& o, uint64_t a, uint64_t b, const Target& t);
uint64_t TeamNamed(const ChangeStamp& stamp, const Target& t);
void TakeLegWithTeam(OrderState& o, const Decision& team, const Leg& leg,
                     const std::function<void(std::string&)>& apply);
uint64_t TeamOfLeg(const OrderState& o, const Target& t);

// The deletion mark (change_order_deletions.cpp).
bool MarkFollowsComments(int index);
void MarkAsCommentsHeld(int index);
std::vector<std::string> HeldLines(const std::string& section, const std::vector<std::string>& keys);
std::string FindMovedAway(const OrderState& o, const std::string& key, uint64_t before);
uint64_t DeletedAt(const OrderState& o, const std::string& code, int bib);
uint64_t DeletionMark(const OrderState& o, uint64_t identity);
std::vector<uint64_t> TakenAt(const OrderState& o, const std::string& code, int bib, bool inTable, int onlyLeg);
uint64_t DeletionOfNamed(const OrderState& o, uint64_t of, const Target& t);
std::vector<std::string> LinesWrittenAfter(const OrderState& o, const std::string& code, uint64_t s);
bool MadeAgainAfter(const OrderState& o, const Target& t, uint64_t s);
void ForwardDeletion(Decision& d, const std::string& to, bool named = true);
Step DecideNamedDeletion(const OrderState& o, Decision& d, uint64_t identity, uint64_t s);
Step DecideDeletion(const OrderState& o, Decision& d, const ChangeStamp& stamp, uint64_t s);
void ClearCommentOfDeletion(const Decision& d, bool settle = false);
void TakeSameEntrant(OrderState& o, const Decision& d, const std::function<void(std::string&)>& apply);

// Deciding and applying a change (change_order.cpp).
std::unordered_map<std::string, std::string> KeptMoves();
int HeldUnderOwnMove(std::string_view record);
int AskedByOwnCreation(std::string_view record, bool creation);
bool WeighFields(const Versions& v, Decision& d, uint64_t s);
void FollowKeptMove(const OrderState& o, Decision& d, const std::unordered_map<std::string, std::string>& kept,
                    const std::string& named);
Step DecideClassField(const OrderState& o, Decision& d, uint64_t s);
bool SameEntrantHeld(const OrderState& o, const Target& t, std::string_view record, uint64_t s, uint64_t team = 0);
Step DecideCompetitor(const OrderState& o, Decision& d, const ChangeStamp& stamp, const ChangeStamp& given,
                      uint64_t s);
Decision Decide(OrderState& o, std::string_view text, const ChangeStamp& given);
bool ApplyDecided(const Decision& d, const std::function<void(std::string&)>& apply);
int EarlierUnderOwnCreation(const OrderState& o, std::string_view record);

}  // namespace change_order_internal
}  // namespace tikora
