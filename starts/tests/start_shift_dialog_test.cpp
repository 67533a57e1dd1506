// Shifting the start times of ticked classes: the amount in its signed forms, records
// kept in thousandths, competitors who do not start, and the 'S' records that carry
// the shift to another workstation.
#include "starts/start_shift_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "platform/window/headless.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace shift_ids;

constexpr int32_t kTen = 3600000;

class StartShiftTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassSelection().Reset();
    for (int k = 0; k < 3; ++k) men.push_back(AddCompetitor(1, 11 + k, "Mies " + std::to_string(k), false));
    for (int k = 0; k < 2; ++k) women.push_back(AddCompetitor(2, 21 + k, "Nainen " + std::to_string(k), false));
    for (int i = 0; i < Event().CompetitorCount(); ++i) CompetitorAt(i).startTime = kTen + 3000 * i;
    EventOutputMask() = 0x02;  // an output port: records are seen, no network
    events.clear();
    TakeAllAsKnown();  // the other workstations hold these starts
  }
  void Shift(const std::vector<int>& classes, const std::string& amount, int expectMoved) {
    ScriptDialog("SIIRTO", [&](Hwnd d) {
      for (int cls : classes) Click(d, kClassBoxBase + cls);
      Type(d, kAmount, amount);
      Click(d, kApply);
      EXPECT_EQ(GetDlgItemInt(d, kMoved), expectMoved);
      Click(d, kReturn);
    });
    OpenStartShiftDialog(owner);
    FindChanges();  // as the main window does after the dialog
  }
  std::vector<int> men, women;
};

TEST_F(StartShiftTest, TheAmountMovesTheTickedClassesOnly) {
  struct Case {
    const char* amount;
    int32_t delta;
  };
  const Case cases[] = {{"-0.30", -3000}, {"0.-30", -3000}, {"1.00.00", 360000}, {"+0:15", 1500}, {"+1:00:00", 360000}, {"0", 0}};
  for (const Case& c : cases) {
    std::vector<int32_t> before;
    for (int i = 0; i < Event().CompetitorCount(); ++i) before.push_back(CompetitorAt(i).startTime);
    Shift({1}, c.amount, 3);
    for (int i : men) EXPECT_EQ(CompetitorAt(i).startTime, before[static_cast<size_t>(i)] + c.delta) << c.amount;
    for (int i : women) EXPECT_EQ(CompetitorAt(i).startTime, before[static_cast<size_t>(i)]) << c.amount;
  }
  EXPECT_EQ(Count('S'), 15) << "each start that moved once; an amount of 0 sends nothing";
}

// An amount left empty (or only its sign) is no shift: the operator is told, and no
// start moves or goes out.
TEST_F(StartShiftTest, AnEmptyAmountIsToldAndMovesNothing) {
  std::vector<int32_t> before;
  for (int i = 0; i < Event().CompetitorCount(); ++i) before.push_back(CompetitorAt(i).startTime);
  for (const char* amount : {"", "   ", "+"}) {
    SCOPED_TRACE(amount);
    const size_t shown = ShownMessageBoxes().size();
    ScriptMessageBox("", "L\xe4ht\xf6" "aikojen siirt\xe4minen", IDOK);
    Shift({1, 2}, amount, 0);
    EXPECT_EQ(ShownMessageBoxes().size(), shown + 1) << "the operator is told";
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) EXPECT_EQ(CompetitorAt(i).startTime, before[static_cast<size_t>(i)]);
  EXPECT_EQ(Count('S'), 0);
}

// A start the competitor took from a start row is when he went: the shift leaves it as
// the row shows it (the row and the competitor never disagree) and says how many stayed.
TEST_F(StartShiftTest, AStartTakenFromAStartRowStaysAsItsRowShowsIt) {
  const TimeValue measured = kTen + 4900;  // "11.00.49,00L" of a 10 o'clock plan
  TimeEntry* row = InsertTimeEntry(measured, false);
  ASSERT_TRUE(row);
  row->competitor = static_cast<int16_t>(men[1]);
  row->SetUse(kUseStart);
  row->flags |= kEntryAssigned;
  SetStartTime(men[1], measured, false, false);
  ASSERT_TRUE(GivenTimeHeld(row));
  const int32_t first = CompetitorAt(men[0]).startTime;
  ScriptMessageBox("", "L\xe4ht\xf6" "aikojen siirt\xe4minen", IDOK);
  Shift({1}, "+00:05:00", 2);
  EXPECT_EQ(CompetitorAt(men[1]).startTime, measured);
  EXPECT_EQ(GetTimeEntryHundredths(row), measured);
  EXPECT_TRUE(GivenTimeHeld(row)) << "the row and its competitor agree";
  EXPECT_EQ(CompetitorAt(men[0]).startTime, first + 30000) << "a planned start moves";
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_NE(ShownMessageBoxes().back().text.find("1 mitattua"), std::string::npos);
  Times().Reset();
}

// A mass start's class start goes to its competitors at every class check (each save):
// a shift that left it behind was undone by the next save.
TEST_F(StartShiftTest, AShiftedMassStartSurvivesTheClassCheck) {
  ClassAt(1).interval = 3000;  // an interval start beside the mass start
  ClassAt(2).interval = 0;
  ClassAt(2).firstStart = kTen;
  for (int i : women) CompetitorAt(i).startTime = kTen;
  Shift({1, 2}, "+0:10:00", 5);
  Sarjatarkistus();
  for (int i : women) EXPECT_EQ(CompetitorAt(i).startTime, kTen + 60000);
  EXPECT_EQ(ClassAt(2).firstStart, kTen + 60000);
  for (int i : men) EXPECT_EQ(CompetitorAt(i).startTime, kTen + 3000 * i + 60000);
}

