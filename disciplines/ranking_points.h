// Ranking points of a competition: the points of a class group are scaled by a
// comparison value drawn from the participants' standing in the season's ranking file,
// and written as ".rnk" rows for the ranking-file update.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kRankingSlots = 24;
inline constexpr int kRankingBlock = 512;
// Marks the participants whose comparison points were used (competitor flags).
inline constexpr uint32_t kFlagComparisonUsed = 0x8000000;

struct RankingSlot {
  double points = 0;
  std::string event;  // at most 7 characters
};

// One athlete's line of the ranking file: slot 0 the ranking value under the ranking's
// identifier, slots 1..23 the results by points, descending.
struct RankingRecord {
  uint32_t licence = 0;
  uint32_t yearOfBirth = 0;
  std::string group;  // sex letter and age class, e.g. "M21"
  std::string name;
  std::string club;
  std::array<RankingSlot, kRankingSlots> slots{};
};

// RankingMode, the base points and identifier, the values of the group last computed,
// and the ranking file kept open between look-ups.
struct RankingStateData {
  uint16_t mode = 0;  // 0 normal, 7 mass ranking
  double base = 0;    // RankingBase, "Pohja"
  std::string id;     // RankingId, "Tunnus"
  TimeValue referenceTime = -1;
  double comparisonValue = -1.0;
  FILE* file = nullptr;
  std::string filePath;
  long blocks = 0;
  void Reset();
};
RankingStateData& RankingState();

inline constexpr uint16_t kMassRanking = 7;
// "Massaranki" in mass ranking, else "Ranki".
const char* RankingSection();
// The ranking file of the section: its "Tiedosto" (default the section name), in the
// working folder unless a path is given.
std::string RankingFilePath(const char* section);
// Loads "Pohja" and "Tunnus" of the section while the base is below 10.
void LoadRankingBase(const char* section, const char* defaultId);

// Class codes of an age class: 'M' or 'N', then the tens (a digit or 'Y' = 2) and the
// units (a digit or 'L' = 1), 17 or more.
bool IsRankingAgeClass(int cls);
// Marks the classes ranked together with `cls` in the MSB-first bitmap; the count.
int BuildClassGroup(int cls, std::vector<uint8_t>* bitmap, bool together);

// The mean time of the best `n` results within the loss limit; 0 when none. With a list
// box the reference results are listed.
TimeValue ComputeReferenceTime(platform::Hwnd list, std::span<const uint16_t> members, int n,
                               double lossLimitPercent, bool requireLicence, bool includeOutside);
// Participants found in the ranking file with points above the base; -1 without file.
int CountRankedParticipants(int* withResult, std::span<const uint16_t> members, const char* section);
// The comparison value of the group; -2.0 for a bad "Pisteet", -1.0 without file.
double ComputeComparisonPoints(platform::Hwnd list, std::span<const uint16_t> members, int* withResult, int* used,
                               bool includeOutside);

// Binary search of the ranking file by 512-byte blocks: 0 found (record filled), 1 end
// of file, 2 bad line, 3 passed, -1 no file, -4 read error, -5 bad line at a probe.
int FindRankingRecord(uint32_t licence, RankingRecord* record, const char* section);
void CloseComparisonFile();
// Pairs read, or minus the field count for a line of fewer than 5 fields.
int ReadRankingRecord(std::string_view line, RankingRecord* record, const char* section);

// The ".rnk" row of the competitor's points; its length, -1 below 10 points, -2 without
// licence text, 0 when the licence is no positive number.
int FormatRnkRow(int competitor, double points, std::string* row, bool noLicenceCheck);
// The row to the ".rnk" file when one is open; a write that fails closes it (*file
// null), shows the row in a box and gives false.
bool AppendRnkRow(platform::Hwnd dialog, FILE** file, const std::string& row);
// The rows of the members to `file` with their check rows printed; 0, -1 on a write
// error (the file is closed then and *file null).
int WriteRankingPointRows(platform::Hwnd dialog, FILE** file, std::span<const uint16_t> members, bool requireLicence,
                          bool includeOutside);

}  // namespace tikora
