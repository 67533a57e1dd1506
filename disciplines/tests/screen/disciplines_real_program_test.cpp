// The moose-skiing entry and lists, the lap window, a series and team formation driven in
// the real program: the tikora binary is started over a competition file written here,
// its menus are reached by the keyboard (Alt and the menu's letter, arrows, Enter) and
// its dialogs filled by clicks and typing. What the program did is read back from the
// files it writes: its print file, its settings, the companion file of the correct
// distances and the interim save (F2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/moose_entry.h"
#include "disciplines/moose_scoring.h"
#include "disciplines/series_competitions.h"
#include "disciplines/team_formation.h"
#include "mainwindow/class_selection.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/messages.h"
#include "results/list_dialogs.h"
#include "results/tests/list_competition.h"

namespace tikora::program {
namespace {

constexpr int32_t kHour = 360000;

std::vector<std::string> Titles(RealProgram& program) {
  std::vector<std::string> titles;
  for (const auto& w : program.Windows()) titles.push_back(w.title);
  return titles;
}

// One program over one competition file in a home of its own; the competition is built
// in this process and saved before the program starts.
class RealDisciplinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    const char* source = std::getenv("TIKORA_SOURCE");
    std::filesystem::copy_file(std::filesystem::path(source ? source : TIKORA_SOURCE_DIR) / "share" / "Tikora.ini",
                               Home("Tikora.ini"));
    // Lists go to a file the test can read.
    Setting("Tulostus", "Tiedosto", Home("tuloste.txt"));
    SetWorkFolder(home_.path().string());
    Event().Reset(60, 8);
  }
  void TearDown() override {
    program_.Kill();
    Event().Reset();
    SetWorkFolder("");
  }

  std::string Home(const std::string& name) const { return (home_.path() / name).string(); }
  void Setting(const char* section, const char* key, const std::string& value) {
    platform::ProfileWriteString(section, key, value, Home("Tikora.ini"));
  }

  // Saves the competition built so far as kisa.dat and starts the program over it.
  void StartOverCompetition() {
    competition_ = Home("kisa.dat");
    ASSERT_GE(SaveCompetitionFile(competition_), 0);
    Event().Reset();
    std::string why;
    ASSERT_TRUE(program_.Start(home_.path(), {competition_}, {}, &why)) << why;
    main_ = program_.WaitForWindow("kisa");
    if (!main_) program_.ScreenshotAll("disciplines_real_no_main_window");
    ASSERT_TRUE(main_) << ::testing::PrintToString(Titles(program_)) << "\n" << program_.Output();
  }

