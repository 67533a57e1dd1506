// Relay teams registered in VIESTIT, their leg times saved in JOUKKUETIEDOT, and the
// class's result list printed: against a golden file.
#include <gtest/gtest.h>

#include <vector>

#include "core/class_table.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_teams_dialog.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Sets up one relay class of two legs and leaves the rest to the windows: the test registers the
// teams and types their times through scripted dialogs, so the printed list rests on what those
// dialogs stored.
class RelayResultsGoldenTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    LoadListSettings();
    RelayTeams().Reset();
    RelayTeamData().Reset();
    ClassSelection().Reset();
    testing::ListCompetition::Text(Event().Header().name.data(), Event().Header().name.size(), "Viestikisat");
    relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 2;
    ClassAt(relay).firstNumber = 1;
    // The number of legs must be set by now: the result is one more than the legs, 3 for two.
    ASSERT_EQ(AddRelayLegClasses(relay), 3);
    // The VIESTIT script picks no class, so the one meant for the teams is made current here.
    ClassSelection().currentClass = relay;
    owner = CreateWindowFrom(WindowDescription{});
  }
  void Type(Hwnd d, int id, const std::string& text) { EXPECT_TRUE(UserSetText(GetDlgItem(d, id), text)) << id; }
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  int relay = 0;
  Hwnd owner = 0;
};

TEST_F(RelayResultsGoldenTest, TeamsFromTheDialogsGiveTheResultList) {
  ScriptDialog("VIESTIT", [&](Hwnd d) {
    for (const char* name : {"Vuokatti", "Kaleva"}) {
      Type(d, kTeamClub, std::string(name) + " Ski");
      Type(d, kTeamName, name);
      Click(d, kTeamRegister);
    }
    Click(d, kTeamDone);
  });
  RegistrationCommand(owner, 1088, 0, 0);
  // Two teams, each with its own record and two leg records.
  ASSERT_EQ(Event().CompetitorCount(), 6);
  // Both teams start at ten; leg 1 and leg 2 finish times, team by team.
  const char* finishes[2][2] = {{"10.30.00,00", "11.05.00,00"}, {"10.32.00,00", "11.01.30,00"}};
  // Kaleva is 2 minutes behind after leg 1 but runs leg 2 in 29.30 against 35.00, and wins by
  // 1.01.30 to 1.05.00. A list ordered by the first leg would put Vuokatti first.
  for (int team = 0; team < 2; ++team) {
    ScriptDialog("JOUKKUETIEDOT", [&, team](Hwnd d) {
      ASSERT_TRUE(UserSelectItem(GetDlgItem(d, kDataClassList), team));
      Type(d, kDataLegStart, "10.00.00,00");
      Type(d, kDataLegFinish, finishes[team][0]);
      Click(d, kDataSaveLeg);
      // No leg is chosen between the two saves: saving leg 1 moves the window on to leg 2, and the
      // start is typed for leg 1 alone.
      Type(d, kDataLegFinish, finishes[team][1]);
      Click(d, kDataSaveLeg);
      // The leg times were stored by the save button already, so answering No here does not lose
      // them.
      ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
      Click(d, kDataDone);
    });
    RegistrationCommand(owner, kCmdRelayTeamData, 0, 0);
  }
  ListSettings().resultDetailKind = kDetailRelay;
  // One place more than there are records, so that an end mark remains after the last even if all
  // 6 were collected.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  CollectClassOrder(relay, order, kPlaceByTime, kOrderPlacing);
  const std::string printed = PrintToTextFile([&] {
    PrintRelayClassResults(relay, order, false);
    EndPrintPage(0);
  });
  ExpectGolden("relay_results.golden", printed);
  EXPECT_LT(printed.find("Kaleva"), printed.find("Vuokatti")) << "the faster team first";
}

}  // namespace
}  // namespace tikora
