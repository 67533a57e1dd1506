// Corrections of a chain of times off by one: finish times moved up or down the listed
// rows with the freed time, start times after a starter's slip, times in thousandths,
// the listing refusals and the freed time sent back to the time list.
#include "starts/time_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "services/device_messages.h"
#include "services/capture.h"
#include "services/status_bar.h"
#include "network/event_output.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace correction_ids;

constexpr int32_t T(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class CorrectionsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    CorrectionsState().Reset();
    CurrentSelection().Reset();
    for (int k = 0; k < 3; ++k) rows.push_back(AddCompetitor(1, 11 + k, "Hiihtaja " + std::to_string(k), false));
    for (int i : rows) CompetitorAt(i).startTime = T(9, 0, 0);
    EventOutputMask() = 0x02;
    events.clear();
  }
  void ListBibs(Hwnd d, int first, int last) {
    Type(d, kFirstBib, std::to_string(first));
    Type(d, kLastBib, std::to_string(last));
    Click(d, kByBibs);
  }
  void Select(Hwnd d, int row) {
    ListBoxSetCurSel(Item(d, kList), row);
    SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
  }
  int32_t Finish(int k) { return CompetitorAt(rows[static_cast<size_t>(k)]).finishTime; }
  int32_t Start(int k) { return CompetitorAt(rows[static_cast<size_t>(k)]).startTime; }
  std::vector<int> rows;
};

TEST_F(CorrectionsTest, FinishTimesMoveUpAndTheFreedTimeGoesToTheSelected) {
  for (bool keep : {false, true}) {
    const int32_t times[] = {T(10, 0, 0), T(10, 5, 0), T(10, 9, 0)};
    for (int k = 0; k < 3; ++k) SetFinishTime(rows[static_cast<size_t>(k)], times[k], false);
    TakeAllAsKnown();  // the other workstations hold these finishes
    ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
      EXPECT_EQ(GetWindowText(d), "Aikapuutteet");
      ListBibs(d, 11, 13);
      EXPECT_EQ(ListBoxGetText(Item(d, kList), 0), "10.00.00,00; M;  11; H21; Hiihtaja 0; ");
      EXPECT_FALSE(IsWindowEnabled(Item(d, kToFirst))) << "until a row is selected";
      Select(d, 2);
      if (keep) Click(d, kKeepSelected);
      Click(d, kToFirst);
      EXPECT_EQ(GetDlgItemText(d, kFreedTime), "10.00.00,00");
      EXPECT_EQ(ListBoxGetCurSel(Item(d, kList)), 2) << "redrawn with the selected one selected";
      Click(d, kDone);
    });
    OpenTimeGapsDialog(owner);
    FindChanges();  // as the main window does after the dialog
    EXPECT_EQ(Finish(0), T(10, 5, 0));
    EXPECT_EQ(Finish(1), T(10, 9, 0));
    EXPECT_EQ(Finish(2), keep ? T(10, 9, 0) : T(10, 0, 0));
    EXPECT_EQ(CompetitorAt(rows[0]).totalTime, T(1, 5, 0)) << "recomputed";
  }
  EXPECT_EQ(Count('L'), 5) << "each finish that moved";
}

// A relay team's own record takes its finish from its last leg: the finish list leaves
// it out, and every listed finish stays with some leg or competitor when they move.
TEST_F(CorrectionsTest, FinishesMoveOverRelayLegsButNotIntoTheTeamsRecord) {
  const int relay = CreateClass(0, "V2", 0);
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  std::vector<int> team;
  for (int leg = 0; leg <= 2; ++leg) {
    team.push_back(AddCompetitor(relay, 14, leg ? "Osuus" : "Joukkue", false));
    CompetitorAt(team.back()).teamWord = static_cast<uint16_t>(9 << 3);
    CompetitorAt(team.back()).leg = static_cast<uint8_t>(leg);
    CompetitorAt(team.back()).startTime = T(9, 0, 0);
  }
  const int32_t times[] = {T(10, 0, 0), T(10, 5, 0), T(10, 9, 0), T(10, 20, 0), T(10, 40, 0)};
  const int listed[] = {rows[0], rows[1], rows[2], team[1], team[2]};
  for (int k = 0; k < 5; ++k) SetFinishTime(listed[k], times[k], false);
  CompetitorAt(team[2]).startTime = T(10, 20, 0);
  RecomputeCompetitor(team[0]);
  ASSERT_EQ(CompetitorAt(team[0]).finishTime, T(10, 40, 0));
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 1, 9999);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 5) << "the team's record is not listed";
    for (int row = 0; row < 5; ++row) EXPECT_NE(ListBoxGetItemData(Item(d, kList), row), team[0]);
    Select(d, 4);
    Click(d, kToFirst);
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  std::vector<int32_t> after;
  for (int k = 0; k < 5; ++k) after.push_back(CompetitorAt(listed[k]).finishTime);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, std::vector<int32_t>(std::begin(times), std::end(times))) << "no time lost, none twice";
  EXPECT_EQ(CompetitorAt(team[1]).finishTime, T(10, 40, 0));
  EXPECT_EQ(CompetitorAt(team[2]).finishTime, T(10, 0, 0)) << "the freed time to the selected leg";
  EXPECT_EQ(CompetitorAt(team[0]).finishTime, 0) << "its last leg has no time now: no team finish";
}

