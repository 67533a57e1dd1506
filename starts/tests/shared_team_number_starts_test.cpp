// Starts and corrected finishes of two relay teams that carry one team number: a common
// start starts each team on its own (its own waiting row, its own cleared finish row
// freed, a team that cannot be collected named by its own bib), and a finish moved onto
// team X's first leg in "Aikapuutteet" starts X's second leg from it and leaves the
// other team of the number alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "services/tests/two_teams_one_number.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "starts/start_dialogs.h"
#include "starts/time_corrections.h"

namespace tikora {
namespace {

using namespace platform;
using namespace two_teams;

constexpr int32_t SharedT(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class SharedTeamNumberStartsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    CorrectionsState().Reset();
    Times().Reset();
  }
  void TearDown() override {
    Times().Reset();
    SheetTest::TearDown();
  }
  // A finish row given to the team's record.
  static TimeEntry* GivenRow(TimeValue time, int competitor) {
    TimeEntry* row = InsertTimeEntry(time, false);
    row->source = 'A';
    row->competitor = static_cast<int16_t>(competitor);
    row->flags |= kEntryInUse | kEntryAssigned;
    row->SetUse(kUseFinish);
    return row;
  }
  static int WaitingRowsOf(int competitor) {
    int n = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      n += row->InUse() && !row->HasTime() && row->competitor == competitor;
    return n;
  }
};

// Both teams' first legs have come in, each given from its own row; the class is then
// started again at 11.00 with "Nollaa maaliintulohetki". With X's legs not in order (two
// second legs, no third) X is not started and named by its own bib; the other starts.
TEST_F(SharedTeamNumberStartsTest, ACommonStartStartsEachTeamOfOneNumberOnItsOwn) {
  const struct {
    const char* what;
    bool timedWhole;
  } cases[] = {{"both whole", true}, {"X a leg short", false}};
  for (const Layout& layout : kLayouts) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(layout.name) + ", " + k.what);
      Event().Reset(60, 12);
      Times().Reset();
      const TwoTeams t = BuildTwoTeams(layout, SharedT(10, 0, 0));
      ASSERT_EQ(SetFinishTimeConfirmed(t.other.record, SharedT(10, 32, 0), false, false), t.other.legs[1]);
      ASSERT_EQ(SetFinishTimeConfirmed(t.timed.record, SharedT(10, 33, 0), false, false), t.timed.legs[1]);
      const TimeEntry* otherRow = GivenRow(SharedT(10, 32, 0), t.other.record);
      const TimeEntry* timedRow = GivenRow(SharedT(10, 33, 0), t.timed.record);
      if (!k.timedWhole) CompetitorAt(t.timed.legs[3]).leg = 2;
      const auto timedBefore = TimesOf(t.timed);

      std::vector<int> all;
      for (int i = 0; i < Event().CompetitorCount(); ++i) all.push_back(i);
      const StartCount n = StartCompetitors(all, TypedStart{SharedT(11, 0, 0), false, true}, true, false, false);

      std::vector<const Team*> started = {&t.other, &t.kuopio};
      if (k.timedWhole) started.push_back(&t.timed);
      for (const Team* team : started) {
        SCOPED_TRACE(std::string(CompetitorAt(team->record).name.data(), 6));
        EXPECT_EQ(GetStartTime(team->record), SharedT(11, 0, 0));
        EXPECT_EQ(GetStartTime(team->legs[1]), SharedT(11, 0, 0));
        EXPECT_EQ(GetFinishTime(team->legs[1]), 0) << "its first leg's finish cleared";
        EXPECT_EQ(WaitingRowsOf(team->legs[1]), 1) << "a row waits for its first leg";
      }
      EXPECT_FALSE(otherRow->Assigned()) << "the other team's cleared finish row is free again";
      if (k.timedWhole) {
        EXPECT_FALSE(timedRow->Assigned()) << "X's cleared finish row is free again";
        EXPECT_TRUE(n.teamsNotStarted.empty());
        EXPECT_EQ(n.starters, 12);
      } else {
        EXPECT_EQ(TimesOf(t.timed), timedBefore) << "X, not collected, is left as it was";
        EXPECT_TRUE(timedRow->Assigned());
        EXPECT_EQ(WaitingRowsOf(t.timed.legs[1]), 0);
        EXPECT_EQ(n.teamsNotStarted, std::vector<int>{CompetitorAt(t.timed.record).bib});
        EXPECT_EQ(n.starters, 8);
      }
    }
  }
}

