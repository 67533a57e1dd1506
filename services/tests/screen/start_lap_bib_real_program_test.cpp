// The real program, the `tikora` binary on the test's own X server:
// - a Timy's start-gate row given to H21 2 as his start (bib 2, F1) and then taken away
//   with Ctrl+F9 gives him back his drawn start, not the time of day as a result;
// - bib 1 is H21 Heikki's and a relay team's, both with results: a new row with "1" Enter
//   asks whose it is every time (Heikki offered), and F1 right after the chooser reaches
//   the time list wherever the pointer rests;
// - a Timy's bib lines on the lap channel, bib times given at once: laps of a class
//   without lap limits are taken without a box; in a two-lap class a lap outside its
//   limits and a last lap with a split missing are told in the status bar and the log
//   and stay on their rows; F6 on the last one asks about the missing split, Ei stores
//   nothing, Kyllä the lap and the finish, and no third lap is ever stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "devices/port_settings.h"
#include "devices/tests/screen/device_program.h"
#include "mainwindow/tests/screen/time_list_program.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/class_selection.h"
#include "services/time_list.h"

namespace tikora::program {
namespace {

constexpr TimeValue Hms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class StartLapBibRealProgramTest : public TimeListProgramTest {
 protected:
  void TearDown() override {
    program_.Kill();
    TimeListProgramTest::TearDown();
  }

  std::string Save() {
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    Times().Reset();
    return path;
  }
  XWindow Start(const std::string& competition, const std::string& settings) {
    std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n"
        << settings;
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), {competition}, {}, &why)) << why;
    XWindow main = program_.WaitForWindow("kisa.dat");
    EXPECT_TRUE(main) << program_.TitleList();
    EXPECT_TRUE(program_.WaitForFile("Tikora.log", "Avaus: " + competition)) << program_.Output();
    program_.WaitUntil([] { return false; }, 25);
    return main;
  }

  static int OfBib(int bib, int leg = 0) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).bib == bib && CompetitorAt(i).leg == leg) return i;
    return -1;
  }
  static size_t TimedRows() {
    size_t n = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next) n += row->HasTime();
    return n;
  }
  // A new F10 row, selected; false when none came.
  bool NewRow(const XWindow& main) {
    ReadBackInterimSave(main);
    const size_t before = TimedRows();
    for (int attempt = 0; attempt < 20; ++attempt) {
      program_.Focus(main);
      program_.Key(XK_F10);
      program_.WaitUntil([] { return false; }, 5);
      if (ReadBackInterimSave(main) && TimedRows() > before) break;
    }
    if (TimedRows() != before + 1) return false;
    Last(main);
    return true;
  }
  // The last row selected, the pointer over the time column.
  void Last(const XWindow& main) {
    program_.Focus(main);
    program_.Key(XK_End);
    program_.Move(main, 20, main.height / 2);
    program_.WaitUntil([] { return false; }, 10);
  }
  static const TimeEntry* LastRow() {
    const TimeEntry* last = nullptr;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      if (row->HasTime()) last = row;
    return last;
  }
  // The pointer off the program's windows, at the screen's far corner: where the keyboard
  // goes must not hang on where the mouse rests.
  void PointerAway() {
    Display* display = program_.XDisplay();
    XTestFakeMotionEvent(display, -1, DisplayWidth(display, DefaultScreen(display)) - 3,
                         DisplayHeight(display, DefaultScreen(display)) - 3, 0);
    XSync(display, False);
  }
  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    program_.Screenshot(window, "services_real_" + name);
  }
};

