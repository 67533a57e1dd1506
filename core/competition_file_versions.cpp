// The record layouts of every competition-file version and the conversions of the
// older ones. Older records are decoded into the record in place, so what a version
// lacks keeps the value of the cleared tables.
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/record_codec.h"

namespace tikora {

namespace {

// Each entry pairs a byte offset and width in the file's record with the place of the member in
// the struct in memory. The offsets are fixed by files already saved, so they must not move when
// the struct changes.
#define TK_INT(S, m, off, w) {#m, off, w, CodecKind::Integer, offsetof(S, m), 0}
#define TK_FLOAT(S, m, off) {#m, off, 4, CodecKind::Float32, offsetof(S, m), 0}
// A text or byte field of the old width fills the start of the member.
#define TK_BYTES(S, m, off, w) {#m, off, w, CodecKind::Bytes, offsetof(S, m), 0}
// The last argument is the width of one element: 16 bytes with elements of 4 are four values.
#define TK_ARRAY(S, m, off, w, ew) {#m, off, w, CodecKind::IntArray, offsetof(S, m), ew}

using C = Competitor;
using K = ClassRecord;

// The team word, the flag byte and (7.0.0) the nation are converted by hand.
constexpr CodecField kCompetitor70[] = {
    TK_INT(C, penalty, 0, 4), TK_INT(C, startTime, 4, 4), TK_INT(C, finishTime, 8, 4),
    TK_INT(C, totalTime, 12, 4), TK_FLOAT(C, points, 16), TK_FLOAT(C, racePoints, 20),
    TK_INT(C, classIndex, 28, 2), TK_INT(C, bib, 30, 2), TK_INT(C, rank, 32, 2),
    TK_INT(C, yearOfBirth, 36, 2), TK_BYTES(C, gender, 40, 1), TK_BYTES(C, name, 41, 32),
    TK_BYTES(C, licence, 73, 8), TK_BYTES(C, club, 81, 36), TK_BYTES(C, tag, 117, 8),
    TK_BYTES(C, fisCode, 127, 10), TK_INT(C, leg, 137, 1),
};
// Bytes 32 and 126 are left out here because ExtrasOf names them for the conversion by hand.
constexpr CodecField kCompetitor60[] = {
    TK_INT(C, penalty, 0, 4), TK_INT(C, startTime, 4, 4), TK_INT(C, finishTime, 8, 4),
    TK_INT(C, totalTime, 12, 4), TK_FLOAT(C, points, 16), TK_INT(C, classIndex, 24, 2),
    TK_INT(C, bib, 26, 2), TK_INT(C, rank, 28, 2), TK_BYTES(C, name, 34, 32),
    TK_BYTES(C, licence, 66, 8), TK_BYTES(C, club, 74, 36), TK_INT(C, leg, 120, 1),
};
// Name and club are 24 bytes here against 32 and 36 in 6.0.0; the rest of each member keeps what
// the record held, so it must come in initialised.
constexpr CodecField kCompetitor50[] = {
    TK_INT(C, penalty, 0, 4), TK_INT(C, startTime, 4, 4), TK_INT(C, finishTime, 8, 4),
    TK_INT(C, totalTime, 12, 4), TK_FLOAT(C, points, 16), TK_INT(C, classIndex, 24, 2),
    TK_INT(C, bib, 26, 2), TK_INT(C, rank, 28, 2), TK_BYTES(C, name, 34, 24),
    TK_BYTES(C, licence, 58, 8), TK_BYTES(C, club, 66, 24), TK_INT(C, leg, 106, 1),
};
constexpr CodecField kCompetitor2000[] = {
    TK_BYTES(C, name, 0, 24), TK_BYTES(C, licence, 24, 8), TK_BYTES(C, club, 32, 24),
    TK_INT(C, classIndex, 62, 2), TK_INT(C, bib, 64, 2), TK_INT(C, rank, 66, 2),
    TK_INT(C, penalty, 70, 4), TK_INT(C, startTime, 76, 4), TK_INT(C, finishTime, 80, 4),
    TK_INT(C, totalTime, 84, 4), TK_FLOAT(C, points, 92), TK_INT(C, leg, 74, 1),
};
// From the class index on, every field lies six bytes earlier than in the 2000 record, the team
// word and flag byte of ExtrasOf included.
constexpr CodecField kCompetitor1998[] = {
    TK_BYTES(C, name, 0, 24), TK_BYTES(C, licence, 24, 8), TK_BYTES(C, club, 32, 24),
    TK_INT(C, classIndex, 56, 2), TK_INT(C, bib, 58, 2), TK_INT(C, rank, 60, 2),
    TK_INT(C, penalty, 64, 4), TK_INT(C, startTime, 70, 4), TK_INT(C, finishTime, 74, 4),
    TK_INT(C, totalTime, 78, 4), TK_FLOAT(C, points, 86), TK_INT(C, leg, 68, 1),
};

// The class's own index, at byte 78, is also read straight from the block by ReadClassesOfVersion,
// so both places must agree.
constexpr CodecField kClass54[] = {
    TK_INT(K, word0, 0, 4), TK_ARRAY(K, followColours, 8, 16, 4), TK_BYTES(K, name, 32, 35),
    TK_BYTES(K, technique, 67, 1), TK_FLOAT(K, distance, 68), TK_BYTES(K, code, 72, 6),
    TK_INT(K, seq, 78, 1), TK_BYTES(K, startPlace, 79, 1), TK_INT(K, legs, 80, 1),
    TK_BYTES(K, flags, 81, 2), TK_INT(K, athletes, 95, 2), TK_INT(K, firstNumber, 97, 2),
    TK_INT(K, interval, 99, 2), TK_INT(K, parallel, 101, 2), TK_INT(K, firstStart, 103, 4),
    TK_INT(K, latestStart, 107, 4), TK_INT(K, fee, 111, 2), TK_INT(K, lateFee, 113, 2),
};
// Fields up to the flags lie 32 bytes earlier than in 5.4.0, those from the athletes on 44 bytes
// earlier.
constexpr CodecField kClass50[] = {
    TK_BYTES(K, name, 0, 35), TK_BYTES(K, technique, 35, 1), TK_FLOAT(K, distance, 36),
    TK_BYTES(K, code, 40, 6), TK_INT(K, seq, 46, 1), TK_BYTES(K, startPlace, 47, 1),
    TK_INT(K, legs, 48, 1), TK_BYTES(K, flags, 49, 2), TK_INT(K, athletes, 51, 2),
    TK_INT(K, firstNumber, 53, 2), TK_INT(K, interval, 55, 2), TK_INT(K, parallel, 57, 2),
    TK_INT(K, firstStart, 59, 4), TK_INT(K, latestStart, 63, 4), TK_INT(K, fee, 67, 2),
    TK_INT(K, lateFee, 69, 2),
};
// Only one flag byte is stored, so everything after it lies one byte earlier than in 5.0.0, and
// ConvertOldClass sets the second flag byte itself.
constexpr CodecField kClass2000[] = {
    TK_BYTES(K, name, 0, 35), TK_BYTES(K, technique, 35, 1), TK_FLOAT(K, distance, 36),
    TK_BYTES(K, code, 40, 6), TK_INT(K, seq, 46, 1), TK_BYTES(K, startPlace, 47, 1),
    TK_INT(K, legs, 48, 1), TK_BYTES(K, flags, 49, 1), TK_INT(K, athletes, 50, 2),
    TK_INT(K, firstNumber, 52, 2), TK_INT(K, interval, 54, 2), TK_INT(K, parallel, 56, 2),
    TK_INT(K, firstStart, 58, 4), TK_INT(K, latestStart, 62, 4), TK_INT(K, fee, 66, 2),
    TK_INT(K, lateFee, 68, 2),
};

#undef TK_INT
#undef TK_FLOAT
#undef TK_BYTES
#undef TK_ARRAY

// The size is the whole record in the file, bytes that no field names included; a wrong one would
// shift every record after the first.
constexpr RecordLayout kCompetitor70Layout{"Competitor 7.0.0", 171, kCompetitor70};
constexpr RecordLayout kCompetitor60Layout{"Competitor 6.0.0", 154, kCompetitor60};
constexpr RecordLayout kCompetitor50Layout{"Competitor 5.x", 111, kCompetitor50};
constexpr RecordLayout kCompetitor2000Layout{"Competitor 2000", 96, kCompetitor2000};
constexpr RecordLayout kCompetitor1998Layout{"Competitor 1998", 90, kCompetitor1998};
constexpr RecordLayout kClass54Layout{"Class 5.4.0", 119, kClass54};
constexpr RecordLayout kClass50Layout{"Class 5.0.0", 75, kClass50};
constexpr RecordLayout kClass2000Layout{"Class 2000", 74, kClass2000};

// Both 5.x versions share one competitor record, though their class records differ. Null for an
// unknown version becomes size 0 or a failed read in the callers.
const RecordLayout* CompetitorLayoutOf(int version) {
  switch (version) {
    case kVersionCurrent: return &CompetitorLayout();
    case kVersion700: return &kCompetitor70Layout;
    case kVersion600: return &kCompetitor60Layout;
    case kVersion540:
    case kVersion500: return &kCompetitor50Layout;
    case kVersion2000: return &kCompetitor2000Layout;
    case kVersion1998: return &kCompetitor1998Layout;
    default: return nullptr;
  }
}

// 6.0.0 and 7.0.0 already have the current class record, so their classes skip ConvertOldClass
// while their competitors are still converted.
const RecordLayout* ClassLayoutOf(int version) {
  switch (version) {
    case kVersionCurrent:
    case kVersion700:
    case kVersion600: return &ClassRecordLayout();
    case kVersion540: return &kClass54Layout;
    case kVersion500: return &kClass50Layout;
    case kVersion2000:
    case kVersion1998: return &kClass2000Layout;
    default: return nullptr;
  }
}

// Offsets of what the older competitor records hold apart: team word, flag byte.
struct OldCompetitorExtras {
  int teamWord;
  int flagByte;
};

// Anything not listed gets the 1998 offsets, the current version too, so only a known older
// version may be passed.
OldCompetitorExtras ExtrasOf(int version) {
  switch (version) {
    case kVersion700: return {38, 143};
    case kVersion600: return {32, 126};
    case kVersion540:
    case kVersion500: return {32, 107};
    case kVersion2000: return {68, 75};
    default: return {62, 69};  // 1998
  }
}

// Runs after DecodeRecord, since it needs the decoded leg, and takes from the raw block what the
// layouts leave out.
void ConvertOldCompetitor(int version, const uint8_t* in, Competitor& c) {
  const OldCompetitorExtras at = ExtrasOf(version);
  // Put together low byte first, whatever the machine's byte order or the alignment: bytes 2B 00
  // give 43.
  const uint16_t w = static_cast<uint16_t>(in[at.teamWord] | (in[at.teamWord + 1] << 8));
  c.flags = in[at.flagByte];  // the higher flags did not exist; all times in hundredths
  if (version == kVersion2000) {
    c.teamWord = w;
  } else if (version == kVersion1998) {
    // The whole word was the team number.
    c.teamWord = static_cast<uint16_t>((w & 0x1FFF) << 3);
    // A word of 5 becomes 40, team 5, for a relay leg, and 45 for a record with leg 0, which also
    // keeps the low three bits.
    if (c.leg == 0) c.teamWord |= static_cast<uint16_t>(w & 7);
  } else if (w >> 3) {
    // The team number sits from bit 3 up: 43 is team 5 with low bits 3, and 40 is stored.
    c.teamWord = static_cast<uint16_t>(w & ~7u);  // a team has no draw group
  } else {
    c.teamWord = static_cast<uint16_t>(w & 7);
  }
  if (version == kVersion700) {
    // The sixth byte copied is offset 143, the flag byte of this version; the zero written over it
    // ends the text after at most five characters.
    memcpy(c.nation.data(), in + 138, 6);
    c.nation[5] = 0;
  }
}

// These members belong to the running program; values saved by an earlier run would name lists and
// window objects that do not exist now.
void ClearClassRuntime(ClassRecord& c) {
  c.pointList = kNoNode;
  c.auxMembers = 0;
  c.followWindow = c.followBrush = c.followFont = 0;
}

// `header` supplies the follow colours: the table's earlier row 0 when the header itself is
// converted, the new row 0 for each class.
void ConvertOldClass(int version, ClassRecord& c, const ClassRecord& header) {
  // Control bytes, zero included, become a space. The cast keeps bytes from 128 up from counting
  // as negative.
  if (static_cast<unsigned char>(c.technique) < 32) c.technique = ' ';
  if (static_cast<unsigned char>(c.startPlace) < 32) c.startPlace = ' ';
  // Of the versions converted here only 5.4.0 stores these two members.
  if (version != kVersion540) {
    c.word0 = 0;
    c.followColours = header.followColours;
  }
  if (version == kVersion540 || version == kVersion500) {
    c.track.fill(0);
  } else {
    c.flags[0] &= static_cast<uint8_t>(~kClassKindMask);
    c.flags[1] = 0;
    if (version == kVersion1998) {
      // The 1998 fees are scaled by a hundred, so 25 becomes 2500; those of 2000 are taken as they
      // stand.
      c.fee = static_cast<int16_t>(c.fee * 100);
      c.lateFee = static_cast<int16_t>(c.lateFee * 100);
    }
  }
  ClearClassRuntime(c);
}

bool ReadBlock(FILE* file, std::vector<uint8_t>& block, size_t size) {
  block.resize(size);
  return fread(block.data(), 1, size, file) == size;
}

}  // namespace

int CompetitorRecordSize(int version) {
  const RecordLayout* layout = CompetitorLayoutOf(version);
  return layout ? static_cast<int>(layout->size) : 0;
}

int ClassRecordSize(int version) {
  const RecordLayout* layout = ClassLayoutOf(version);
  return layout ? static_cast<int>(layout->size) : 0;
}

// The file must stand just after the version tag. The first record is the header, itself a class
// record: its `seq` is the number of classes and its `athletes` the number of competitors.
int ReadClassesOfVersion(int version, FILE* file, int* classCount) {
  const RecordLayout* layout = ClassLayoutOf(version);
  // An unknown version is reported like a short record.
  if (!layout) return 2;
  EventData& e = Event();
  std::vector<uint8_t> block;
  if (!ReadBlock(file, block, layout->size)) return 2;
  // The count is checked before anything is stored: a header naming more classes
  // than the table holds must not reach the table.
  ClassRecord header = e.classTable[0];
  // Decoding goes over a copy of row 0, so members the old record lacks keep the table's values,
  // and this second copy hands its colours to the conversion.
  const ClassRecord before = header;
  DecodeRecord(block.data(), *layout, &header);
  if (classCount) {
    *classCount = header.seq;
    // A probe leaves before the limit check and touches no table row; its result is a count, not
    // one of the status codes.
    return header.athletes;
  }
  // Row 0 is the header's, so a table of 100 rows takes 99 classes.
  if (header.seq >= e.MaxClasses()) return 1;
  if (layout == &ClassRecordLayout())
    ClearClassRuntime(header);
  else
    ConvertOldClass(version, header, before);
  // Stored before the classes are read, because their conversion takes the colours from row 0.
  e.classTable[0] = header;
  for (int i = 1; i <= header.seq; ++i) {
    // A failure from here on leaves the header and the classes before this one in the table.
    if (!ReadBlock(file, block, layout->size)) return 2;
    ClassRecord& c = e.classTable[static_cast<size_t>(i)];
    // Records of 5.4.0's length or more hold their index at byte 78, the 75- and 74-byte ones at
    // 46.
    const size_t ownIndexAt = layout->size >= kClass54Layout.size ? 78 : 46;
    // Compared before decoding, so a record out of its place does not overwrite the row.
    if (block[ownIndexAt] != i) return 3;
    DecodeRecord(block.data(), *layout, &c);
    if (layout == &ClassRecordLayout())
      ClearClassRuntime(c);
    else
      ConvertOldClass(version, c, e.classTable[0]);
  }
  return 0;
}

void DecodeCompetitorOfVersion(int version, const uint8_t* block, Competitor& record) {
  const RecordLayout* layout = CompetitorLayoutOf(version);
  if (layout == &CompetitorLayout()) {
    // The current layout names every member but the runtime handle: decoded in place,
    // not blanked first (a blank made and copied for each record was a tenth of an open).
    DecodeRecord(block, *layout, &record);
  } else {
    DecodeRecord(block, *layout, &record);
    ConvertOldCompetitor(version, block, record);
  }
  // A competitor fresh from the file has no split-point list yet, whatever the version.
  record.pointList = kNoNode;
}

int ReadCompetitorOfVersion(int version, Competitor& record, FILE* file) {
  const RecordLayout* layout = CompetitorLayoutOf(version);
  if (!layout) return -1;
  // Read once for each competitor of a file: no allocation for each.
  std::array<uint8_t, 256> block;
  // Guards the current record at compile time if it grows; the size test below covers whichever
  // layout was chosen.
  static_assert(kCompetitorSize <= 256);
  // The file is this thread's alone while it is read: no lock taken for each record.
  if (layout->size > block.size() || fread_unlocked(block.data(), 1, layout->size, file) != layout->size) return -1;
  // Reached only with a whole block, so a short read leaves the caller's record untouched.
  DecodeCompetitorOfVersion(version, block.data(), record);
  return 0;
}

}  // namespace tikora
