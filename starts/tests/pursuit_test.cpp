// The pursuit dialog on the worked cases: gaps to the winner with the limit and the late
// offset, whole seconds, lanes in turn, competitors without a result, the even-interval
// start both ways with left-out and kept bibs, the proposed first start, moving a start
// order, copying a class and setting apart those without a result.
#include "starts/pursuit_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "starts/draw_dialog.h"
#include "starts/pursuit.h"
#include "starts/start_parameter_edits.h"

namespace tikora {
namespace {

using namespace platform;
using namespace pursuit_ids;

// Checks the pursuit dialog by giving class 1 known results, playing a script of clicks and
// reading the competitor and class records afterwards. Times of day, results and gaps share one
// unit, hundredths of a second, so T(0, 30, 0) is 180000 and a gap adds straight onto a first
// start. A test fills the class with Results, works inside Run and then finds its skiers again
// with Bibbed. The settings, print state and event are shared by the whole program, so the fixture
// resets them before each test.
constexpr int32_t T(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class PursuitTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    PursuitState().Reset();
    DrawSettings().Reset();
    ListSettings().Reset();
    ListSummary().Reset();
    PrintState().Reset();
  }
  // Closes a print file that a test left open when it ended early; the null keeps a later test
  // from using a closed stream.
  void TearDown() override {
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }
  // Class 1 with these results (0: none); bibs 1.. in table order.
  void Results(const std::vector<int32_t>& results) {
    // The original bib goes into the name as well, since the name is what still identifies the
    // skier once the dialog has given new bibs.
    for (size_t k = 0; k < results.size(); ++k) {
      const int i = AddCompetitor(1, static_cast<int>(k) + 1, "Hiihtaja " + std::to_string(k + 1), false);
      CompetitorAt(i).totalTime = results[k];
    }
    Sarjatarkistus();
  }
  // Finds a skier of class 1 by the number in the name, not by the present bib: after a pursuit
  // "Hiihtaja 3" may carry bib 101. A copy in another class is passed over. When nobody matches,
  // the test is marked failed and record 0 is returned only because a reference must refer to
  // something.
  const Competitor& Bibbed(int originalBib) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == 1 &&
          TrimmedField(CompetitorAt(i).name.data(), 32) == "Hiihtaja " + std::to_string(originalBib))
        return CompetitorAt(i);
    ADD_FAILURE() << originalBib;
    return CompetitorAt(0);
  }
  // The steps must leave the dialog open, since kDone is clicked after them to end it.
  void Run(const std::function<void(Hwnd)>& steps) {
    ScriptDialog("TAKAAAJO", [&](Hwnd d) {
      steps(d);
      Click(d, kDone);
    });
    OpenPursuitDialog(owner);
  }
};

TEST_F(PursuitTest, StartsFollowTheGapToTheWinner) {
  // The winner is the third skier with 30.00. The first is 30 seconds behind and starts at
  // 11.00.30. The second is 11 minutes behind, past the limit of 10.00, and so gets the late
  // offset of 15.00 instead of the gap: 11.15.00.
  Results({T(0, 30, 30), T(0, 41, 0), T(0, 30, 0)});
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kGapLimit), "10.00");
    EXPECT_EQ(GetDlgItemText(d, kLateOffset), "15.00");
    EXPECT_EQ(GetDlgItemText(d, kDuration), "15.00") << "an 11-minute span is beyond the limit";
    Type(d, kFirstStart, "11.00.00");
    Type(d, kFirstBib, "101");
    Type(d, kLanes, "2");
    Click(d, kPursuit);
    EXPECT_EQ(ListBoxGetText(Item(d, kRightList), 0), "1 101 ; Hiihtaja 3; ; 11.00.00");
    EXPECT_EQ(ListBoxGetText(Item(d, kRightList), 2), "1 103 ; Hiihtaja 2; ; 11.15.00");
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn));
  });
  const struct {
    int who, bib;
    int32_t start, penalty;
    // The track is stored from zero while the list shows it from one: the winner has lane 0 here
    // and "1 101" in the list. With two lanes the order of start gives 0, 1, 0.
    int lane;
  } expected[] = {{3, 101, T(11, 0, 0), T(0, 30, 0), 0}, {1, 102, T(11, 0, 30), T(0, 30, 30), 1},
                  {2, 103, T(11, 15, 0), T(0, 41, 0), 0}};
  for (const auto& e : expected) {
    const Competitor& c = Bibbed(e.who);
    EXPECT_EQ(c.bib, e.bib) << e.who;
    EXPECT_EQ(c.startTime, e.start) << e.who;
    EXPECT_EQ(c.penalty, e.penalty) << e.who;
    EXPECT_EQ(StartTrack(c), e.lane) << e.who;
    // The pursuit moves the result into the penalty field and empties the total, leaving it free
    // for the new race.
    EXPECT_EQ(c.totalTime, 0);
  }
  EXPECT_EQ(ClassAt(1).latestStart, T(11, 15, 0));
}

