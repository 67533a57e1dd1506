// The real program, the `tikora` binary on the test's own X server, on a race day where
// bibs are shared: H21 runs 1-3, a relay's teams are 1 and 2 with first legs 101 and
// 102, and N21 is drawn 101-102. Rows given to H21 1, N21 101 and the first leg 101 stay
// with those records through a save, "Uusinta-aloitus tälle kisalle" and the rescue of
// the interim save; a corrected given time reaches its competitor; a deleted given time
// leaves the competitor and comes back to it from the timing history. What the program
// holds is read back from the interim save that F2 writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/tests/real_program.h"
#include "mainwindow/tests/screen/time_list_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "mainwindow/file_commands.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/dialog_templates.h"
#include "services/history_window.h"
#include "services/time_list.h"

namespace tikora::program {
namespace {

constexpr TimeValue H(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

// A record as the rows name it: class, bib and leg.
using Holder = std::tuple<int, int, int>;
Holder HolderOf(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  return {c.classIndex, c.bib, c.leg};
}

class TimeListCorrectionsRealProgramTest : public TimeListProgramTest {
 protected:
  // The race day, with three finishes given in an earlier session; the rows in time
  // order are H21 1, N21 101 and the relay's first leg 101.
  std::string Competition() {
    Event().Reset();
    Times().Reset();
    const int men = CreateClass(0, "H21", 0);
    int h21[4] = {};
    for (int bib = 1; bib <= 3; ++bib) {
      h21[bib] = AddCompetitor(men, bib, bib == 1 ? "Hiihtaja Heikki" : "Laine Lasse", false);
      SetStartTime(h21[bib], H(10, 0, 0), false, false);
    }
    const int women = CreateClass(0, "N21", 0);
    int n21 = -1;
    for (int bib = 101; bib <= 102; ++bib) {
      const int i = AddCompetitor(women, bib, bib == 101 ? "Ahonen Aku" : "Niemi Nora", false);
      SetStartTime(i, H(10, 0, 0), false, false);
      if (bib == 101) n21 = i;
    }
    const int relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    int firstLeg = -1;
    for (int team = 1; team <= 2; ++team) {
      std::vector<int16_t> members(8, -1);
      CheckRelayTeam(AddRelayTeam(relay, team, "Oulu", team == 1 ? "Oulu 1" : "Oulu 2", 0), members, 3);
      for (int16_t m : members)
        if (m >= 0) SetStartTime(m, H(10, 0, 0), false, false);
      if (team == 1) firstLeg = members[1];
    }
    EXPECT_EQ(CompetitorAt(firstLeg).bib, 101);
    const std::pair<int, TimeValue> given[] = {{h21[1], H(10, 30, 0)}, {n21, H(10, 31, 0)}, {firstLeg, H(10, 32, 0)}};
    for (const auto& [competitor, finish] : given) {
      SetFinishTime(competitor, finish, false);
      RecomputeCompetitor(competitor);
      TimeEntry* row = InsertTimeEntry(finish, false);
      row->source = 'A';
      row->competitor = static_cast<int16_t>(competitor);
      row->flags |= kEntryAssigned;
      row->SetUse(kUseFinish);
      holders_.push_back(HolderOf(competitor));
    }
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    Times().Reset();
    return path;
  }

  // The holders of the timed rows in list order, with their times.
  static std::vector<std::pair<TimeValue, Holder>> Rows() {
    std::vector<std::pair<TimeValue, Holder>> rows;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      if (row->HasTime() && row->InUse())
        rows.push_back({row->time, row->competitor >= 0 ? HolderOf(row->competitor) : Holder{-1, -1, -1}});
    return rows;
  }
  std::vector<std::pair<TimeValue, Holder>> Given() const {
    return {{H(10, 30, 0), holders_[0]}, {H(10, 31, 0), holders_[1]}, {H(10, 32, 0), holders_[2]}};
  }
  static int Find(const Holder& holder) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (HolderOf(i) == holder) return i;
    return -1;
  }

  // "Poistetaan vanhan kilpailun tiedot" has "Ei" as its default: Kyllä is clicked.
  void ConfirmClearing() {
    XWindow box = program_.WaitForWindow("Varmistus");
    ASSERT_TRUE(box) << program_.TitleList();
    program_.ClickBoxButton(box, 0, 2);
    ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
    program_.WaitUntil([] { return false; }, 25);
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    program_.Screenshot(window, "mainwindow_real_" + name);
  }

  std::vector<Holder> holders_;
};

TEST_F(TimeListCorrectionsRealProgramTest, GivenRowsKeepTheirRecordsAndCorrectionsReachThem) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(Rows(), Given()) << "as opened";
  const int32_t firstResult = CompetitorAt(Find(holders_[0])).totalTime;
  ASSERT_GT(firstResult, 0);

