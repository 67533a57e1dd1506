// The hooks through which the feature rooms reach the rooms above them: as the rooms
// installed them each holds the higher room's own function, a list window's edit goes
// through its hook, and Reset() brings back what the rooms installed.
#include "results/list_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "devices/external_devices.h"
#include "devices/net_devices.h"
#include "devices/output_slots.h"
#include "devices/port_settings.h"
#include "devices/raw_reads.h"
#include "disciplines/moose_html.h"
#include "disciplines/moose_lists.h"
#include "disciplines/ranking_points.h"
#include "disciplines/ranking_web_pages.h"
#include "formats/fis_list.h"
#include "network/network_sheet.h"
#include "network/output_ports.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "registration/competitor_sheet.h"
#include "results/placings.h"
#include "results/situation/class_situation.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_templates.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "starts/draw_hooks.h"

namespace tikora::testing {
namespace {

using namespace platform;

// The function a hook holds, when it holds a plain function.
template <typename F, typename Hook>
F Held(const Hook& hook) {
  // target() gives a pointer only when the stored callable has exactly the type F. An empty hook,
  // a lambda or a slightly different signature yields nullptr, and the comparison with the
  // expected function fails.
  const F* held = hook.template target<F>();
  return held ? *held : nullptr;
}

// The hooks are compared as they stand, so a test that replaces one has to put it back, or this
// one fails when run after it.
TEST(UpwardHooks, EachHoldsTheFunctionOfTheRoomThatFillsIt) {
  const ListHooksData& lists = ListHooks();
  EXPECT_EQ(Held<int (*)(Hwnd, int)>(lists.editCompetitor), &EditCompetitor);
  EXPECT_EQ((Held<int (*)(int, int, std::span<uint16_t>, int, int, EstimateControlSet*)>(lists.writeMooseClassRows)),
            &WriteMooseClassRows);
  EXPECT_EQ((Held<int (*)(const int16_t*, std::string_view, int)>(lists.writeTemplateHtml)), &WriteMooseHtml);
  EXPECT_EQ((Held<int (*)(int, Hwnd, int, int)>(lists.writeClubGroupRankingHtml)), &WriteClubGroupRankingHtml);

  const NetDeviceControlData& net = NetDeviceControl();
  EXPECT_EQ(Held<int (*)(int)>(net.startThread), &StartNetDeviceThread);
  EXPECT_EQ(Held<void (*)(int)>(net.stopThread), &StopNetDeviceThread);
  EXPECT_EQ(Held<void (*)(int)>(net.setDefaults), &SetDeviceDefaults);
  EXPECT_EQ(Held<int (*)(Hwnd, int)>(net.editParams), &EditDeviceParams);
  // This hook is checked by its effect instead of its address: a code put into the port settings
  // has to come back through it.
  PortSettings().deviceCode = 150;
  EXPECT_EQ(net.currentDeviceCode(), 150);
  PortSettings().Reset();

  EXPECT_EQ((Held<int (*)(int, std::string_view, int*)>(OutputPorts().write)), &WriteSlotPort);
  EXPECT_EQ((Held<std::string (*)(int, LParam)>(Links().rawReadText)), &RawReadText);
  EXPECT_EQ(Held<const char* (*)()>(Links().rankingSection), &RankingSection);
  EXPECT_EQ((Held<LParam (*)(Hwnd, LParam)>(DrawHooks().fisPointsLookup)), &OpenFisPointsLookup);
}

class ListHooksTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    CompetitorListView().Reset();
    ClassSituation().Reset();
    ListSummary().Reset();  // the situation opens at the class listed last
  }
  // The hooks are reset here as well as in the test, since the replacement lambda refers to the
  // test's local variables and must not outlive them.
  void TearDown() override {
    ListHooks().Reset();
    CompetitorListView().Reset();
    ClassSituation().Reset();
    ResultsTest::TearDown();
  }

  ListCompetition competition;
};

TEST_F(ListHooksTest, TheClassSituationEditsThroughTheHookAndResetBringsBackTheSheet) {
  competition.Build();
  const int korhonen = 2;
  int edited = -1;
  Hwnd owner = 0;
  // Stands in for the competitor sheet: it notes its arguments, and no real sheet opens that would
  // wait for input.
  ListHooks().editCompetitor = [&](Hwnd dialog, int competitor) {
    owner = dialog;
    edited = competitor;
    return 0;
  };
  Hwnd situation = 0;
  // The script has to be in place before OpenClassStandingDialog, because the dialog runs inside
  // that call. Clicking kSituationDone at the end lets the call return, and only then can the
  // results be checked.
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    situation = dialog;
    const Hwnd list = ClassSituation().listView;
    // The messages are pumped before the dialog is closed, so that the double click has been
    // handled while its list still exists.
    ASSERT_TRUE(UserDoubleClickRow(list, FindListViewBib(korhonen, list)));
    PumpMessages();
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kSituationDone)));
  });
  OpenClassStandingDialog(0);
  EXPECT_EQ(edited, korhonen);
  // The hook gets the dialog itself as owner, not the list view that was clicked.
  EXPECT_EQ(owner, situation);

  // Reset() restores the installed function and does not leave the hook empty.
  ListHooks().Reset();
  EXPECT_EQ(Held<int (*)(Hwnd, int)>(ListHooks().editCompetitor), &EditCompetitor);
}

}  // namespace
}  // namespace tikora::testing
