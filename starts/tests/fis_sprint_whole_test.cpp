// A whole FIS sprint of 30 through the three dialogs: quarter-finals by the default rank
// lists, semi-finals by the fixed pattern with lucky losers, finals A and B with theirs,
// and the final result class with the overall order written into the qualification; the
// quarter-final start lists and the overall list match the lists worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/heat_classes.h"
#include "starts/sprint_overall.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;

constexpr int32_t kNoon = 4320000;

class FisSprintWholeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(200, 24);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ListSummary().Reset();
    FisSemiState().Reset();
    FisFinalState().Reset();
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    for (int k = 1; k <= 30; ++k) {
      const int i = AddCompetitor(1, 100 + k, "Q" + std::to_string(k), false);
      FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
      Result(i, 18000 + 50 * k);
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
    PrintState().Reset();
  }
  void TearDown() override {
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }
  // What `print` sends to the printer, caught in a file.
  std::string Printed(const std::function<void()>& print) {
    const std::string paper = temp.File("tuloste.txt");
    PrintState().printMode = kPrintModeFile;
    PrintState().pageLines = 200;
    PrintState().printStream = fopen(paper.c_str(), "wb");
    print();
    fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    std::string text;
    EXPECT_TRUE(ReadWholeFile(paper, &text));
    return text;
  }
  std::string Golden(const char* name) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/" + name, &text)) << name;
    return text;
  }
  void Result(int i, int32_t time) {
    Competitor& c = CompetitorAt(i);
    c.startTime = kNoon;
    c.totalTime = time;
    c.finishTime = kNoon + time;
  }
  static int Number(int i) { return std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(1).c_str()); }
  // Runs a heat class: the lower qualifier number wins, 1 s apart; placings assigned.
  void RunHeat(const std::string& code) {
    const int cls = FindClassByCode(code);
    ASSERT_GT(cls, 0) << code;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) Result(i, 20000 + 100 * Number(i));
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
  }
  std::vector<int> Members(const std::string& code) {
    std::vector<int> out;
    const int cls = FindClassByCode(code);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) out.push_back(Number(i));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The members by their start lanes.
  std::vector<int> ByLane(const std::string& code) {
    std::vector<std::pair<int, int>> lanes;
    const int cls = FindClassByCode(code);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) lanes.emplace_back(StartTrack(CompetitorAt(i)), Number(i));
    std::sort(lanes.begin(), lanes.end());
    std::vector<int> out;
    for (size_t k = 0; k < lanes.size(); ++k) {
      EXPECT_EQ(lanes[k].first, static_cast<int>(k)) << code << ": one lane each";
      out.push_back(lanes[k].second);
    }
    return out;
  }
};

