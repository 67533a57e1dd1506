// The lap counting window and the two shooting penalty windows, driven as the operator
// drives them: class boxes, F6 and the arrow keys, list clicks and buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/menu_commands.h"
#include "disciplines/shooting_windows.h"
#include "services/class_selection.h"
#include "network/event_output.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/tests/window_test_support.h"
#include "results/split_values.h"

namespace tikora {
namespace {

using platform::Hwnd;


// The assertion ends this helper but not the script that called it, so the steps after a failed
// click still run; the printed id tells which control it was.
void Click(Hwnd d, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(d, id))) << id; }
Hwnd List(Hwnd d) { return platform::GetDlgItem(d, kCompetitorListTemplate); }
std::string Cell(Hwnd d, int row, int column) { return platform::ListViewGetItemText(List(d), row, column); }
// The search starts before the first row, and -1 comes back when no row is selected.
int SelectedRow(Hwnd d) { return platform::ListViewGetNextItem(List(d), -1, platform::LVNI_SELECTED); }
// The queue is emptied after the key so that messages posted by its handling have taken effect
// before the next check.
void Key(uint32_t key) {
  platform::UserPressKey(key, 0);
  platform::PumpMessages();
}

class ListWindowsTest : public platform::WindowTest {
 protected:
  // The clock, event and window states are global and would carry over between tests, so they are
  // reset here. The clock is reset before the start time is derived from it.
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(dir_.path().string());
    Event().Reset(30, 6);
    Clock().Reset();
    kSix = GetClockTime(kPrecisionHundredths) - 60000;  // started ten minutes ago
    EventOutput().Reset();
    LapWindowState().Reset();
    ShootingWindowState().Reset();
    ClassSelection().Reset();
    Event().Header().seq = 3;
    for (int cls = 1; cls <= 3; ++cls) {
      ClassRecord& c = ClassAt(cls);
      const char* codes[] = {"H21", "D21", "H40"};
      std::string code(codes[cls - 1]);
      // Class codes are fixed-width fields, so the text is padded with spaces to six characters
      // before it is copied.
      code.resize(6, ' ');
      std::copy(code.begin(), code.end(), c.code.begin());
    }
  }
  void TearDown() override {
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }
  // Appends a competitor and returns the index. The athlete counts of the event and of the class
  // are both kept in step. The name is padded or cut to 32 characters, which keeps the copy at a
  // known length.
  int Add(int cls, int bib, const char* name, TimeValue start) {
    const int i = Event().CompetitorCount();
    Competitor& c = CompetitorAt(i);
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    std::string padded(name);
    padded.resize(32, ' ');
    std::copy(padded.begin(), padded.end(), c.name.begin());
    c.club.fill(' ');
    c.startTime = start;
    Event().Header().athletes = static_cast<uint16_t>(i + 1);
    ++ClassAt(cls).athletes;
    return i;
  }
  // The count starts at -1, so a place without recorded misses can be told from one with a
  // recorded 0.
  int32_t Misses(int competitor, float km) {
    int32_t count = -1;
    GetPenaltyCountAt(CompetitorAt(competitor), km, &count);
    return count;
  }

  testing::TempDir dir_;
  TimeValue kSix = 0;
};

// ---- KIERROKSET ----