TEST_F(PursuitTest, WholeSecondsLanesAndCompetitorsWithoutAResult) {
  // The results are 30.00,40 and 30.01,90. Cut to whole seconds before they are subtracted, they
  // leave a gap of 1 second; cutting the difference of 1.50 would hide an error in the kept
  // results, so the penalties are checked too.
  Results({T(0, 30, 0, 40), T(0, 30, 1, 90), 0});
  CompetitorAt(0).flags |= kFlagThousandths;
  Run([&](Hwnd d) {
    EXPECT_TRUE(IsDlgButtonChecked(d, kIncomplete));
    EXPECT_EQ(GetDlgItemText(d, kStatus), "1 kilpailijaa ilman tulosta");
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 1);
    Type(d, kFirstStart, "11.00");  // a time of day without seconds: eleven o'clock
    Type(d, kLanes, "40");
    Click(d, kPursuit);
  });
  EXPECT_EQ(ListSettings().startLanes, 16) << "at most 16 gates";
  EXPECT_EQ(Bibbed(1).startTime, T(11, 0, 0));
  EXPECT_EQ(Bibbed(1).penalty, T(0, 30, 0)) << "the kept result is cut too";
  EXPECT_FALSE(Bibbed(1).flags & kFlagThousandths);
  EXPECT_EQ(Bibbed(2).startTime, T(11, 0, 1)) << "30.01 - 30.00 after cutting";
  EXPECT_EQ(Bibbed(2).penalty, T(0, 30, 1));
  const Competitor& none = Bibbed(3);
  EXPECT_EQ(none.flags & (kFlagDidNotFinish | kFlagOutOfResults), kFlagDidNotFinish | kFlagOutOfResults);
  EXPECT_EQ(none.startTime, T(11, 15, 0)) << "the late offset after the first start";
  EXPECT_EQ(StartTrack(none), 2);
}

TEST_F(PursuitTest, AnEvenIntervalStartPutsThoseWithoutAResultAtTheRightEnd) {
  ProfileWriteString("Arvonta", "Puuttuvat", "2", WorkFilePath("Tikora.ini"));
  for (bool bestFirst : {true, false}) {
    // Each round needs a new event, because the round before has already changed bibs, starts and
    // results. The left-out bib is in the ini file and stays in force throughout.
    Event().Reset(60, 12);
    CreateClass(0, "H21", 0);
    Results({T(0, 30, 0), T(0, 32, 0), 0});
    ClassAt(1).parallel = 1;
    Run([&](Hwnd d) {
      Type(d, kFirstStart, "11.00.00");
      Type(d, kFirstBib, "1");
      Type(d, kInterval, "30");
      Click(d, bestFirst ? kBestFirst : kBestLast);
      Click(d, kEvenInterval);
    });
    // Bib 2 is left out: the running numbers are 1, 3, 4.
    const Competitor& none = Bibbed(3);
    if (bestFirst) {
      EXPECT_EQ(Bibbed(1).bib, 1);
      EXPECT_EQ(Bibbed(2).bib, 3);
      EXPECT_EQ(none.bib, 4);
      // Running number 4 is three intervals of 30 seconds after the first start: 11.00.00 + 1.30.
      // The left-out number 2 leaves its start time empty too.
      EXPECT_EQ(none.startTime, T(11, 1, 30)) << "after the last finisher";
    } else {
      EXPECT_EQ(none.bib, 1) << "before the worst finisher";
      EXPECT_EQ(Bibbed(2).bib, 3);
      EXPECT_EQ(Bibbed(1).startTime, T(11, 1, 30));
    }
  }
  // Kept bibs stay; the start times still follow the running number.
  Event().Reset(60, 12);
  CreateClass(0, "H21", 0);
  Results({T(0, 30, 0), T(0, 32, 0)});
  ClassAt(1).parallel = 1;
  Run([&](Hwnd d) {
    Type(d, kFirstStart, "11.00.00");
    Type(d, kFirstBib, "1");
    Type(d, kInterval, "30");
    Click(d, kKeepBibs);
    Click(d, kEvenInterval);
  });
  EXPECT_EQ(Bibbed(2).bib, 2);
  EXPECT_EQ(Bibbed(2).startTime, T(11, 1, 0)) << "running number 3 after the left-out 2";
}

