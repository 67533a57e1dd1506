/*
 * Checks how ski jumping results become the handicap start of a combined event. Each test starts
 * from a fixture that writes a small fixed-column results file and the column settings needed to
 * read it. Importing turns its rows into competitors with points, and the conversion then turns
 * point gaps into penalties, start times and lanes, so the import has to come first. The last test
 * takes the same path through the dialog and goes on to the printed result list.
 */
#include "disciplines/combined_event.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/event_data.h"
#include "core/result_computation.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using platform::Hwnd;

// A line of the jumping results: name, bib, club, points and licence in fixed columns.
std::string JumpLine(const char* name, int bib, const char* club, const char* points, const char* licence) {
  // A row is 63 characters: 20+1+4+1+20+1+6+2+8. The widths pad but do not cut, so a longer name
  // or club would push the later columns away from the places the settings give.
  char line[128];
  snprintf(line, sizeof line, "%-20s %4d %-20s %6s  %-8s", name, bib, club, points, licence);
  return line;
}

class CombinedTest : public testing::ResultsTest {
 protected:
  // The combined state lives outside the fixture, so it is reset here to keep one test's choices
  // from reaching the next.
  void SetUp() override {
    ResultsTest::SetUp();
    CombinedState().Reset();
    cls = competition.Class("YHD", "Yhdistetty", 10.0f, 'V');
    // Column starts count from 1: the bib follows 20 name characters and a space, hence 22. The
    // five settings use different separators on purpose of coverage: comma, space, semicolon and
    // point all have to split the two numbers.
    Setting("COLUMNS", "nimi", "1,20");
    Setting("COLUMNS", "numero", "22 4");
    Setting("COLUMNS", "seura", "27;20");
    Setting("COLUMNS", "pisteet", "48.6");
    Setting("COLUMNS", "lisenssi", "56,8");
    file = dir_.File("hyppy.dat");
    // The stream is a temporary, so the file is closed and complete when this statement ends.
    // Binary mode keeps the written CR LF pairs as they are.
    std::ofstream(file, std::ios::binary) << JumpLine("Hyppy Harri", 12, "Lahden Hiihtoseura", "120,0", "1001") << "\r\n"
                                          << "lyhyt rivi\r\n"
                                          << JumpLine("Lento Lasse", 15, "Kainuun Kaiku", "107,7", "1002") << "\r\n"
                                          << JumpLine("Tasa Tapio", 20, "Vuokatti", "120.0", "1003") << "\r\n";
  }
  testing::ListCompetition competition;
  int cls = 0;
  std::string file;
};

// The result is 2 for a usable pair, -1 for a setting with one or three parts and 0 for a missing
// key. Start comes back counted from 0, so "48.6" gives 47 and 6.
TEST_F(CombinedTest, ColumnSpecsNeedExactlyTwoNumbers) {
  Setting("COLUMNS", "kolme", "12,20,x");
  Setting("COLUMNS", "yksi", "5");
  struct Case {
    const char* key;
    int found;
    int start;
    int width;
  } cases[] = {{"nimi", 2, 0, 20}, {"pisteet", 2, 47, 6}, {"kolme", -1, 0, 0}, {"yksi", -1, 0, 0}, {"puuttuu", 0, 0, 0}};
  for (const Case& k : cases) {
    int start = 0, width = 0;
    EXPECT_EQ(ReadColumnSpec(k.key, &start, &width), k.found) << k.key;
    // The outputs are compared for a good pair alone; what they hold after a refusal is left open.
    if (k.found == 2) {
      EXPECT_EQ(start, k.start) << k.key;
      EXPECT_EQ(width, k.width) << k.key;
    }
  }
}

TEST_F(CombinedTest, JumpingPointsBecomeHandicapStartsAndLanes) {
  EXPECT_EQ(ImportCombinedColumnFile(dir_.File("ei.dat"), cls, 0), -1);
  EXPECT_EQ(ImportCombinedColumnFile(file, cls, 0), 3) << "the short line is skipped";
  ASSERT_EQ(Event().CompetitorCount(), 3);
  const Competitor& harri = CompetitorAt(0);
  EXPECT_EQ(std::string(harri.name.data(), 11), "Hyppy Harri");
  EXPECT_EQ(harri.bib, 12);
  EXPECT_FLOAT_EQ(harri.points, 120.0f);
  EXPECT_FLOAT_EQ(CompetitorAt(1).points, 107.7f) << "a decimal comma is read";
  // The licence is left-aligned in the file but ends up right-aligned in its eight characters.
  EXPECT_EQ(std::string(harri.licence.data(), 8), "    1001");
  EXPECT_EQ(ClassAt(cls).athletes, 3);

  // The same file again by licence: nobody new, the points are replaced.
  EXPECT_EQ(ImportCombinedColumnFile(file, cls, 'e'), 3);
  EXPECT_EQ(Event().CompetitorCount(), 3);

  // Times are in hundredths of a second, so an hour is 360000 and this is ten o'clock.
  const TimeValue first = 10 * 360000;
  EXPECT_EQ(ComputeCombinedStartTimes(cls, 15, first, 3), 3);
  // 15 points a minute: 400 hundredths a point; 12.3 behind gives 49 s.
  EXPECT_EQ(CompetitorAt(0).penalty, 0);
  EXPECT_EQ(CompetitorAt(0).startTime, first);
  EXPECT_EQ(CompetitorAt(2).startTime, first) << "equal points, equal start";
  // 120.0 - 107.7 = 12.3 points, times 400 is 4920 hundredths, which rounds to the full second
  // 4900.
  EXPECT_EQ(CompetitorAt(1).penalty, 4900);
  EXPECT_EQ(CompetitorAt(1).startTime, first + 4900);
  // Lanes are dealt in start order, not in file order: competitor 2 shares the first start and
  // gets lane 1 before competitor 1.
  EXPECT_EQ(StartTrack(CompetitorAt(0)), 0);
  EXPECT_EQ(StartTrack(CompetitorAt(2)), 1) << "consecutive lanes";
  EXPECT_EQ(StartTrack(CompetitorAt(1)), 2);
}

