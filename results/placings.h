// Competitors of a class in list order, the placings by time and by points, and the
// placing a value would have. Placings are computed when a list, page or window needs
// them; nothing keeps them current in the background.
#pragma once

#include <cstdint>
#include <span>

#include "core/time_value.h"

namespace tikora {

// A ClassOrderList: competitor indexes in list order, ended by kEndOfOrder. A span of
// n entries holds at most n - 1 competitors.
inline constexpr uint16_t kEndOfOrder = 0xFFFF;

// Placing modes: 0 none, 7 or 17 by time, other values by points.
inline constexpr int kPlaceNone = 0;
inline constexpr int kPlaceByTime = 17;
inline constexpr int kPlaceByPoints = 8;

// Order codes of CollectClassOrder.
enum : int {
  kOrderPoints = 8,
  kOrderStart = 11,
  kOrderFinish = 12,
  kOrderName = 13,
  kOrderClub = 14,
  kOrderDrawGroupBib = 15,
  kOrderBib = 16,
  kOrderPlacing = 17,
  kOrderNameParts = 20,
  kOrderLicence = 21,
};

// Side results of the last collection; one instance, ListSummary().
struct ListSummaryData {
  TimeValue listBestTime = NoTime;
  double listBestPoints = 0;
  uint16_t listOutCount = 0;
  uint16_t listMissingCount = 0;
  uint16_t lastListedClass = 0;

  void Reset() { *this = ListSummaryData{}; }
};
ListSummaryData& ListSummary();

int CollectClassOrder(int cls, std::span<uint16_t> list, int placingMode, int orderCode);
// Members by an MSB-first class bitset, or by class numbers ended by a value below 1.
// These sort only for order codes 11 to 17.
int CollectClassSetOrder(const uint8_t* classBitset, std::span<uint16_t> list, int placingMode,
                         int orderCode);
int CollectClassListOrder(const int16_t* classNumbers, std::span<uint16_t> list, int placingMode,
                          int orderCode);

void AssignPlacings(int count, std::span<uint16_t> list, int placingMode);
void AssignPlacingsByTime(int count, std::span<uint16_t> list);
void AssignPlacingsByPoints(int count, std::span<uint16_t> list);
int ComputeClassPlacings(int competitorIndex);

bool HasResult(int competitorIndex);
int CountClassCompetitors(int cls, int* outCount, int* missingCount);
// The competitor index at a list position, -1 when the position or entry is not valid.
int GetListedCompetitor(std::span<const uint16_t> list, int position, int count);

int GetCompetitorPlacing(int competitorIndex);
int GetTimePlacing(TimeValue time, int cls);
int GetPointsPlacing(double points, int cls, int competitorIndex);
int GetPlacingWithoutPenalty(TimeValue time, int cls);

// Comparators of two competitor indexes: negative when a comes first. Every one is a
// strict weak order: keys that tie fall back to the table index.
using OrderComparator = int (*)(uint16_t a, uint16_t b);
int CompareStartLane(uint16_t a, uint16_t b);
int CompareDrawGroupBib(uint16_t a, uint16_t b);
int CompareStartOrder(uint16_t a, uint16_t b);
int CompareFinishOrder(uint16_t a, uint16_t b);
int CompareResultTime(uint16_t a, uint16_t b);
int CompareResultOrPoints(uint16_t a, uint16_t b);
int ComparePoints(uint16_t a, uint16_t b);
int CompareClub(uint16_t a, uint16_t b);
int CompareNameParts(uint16_t a, uint16_t b);
int CompareName(uint16_t a, uint16_t b);
int CompareBib(uint16_t a, uint16_t b);
int CompareLicence(uint16_t a, uint16_t b);
int ComparePlacing(uint16_t a, uint16_t b);

// Sorts the first `count` entries.
void SortOrder(std::span<uint16_t> list, int count, OrderComparator compare);

}  // namespace tikora
