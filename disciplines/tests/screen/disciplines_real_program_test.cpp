// The moose-skiing entry and lists, the lap window, a series, team formation and the
// ranking pages driven in the real program: the tikora binary is started over a
// competition file written here, its menus are reached by the mouse and its dialogs filled
// by clicks and typing. What the program did is read back from the files it writes: its
// print file, its settings, the companion file of the correct distances, the pages and
// the interim save (F2); the menu switches are seen in pictures of their menus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/mass_ranking.h"
#include "disciplines/moose_entry.h"
#include "disciplines/moose_lists.h"
#include "disciplines/ranking_dialog.h"
#include "disciplines/ranking_web_pages.h"
#include "disciplines/series_competitions.h"
#include "disciplines/team_formation.h"
#include "services/class_selection.h"
#include "mainwindow/main_menu.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/messages.h"
#include "results/list_dialogs.h"
#include "results/moose_scoring.h"
#include "results/split_values.h"
#include "results/tests/list_competition.h"
#include "results/tests/screen/program_home.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {
namespace {

constexpr int32_t kHour = 360000;

// The clock time of day now, in hundredths, as the program reads it.
int32_t TimeOfDayNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100;
}

// One program over one competition file in a home of its own; the competition is built
// in this process and saved before the program starts.
class RealDisciplinesTest : public ProgramHomeTest {
 protected:
  RealDisciplinesTest() : ProgramHomeTest("disciplines_real") {}

  void SetUp() override {
    ProgramHomeTest::SetUp();
    if (IsSkipped()) return;
    // Lists go to a file the test can read.
    ASSERT_NO_FATAL_FAILURE(WriteShippedSettings());
    SetWorkFolder(home_.path().string());
    Event().Reset(60, 8);
  }

  // Saves the competition built so far as kisa.dat and starts the program over it.
  void StartOverCompetition(const std::vector<std::string>& environment = {}) {
    competition_ = SaveCompetition();
    ASSERT_FALSE(competition_.empty());
    std::string refused;
    ASSERT_GE(OpenCompetitionFile(competition_, [&](const OperatorMessage& m) { refused = m.text + " " + m.caption; }), 0)
        << refused;
    Event().Reset();
    ASSERT_TRUE(StartOn(competition_, environment));
  }

