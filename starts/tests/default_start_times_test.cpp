// Default start times: chaining a run of classes (all or only the free ones), the
// dialog's shown totals and gap, and moving everybody who starts at one moment.
#include "starts/default_start_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"

namespace tikora {
namespace {

using namespace platform;
using namespace default_times_ids;

constexpr int32_t T(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class DefaultTimesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    DefaultTimesState().Reset();
    ListSummary().Reset();
    third = CreateClass(0, "H40", 0);
  }
  // Classes 1..3 with these sizes; class 1 numbered from bib 1 at 10.00.00.
  void Sizes(int a, int b, int c, int interval = 30, int parallel = 1) {
    ClassAt(1).athletes = static_cast<uint16_t>(a);
    ClassAt(2).athletes = static_cast<uint16_t>(b);
    ClassAt(third).athletes = static_cast<uint16_t>(c);
    ClassAt(1).firstNumber = 1;
    ClassAt(1).firstStart = T(10, 0, 0);
    ClassAt(1).interval = static_cast<int16_t>(interval);
    ClassAt(1).parallel = static_cast<int16_t>(parallel);
  }
  struct Planned {
    int firstBib;
    int32_t firstStart;
    int32_t latestStart;
    bool operator==(const Planned&) const = default;
  };
  std::vector<Planned> Plan() {
    std::vector<Planned> p;
    for (int cls = 1; cls <= 3; ++cls) p.push_back({ClassAt(cls).firstNumber, ClassAt(cls).firstStart, ClassAt(cls).latestStart});
    return p;
  }
  int third = 0;
};

TEST_F(DefaultTimesTest, ChainingGivesTheWorkedPlans) {
  Sizes(10, 5, 8);
  ChainClassStarts(0, 2, 1, 3, kChainAll);
  EXPECT_EQ(Plan(), (std::vector<Planned>{{1, T(10, 0, 0), T(10, 5, 30)},
                                          {13, T(10, 6, 0), T(10, 9, 0)},
                                          {20, T(10, 9, 30), T(10, 14, 0)}}));

  // Two side by side every minute: 5 competitors and 2 spare bibs fill slots 0 to 3.
  Sizes(5, 3, 1, 60, 2);
  ChainClassStarts(0, 2, 1, 2, kChainAll);
  EXPECT_EQ(ClassAt(2).firstNumber, 8);
  EXPECT_EQ(ClassAt(2).firstStart, T(10, 3, 0)) << "bib 8 is in slot 3";
  EXPECT_EQ(ClassAt(1).latestStart, T(10, 3, 0)) << "the slot of the last spare bib";

  // Only the free classes: the drawn middle class keeps its plan but takes its room.
  Sizes(10, 5, 8);
  ClassAt(2).flags[0] |= kClassDrawn;
  ClassAt(2).firstNumber = 500;
  ClassAt(2).firstStart = T(12, 0, 0);
  ClassAt(2).latestStart = T(12, 5, 0);
  ChainClassStarts(0, 2, 1, 3, kChainFree);
  EXPECT_EQ(Plan(), (std::vector<Planned>{{1, T(10, 0, 0), T(10, 5, 30)},
                                          {500, T(12, 0, 0), T(12, 5, 0)},
                                          {20, T(10, 9, 30), T(10, 14, 0)}}));

  const std::vector<Planned> before = Plan();
  ChainClassStarts(0, 2, 3, 1, kChainAll);
  EXPECT_EQ(Plan(), before) << "a last class before the first changes nothing";
}

TEST_F(DefaultTimesTest, TheDialogComputesTheRunAndShowsItsTotals) {
  for (int k = 0; k < 10; ++k) AddCompetitor(1, 0, "A" + std::to_string(k), false);
  for (int k = 0; k < 5; ++k) AddCompetitor(2, 0, "B" + std::to_string(k), false);
  for (int k = 0; k < 8; ++k) AddCompetitor(third, 0, "C" + std::to_string(k), false);
  ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kSpareBibs), 2);
    EXPECT_TRUE(IsDlgButtonChecked(d, kAll));
    EXPECT_EQ(GetComboSelection(Item(d, kFirstClass)), 1);
    EXPECT_EQ(GetComboSelection(Item(d, kLastClass)), 3);
    Type(d, kFirstBib, "1");
    Type(d, kFirstStart, "10.00.00,00");
    Type(d, kInterval, "30");
    EXPECT_EQ(GetDlgItemText(d, kGap), "1.30,00") << "three intervals";
    Type(d, kParallel, "1");
    Click(d, kCompute);
    EXPECT_EQ(GetDlgItemInt(d, kLastBib), 27);
    EXPECT_EQ(GetDlgItemText(d, kLastStart), "10.14.00,00");
    EXPECT_EQ(GetDlgItemText(d, kTotal), "14.00,00");
    Type(d, kSpareBibs, "0");
    Click(d, kDone);
  });
  OpenDefaultTimesDialog(owner);
  EXPECT_EQ(ClassAt(2).firstNumber, 13);
  EXPECT_EQ(ClassAt(third).firstStart, T(10, 9, 30));
  EXPECT_EQ(ClassAt(third).interval, 30);
  EXPECT_EQ(Event().Header().latestStart, T(10, 14, 0));
  EXPECT_EQ(Event().Header().firstStart, T(10, 0, 0));
  EXPECT_EQ(ProfileGetString("Oletus", "Varanumerot", "", WorkFilePath("Tikora.ini")), "0");
}