TEST_F(PursuitTest, TheFirstStartIsProposedOnFiveMinutesAfterThePreviousClass) {
  Results({T(0, 30, 0)});
  AddCompetitor(2, 50, "Nainen", false);
  Sarjatarkistus();
  ClassAt(1).latestStart = T(10, 42, 30);
  ListSummary().lastListedClass = 2;
  ClassAt(2).firstNumber = 50;
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kFirstStart), "10.45.00");
    // The same 10.42.30 is now only a first start, with no latest start. The proposal is then
    // expected on the five minutes below, 10.40.00, where the latest start gave 10.45.00 above it.
    ClassAt(1).latestStart = 0;
    ClassAt(1).firstStart = T(10, 42, 30);
    Click(d, kNext);
    Click(d, kNext);
    EXPECT_EQ(GetWindowText(d).substr(0, 3), "2: ");
    EXPECT_EQ(GetDlgItemText(d, kFirstStart), "10.40.00");
    EXPECT_EQ(GetDlgItemInt(d, kPreviousBib), 1);
    EXPECT_EQ(GetDlgItemInt(d, kFirstBib), 50);
  });
}

// Paging through the classes writes nothing, so the count of unsaved changes stays: a
// class marked drawn whose competitors have results counts as not drawn for the next
// race (no question, the box empty) without its record losing the mark, and class 1
// follows its own first start without the competition header being written.
TEST_F(PursuitTest, PagingChangesNothingAndAClassWithResultsIsNotAskedAbout) {
  Results({T(0, 30, 0), T(0, 31, 0)});
  for (int i = 0; i < 2; ++i) CompetitorAt(i).startTime = T(10, 0, 0) + i * 3000;  // the first race's
  AddCompetitor(2, 50, "Nainen", false);
  ClassAt(1).flags[0] |= kClassDrawn;
  ClassAt(1).firstStart = T(10, 0, 0);
  for (int pass = 0; pass < 2; ++pass) Sarjatarkistus();  // as the program keeps the classes
  // Emptied after the class checks, so that a value found here later can only have been written by
  // the dialog.
  Event().Header().latestStart = 0;
  // The order matters: the present records are taken as the known state first and the counter is
  // zeroed after that. FindChanges below then counts only what the paging altered.
  TakeAllAsKnown();
  Event().changeCounter.Reset();
  Run([&](Hwnd d) {
    for (int button : {kNext, kNext, kPrevious, kPrevious}) Click(d, button);
    EXPECT_EQ(GetWindowText(d).substr(0, 3), "1: ");
    EXPECT_EQ(GetDlgItemText(d, kPreviousEnd), "10.00.00") << "class 1 follows its own first start";
    EXPECT_FALSE(IsDlgButtonChecked(d, kDrawn)) << "its results stand for the next race";
  });
  EXPECT_TRUE(ClassAt(1).flags[0] & kClassDrawn) << "showing the class took its mark";
  EXPECT_EQ(Event().Header().latestStart, 0) << "showing class 1 wrote the header";
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), 0) << "paging counted as a change";

  // The pursuit runs without the redraw question; a second one in the same view asks.
  Run([&](Hwnd d) {
    Click(d, kPursuit);
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn));
    // Takes a snapshot of every start time, so that a single skier moved by the declined redraw
    // would show.
    const auto starts = [] {
      std::vector<long long> s;
      for (int i = 0; i < Event().CompetitorCount(); ++i) s.push_back(CompetitorAt(i).startTime);
      return s;
    };
    const std::vector<long long> drawn = starts();
    Type(d, kFirstStart, "11.00.00");  // a redraw would move every start
    ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", kAnswerEnter);
    Click(d, kPursuit);
    EXPECT_EQ(starts(), drawn) << "Enter, the question's default, keeps the drawn order";
    EXPECT_EQ(GetDlgItemText(d, kStatus), kRedrawDeclined) << "and the dialog says so";
  });
  // A scripted box that never appeared would remain here, so an empty list proves that the
  // question was asked.
  EXPECT_TRUE(UnusedScripts().empty()) << "the second pursuit did not ask";
}

