/*
 * Computes the orders and bib numbers of the FIS draw without touching the dialog or changing a
 * competitor. Each order is made by giving every entry a key and a random number and sorting by
 * both, so the random number decides only between equal keys. The results therefore depend on how
 * the draw's random generator was seeded.
 */
#include "starts/fis_draw.h"

#include <algorithm>

#include "core/event_data.h"
#include "core/time_value.h"
#include "starts/class_draw.h"

namespace tikora {

namespace {

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// Sorts the caller's records in place. Values are cut to 16 bits, so the competitor indices put in
// them must fit.
std::vector<uint16_t> SortedValues(std::vector<FisOrderRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const FisOrderRecord& a, const FisOrderRecord& b) { return CompareFisPoints(a, b) < 0; });
  std::vector<uint16_t> values;
  values.reserve(records.size());
  for (const FisOrderRecord& r : records) values.push_back(static_cast<uint16_t>(r.value));
  return values;
}

uint32_t Random() { return static_cast<uint32_t>(NextDrawRandom()); }

}  // namespace

int CompareFisPoints(const FisOrderRecord& a, const FisOrderRecord& b) {
  // The difference is taken in 64 bits because that of two signed 32-bit values can overflow 32.
  const int64_t key = static_cast<int64_t>(static_cast<int32_t>(a.key)) - static_cast<int32_t>(b.key);
  if (key != 0) return Sign(key);
  return Sign(static_cast<int64_t>(static_cast<int32_t>(a.random)) - static_cast<int32_t>(b.random));
}

int OrderByFisPoints(int cls, std::vector<uint16_t>* list, bool greatestFirst, int* withoutPoints) {
  std::vector<FisOrderRecord> records;
  int without = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    int32_t key = kNoFisPointsKey;
    if (c.racePoints <= kNoFisPoints)
      ++without;
    else
      key = static_cast<int32_t>(std::min(c.racePoints * 100.0f, 8640000.0f));
    // Reversing the key lets one ascending sort serve both directions: 12.5 points give 1250 and
    // then 8638751, 20 points give 2000 and then 8638001, which sorts earlier.
    if (greatestFirst) key = NoTime - key;
    records.push_back({Random(), static_cast<uint32_t>(key), static_cast<uint32_t>(i)});
  }
  *list = SortedValues(records);
  if (withoutPoints) *withoutPoints = without;
  return static_cast<int>(list->size());
}

int OrderByDrawGroupRandom(int cls, std::vector<uint16_t>* list) {
  std::vector<FisOrderRecord> records;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex == cls) records.push_back({Random(), static_cast<uint32_t>(DrawGroup(c)), static_cast<uint32_t>(i)});
  }
  *list = SortedValues(records);
  return static_cast<int>(list->size());
}

int ShuffleBibsInGroups(int n, int firstBib, std::span<const uint16_t> list, std::vector<int>* out) {
  n = std::min<int>(n, static_cast<int>(list.size()));
  std::vector<FisOrderRecord> records;
  for (int i = 0; i < n; ++i)
    records.push_back({Random(), static_cast<uint32_t>(DrawGroup(CompetitorAt(list[static_cast<size_t>(i)]))),
                       static_cast<uint32_t>(firstBib + i)});
  std::stable_sort(records.begin(), records.end(),
                   [](const FisOrderRecord& a, const FisOrderRecord& b) { return CompareFisPoints(a, b) < 0; });
  out->clear();
  for (const FisOrderRecord& r : records) out->push_back(static_cast<int>(r.value));
  return n;
}

int MixLastFisGroups(std::span<int> bibs, int n, int s, bool reverseGroup3) {
  n = std::min<int>(n, static_cast<int>(bibs.size()));
  if (s % 2) ++s;
  if (s > n) --s;
  // Mixing reaches 2s positions back; a larger block would run off the front.
  if (!reverseGroup3 && 2 * s > n) s = (n / 2) & ~1;
  if (s < 2) return 0;
  // Every new number is counted down from the last bib, so the bibs must come in consecutive and
  // ascending.
  const int b = bibs[static_cast<size_t>(n - 1)];
  auto at = [&](int position) -> int& { return bibs[static_cast<size_t>(position)]; };
  if (!reverseGroup3) {
    // With bibs 1 to 10 and s 4, the last eight positions become 3, 5, 7, 9, 4, 6, 8, 10 and the
    // result is 2.
    for (int k = 0; k < s; ++k) {
      at(n - 1 - k) = b - 2 * k;
      at(n - s - 1 - k) = b - 2 * k - 1;
    }
    return n - 2 * s;
  }
  // With bibs 1 to 10 and s 4, this loop sets the last two positions to 8 and 10, and the next one
  // sets the two before them to 9 and 7. The last four then read 9, 7, 8, 10 and the result is 6.
  for (int k = 0; k < s / 2; ++k) at(n - 1 - k) = b - 2 * k;
  int odd = s - 1;
  for (int position = n - 1 - s / 2; position >= n - s; --position, odd -= 2) at(position) = b - odd;
  return n - s;
}

}  // namespace tikora
