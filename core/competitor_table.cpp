/*
 * Keeps the competitor table dense: new records are appended at the count in the event header, and
 * a deletion rotates the later ones down and has the outside holders of indexes follow. Lookups by
 * bib, licence and tag walk the table upwards, while the class-and-bib index near the end spares
 * that walk to a caller with many lookups. The index answers only while its holder vouches for it,
 * and its hits are checked against the records, with the walk as fallback. Deletion is the one
 * operation here that takes the event's data lock itself.
 */
#include "core/competitor_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/xml_records.h"

namespace tikora {
namespace {

int Count() { return Event().CompetitorCount(); }

bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

bool SkippedByBibSearch(const Competitor& c) {
  return ValidClass(c.classIndex) && (ClassAt(c.classIndex).flags[2] & kClassSkippedBySearch);
}

// Class 0 matches every record, so a competitor whose own class is 0 gets his automatic bib
// measured against the whole table.
bool InClass(const Competitor& c, int cls) { return cls == 0 || c.classIndex == cls; }

template <size_t N>
void Blank(std::array<char, N>& field) {
  field.fill(' ');
}

}  // namespace

int AllocateCompetitorRecords(int cls, int n) {
  EventData& e = Event();
  // A relay class of 4 legs takes 5 records, a class without legs takes one.
  if (n < 1) n = (ValidClass(cls) ? ClassAt(cls).legs : 0) + 1;
  // Checked for the whole batch before anything is written, so a refusal adds nothing. One place
  // stays free: with a capacity of 100 and 98 records, one more fits but two do not.
  if (Count() + n >= e.MaxCompetitors()) return -1;
  for (int k = 0; k < n; ++k) {
    const int index = Count();
    // The handle of the point list is in the record itself, so the list must go before the record
    // is overwritten.
    ReleasePointList(true, index);
    CompetitorAt(index) = Competitor();
    ++e.Header().athletes;
  }
  return Count() - 1;
}

void InitCompetitorRecord(Competitor& r) {
  const int16_t cls = r.classIndex;
  const int16_t bib = r.bib;
  const int16_t firControl = r.firControl;
  const int16_t secControl = r.secControl;
  const NodeHandle list = r.pointList;
  r = Competitor();
  r.classIndex = cls;
  r.bib = bib;
  r.firControl = firControl;
  r.secControl = secControl;
  // The nodes are the caller's to release; a record is blanked, not freed.
  r.pointList = list;
  // The text fields are fixed in width and padded with blanks, where the reset above left its
  // default contents.
  Blank(r.name);
  Blank(r.licence);
  Blank(r.club);
  Blank(r.fisCode);
  Blank(r.nation);
}

int AddCompetitor(int cls, int bib, std::string_view name, bool autoNumber,
                  const OperatorNotice& notice) {
  if (!ValidClass(cls)) return -1;
  if (ClassAt(cls).legs > 0 && autoNumber) {
    if (notice) notice({"Ei lisätty", "Viestijoukkue"});
    return -1;
  }
  // Asks for exactly one record, since 0 would append a whole team's worth in a relay class.
  const int index = AllocateCompetitorRecords(cls, 1);
  if (index < 0) {
    if (notice) notice({"Lisäysvirhe", "Virhe"});
    return -1;
  }
  Competitor& c = CompetitorAt(index);
  InitCompetitorRecord(c);
  c.classIndex = static_cast<int16_t>(cls);
  c.bib = static_cast<int16_t>(bib);
  FillField(c.name.data(), static_cast<int>(c.name.size()), name);
  BlankControls(c.name.data(), static_cast<int>(c.name.size()));
  // Replaces the bib given by the caller, and has to come before the start time below, which is
  // worked out from the bib.
  if (autoNumber) AssignNextBib(index);
  const ClassRecord& klass = ClassAt(cls);
  if (cls > 0 && (klass.flags[0] & kClassDrawn)) {
    c.flags = (c.flags | kFlagLateEntry) & ~kFlagThousandths;
    // A bib far below the class's first one would start before midnight, a start that no
    // other workstation takes: such an entrant gets none and is given one by hand.
    const TimeValue start =
        CalcStartTime(c.bib, klass.firstNumber, klass.firstStart, klass.parallel, klass.interval);
    SetStartTime(index, start < 0 ? 0 : start, false, false);
    RecountClass(cls);
  }
  return index;
}

int DeleteCompetitor(int index, bool silent, const OperatorQuestion& ask,
                     const OperatorNotice& notice) {
  EventData& e = Event();
  if (index < 0 || index >= Count()) return -1;
  Competitor& victim = CompetitorAt(index);
  char text[160];
  // The refusals and the question come before any change, so a return of -3 or -4 leaves the table
  // as it was.
  if (const int rows = DeletionKeepsTimeRows::Active() ? 0 : CountHeldTimes(index); rows > 0) {
    // The times would lose their competitor: the operator takes them away first.
    if (rows == 1)
      snprintf(text, sizeof text, "Nron %d poistaminen ei onnistu: hänellä on aikarivi aikaluettelossa", victim.bib);
    else
      snprintf(text, sizeof text, "Nron %d poistaminen ei onnistu: hänellä on %d aikariviä aikaluettelossa",
               victim.bib, rows);
    if (notice) notice({text, "Kilpailijaa näytetään"});
    return -3;
  }
  if (!silent) {
    char name[33];
    const int length = CopyField(name, victim.name.data(), static_cast<int>(victim.name.size()));
    name[length] = 0;
    snprintf(text, sizeof text, "Nro %d (karsina=%d)  %s", victim.bib, index, AnsiToUtf8(name).c_str());
    if (!ask || !ask({text, "Kilpailija poistetaan"})) return -4;
  }
  // Taken after the question, so that this function does not hold the lock while the operator
  // makes up his mind.
  std::lock_guard<std::recursive_mutex> lock(e.dataLock);
  // Class and team are copied now because `victim` refers to a place in the table: after the
  // rotation that place holds the next competitor, if there is one.
  const int cls = victim.classIndex;
  // A leg taken alone leaves its team: what was worked out with it goes too.
  const int legsTeam = victim.leg != 0 ? TeamNumber(victim) : 0;
  if (cls > 0 && ValidClass(cls) && ClassAt(cls).athletes > 0) --ClassAt(cls).athletes;
  ReleasePointList(true, index);
  if (ValidClass(cls) && ClassKindOf(ClassAt(cls)) == kKindTeamResult && victim.teamWord > 7)
    DissolveTeam(TeamNumber(victim));
  // His comment goes with him, also one of empty lines only (unmarked): every workstation
  // clears the section his deletion names, whatever it holds.
  Services().removeCommentSection(index);

  const int count = Count();
  auto first = e.competitorTable.begin() + index;
  // Moves the victim to the end and keeps the order of the rest: with five records and index 1
  // deleted, the order becomes 0, 2, 3, 4, 1, and lowering the count then cuts off the last.
  std::rotate(first, first + 1, e.competitorTable.begin() + count);
  --e.Header().athletes;
  CompetitorAt(count - 1).classIndex = 0;
  // The holders are told only when the records are in their new places and the count is lowered;
  // until then the old indexes still apply.
  ShiftCompetitorIndexes(index);

  const int counted = RecountClass(cls);
  RecomputeTeamAfterLegDeletion(legsTeam);
  return counted;
}

int LowestBibInClass(int cls, int except) {
  int lowest = INT32_MAX;
  for (int i = 0; i < Count(); ++i) {
    if (i == except) continue;
    const Competitor& c = CompetitorAt(i);
    if (InClass(c, cls)) lowest = std::min<int>(lowest, c.bib);
  }
  // For a class with nobody else in it AssignNextBib thus starts from the first number: 101 gives
  // bib 100.
  if (lowest == INT32_MAX) return ValidClass(cls) ? ClassAt(cls).firstNumber : 0;
  return lowest;
}

int HighestBibInClass(int cls) {
  int highest = INT32_MIN;
  for (int i = 0; i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (InClass(c, cls)) highest = std::max<int>(highest, c.bib);
  }
  if (highest == INT32_MIN) return ValidClass(cls) ? ClassAt(cls).firstNumber : 0;
  return highest;
}

// Since 0 also means unused, asking about bib 0 gives 0 whether or not somebody has it.
int IsBibUsedInClass(int cls, int bib) {
  for (int i = 0; i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (InClass(c, cls) && c.bib == bib) return bib;
  }
  return 0;
}

void AssignNextBib(int index) {
  if (index < 0 || index >= Count()) return;
  Competitor& c = CompetitorAt(index);
  // Both choices lie just outside the bibs in use, so no gap has to be searched for: others with
  // 12 and 15 give 11, while others with 1 to 40 give 0, which is no bib, and so 41. His own bib
  // is left out of the lowest but counts in the highest.
  int bib = LowestBibInClass(c.classIndex, index) - 1;
  if (bib < 1) bib = HighestBibInClass(c.classIndex) + 1;
  c.bib = static_cast<int16_t>(std::min(bib, static_cast<int>(INT16_MAX)));
}

int32_t LicenceValue(const Competitor& c) {
  // The field fills its 8 characters without a terminating zero, so it is copied before strtol
  // reads it. Reading stops at the first character that is not a digit, and a licence starting
  // with a letter gives 0.
  char text[9];
  memcpy(text, c.licence.data(), 8);
  text[8] = 0;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

int FindCompetitorByLicence(int32_t number, int from) {
  for (int i = std::max(from, 0); i < Count(); ++i)
    if (LicenceValue(CompetitorAt(i)) == number) return i;
  return -1;
}

// Unlike FindCompetitorByBib, this also finds competitors in classes marked as skipped, the class
// being named by the caller.
int FindCompetitorByClassBib(int cls, int bib) {
  for (int i = 0; i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex == cls && c.bib == bib) return i;
  }
  return -1;
}

int FindCompetitorByBib(int bib, int from) {
  for (int i = std::max(from, 0); i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib == bib && !SkippedByBibSearch(c)) return i;
  }
  return -1;
}

