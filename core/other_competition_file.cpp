/*
 * Reads another competition file record by record and copies chosen competitors into the tables of
 * the open one. The calls depend on each other: opening finds the version that competitor records
 * are read by, and the header gives the class count that sizes the code list and bounds the class
 * numbers accepted later. Competitors are matched by name through a hash index, whose slots point
 * into a list of distinct names. The key a search works out can be passed on when the competitor
 * is appended, so it is not made twice.
 */
#include "core/other_competition_internal.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/record_codec.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tikora {

bool OpenOtherCompetition(std::string_view path, const OperatorNotice& notice, OtherCompetition* other) {
  other->file.reset(fopen(platform::NativePath(path).c_str(), "rb"));
  if (!other->file) {
    if (notice) notice(OperatorMessage{strerror(errno), std::string(path)});
    return false;
  }
  constexpr size_t kBuffer = 64 * 1024;
  other->buffer.reset(new char[kBuffer]);
  // setvbuf has to come before anything else is done with the stream. The stream uses this memory
  // until it is closed, so `other` keeps it beside the file.
  setvbuf(other->file.get(), other->buffer.get(), _IOFBF, kBuffer);
  other->version = DetectCompetitionFileVersion(other->file.get());
  return true;
}

bool HasCurrentClassRecord(int version) {
  return version == kVersionCurrent || version == kVersion600 || version == kVersion700;
}

bool ReadOtherHeader(OtherCompetition& other) {
  uint8_t block[kClassRecordSize];
  if (fread(block, 1, sizeof block, other.file.get()) != sizeof block) return false;
  other.header = DecodeClassRecord(block);
  // One place more than there are classes, so that a class's position is its index: 3 classes give
  // places 0 to 3, blank until the class is read.
  other.codes.assign(static_cast<size_t>(other.header.seq) + 1, {' ', ' ', ' ', ' ', ' ', ' '});
  return true;
}

// Returns 0 when read, 1 when the file ends short, 2 when the record's own number is not the
// position asked for. At 2 `record` is already overwritten, but the code list is not. The header
// must have been read, and `position` lie within its class count.
int ReadOtherClass(OtherCompetition& other, int position, ClassRecord* record) {
  uint8_t block[kClassRecordSize];
  if (fread(block, 1, sizeof block, other.file.get()) != sizeof block) return 1;
  *record = DecodeClassRecord(block);
  if (record->seq != position) return 2;
  other.codes[static_cast<size_t>(position)] = record->code;
  return 0;
}

bool ReadOtherCompetitor(OtherCompetition& other, Competitor* record) {
  // One copy of a record blanked once, for every record read.
  static const Competitor blank = [] {
    Competitor c;
    InitCompetitorRecord(c);
    return c;
  }();
  *record = blank;
  // A class number outside the header's count gives false just as a failed read does.
  return ReadCompetitorOfVersion(other.version, *record, other.file.get()) == 0 && record->classIndex >= 1 &&
         record->classIndex <= other.header.seq;
}

// Returns the new index, or -1 when no record could be allocated. A `lookup` must come from this
// record's own name: the index takes its key without working it out again.
int AppendOtherCompetitor(const Competitor& record, int cls, CompetitorNameIndex& names, const NameLookup* lookup) {
  const int index = AllocateCompetitorRecords(cls, 1);
  if (index < 0) return -1;
  Competitor& c = CompetitorAt(index);
  c = record;
  c.pointList = kNoNode;
  c.classIndex = static_cast<int16_t>(cls);
  // Comes after the record is filled: Add reads the name and class from the table and passes over
  // a record whose class is below 1.
  names.Add(index, lookup);
  return index;
}

namespace {

// A zero byte counts as a space and case is ignored, so codes padded either way compare equal.
unsigned char CodeByte(char c) { return platform::Cp1252ToUpper(c ? static_cast<unsigned char>(c) : ' '); }

}  // namespace

bool SameClassCode(const std::array<char, 6>& a, const std::array<char, 6>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (CodeByte(a[i]) != CodeByte(b[i])) return false;
  return true;
}

