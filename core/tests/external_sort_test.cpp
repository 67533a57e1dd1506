/*
 * Runs the external sort against small 40-byte records, from no input to enough to force two
 * intermediate merges on disk. The fixture builds a request for a temporary folder and drives the
 * calls in their required order: SortInit, one SortPutRecord per record, a null record to end the
 * input, then SortGetRecord until it returns null. Results are checked against std::sort with the
 * sort's own key comparison, and further tests cover key direction, refused requests and recovery
 * after a failed merge.
 */
#include "core/external_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

// 40-byte records: an ascending 4-byte key, a descending 2-byte key, an id and filler.
constexpr uint32_t kLength = 40;
// 65534 / 40 gives 1638 records to a buffer, so the case sizes below land exactly on, or just
// past, a run boundary.
constexpr uint32_t kCapacity = 65534 / kLength;

using Record = std::vector<uint8_t>;

// The keys are stored high byte first, so comparing them byte by byte gives their numeric order.
// The id lies after both keys and never affects the order; it only tells records with equal keys
// apart.
Record MakeRecord(uint32_t first, uint16_t second, uint32_t id) {
  Record r(kLength, 0xAB);
  const uint8_t bytes[] = {static_cast<uint8_t>(first >> 24), static_cast<uint8_t>(first >> 16),
                           static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
                           static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)};
  memcpy(r.data(), bytes, sizeof bytes);
  memcpy(r.data() + 6, &id, sizeof id);
  return r;
}

class ExternalSortTest : public ::testing::Test {
 protected:
  SortRequest Request() {
    SortRequest request;
    // The request holds only a pointer to the folder's characters, so the string is kept in the
    // fixture to outlive the sort.
    folder = dir.path().string();
    request.folder = folder.c_str();
    request.recordLength = kLength;
    request.keys[0] = SortKey{1, 4, 'A'};
    request.keys[1] = SortKey{5, 2, 'D'};
    return request;
  }

  // Takes the request by value because SortInit rewrites its key positions; a request already used
  // must not be passed again.
  std::vector<Record> SortAll(const std::vector<Record>& input, SortRequest request) {
    EXPECT_EQ(SortInit(&request), 0);
    for (const Record& r : input) EXPECT_EQ(SortPutRecord(r.data()), 0);
    EXPECT_EQ(SortPutRecord(nullptr), 0);
    std::vector<Record> out;
    while (const uint8_t* r = SortGetRecord()) out.emplace_back(r, r + kLength);
    return out;
  }

  bool WorkFilesLeft() const {
    return std::filesystem::exists(dir.path() / "sort.wrk") ||
           std::filesystem::exists(dir.path() / "vali.tyo");
  }

  testing::TempDir dir;
  std::string folder;
};

TEST_F(ExternalSortTest, OutputEqualsAnInMemorySortForEveryRunCount) {
  struct Case {
    const char* what;
    uint32_t records;
    uint32_t keyRange;  // small ranges give many equal keys
  };
  // With 1638 records to a run, 32 runs are 52416 records; 7 more open a 33rd run and so force the
  // first intermediate merge.
  const Case cases[] = {
      {"nothing", 0, 10},
      {"in memory", 500, 50},
      {"exactly one buffer", kCapacity, 1000},
      {"one run on disk and one in memory", kCapacity + 1, 1000},
      {"32 runs, no intermediate merge", 32 * kCapacity, 100000},
      {"33 runs: the 32 merged, one after", 32 * kCapacity + 7, 100000},
      {"two intermediate merges", 70 * kCapacity + 3, 50},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Record> input;
    for (uint32_t i = 0; i < c.records; ++i)
      input.push_back(MakeRecord(static_cast<uint32_t>(random() % c.keyRange),
                                 static_cast<uint16_t>(random() % 3), i));
    const std::vector<Record> out = SortAll(input, Request());
    ASSERT_EQ(out.size(), input.size());
    EXPECT_FALSE(WorkFilesLeft());

    // Keys in the expected order; equal keys may come in any order, but every record
    // comes back once.
    std::vector<Record> want = input;
    // CompareSortKeys is passed no keys, so it depends on the SortInit made inside SortAll and
    // must come after it.
    std::sort(want.begin(), want.end(), [](const Record& a, const Record& b) {
      return CompareSortKeys(a.data(), b.data()) < 0;
    });
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(CompareSortKeys(out[i].data(), want[i].data()), 0) << "record " << i;
    // Sorting both sides by their whole bytes ignores the order of ties. As each id is unique, a
    // lost or doubled record shows up here.
    std::vector<Record> outSet = out, inSet = input;
    std::sort(outSet.begin(), outSet.end());
    std::sort(inSet.begin(), inSet.end());
    EXPECT_TRUE(outSet == inSet);
  }
}

TEST_F(ExternalSortTest, DescendingKeyReversesOnlyItselfAndTiesFallThrough) {
  const std::vector<Record> out =
      SortAll({MakeRecord(1, 1, 0), MakeRecord(1, 2, 1), MakeRecord(0, 0, 2), MakeRecord(1, 2, 3)},
              Request());
  ASSERT_EQ(out.size(), 4u);
  uint32_t ids[4];
  for (int i = 0; i < 4; ++i) memcpy(&ids[i], out[static_cast<size_t>(i)].data() + 6, 4);
  EXPECT_EQ(ids[0], 2u);
  EXPECT_TRUE((ids[1] == 1 && ids[2] == 3) || (ids[1] == 3 && ids[2] == 1));
  EXPECT_EQ(ids[3], 0u);
  EXPECT_EQ(SortGetRecord(), nullptr);
}

TEST_F(ExternalSortTest, RefusesWhatItCannotHold) {
  SortRequest request = Request();
  request.recordLength = 65534 / kSortMaxRuns + 1;  // one record per run no longer fits
  EXPECT_EQ(SortInit(&request), -1);
  request = Request();
  // Positions count from 1, so four bytes from 38 end at 41, one past the 40-byte record.
  request.keys[1] = SortKey{38, 4, 0};  // reaches past the record's end
  EXPECT_EQ(SortInit(&request), -1);
  request = Request();
  EXPECT_EQ(SortInit(&request), 0);
  EXPECT_EQ(request.keys[1].offset, 4u);  // made 0-based in the caller's request

  // The intermediate merge cannot create "vali.tyo" (a folder stands in its way).
  std::filesystem::create_directory(dir.path() / "vali.tyo");
  const Record r = MakeRecord(1, 1, 1);
  int result = 0;
  // Feeds up to 52417 records, one more than 32 full buffers, and stops at the first failure so
  // that its code is kept.
  for (uint32_t i = 0; i <= 32 * kCapacity && result == 0; ++i) result = SortPutRecord(r.data());
  EXPECT_EQ(result, -31);

  // The next sort starts clean and removes the abandoned work file.
  EXPECT_EQ(SortAll({r}, Request()).size(), 1u);
  // Only this file is checked, since the folder named "vali.tyo" is still there and WorkFilesLeft
  // would report it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sort.wrk"));
}

}  // namespace
}  // namespace tikora
