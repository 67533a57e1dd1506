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
#include "services/tests/two_teams_one_number.h"

namespace tikora {
namespace {

using namespace platform;
using namespace correction_ids;

// Clock time in hundredths of a second: T(10, 0, 0) is 3600000. Multiplied by ten it gives
// thousandths, 36000000, which still fits an int32_t.
constexpr int32_t T(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

// Gives each test three competitors of class 1, bibs 11, 12 and 13, all started at 9.00.00, so a
// finish of 10.05.00 means a total of 1.05.00. Both dialogs keep state outside themselves, which
// is why SetUp resets CorrectionsState and CurrentSelection before any test opens one.
class CorrectionsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    CorrectionsState().Reset();
    CurrentSelection().Reset();
    for (int k = 0; k < 3; ++k) rows.push_back(AddCompetitor(1, 11 + k, "Hiihtaja " + std::to_string(k), false));
    for (int i : rows) CompetitorAt(i).startTime = T(9, 0, 0);
    EventOutputMask() = 0x02;
    // Cleared after the competitors are added, so that Count sees only what the test itself
    // causes.
    events.clear();
  }
  // Fills both bounds before the button is clicked, since the listing reads the two together. The
  // bounds are passed on as given, so a test can also try them the wrong way round.
  void ListBibs(Hwnd d, int first, int last) {
    Type(d, kFirstBib, std::to_string(first));
    Type(d, kLastBib, std::to_string(last));
    Click(d, kByBibs);
  }
  // Setting the selection from code sends no LBN_SELCHANGE, as in Win32, so the notification is
  // sent by hand. Without it the dialog would not learn of the selection and the move buttons
  // would stay disabled.
  void Select(Hwnd d, int row) {
    ListBoxSetCurSel(Item(d, kList), row);
    SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
  }
  // The raw field, in the record's own unit: hundredths, or thousandths when kFlagThousandths is
  // set. GetFinishTime is the one to use when the unit must not matter.
  int32_t Finish(int k) { return CompetitorAt(rows[static_cast<size_t>(k)]).finishTime; }
  int32_t Start(int k) { return CompetitorAt(rows[static_cast<size_t>(k)]).startTime; }
  // Record indexes in bib order: rows[k] is the competitor with bib 11 + k.
  std::vector<int> rows;
};

TEST_F(CorrectionsTest, FinishTimesMoveUpAndTheFreedTimeGoesToTheSelected) {
  // With keep false the selected row takes the freed time; with keep true it stays as it was. The
  // second round sets all three finishes anew, so it does not depend on what the first one left.
  for (bool keep : {false, true}) {
    const int32_t times[] = {T(10, 0, 0), T(10, 5, 0), T(10, 9, 0)};
    for (int k = 0; k < 3; ++k) SetFinishTime(rows[static_cast<size_t>(k)], times[k], false);
    TakeAllAsKnown();  // the other workstations hold these finishes
    // The script has to be registered before the dialog is opened: OpenTimeGapsDialog below runs
    // it and returns only once kDone has closed the dialog.
    ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
      EXPECT_EQ(GetWindowText(d), "Aikapuutteet");
      ListBibs(d, 11, 13);
      EXPECT_EQ(ListBoxGetText(Item(d, kList), 0), "10.00.00,00; M;  11; H21; Hiihtaja 0; ");
      EXPECT_FALSE(IsWindowEnabled(Item(d, kToFirst))) << "until a row is selected";
      Select(d, 2);
      if (keep) Click(d, kKeepSelected);
      // Row 2 is selected and the times move towards it: row 0 takes 10.05, row 1 takes 10.09, and
      // the 10.00 of row 0 is left over as the freed time.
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
  // Three finishes move in the first round, two in the second, where the selected row keeps its
  // 10.09.
  EXPECT_EQ(Count('L'), 5) << "each finish that moved";
}

// A relay team's own record takes its finish from its last leg: the finish list leaves
// it out, and every listed finish stays with some leg or competitor when they move.
TEST_F(CorrectionsTest, FinishesMoveOverRelayLegsButNotIntoTheTeamsRecord) {
  const int relay = CreateClass(0, "V2", 0);
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  std::vector<int> team;
  // Leg 0 is the team's own record and legs 1 and 2 its runners. The three share the bib and the
  // teamWord, so only the leg number tells them apart.
  for (int leg = 0; leg <= 2; ++leg) {
    team.push_back(AddCompetitor(relay, 14, leg ? "Osuus" : "Joukkue", false));
    CompetitorAt(team.back()).teamWord = static_cast<uint16_t>(9 << 3);
    CompetitorAt(team.back()).leg = static_cast<uint8_t>(leg);
    CompetitorAt(team.back()).startTime = T(9, 0, 0);
  }
  const int32_t times[] = {T(10, 0, 0), T(10, 5, 0), T(10, 9, 0), T(10, 20, 0), T(10, 40, 0)};
  const int listed[] = {rows[0], rows[1], rows[2], team[1], team[2]};
  for (int k = 0; k < 5; ++k) SetFinishTime(listed[k], times[k], false);
  // The second leg starts at the first leg's finish, 10.20. The team's record must be recomputed
  // after this to get its 10.40 from the last leg.
  CompetitorAt(team[2]).startTime = T(10, 20, 0);
  RecomputeCompetitor(team[0]);
  ASSERT_EQ(CompetitorAt(team[0]).finishTime, T(10, 40, 0));
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 1, 9999);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 5) << "the team's record is not listed";
    for (int row = 0; row < 5; ++row) EXPECT_NE(ListBoxGetItemData(Item(d, kList), row), team[0]);
    // Row 4 is the second leg with the latest finish, 10.40. The times 10.05, 10.09, 10.20 and
    // 10.40 each go one row up, and 10.00 comes to the selected leg. That is before its start at
    // 10.20, so the leg has no valid time.
    Select(d, 4);
    Click(d, kToFirst);
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  std::vector<int32_t> after;
  for (int k = 0; k < 5; ++k) after.push_back(CompetitorAt(listed[k]).finishTime);
  // Sorted, because the moves change who holds which time but not the set of times: a lost or
  // doubled finish would show up as a difference from the ascending list above.
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, std::vector<int32_t>(std::begin(times), std::end(times))) << "no time lost, none twice";
  EXPECT_EQ(CompetitorAt(team[1]).finishTime, T(10, 40, 0));
  EXPECT_EQ(CompetitorAt(team[2]).finishTime, T(10, 0, 0)) << "the freed time to the selected leg";
  EXPECT_EQ(CompetitorAt(team[0]).finishTime, 0) << "its last leg has no time now: no team finish";
}

