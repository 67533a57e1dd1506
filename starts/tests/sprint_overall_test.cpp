// The overall results of a sprint: qualification, two heats and final A linked by FIS
// code, the overall order (finalists by their final, then the heat runners by heat
// placing and qualification time, then those who only qualified), the placings written
// back, and the list on paper and as a page html5lib reads.
#include "starts/sprint_overall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/competitor_copy.h"
#include "registration/tests/sheet_fixture.h"
#include "results/print_layer.h"
#include "starts/heat_classes.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;

// Builds one small sprint and checks the ranking, the placings written back, and the printed and
// HTML lists against it. The three tests start from the same fixture; some then edit class codes
// or flags and run the code again. The expected orders follow from the placings handed to Run, so
// a change there alters what all three tests expect. Times are hundredths of a second: 4320000 /
// 100 / 3600 is 12 hours.
constexpr int32_t kNoon = 4320000;

// Qualifier k has bib k, rank k and time 9900 + 100 * k, so a lower number is also the faster
// qualifier. Q7 and Q8 fall outside the cut of 6 and have a qualification result only.
class SprintOverallTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    PrintState().Reset();
    ProfileWriteString("Sprint", "Jatkoon", "6", WorkFilePath("Tikora.ini"));
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    for (int k = 1; k <= 8; ++k) {
      const int i = AddCompetitor(1, k, "Sprintteri Q" + std::to_string(k), false);
      // A distinct code per qualifier, 3420001 to 3420008, because the stages are joined by it
      // rather than by bib or name.
      FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
      FillField(CompetitorAt(i).club.data(), 36, "Seura " + std::to_string(k));
      Result(i, 9900 + 100 * k, k);
    }
    std::string name;
    heat1 = CreateHeatClass("H21_Q1", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false);
    heat2 = CreateHeatClass("H21_Q2", &name, 1, kStageHeats, kDefaultStageLetters, true, 2, false);
    finalA = CreateHeatClass("H21_FA", &name, 1, kStageFinals, kDefaultStageLetters, true, 1, false);
    // Heat 1: Q4, Q1, Q5; heat 2: Q3, Q6, Q2; final A: Q3, Q1, Q4, Q6.
    Run(heat1, {4, 1, 5});
    Run(heat2, {3, 6, 2});
    // Both heat thirds, Q5 and Q2, stay out of the final, which leaves a pair that only
    // qualification times can separate.
    Run(finalA, {3, 1, 4, 6});
  }
  void TearDown() override {
    // Closes a stream that a test left open or abandoned at a failed ASSERT. Tests that close it
    // themselves must set the pointer to null, or it would be closed twice here.
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }
  void Result(int i, int32_t time, int rank) {
    Competitor& c = CompetitorAt(i);
    c.startTime = kNoon;
    c.finishTime = kNoon + time;
    c.totalTime = time;
    c.rank = static_cast<int16_t>(rank);
  }
  int Q(int k) { return FindCompetitorByClassBib(1, k); }
  // The heat copies of the qualifiers, placed in the order given.
  void Run(int cls, std::vector<int> order) {
    // Placing p gets the time 20000 + 100 * p in heats and final alike, so each winner has 20100.
    // A failed ASSERT leaves only this helper, not the calling test.
    int place = 1;
    for (int k : order) {
      const int copy = CopyCompetitorToClass(Q(k), cls, 0, true, true);
      ASSERT_GE(copy, 0);
      Result(copy, 20000 + 100 * place, place);
      ++place;
    }
  }
  std::vector<std::string> Names(const std::vector<SprintOverallRow>& rows) {
    std::vector<std::string> names;
    // Slot 10 of a row is the competitor's index. "Sprintteri " is 11 characters long, so
    // substr(11) leaves "Q3" and the like.
    for (const SprintOverallRow& r : rows) names.push_back(TrimmedField(CompetitorAt(r[10]).name.data(), 32).substr(11));
    return names;
  }
  int heat1 = 0, heat2 = 0, finalA = 0;
};

TEST_F(SprintOverallTest, StagesAreLinkedAndRankedIntoTheOverallOrder) {
  std::vector<SprintOverallRow> rows;
  StageCounts counts{};
  EXPECT_EQ(RankSprintOverall(1, kDefaultStageLetters, SprintGoingOn(), &rows, &counts), 6);
  EXPECT_EQ(counts, (StageCounts{6, 6, 0, 0, 4}));
  // The first four are in the order of the final. Q2 (10100) then precedes Q5 (10400), both third
  // in their heats.
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Q3", "Q1", "Q4", "Q6", "Q2", "Q5"}))
      << "heat thirds by their qualification times";
  EXPECT_EQ(rows[0][9], 1);
  // Row 4 is Q2: slot 6 holds the third place in heat 2, and slot 7 belongs to a stage nobody ran.
  // Slot 9, checked above for Q3, is the placing in final A.
  EXPECT_EQ(rows[4][6], 3);
  EXPECT_EQ(rows[4][7], kNotRun);

  // The sprint finals dialog names its final H21_F1: that is final A as well.
  ClassAt(finalA).code[5] = '1';
  Sarjatarkistus();
  RankSprintOverall(1, kDefaultStageLetters, SprintGoingOn(), &rows, &counts);
  EXPECT_EQ(counts, (StageCounts{6, 6, 0, 0, 4}));
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Q3", "Q1", "Q4", "Q6", "Q2", "Q5"}));
  // And H21_F2 is final B.
  ClassAt(finalA).code[5] = '2';
  Sarjatarkistus();
  RankSprintOverall(1, kDefaultStageLetters, SprintGoingOn(), &rows, &counts);
  // The four finalists move from the last count to the one before it. The order stays the same, as
  // nobody is left in a final A to go ahead of them.
  EXPECT_EQ(counts, (StageCounts{6, 6, 0, 4, 0}));
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Q3", "Q1", "Q4", "Q6", "Q2", "Q5"}));

  // Without the final the heats stand in: heat 2 first, so its winner is first.
  ClassAt(finalA).code[0] = 'X';
  Sarjatarkistus();
  RankSprintOverall(1, kDefaultStageLetters, SprintGoingOn(), &rows, &counts);
  // Heat 2 is listed whole before heat 1, so Q6, second in heat 2, comes ahead of Q4, who won heat
  // 1.
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"Q3", "Q6", "Q2", "Q4", "Q1", "Q5"}));
}