int FindCompetitorByTag(const TagId& tag, int from) {
  // All first tags are tried before any second tag, so a first tag late in the table wins over a
  // second tag early in it. The added bit also tells index 0 from no match: index 5 comes back as
  // 0x10005 or 0x20005.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = std::max(from, 0); i < Count(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (SkippedByBibSearch(c)) continue;
      if (TagIdsEqual(pass == 0 ? c.tag : c.tag2, tag)) return i | (pass == 0 ? 0x10000 : 0x20000);
    }
  }
  return 0;
}

int ChooseCompetitorByBib(int bib, int* alternative) {
  std::vector<int> holders;
  if (bib >= 1)
    for (int i = 0; i < Count(); ++i)
      if (CompetitorAt(i).bib == bib) holders.push_back(i);
  return ChooseCompetitorAmong(bib, holders, CountHeldTimes, alternative);
}

// One pass sorts the holders: those with a time row become `linked`, those without one who have
// finished or are out of the results become `other`, and the rest compete for `best`. The answer
// is `best`, then `other`, then a relay record. Say legs 1 to 3 of one team wear bib 12 and no
// start times are known: once leg 1 has its time row, leg 2 is chosen.
int ChooseCompetitorAmong(int bib, std::span<const int> holders, const std::function<int(int)>& heldTimes,
                          int* alternative) {
  if (alternative) *alternative = -1;
  if (bib < 1) return -1;
  int count = 0;
  int relay = -1;
  int linked = -1;
  int best = -1;
  int other = -1;
  for (const int i : holders) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib != bib || SkippedByBibSearch(c)) continue;
    ++count;
    // Noted before the sorting, so it may be a record that already has a time row; the last relay
    // holder stays.
    if (ValidClass(c.classIndex) && ClassAt(c.classIndex).legs > 0) relay = i;
    const bool hasTimeRow = heldTimes(i) > 0;
    if (c.finishTime < 1 && !(c.flags & kFlagOutOfResults)) {
      if (hasTimeRow) {
        linked = i;
        continue;
      }
      if (best < 0) {
        best = i;
        continue;
      }
      const Competitor& b = CompetitorAt(best);
      const TimeValue start = GetStartTime(i);
      const TimeValue bestStart = GetStartTime(best);
      const bool sameTeam = TeamNumber(c) != 0 && TeamNumber(c) == TeamNumber(b);
      // Between different teams the earlier known start wins, then a known start beats an unknown
      // one; within a team the lower leg wins, and outside relays the earlier start.
      if (c.leg > 0 && !sameTeam && start > 0 && bestStart > 0 && start < bestStart)
        best = i;
      else if (bestStart < 1 && start > 0)
        best = i;
      else if (c.leg > 0 && sameTeam && c.leg < b.leg)
        best = i;
      else if (c.leg == 0 && start < bestStart)
        best = i;
    } else if (hasTimeRow) {
      linked = i;
    } else {
      other = i;
    }
  }
  if (best >= 0) return best;
  if (other >= 0) return other;
  if (relay >= 0) return relay;
  // A sole holder is returned even with a time row. With several, and nobody else to offer, the
  // answer is -1 and the last one with a row is given as the alternative.
  if (count == 1) return linked;
  if (alternative) *alternative = linked;
  return -1;
}

