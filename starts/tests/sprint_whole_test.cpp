// A whole ordinary sprint through the dialogs: a qualification of 60 with results, the
// scheme dialog splits the twelve best into two heats by placing lists, the heat results
// carry them into two semi-finals, the finals dialog moves the best two of each semi-final
// by placing and the two fastest of the rest by time into the final, and the overall list
// on paper and as a page matches the lists worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "starts/heat_classes.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_overall.h"
#include "starts/sprint_scheme_dialog.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;

constexpr int32_t kNoon = 4320000;

class SprintWholeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(200, 20);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    SprintSchemeState().Reset();
    SprintFinalState().Reset();
    ListSettings().Reset();
    ListSummary().Reset();
    PrintState().Reset();
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    // Qualifier k: bib k, placing k, 3.00,50 + k * 0,50; the last did not finish.
    for (int k = 1; k <= 60; ++k) {
      const int i = AddCompetitor(1, k, "Sprintteri " + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      FillField(c.fisCode.data(), 10, std::to_string(3420000 + k));
      FillField(c.club.data(), 36, "Seura " + std::to_string(k));
      if (k == 60) {
        c.flags |= kFlagDidNotFinish | kFlagOutOfResults;
        continue;
      }
      Result(i, 18000 + 50 * k, k);
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
    const std::string ini = WorkFilePath("Tikora.ini");
    ProfileWriteString("Sprint", "Jatkoon", "12", ini);
    ProfileWriteString("Sprint", "Samatnumerot", "1", ini);
    ProfileWriteString("Sprint", "Q1", "1, 4, 5, 8, 9, 12", ini);
    ProfileWriteString("Sprint", "Q2", "2, 3, 6, 7, 10, 11", ini);
    ListSettings().startLanes = 4;
  }
  void TearDown() override {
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
  // The stage's runners finish in the order of their qualification bibs given, with the
  // times given.
  void Run(const char* code, std::vector<int> order, std::vector<int32_t> times) {
    const int cls = FindClassByCode(code);
    ASSERT_GT(cls, 0) << code;
    int place = 1;
    for (int bib : order) {
      const int i = FindCompetitorByClassBib(cls, bib);
      ASSERT_GE(i, 0) << code << " " << bib;
      Result(i, times[static_cast<size_t>(place - 1)], place);
      ++place;
    }
    EXPECT_EQ(Members(cls).size(), order.size()) << code;
    ClassAt(cls).flags[0] |= kClassComplete;
  }
  std::vector<int> Members(int cls) {
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) bibs.push_back(CompetitorAt(i).bib);
    std::sort(bibs.begin(), bibs.end());
    return bibs;
  }
  void Source(Hwnd d, const char* code) {
    SelectClassInCombo(Item(d, sprint_ids::kSourceCombo), FindClassByCode(code));
    SendMessage(d, WM_COMMAND, MakeWParam(sprint_ids::kSourceCombo, CBN_SELCHANGE), 0);
  }
  std::string Golden(const char* name) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/" + name, &text)) << name;
    return text;
  }
};