TEST_F(ListWindowsTest, F6CountsLapsUpToTheFinishAndMovesOn) {
  // Class 1 takes three laps; the limits are wide enough for the lap times used here.
  SetLapTimeLimits(1, 1, 99999999, 3);
  const int a = Add(1, 1, "Aalto Antti", kSix);
  const int b = Add(1, 2, "Berg Bertta", kSix);
  // A skier of class 2, which is not ticked, has to stay out of the fetched list of two rows.
  Add(2, 3, "Muu Mikko", kSix);
  std::vector<std::string> statuses;
  platform::ScriptDialog("KIERROKSET", [&](Hwnd d) {
    EXPECT_EQ(platform::GetDlgItemText(d, kLapFirstShown), "1");
    Click(d, kClassGridFirst + 1);
    Click(d, kLapFetch);
    ASSERT_EQ(platform::ListViewGetItemCount(List(d)), 2);
    EXPECT_EQ(Cell(d, 0, 0), "1");
    // Laps start at column 2, and four of them are shown at a time, columns 2 to 5.
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 2), "1");
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 5), "4");
    EXPECT_EQ(SelectedRow(d), 0);
    EXPECT_EQ(platform::GetDlgItemText(d, kLapCount), "3");
    for (int lap = 1; lap <= 3; ++lap) {
      // The test clock moves in milliseconds while race times are in hundredths: 60000 here is one
      // minute, or 6000 in a stored time.
      platform::AdvanceTestClock(60000);
      Key(platform::VK_F6);  // Aalto
      EXPECT_EQ(SelectedRow(d), 1) << "on to the next row";
      platform::AdvanceTestClock(5000);
      Key(platform::VK_F6);  // Berg; after the last row back to the first
      EXPECT_EQ(SelectedRow(d), 0);
      statuses.push_back(platform::GetDlgItemText(d, kLapStatus));
    }
    // The selection is back on Aalto, who has three laps already. The press is answered with a
    // message, and the lap count stays at 3.
    Key(platform::VK_F6);
    statuses.push_back(platform::GetDlgItemText(d, kLapStatus));
    // Aalto's laps: 10:00, then 1:05 each from the previous passing.
    EXPECT_EQ(Cell(d, 0, 2), FormatLapCell(a, 2, kLapModeLapTime));
    // The start lies ten minutes before the clock's first reading and F6 came a minute later, so
    // lap 1 is 11.00. The next passing is 60 + 5 seconds after it, giving 1.05.
    EXPECT_EQ(Cell(d, 0, 2), "   11.00,00");
    EXPECT_EQ(Cell(d, 0, 3), "    1.05,00");
    EXPECT_EQ(Cell(d, 0, 5), "") << "no fourth lap";
    Click(d, kLapModeToPrevious);
    EXPECT_EQ(Cell(d, 0, 2), "   11.00,00") << "lap 1 against the start";
    // This mode compares a lap with the one before it: 1.05 - 11.00 = -9.55.
    EXPECT_EQ(Cell(d, 0, 3), "   -9.55,00");
    Click(d, kLapModePassing);
    EXPECT_EQ(Cell(d, 0, 2), FormatLapCell(a, 2, kLapModePassing));
    // Laps are addressed by negative numbers, -1 for the first and -3 for the third. The stored
    // value is the time of passing, not the length of the lap.
    EXPECT_EQ(GetLapNodeTime(a, -1), kSix + 66000);
    Click(d, kLapDone);
  });
  OpenLapCountDialog(0);
  EXPECT_EQ(statuses, (std::vector<std::string>{"", "", "Samalla my\xf6s loppuaika", "Kierrosm\xe4\xe4r\xe4 ylittyi"}));
  EXPECT_EQ(CompetitorAt(a).rounds, 3);
  EXPECT_EQ(CompetitorAt(b).rounds, 3);
  // The last lap and the finish share one time; the third F6 sets both.
  EXPECT_EQ(CompetitorAt(a).finishTime, GetLapNodeTime(a, -3));
  EXPECT_GT(CompetitorAt(b).totalTime, 0);
}

