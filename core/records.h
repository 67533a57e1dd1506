// The competitor and class records. In memory they are plain structs; their exact
// bytes in the competition file are made by the codec (core/record_codec.h). Text
// fields are Windows-1252, fixed width, blank padded and not terminated.
#pragma once

#include <array>
#include <cstdint>

#include "core/tag_id.h"

namespace tikora {

// Index of a point-node list head (core/point_nodes.h); the file slot is written as 0.
using NodeHandle = int32_t;
inline constexpr NodeHandle kNoNode = -1;

// CompetitorFlags.
enum : uint32_t {
  kFlagOutOfResults = 0x1,         // '*'
  kFlagDisqualified = 0x2,         // 'H'
  kFlagDidNotStart = 0x4,          // 'P'
  kFlagDidNotFinish = 0x8,         // 'K'
  kFlagDoctorsNote = 0x10,         // 'L': did not start, with a doctor's note
  kFlagMassStarted = 0x20,         // 'Y'
  kFlagPlacingFixed = 0x40,        // 'A'
  kFlagLateEntry = 0x80,           // 'J'
  kFlagChecked = 0x100,            // 'T'
  kFlagOutsideCompetition = 0x200, // 'U'
  kFlagOwnStartTime = 0x400,
  kFlagHasComment = 0x800,
  kFlagLapped = 0x1000,            // 'V'
  kFlagThousandths = 0x2000,       // start and finish in thousandths
  kFlagStatusCsp = 0x4000,         // 'C'
  kFlagStatusRal = 0x8000,
  kFlagTrackMask = 0xF0000,        // start track 0..15
  kFlagTag1Seen = 0x400000,
  kFlagTag2Seen = 0x800000,
};

// A competitor, a relay-team record or a relay leg: 178 bytes on disk.
struct Competitor {
  int32_t penalty = 0;            // hundredths added to the result (negative: credit)
  int32_t startTime = 0;          // thousandths when kFlagThousandths is set
  int32_t finishTime = 0;
  int32_t totalTime = 0;          // result in hundredths; above 0 means a result
  float points = 0;
  float racePoints = 0;
  NodeHandle pointList = kNoNode; // runtime
  int16_t classIndex = 0;
  int16_t bib = 0;
  int16_t rank = 0;
  int16_t rounds = 0;             // laps
  int16_t yearOfBirth = 0;
  uint16_t teamWord = 0;          // bits 3-15 team number, bits 0-2 draw group
  char gender = 0;
  std::array<char, 32> name{};
  std::array<char, 8> licence{};
  std::array<char, 36> club{};
  TagId tag{};
  TagId tag2{};
  std::array<char, 10> fisCode{};
  uint8_t leg = 0;                // 0: an individual or the team record itself
  std::array<char, 6> nation{};
  uint32_t flags = 0;
  uint16_t reserved154 = 0;       // kept; cleared only when the record is blanked
  int16_t timePoints = 0;         // moose-skiing tail
  int16_t firControl = 0;
  int16_t secControl = 0;
  int16_t firEstimate1 = 0;
  int16_t secEstimate1 = 0;
  int16_t firEstimate2 = 0;
  int16_t secEstimate2 = 0;
  int16_t firEstPoints = 0;
  int16_t secEstPoints = 0;
  int16_t firShooting = 0;
  int16_t secShooting = 0;

  bool operator==(const Competitor&) const = default;
};

inline int TeamNumber(const Competitor& c) { return c.teamWord >> 3; }
inline int DrawGroup(const Competitor& c) { return c.teamWord & 7; }
inline int StartTrack(const Competitor& c) { return static_cast<int>((c.flags & kFlagTrackMask) >> 16); }

// The start lane (0-based, shown plus 1) in the competitor's flags.
inline void SetStartLane(Competitor& c, int lane) {
  c.flags = (c.flags & ~static_cast<uint32_t>(kFlagTrackMask)) | (static_cast<uint32_t>(lane & 15) << 16);
}

// ClassFlags byte 0 (offset 81).
enum : uint8_t {
  kClassByPoints = 0x01,
  kClassSameBibAllLegs = 0x02,
  kClassComplete = 0x04,
  kClassKindMask = 0x18,          // kind << 3
  kClassDrawn = 0x20,             // in the header: first start not pushed to competitors
  kClassOptionN = 0x40,
  kClassLegPrintedLast = 0x80,
};
// ClassFlags byte 1 (offset 82).
enum : uint8_t {
  kClassPairSprintMask = 0x03,
  kClassSprint = 0x04,
  kClassInPoints = 0x08,
  kClassStartListPrinted = 0x10,
  kClassHasComment = 0x20,
  kClassResultPrinted = 0x40,
  kClassFileWritten = 0x80,  // written to a file: marked by both the CSV results and the control split history
};
// ClassFlags byte 2 (offset 83).
enum : uint8_t {
  kClassSprintPhaseMask = 0x07,
  kClassSkippedBySearch = 0x08,
  kClassOneCommonTime = 0x10,
  kClassPointsMethodMask = 0xE0,
};
enum ClassKind : int { kKindNormal = 0, kKindTeamResult = 1, kKindAuxiliary = 2, kKindFitness = 3 };

// A class: 152 bytes on disk. Element 0 of the class table, the CompetitionHeader, has
// the same layout: word0 the follow interval, followColours the default colours, name
// and code the competition's, seq the number of classes, athletes the number of
// competitors, flags[0] kClassDrawn "first start not pushed".
struct ClassRecord {
  uint32_t word0 = 0;             // runtime word, kept
  uint32_t followWindow = 0;      // runtime handle
  std::array<uint32_t, 4> followColours{};
  uint32_t followBrush = 0;       // runtime handle
  uint32_t followFont = 0;        // runtime handle
  std::array<char, 35> name{};
  char technique = 0;
  float distance = 0;
  std::array<char, 6> code{};
  uint8_t seq = 0;
  char startPlace = 0;
  uint8_t legs = 0;               // 0: not a relay class
  std::array<uint8_t, 3> flags{}; // ClassFlags
  std::array<char, 12> track{};
  uint8_t precision = 0;          // own TimePrecision; 0 = the default
  std::array<uint8_t, 3> reserved97{};
  uint16_t athletes = 0;
  int16_t firstNumber = 0;
  int16_t interval = 0;           // seconds; 0 = mass start
  int16_t parallel = 0;
  int32_t firstStart = 0;
  int32_t latestStart = 0;
  int16_t fee = 0;
  int16_t lateFee = 0;
  NodeHandle pointList = kNoNode; // runtime
  int16_t orderValue = 0;         // kept by the class page and the class ordering
  int16_t basePoints = 0;
  std::array<uint8_t, 4> reserved128{};
  std::array<int16_t, 4> correctEstimates{};
  std::array<uint8_t, 4> reserved140{};
  int16_t copiedValue = 0;        // copied to classes created from this one
  std::array<uint8_t, 2> reserved146{};
  uint32_t auxMembers = 0;        // runtime handle of the membership bitmap; 0 none

  bool operator==(const ClassRecord&) const = default;
};

using CompetitionHeader = ClassRecord;

inline int ClassKindOf(const ClassRecord& c) { return (c.flags[0] & kClassKindMask) >> 3; }

}  // namespace tikora