int32_t FormatLicenceNumber(char* out, std::string_view text, int32_t value, bool useValue) {
  int32_t number = value;
  if (!useValue) {
    const std::string copy(text);
    number = static_cast<int32_t>(std::strtol(copy.c_str(), nullptr, 10));
  }
  // A positive number is padded on the left, so 1234 becomes four blanks and 1234.
  if (number >= 1) {
    char digits[24];
    snprintf(digits, sizeof digits, "%8ld", static_cast<long>(number));
    memcpy(out, digits, 8);
  } else {
    char head[4] = {' ', ' ', ' ', 0};
    memcpy(head, text.data(), std::min<size_t>(3, text.size()));
    // Text that sorts before the letter A, such as "0" or an empty one, leaves the field blank,
    // while "X12" is kept as text. The number returned is then still below 1.
    if (strncmp(head, "A  ", 3) >= 0)
      FillField(out, 8, text.substr(0, 8));
    else
      memset(out, ' ', 8);
  }
  out[8] = 0;
  return number;
}

int UnpackTagDigits(int maxBytes, char* out, const uint8_t* field) {
  const int count = field[0];
  if (count == 0) {
    out[0] = 0;
    return 0;
  }
  // The first byte counts the digits, two to a byte, so a field of 8 bytes holds at most 14. A
  // larger first byte cannot be a count, and the field is then read as plain characters up to the
  // first blank or control character.
  if (count > 2 * maxBytes - 2) {
    int length = 0;
    while (length < maxBytes && static_cast<unsigned char>(field[length]) > ' ') {
      out[length] = static_cast<char>(field[length]);
      ++length;
    }
    out[length] = 0;
    return length;
  }
  return FormatTagHex(count, out, field + 1);
}