// A fastest lap of 0.00 is no lower limit: the class keeps its lap count and laps are
// counted. A skier who did not finish takes no lap and no finish, and is told so.
TEST_F(ListWindowsTest, AZeroFastestLapCountsAndAnAbandonedSkierTakesNoLap) {
  SetLapTimeLimits(3, 0, 99999999, 2);
  const int out = Add(3, 1, "Keskeytt\xe4j\xe4 Kari", kSix);
  CompetitorAt(out).flags |= kFlagOutOfResults | kFlagDidNotFinish;
  const int on = Add(3, 2, "Hiiht\xe4j\xe4 Hanna", kSix);
  std::vector<std::string> statuses;
  platform::ScriptDialog("KIERROKSET", [&](Hwnd d) {
    Click(d, kClassGridFirst + 3);
    Click(d, kLapFetch);
    EXPECT_EQ(platform::GetDlgItemText(d, kLapCount), "2");
    ASSERT_EQ(SelectedRow(d), 0);
    platform::AdvanceTestClock(60000);
    Key(platform::VK_F6);  // the skier who did not finish
    statuses.push_back(platform::GetDlgItemText(d, kLapStatus));
    // A refused lap does not move the selection on, unlike a counted one, so the script steps down
    // itself.
    EXPECT_EQ(SelectedRow(d), 0);
    Key(platform::VK_DOWN);
    for (int lap = 1; lap <= 2; ++lap) {
      Key(platform::VK_F6);
      statuses.push_back(platform::GetDlgItemText(d, kLapStatus));
      // The second lap lasts half a second and is still accepted, as the fastest lap of 0 sets no
      // lower limit.
      platform::AdvanceTestClock(500);
      // Hanna is on the last row, so a counted lap moves the selection to the top; this step
      // brings it back to her.
      Key(platform::VK_DOWN);
    }
    Click(d, kLapDone);
  });
  OpenLapCountDialog(0);
  EXPECT_EQ(statuses, (std::vector<std::string>{"Ei tuloksissa: kierrosta ei kirjattu", "",
                                                "Samalla my\xf6s loppuaika"}));
  EXPECT_EQ(CompetitorAt(out).rounds, 0);
  EXPECT_EQ(CompetitorAt(out).finishTime, 0);
  // No passing is stored for the refused press either, not just no lap count.
  EXPECT_EQ(GetLapNodeTime(out, -1), 0);
  EXPECT_EQ(CompetitorAt(on).rounds, 2);
  EXPECT_EQ(CompetitorAt(on).finishTime, GetLapNodeTime(on, -2));
}

TEST_F(ListWindowsTest, CountingBeyondTheShownLapsShiftsTheView) {
  SetLapTimeLimits(2, 1, 99999999, 8);
  const int a = Add(2, 5, "Kiert\xe4j\xe4 Kalle", kSix);
  platform::ScriptDialog("KIERROKSET", [&](Hwnd d) {
    Click(d, kClassGridFirst + 2);
    Click(d, kLapFetch);
    for (int lap = 1; lap <= 5; ++lap) {
      platform::AdvanceTestClock(30000);
      // The button does the same as F6. With a single row in the list the selection has nowhere
      // else to go, so the five laps go to the same skier.
      Click(d, kLapCountLap);
    }
    // Lap 5 does not fit in the columns for laps 1 to 4. The view moves so that lap 4 comes first
    // and lap 5 stands in column 3.
    EXPECT_EQ(platform::GetDlgItemText(d, kLapFirstShown), "4");
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 2), "4");
    EXPECT_EQ(Cell(d, 0, 3), "    0.30,00") << "lap 5";
    // The spin scrolls back, not below lap 1.
    platform::UserSpin(platform::GetDlgItem(d, kLapFirstShownSpin), 5);
    platform::PumpMessages();
    EXPECT_EQ(platform::GetDlgItemText(d, kLapFirstShown), "1");
    Click(d, kLapDone);
  });
  OpenLapCountDialog(0);
  EXPECT_EQ(CompetitorAt(a).rounds, 5);
  // Five laps of eight: no finish is set yet.
  EXPECT_EQ(CompetitorAt(a).finishTime, 0);
  EXPECT_EQ(LapWindowState().firstLap, 1) << "kept for the next opening";
}

