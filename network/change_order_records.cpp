// What a change says: the competitor, class field or deletion a record names (Target), the
// record as it names another competitor, and the stamp mark it carries (change_order.h).

#include "network/change_order_internal.h"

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
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "results/comments.h"
#include "services/status_bar.h"

namespace tikora {

using namespace change_order_internal;

namespace change_order_internal {

// A column past the end gives an empty view. Without this test substr would throw for a record cut
// short, and the readers below rely on getting nothing instead.
std::string_view From(std::string_view r, size_t column) {
  return column < r.size() ? r.substr(column) : std::string_view();
}

// Copies at most 12 characters, because atoi needs a terminated string and a view has no
// terminator. Leading blanks are skipped and reading stops at the first other character, so blank
// or non-numeric columns read as 0.
int IntegerAt(std::string_view r, size_t column) { return atoi(std::string(From(r, column).substr(0, 12)).c_str()); }

// Writes the value back with three decimals, so that "5" and "5.000" make one field name and
// changes of the same point are weighed against each other.
std::string PointAt(std::string_view r, size_t column) {
  std::string text(From(r, column));
  char out[32];
  snprintf(out, sizeof out, "%.3f", ParseDecimal(text.data()));
  return out;
}

// Cuts at the first zero byte, then drops trailing blanks, so the padded "H21   " of a record and
// a bare "H21" give the same key. Leading blanks stay.
std::string Trimmed(std::string_view code) {
  const size_t nul = code.find('\0');
  if (nul != std::string_view::npos) code = code.substr(0, nul);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
}

std::string BibKey(const std::string& code, int bib) { return code + "|" + std::to_string(bib); }

// A leg below 0 counts as 0, so one who is no leg has a single key, as "H21|12|0".
std::string CompetitorKey(const std::string& code, int bib, int leg) {
  return BibKey(code, bib) + "|" + std::to_string(std::max(leg, 0));
}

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
    // Noted apart from the value, since a bib given as 0 must be told from a record naming no bib.
    if (field == kFieldBib) {
      bib = atoi(value.c_str());
      hasBib = true;
    }
    // Cut to six characters like the class columns of the fixed-width records, so that both forms
    // of record reach the same key.
    if (field == kFieldClassId) code = Trimmed(std::string_view(value).substr(0, 6));
    if (field == kFieldClassCode) classCode = Trimmed(std::string_view(value).substr(0, 6));
    if (field == kFieldLeg) leg = std::max(atoi(value.c_str()), 0);
    return true;
  };
  handler.record = [&records](std::string_view) { ++records; };
  // The two flags are equal when the record has fields of neither kind or of both; either way it
  // is not clear what it names. Up to here the target is untouched.
  if (ScanFlatXml(r, handler) < 0 || records != 1 || competitor == cls) return false;
  t->field = kWholeField;
  if (cls) {
    // The kind is set only after the code is known: TargetOf ignores the result returned here, and
    // a kind still None is what tells it that nothing was named.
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

// Splits at the first two separators after the 'W'. "W7\;3\;Good" gives code "W7" and field "3";
// "W7\;" has an empty key and gives the field "*". Separators further on belong to the text.
bool CommentLine(std::string_view r, Target* t) {
  constexpr std::string_view kSeparator = "\\;";
  const size_t first = r.find(kSeparator, 1);
  if (first == std::string_view::npos || first == 1) return false;
  const size_t keyAt = first + kSeparator.size();
  const size_t second = r.find(kSeparator, keyAt);
  const std::string_view key = r.substr(keyAt, second == std::string_view::npos ? std::string_view::npos : second - keyAt);
  const std::string_view text = second == std::string_view::npos ? std::string_view() : r.substr(second + kSeparator.size());
  const bool lineKey = !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
  // A key that is not a number, with no text after it, is a section moved and not a line written.
  // With text it still counts as a line under that key.
  if (!key.empty() && !lineKey && text.empty()) return false;
  t->kind = Target::ClassField;
  t->comment = true;
  t->code = "W" + std::string(r.substr(1, first - 1));
  t->field = key.empty() ? std::string(kClearedField) : std::string(key);
  return true;
}

// Fixed columns: the kind at 0, the class at 1 to 6, the bib from 7, the data from 12. A record
// too short for its kind, or of a kind not listed, comes back with kind None though code and bib
// may already be filled in, so test the kind before using the rest.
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
      // The point is part of the field: an 'a' record at 5 is "a5.000", and a change at another
      // point of the class neither overrules it nor is overruled by it.
      t.field = std::string(1, kind) + PointAt(r, 24);
      return t;
    case 'D': {
      t.kind = Target::Deletion;
      const std::string_view bib = From(r, 7);
      const size_t first = bib.find_first_not_of(' ');
      t.wholeClass = first != std::string_view::npos && bib[first] == '*';
      // The cut at column 11 leaves only the four bib columns, so that nothing written after them,
      // such as a leg's mark, can be read as more digits.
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
      // The sign is dropped, so a number and its negative are one field and the later change
      // decides between them. The 'R' records below keep their sign in the field.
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
      // A competitor has one field of each of these kinds, so the letter alone names it, as in
      // kRecordFields.
      t.field = std::string(1, kind);
      return t;
    default: return t;
  }
}

bool SetsStartGiven(char kind) { return kind == 'S' || kind == 'P'; }

// Gives -1 where the class is not held here.
int CompetitorIndex(const Target& t) {
  const int cls = FindClassByCode(t.code);
  if (cls < 1) return -1;
  return KeyedCompetitor(cls, t.bib, t.leg);
}

// The competitor a key ("code|bib|leg") names.
Target TargetAt(const std::string& key) {
  Target t;
  // Undoes CompetitorKey: "H21|12|2" gives class H21, bib 12, leg 2. Each atoi stops at the next
  // bar, and a key without a leg part gives leg 0. The field stays empty.
  const size_t bar = key.find('|');
  const size_t second = key.find('|', bar + 1);
  t.kind = Target::Competitor;
  t.code = key.substr(0, bar);
  t.bib = atoi(key.c_str() + bar + 1);
  t.leg = second == std::string::npos ? 0 : atoi(key.c_str() + second + 1);
  return t;
}

// The value of a tag of a whole record (XML) replaced; the tag's case as it stands.
std::string WithXmlValue(std::string r, const char* tag, const std::string& value) {
  // Tags are looked for in a lower-case copy and replaced in the original. Lowering byte by byte
  // keeps the length, so positions in one hold in the other. Only the first such tag is changed,
  // and a record without it comes back as it was.
  std::string lower = r;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  std::string name(tag);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  const size_t open = lower.find("<" + name + ">");
  if (open == std::string::npos) return r;
  // The 2 is for the angle brackets round the name.
  const size_t from = open + name.size() + 2;
  const size_t close = lower.find("</" + name + ">", from);
  if (close == std::string::npos) return r;
  r.replace(from, close - from, value);
  return r;
}

// The record as it names the competitor at `key` ("code|bib|leg").
std::string Forwarded(std::string_view record, const std::string& key) {
  // Only class and bib are rewritten; a leg in the record stays as it was, which is why DeletionOf
  // sets the leg's mark itself.
  std::string r(record);
  const size_t bar = key.find('|');
  const std::string code = key.substr(0, bar);
  const int bib = atoi(key.c_str() + bar + 1);
  if (!r.empty() && r[0] == '<') {
    r = WithXmlValue(r, FieldCatalogue(kFieldBib).key, std::to_string(bib));
    Target named;
    // The class is compared trimmed and written only when it differs, so a move within the class
    // leaves its text as sent.
    if (WholeRecord(r, &named) && named.code != code) r = WithXmlValue(r, FieldCatalogue(kFieldClassId).key, code);
    return r;
  }
  char text[16];
  // Exactly the ten columns 1 to 10: "H21" and 12 give "H21   0012". A shorter record is padded
  // first, so that the replacement covers whole columns.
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
  // Keeps only the kind and the class of the forwarded record, then adds bib and mark, so a mark
  // the old record carried cannot remain.
  return Forwarded(record, to).substr(0, 7) + bib;
}

// A name as a creation gives it ('U' and 'N' at 12, the name from 13): trimmed, hashed;
// 0 none.
uint32_t NameHash(std::string_view name) {
  name = name.substr(0, 32);
  while (!name.empty() && (name.back() == ' ' || name.back() == 0)) name.remove_suffix(1);
  if (name.empty()) return 0;
  // FNV-1a over the bytes. Each is taken as unsigned, so accented letters hash alike whether char
  // is signed or not. Only the first 32 bytes count.
  uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // 0 is kept for "no name", so a hash that comes out as 0 becomes 1.
  return h ? h : 1;
}

uint32_t CreationName(std::string_view r) {
  return r.size() > 13 && r[0] == 'U' && r[12] == 'N' ? NameHash(r.substr(13)) : 0;
}

std::string Shown(std::string_view record) { return std::string(record.substr(0, 60)); }

constexpr size_t kOfMarkSize = kCreationMarkSize;

// Two numbers of 8 upper-case hex digits each at `p`.
bool ReadTwoHex(const char* p, uint32_t values[2]) {
  // The caller must make sure that 16 bytes are there. Lower-case digits are refused, and after a
  // false the values may be half filled.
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

}  // namespace change_order_internal

// The identity's mark, when known, goes before the stamp's, since TakeStampMark takes them off
// from the end. Clock 26, run 2 and a creation end the body with a zero byte and
// "T0000001A00000002N".
std::string StampMark(const ChangeStamp& stamp) {
  char mark[kOfMarkSize + kStampMarkSize + 1];
  std::string out;
  if (stamp.ofKnown) {
    snprintf(mark, sizeof mark, "%cG%08X%08X", 0, static_cast<uint32_t>(stamp.of >> 32), static_cast<uint32_t>(stamp.of));
    // The length is given because the mark begins with a zero byte: taken as a C string it would
    // be empty.
    out.assign(mark, kOfMarkSize);
  }
  snprintf(mark, sizeof mark, "%cT%08X%08X%c", 0, stamp.clock, stamp.run, stamp.creation ? 'N' : 'E');
  return out + std::string(mark, kStampMarkSize);
}

// On false both body and stamp are as they were. On true the marks are cut off and the body is the
// bare record again.
bool TakeStampMark(std::string* body, ChangeStamp* stamp) {
  if (body->size() < kStampMarkSize) return false;
  const size_t at = body->size() - kStampMarkSize;
  const char* p = body->data() + at;
  if (p[0] != 0 || p[1] != 'T' || (p[18] != 'N' && p[18] != 'E')) return false;
  uint32_t values[2] = {};
  // A clock of 0 is not accepted as a stamp.
  if (!ReadTwoHex(p + 2, values) || values[0] == 0) return false;
  *stamp = {values[0], values[1], p[18] == 'N'};
  body->resize(at);
  if (body->size() >= kOfMarkSize) {
    const size_t of = body->size() - kOfMarkSize;
    uint32_t made[2] = {};
    // This mark is optional. Where the bytes do not fit it they are left in the body as data, and
    // the stamp read above still counts.
    if ((*body)[of] == 0 && (*body)[of + 1] == 'G' && ReadTwoHex(body->data() + of + 2, made)) {
      stamp->ofKnown = true;
      // The first number is the upper half: 1 and 32 give 0x100000020, the reverse of the split in
      // StampMark.
      stamp->of = static_cast<uint64_t>(made[0]) << 32 | made[1];
      body->resize(of);
    }
  }
  return true;
}

}  // namespace tikora