  // A menu command by the mouse; the window titled `title` it opens, with the keyboard.
  // A main window still taking back the keyboard from a dialog just closed may miss the
  // first try: the command is tried again.
  XWindow MenuCommand(int commandId, const std::string& title) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (program_.MenuCommandByClick(main_, commandId)) {
        if (XWindow opened = program_.WaitForWindow(title, 250)) {
          program_.Focus(opened);
          return opened;
        }
      }
    }
    program_.ScreenshotAll("disciplines_real_menu_failed");
    return {};
  }
  // A command that opens no window of its own (a switch, a box, files).
  void RunCommand(int commandId) {
    EXPECT_TRUE(program_.MenuCommandByClick(main_, commandId)) << commandId << ": " << program_.WalkFailure();
  }

  // The menu that holds `commandId`, opened by the mouse down to it, as a picture of the
  // item's row; the menus are closed again. The pointer rests on the menu's title or on
  // the item that opened the submenu, the same each time.
  platform::screen::Image MenuItemRow(int commandId, const std::string& name) {
    const MenuPath found = FindMenuPath(commandId);
    const int title = found.title;
    const std::vector<std::pair<int, int>>& path = found.steps;
    platform::screen::Image row;
    if (title < 0) return row;
    program_.Focus(main_);
    program_.Move(main_, RealProgram::kMenuTitleX[title], RealProgram::kMenuTitleY);
    for (int i = 0; i < 5; ++i) PollPause();
    program_.Click(main_, RealProgram::kMenuTitleX[title], RealProgram::kMenuTitleY);
    XWindow popup;
    for (size_t level = 0; level < path.size(); ++level) {
      // A program under the sanitizers opens its menus slowly: the wait is generous.
      program_.WaitUntil([&] { popup = program_.Popup(main_, static_cast<int>(level)); return static_cast<bool>(popup); },
                         750);
      if (!popup) break;
      for (int i = 0; i < 5; ++i) PollPause();
      if (level + 1 == path.size()) break;
      const auto [index, shown] = path[level];
      const int x = popup.width / 2, y = static_cast<int>((index + 0.5) * popup.height / shown);
      program_.Move(popup, x - 1, y);
      for (int i = 0; i < 3; ++i) PollPause();
      program_.Move(popup, x, y);
    }
    if (popup) {
      // The row is read once the menu has been drawn: an undrawn one shows what lay beneath.
      program_.WaitUntilPainted(popup, 100);
      const platform::screen::Image whole = program_.Screenshot(popup, name);
      const auto [index, shown] = path.back();
      const int top = index * whole.height / shown, bottom = (index + 1) * whole.height / shown;
      row.width = whole.width;
      row.height = bottom - top;
      row.rgb.assign(whole.rgb.begin() + static_cast<long>(top) * whole.width * 3,
                     whole.rgb.begin() + static_cast<long>(bottom) * whole.width * 3);
    }
    // One Escape closes the menus, submenus and all. A second one, sent while a slow
    // program has not yet taken the first, would reach what opens next (the menu or the
    // dialog of the next command) and close it.
    if (program_.OpenPopups() > 0) {
      program_.Key(XK_Escape);
      EXPECT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; })) << "Escape left the menu open";
    }
    // The next click on the menu bar comes once the program has drawn its window again
    // where the menu was: a slow program still busy with the closed menu answered none.
    program_.WaitUntilPainted(main_, 100);
    return row;
  }

  // A screenshot once the window has taken in what was typed and clicked: taken again
  // until two in a row are the same.
  void Shoot(const XWindow& window, const std::string& name) {
    Image last = program_.Screenshot(window, name);
    for (int k = 0; k < 50; ++k) {
      for (int pause = 0; pause < 5; ++pause) PollPause();
      Image now = program_.Screenshot(window, name);
      if (now.rgb == last.rgb) return;
      last = std::move(now);
    }
  }

  // Replaces the text of an edit field of the dialog.
  void SetField(const XWindow& dialog, const char* templateName, int id, const std::string& text) {
    ASSERT_TRUE(program_.ClickControl(dialog, templateName, id)) << id;
    program_.Key(XK_Home);
    program_.Key(XK_End, ShiftMask);
    program_.Key(XK_Delete);
    program_.Type(text);
  }
  void Click(const XWindow& dialog, const char* templateName, int id) {
    ASSERT_TRUE(program_.ClickControl(dialog, templateName, id)) << id;
  }

  // Clicks the control until `done` holds: a button the program enables only after the
  // previous step has been handled takes the click once it is ready.
  bool ClickUntil(const XWindow& dialog, const char* templateName, int id, const std::function<bool()>& done) {
    for (int k = 0; k < 20; ++k) {
      if (!program_.ClickControl(dialog, templateName, id)) return false;
      if (program_.WaitUntil(done, 50)) return true;
    }
    return false;
  }

  // The interim save (F2) read back into this process.
  void ReadInterimSave() {
    SetWorkFolder(home_.path().string());
    ASSERT_TRUE(ReadBackInterimSave()) << "F2 wrote no interim save";
  }

  // A class of the built competition with its own number in its record, as a saved
  // file must have it.
  int NewClass(std::string_view code, std::string_view name, float km, char technique) {
    const int cls = built_.Class(code, name, km, technique);
    ClassAt(cls).seq = static_cast<uint8_t>(cls);
    return cls;
  }

  // A moose class of one hunter whose first estimate is at control 5.
  int MooseClass() {
    const int moose = NewClass("HH", "Hirvenhiihto", 8.0f, 'P');
    ClassRecord& c = ClassAt(moose);
    c.flags[0] |= kClassByPoints;
    c.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
    c.basePoints = 300;
    c.orderValue = 360;  // the class best 1.00.00
    const int hunter = built_.Add(moose, 11, "Virtanen Ville", "Er\xe4veikot", tikora::testing::kTen,
                                  tikora::testing::kTen + kHour);
    CompetitorAt(hunter).firControl = 5;
    return moose;
  }

  // A key of the series' file list, or with none the series' identifier.
  std::function<void(const char*, const std::string&)> SeriesSetting() {
    return [this](const char* key, const std::string& value) {
      if (key) Setting("CUP1", key, value);
      else Setting("Sarjakisa", "Tunniste", value);
    };
  }

  std::string competition_;
  tikora::testing::ListCompetition built_;
};