std::string FormatTags(const Competitor& record) {
  char first[2 * 8 + 1];
  char second[2 * 8 + 1];
  UnpackTagDigits(8, first, record.tag.data());
  const int secondLength = UnpackTagDigits(8, second, record.tag2.data());
  std::string text = first;
  if (secondLength > 0) text += std::string(",") + second;
  return text;
}

std::string StoreTags(Competitor& record, std::string_view text) {
  std::string copy(text);
  char* tokens[2];
  const int count = SplitTokens(tokens, copy.data(), " .;,\t", 2);
  // Both tokens are packed aside first, so that a second one that is too long does not leave the
  // record with a new first tag.
  TagId packed[2] = {};
  for (int i = 0; i < count; ++i)
    if (PackTagId(packed[i].data(), tokens[i], static_cast<int>(packed[i].size())) < 0) return tokens[i];
  record.tag = packed[0];
  record.tag2 = packed[1];
  return {};
}

bool StoreTag(TagId& field, std::string_view text) {
  if (PackTagId(field.data(), text, static_cast<int>(field.size())) >= 0) return true;
  AppendLog("Liian pitk\xe4 tunniste:", std::string(text).c_str());
  return false;
}

namespace {

// Class and bib as one number; a bib or class out of the records' range folds onto
// another key, which the check of each hit against its record passes over.
uint32_t ClassBibKey(int cls, int bib) {
  // Class 3 with bib 25 gives 3 * 65536 + 25 = 196633. The 16-bit casts keep a negative bib from
  // spilling into the class half.
  return static_cast<uint32_t>(static_cast<uint16_t>(cls)) << 16 | static_cast<uint16_t>(bib);
}
uint32_t ClassBibKey(const Competitor& c) { return ClassBibKey(c.classIndex, c.bib); }

// The records by class and bib (every leg), each list in table order, and the key each
// record had when it was last looked at, so that a look at the table moves only those
// that changed.
class KeyIndex final : public CompetitorIndexStore {
 public:
  bool vouched = false;

  // Whether the lookups may use the index; it is brought up to the table first where
  // its count is not the table's.
  bool Usable() {
    if (!vouched) return false;
    // The count shows records added since the last look, but not a class or bib changed in place;
    // those must come through Keep or Verify.
    if (!built_ || indexed_ != Count()) Verify();
    return true;
  }

  const std::vector<int>* Holders(int cls, int bib) const {
    const auto at = holders_.find(ClassBibKey(cls, bib));
    return at == holders_.end() ? nullptr : &at->second;
  }