TEST_F(SprintWholeTest, QualificationHeatsSemiFinalsAndFinalGiveTheOverallList) {
  using namespace sprint_ids;
  // Qualification into the heats: placings 1, 4, 5, 8, 9 and 12 to heat 1, the others of
  // the twelve to heat 2, each with its own bib.
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 12);
    Click(d, kFirstHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_Q1");
    Click(d, kMovePlacings);
    Click(d, kNextHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_Q2");
    Click(d, kMovePlacings);
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 0);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_EQ(Members(FindClassByCode("H21_Q1")), (std::vector<int>{1, 4, 5, 8, 9, 12}));
  EXPECT_EQ(Members(FindClassByCode("H21_Q2")), (std::vector<int>{2, 3, 6, 7, 10, 11}));
  Run("H21_Q1", {4, 1, 8, 5, 12, 9}, {20000, 20100, 20200, 20300, 20400, 20500});
  Run("H21_Q2", {3, 2, 6, 7, 11, 10}, {20050, 20150, 20250, 20350, 20450, 20550});

  // Heats into the semi-finals: heat 1's first and fourth and heat 2's second and third
  // to semi-final 1, the rest of the four best of each heat to semi-final 2.
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    Source(d, "H21_Q1");
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 6);
    Click(d, kSemis);
    Click(d, kFirstHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_S1");
    EXPECT_EQ(GetDlgItemText(d, kHeatName), "H21 1. v\xe4lier\xe4");
    EXPECT_EQ(GetDlgItemText(d, kPlacings), "1, 2, 3") << "no key of its own";
    Type(d, kPlacings, "1, 4");
    Click(d, kMovePlacings);
    Click(d, kNextHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_S2");
    Type(d, kPlacings, "2, 3");
    Click(d, kMovePlacings);
    Source(d, "H21_Q2");
    Type(d, kHeatId, "H21_S1");
    Click(d, kFind);
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 2);
    Type(d, kPlacings, "2, 3");
    Click(d, kMovePlacings);
    Type(d, kHeatId, "H21_S2");
    Click(d, kFind);
    Type(d, kPlacings, "1, 4");
    Click(d, kMovePlacings);
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 4);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_EQ(Members(FindClassByCode("H21_S1")), (std::vector<int>{2, 4, 5, 6}));
  EXPECT_EQ(Members(FindClassByCode("H21_S2")), (std::vector<int>{1, 3, 7, 8}));
  Run("H21_S1", {4, 2, 6, 5}, {20500, 20600, 20900, 21000});
  Run("H21_S2", {3, 1, 7, 8}, {20400, 20450, 20700, 20800});

  // Semi-finals into the final: the two best of each by placing, then the two fastest of
  // the thirds and fourths (both of semi-final 2) by time.
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    Type(d, sprint_final_ids::kPrefix, "H21");
    EXPECT_EQ(ListBoxGetCount(Item(d, sprint_final_ids::kSemiList1 + 1)), 4) << "the second semi-final found";
    Click(d, sprint_final_ids::kMakeFinal);
    EXPECT_EQ(GetDlgItemText(d, sprint_final_ids::kFinalId), "H21_F1");
    Click(d, sprint_final_ids::kMoveByPlace);
    EXPECT_EQ(ListBoxGetCount(Item(d, sprint_final_ids::kFinalList)), 4);
    Click(d, sprint_final_ids::kMoveByTime);
    EXPECT_EQ(ListBoxGetCount(Item(d, sprint_final_ids::kFinalList)), 6);
    Click(d, sprint_final_ids::kDone);
  });
  OpenSprintFinalDialog(owner);
  EXPECT_EQ(Members(FindClassByCode("H21_F1")), (std::vector<int>{1, 2, 3, 4, 7, 8}));
  Run("H21_F1", {3, 4, 1, 7, 2, 8}, {19800, 19850, 19900, 19960, 20010, 20100});

  const std::vector<uint16_t> classes = {1, 0};
  const std::string paper = temp.File("kokonaistulokset.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().pageLines = 200;
  PrintState().printStream = fopen(paper.c_str(), "wb");
  EXPECT_EQ(PrintSprintOverall(classes, false), 12);
  fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(paper, &printed));
  EXPECT_EQ(printed, Golden("sprint_overall.txt.golden"));

  const std::string page = temp.File("kokonaistulokset.htm");
  EXPECT_EQ(WriteSprintOverallHtmlTo(owner, page, classes, false), 12);
  std::string html;
  ASSERT_TRUE(ReadWholeFile(page, &html));
  EXPECT_EQ(html, Golden("sprint_overall.htm.golden"));
  const std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/../../../results/tests/data/check_html.py"
                              " --expect 'Kokonaistulokset' --expect 'Sprintteri 59' '" + page + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace tikora