// The bib fills the low 16 bits and the six code bytes the 48 above, folded as in SameClassCode:
// "h21" with bib 5 gives 0x2020203132480005.
uint64_t ClassBibKey(const std::array<char, 6>& code, int bib) {
  uint64_t key = static_cast<uint16_t>(bib);
  for (size_t i = 0; i < code.size(); ++i) key |= static_cast<uint64_t>(CodeByte(code[i])) << (16 + 8 * i);
  return key;
}

namespace {

// The name match's key of a name into `key` (31 bytes); its length.
size_t MatchKeyOf(const char* name, size_t width, char* key) {
  // Every name of both files goes through here: the upper case of each byte is looked up.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<char>(platform::Cp1252ToUpper(static_cast<unsigned char>(c)));
    return table;
  }();
  size_t length = 0;
  for (size_t i = 0; i < width && i < 31; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Zero or another control byte ends the name. Trailing spaces are dropped afterwards, so
    // padding does not affect the match; the key has no terminator, only its length.
    if (c < ' ') break;
    key[length++] = upper[c];
  }
  while (length > 0 && key[length - 1] == ' ') --length;
  return length;
}

uint32_t KeyHash(const char* key, size_t length) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<uint8_t>(key[i])) * 16777619u;
  return h;
}

}  // namespace

std::string NameMatchKey(const char* name, size_t width) {
  char key[31];
  return std::string(key, MatchKeyOf(name, width, key));
}

CompetitorNameIndex::CompetitorNameIndex() {
  const int count = Event().CompetitorCount();
  size_t size = 64;
  while (size < static_cast<size_t>(count) * 2) size *= 2;
  // The size stays a power of two, as the mask in SlotOf needs, and at least twice the count: 100
  // competitors give 256 slots.
  slots_.resize(size);
  entries_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) Add(i);
}

// Returns the slot that holds the key, or the free one where it belongs. The search ends because
// Add keeps at least half of the slots free.
size_t CompetitorNameIndex::SlotOf(const char* key, size_t length, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry < 0) return at;
    if (slot.hash != hash) continue;
    const Entry& entry = entries_[static_cast<size_t>(slot.entry)];
    if (entry.length == length && std::memcmp(entry.key.data(), key, length) == 0) return at;
  }
}

void CompetitorNameIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  // A slot's place depends on the mask, so each is placed anew from its stored hash. The keys are
  // all different, so none is compared, and the entries stay where they are.
  for (const Slot& slot : old) {
    if (slot.entry < 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].entry >= 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void CompetitorNameIndex::Add(int competitor, const NameLookup* lookup) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.classIndex < 1) return;
  // Grows before a slot is looked up, since growing moves the slots. With 64 slots the 33rd name
  // doubles them.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  NameLookup made;
  if (!lookup) {
    made.length = MatchKeyOf(c.name.data(), c.name.size(), made.key.data());
    made.hash = KeyHash(made.key.data(), made.length);
    lookup = &made;
  }
  const char* key = lookup->key.data();
  const size_t length = lookup->length;
  const uint32_t hash = lookup->hash;
  Slot& slot = slots_[SlotOf(key, length, hash)];
  if (slot.entry < 0) {
    slot.hash = hash;
    slot.entry = static_cast<int>(entries_.size());
    Entry& entry = entries_.emplace_back();
    entry.length = static_cast<uint8_t>(length);
    std::memcpy(entry.key.data(), key, length);
  }
  Entry& entry = entries_[static_cast<size_t>(slot.entry)];
  // Later competitors of the same name only raise the count; `first` stays with the one added
  // first.
  if (entry.count++ == 0) entry.first = competitor;
}

// Returns the first competitor added under the name and how many share it, or -1 and 0. A given
// `lookup` is filled even when nothing is found, ready for Add.
int CompetitorNameIndex::Find(const char* name, size_t width, int* count, NameLookup* lookup) const {
  NameLookup made;
  NameLookup& l = lookup ? *lookup : made;
  l.length = MatchKeyOf(name, width, l.key.data());
  l.hash = KeyHash(l.key.data(), l.length);
  const char* key = l.key.data();
  const size_t length = l.length;
  const Slot& slot = slots_[SlotOf(key, length, l.hash)];
  if (slot.entry < 0) {
    *count = 0;
    return -1;
  }
  const Entry& entry = entries_[static_cast<size_t>(slot.entry)];
  *count = entry.count;
  return entry.first;
}

}  // namespace tikora