TEST_F(CorrectionsTest, AFinishInThousandthsTravelsWithItsPrecision) {
  // 10.00.00,007 as 36000007 thousandths. The other two finishes are in hundredths, so the list
  // mixes units and a move has to carry the flag along with the number.
  SetFinishTime(rows[0], T(10, 0, 0) * 10 + 7, true);
  SetFinishTime(rows[1], T(10, 5, 0), false);
  SetFinishTime(rows[2], T(10, 9, 0), false);
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 0);
    // Moving towards the last row, row 1 takes row 0's time and row 2 takes row 1's. The 10.09 of
    // row 2 is freed and goes to the selected row 0.
    Click(d, kToLast);
    EXPECT_EQ(GetDlgItemText(d, kFreedTime), "10.09.00,00");
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  EXPECT_TRUE(CompetitorAt(rows[1]).flags & kFlagThousandths);
  EXPECT_EQ(Finish(1), T(10, 0, 0) * 10 + 7);
  EXPECT_EQ(Finish(2), T(10, 5, 0));
  EXPECT_EQ(Finish(0) % 10, 0) << "the freed time in thousandths units of the record";
  // GetFinishTime answers in hundredths whatever the record's unit, so this checks the clock time
  // itself.
  EXPECT_EQ(GetFinishTime(rows[0]), T(10, 9, 0));
}

TEST_F(CorrectionsTest, StarterSlipsMoveStartsAlongTheList) {
  const int32_t starts[] = {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0)};
  for (int k = 0; k < 3; ++k) CompetitorAt(rows[static_cast<size_t>(k)]).startTime = starts[k];
  TakeAllAsKnown();
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, the "a" of "aikojen" would become part of \xf6.
    EXPECT_EQ(GetWindowText(d), "L\xe4ht\xf6" "aikojen siirto");
    Type(d, kFirstTime, "10.00.00");
    Type(d, kLastTime, "10.01.00");
    Click(d, kByTime);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 3);
    Select(d, 0);
    // Starts go the other way from finishes: each row from the selected one on takes the start of
    // the row after it. Bib 11 gets 10.00.30 and bib 12 gets 10.01.00, while the last row has no
    // follower and keeps its own. The selected row's old start, 10.00.00, is the freed time.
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
  // Only two starts changed, as the last row kept its own.
  EXPECT_EQ(Count('S'), 2);

  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    ListBibs(d, 11, 13);
    Select(d, 2);
    // The opposite slip, on the starts left by the first dialog (10.00.30, 10.01.00, 10.01.00):
    // each row up to the selected one takes the start of the row before it. Bib 13 takes bib 12's
    // equal 10.01.00, so its value stands, and bib 12 falls back to 10.00.30.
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