TEST_F(PursuitTest, ShiftingCopyingClearingAndSettingApart) {
  Results({T(0, 30, 0), T(0, 31, 0), 0});
  Run([&](Hwnd d) {
    Type(d, kCopyCode, "H21B");
    Click(d, kCopyClass);
    EXPECT_EQ(GetWindowText(d).substr(0, 3), "3: ") << "the copy is shown";
    Click(d, kPrevious);
    Click(d, kPrevious);
    // Onto the copy again: Enter, the question's default, copies nothing over it.
    Type(d, kCopyCode, "H21B");
    ScriptMessageBox("", "Siihenk\xf6 kopio ?", kAnswerEnter);
    Click(d, kCopyClass);
    EXPECT_EQ(GetWindowText(d).substr(0, 3), "1: ");
    Click(d, kClearPrevious);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Nollattu 3 kilpailijan sakkokentt\xe4(=ed.kisan tulos)");
    Click(d, kMoveNoResult);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "1 kilpailijaa siirretty sarjaan XX");
  });
  const int copy = FindClassByCode("H21B");
  ASSERT_GT(copy, 0);
  EXPECT_EQ(ClassAt(copy).athletes, 3);
  const int xx = FindClassByCode("XX");
  ASSERT_GT(xx, 0);
  // The copy in H21B also holds a skier without a result. Exactly one in XX shows that only the
  // class on view was gone through.
  int moved = 0, left = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    moved += CompetitorAt(i).classIndex == xx;
    left += CompetitorAt(i).classIndex == 1;
    if (CompetitorAt(i).classIndex == xx) { EXPECT_TRUE(CompetitorAt(i).flags & kFlagOutOfResults); }
  }
  EXPECT_EQ(moved, 1) << "the one without a result went";
  EXPECT_EQ(left, 2);
}

TEST_F(PursuitTest, AStartOrderMovesToANewFirstStart) {
  Results({T(0, 30, 0), T(0, 31, 0)});
  for (int i = 0; i < 2; ++i) CompetitorAt(i).startTime = T(10, 0, 0) + i * 3000;
  ClassAt(1).flags[0] |= kClassDrawn;
  // The list holds record numbers in start order, so record 1 leads. It moves from 10.00.30 to
  // 12.00.00, and record 0 keeps its distance of 30 seconds before it: 11.59.30. The class's
  // latest start is that of the last in the list, even though it is the earlier time.
  std::vector<uint16_t> list = {1, 0};
  ClassAt(1).firstStart = T(12, 0, 0);
  ClassAt(1).firstNumber = 7;
  EXPECT_EQ(RebaseStartTimes(1, list, false), 0);
  EXPECT_EQ(CompetitorAt(1).startTime, T(12, 0, 0));
  EXPECT_EQ(CompetitorAt(0).startTime, T(11, 59, 30));
  EXPECT_EQ(CompetitorAt(1).bib, 7);
  EXPECT_EQ(ClassAt(1).latestStart, T(11, 59, 30));
  // A list shorter than the class is refused with a box and -1.
  list.pop_back();
  ScriptMessageBox("Ohjelmassa virhe", "Soita Kalmolle", IDOK);
  EXPECT_EQ(RebaseStartTimes(1, list, false), -1);
}

// The start list side by side with no gates typed ("Määrä" 0 or empty) prints the
// queue of one gate instead of dividing by zero.
TEST_F(PursuitTest, TheStartListSideBySideWithNoGatesPrintsOneQueue) {
  Results({T(0, 30, 30), T(0, 41, 0), T(0, 30, 0)});
  for (const char* gates : {"0", ""}) {
    SCOPED_TRACE(gates);
    const std::string path = temp.File(std::string("rinnan") + gates + ".txt");
    PrintState().printMode = kPrintModeFile;
    PrintState().printStream = fopen(path.c_str(), "wb");
    Run([&](Hwnd d) {
      Type(d, kFirstStart, "11.00.00");
      // The first round leaves the class drawn, so only the second is asked about a redraw and has
      // to answer yes.
      if (ClassAt(1).flags[0] & kClassDrawn) ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
      Click(d, kPursuit);
      Type(d, kLanes, gates);
      CheckDlgButton(d, kSideBySide, BST_CHECKED);
      Click(d, kStartList);
    });
    // Closed before reading, so that buffered text reaches the file, and set to null so that
    // TearDown does not close it again.
    fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    EXPECT_EQ(ListSettings().startLanes, 1);
    std::string printed;
    ASSERT_TRUE(ReadWholeFile(path, &printed));
    EXPECT_NE(printed.find("11.15.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("karsina 1"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("karsina 2"), std::string::npos) << "one gate: " << printed;
  }
}

}  // namespace
}  // namespace tikora