TEST_F(CombinedTest, HandicapsRoundHalfSecondsUp) {
  ImportCombinedColumnFile(file, cls, 0);
  CompetitorAt(0).points = 100.0f;
  CompetitorAt(1).points = 98.5f;   // 150 hundredths at 60 points a minute
  CompetitorAt(2).points = 98.51f;  // just under 150
  ComputeCombinedStartTimes(cls, 60, 0, 0);
  EXPECT_EQ(CompetitorAt(1).penalty, 200);
  EXPECT_EQ(CompetitorAt(2).penalty, 100);
  EXPECT_EQ(StartTrack(CompetitorAt(1)), 0) << "no lanes";
}

TEST_F(CombinedTest, AResultTakenBeforeFollowsTheNewStartAndHandicap) {
  ImportCombinedColumnFile(file, cls, 0);
  CompetitorAt(0).points = 100.0f;
  CompetitorAt(1).points = 90.0f;  // 60 points a minute: 10 s behind
  CompetitorAt(2).points = 80.0f;
  const TimeValue first = 10 * 360000;
  // A finish already taken: its result follows the start and handicap it is given.
  SetStartTime(1, first - 100000, false, false);
  SetFinishTime(1, first + 50000, false);
  RecomputeCompetitor(1);
  ASSERT_EQ(CompetitorAt(1).totalTime, 150000);
  // A finish before the new start: no result stays.
  SetFinishTime(2, first + 1000, false);
  RecomputeCompetitor(2);
  ASSERT_GT(CompetitorAt(2).totalTime, 0);
  ComputeCombinedStartTimes(cls, 60, first, 0);
  EXPECT_EQ(CompetitorAt(1).startTime, first + 1000);
  // The new start is 10 points x 100 = 1000 after the first. Finish minus own start is 49000, and
  // the penalty of 1000 brings the total to 50000.
  EXPECT_EQ(CompetitorAt(1).totalTime, 50000) << "finish minus the first start: the handicap counts";
  EXPECT_EQ(CompetitorAt(2).totalTime, 0);
}

TEST_F(CombinedTest, DialogImportsAndConvertsAndTheListShowsBothParts) {
  // The script is registered first and runs when OpenCombinedDialog opens the window below.
  platform::ScriptDialog("YHDISTETTY", [&](Hwnd d) {
    platform::UserSetText(platform::GetDlgItem(d, kCombinedPath), file);
    platform::UserClick(platform::GetDlgItem(d, kCombinedNew));
    platform::UserClick(platform::GetDlgItem(d, kCombinedImport));
    EXPECT_EQ(Event().CompetitorCount(), 3);
    platform::UserSetText(platform::GetDlgItem(d, kCombinedFirstStart), "10.00.00");
    platform::UserSetText(platform::GetDlgItem(d, kCombinedGates), "2");
    platform::UserSetText(platform::GetDlgItem(d, kCombinedPerMinute), "0");
    // The expected message box has to be scripted before the click that raises it. Zero points a
    // minute is refused, and the dialog stays open for a corrected value.
    platform::ScriptMessageBox("Pistearvo puuttuu", "Virhe", platform::IDOK);
    platform::UserClick(platform::GetDlgItem(d, kCombinedConvert));
    platform::UserSetText(platform::GetDlgItem(d, kCombinedPerMinute), "15");
    platform::UserClick(platform::GetDlgItem(d, kCombinedConvert));
    platform::UserClick(platform::GetDlgItem(d, kCombinedDone));
  });
  OpenCombinedDialog(0);
  EXPECT_EQ(CompetitorAt(1).startTime, 10 * 360000 + 4900);
  EXPECT_EQ(CombinedState().startGateCount, 2);
  // The skiing part: the finish order decides.
  for (int i = 0; i < 3; ++i) {
    Competitor& c = CompetitorAt(i);
    c.finishTime = c.startTime + 150000 - 1000 * i;
    // The totals become 150000, 153900 and 148000, so competitor 2 wins although the jumping
    // points were shared with competitor 0.
    c.totalTime = c.finishTime - c.startTime + c.penalty;
  }
  int placed = 0;
  const std::string printed = PrintToTextFile([&] {
    platform::ScriptDialog("SARJA_VALINTA", [&](Hwnd d) {
      const Hwnd combo = platform::GetDlgItem(d, 201);
      EXPECT_EQ(platform::ComboGetItemText(combo, 0), "YHD   ");
      platform::UserSelectItem(combo, 0);
      platform::UserClick(platform::GetDlgItem(d, platform::IDOK));
    });
    // The class selection comes up a second time after the first list; cancelling it ends the
    // command.
    platform::ScriptDialog("SARJA_VALINTA", [&](Hwnd d) {
      platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
    });
    CmdCombinedResults(0);
    placed = CompetitorAt(2).rank;
  });
  EXPECT_EQ(placed, 1);
  ExpectGolden("combined_list.golden", printed);
  EXPECT_NE(printed.find("Yhdistetty"), std::string::npos);
  // The winner's 148000 hundredths are 1480 seconds, printed as 24.40,0 beside the shared first
  // place in jumping.
  EXPECT_NE(printed.find("  120.0( 1.)   24.40,0( 1.)"), std::string::npos) << printed;
}

}  // namespace
}  // namespace tikora