// Laps counted in a mass start, the competition saved and opened again: the passings come
// back from the companion file and lap 1 still counts from the start. (The class check of
// the save gives an interval-0 class's first start to its unfinished skiers, so the class
// carries the start the skiers have.)
TEST_F(ListWindowsTest, LapsReadBackFromTheSavedFileCountFromTheStart) {
  SetLapTimeLimits(1, 1, 99999999, 3);
  ClassAt(1).firstStart = kSix;
  const int a = Add(1, 1, "Aalto Antti", kSix);
  platform::ScriptDialog("KIERROKSET", [&](Hwnd d) {
    Click(d, kClassGridFirst + 1);
    Click(d, kLapFetch);
    for (int lap = 1; lap <= 2; ++lap) {
      platform::AdvanceTestClock(60000);
      Key(platform::VK_F6);
    }
    Click(d, kLapDone);
  });
  OpenLapCountDialog(0);
  const std::string file = (dir_.path() / "kisa.dat").string();
  // The classes get their sequence numbers before the save.
  for (int cls = 1; cls <= 3; ++cls) ClassAt(cls).seq = static_cast<uint8_t>(cls);
  ASSERT_GE(SaveCompetitionFile(file), 0);
  // The event in memory is emptied, so what is checked from here on has to come from the saved
  // file.
  Event().Reset();
  // Keeps the text of a message given while opening, so that a failed open shows its reason in the
  // test output.
  std::string refused;
  ASSERT_GE(OpenCompetitionFile(file, [&](const OperatorMessage& m) { refused = m.text + " " + m.caption; }), 0)
      << refused;
  EXPECT_EQ(GetStartTime(a), kSix);
  EXPECT_EQ(CompetitorAt(a).rounds, 2);
  platform::ScriptDialog("KIERROKSET", [&](Hwnd d) {
    Click(d, kClassGridFirst + 1);
    Click(d, kLapFetch);
    EXPECT_EQ(Cell(d, 0, 2), "   11.00,00") << "lap 1 from the start";
    EXPECT_EQ(Cell(d, 0, 3), "    1.00,00");
    Click(d, kLapModePassing);
    EXPECT_EQ(GetLapNodeTime(a, -1), kSix + 66000);
    Click(d, kLapDone);
  });
  OpenLapCountDialog(0);
}

// ---- AMMUNTA ----

class ShootingTest : public ListWindowsTest {
 protected:
  void SetUp() override {
    ListWindowsTest::SetUp();
    // Class 1 shoots at 2.5 and 5.0 km and class 2 at 3.0 km. The places interleave, so a list of
    // both classes has a column that is empty for one of them.
    for (float km : {2.5f, 5.0f}) SetClassPointNode(1, km, 6000, 'B', 'V', 'G');
    SetClassPointNode(2, 3.0f, 6000, 'B', 'V', 'G');
    // Aino is added before Eero but starts 30 seconds after him, which keeps the order of entry
    // apart from the order of starting.
    a = Add(1, 10, "Ampuja Aino", kSix + 3000);
    b = Add(1, 11, "Ampuja Eero", kSix);
    c = Add(2, 20, "Naisampuja Nelli", kSix);
    Add(3, 30, "Ei ammu", kSix);  // a class without a penalty unit has no box
  }
  int a = 0, b = 0, c = 0;
};

