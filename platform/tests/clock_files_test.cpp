/*
 * Checks the settable clock and the file helpers against real files in a temporary folder. The
 * clock test freezes the time, moves it by hand and hands control back to the system clock at its
 * end. The file tests share a fixture that is built anew for each test, and look at path
 * translation and at what remains on disk after a write that completed, was abandoned or failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora::platform {
namespace {

// 2024 is a leap year, so 29 February 23:59:59.600 plus 400 ms lands exactly on 1 March
// 00:00:00.000. The 1500 ms sleep then leads to 00:00:01.500.
TEST(Clock, TestClockIsSetAdvancedAndCrossesMidnightAndMonthEnd) {
  LocalTime t;
  t.year = 2024;
  t.month = 2;
  t.day = 29;
  t.hour = 23;
  t.minute = 59;
  t.second = 59;
  t.millisecond = 600;
  SetTestClock(t);
  LocalTime now = NowLocal();
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.millisecond, 600);
  EXPECT_EQ(now.dayOfWeek, 4);  // a Thursday
  int64_t tick = MonotonicMs();
  AdvanceTestClock(400);
  now = NowLocal();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
  EXPECT_EQ(MonotonicMs(), tick + 400);
  SleepMs(1500);  // a frozen clock moves instead of waiting
  EXPECT_EQ(NowLocal().second, 1);
  EXPECT_EQ(NowLocal().millisecond, 500);
  // The test clock outlives the test unless it is switched off here, and later tests would see
  // frozen time.
  UseSystemClock();
  EXPECT_FALSE(TestClockActive());
  EXPECT_GE(NowLocal().year, 2024);
}

class FilesTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, which refers to the path inside it and is initialized second.
  testing::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(FilesTest, PathsTakeBothSlashesAndTheWindowsHomeFolder) {
  setenv("TIKORA_HOME", "/srv/timing/", 1);
  struct Case {
    const char* in;
    const char* out;
  };
  // The home prefix matches in either case and with either slash, and the trailing slash of
  // TIKORA_HOME is not doubled. "C:\TikoraOld" shows that the prefix must end at a separator:
  // there only the slashes change.
  const Case cases[] = {
      {"a\\b\\c.dat", "a/b/c.dat"},
      {"C:\\Tikora\\kisa.dat", "/srv/timing/kisa.dat"},
      {"c:/TIKORA/sub\\x.klo", "/srv/timing/sub/x.klo"},
      {"C:\\TikoraOld\\x", "C:/TikoraOld/x"},
      {"/tmp/x", "/tmp/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(NativePath(c.in), c.out) << c.in;
  EXPECT_EQ(JoinPath("/a/", "\\b.txt"), "/a/b.txt");
  unsetenv("TIKORA_HOME");
}

TEST_F(FilesTest, AtomicWriteReplacesOnlyWhenComplete) {
  std::string path = (dir_ / "kisa.dat").string();
  std::string data;
  ASSERT_TRUE(WriteFileAtomic(path, "first"));
  ASSERT_TRUE(ReadWholeFile(path, &data));
  EXPECT_EQ(data, "first");

  {
    // A writer dropped before Commit leaves the old file and no temporary file.
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Write("half"));
  }
  ASSERT_TRUE(ReadWholeFile(path, &data));
  EXPECT_EQ(data, "first");
  // One directory entry means that kisa.dat is alone and the abandoned writer's temporary file is
  // gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

  // Windows-style path to the same file.
  std::string winPath = path;
  for (char& c : winPath)
    if (c == '/') c = '\\';
  ASSERT_TRUE(WriteFileAtomic(winPath, std::string(100000, 'x')));
  ASSERT_TRUE(ReadWholeFile(path, &data));
  EXPECT_EQ(data.size(), 100000u);
}

TEST_F(FilesTest, AtomicWriteFailureIsReportedAndKeepsTheOldFile) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomic((dir_ / "missing" / "x.dat").string(), "x", &error));
  EXPECT_NE(error.find("missing"), std::string::npos);

  if (geteuid() != 0) {  // root writes anywhere
    std::string path = (dir_ / "locked.dat").string();
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // Without write permission on the folder no new file can be created in it, though locked.dat
    // itself stays writable. The refusal thus shows that the old file is not simply overwritten in
    // place.
    chmod(dir_.c_str(), 0555);
    EXPECT_FALSE(WriteFileAtomic(path, "new", &error));
    // Restored before the next ASSERT, which could leave the test early with the folder still
    // locked.
    chmod(dir_.c_str(), 0755);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(path, &data));
    EXPECT_EQ(data, "old");
  }
  std::string data;
  EXPECT_FALSE(ReadWholeFile((dir_ / "nothing").string(), &data, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tikora::platform