TEST_F(StartLapBibRealProgramTest, AStartRowTakenAwayGivesBackTheDrawnStart) {
  DevicePty timy;
  Event().Reset();
  Times().Reset();
  const int men = CreateClass(0, "H21", 0);
  ClassAt(men).firstStart = Hms(10, 0, 0);
  const int lauri = AddCompetitor(men, 2, "Laturi Lauri", false);
  SetStartTime(lauri, Hms(10, 0, 0), false, false);
  SetFinishTime(lauri, Hms(10, 30, 0), false);
  RecomputeCompetitor(lauri);
  XWindow main = Start(Save(), std::string("[L\xe4ht\xf6]\r\nPortti=4\r\n[Oletus]\r\nCOM1=") +
                                   std::to_string(kDeviceTimy) + "\r\n[COM1]\r\nLaite=" + timy.path + "\r\n");
  ASSERT_TRUE(main);

  // The start gate at 10.00.40, bib 2, F1: "Uusi lähtöaika ?" Kyllä gives him the row's start.
  timy.Send(" 0000 C4  10:00:40.0000 00\r");
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && TimedRows() == 1; }, 40))
      << RealProgram::ReadFile(home_.path() / "Tikora.log");
  const TimeValue gate = LastRow()->time;
  ASSERT_EQ(gate, Hms(10, 0, 40));
  Last(main);
  program_.Type("2");
  XWindow bib = program_.WaitForWindow("Numero", 500);
  ASSERT_TRUE(bib) << program_.TitleList();
  program_.Focus(bib);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Numero"));
  program_.Focus(main);
  program_.Key(XK_F1);
  XWindow question = program_.WaitForWindow("Varmista", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  Shoot(question, "start_row_new_start_question");
  program_.ClickBoxButton(question, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmista"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  ASSERT_EQ(GetStartTime(OfBib(2)), gate) << "the start row gave no start";
  ASSERT_EQ(CompetitorAt(OfBib(2)).totalTime, Hms(0, 29, 20));

  // Ctrl+F9 on it: the drawn start is back, and the result is 30 minutes again.
  Last(main);
  program_.Key(XK_F9, ControlMask);
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && TimedRows() == 0; }, 20));
  Shoot(main, "start_row_taken_drawn_start_back");
  const int i = OfBib(2);
  EXPECT_EQ(GetStartTime(i), Hms(10, 0, 0)) << "the start is not the drawn one";
  EXPECT_EQ(CompetitorAt(i).flags & kFlagOwnStartTime, 0u);
  EXPECT_EQ(CompetitorAt(i).totalTime, Hms(0, 30, 0));
}

TEST_F(StartLapBibRealProgramTest, ABibOfAnIndividualAndATeamWithResultsIsAskedEveryTime) {
  Event().Reset();
  Times().Reset();
  const int men = CreateClass(0, "H21", 0);
  const int heikki = AddCompetitor(men, 1, "Hiihtaja Heikki", false);
  SetStartTime(heikki, Hms(10, 0, 0), false, false);
  SetFinishTime(heikki, Hms(10, 31, 0), false);
  RecomputeCompetitor(heikki);
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 3;
  AddRelayLegClasses(relay);
  const int team = AddRelayTeam(relay, 1, "Vuokatti Ski", "Vuokatti 1", 0);
  std::vector<int16_t> members(8, -1);
  ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
  for (int leg = 1; leg <= 3; ++leg) {
    const int m = members[static_cast<size_t>(leg)];
    ASSERT_GE(m, 0);
    SetStartTime(m, Hms(10, 0, 0) + (leg - 1) * Hms(0, 20, 0), false, false);
    SetFinishTime(m, Hms(10, 20, 0) + (leg - 1) * Hms(0, 20, 0), false);
    RecomputeCompetitor(m);
  }
  XWindow main = Start(Save(), "");
  ASSERT_TRUE(main);

  // Each time: a new row, "1" Enter, the chooser; Heikki first (preselected), the team's
  // last leg next. F1 right after the chooser reaches the list: it asks "Uusi aika".
  for (const bool toTeam : {false, true, false}) {
    SCOPED_TRACE(toTeam ? "the team" : "Heikki");
    ASSERT_TRUE(NewRow(main)) << "F10 took no row";
    const TimeValue at = LastRow()->time;
    program_.Type("1");
    XWindow bib = program_.WaitForWindow("Numero", 500);
    ASSERT_TRUE(bib) << program_.TitleList();
    program_.Focus(bib);
    program_.Key(XK_Return);
    XWindow chooser = program_.WaitForWindow("Sama numero", 500);
    ASSERT_TRUE(chooser) << "no chooser: " << program_.TitleList();
    Shoot(chooser, toTeam ? "shared_bib_chooser_team" : "shared_bib_chooser");
    program_.Focus(chooser);
    PointerAway();
    if (toTeam) program_.Key(XK_Down);
    program_.Key(XK_Return);
    ASSERT_TRUE(program_.WaitForWindowGone("Sama numero"));
    ASSERT_TRUE(program_.WaitForWindowGone("Numero"));
    program_.Key(XK_F1);
    XWindow question = program_.WaitForWindow("Varmista", 500);
    ASSERT_TRUE(question) << "F1 after the chooser did not reach the time list: " << program_.TitleList();
    ASSERT_TRUE(program_.AnswerBox("Varmista"));  // Ei: the finish stays
    ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
    const TimeEntry* row = nullptr;
    for (const TimeEntry* r = Times().head; r; r = r->next)
      if (r->time == at) row = r;
    ASSERT_NE(row, nullptr);
    ASSERT_GE(row->competitor, 0);
    const Competitor& c = CompetitorAt(row->competitor);
    EXPECT_EQ(c.bib, 1);
    EXPECT_EQ(c.leg, 0);
    EXPECT_EQ(TrimmedField(ClassAt(c.classIndex).code.data(), 6), toTeam ? "VIESTI" : "H21")
        << "the row went to the wrong entry";
    EXPECT_EQ(row->Use(), kUseNone);
  }
  EXPECT_EQ(GetFinishTime(OfBib(1)), Hms(10, 31, 0));
}