TEST_F(RealDisciplinesTest, MooseDistancesAndEstimatesAreEnteredAndTheListPrinted) {
  MooseClass();
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Hirvenhiihto, "Anna oikeat arviot (HH)": control 5 is at 110 and 155 metres.
  XWindow distances = MenuCommand(40092, "Arviointirastien m\xc3\xa4\xc3\xa4ritys");
  ASSERT_TRUE(distances) << program_.TitleList();
  SetField(distances, "HIRVIARVIOT", kEstNumber, "5");
  SetField(distances, "HIRVIARVIOT", kEstPair, "110, 155");
  Click(distances, "HIRVIARVIOT", kEstAdd);
  EXPECT_TRUE(ClickUntil(distances, "HIRVIARVIOT", kEstSave, [&] {
    return platform::ProfileGetString("HHARVIOT", "5", "", Home("kisa.txt")) == "110, 155";
  })) << RealProgram::ReadFile(Home("kisa.txt"));
  Shoot(distances, "disciplines_real_correct_distances");
  Click(distances, "HIRVIARVIOT", kEstClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Arviointirastien"));

  // "Pisteanto (HH)": the competitor's estimates 120 and 150 and shooting 8.
  XWindow entry = MenuCommand(40090, "Hirvenhiihdon arviot ja ammunta");
  ASSERT_TRUE(entry) << program_.TitleList();
  SetField(entry, "HIRVET", kMooseBib, "11\n");
  SetField(entry, "HIRVET", kMooseEstimates1, "120, 150\n");
  SetField(entry, "HIRVET", kMooseShooting1, "8\n");
  Shoot(entry, "disciplines_real_moose_entry");
  Click(entry, "HIRVET", kMooseClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Hirvenhiihdon arviot"));

  // "Tulokset", "Valitse sarjat": every class ticked and listed.
  XWindow results = MenuCommand(kCmdMooseResultsChoose, "Hirvenhiihto/-juoksu tulokset");
  ASSERT_TRUE(results) << program_.TitleList();
  Click(results, "TULOKSET", kSlipsTickAll);
  Click(results, "TULOKSET", kSlipsPrint);
  // Time 300, estimates 10 m and 5 m off 270, shooting 8 48: 618 points, and the
  // correct distances under the list.
  EXPECT_TRUE(program_.WaitUntil([&] {
    const std::string printed = Printed();
    return printed.find("Virtanen Ville") != std::string::npos && printed.find("618") != std::string::npos &&
           printed.find("Rasti: oikeat arviot") != std::string::npos && printed.find("155") != std::string::npos;
  })) << Printed();
  Shoot(results, "disciplines_real_moose_results");
  Click(results, "TULOKSET", kSlipsClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Hirvenhiihto/-juoksu tulokset"));
}

// The switches of the moose menu show their state in the menu and change what follows:
// the correct distances leave the lists, the list style is kept in the settings. The
// team competitions without a class for the teams tell why nothing opens.
TEST_F(RealDisciplinesTest, MooseMenuSwitchesShowTheirStateAndChangeTheLists) {
  MooseClass();
  platform::ProfileWriteString("HHARVIOT", "5", "110, 155", Home("kisa.txt"));
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // "Oikeat arviot mukaan HH-tuloksiin": off, and the item says so.
  const Image listed = MenuItemRow(kCmdToggleCorrectEstimates, "disciplines_real_menu_estimates_listed");
  RunCommand(kCmdToggleCorrectEstimates);
  const Image hidden = MenuItemRow(kCmdToggleCorrectEstimates, "disciplines_real_menu_estimates_hidden");
  EXPECT_NE(listed.rgb, hidden.rgb) << "the item reads \"Ei oikeita arvioita\"";
  XWindow results = MenuCommand(kCmdMooseResultsChoose, "Hirvenhiihto/-juoksu tulokset");
  ASSERT_TRUE(results) << program_.TitleList();
  Click(results, "TULOKSET", kSlipsTickAll);
  Click(results, "TULOKSET", kSlipsPrint);
  EXPECT_TRUE(program_.WaitUntil([&] { return Printed().find("Virtanen Ville") != std::string::npos; })) << Printed();
  Click(results, "TULOKSET", kSlipsClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Hirvenhiihto/-juoksu tulokset"));
  EXPECT_EQ(Printed().find("Rasti: oikeat arviot"), std::string::npos) << Printed();
  // On again: checked.
  RunCommand(kCmdToggleCorrectEstimates);
  const Image again = MenuItemRow(kCmdToggleCorrectEstimates, "disciplines_real_menu_estimates_listed_again");
  EXPECT_NE(again.rgb, hidden.rgb);

  // "HTML-tulokset" > "Tiivistetty", then "Monirivinen": the check moves and the style is
  // kept for the next start.
  const Image compactBefore = MenuItemRow(kCmdMooseHtmlCompact, "disciplines_real_menu_style_none");
  RunCommand(kCmdMooseHtmlCompact);
  EXPECT_TRUE(program_.WaitUntil([&] { return Ini("Tulostus", "Hirvimalli") == "Tiivistetty"; }))
      << Ini("Tulostus", "Hirvimalli");
  const Image compactChecked = MenuItemRow(kCmdMooseHtmlCompact, "disciplines_real_menu_style_compact");
  EXPECT_NE(compactBefore.rgb, compactChecked.rgb);
  const Image multiUnchecked = MenuItemRow(kCmdMooseHtmlMultiLine, "disciplines_real_menu_style_compact_other");
  RunCommand(kCmdMooseHtmlMultiLine);
  EXPECT_TRUE(program_.WaitUntil([&] { return Ini("Tulostus", "Hirvimalli") == "Monirivinen"; }))
      << Ini("Tulostus", "Hirvimalli");
  EXPECT_NE(MenuItemRow(kCmdMooseHtmlMultiLine, "disciplines_real_menu_style_multiline").rgb, multiUnchecked.rgb);
  EXPECT_NE(MenuItemRow(kCmdMooseHtmlCompact, "disciplines_real_menu_style_multiline_other").rgb, compactChecked.rgb);

  // "Uudet" > "Joukkuekilpailut" with no class for the teams.
  RunCommand(40023);
  const XWindow told = program_.WaitForWindow("Joukkueiden muodostus");
  ASSERT_TRUE(told) << program_.TitleList();
  program_.Screenshot(told, "disciplines_real_no_team_class");
  EXPECT_TRUE(program_.AnswerBox("Joukkueiden muodostus"));
  EXPECT_FALSE(program_.FindWindow("Joukkueiden muodostus"));
}

TEST_F(RealDisciplinesTest, TheLapWindowCountsLapsWithF6UpToTheFinish) {
  // A mass start five minutes ago: the class and its skiers have the same start.
  const int32_t start = std::max(0, TimeOfDayNow() - 30000);
  const int h21 = NewClass("H21", "Miehet", 10.0f, 'V');
  ClassAt(h21).firstStart = start;
  SetLapTimeLimits(h21, 1, 99999999, 3);
  built_.Add(h21, 1, "Aalto Antti", "Lahti", start, 0);
  built_.Add(h21, 2, "Berg Bertil", "Kainuu", start, 0);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  XWindow laps = MenuCommand(40034, "Kierroslaskenta");
  ASSERT_TRUE(laps) << program_.TitleList();
  Click(laps, "KIERROKSET", kClassGridFirst);  // the only class's box takes the template's place
  Click(laps, "KIERROKSET", kLapFetch);
  // Three laps of both: F6 records the selected one's lap and moves to the next row.
  // Each press is let show in the window before the next, so that no lap is shorter
  // than the class's shortest (a hundredth).
  for (int k = 0; k < 6; ++k) {
    const Image before = program_.Screenshot(laps, "disciplines_real_laps");
    program_.Key(XK_F6);
    EXPECT_TRUE(program_.WaitUntil([&] { return program_.Screenshot(laps, "disciplines_real_laps").rgb != before.rgb; },
                                   250))
        << "press " << k + 1;
    for (int pause = 0; pause < 3; ++pause) PollPause();
  }
  Shoot(laps, "disciplines_real_laps");
  Click(laps, "KIERROKSET", kLapPrint);
  EXPECT_TRUE(program_.WaitUntil([&] { return Printed().find("Berg Bertil") != std::string::npos; })) << Printed();
  Click(laps, "KIERROKSET", kLapDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Kierroslaskenta"));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(CompetitorAt(i).rounds, 3) << i << "\n" << program_.Output();
    EXPECT_GT(CompetitorAt(i).finishTime, 0) << "the last lap is the finish";
    EXPECT_EQ(GetStartTime(i), start) << "the start survives the save";
    const int32_t firstLap = GetLapNodeTime(i, -1) - start;
    EXPECT_GT(firstLap, 0);
    EXPECT_LT(firstLap, kHour) << "lap 1 counts from the start";
  }
}

// Three races of one class, each a file of its own, as the series CUP1; Berg missed the
// second. Left built: the base competition of the same three skiers.
void SaveThreeRaces(const std::function<void(const char*, const std::string&)>& setting, const std::string& folder) {
  struct Result {
    const char* name;
    int32_t time;
  };
  const std::vector<std::vector<Result>> races = {
      {{"Aalto Antti", kHour}, {"Berg Bertil", kHour + 6000}, {"Corte Carl", kHour + 12000}},
      {{"Aalto Antti", kHour + 3000}, {"Corte Carl", kHour + 6000}},
      {{"Berg Bertil", kHour - 6000}, {"Aalto Antti", kHour + 1000}, {"Corte Carl", kHour + 18000}},
  };
  for (size_t r = 0; r < races.size(); ++r) {
    Event().Reset(60, 8);
    const int cls = CreateClass(0, "H21", 0);
    int bib = 1;
    int placing = 1;
    for (const Result& x : races[r]) {
      const int i = AddCompetitor(cls, bib++, x.name, false);
      CompetitorAt(i).totalTime = x.time;
      CompetitorAt(i).finishTime = x.time;
      CompetitorAt(i).rank = static_cast<int16_t>(placing++);
    }
    const std::string file = folder + "/osa" + std::to_string(r + 1) + ".dat";
    ASSERT_GE(SaveCompetitionFile(file), 0);
    setting(std::to_string(r + 1).c_str(), file);
  }
  setting(nullptr, "CUP1");
  Event().Reset(60, 8);
  const int cls = CreateClass(0, "H21", 0);
  for (const char* name : {"Aalto Antti", "Berg Bertil", "Corte Carl"}) AddCompetitor(cls, 0, name, true);
}

TEST_F(RealDisciplinesTest, ASeriesIsComputedOverThreeCompetitionFiles) {
  ASSERT_NO_FATAL_FAILURE(SaveThreeRaces(SeriesSetting(), home_.path().string()));
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Uudet, "Sarjakilpailut": all races counted, by the sum of times.
  XWindow series = MenuCommand(40272, "Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << program_.TitleList();
  Click(series, "SARJAKILPAILUT", kSeriesAll);
  Click(series, "SARJAKILPAILUT", kSeriesTimeSum);
  Click(series, "SARJAKILPAILUT", kSeriesCompute);
  Shoot(series, "disciplines_real_series");
  Click(series, "SARJAKILPAILUT", platform::IDOK);
  ASSERT_TRUE(program_.WaitForWindowGone(series.title));
  // The choices are kept for the next time.
  EXPECT_EQ(platform::ProfileGetString("Sarjakisa", "Luonne", "", Home("Tikora.ini")), "2");
  EXPECT_EQ(platform::ProfileGetString("Sarjakisa", "Tyyppi", "", Home("Tikora.ini")), "0");

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  EXPECT_EQ(CompetitorAt(0).totalTime, 3 * kHour + 4000);
  EXPECT_TRUE(CompetitorAt(1).flags & kFlagOutOfResults) << "Berg missed the second race";
  EXPECT_EQ(CompetitorAt(2).totalTime, 3 * kHour + 36000);
}

// "Sijapisteet" over the best two races: the printed list under each skier and the page
// give each race the points of its placing by the settings' default table (30 for the
// first, 29 for the second, 28 for the third), the race not counted struck out on the
// page. Aalto placed 1, 1, 2; Berg 2, -, 1; Corte 3, 2, 3. A result list printed after the
// window has closed has no race rows.
TEST_F(RealDisciplinesTest, SeriesPlacingPointsArePrintedAndPagedForEachRace) {
  ASSERT_NO_FATAL_FAILURE(SaveThreeRaces(SeriesSetting(), home_.path().string()));
  Setting("Tulostus", "HISTORIA", "10");  // "Osakilpailut" under each row
  Setting("Sarjakisa", "Field_1", "n");
  Setting("Sarjakisa", "Field_2", "206");
  // "Tuloksiin otetaan " 2, at least 2, as the window kept them the last time.
  Setting("Sarjakisa", "Luonne", "1");
  Setting("Sarjakisa", "Parhaita", "2");
  Setting("Sarjakisa", "Minimi", "2");
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition({"TIKORA_FILE_CHOOSER=fltk"}));

  XWindow series = MenuCommand(40272, "Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << program_.TitleList();
  Click(series, "SARJAKILPAILUT", kSeriesPlacePoints);
  Click(series, "SARJAKILPAILUT", kSeriesCompute);
  EXPECT_TRUE(ClickUntil(series, "SARJAKILPAILUT", kSeriesPrint, [&] {
    return Printed().find("Osakilpailut:") != std::string::npos;
  })) << Printed();
  const std::string list = Printed();
  for (const char* row : {" 1:  30 (1); 2:  30 (1); 3:  29 (2);", " 1:  29 (2); 2: - (-); 3:  30 (1);",
                          " 1:  28 (3); 2:  29 (2); 3:  28 (3);"})
    EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << list;
  Click(series, "SARJAKILPAILUT", kSeriesHtml);
  ASSERT_TRUE(program_.ChooseFile("Minne HTML", Home("sarja.htm"))) << program_.TitleList();
  ASSERT_TRUE(program_.WaitForFile("sarja.htm", "</HTML>"));
  const std::string page = RealProgram::ReadFile(Home("sarja.htm"));
  for (const char* cells : {"<td> 30 (1) </td><td> 30 (1) </td><td><strike> 29 (2)</strike></td>",
                            "<td> 29 (2) </td><td> - (-)</td><td> 30 (1) </td>",
                            "<td> 28 (3) </td><td> 29 (2) </td><td><strike> 28 (3)</strike></td>"})
    EXPECT_NE(page.find(cells), std::string::npos) << cells << "\n" << page;
  Shoot(series, "disciplines_real_series_points");
  Click(series, "SARJAKILPAILUT", platform::IDOK);
  ASSERT_TRUE(program_.WaitForWindowGone(series.title));

  // "Tulokset", "Valitse sarjat": every class ticked and printed after the window closed.
  const size_t before = Printed().size();
  XWindow results = MenuCommand(40001, "Tulosliuskat");  // "&Tulosliuskat rastimalla"
  ASSERT_TRUE(results) << program_.TitleList();
  Click(results, "TULOKSET", kSlipsTickAll);
  Click(results, "TULOKSET", kSlipsPrint);
  EXPECT_TRUE(program_.WaitUntil([&] { return Printed().find("Aalto Antti", before) != std::string::npos; })) << Printed();
  Shoot(results, "disciplines_real_series_results_after");
  EXPECT_EQ(Printed().find(" 1: ", before), std::string::npos) << Printed().substr(before);
  Click(results, "TULOKSET", kSlipsClose);
}

// A cup of "MC-pisteet" over the best two races with the shipped settings: the printed
// list shows each total (Aalto 1, 1: 200; Berg 2, 1: 180; Corte 2, 3: 140) where the
// settings' columns had the final time, and no "0.00,0"; "&HTML-tulokset" without a layout
// for the series says so and asks no file, with one it writes the page and names it in
// the notes; "Sarjan tilanne" shows the points as the result. The base's split point and
// Aalto's split stay.
TEST_F(RealDisciplinesTest, ACupSeriesPrintsPagesAndShowsItsTotals) {
  ASSERT_NO_FATAL_FAILURE(SaveThreeRaces(SeriesSetting(), home_.path().string()));
  ASSERT_GE(SetClassPointNode(1, 5.0f, 0, 'V', 'V', 'G'), 0);
  ASSERT_GE(SetPointNode(true, 0, 5.0f, tikora::testing::kTen + kHour / 2, 'V'), 0);
  Setting("Sarjakisa", "Luonne", "1");
  Setting("Sarjakisa", "Parhaita", "2");
  Setting("Sarjakisa", "Minimi", "2");
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition({"TIKORA_FILE_CHOOSER=fltk"}));

  XWindow series = MenuCommand(40272, "Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << program_.TitleList();
  Click(series, "SARJAKILPAILUT", kSeriesCupPoints);
  Click(series, "SARJAKILPAILUT", kSeriesCompute);
  EXPECT_TRUE(ClickUntil(series, "SARJAKILPAILUT", kSeriesPrint, [&] {
    return Printed().find("Osakilpailut:") != std::string::npos;
  })) << Printed();
  const std::string list = Printed();
  EXPECT_EQ(list.find("0.00,0"), std::string::npos) << list;
  for (const auto& [name, total] : std::vector<std::pair<std::string, std::string>>{
           {"Aalto Antti", " 200"}, {"Berg Bertil", " 180"}, {"Corte Carl", " 140"}}) {
    const size_t at = list.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << list;
    EXPECT_NE(list.substr(at, list.find('\n', at) - at).find(total), std::string::npos) << name << "\n" << list;
  }

  // No layout for the series in the shipped settings: told, no file asked, none written.
  Click(series, "SARJAKILPAILUT", kSeriesHtml);
  XWindow box = program_.WaitForWindow("Sarjakisa");
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "disciplines_real_cup_series_no_layout");
  ASSERT_TRUE(program_.AnswerBox("Sarjakisa"));
  EXPECT_FALSE(program_.WaitForWindow("Minne HTML", 100)) << "a file was asked for a page it cannot fill";
  for (const auto& entry : std::filesystem::directory_iterator(home_.path()))
    EXPECT_NE(entry.path().extension(), ".htm") << entry.path();

  // With a layout the page is written and named.
  Setting("Sarjakisa", "Field_1", "n");
  Setting("Sarjakisa", "Field_2", "c");
  Setting("Sarjakisa", "Field_3", "206");
  Setting("Sarjakisa", "Field_4", "o");
  Click(series, "SARJAKILPAILUT", kSeriesHtml);
  ASSERT_TRUE(program_.ChooseFile("Minne HTML", Home("cup.htm"))) << program_.TitleList();
  ASSERT_TRUE(program_.WaitForFile("cup.htm", "</HTML>"));
  EXPECT_NE(RealProgram::ReadFile(Home("cup.htm")).find("Aalto Antti"), std::string::npos);
  program_.WaitUntilPainted(series, 100);
  // The notes list scrolled to its end (its scroll bar's arrow at the foot) shows the
  // print and the page told.
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);
  const platform::Rect notes = platform::DialogUnitsToPixels(7, 236, 307, 58);  // the notes list
  for (int k = 0; k < 6; ++k)
    program_.Click(series, static_cast<int>(notes.right * sx) - 10, static_cast<int>(notes.bottom * sy) - 24);
  Shoot(series, "disciplines_real_cup_series_told");
  Click(series, "SARJAKILPAILUT", platform::IDOK);
  ASSERT_TRUE(program_.WaitForWindowGone(series.title));

  // "Sarjan tilanne": the result column holds the points.
  XWindow situation = MenuCommand(1063, "1: H21");
  ASSERT_TRUE(situation) << program_.TitleList();
  Shoot(situation, "disciplines_real_cup_series_situation");
  program_.Close(situation);
  ASSERT_TRUE(program_.WaitForWindowGone("1: H21"));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 200);
  EXPECT_FLOAT_EQ(CompetitorAt(1).points, 180);
  EXPECT_FLOAT_EQ(CompetitorAt(2).points, 140);
  uint32_t split = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(0), 5.0f, 'V', &split), 0) << "Aalto's split stays";
  EXPECT_EQ(split, static_cast<uint32_t>(tikora::testing::kTen + kHour / 2));
  EXPECT_EQ(FindClassPointValue(1, 5.0f, 'V'), 0) << "the class's split point stays";
}