// H21's Aho came in at 10.31.00 and X's first leg at 10.32.00, and the two finishes were
// given the other way round; the other team's first leg came in at 10.32.00 too. The
// finishes of Aho and X's leg are swapped in "Aikapuutteet" (the other team's row taken
// off the list), either way along it: X's second leg, started at the changeover, starts
// from the finish X's first leg now holds; the other team keeps its times.
TEST_F(SharedTeamNumberStartsTest, AFinishMovedOntoOneTeamsLegStartsItsOwnNextLeg) {
  using namespace correction_ids;
  const struct {
    const char* what;
    int button;
    int selected;  // the row of the two left on the list
  } cases[] = {{"Aho to the end of the list", kToLast, 0}, {"X's leg to the start of the list", kToFirst, 1}};
  for (const Layout& layout : kLayouts) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(layout.name) + ", " + k.what);
      Event().Reset(60, 12);
      ASSERT_EQ(CreateClass(0, "H21", 0), 1);
      const int aho = AddCompetitor(1, 11, "Aho", false);
      CompetitorAt(aho).startTime = SharedT(10, 0, 0);
      SetFinishTime(aho, SharedT(10, 32, 0), false);
      const TwoTeams t = BuildTwoTeams(layout, SharedT(10, 0, 0));
      ASSERT_EQ(SetFinishTimeConfirmed(t.other.record, SharedT(10, 32, 0), false, false), t.other.legs[1]);
      ASSERT_EQ(SetFinishTimeConfirmed(t.timed.record, SharedT(10, 31, 0), false, false), t.timed.legs[1]);
      ASSERT_EQ(GetStartTime(t.timed.legs[2]), SharedT(10, 31, 0));
      const auto other = TimesOf(t.other);

      ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
        Type(d, kFirstTime, "10.31.00");
        Type(d, kLastTime, "10.32.00");
        Click(d, kByTime);
        const Hwnd list = Item(d, kList);
        ASSERT_EQ(ListBoxGetCount(list), 3);
        for (int row = 0; row < ListBoxGetCount(list); ++row)
          if (static_cast<int>(ListBoxGetItemData(list, row)) == t.other.legs[1]) {
            ListBoxSetCurSel(list, row);
            Click(d, kRemoveRow);
          }
        ASSERT_EQ(ListBoxGetCount(list), 2);
        ASSERT_EQ(static_cast<int>(ListBoxGetItemData(list, 1)), t.timed.legs[1]);
        ListBoxSetCurSel(list, k.selected);
        SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
        Click(d, k.button);
        Click(d, kDone);
      });
      OpenTimeGapsDialog(owner);
      EXPECT_EQ(GetFinishTime(aho), SharedT(10, 31, 0));
      EXPECT_EQ(GetFinishTime(t.timed.legs[1]), SharedT(10, 32, 0));
      EXPECT_EQ(GetStartTime(t.timed.legs[2]), SharedT(10, 32, 0)) << "X's next leg starts at its changeover";
      EXPECT_EQ(CompetitorAt(t.timed.legs[1]).totalTime, SharedT(0, 32, 0));
      EXPECT_EQ(TimesOf(t.other), other) << "the other team of the number is left as it was";
    }
  }
}

// A next leg started apart from the chain (a mass start of the last legs) keeps its own
// start when the finish before it is corrected.
TEST_F(SharedTeamNumberStartsTest, ANextLegStartedApartKeepsItsStartWhenTheFinishBeforeItMoves) {
  using namespace correction_ids;
  const int aho = AddCompetitor(1, 11, "Aho", false);
  CompetitorAt(aho).startTime = SharedT(10, 0, 0);
  SetFinishTime(aho, SharedT(10, 32, 0), false);
  const TwoTeams t = BuildTwoTeams(kLayouts[0], SharedT(10, 0, 0));
  ASSERT_EQ(SetFinishTimeConfirmed(t.timed.record, SharedT(10, 31, 0), false, false), t.timed.legs[1]);
  CompetitorAt(t.timed.legs[2]).flags |= kFlagMassStarted;
  ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
    Type(d, kFirstTime, "10.31.00");
    Type(d, kLastTime, "10.32.00");
    Click(d, kByTime);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 2);
    ListBoxSetCurSel(Item(d, kList), 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
    Click(d, kToLast);
    Click(d, kDone);
  });
  OpenTimeGapsDialog(owner);
  EXPECT_EQ(GetFinishTime(t.timed.legs[1]), SharedT(10, 32, 0));
  EXPECT_EQ(GetStartTime(t.timed.legs[2]), SharedT(10, 31, 0));
}

}  // namespace
}  // namespace tikora