// A first start typed as a time of day without a fraction is that hour, not minutes.
TEST_F(DefaultTimesTest, AFirstStartTypedWithoutAFractionIsATimeOfDay) {
  for (int k = 0; k < 3; ++k) AddCompetitor(1, 0, "A" + std::to_string(k), false);
  ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
    Type(d, kFirstBib, "1");
    Type(d, kFirstStart, "11.00.00");
    Type(d, kInterval, "30");
    Click(d, kCompute);
    Click(d, kDone);
  });
  OpenDefaultTimesDialog(owner);
  EXPECT_EQ(ClassAt(1).firstStart, T(11, 0, 0));
}

// A last class nobody is in yet, never numbered: no last bib -1 and no negative total;
// once computed, the class's plan shows.
TEST_F(DefaultTimesTest, AnEmptyLastClassShowsNoNegativeBibOrTotal) {
  ClassAt(1).flags[0] |= kClassDrawn;
  CompetitorAt(AddCompetitor(1, 5, "Virtanen", false)).startTime = T(1, 10, 0);
  ClassAt(third).firstNumber = 0;
  ClassAt(third).firstStart = T(1, 0, 0);
  ClassAt(third).latestStart = 0;
  ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
    ASSERT_EQ(GetComboSelection(Item(d, kLastClass)), third);
    EXPECT_EQ(GetDlgItemText(d, kLastBib), "");
    EXPECT_EQ(GetDlgItemText(d, kLastStart), "");
    EXPECT_EQ(GetDlgItemText(d, kTotal), "");
    Type(d, kFirstBib, "1");
    Type(d, kFirstStart, "10.00.00,00");
    Type(d, kInterval, "30");
    Type(d, kParallel, "1");
    Click(d, kCompute);
    EXPECT_EQ(GetDlgItemText(d, kLastBib), "") << "still nobody in it";
    EXPECT_NE(GetDlgItemText(d, kLastStart), "");
    const std::string total = GetDlgItemText(d, kTotal);
    EXPECT_FALSE(total.empty());
    EXPECT_EQ(total.find('-'), std::string::npos) << total;
    Click(d, kDone);
  });
  OpenDefaultTimesDialog(owner);
}