TEST_F(RealDisciplinesTest, TeamsAreFormedByClubWithClubPointsByPlacing) {
  // The points table comes with the settings at start-up.
  Setting("Pisteet", "Jako", "10,8,6,5,4,3,2,1");
  Setting("Pisteet", "kpl", "2");
  const int source = NewClass("H21", "Miehet", 10.0f, 'V');
  ClassAt(source).flags[1] |= kClassInPoints;
  const int teams = NewClass("SEURA", "Seurakilpailu", 0, ' ');
  ClassAt(teams).flags[0] |= static_cast<uint8_t>(kKindTeamResult << 3) | kClassByPoints;
  const char* clubs[] = {"Lahden Hiihtoseura", "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura",
                         "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura", "Vuokatti",
                         "Lahden Hiihtoseura", "Lahden Hiihtoseura"};
  for (int k = 0; k < 10; ++k)
    built_.Add(source, k + 1, "Hiihtaja " + std::to_string(k + 1), clubs[k], tikora::testing::kTen,
               tikora::testing::kTen + 100000 + 1000 * k);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Uudet, "Joukkuekilpailut": one team of each club, then their points collected.
  XWindow formation = MenuCommand(40023, "Joukkueiden muodostus");
  ASSERT_TRUE(formation) << program_.TitleList();
  SetField(formation, "JOUKKOSARJA", team_formation_ids::kTeamSize, "0");
  Click(formation, "JOUKKOSARJA", team_formation_ids::kTeamOnePerEachClub);
  Click(formation, "JOUKKOSARJA", team_formation_ids::kTeamCollectPoints);
  Shoot(formation, "disciplines_real_team_formation");
  Click(formation, "JOUKKOSARJA", team_formation_ids::kTeamDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Joukkueiden muodostus"));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  std::vector<float> points;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == teams) points.push_back(CompetitorAt(i).points);
  // Lahti: places 1 and 2 (two count); Kainuu: 3 and 6; Vuokatti: 8.
  EXPECT_EQ(points, (std::vector<float>{18, 9, 1}));
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 0) << "the skiers keep their own points";
}