// A relay team in the starter's chain: the team starts once, its own record and its
// first leg on one start, whichever of the two is listed (both in range: one row, the
// team's record), and its second leg, started at the changeover, is no start of the
// starter's: not listed, not moved. Team X (bib 5, legs 105, 205, 305) shares team number
// 10 with team Y (bib 150, made first, so the number alone finds Y's records); Y, off the
// list, keeps its times. Starts: A 11 10.00.00, B 12 10.00.30, C 13 10.01.00, X 10.01.30,
// D 14 10.02.00 (table order A, B, C, Y, X, D).
TEST_F(CorrectionsTest, ARelayTeamMovesAlongTheStarterChainAsOneStart) {
  // Indexes both who and expected, so the order in which who is filled below must stay A, B, C, X,
  // D.
  enum Who { kA, kB, kC, kX, kD };
  const struct {
    const char* what;
    int firstBib, lastBib;  // 0: listed by the time window 10.00.00 - 10.30.00
    int rows;
    int selected, button;
    // Worked for the second case: bibs 5 to 12 list A 10.00.00, B 10.00.30 and X 10.01.30. With X
    // selected and moved towards the first row, X takes 10.00.30, B takes 10.00.00 and A keeps its
    // start. C and D are outside the range and stay as they were.
    int32_t expected[5];  // A, B, C, X (its record and first leg), D
  } cases[] = {
      {"an individual selected, the team moved along the chain", 0, 0, 5, 0, kToLast,
       {T(10, 0, 30), T(10, 1, 0), T(10, 1, 30), T(10, 2, 0), T(10, 2, 0)}},
      {"the team chosen by its record", 5, 12, 3, 2, kToFirst,
       {T(10, 0, 0), T(10, 0, 0), T(10, 1, 0), T(10, 0, 30), T(10, 2, 0)}},
      {"the team chosen by its first leg", 13, 105, 3, 1, kToLast,
       {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0), T(10, 2, 0), T(10, 2, 0)}},
      {"the team's record and first leg both in range", 5, 105, 5, 2, kToLast,
       {T(10, 0, 0), T(10, 0, 30), T(10, 1, 30), T(10, 2, 0), T(10, 2, 0)}},
      {"the team earlier by its first leg", 13, 105, 3, 1, kToFirst,
       {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0), T(10, 1, 0), T(10, 2, 0)}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from an empty event, because the one before it has moved the starts. The
    // fixture's rows are of no use after this, hence the separate who.
    Event().Reset(60, 12);
    CorrectionsState().Reset();
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    std::vector<int> who;
    for (int bib : {11, 12, 13}) who.push_back(AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false));
    const int relay = CreateClass(0, "VIESTI", 0);
    ASSERT_GT(relay, 0);
    ClassAt(relay).legs = 3;
    const two_teams::Team y = two_teams::AddTeamOfThree(relay, "Y", 150, 10, T(9, 30, 0));
    const two_teams::Team x = two_teams::AddTeamOfThree(relay, "X", 5, 10, T(10, 1, 30));
    who.push_back(x.record);
    who.push_back(AddCompetitor(1, 14, "Hiihtaja 14", false));
    const int32_t starts[] = {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0), T(10, 1, 30), T(10, 2, 0)};
    // X is left out here: AddTeamOfThree was already given its start, 10.01.30.
    for (int w : {kA, kB, kC, kD}) CompetitorAt(who[static_cast<size_t>(w)]).startTime = starts[w];
    // X's legs have come in: the second leg started at the first's finish, the third at
    // the second's.
    SetFinishTime(x.legs[1], T(10, 30, 0), false);
    CompetitorAt(x.legs[2]).startTime = T(10, 30, 0);
    SetFinishTime(x.legs[2], T(11, 0, 0), false);
    CompetitorAt(x.legs[3]).startTime = T(11, 0, 0);
    SetFinishTime(x.legs[3], T(11, 30, 0), false);
    RecomputeCompetitor(x.record);
    // 11.30.00 less the team's start 10.01.30, before anything is moved.
    ASSERT_EQ(CompetitorAt(x.record).totalTime, T(1, 28, 30));
    const auto yBefore = two_teams::TimesOf(y);

    ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
      if (k.firstBib == 0) {
        Type(d, kFirstTime, "10.00.00");
        // The second leg starts exactly at 10.30.00, and the window takes in its end time, as the
        // previous test shows with 10.01.00. The leg's absence from the list is therefore not due
        // to the range.
        Type(d, kLastTime, "10.30.00");
        Click(d, kByTime);
      } else {
        ListBibs(d, k.firstBib, k.lastBib);
      }
      const Hwnd list = Item(d, kList);
      ASSERT_EQ(ListBoxGetCount(list), k.rows);
      for (int row = 0; row < ListBoxGetCount(list); ++row) {
        const int listed = static_cast<int>(ListBoxGetItemData(list, row));
        EXPECT_NE(listed, x.legs[2]) << "started at the changeover";
        // Only the range from bib 13 leaves out the team's record, bib 5. There the first leg
        // stands for the team; elsewhere the record does.
        EXPECT_NE(listed, k.firstBib == 13 ? x.record : x.legs[1]) << "the team once";
      }
      Select(d, k.selected);
      Click(d, k.button);
      Click(d, kDone);
    });
    OpenStarterErrorDialog(owner);
    for (int w : {kA, kB, kC, kX, kD})
      EXPECT_EQ(GetStartTime(who[static_cast<size_t>(w)]), k.expected[w]) << "row " << w;
    EXPECT_EQ(GetStartTime(x.legs[1]), k.expected[kX]) << "the first leg starts with its team";
    EXPECT_EQ(GetStartTime(x.legs[2]), T(10, 30, 0)) << "the changeover stands";
    // Both totals must follow the moved start. In the first case X starts at 10.02.00, giving the
    // leg 28.00 and the team 1.28.00.
    EXPECT_EQ(CompetitorAt(x.legs[1]).totalTime, T(10, 30, 0) - k.expected[kX]);
    EXPECT_EQ(CompetitorAt(x.record).totalTime, T(11, 30, 0) - k.expected[kX]) << "the team's result from the same start";
    EXPECT_EQ(two_teams::TimesOf(y), yBefore) << "the other team of the number is left alone";
  }
}

