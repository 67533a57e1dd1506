/*
 * Checks how a bib becomes a start time and how the list of left-out bibs is read from the
 * settings. The times come from a table of inputs and expected values. The bibs are written to a
 * settings file in a temporary work folder and looked up through LoadMissingBibs, whose list
 * outlives the call, so the order of the steps matters.
 */
#include "starts/start_times.h"

#include <gtest/gtest.h>

#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

TEST(StartTimeFormula, SlotsOfBibsWithParallelStarters) {
  // Intervals are in seconds, times in hundredths: bib 105 with one starter per slot is slot (105
  // - 101) / 1 = 4, so 4 * 30 * 100 = 12000 is added. Results past 32 bits stop at the limits.
  struct Case {
    int32_t bib, firstBib, firstStart, parallel, interval;
    TimeValue expected;
  } cases[] = {
      {105, 101, 3600000, 1, 30, 3612000},       // 10.02.00
      {101, 101, 3600000, 2, 30, 3600000},
      {102, 101, 3600000, 2, 30, 3600000},
      {103, 101, 3600000, 2, 30, 3603000},
      {104, 101, 3600000, 2, 30, 3603000},
      {99, 101, 3600000, 2, 30, 3597000},        // slot -1: 09.59.30
      {100, 101, 3600000, 2, 30, 3600000},       // truncated toward zero: slot 0
      {500, 101, 3600000, 0, 30, 3600000},       // no parallel: the first start
      {500, 101, 3600000, 1, 0, 3600000},        // mass start
      // Wide enough for any bib and interval: no wrap into a negative time.
      {32767, -32768, 0, 1, 32767, INT32_MAX},
      {-32768, 32767, 0, 1, 32767, INT32_MIN},
      {2000, 1, 3600000, 1, 600, 123540000},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CalcStartTime(k.bib, k.firstBib, k.firstStart, k.parallel, k.interval), k.expected)
        << "bib " << k.bib << " parallel " << k.parallel;
}

TEST(LeftOutBibs, ReadOnceFromTheSettingsUntilReloaded) {
  testing::TempDir temp;
  SetWorkFolder(temp.path().string());
  MissingBibs().Reset();
  const std::string ini = WorkFilePath("Tikora.ini");
  ASSERT_TRUE(platform::ProfileWriteString("Arvonta", "Puuttuvat", "5, 7-9 x12 0 13.", ini));
  // -1 means the bib is left out, 0 that it is not.
  EXPECT_EQ(LoadMissingBibs(5, false), -1);
  EXPECT_EQ(LoadMissingBibs(7, false), -1);
  EXPECT_EQ(LoadMissingBibs(8, false), 0) << "a minus separates, it is no range";
  EXPECT_EQ(LoadMissingBibs(9, false), -1);
  EXPECT_EQ(LoadMissingBibs(12, false), 0) << "a token without leading digits";
  EXPECT_EQ(LoadMissingBibs(13, false), -1);

  std::string many;
  for (int b = 1; b <= 45; ++b) many += std::to_string(b) + " ";
  ASSERT_TRUE(platform::ProfileWriteString("Arvonta", "Puuttuvat", many, ini));
  EXPECT_EQ(LoadMissingBibs(41, false), 0) << "not read again without reload";
  // The reload returns the cap: of the 45 bibs written, 40 is still found and 41 is not.
  EXPECT_EQ(LoadMissingBibs(0, true), kMaxMissingBibs);
  EXPECT_EQ(LoadMissingBibs(40, false), -1);
  EXPECT_EQ(LoadMissingBibs(41, false), 0);
  MissingBibs().Reset();
  SetWorkFolder("");
}

}  // namespace
}  // namespace tikora