TEST_F(ShootingTest, TheTableEntersAndCorrectsMisses) {
  // With a finish in place, entering misses also has to produce a result; the other two have no
  // finish.
  CompetitorAt(b).finishTime = kSix + 200000;
  std::vector<AnnouncedEvent> announced;
  EventOutputMask() = OutputSlotBit(5);
  // What has been set up so far, the finish above included, is taken as known before the observer
  // is attached. The events collected later then stem from the script.
  TakeAllAsKnown();
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back(e); };
  platform::ScriptDialog("AMMUNTA", [&](Hwnd d) {
    EXPECT_EQ(platform::GetDlgItem(d, kClassGridFirst + 3), Hwnd{0});
    Click(d, kClassGridFirst + 1);
    Click(d, kClassGridFirst + 2);
    Click(d, kShootFetch);
    ASSERT_EQ(platform::ListViewGetItemCount(List(d)), 3);
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 2), "  2.5");
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 3), "  3.0");
    EXPECT_EQ(platform::ListViewGetColumnHeading(List(d), 4), "  5.0");
    // A place the class has but where nothing is entered shows NA; a place that the class lacks
    // shows dashes.
    EXPECT_EQ(Cell(d, 0, 2), "NA");
    EXPECT_EQ(Cell(d, 0, 3), "- -") << "no place at 3.0 km in H21";
    EXPECT_EQ(platform::GetDlgItemText(d, kShootPlaceLabel), "  2.5");
    Click(d, kShootMiss1 + 1);  // 2 misses for the first row, then on to the next
    EXPECT_EQ(SelectedRow(d), 1);
    // This sweep sends Aino's two misses before they are removed further down. Without it the
    // entry and the removal would fall into one sweep, and her 200 would not be seen.
    FindChanges();  // the main window sweeps whenever a message reaches it
    Click(d, kShootZero);
    Key(platform::VK_RIGHT);
    EXPECT_EQ(platform::GetDlgItemText(d, kShootPlaceLabel), "  3.0");
    Click(d, kShootMiss1);  // Nelli at 3.0 km; the last row stays selected
    EXPECT_EQ(SelectedRow(d), 2);
    Key(platform::VK_UP);
    Key(platform::VK_UP);
    // Aino's row is selected but the place is 3.0 km, so the click stores nothing and the
    // selection stays where it is.
    Click(d, kShootMiss1 + 4);  // H21 has no place at 3.0 km: nothing
    Key(platform::VK_RIGHT);
    Key(platform::VK_RIGHT);  // past the last place: back to the first
    EXPECT_EQ(platform::GetDlgItemText(d, kShootPlaceLabel), "  2.5");
    Click(d, kShootRemove);  // the first row's 2 misses are taken away
    Click(d, kShootDone);
  });
  OpenShootingDialog(0);
  // Removing leaves no record, which is different from the recorded zero of the next line.
  EXPECT_EQ(Misses(a, 2.5f), -1);
  EXPECT_EQ(Misses(b, 2.5f), 0);
  EXPECT_EQ(Misses(c, 3.0f), 1);
  EXPECT_EQ(Misses(a, 3.0f), -1);
  EXPECT_EQ(CompetitorAt(b).totalTime, 200000) << "recomputed: a finished competitor";
  FindChanges();  // as the main window does once the window is closed
  // Misses go out as shooting records in hundredths; the ones taken away without a count.
  // b's result changed with its misses: its finish follows its shooting record, so that
  // the peer works the result out again; nobody else's record goes.
  std::vector<AnnouncedEvent> others;
  // The predicate also sorts: records of other kinds are copied to the second list before they are
  // dropped, which leaves the shooting records in the order they were sent.
  std::erase_if(announced, [&](const AnnouncedEvent& e) {
    if (e.kind == 'B') return false;
    others.push_back(e);
    return true;
  });
  for (const AnnouncedEvent& e : others) EXPECT_EQ(e.index, b) << "record " << e.kind;
  ASSERT_EQ(announced.size(), 4u);
  EXPECT_EQ(announced[0].index, a);
  EXPECT_EQ(announced[0].value, 200);
  EXPECT_EQ(announced[1].index, a);
  // A negative value marks misses that were taken away. It precedes the records of the other two,
  // though the removal was the last entry, as the final sweep goes through the competitors in
  // index order.
  EXPECT_LT(announced[1].value, 0);
  EXPECT_DOUBLE_EQ(announced[1].distance, 2.5);
  EXPECT_EQ(announced[2].index, b);
  EXPECT_EQ(announced[2].value, 0);
  EXPECT_EQ(announced[3].index, c);
  EXPECT_EQ(announced[3].value, 100);
  EXPECT_DOUBLE_EQ(announced[3].distance, 3.0);
  // The ticked classes stay in the window state after closing, ready for the next opening.
  EXPECT_TRUE(ShootingWindowState().classSelection[1]);
}

