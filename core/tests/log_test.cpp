/*
 * Checks the text that AppendLog and AppendLogLines leave in Tikora.log. The fixture points the
 * work folder at a temporary directory, and the tests read the file back whole through ReadLog to
 * compare it with the expected lines. The work folder is shared by the whole process, so a log
 * call goes to the folder that was set last.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWorkFolder(dir_.string()); }
  void TearDown() override { SetWorkFolder(""); }
  std::string ReadLog() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }
  testing::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(LogTest, LinesAreAppendedInOrderAfterEarlierOnes) {
  ASSERT_TRUE(platform::WriteFileAtomic(WorkFilePath("Tikora.log"), "Avaus: C:\\Tikora\\vanha.dat\n"));
  AppendLog("Avaus:", "C:\\Tikora\\kisa.dat");
  // An empty text still leaves the blank after its label, so the line ends in ": " before the
  // newline.
  AppendLog("Tikora lopetus:", "");
  EXPECT_EQ(ReadLog(),
            "Avaus: C:\\Tikora\\vanha.dat\n"
            "Avaus: C:\\Tikora\\kisa.dat\n"
            "Tikora lopetus: \n");
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([t] {
      std::string text(200, static_cast<char>('a' + t));
      for (int i = 0; i < 100; ++i) AppendLog("Laite:", text.c_str());
    });
  }
  for (auto& th : threads) th.join();
  std::string log = ReadLog();
  size_t lines = 0;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = log.substr(pos, end - pos);
    // "Laite:" and the blank make 7 characters and the text 200. The text starts at index 7, and a
    // second letter in it would mean that two threads' lines were mixed.
    ASSERT_EQ(line.size(), 7u + 200u);
    EXPECT_EQ(line.find_first_not_of(line[7], 7), std::string::npos);
    ++lines;
    pos = end + 1;
  }
  EXPECT_EQ(lines, 400u);
}

// A log that cannot be written (its folder is not there) is skipped: the call returns,
// no folder or file is made, nothing waits to be written later, and the log works again
// once its folder can be written.
TEST_F(LogTest, AnUnwritableFolderIsSkippedQuietly) {
  const std::filesystem::path missing = dir_ / "no" / "such";
  SetWorkFolder(missing.string());
  EXPECT_NO_THROW(AppendLog("Avaus:", "kadonnut"));
  EXPECT_NO_THROW(AppendLogLines("Yhdistely", {"kadonnut 1", "kadonnut 2"}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
  SetWorkFolder(dir_.string());
  AppendLog("Avaus:", "kisa.dat");
  EXPECT_EQ(ReadLog(), "Avaus: kisa.dat\n");
}

TEST_F(LogTest, LinesLoggedTogetherComeInOneWriteEachWithItsLabel) {
  AppendLog("Avaus:", "kisa.dat");
  AppendLogLines("Yhdistely", {"Useita : Korhonen", "Sarjaero:Laine"});
  // An empty list adds nothing, not even the label.
  AppendLogLines("Yhdistely", {});
  EXPECT_EQ(ReadLog(), "Avaus: kisa.dat\nYhdistely Useita : Korhonen\nYhdistely Sarjaero:Laine\n");
}

}  // namespace
}  // namespace tikora