TEST_F(StartLapBibRealProgramTest, LapReadsAreNeverABoxAndARefusedOneLeavesNothing) {
  DevicePty timy;
  Event().Reset();
  Times().Reset();
  // H35: no lap limits. H40: two laps of 4.00 to 6.00 and a split point at 5 km.
  const int free = CreateClass(0, "H35", 0);
  const int limited = CreateClass(0, "H40", 0);
  ClassAt(free).firstStart = ClassAt(limited).firstStart = Hms(10, 0, 0);
  SetLapTimeLimits(limited, Hms(0, 4, 0), Hms(0, 6, 0), 2);
  SetClassPointNode(limited, 5.0f, 0, 'V', 'V', 0);
  SetStartTime(AddCompetitor(free, 3, "Kiertaja Kalle", false), Hms(10, 0, 0), false, false);
  SetStartTime(AddCompetitor(limited, 4, "Rajoittaja Risto", false), Hms(10, 0, 0), false, false);
  XWindow main = Start(Save(), std::string("[Kierros]\r\nPortti=K1\r\n[Oletus]\r\nCOM1=") +
                                   std::to_string(kDeviceTimy) + "\r\n[COM1]\r\nLaite=" + timy.path +
                                   "\r\nnronkuittaus=2\r\n");
  ASSERT_TRUE(main);
  const size_t windows = program_.Windows().size();
  auto read = [&](int bib, const char* clock) {
    char line[64];
    snprintf(line, sizeof line, " %04d C1  %s.0000 00\r", bib, clock);
    timy.Send(line);
  };
  // H35 3 twice, H40 4: lap 1 (5.00), a lap of 2.00, then the last lap with the split missing.
  read(3, "10:04:00");
  read(4, "10:05:00");
  read(4, "10:07:00");
  read(3, "10:08:00");
  read(4, "10:10:30");
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && TimedRows() == 5; }, 40))
      << TimedRows() << " rows\n" << RealProgram::ReadFile(home_.path() / "Tikora.log");
  Shoot(main, "lap_reads_told_quietly");
  EXPECT_EQ(program_.Windows().size(), windows) << "a box: " << program_.TitleList();
  const int kalle = OfBib(3);
  const int risto = OfBib(4);
  EXPECT_EQ(CompetitorAt(kalle).rounds, 2) << "laps without limits";
  EXPECT_EQ(CompetitorAt(risto).rounds, 1);
  EXPECT_EQ(GetFinishTime(risto), 0);
  const std::string log = RealProgram::ReadFile(home_.path() / "Tikora.log");
  EXPECT_NE(log.find("Kierrosaika 2.00 ei rajoissa 4.00 - 6.00 (nro 4): aika j\xe4i aikalistaan"), std::string::npos)
      << log;
  EXPECT_NE(log.find("V\xe4liaikoja puuttuu (nro 4): aika j\xe4i aikalistaan"), std::string::npos) << log;

  // F6 on the last row: "Vaikka puuttuu väliaikoja ?"; Enter (Ei) stores nothing.
  Last(main);
  program_.Key(XK_F6);
  XWindow question = program_.WaitForWindow("Varmista", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  Shoot(question, "last_lap_split_missing_question");
  ASSERT_TRUE(program_.AnswerBox("Varmista"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(CompetitorAt(OfBib(4)).rounds, 1) << "Ei kept the lap";
  EXPECT_EQ(GetFinishTime(OfBib(4)), 0);
  EXPECT_EQ(program_.Windows().size(), windows) << "a box after Ei: " << program_.TitleList();

  // F6 again, Kyllä: lap 2 and the finish.
  Last(main);
  program_.Key(XK_F6);
  question = program_.WaitForWindow("Varmista", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  program_.ClickBoxButton(question, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmista"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(CompetitorAt(OfBib(4)).rounds, 2);
  EXPECT_EQ(GetFinishTime(OfBib(4)), Hms(10, 10, 30));

  // A read after the finish stores no third lap.
  read(4, "10:15:30");
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && TimedRows() == 6; }, 40));
  EXPECT_EQ(CompetitorAt(OfBib(4)).rounds, 2) << "a third lap in a two-lap class";
  EXPECT_EQ(program_.Windows().size(), windows) << program_.TitleList();
  Shoot(main, "lap_after_finish_kept_on_its_row");
}

}  // namespace
}  // namespace tikora::program