  void Verify() {
    // Repeated at each look because an event reset ends the registration, and without it a
    // deletion would not reach the index.
    RegisterIndexStore(this);
    const int count = Count();
    const Competitor* table = Event().competitorTable.data();
    // After a deletion the lists hold the old places of the records, so everything is built again
    // instead of being moved.
    if (!built_ || count < indexed_) {
      holders_.clear();
      keyOf_.clear();
      indexed_ = 0;
    }
    for (int i = 0; i < indexed_; ++i) Move(i, ClassBibKey(table[i]));
    keyOf_.resize(static_cast<size_t>(std::max(count, 0)));
    // New records have higher indexes than those already listed, so appending keeps each list in
    // table order.
    for (int i = indexed_; i < count; ++i) {
      keyOf_[static_cast<size_t>(i)] = ClassBibKey(table[i]);
      holders_[keyOf_[static_cast<size_t>(i)]].push_back(i);
    }
    indexed_ = std::max(count, 0);
    built_ = true;
  }

  // A record beyond the indexed part is passed over, as the differing count makes the next lookup
  // take it in.
  void Keep(int index) {
    if (built_ && index >= 0 && index < indexed_ && index < Count()) Move(index, ClassBibKey(CompetitorAt(index)));
  }

  // Only marks the index as stale, so a run of deletions costs one rebuild at the next lookup.
  void OnCompetitorDeleted(int) override { built_ = false; }
  void OnEventReset() override {
    built_ = false;
    // The promise covered the old table, so the holder has to vouch again for the new one.
    vouched = false;
    holders_.clear();
    keyOf_.clear();
    indexed_ = 0;
  }

 private:
  void Move(int index, uint32_t key) {
    uint32_t& had = keyOf_[static_cast<size_t>(index)];
    if (had == key) return;
    if (const auto at = holders_.find(had); at != holders_.end()) {
      std::erase(at->second, index);
      if (at->second.empty()) holders_.erase(at);
    }
    std::vector<int>& to = holders_[key];
    // Inserted by index rather than at the end, because the lookups rely on table order to give
    // the same first match as a walk.
    to.insert(std::lower_bound(to.begin(), to.end(), index), index);
    had = key;
  }

  bool built_ = false;
  int indexed_ = 0;
  std::vector<uint32_t> keyOf_;
  std::unordered_map<uint32_t, std::vector<int>> holders_;
};

KeyIndex& Keys() {
  static KeyIndex index;
  return index;
}

}  // namespace

void VerifyCompetitorKeys() { Keys().Verify(); }

// Does not look at the table, so a holder who vouches after others have changed records in place
// has to call VerifyCompetitorKeys as well.
void VouchCompetitorKeys(bool vouched) { Keys().vouched = vouched; }

void KeepCompetitorKey(int index) { Keys().Keep(index); }

// The holders of the class and bib as the index has them; false (and the index looked at
// again) where one no longer has them: something wrote without telling it.
bool IndexedHolders(KeyIndex& keys, int cls, int bib, std::vector<int>* out) {
  // Copied, because a Verify may rearrange or drop the list while the caller still uses it.
  if (const std::vector<int>* holders = keys.Holders(cls, bib)) *out = *holders;
  // This finds a record that has lost the key, not one that gained it untold, which is why the
  // holder must answer for every write.
  for (const int i : *out) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.bib != bib) {
      keys.Verify();
      out->clear();
      return false;
    }
  }
  return true;
}

int KeyedCompetitor(int cls, int bib, int leg) {
  KeyIndex& keys = Keys();
  std::vector<int> holders;
  if (!keys.Usable() || !IndexedHolders(keys, cls, bib, &holders)) return FindCompetitorByClassBibLeg(cls, bib, leg);
  // As the walk of the table: the first of the leg, else (no leg given) the first.
  for (const int i : holders)
    if (CompetitorAt(i).leg == leg || (leg < 0 && CompetitorAt(i).leg == 0)) return i;
  return leg < 0 && !holders.empty() ? holders.front() : -1;
}

std::vector<int> KeyedHolders(int cls, int bib, int leg) {
  KeyIndex& keys = Keys();
  std::vector<int> holders;
  if (!keys.Usable() || !IndexedHolders(keys, cls, bib, &holders)) {
    // The list is empty here, as a failed check clears it, so the walk cannot enter anybody twice.
    for (int i = 0; i < Count(); ++i)
      if (CompetitorAt(i).classIndex == cls && CompetitorAt(i).bib == bib) holders.push_back(i);
  }
  // The leg has to match exactly; a negative one is no wildcard here, unlike in KeyedCompetitor.
  std::erase_if(holders, [leg](int i) { return CompetitorAt(i).leg != leg; });
  return holders;
}

}  // namespace tikora
