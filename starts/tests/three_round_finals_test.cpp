// Three-round sprint finals: finals A..E made under the scheme code, every semi-final
// moved by its letter list (the default lists fill each final with six), a seventh
// finisher without a letter counted as an error, letters other than A..E passed over,
// and an unfinished semi-final refused.
#include "starts/three_round_finals_dialog.h"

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
using namespace three_final_ids;

constexpr int32_t kNoon = 4320000;

// Builds five finished semi-finals, SP_S1 to SP_S5, for the dialog to move from. The first holds
// seven runners and the others six, so a list of six letters leaves exactly one runner without a
// final.
class ThreeRoundFinalsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(150, 24);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    std::string name;
    for (int k = 1; k <= 5; ++k) {
      const int semi = CreateHeatClass("SP_S" + std::to_string(k), &name, 1, kStageSemis, kDefaultStageLetters, true, k, false);
      const int runners = k == 1 ? 7 : 6;
      for (int j = 1; j <= runners; ++j) {
        const int i = AddCompetitor(semi, 10 * k + j, "S" + std::to_string(k) + "-" + std::to_string(j), false);
        Competitor& c = CompetitorAt(i);
        c.startTime = kNoon;
        // Times rise with the place, 20100 for the first and 20200 for the second, so ranking by
        // time gives the same rank as the one stored here.
        c.totalTime = 20000 + 100 * j;
        c.finishTime = kNoon + c.totalTime;
        c.rank = static_cast<int16_t>(j);
      }
      ClassAt(semi).flags[0] |= kClassComplete;
    }
    Sarjatarkistus();
    // The flag is set once more after the class check, so that each semi-final stands as complete
    // when the dialog opens, whatever the check did to it.
    for (int k = 1; k <= 5; ++k) ClassAt(FindClassByCode("SP_S" + std::to_string(k))).flags[0] |= kClassComplete;
  }
  // Names are sorted, so the expected lists hold whatever order the competitors have in the table.
  std::vector<std::string> Final(char letter) {
    std::vector<std::string> out;
    const int cls = FindClassByCode(std::string("SP_F") + letter);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) out.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ThreeRoundFinalsTest, TheLetterListsFillTheFinals) {
  // Letters become indexes of finals: both small a's are passed over and B gives 1.
  EXPECT_EQ(DestinationLetters("a, a, B", 6), std::vector<int>{1}) << "only A..E count";
  ScriptDialog("KEIMOLAFINAALI", [&](Hwnd d) {
    Type(d, kSchemeCode, "SP");
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1 + 4), "SP_S5");
    Click(d, kCreate);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Finaalit on perustettu.");
    EXPECT_EQ(GetDlgItemText(d, kFinalCode1 + 4), "SP_FE");
    Click(d, kMoveSemi1);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirroissa havaittiin 1 virhett\xe4") << "the seventh has no letter";
    // The status tells of the latest move only: the error of semi-final 1 is gone once the
    // semi-finals of six have moved.
    for (int k = 1; k < 5; ++k) Click(d, kMoveSemi1 + k);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirrot OK");
    Click(d, kDone);
  });
  OpenThreeRoundFinals(owner);
  // Semi-finals 1 to 3 send two runners each to A and C, by places 1-2 and 5-6, while 4 and 5 send
  // their first three each to D.
  EXPECT_EQ(Final('A'), (std::vector<std::string>{"S1-1", "S1-2", "S2-1", "S2-2", "S3-1", "S3-2"}));
  EXPECT_EQ(Final('C'), (std::vector<std::string>{"S1-5", "S1-6", "S2-5", "S2-6", "S3-5", "S3-6"}));
  EXPECT_EQ(Final('D'), (std::vector<std::string>{"S4-1", "S4-2", "S4-3", "S5-1", "S5-2", "S5-3"}));
  EXPECT_EQ(Final('E').size(), 6u);

  // With semi-final 2 no longer complete, its move raises a message box, which has to be scripted
  // before the click because it is answered while the click runs.
  ClassAt(FindClassByCode("SP_S2")).flags[0] &= static_cast<uint8_t>(~kClassComplete);
  ScriptDialog("KEIMOLAFINAALI", [&](Hwnd d) {
    Type(d, kSchemeCode, "SP");
    ScriptMessageBox("Nyt taitaa olla vahinkoklikkaus", "T\xe4m\xe4 er\xe4 ei ole valmis", IDOK);
    Click(d, kMoveSemi1 + 1);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Saata er\xe4 ensin valmiiksi.");
    Click(d, kDone);
  });
  OpenThreeRoundFinals(owner);
}

}  // namespace
}  // namespace tikora
