/*
 * Moves competitor and class records between memory and a fixed byte layout that is little-endian
 * on every host. One table per record type ties file offsets to members, and both directions work
 * from it, so a changed row changes reading and writing together. On a little-endian host
 * EncodeRecord and DecodeRecord copy the joined stretches that RunsOf prepares; otherwise they go
 * field by field through the integer helpers, with the same bytes as the result. Slot fields take
 * room in the file but are never copied: they are written as zero and skipped on reading.
 */
#include "core/record_codec.h"

#include <bit>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace tikora {

namespace {

// offsetof is dependable only for standard-layout types, and every copy below addresses members by
// such offsets.
static_assert(std::is_standard_layout_v<Competitor> && std::is_standard_layout_v<ClassRecord>);

// A table row whose width disagrees with its member does not compile.
consteval uint16_t Width(size_t memberSize, uint16_t width) {
  // Nothing is thrown at run time: reaching a throw in a consteval function is itself the compile
  // error.
  if (memberSize != width) throw "field width differs from the member";
  return width;
}

// The file offset is written by hand and the member offset comes from the compiler, so members can
// change places in memory without changing the file.
#define TK_INT(S, m, off, w) {#m, off, Width(sizeof(S::m), w), CodecKind::Integer, offsetof(S, m), 0}
#define TK_FLOAT(S, m, off) {#m, off, Width(sizeof(S::m), 4), CodecKind::Float32, offsetof(S, m), 0}
#define TK_BYTES(S, m, off, w) {#m, off, Width(sizeof(S::m), w), CodecKind::Bytes, offsetof(S, m), 0}
#define TK_ARRAY(S, m, off, w, ew) \
  {#m, off, Width(sizeof(S::m), w), CodecKind::IntArray, offsetof(S, m), ew}
// Names no member, so its width goes unchecked and its member offset of 0 means nothing; the
// copying code must skip the kind before using it.
#define TK_SLOT(m, off, w) {#m, off, w, CodecKind::Slot, 0, 0}

// Each row begins where the one before ends, as `name` at 41 with 32 bytes is followed by
// `licence` at 73. Fields such as `flags` at 150 are not aligned, so the buffer must be read by
// bytes or memcpy.
constexpr CodecField kCompetitorFields[] = {
    TK_INT(Competitor, penalty, 0, 4),
    TK_INT(Competitor, startTime, 4, 4),
    TK_INT(Competitor, finishTime, 8, 4),
    TK_INT(Competitor, totalTime, 12, 4),
    TK_FLOAT(Competitor, points, 16),
    TK_FLOAT(Competitor, racePoints, 20),
    TK_SLOT(pointList, 24, 4),
    TK_INT(Competitor, classIndex, 28, 2),
    TK_INT(Competitor, bib, 30, 2),
    TK_INT(Competitor, rank, 32, 2),
    TK_INT(Competitor, rounds, 34, 2),
    TK_INT(Competitor, yearOfBirth, 36, 2),
    TK_INT(Competitor, teamWord, 38, 2),
    TK_BYTES(Competitor, gender, 40, 1),
    TK_BYTES(Competitor, name, 41, 32),
    TK_BYTES(Competitor, licence, 73, 8),
    TK_BYTES(Competitor, club, 81, 36),
    TK_BYTES(Competitor, tag, 117, 8),
    TK_BYTES(Competitor, tag2, 125, 8),
    TK_BYTES(Competitor, fisCode, 133, 10),
    TK_INT(Competitor, leg, 143, 1),
    TK_BYTES(Competitor, nation, 144, 6),
    TK_INT(Competitor, flags, 150, 4),
    TK_INT(Competitor, reserved154, 154, 2),
    TK_INT(Competitor, timePoints, 156, 2),
    TK_INT(Competitor, firControl, 158, 2),
    TK_INT(Competitor, secControl, 160, 2),
    TK_INT(Competitor, firEstimate1, 162, 2),
    TK_INT(Competitor, secEstimate1, 164, 2),
    TK_INT(Competitor, firEstimate2, 166, 2),
    TK_INT(Competitor, secEstimate2, 168, 2),
    TK_INT(Competitor, firEstPoints, 170, 2),
    TK_INT(Competitor, secEstPoints, 172, 2),
    TK_INT(Competitor, firShooting, 174, 2),
    TK_INT(Competitor, secShooting, 176, 2),
};

// Reserved stretches are rows of their own, so their bytes survive reading and writing a record.
// `pointList` is a slot because a node handle means something only with the pool in memory.
constexpr CodecField kClassFields[] = {
    TK_INT(ClassRecord, word0, 0, 4),
    TK_SLOT(followWindow, 4, 4),
    TK_ARRAY(ClassRecord, followColours, 8, 16, 4),
    TK_SLOT(followBrush, 24, 4),
    TK_SLOT(followFont, 28, 4),
    TK_BYTES(ClassRecord, name, 32, 35),
    TK_BYTES(ClassRecord, technique, 67, 1),
    TK_FLOAT(ClassRecord, distance, 68),
    TK_BYTES(ClassRecord, code, 72, 6),
    TK_INT(ClassRecord, seq, 78, 1),
    TK_BYTES(ClassRecord, startPlace, 79, 1),
    TK_INT(ClassRecord, legs, 80, 1),
    TK_BYTES(ClassRecord, flags, 81, 3),
    TK_BYTES(ClassRecord, track, 84, 12),
    TK_INT(ClassRecord, precision, 96, 1),
    TK_BYTES(ClassRecord, reserved97, 97, 3),
    TK_INT(ClassRecord, athletes, 100, 2),
    TK_INT(ClassRecord, firstNumber, 102, 2),
    TK_INT(ClassRecord, interval, 104, 2),
    TK_INT(ClassRecord, parallel, 106, 2),
    TK_INT(ClassRecord, firstStart, 108, 4),
    TK_INT(ClassRecord, latestStart, 112, 4),
    TK_INT(ClassRecord, fee, 116, 2),
    TK_INT(ClassRecord, lateFee, 118, 2),
    TK_SLOT(pointList, 120, 4),
    TK_INT(ClassRecord, orderValue, 124, 2),
    TK_INT(ClassRecord, basePoints, 126, 2),
    TK_BYTES(ClassRecord, reserved128, 128, 4),
    TK_ARRAY(ClassRecord, correctEstimates, 132, 8, 2),
    TK_BYTES(ClassRecord, reserved140, 140, 4),
    TK_INT(ClassRecord, copiedValue, 144, 2),
    TK_BYTES(ClassRecord, reserved146, 146, 2),
    TK_SLOT(auxMembers, 148, 4),
};

#undef TK_INT
#undef TK_FLOAT
#undef TK_BYTES
#undef TK_ARRAY
#undef TK_SLOT

constexpr RecordLayout kCompetitorLayout{"Competitor", kCompetitorSize, kCompetitorFields};
constexpr RecordLayout kClassLayout{"ClassRecord", kClassRecordSize, kClassFields};

// Integers are moved through a value of their own width so that the bytes come out
// little-endian whatever the host order.
uint64_t LoadMember(const uint8_t* p, int width) {
  // A signed member comes back as its unsigned bits: -2 in two bytes is 65534, and the same two
  // bytes go out.
  switch (width) {
    case 1: return *p;
    case 2: { uint16_t v; memcpy(&v, p, 2); return v; }
    case 4: { uint32_t v; memcpy(&v, p, 4); return v; }
    default: assert(false && "integer field width"); return 0;
  }
}

void StoreMember(uint8_t* p, int width, uint64_t v) {
  switch (width) {
    case 1: *p = static_cast<uint8_t>(v); break;
    case 2: { const auto x = static_cast<uint16_t>(v); memcpy(p, &x, 2); break; }
    case 4: { const auto x = static_cast<uint32_t>(v); memcpy(p, &x, 4); break; }
    default: assert(false && "integer field width");
  }
}

// Shifts give the low byte first whatever the host order: 0x1234 in two bytes becomes 0x34, 0x12.
void PutLittle(uint8_t* out, int width, uint64_t v) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLittle(const uint8_t* in, int width) {
  uint64_t v = 0;
  // Widened before the shift, since a byte would otherwise be shifted as an int and its top bit
  // could land in the sign.
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

// Most fields are 1, 2 or 4 bytes: copied as such, not through a call for each. A longer
// stretch goes in 16-byte pieces, the last one ending at its end: a record is decoded for
// each competitor of an open, and a library call for each stretch cost more than the copy.
inline void CopyField(uint8_t* to, const uint8_t* from, size_t width) {
  switch (width) {
    case 1: *to = *from; break;
    case 2: memcpy(to, from, 2); break;
    case 4: memcpy(to, from, 4); break;
    default:
      // Shorter stretches cannot use the closing piece below, which would begin before the field.
      if (width < 16) {
        memcpy(to, from, width);
        break;
      }
      // The loop leaves the end to the last copy, which may overlap bytes already written with the
      // same content: 36 bytes go as 0-15, 16-31 and 20-35.
      for (size_t at = 0; at + 16 < width; at += 16) memcpy(to + at, from + at, 16);
      memcpy(to + width - 16, from + width - 16, 16);
  }
}

// Integers, floats and integer arrays all move as little-endian units.
int UnitWidth(const CodecField& f) { return f.kind == CodecKind::IntArray ? f.elementWidth : f.width; }

}  // namespace

// Callers get a reference to the one static object, which matters because RunsOf knows a layout by
// its address.
const RecordLayout& CompetitorLayout() { return kCompetitorLayout; }
const RecordLayout& ClassRecordLayout() { return kClassLayout; }

namespace {

// A stretch of fields that stand one after another both in the file and in memory.
struct CopyRun {
  uint16_t fileOffset;
  uint16_t memberOffset;
  uint16_t width;
};

// On a little-endian host a record moves as a few stretches of bytes: the fields that
// follow each other in both places joined into one. Worked out once for each layout.
const std::vector<CopyRun>& RunsOf(const RecordLayout& layout) {
  // A file is read or written with one layout: the last one asked is at hand.
  thread_local const RecordLayout* lastLayout = nullptr;
  thread_local const std::vector<CopyRun>* lastRuns = nullptr;
  // The usual path takes no lock, since both remembered pointers belong to the thread.
  if (lastLayout == &layout) return *lastRuns;
  static std::mutex lock;
  // References to the runs are used after the lock is released, and appending to a deque leaves
  // its elements where they are; a vector would move them. Layout addresses are kept too, so a
  // layout must live as long as the program uses the codec.
  static std::deque<std::pair<const RecordLayout*, std::vector<CopyRun>>> known;  // never moved
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& [l, runs] : known)
    if (l == &layout) {
      lastLayout = l;
      lastRuns = &runs;
      return runs;
    }
  std::vector<CopyRun> runs;
  for (const CodecField& f : layout.fields) {
    // Leaving a slot out also ends the current stretch, because the next field's file offset no
    // longer meets its end.
    if (f.kind == CodecKind::Slot) continue;
    // Both offsets must continue the stretch. Padding or a different member order in memory starts
    // a new one, even where the file has no gap.
    if (!runs.empty() && runs.back().fileOffset + runs.back().width == f.fileOffset &&
        runs.back().memberOffset + runs.back().width == f.memberOffset) {
      runs.back().width = static_cast<uint16_t>(runs.back().width + f.width);
      continue;
    }
    runs.push_back({f.fileOffset, f.memberOffset, f.width});
  }
  known.emplace_back(&layout, std::move(runs));
  lastLayout = &layout;
  lastRuns = &known.back().second;
  return *lastRuns;
}

}  // namespace

void EncodeRecord(const void* record, const RecordLayout& layout, uint8_t* out) {
  // Clears slots and bytes that no row covers, so nothing left in the caller's buffer reaches the
  // file. `out` must have room for layout.size bytes.
  memset(out, 0, layout.size);
  const auto* base = static_cast<const uint8_t*>(record);
  if constexpr (std::endian::native == std::endian::little) {
    for (const CopyRun& r : RunsOf(layout)) CopyField(out + r.fileOffset, base + r.memberOffset, r.width);
    return;
  }
  for (const CodecField& f : layout.fields) {
    assert(f.fileOffset + f.width <= layout.size);
    if (f.kind == CodecKind::Slot) continue;
    if (f.kind == CodecKind::Bytes) {
      CopyField(out + f.fileOffset, base + f.memberOffset, f.width);
      continue;
    }
    // Byte order is turned for each element, not for the whole array: `followColours`, 16 bytes
    // with elements of 4, takes four rounds. A float moves as its 32 bits, without conversion.
    const int unit = UnitWidth(f);
    for (int at = 0; at < f.width; at += unit)
      PutLittle(out + f.fileOffset + at, unit, LoadMember(base + f.memberOffset + at, unit));
  }
}

// The record is not cleared first: slot members and members without a row keep what they held
// before the call.
void DecodeRecord(const uint8_t* in, const RecordLayout& layout, void* record) {
  auto* base = static_cast<uint8_t*>(record);
  if constexpr (std::endian::native == std::endian::little) {
    for (const CopyRun& r : RunsOf(layout)) CopyField(base + r.memberOffset, in + r.fileOffset, r.width);
    return;
  }
  for (const CodecField& f : layout.fields) {
    assert(f.fileOffset + f.width <= layout.size);
    if (f.kind == CodecKind::Slot) continue;
    if (f.kind == CodecKind::Bytes) {
      CopyField(base + f.memberOffset, in + f.fileOffset, f.width);
      continue;
    }
    const int unit = UnitWidth(f);
    for (int at = 0; at < f.width; at += unit)
      StoreMember(base + f.memberOffset + at, unit, GetLittle(in + f.fileOffset + at, unit));
  }
}

// The layout must be one made for Competitor, since its member offsets are applied to the record
// unchecked.
void EncodeCompetitor(const Competitor& c, uint8_t* out, const RecordLayout& layout) {
  EncodeRecord(&c, layout, out);
}

// Decodes over a newly made record, so members the layout skips stay as construction left them.
Competitor DecodeCompetitor(const uint8_t* in, const RecordLayout& layout) {
  Competitor c;
  DecodeRecord(in, layout, &c);
  return c;
}

void EncodeClassRecord(const ClassRecord& c, uint8_t* out, const RecordLayout& layout) {
  EncodeRecord(&c, layout, out);
}

ClassRecord DecodeClassRecord(const uint8_t* in, const RecordLayout& layout) {
  ClassRecord c;
  DecodeRecord(in, layout, &c);
  return c;
}

}  // namespace tikora