TEST_F(DefaultTimesTest, EverybodyAtOneMomentMovesAndIsWorkedOutAgain) {
  const int relay = CreateRelayClass(0, "V1");
  ASSERT_GT(relay, 0);
  ASSERT_GE(AddRelayTeam(relay, 1, "Seura", "Joukkue", 0), 0);
  AddCompetitor(1, 5, "Aho", false);
  AddCompetitor(2, 6, "Berg", false);
  AddCompetitor(2, 7, "Carl", false);
  AddCompetitor(1, 8, "Dahl", false);  // not finished
  // The table keeps its order by class; indexes are taken once all are in.
  const int team = FindCompetitorByClassBib(relay, 1);
  const int a = FindCompetitorByClassBib(1, 5);
  const int b = FindCompetitorByClassBib(2, 6);
  const int later = FindCompetitorByClassBib(2, 7);
  ASSERT_GE(std::min({team, a, b, later}), 0);
  for (int i = 0; i < Event().CompetitorCount(); ++i) CompetitorAt(i).startTime = T(11, 0, 0);
  CompetitorAt(later).startTime = T(11, 0, 30);
  CompetitorAt(a).finishTime = T(11, 30, 0);
  ComputeResult(a);
  // A record in thousandths: its finish follows the start down to hundredths.
  Competitor& fine = CompetitorAt(b);
  fine.flags |= kFlagThousandths;
  fine.startTime = T(11, 0, 0) * 10;
  fine.finishTime = T(11, 40, 0) * 10 + 5;
  // Drawn classes: the recount at opening keeps their competitors' own starts.
  for (int cls : {1, 2}) ClassAt(cls).flags[0] |= kClassDrawn;
  ClassAt(1).firstStart = T(11, 0, 0);
  ClassAt(relay).firstStart = T(11, 0, 0);
  const int relayRecords = Event().CompetitorCount() - 4;
  TakeAllAsKnown();  // what the other workstations hold
  ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
    Type(d, kPresentTime, "11.00.00,00");
    Click(d, kCount);
    EXPECT_EQ(GetDlgItemInt(d, kIndividuals), 3);
    EXPECT_EQ(GetDlgItemInt(d, kTeams), relayRecords);
    Type(d, kNewTime, "11.15.00,00");
    Click(d, kSetNew);
    EXPECT_EQ(GetDlgItemInt(d, kIndividuals), 3);
    Click(d, kDone);
  });
  OpenDefaultTimesDialog(owner);
  FindChanges();  // as the main window does after the command
  EXPECT_EQ(CompetitorAt(a).startTime, T(11, 15, 0));
  EXPECT_EQ(CompetitorAt(a).totalTime, T(0, 15, 0)) << "recomputed";
  EXPECT_EQ(CompetitorAt(a).rank, 1) << "placed";
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    EXPECT_GE(CompetitorAt(i).totalTime, 0) << "no result below zero without a finish, " << i;
  EXPECT_EQ(fine.startTime, T(11, 15, 0));
  EXPECT_FALSE(fine.flags & kFlagThousandths);
  EXPECT_EQ(fine.finishTime, T(11, 40, 0));
  EXPECT_EQ(fine.totalTime, T(0, 25, 0));
  EXPECT_EQ(CompetitorAt(team).startTime, T(11, 15, 0));
  EXPECT_EQ(CompetitorAt(later).startTime, T(11, 0, 30));
  EXPECT_EQ(ClassAt(1).firstStart, T(11, 15, 0));
  EXPECT_EQ(ClassAt(relay).firstStart, T(11, 15, 0));
  EXPECT_TRUE(Event().classChangedBitmap.Test(relay));
  EXPECT_TRUE(Event().changedBitmap.Test(team));
}

// An empty field reads as 0: the move is refused with a box before anything changes,
// so competitors without a start are not moved and nobody loses one.
TEST_F(DefaultTimesTest, SetNewWithAnEmptyOrBadFieldIsRefused) {
  const int waiting = AddCompetitor(1, 1, "Ilman aikaa", false);
  const int started = AddCompetitor(1, 2, "Aamulla", false);
  const struct {
    const char* present;
    const char* moment;
  } cases[] = {{"", "11.15.00,00"}, {"11.00.00,00", ""}, {"  ", "  "}, {"11.00.00,00", "klo 11"}, {"11.00.00,00", "24.00.00,00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.present) + " / " + c.moment);
    ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
      CompetitorAt(started).startTime = T(11, 0, 0);
      const Competitor before[] = {CompetitorAt(waiting), CompetitorAt(started)};
      const int32_t firstStart = ClassAt(1).firstStart;
      Type(d, kPresentTime, c.present);
      Type(d, kNewTime, c.moment);
      ScriptMessageBox("", "&Aseta uusi", IDOK);
      Click(d, kSetNew);
      EXPECT_EQ(CompetitorAt(waiting), before[0]);
      EXPECT_EQ(CompetitorAt(started), before[1]);
      EXPECT_EQ(ClassAt(1).firstStart, firstStart);
      Click(d, kDone);
    });
    OpenDefaultTimesDialog(owner);
  }
}

}  // namespace
}  // namespace tikora