TEST_F(SprintOverallTest, TheOverallPlacingsAreWrittenBack) {
  // The return value counts the six who went on, yet Q7 below is also given a rank, following on
  // from them as 7.
  EXPECT_EQ(ApplySprintOverallRanks(1, kDefaultStageLetters, SprintGoingOn()), 6);
  struct Expected {
    int q, rank;
    float points;
  };
  // Points depend on the last stage reached, not on the placing: 1 for final A, 4 for those
  // stopped in the heats, 5 for qualification only.
  const Expected expected[] = {{3, 1, 1.0f}, {1, 2, 1.0f}, {6, 4, 1.0f}, {2, 5, 4.0f}, {5, 6, 4.0f}, {7, 7, 5.0f}};
  for (const Expected& e : expected) {
    const Competitor& c = CompetitorAt(Q(e.q));
    EXPECT_EQ(c.rank, e.rank) << e.q;
    EXPECT_FLOAT_EQ(c.points, e.points) << e.q;
    EXPECT_TRUE(c.flags & kFlagPlacingFixed) << e.q;
  }
  // 20100 is the winning time from Run; it replaces the qualification time of 10200.
  EXPECT_EQ(CompetitorAt(Q(3)).totalTime, 20100) << "a finalist takes the final's time";
  EXPECT_EQ(CompetitorAt(Q(3)).startTime, 0);
}

TEST_F(SprintOverallTest, TheListOnPaperAndAsAPage) {
  const std::string paper = temp.File("lista.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().pageLines = 66;
  PrintState().printStream = fopen(paper.c_str(), "wb");
  const std::vector<uint16_t> classes = {1, 0};
  EXPECT_EQ(PrintSprintOverall(classes, false), 6);
  // Closing flushes the buffered output, so the file is complete before it is read back.
  fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(paper, &printed));
  std::vector<size_t> at;
  for (const char* name : {"Q3", "Q1 ", "Q4", "Q6", "Q2", "Q5", "Q7", "Q8"}) at.push_back(printed.find(std::string("Sprintteri ") + name));
  // A missing name gives npos, the largest size_t, which in last position would still pass the
  // sorted check, so each name must be found first.
  for (size_t k = 0; k < at.size(); ++k) ASSERT_NE(at[k], std::string::npos) << k << printed;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << printed;
  EXPECT_NE(printed.find("Sija Nimi"), std::string::npos) << printed;
  // Qualification time 10200 prints as 1.42,00 with rank 3, and the heat time 20100 as 3.21,0 with
  // placing 1. The final's time and placing are on the club's line below.
  EXPECT_NE(printed.find("  1. Sprintteri Q3                  1.42,00( 3)    3.21,0 (1.)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("     Seura 3                                                        3.21,0   1."), std::string::npos);
  EXPECT_NE(printed.find("  7. Sprintteri Q7                  1.46,00( 7)"), std::string::npos) << printed;

  const std::string page = temp.File("sprintti.htm");
  EXPECT_EQ(WriteSprintOverallHtmlTo(owner, page, classes, false), 6);
  std::string html;
  ASSERT_TRUE(ReadWholeFile(page, &html));
  EXPECT_NE(html.find("<tr class=PARITON><td>1.</td><td>3</td><td>3420003</td><td>Sprintteri Q3</td>"), std::string::npos)
      << html;
  // The checker runs as a separate process and must exit with 0. Expecting Q8 shows that those who
  // only qualified are on the page too.
  const std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/../../../results/tests/data/check_html.py"
                              " --expect 'Kokonaistulokset' --expect 'Sprintteri Q8' '" + page + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  // A class that is not complete is not listed.
  ClassAt(1).flags[0] &= static_cast<uint8_t>(~kClassComplete);
  // The reply is scripted before the call that raises the message. The stream opened next is left
  // for TearDown to close.
  ScriptMessageBox("Sarja H21    ei ole valmis", "Ei tulosteta", IDOK);
  PrintState().printStream = fopen(paper.c_str(), "wb");
  EXPECT_EQ(PrintSprintOverall(classes, false), 0);
}

}  // namespace
}  // namespace tikora