TEST_F(FisSprintWholeTest, FromQualificationToFinalsAAndB) {
  ScriptDialog("FISSPRINTTI", [&](Hwnd d) {
    Click(d, quarter_ids::kCreate);
    Click(d, quarter_ids::kKeepBibs);
    Click(d, quarter_ids::kDistribute);
    Click(d, quarter_ids::kDone);
  });
  OpenFisSprintQuarters(owner);
  EXPECT_EQ(Members("H21_Q1"), (std::vector<int>{1, 10, 11, 20, 21, 30}));
  std::vector<int> quarters;
  for (int h = 1; h <= 5; ++h) quarters.push_back(FindClassByCode("H21_Q" + std::to_string(h)));
  quarters.push_back(0);
  // The quarter-final start lists: the rank lists' qualifiers in lane order.
  const std::string startLists = Printed([&] { PrintHeatStartLists(quarters, 1); });
  EXPECT_EQ(startLists, Golden("fis_sprint_quarters.txt.golden"));
  for (int h = 1; h <= 5; ++h) RunHeat("H21_Q" + std::to_string(h));

  ScriptDialog("FISSPRINSEMI", [&](Hwnd d) {
    Click(d, semi_ids::kCreate);
    Click(d, semi_ids::kTwoBest);
    Click(d, semi_ids::kMoveLuckyLosers);
    Click(d, semi_ids::kDone);
  });
  OpenFisSprintSemis(owner);
  // Places 1-2: QF1 1 and 10, QF2 4 and 7, QF3 5 and 6, QF4 2 and 9, QF5 3 and 8. The
  // fastest thirds and fourths are 11 (QF1) and 12 (QF4).
  EXPECT_EQ(Members("H21_S1"), (std::vector<int>{1, 4, 6, 7, 10, 11}));
  EXPECT_EQ(Members("H21_S2"), (std::vector<int>{2, 3, 5, 8, 9, 12}));
  // Winners first by qualification time, then the runners-up, then the lucky loser.
  EXPECT_EQ(ByLane("H21_S1"), (std::vector<int>{1, 4, 6, 7, 10, 11}));
  RunHeat("H21_S1");
  RunHeat("H21_S2");

  ScriptDialog("FISSPRINFIN", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, final_ids::kCopyCode), "H21AAA");
    Click(d, final_ids::kCreateA);
    Click(d, final_ids::kCreateB);
    Click(d, final_ids::kMoveToA);
    Click(d, final_ids::kMoveToB);
    Click(d, final_ids::kMoveLuckyLosers);
    EXPECT_EQ(ListBoxGetCount(Item(d, final_ids::kFinalListA)), 6);
    EXPECT_EQ(ListBoxGetCount(Item(d, final_ids::kFinalListB)), 6);
    Click(d, final_ids::kDone);
  });
  OpenFisSprintFinals(owner);
  // Semi 1 by number: 1 4 6 7 10 11; semi 2: 2 3 5 8 9 12. Thirds and fourths 6, 7, 5, 8:
  // the fastest two (5, 6) to final A, 7 and 8 to final B with the fifths and sixths.
  EXPECT_EQ(Members("H21_FA"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Members("H21_FB"), (std::vector<int>{7, 8, 9, 10, 11, 12}));
  // The lucky losers moved last take the lanes after the semi-final winners and runners-up.
  EXPECT_EQ(ByLane("H21_FA"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ByLane("H21_FB"), (std::vector<int>{7, 8, 9, 10, 11, 12}));
  RunHeat("H21_FA");
  RunHeat("H21_FB");
  // Finals A then B by their placings, then the quarter-final runners by placing and
  // qualification time.
  const std::vector<uint16_t> classes = {1, 0};
  const std::string overall = Printed([&] { PrintSprintOverall(classes, true); });
  EXPECT_EQ(overall, Golden("fis_sprint_overall.txt.golden"));

  ScriptDialog("FISSPRINFIN", [&](Hwnd d) {
    Click(d, final_ids::kMakeResultClass);
    Click(d, final_ids::kDone);
  });
  OpenFisSprintFinals(owner);
  const int copy = FindClassByCode("H21AAA");
  ASSERT_GT(copy, 0);
  EXPECT_EQ(ClassAt(copy).athletes, 30) << "the time trial kept";
  for (int k = 1; k <= 13; ++k) {
    const Competitor& c = CompetitorAt(FindCompetitorByClassBib(1, 100 + k));
    EXPECT_EQ(c.rank, k) << "Q" << k;
    EXPECT_TRUE(c.flags & kFlagPlacingFixed) << "Q" << k;
  }
  EXPECT_FLOAT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 101)).points, 1.0f);
  EXPECT_FLOAT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 107)).points, 2.0f);

  // The result class again: its code is taken, and Enter, the question's default, copies
  // nothing over the kept time trial.
  const int competitors = Event().CompetitorCount();
  ScriptDialog("FISSPRINFIN", [&](Hwnd d) {
    ScriptMessageBox("", "Siihenk\xf6 kopio ?", kAnswerEnter);
    Click(d, final_ids::kMakeResultClass);
    Click(d, final_ids::kDone);
  });
  OpenFisSprintFinals(owner);
  EXPECT_EQ(ClassAt(copy).athletes, 30);
  EXPECT_EQ(Event().CompetitorCount(), competitors);
}

}  // namespace
}  // namespace tikora