TEST_F(ShootingTest, SortingByAPlaceTwiceReversesAndTheClassesAreKept) {
  SetPointNode(true, a, 2.5f, 3, 'B');
  SetPointNode(true, b, 2.5f, 1, 'B');
  const int d2 = Add(1, 12, "Ampuja Iida", kSix + 6000);
  // Iida ties with Eero on one miss but starts a minute later, which lets the order within a tie
  // be checked.
  SetPointNode(true, d2, 2.5f, 1, 'B');
  platform::ScriptDialog("AMMUNTA", [&](Hwnd d) {
    Click(d, kClassGridFirst + 1);
    Click(d, kShootFetch);
    platform::UserClickColumn(List(d), 2);
    EXPECT_EQ(Cell(d, 0, 0), "11");  // 1 miss, earlier start
    EXPECT_EQ(Cell(d, 1, 0), "12");
    EXPECT_EQ(Cell(d, 2, 0), "10");
    // The second click turns the whole order round, the tied pair included: 11, 12, 10 becomes 10,
    // 12, 11.
    platform::UserClickColumn(List(d), 2);
    EXPECT_EQ(Cell(d, 0, 0), "10");
    EXPECT_EQ(Cell(d, 1, 0), "12");
    EXPECT_EQ(Cell(d, 2, 0), "11");
    Click(d, kShootDone);
  });
  OpenShootingDialog(0);
  platform::ScriptDialog("AMMUNTA", [&](Hwnd d) {
    // Nothing is clicked before these checks: the kept class alone fills the list.
    EXPECT_EQ(platform::IsDlgButtonChecked(d, kClassGridFirst + 1), platform::BST_CHECKED);
    EXPECT_EQ(platform::ListViewGetItemCount(List(d)), 3) << "fetched at opening";
    Click(d, kShootDone);
  });
  OpenShootingDialog(0);
}

// ---- SAKOT ----

TEST_F(ShootingTest, EntryByBibPicksTheCompetitorWithAnOpenPlace) {
  // Two competitors carry bib 10. Her one place already has a recorded 0, so the entry should go
  // to Aino, whose places are open.
  const int twin = Add(2, 10, "Kaksoisnumero Kaisa", kSix);
  SetPointNode(true, twin, 3.0f, 0, 'B');  // her only place is done
  std::vector<std::string> log;
  platform::ScriptDialog("SAKOT", [&](Hwnd d) {
    EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(d, kPenDistanceFirst)), "2.5 km");
    EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(d, kPenDistanceFirst + 1)), "3.0 km");
    EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(d, kPenDistanceFirst + 2)), "5.0 km");
    platform::UserSetText(platform::GetDlgItem(d, kPenBib), "10");
    platform::UserPressKey(platform::VK_RETURN, 0);
    EXPECT_EQ(platform::GetDlgItemText(d, kPenStatus), "L\xf6ytyi 2 kappaletta");
    EXPECT_EQ(platform::GetDlgItemText(d, kPenName), "Ampuja Aino");
    // The buttons cover the places of both classes; 3.0 km is disabled as Aino's class has none
    // there.
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kPenDistanceFirst + 1)));
    EXPECT_EQ(platform::IsDlgButtonChecked(d, kPenDistanceFirst), platform::BST_CHECKED);
    platform::UserPressKey(platform::VK_RETURN, 0);  // empty: asks for a number
    EXPECT_EQ(platform::GetDlgItemText(d, kPenValue), "0 ?");
    // Eleven is refused with a line in the log, and the window keeps waiting for a value for the
    // same competitor and place.
    platform::UserSetText(platform::GetDlgItem(d, kPenValue), "11");
    platform::UserPressKey(platform::VK_RETURN, 0);
    platform::UserSetText(platform::GetDlgItem(d, kPenValue), "3");
    platform::UserPressKey(platform::VK_RETURN, 0);
    // The same bib again: 2.5 km has its misses now, so the choice moves on to 5.0 km.
    platform::UserSetText(platform::GetDlgItem(d, kPenBib), "10");
    platform::UserPressKey(platform::VK_RETURN, 0);
    EXPECT_EQ(platform::IsDlgButtonChecked(d, kPenDistanceFirst + 2), platform::BST_CHECKED) << "the next open place";
    platform::UserSetText(platform::GetDlgItem(d, kPenValue), "0");
    platform::UserPressKey(platform::VK_RETURN, 0);
    platform::UserSetText(platform::GetDlgItem(d, kPenBib), "99");
    platform::UserPressKey(platform::VK_RETURN, 0);
    EXPECT_EQ(platform::GetDlgItemText(d, kPenStatus), "Ei nyt l\xf6ytynyt");
    Hwnd list = platform::GetDlgItem(d, kPenLog);
    // The log is copied while the window is open, since the list box goes away with it.
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) log.push_back(platform::ListBoxGetText(list, k));
    Click(d, kPenClose);
  });
  OpenPenaltyEntryDialog(0);
  EXPECT_EQ(Misses(a, 2.5f), 3);
  EXPECT_EQ(Misses(a, 5.0f), 0);
  // The refused value and the two accepted ones are logged; the unknown bib 99 shows in the status
  // text but leaves no line.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "Sakkom\xe4\xe4r\xe4 v\xe4\xe4rin");
  EXPECT_EQ(log[1].substr(0, 17), "  10 Ampuja Aino,");
  // The line sums up the places so far: 3 at 2.5 km and 0 at 5.0 km.
  EXPECT_NE(log[2].find("3+0=3"), std::string::npos) << log[2];
}