// "Ranki": the switch to mass ranking shows in its item and decides the dialog of
// "Laske kisan rankipisteet"; "Ranking WEB-sivut" writes the pages of the season's
// ranking file, which a browser's parser reads.
TEST_F(RealDisciplinesTest, RankingModeSwitchAndTheRankingWebPages) {
  const int m21 = NewClass("M21", "Miehet", 15.0f, 'V');
  built_.Add(m21, 1, "Aalto Antti", "Lahti", tikora::testing::kTen, tikora::testing::kTen + kHour);
  Setting("Ranki", "Tiedosto", "ranki.txt");
  Setting("Ranki", "1", "M21;MYL");
  Setting("Ranki", "2", "N21");
  Setting("Ranki", "Tulokset", "R_$$$.htm");
  Setting("Ranki", "Otsikot", "otsikot.txt");
  std::ofstream(Home("otsikot.txt"), std::ios::binary) << "<BODY>\r\n<TABLE>\r\n";
  std::ofstream(Home("ranki.txt"), std::ios::binary)
      << "R    1010;M21;1990;Aalto Antti;Lahti;<2025/90.000>;<KISA1/95.000>;<KISA2/85.000>;\n"
      << "R    1020;N21;1992;Berg Bea;Kainuu;<2025/80.000>;<KISA1/82.000>;\n"
      << "R    1030;MYL;1985;Corte Carl;Vuokatti;<2025/70.000>;<KISA2/88.000>;<KISA3/60.000>;\n";
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // "Normaali" switches to mass ranking: the item reads "Massaranki".
  const Image normal = MenuItemRow(kCmdToggleRankingMode, "disciplines_real_menu_ranking_normal");
  RunCommand(kCmdToggleRankingMode);
  const Image mass = MenuItemRow(kCmdToggleRankingMode, "disciplines_real_menu_ranking_mass");
  EXPECT_NE(normal.rgb, mass.rgb);
  XWindow massDialog = MenuCommand(kCmdOpenRankingDialog, "Massahiihtojen ranki");
  ASSERT_TRUE(massDialog) << program_.TitleList();
  Shoot(massDialog, "disciplines_real_mass_ranking");
  Click(massDialog, "MASSARANKI", platform::IDCANCEL);
  ASSERT_TRUE(program_.WaitForWindowGone("Massahiihtojen ranki"));
  // Back to normal ranking: "Normaaliranki", checked.
  RunCommand(kCmdToggleRankingMode);
  EXPECT_NE(MenuItemRow(kCmdToggleRankingMode, "disciplines_real_menu_ranking_normal_again").rgb, mass.rgb);

  // "Ranking WEB-sivut": the list sorted, the pages written, the clubs sorted.
  RunCommand(kCmdMakeRankingWebPages);
  // Three boxes of the same title, each one going before the next comes.
  for (const char* step : {"sorted", "written", "clubs"}) {
    const XWindow box = program_.WaitForWindow("Tilanne");
    ASSERT_TRUE(box) << step << " " << program_.TitleList();
    program_.Screenshot(box, std::string("disciplines_real_ranking_pages_") + step);
    program_.Focus(box);
    program_.Key(XK_Return);
    ASSERT_TRUE(program_.WaitUntil([&] { return program_.FindWindow("Tilanne").id != box.id; })) << step;
  }
  const std::vector<std::string> pages = {"R_M21.htm", "R_N21.htm", "R_M_yhteensa.htm", "R_N_yhteensa.htm",
                                          "seuraluokitus.htm"};
  for (const std::string& page : pages) ASSERT_TRUE(program_.WaitForFile(page)) << page;
  EXPECT_TRUE(program_.WaitForFile("seuraluokitus.htm", "</HTML>"));
  std::string command = "/usr/bin/python3 " + ::tikora::test::SourceRoot() + "/results/tests/data/check_html.py"
                        " --expect 'Aalto Antti' --expect 'Corte Carl' --expect 'Vuokatti'";
  for (const std::string& page : pages) command += " '" + Home(page) + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_NE(RealProgram::ReadFile(Home("seuraluokitus.txt")).find(";M21   ;   1;Aalto Antti"), std::string::npos);
}

}  // namespace
}  // namespace tikora::program
