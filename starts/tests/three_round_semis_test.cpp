// Three-round sprint semi-finals: two qualification classes ranked together, the five
// semi-finals made under a scheme code and filled by the default rank lists with lanes
// from the best position, and the checks made before anything moves.
#include "starts/three_round_semis_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "starts/tests/number_slips.h"

namespace tikora {
namespace {

using namespace platform;
using namespace three_round_ids;

constexpr int32_t kNoon = 4320000;

class ThreeRoundSemisTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(150, 20);
    ASSERT_EQ(CreateClass(0, "H20", 0), 1);
    ASSERT_EQ(CreateClass(0, "H21", 0), 2);
    ListSummary().Reset();
    ThreeRoundState().Reset();
    // Position k (1..34) is qualifier k: odd ones in H20, even ones in H21.
    for (int k = 1; k <= 34; ++k) {
      const int i = AddCompetitor(1 + (k + 1) % 2, 100 + k, "P" + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      c.startTime = kNoon;
      c.totalTime = 18000 + 50 * k;
      c.finishTime = kNoon + c.totalTime;
    }
    Sarjatarkistus();
  }
  // Positions by lane (from 1) of a semi-final.
  std::vector<std::pair<int, int>> Semi(const std::string& code) {
    std::vector<std::pair<int, int>> out;
    const int cls = FindClassByCode(code);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls)
        out.emplace_back(StartTrack(CompetitorAt(i)) + 1, std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(1).c_str()));
    std::sort(out.begin(), out.end());
    return out;
  }
  void ChooseBoth(Hwnd d) {
    ScriptDialog("VALINTA_BOXIT", [](Hwnd boxes) {
      UserClick(GetDlgItem(boxes, kClassBoxBase + 1));
      UserClick(GetDlgItem(boxes, kClassBoxBase + 2));
      UserClick(GetDlgItem(boxes, IDOK));
    });
    Click(d, kChooseClasses);
  }
};

TEST_F(ThreeRoundSemisTest, TheDefaultListsFillTheFiveSemiFinals) {
  ScriptDialog("KEIMOLASPRINT", [&](Hwnd d) {
    ChooseBoth(d);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Ei samoja sijoituksia");
    EXPECT_EQ(GetDlgItemInt(d, kAthletes), 34);
    EXPECT_EQ(ListBoxGetCount(Item(d, kQualifiers)), 30);
    Type(d, kSchemeCode, "S");
    Click(d, kCreate);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Anna v\xe4lierien sarjatunnuksen alusta v\xe4h. 2 merkki\xe4.");
    Type(d, kSchemeCode, "SP");
    EXPECT_EQ(GetDlgItemText(d, kStatus), "V\xe4lier\xe4t (SF) perustamatta");
    Click(d, kCreate);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Tunnukset on tehty.");
    Type(d, kGoingOn, "32");
    Click(d, kMoveAll);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Sijoitusta 31 ei siirret\xe4 lainkaan!");
    Type(d, kGoingOn, "30");
    Type(d, kRankList1 + 1, "2,5,8,11,14,18");
    Click(d, kMoveAll);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Sama sijoitus 18 moneen eri er\xe4\xe4n 2 1!");
    EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1)), 0) << "nothing moved before the checks passed";
    Type(d, kRankList1 + 1, "2,5,8,11,14,17");
    Click(d, kMoveAll);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirrot tehty");
    Click(d, kDone);
  });
  OpenThreeRoundSemis(owner);
  EXPECT_EQ(Semi("SP_S1"), (std::vector<std::pair<int, int>>{{1, 1}, {2, 6}, {3, 9}, {4, 10}, {5, 13}, {6, 18}}));
  EXPECT_EQ(Semi("SP_S5"), (std::vector<std::pair<int, int>>{{1, 20}, {2, 21}, {3, 24}, {4, 25}, {5, 28}, {6, 29}}));
}

// A slip in the going-on count or the next bib is told and moves nobody, whichever of
// the three moves the operator asks for; a slip in the copies is told and prints nothing.
TEST_F(ThreeRoundSemisTest, ASlipInTheCountOrTheNextBibIsToldAndMovesNothing) {
  const NumberSlip slips[] = {
      {kGoingOn, "-1", kMoveAll, "Jatkajien m\xe4\xe4r\xe4: \"-1\" ei kelpaa, anna luku 1 - 42"},
      {kGoingOn, "999,999", kOneHeat1, "Jatkajien m\xe4\xe4r\xe4: \"999,999\" ei kelpaa, anna luku 1 - 42"},
      {kNextBib, "-5", kMoveAll, "Seuraava l\xe4ht\xf6numero: \"-5\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "70000", kOneHeat1 + 2, "Seuraava l\xe4ht\xf6numero: \"70000\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "x", kSingle1, "Seuraava l\xe4ht\xf6numero: \"x\" ei kelpaa, anna luku 1 - 9999"},
      {kCopies, "-3", kStartLists, "Kopiot: \"-3\" ei kelpaa, anna luku 1 - 99"},
  };
  ScriptDialog("KEIMOLASPRINT", [&](Hwnd d) {
    ChooseBoth(d);
    Type(d, kSchemeCode, "SP");
    Click(d, kCreate);
    if (IsDlgButtonChecked(d, kKeepBibs)) Click(d, kKeepBibs);  // bibs from the next-bib field
    for (const NumberSlip& slip : slips) {
      ListBoxSetSel(Item(d, kQualifiers), true, 0);
      TrySlip(d, slip, [&] {
        for (int h = 0; h < kThreeRoundSemis; ++h) EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1 + h)), 0) << h;
      });
    }
    Click(d, kDone);
  });
  OpenThreeRoundSemis(owner);
  EXPECT_TRUE(Semi("SP_S1").empty());
}

}  // namespace
}  // namespace tikora