  // A menu command by the keyboard: Alt and the menu's letter, then `keys` (arrows, an
  // item's letter), then Enter. The window titled `title` it opens.
  XWindow MenuCommand(KeySym menuLetter, const std::vector<KeySym>& keys, const std::string& title) {
    program_.Focus(main_);
    program_.Key(menuLetter, Mod1Mask);
    for (KeySym k : keys) program_.Key(k);
    program_.Key(XK_Return);
    XWindow opened = program_.WaitForWindow(title, 500);
    if (!opened) program_.ScreenshotAll("disciplines_real_menu_failed");
    return opened;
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

  // The interim save (F2) read back into this process.
  void ReadInterimSave() {
    const std::filesystem::path saved = home_.path() / "valitalletus.tmp";
    std::error_code ec;
    std::filesystem::remove(saved, ec);
    program_.Focus(main_);
    program_.Key(XK_F2);
    ASSERT_TRUE(program_.WaitForFile("valitalletus.tmp"));
    ASSERT_TRUE(program_.WaitUntil([&] { return std::filesystem::file_size(saved, ec) > 0; }));
    SetWorkFolder(home_.path().string());
    ASSERT_GE(OpenCompetitionFile(saved.string()), 0);
  }

  std::string Printed() { return RealProgram::ReadFile(Home("tuloste.txt")); }

  tikora::testing::TempDir home_;
  RealProgram program_;
  XWindow main_;
  std::string competition_;
  tikora::testing::ListCompetition built_;
};

TEST_F(RealDisciplinesTest, MooseDistancesAndEstimatesAreEnteredAndTheListPrinted) {
  const int moose = built_.Class("HH", "Hirvenhiihto", 8.0f, 'P');
  ClassRecord& c = ClassAt(moose);
  c.flags[0] |= kClassByPoints;
  c.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
  c.basePoints = 300;
  c.orderValue = 360;  // the class best 1.00.00
  const int hunter = built_.Add(moose, 11, "Virtanen Ville", "Er\xe4veikot", tikora::testing::kTen,
                                tikora::testing::kTen + kHour);
  CompetitorAt(hunter).firControl = 5;
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Hirvenhiihto, "Anna oikeat arviot (HH)": control 5 is at 110 and 155 metres.
  XWindow distances = MenuCommand(XK_h, {XK_Down, XK_Down}, "Arviointirastien m\xc3\xa4\xc3\xa4ritys");
  ASSERT_TRUE(distances) << ::testing::PrintToString(Titles(program_));
  SetField(distances, "HIRVIARVIOT", kEstNumber, "5");
  SetField(distances, "HIRVIARVIOT", kEstPair, "110, 155");
  Click(distances, "HIRVIARVIOT", kEstAdd);
  Click(distances, "HIRVIARVIOT", kEstSave);
  EXPECT_TRUE(program_.WaitUntil([&] {
    return platform::ProfileGetString("HHARVIOT", "5", "", Home("kisa.txt")) == "110, 155";
  })) << RealProgram::ReadFile(Home("kisa.txt"));
  program_.Screenshot(distances, "disciplines_real_correct_distances");
  Click(distances, "HIRVIARVIOT", kEstClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Arviointirastien"));

  // "Pisteanto (HH)": the competitor's estimates 120 and 150 and shooting 8.
  XWindow entry = MenuCommand(XK_h, {XK_Down}, "Hirvenhiihdon arviot ja ammunta");
  ASSERT_TRUE(entry) << ::testing::PrintToString(Titles(program_));
  SetField(entry, "HIRVET", kMooseBib, "11\n");
  SetField(entry, "HIRVET", kMooseEstimates1, "120, 150\n");
  SetField(entry, "HIRVET", kMooseShooting1, "8\n");
  program_.Screenshot(entry, "disciplines_real_moose_entry");
  Click(entry, "HIRVET", kMooseClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Hirvenhiihdon arviot"));

  // "Tulokset", "Valitse sarjat": every class ticked and listed.
  XWindow results = MenuCommand(XK_h, {XK_Down, XK_Down, XK_Down, XK_Down, XK_Right, XK_Down, XK_Down, XK_Down},
                                "Hirvenhiihto/-juoksu tulokset");
  ASSERT_TRUE(results) << ::testing::PrintToString(Titles(program_));
  Click(results, "TULOKSET", kSlipsTickAll);
  Click(results, "TULOKSET", kSlipsPrint);
  EXPECT_TRUE(program_.WaitUntil([&] { return Printed().find("Virtanen Ville") != std::string::npos; }));
  program_.Screenshot(results, "disciplines_real_moose_results");
  Click(results, "TULOKSET", kSlipsClose);
  // Time 300, estimates 10 m and 5 m off 270, shooting 8 48: 618 points, with the
  // correct distances under the list.
  const std::string printed = Printed();
  EXPECT_NE(printed.find("618"), std::string::npos) << printed;
  EXPECT_NE(printed.find("110"), std::string::npos) << printed;
}

TEST_F(RealDisciplinesTest, TheLapWindowCountsLapsWithF6UpToTheFinish) {
  const int h21 = built_.Class("H21", "Miehet", 10.0f, 'V');
  SetLapTimeLimits(h21, 1, 99999999, 3);
  built_.Add(h21, 1, "Aalto Antti", "Lahti", tikora::testing::kTen, 0);
  built_.Add(h21, 2, "Berg Bertil", "Kainuu", tikora::testing::kTen, 0);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Kilpailu, "Kierroslaskenta" (the fourteenth item).
  std::vector<KeySym> down(14, XK_Down);
  XWindow laps = MenuCommand(XK_k, down, "Kierroslaskenta");
  ASSERT_TRUE(laps) << ::testing::PrintToString(Titles(program_));
  Click(laps, "KIERROKSET", kClassGridFirst);  // the only class's box takes the template's place
  Click(laps, "KIERROKSET", kLapFetch);
  // Three laps of both: F6 records the selected one's lap and moves to the next row.
  for (int k = 0; k < 6; ++k) program_.Key(XK_F6);
  program_.Screenshot(laps, "disciplines_real_laps");
  Click(laps, "KIERROKSET", kLapPrint);
  EXPECT_TRUE(program_.WaitUntil([&] { return Printed().find("Berg Bertil") != std::string::npos; })) << Printed();
  Click(laps, "KIERROKSET", kLapDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Kierroslaskenta"));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(CompetitorAt(i).rounds, 3) << i;
    EXPECT_GT(CompetitorAt(i).finishTime, 0) << "the last lap is the finish";
  }
}

TEST_F(RealDisciplinesTest, ASeriesIsComputedOverThreeCompetitionFiles) {
  // Three races of one class, each a file of its own; Berg missed the second.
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
    const std::string file = Home("osa" + std::to_string(r + 1) + ".dat");
    ASSERT_GE(SaveCompetitionFile(file), 0);
    Setting("CUP1", std::to_string(r + 1).c_str(), file);
  }
  Setting("Sarjakisa", "Tunniste", "CUP1");
  Event().Reset(60, 8);
  const int cls = CreateClass(0, "H21", 0);
  for (const char* name : {"Aalto Antti", "Berg Bertil", "Corte Carl"}) AddCompetitor(cls, 0, name, true);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Uudet, "Sarjakilpailut": all races counted, by the sum of times.
  XWindow series = MenuCommand(XK_u, {XK_Down, XK_Down}, "Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << ::testing::PrintToString(Titles(program_));
  Click(series, "SARJAKILPAILUT", kSeriesAll);
  Click(series, "SARJAKILPAILUT", kSeriesTimeSum);
  Click(series, "SARJAKILPAILUT", kSeriesCompute);
  EXPECT_TRUE(program_.WaitUntil([&] {
    return platform::ProfileGetString("Sarjakisa", "Luonne", "", Home("Tikora.ini")) == "2";
  }));
  program_.Screenshot(series, "disciplines_real_series");
  Click(series, "SARJAKILPAILUT", platform::IDOK);
  ASSERT_TRUE(program_.WaitForWindowGone(series.title));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  EXPECT_EQ(Event().series.subCompetitionCount, 3);
  EXPECT_EQ(CompetitorAt(0).totalTime, 3 * kHour + 4000);
  EXPECT_TRUE(CompetitorAt(1).flags & kFlagOutOfResults) << "Berg missed the second race";
  EXPECT_EQ(CompetitorAt(2).totalTime, 3 * kHour + 36000);
}

TEST_F(RealDisciplinesTest, TeamsAreFormedByClubWithClubPointsByPlacing) {
  // The points table comes with the settings at start-up.
  Setting("Pisteet", "Jako", "10,8,6,5,4,3,2,1");
  Setting("Pisteet", "kpl", "2");
  const int source = built_.Class("H21", "Miehet", 10.0f, 'V');
  ClassAt(source).flags[1] |= kClassInPoints;
  const int teams = built_.Class("SEURA", "Seurakilpailu", 0, ' ');
  ClassAt(teams).flags[0] |= static_cast<uint8_t>(kKindTeamResult << 3) | kClassByPoints;
  const char* clubs[] = {"Lahden Hiihtoseura", "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura",
                         "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura", "Vuokatti",
                         "Lahden Hiihtoseura", "Lahden Hiihtoseura"};
  for (int k = 0; k < 10; ++k)
    built_.Add(source, k + 1, "Hiihtaja " + std::to_string(k + 1), clubs[k], tikora::testing::kTen,
               tikora::testing::kTen + 100000 + 1000 * k);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Uudet, "Joukkuekilpailut": one team of each club, then their points collected.
  XWindow formation = MenuCommand(XK_u, {XK_Down}, "Joukkueiden muodostus");
  ASSERT_TRUE(formation) << ::testing::PrintToString(Titles(program_));
  SetField(formation, "JOUKKOSARJA", kTeamSize, "0");
  Click(formation, "JOUKKOSARJA", kTeamOnePerEachClub);
  Click(formation, "JOUKKOSARJA", kTeamCollectPoints);
  program_.Screenshot(formation, "disciplines_real_team_formation");
  Click(formation, "JOUKKOSARJA", kTeamDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Joukkueiden muodostus"));

  ASSERT_NO_FATAL_FAILURE(ReadInterimSave());
  std::vector<float> points;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == teams) points.push_back(CompetitorAt(i).points);
  // Lahti: places 1 and 2 (two count); Kainuu: 3 and 6; Vuokatti: 8.
  EXPECT_EQ(points, (std::vector<float>{18, 9, 1}));
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 0) << "the skiers keep their own points";
}

}  // namespace
}  // namespace tikora::program
