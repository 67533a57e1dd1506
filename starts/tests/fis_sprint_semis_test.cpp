// FIS sprint semi-finals from five run quarter-finals: the two best of each by the fixed
// pattern, the lucky losers (the fastest of places 3 and 4 to semi-final 1, the next to
// semi-final 2, lane 6), the lanes by quarter-final place and qualification time, and
// the question before filling a semi-final again.
#include "starts/fis_sprint_semis_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "registration/competitor_copy.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "starts/heat_classes.h"

namespace tikora {
namespace {

using namespace platform;
using namespace semi_ids;

constexpr int32_t kNoon = 4320000;

class FisSprintSemisTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(120, 20);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ListSummary().Reset();
    FisSemiState().Reset();
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    ClassAt(1).flags[0] |= kClassComplete;
    for (int k = 1; k <= 30; ++k) {
      const int i = AddCompetitor(1, 100 + k, "Q" + std::to_string(k), false);
      FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
      Result(i, 18000 + 50 * k, k);
    }
    std::string name;
    // Quarter-final h holds Q(h), Q(h+5) ... Q(h+25); its place p went to Q(h + 5(p-1)),
    // with the lucky-loser times of the places 3 and 4 set apart below.
    for (int h = 1; h <= 5; ++h) {
      const int heat = CreateHeatClass("H21_Q" + std::to_string(h), &name, 1, kStageHeats, kDefaultStageLetters, true, h, false);
      for (int p = 1; p <= 6; ++p) {
        const int copy = CopyCompetitorToClass(FindCompetitorByClassBib(1, 100 + h + 5 * (p - 1)), heat, 0, true, true);
        int32_t time = 20000 + 100 * p;
        if (p == 3 || p == 4) time = 20000 + 300 + 10 * (h * 2 + p);  // QF1 place 3 fastest, QF1 place 4 next
        Result(copy, time, p);
      }
      CreateHeatClass("H21_S1", &name, 1, kStageSemis, kDefaultStageLetters, true, 1, false);
      CreateHeatClass("H21_S2", &name, 1, kStageSemis, kDefaultStageLetters, true, 2, false);
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
  }
  void Result(int i, int32_t time, int rank) {
    Competitor& c = CompetitorAt(i);
    c.startTime = kNoon;
    c.totalTime = time;
    c.finishTime = kNoon + time;
    c.rank = static_cast<int16_t>(rank);
  }
  // Qualifier numbers by lane (from 1).
  std::vector<std::pair<int, int>> Semi(const std::string& code) {
    std::vector<std::pair<int, int>> out;
    const int cls = FindClassByCode(code);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls)
        out.emplace_back(StartTrack(CompetitorAt(i)) + 1, std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(1).c_str()));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(FisSprintSemisTest, TwoBestAndTheLuckyLosersFillTheSemiFinals) {
  ScriptDialog("FISSPRINSEMI", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1 + 1), "H21_S2");
    EXPECT_FALSE(IsWindowEnabled(Item(d, kCreate)));
    Click(d, kTwoBest);
    EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1)), 5);
    EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1 + 1)), 5);
    Click(d, kShowLuckyLosers);
    EXPECT_EQ(ListBoxGetSelCount(Item(d, kQuarterList1)), 2) << "QF1's places 3 and 4 are the fastest";
    Click(d, kMoveLuckyLosers);
    // Enter, the question's default, keeps the lucky losers moved in.
    ScriptMessageBox("Siirret\xe4\xe4nk\xf6 p\xe4\xe4lle ?", "Sarjoissa on jo kilpailijoita", kAnswerEnter);
    Click(d, kTwoBest);
    ASSERT_FALSE(ShownMessageBoxes().empty());
    EXPECT_EQ(MessageBoxDefaultButton(ShownMessageBoxes().back().type), IDNO);
    Click(d, kDone);
  });
  OpenFisSprintSemis(owner);
  // QF winners first by qualification time, then runners-up, then the lucky loser.
  EXPECT_EQ(Semi("H21_S1"), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 6}, {4, 7}, {5, 8}, {6, 11}}));
  EXPECT_EQ(Semi("H21_S2"), (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}, {3, 5}, {4, 9}, {5, 10}, {6, 16}}));
}

}  // namespace
}  // namespace tikora