TEST_F(ShootingTest, DistanceButtonsRunInColumns) {
  platform::DialogTemplate t{"NAPIT", "Napit", 0, 0, 200, 120, {}};
  // The template holds one button. The others are created from it, take the following ids and copy
  // its size.
  t.controls.push_back(platform::RadioButton(500, "Radio1", 10, 10, 50, 10, platform::WS_GROUP));
  Hwnd d = platform::CreateDialog(0, t, [](Hwnd, uint32_t, platform::WParam, platform::LParam) -> platform::LResult {
    return 0;
  });
  const float distances[] = {1.0f, 2.0f, 3.0f, 0.2f, 9.0f};
  const platform::Rect first = platform::GetWindowRect(platform::GetDlgItem(d, 500));
  // Two buttons go in a column, so the third starts a new one at the top. The 0.2 stops the
  // creation, and the 9.0 after it gets no button either.
  EXPECT_EQ(CreateDistanceButtons(d, 500, 2, 10, distances, platform::BS_AUTORADIOBUTTON), 3);
  const platform::Rect second = platform::GetWindowRect(platform::GetDlgItem(d, 501));
  const platform::Rect third = platform::GetWindowRect(platform::GetDlgItem(d, 502));
  EXPECT_EQ(second.top, first.top + first.Height() + 2);
  EXPECT_EQ(third.top, first.top);
  EXPECT_EQ(third.left, first.left + first.Width() + 2);
  EXPECT_TRUE(platform::GetWindowStyle(platform::GetDlgItem(d, 500)) & platform::WS_GROUP);
  // The group style stands on the first button only. A second one would start a new group, and the
  // radio buttons would no longer exclude each other.
  EXPECT_FALSE(platform::GetWindowStyle(platform::GetDlgItem(d, 501)) & platform::WS_GROUP);
  EXPECT_EQ(platform::GetDlgItem(d, 503), Hwnd{0}) << "0.2 km ends the row of buttons";
  platform::DestroyWindow(d);
}

TEST_F(ListWindowsTest, CommandsOfTheRoomOpenTheirWindows) {
  Add(1, 1, "Yksi", kSix);
  for (const char* name : {"KIERROKSET", "AMMUNTA", "SAKOT", "HIRVIARVIOT", "HIRVET"}) {
    // The two names beginning with H expect a message box first; it is scripted ahead of the
    // dialog.
    if (name[0] == 'H')  // no competition file yet: the companion file has no name
      platform::ScriptMessageBox("Kisa pit\xe4\xe4 tallettaa ensin", "Nimi puuttuu", platform::IDOK);
    platform::ScriptDialog(name, [](Hwnd d) { platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0); });
  }
  // The scripts are in place by now, so each command finds an answer for its window, which is
  // cancelled at once.
  for (int id : {40034, 40049, 40044, 40092, 40090}) EXPECT_EQ(DisciplinesCommand(0, id, 0, 0), 0) << id;
}

}  // namespace
}  // namespace tikora