TEST_F(CorrectionsTest, AMoveButtonWithTheFocusTellsWhichWayTheStartsWouldGo) {
  const int32_t starts[] = {T(10, 0, 0), T(10, 0, 30), T(10, 1, 0)};
  for (int k = 0; k < 3; ++k) CompetitorAt(rows[static_cast<size_t>(k)]).startTime = starts[k];
  SetFinishTime(rows[0], T(10, 9, 0), false);
  // Sends the notification a button gives its dialog on getting the focus, without clicking it.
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
    // A button sends BN_SETFOCUS only if it has the BS_NOTIFY style. The test sends the message
    // itself, so it would pass without the style; the template has to be checked separately.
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
    // The expected box is scripted before the action that opens it. Bibs 13 to 11 are the wrong
    // way round.
    ScriptMessageBox("Pienempi numero yl\xf6s", "Numerot v\xe4\xe4rin p\xe4in", IDOK);
    ListBibs(d, 13, 11);
    Type(d, kLastTime, "10.05.00");
    ScriptMessageBox("Pienempi aika yl\xf6s", "Ajat v\xe4\xe4rin p\xe4in", IDOK);
    Click(d, kByTime);  // an equal window is refused here, not in the starter dialog
    ListBibs(d, 11, 13);
    Select(d, 0);
    // Takes bib 11 off the list, which leaves bib 12 at 10.05 and bib 13 at 10.09.
    Click(d, kRemoveRow);
    EXPECT_EQ(ListBoxGetCount(Item(d, kList)), 2);
    Click(d, kReuse);  // nothing freed yet: nothing posted
    Select(d, 0);
    // Bib 13 takes 10.05 and its old 10.09 is freed; this is the time the next click sends.
    Click(d, kToLast);
    Click(d, kReuse);
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  // The freed time is posted, not sent, so it reaches the main window's log only when the queue is
  // pumped.
  PumpMessages();
  std::vector<Received> times;
  for (const Received& r : mainLog)
    if (r.message == MsgAddTime) times.push_back(r);
  // One message for two clicks on kReuse: the first came before any move and had nothing to send.
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].lParam, T(10, 9, 0));
  EXPECT_EQ(times[0].wParam, TimeMessageWParam(kReturnedTimeSource, false));
}

}  // namespace
}  // namespace tikora
