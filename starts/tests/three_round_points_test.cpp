// Three-round sprint points: final places into points classes of the athletes' own
// qualification classes (made on first need), the default table with a seventh finisher
// left without a value, a value above 120 skipped, and a second run refused.
#include "starts/three_round_points_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "starts/heat_classes.h"

namespace tikora {
namespace {

using namespace platform;
using namespace points_ids;

constexpr int32_t kNoon = 4320000;

// Sets up two qualification classes, M and M20, and one complete final of seven. Runner k is
// entered twice under one name: in the final with bib 100 + k, and with bib k in M when k is odd
// or in M20 when it is even. So runner 3 has bib 3 in M and 103 in the final.
class ThreeRoundPointsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(150, 24);
    ASSERT_EQ(CreateClass(0, "M", 0), 1);
    ASSERT_EQ(CreateClass(0, "M20", 0), 2);
    for (int cls : {1, 2}) {
      ClassAt(cls).flags[1] |= kClassSprint;
      ClassAt(cls).flags[2] = 1;
    }
    std::string name;
    final = CreateHeatClass("SP_FA", &name, 1, kStageFinals, kDefaultStageLetters, true, 1, false);
    for (int k = 1; k <= 7; ++k) {
      const std::string runner = "Finalisti " + std::to_string(k);
      AddCompetitor(k % 2 ? 1 : 2, k, runner, false);
      const int i = AddCompetitor(final, 100 + k, runner, false);
      Competitor& c = CompetitorAt(i);
      c.startTime = kNoon;
      // Runner k also finishes k-th, so the number in a name is the place in the final.
      c.totalTime = 20000 + 100 * k;
      c.finishTime = kNoon + c.totalTime;
      c.rank = static_cast<int16_t>(k);
    }
    Sarjatarkistus();
    ClassAt(final).flags[0] |= kClassComplete;
  }
  // Finds a runner's points by class and name. -99 means there is no such entry, which can't be
  // mistaken for the -1 of an entry without a value.
  float PointsOf(const std::string& code, int k) {
    const int cls = FindClassByCode(code);
    const std::string runner = "Finalisti " + std::to_string(k);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls && TrimmedField(CompetitorAt(i).name.data(), 32) == runner) return CompetitorAt(i).points;
    return -99;
  }
  int final = 0;
};

TEST_F(ThreeRoundPointsTest, FinalPlacesBecomePointsInTheOwnClasses) {
  // The underscore joins the P to M but is left out after the four characters of M20S.
  EXPECT_EQ(PointsClassCode("M"), "M_P");
  EXPECT_EQ(PointsClassCode("M20S"), "M20SP");
  ScriptDialog("KEIMOLASARJAT", [&](Hwnd d) {
    Type(d, kSchemeCode, "SP");
    EXPECT_EQ(GetDlgItemText(d, kFinalCode1), "SP_FA");
    // 121 is skipped without using up a row, so 50 goes to place 1 and 41 to place 6; six values
    // for seven finishers leave the last without one.
    Type(d, kPointTable1, "121, 50,47,45,43,42,41");
    ScriptMessageBox("Ohitettu v\xe4\xe4r\xe4 pistem\xe4\xe4r\xe4", "Pistein\xe4 sallitaan 0..120", IDOK);
    Click(d, kFromFinal1);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirrot OK");
    EXPECT_TRUE(IsDlgButtonChecked(d, kClassBoxBase + FindClassByCode("M_P")));
    Click(d, kShowStandings);
    EXPECT_EQ(ListBoxGetCount(Item(d, kStandings)), 7);
    // Each points class placed by its points, whatever the qualification placings were.
    std::vector<std::string> standings;
    for (int k = 0; k < 7; ++k) standings.push_back(ListBoxGetText(Item(d, kStandings), k));
    // Places are counted within each points class: runner 2, second in the final, leads M20_P with
    // 47. Runner 7 has no points and is listed last in M_P with dashes.
    EXPECT_EQ(standings, (std::vector<std::string>{"M20_P   1.  47 Finalisti 2; ", "M20_P   2.  43 Finalisti 4; ",
                                                   "M20_P   3.  41 Finalisti 6; ", "M_P   1.  50 Finalisti 1; ",
                                                   "M_P   2.  45 Finalisti 3; ", "M_P   3.  42 Finalisti 5; ",
                                                   "M_P   4 ---- Finalisti 7; "}));
    // The table is read again, 121 and all, before the refused additions.
    ScriptMessageBox("Ohitettu v\xe4\xe4r\xe4 pistem\xe4\xe4r\xe4", "Pistein\xe4 sallitaan 0..120", IDOK);
    // One refusal for each of the seven finishers: after the first run they are all in a points
    // class, even the one without points.
    for (int k = 1; k <= 7; ++k)
      ScriptMessageBox("Turha lis\xe4ys", "Urheilija oli jo pistesarjassa.", IDOK);
    Click(d, kFromFinal1);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirroissa havaittiin 7 virhett\xe4");
    Click(d, kDone);
  });
  OpenThreeRoundPoints(owner);
  // Read after both runs, so these also show that the refused additions changed no points.
  EXPECT_FLOAT_EQ(PointsOf("M_P", 1), 50.0f);
  EXPECT_FLOAT_EQ(PointsOf("M20_P", 2), 47.0f);
  EXPECT_FLOAT_EQ(PointsOf("M20_P", 6), 41.0f);
  EXPECT_FLOAT_EQ(PointsOf("M_P", 7), -1.0f) << "no value left for the seventh";
  EXPECT_TRUE(ClassAt(FindClassByCode("M_P")).flags[0] & kClassByPoints);
}

// A 0 in the table is the points of its place: the later values stay on their rows.
TEST_F(ThreeRoundPointsTest, AZeroInThePointTableKeepsItsRow) {
  ScriptDialog("KEIMOLASARJAT", [&](Hwnd d) {
    Type(d, kSchemeCode, "SP");
    // Both 0 and 00 count as values, while x is dropped and takes no row: 1 lands on place 5 and
    // the last 0 on place 6. Place 7 gets no value and shows -1, which is not the same as the 0
    // points of places 2, 4 and 6.
    Type(d, kPointTable1, "5, 0, 3, 00, x, 1, 0");
    Click(d, kFromFinal1);
    Click(d, kDone);
  });
  OpenThreeRoundPoints(owner);
  const struct {
    const char* code;
    int place;
    float points;
  } expected[] = {{"M_P", 1, 5}, {"M20_P", 2, 0}, {"M_P", 3, 3}, {"M20_P", 4, 0}, {"M_P", 5, 1}, {"M20_P", 6, 0}, {"M_P", 7, -1}};
  for (const auto& e : expected) EXPECT_FLOAT_EQ(PointsOf(e.code, e.place), e.points) << e.place;
  EXPECT_EQ(ParseBibNumbers("5, 0, 3"), (std::vector<int16_t>{5, 3})) << "a bib 0 is still no bib";
}

}  // namespace
}  // namespace tikora