TEST_F(CorrectionsTest, AFinishInThousandthsTravelsWithItsPrecision) {
  SetFinishTime(rows[0], T(10, 0, 0) * 10 + 7, true);
  SetFinishTime(rows[1], T(10, 5, 0), false);
  SetFinishTime(rows[2], T(10, 9, 0), false);
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 0);
    Click(d, kToLast);
    EXPECT_EQ(GetDlgItemText(d, kFreedTime), "10.09.00,00");
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  EXPECT_TRUE(CompetitorAt(rows[1]).flags & kFlagThousandths);
  EXPECT_EQ(Finish(1), T(10, 0, 0) * 10 + 7);
  EXPECT_EQ(Finish(2), T(10, 5, 0));
  EXPECT_EQ(Finish(0) % 10, 0) << "the freed time in thousandths units of the record";
  EXPECT_EQ(GetFinishTime(rows[0]), T(10, 9, 0));
}

TEST_F(CorrectionsTest, StarterSlipsMoveStartsAlongTheList) {
  const int32_t starts[] = {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0)};
  for (int k = 0; k < 3; ++k) CompetitorAt(rows[static_cast<size_t>(k)]).startTime = starts[k];
  TakeAllAsKnown();
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "L\xe4ht\xf6" "aikojen siirto");
    Type(d, kFirstTime, "10.00.00");
    Type(d, kLastTime, "10.01.00");
    Click(d, kByTime);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 3);
    Select(d, 0);
    Click(d, kToLast);
    EXPECT_EQ(GetDlgItemText(d, kFreedTime), "10.00.00,00");
    EXPECT_EQ(GetDlgItemText(d, kMessage), "L\xe4ht\xf6" "aikoja on muutettu my\xf6h\xe4isemmiksi numeroilla 11 - 12");
    Click(d, kDone);
  });
  OpenStarterErrorDialog(owner);
  FindChanges();
  EXPECT_EQ(Start(0), T(10, 0, 30));
  EXPECT_EQ(Start(1), T(10, 1, 0));
  EXPECT_EQ(Start(2), T(10, 1, 0));
  EXPECT_EQ(Count('S'), 2);

  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 2);
    Click(d, kToFirst);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "L\xe4ht\xf6" "aikoja on muutettu aikaisemmiksi numeroilla 12 - 13");
    EXPECT_EQ(GetDlgItemText(d, kFreedTime), "10.01.00,00");
    Click(d, kDone);
  });
  OpenStarterErrorDialog(owner);
  EXPECT_EQ(Start(0), T(10, 0, 30)) << "the first row keeps its start";
  EXPECT_EQ(Start(1), T(10, 0, 30));
  EXPECT_EQ(Start(2), T(10, 1, 0));
}

TEST_F(CorrectionsTest, AMoveButtonWithTheFocusTellsWhichWayTheStartsWouldGo) {
  const int32_t starts[] = {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0)};
  for (int k = 0; k < 3; ++k) CompetitorAt(rows[static_cast<size_t>(k)]).startTime = starts[k];
  SetFinishTime(rows[0], T(10, 9, 0), false);
  auto focus = [](Hwnd d, int id) { SendMessage(d, WM_COMMAND, MakeWParam(id, BN_SETFOCUS), GetDlgItem(d, id)); };
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 1);
    focus(d, kToLast);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "L\xe4ht\xf6" "ajat my\xf6h\xe4istyv\xe4t");
    focus(d, kToFirst);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "L\xe4ht\xf6" "ajat aikaistuvat");
    Click(d, kDone);
  });
  OpenStarterErrorDialog(owner);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Start(k), starts[k]) << "the focus alone moves nothing";

  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 1);
    focus(d, kToLast);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "") << "finish times have no such hint";
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  EXPECT_EQ(Finish(0), T(10, 9, 0));
  EXPECT_EQ(Count('S') + Count('L'), 0);
  for (int id : {kToLast, kToFirst}) {
    for (const ControlTemplate& c : FindDialogTemplate("OLVAR_KORJAUS")->controls)
      if (c.id == id) { EXPECT_TRUE(c.style & BS_NOTIFY) << id; }
  }
}

TEST_F(CorrectionsTest, RefusalsRemovalAndTheFreedTimeBackToTheTimeList) {
  SetFinishTime(rows[0], T(10, 0, 0), false);
  SetFinishTime(rows[1], T(10, 5, 0), false);
  SetFinishTime(rows[2], T(10, 9, 0), false);
  CurrentSelection().competitor = rows[1];
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kFirstTime), "10.05.00") << "the main window's competitor";
    ScriptMessageBox("Pienempi numero yl\xf6s", "Numerot v\xe4\xe4rin p\xe4in", IDOK);
    ListBibs(d, 13, 11);
    Type(d, kLastTime, "10.05.00");
    ScriptMessageBox("Pienempi aika yl\xf6s", "Ajat v\xe4\xe4rin p\xe4in", IDOK);
    Click(d, kByTime);  // an equal window is refused here, not in the starter dialog
    ListBibs(d, 11, 13);
    Select(d, 0);
    Click(d, kRemoveRow);
    EXPECT_EQ(ListBoxGetCount(Item(d, kList)), 2);
    Click(d, kReuse);  // nothing freed yet: nothing posted
    Select(d, 0);
    Click(d, kToLast);
    Click(d, kReuse);
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  PumpMessages();
  std::vector<Received> times;
  for (const Received& r : mainLog)
    if (r.message == MsgAddTime) times.push_back(r);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].lParam, T(10, 9, 0));
  EXPECT_EQ(times[0].wParam, TimeMessageWParam(kReturnedTimeSource, false));
}

}  // namespace
}  // namespace tikora