  // Saved by the program ("Talleta uudelleen") and opened again from the file.
  std::filesystem::remove(home_.path() / "kisa.klo");
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdSaveAgain)) << program_.WalkFailure();
  ASSERT_TRUE(program_.WaitForFile("kisa.klo", ";")) << program_.Output();
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdRestartCompetition)) << program_.WalkFailure();
  ASSERT_NO_FATAL_FAILURE(ConfirmClearing());
  Shoot(main, "shared_bibs_reopened");
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(Rows(), Given()) << "after Uusinta-aloitus";

  // The rescue of the interim save just written.
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdOpenInterimSave)) << program_.WalkFailure();
  ASSERT_NO_FATAL_FAILURE(ConfirmClearing());
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(Rows(), Given()) << "after the rescue";

  // Enter over the first row's time: "Ajan muutos", the corrected time, OK. The row
  // moves to the end and H21 1 has the corrected finish and result.
  // (Page Up to the first row: Home would start the view over without the given rows.)
  program_.Focus(main);
  program_.Key(XK_Prior);
  program_.Move(main, 20, main.height / 2);
  program_.WaitUntil([] { return false; }, 10);
  program_.Key(XK_Return);
  XWindow correction = program_.WaitForWindow("Ajan muutos", 500);
  ASSERT_TRUE(correction) << program_.TitleList();
  program_.Focus(correction);
  program_.Type("12.07.45,00\n");
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  program_.WaitUntil([] { return false; }, 10);
  Shoot(main, "corrected_given_time");
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  std::vector<std::pair<TimeValue, Holder>> want = Given();
  want.erase(want.begin());
  want.push_back({H(12, 7, 45), holders_[0]});
  EXPECT_EQ(Rows(), want) << "the corrected row in its place";
  int h21 = Find(holders_[0]);
  ASSERT_GE(h21, 0);
  EXPECT_EQ(CompetitorAt(h21).finishTime, H(12, 7, 45));
  EXPECT_EQ(CompetitorAt(h21).totalTime, firstResult + H(12, 7, 45) - H(10, 30, 0)) << "the result recomputed";
  EXPECT_EQ(CompetitorAt(Find(holders_[1])).finishTime, H(10, 31, 0)) << "N21 101 untouched";

  // Del on the corrected row (the last), Kyllä: the time leaves H21 1 too.
  program_.Focus(main);
  program_.Key(XK_End);
  program_.WaitUntil([] { return false; }, 10);
  program_.Key(XK_Delete);
  XWindow box = program_.WaitForWindow("Pois", 250);
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "delete_given_time_from_competitor");
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Pois"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  want.pop_back();
  EXPECT_EQ(Rows(), want);
  h21 = Find(holders_[0]);
  EXPECT_EQ(CompetitorAt(h21).finishTime, 0);
  EXPECT_EQ(CompetitorAt(h21).totalTime, 0);

  // The timing history puts it back, given to H21 1 again.
  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdToggleJournal)) << program_.WalkFailure();
  XWindow journal = program_.WaitForWindow("Ajanoton historiaa");
  ASSERT_TRUE(journal) << program_.TitleList();
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*HistoryDialogTemplate(), kHistoryList, &x, &y, true));
  program_.Click(journal, x, y, 1, true);
  ASSERT_TRUE(program_.WaitUntil([&] {
    if (!ReadBackInterimSave(main)) return false;
    const int i = Find(holders_[0]);
    return i >= 0 && CompetitorAt(i).finishTime == H(12, 7, 45);
  }, 20)) << "the removed time did not come back to H21 1";
  want.push_back({H(12, 7, 45), holders_[0]});
  EXPECT_EQ(Rows(), want);
  Shoot(main, "deleted_given_time_restored");
}

// A damaged line in the competition's time-list file: the program opens telling it, the
// sound rows on both sides of it are in the list, and the damaged file is kept aside.
TEST_F(TimeListCorrectionsRealProgramTest, ADamagedListLineIsToldAndTheRowsAroundItRead) {
  const std::string competition = Competition();
  std::ofstream(home_.File("kisa.klo"), std::ios::binary) << "A 10.30.00,00;3;0;0\r\n"
                                                          << std::string(11, '\x1a') << "\r\n"
                                                          << "B 10.40.00,00;0;0;0\r\n";
  std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n";
  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {competition}, {}, &why)) << why;
  XWindow box = program_.WaitForWindow("Vioittunut tiedosto");
  ASSERT_TRUE(box) << program_.TitleList() << program_.Output();
  Shoot(box, "damaged_list_line_told");
  ASSERT_TRUE(program_.AnswerBox("Vioittunut tiedosto"));
  XWindow main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.TitleList();
  program_.WaitUntil([] { return false; }, 25);
  Shoot(main, "damaged_list_line_rows_read");
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  std::string sources;
  for (const TimeEntry* row = Times().head; row; row = row->next)
    if (row->HasTime()) sources += row->source;
  EXPECT_EQ(sources, "AB");
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "kisa.klo.vioittunut"));
}

}  // namespace
}  // namespace tikora::program