TEST_F(StartShiftTest, ThousandthsMoveByTheSameTimeAndNonStartersAndThoseWithoutAStartStay) {
  Competitor& fine = CompetitorAt(men[0]);
  fine.flags |= kFlagThousandths;
  fine.startTime = kTen * 10 + 5;
  fine.finishTime = kTen * 10 + 600005;
  CompetitorAt(men[1]).flags |= kFlagDidNotStart;
  CompetitorAt(women[0]).flags |= kFlagDoctorsNote;
  const int32_t notStarting = CompetitorAt(men[1]).startTime;
  CompetitorAt(men[2]).startTime = 0;  // a late entry without a start yet
  Shift({1, 2}, "-1.00", 2);
  EXPECT_EQ(fine.startTime, kTen * 10 + 5 - 60000);
  EXPECT_TRUE(fine.flags & kFlagThousandths);
  EXPECT_EQ(fine.finishTime, kTen * 10 + 600005) << "finishes are kept";
  EXPECT_EQ(CompetitorAt(men[1]).startTime, notStarting);
  EXPECT_EQ(CompetitorAt(men[2]).startTime, 0) << "no start to move";
  EXPECT_EQ(CompetitorAt(men[2]).totalTime, 0);
  EXPECT_EQ(ClassAt(1).firstStart, 0) << "a mass start without a first start keeps none";
  EXPECT_EQ(CompetitorAt(women[0]).startTime, kTen + 3000 * women[0]);
  EXPECT_EQ(CompetitorAt(women[1]).startTime, kTen + 3000 * women[1] - 6000);
}

// The 'S' records are all another workstation gets: played on the data as it was before
// the shift, they give it the same starts.
TEST_F(StartShiftTest, TheStartRecordsGiveAnotherWorkstationTheSameStarts) {
  std::vector<int32_t> before;
  for (int i = 0; i < Event().CompetitorCount(); ++i) before.push_back(CompetitorAt(i).startTime);
  Shift({1, 2}, "2.30", 5);
  std::vector<int32_t> after;
  for (int i = 0; i < Event().CompetitorCount(); ++i) after.push_back(CompetitorAt(i).startTime);
  std::vector<std::string> records;
  for (const AnnouncedEvent& e : events)
    if (e.kind == 'S') records.push_back(e.record);
  ASSERT_EQ(records.size(), 5u);

  EventOutputMask() = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) CompetitorAt(i).startTime = before[static_cast<size_t>(i)];
  for (const std::string& record : records) ApplyEventRecord(record);
  for (int i = 0; i < Event().CompetitorCount(); ++i) EXPECT_EQ(CompetitorAt(i).startTime, after[static_cast<size_t>(i)]) << i;
}

// A shift moves the results of those who finished: here, and at the workstation the
// starts reach, whose results and places then equal these.
TEST_F(StartShiftTest, AShiftWorksTheResultsOutHereAndWhereTheStartsArrive) {
  for (int k = 0; k < 3; ++k) {
    CompetitorAt(men[static_cast<size_t>(k)]).finishTime = kTen + 180000 - 1000 * k;
    RecomputeCompetitor(men[static_cast<size_t>(k)]);
  }
  struct Held {
    int32_t start, total;
    int16_t rank;
    bool operator==(const Held&) const = default;
  };
  auto held = [] {
    std::vector<Held> h;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      h.push_back({CompetitorAt(i).startTime, CompetitorAt(i).totalTime, CompetitorAt(i).rank});
    return h;
  };
  const std::vector<Held> before = held();
  ASSERT_GT(before[static_cast<size_t>(men[2])].total, 0);
  TakeAllAsKnown();
  events.clear();
  Shift({1}, "+0:05:00", 3);
  const std::vector<Held> atA = held();
  for (int i : men) {
    const Held& was = before[static_cast<size_t>(i)];
    EXPECT_EQ(atA[static_cast<size_t>(i)].total, was.total - 30000) << i;
    EXPECT_EQ(atA[static_cast<size_t>(i)].rank, was.rank) << i;
  }
  std::vector<std::string> records;
  for (const AnnouncedEvent& e : events) records.push_back(e.record);

  EventOutputMask() = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Held& was = before[static_cast<size_t>(i)];
    CompetitorAt(i).startTime = was.start;
    CompetitorAt(i).totalTime = was.total;
    CompetitorAt(i).rank = was.rank;
  }
  for (const std::string& record : records) ApplyEventRecord(record);
  EXPECT_EQ(held(), atA);
}

TEST_F(StartShiftTest, TheMarkButtonsFollowTheCompleteFlag) {
  ClassAt(2).flags[0] |= kClassComplete;
  ScriptDialog("SIIRTO", [&](Hwnd d) {
    Click(d, kTickUnfinished);
    EXPECT_TRUE(IsDlgButtonChecked(d, kClassBoxBase + 1));
    EXPECT_FALSE(IsDlgButtonChecked(d, kClassBoxBase + 2));
    Click(d, kTickAll);
    EXPECT_TRUE(IsDlgButtonChecked(d, kClassBoxBase + 2));
    Click(d, kUntickComplete);
    EXPECT_TRUE(IsDlgButtonChecked(d, kClassBoxBase + 1));
    EXPECT_FALSE(IsDlgButtonChecked(d, kClassBoxBase + 2));
    Click(d, kUntickAll);
    EXPECT_FALSE(IsDlgButtonChecked(d, kClassBoxBase + 1));
    Click(d, kReturn);
  });
  OpenStartShiftDialog(owner);
}

}  // namespace
}  // namespace tikora
