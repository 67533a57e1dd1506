// The moose-skiing entry and lists, the lap window, a series and team formation driven in
// the real program: the tikora binary is started over a competition file written here,
// its menus are reached by the keyboard (Alt and the menu's letter, arrows, Enter) and
// its dialogs filled by clicks and typing. What the program did is read back from the
// files it writes: its print file, its settings, the companion file of the correct
// distances and the interim save (F2).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
#include "disciplines/dialog_templates.h"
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
// Where the menu titles stand on the menu bar, for a click where Alt does not open them.
constexpr int kKilpailuX = 270;
constexpr int kHirvenhiihtoX = 463;
constexpr int kUudetX = 730;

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
    // A window can go between listing the windows and reading its title (a dialog that
    // just closed); X's default handler would end the test process for that.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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
    std::string refused;
    ASSERT_GE(OpenCompetitionFile(competition_, [&](const OperatorMessage& m) { refused = m.text + " " + m.caption; }), 0)
        << refused;
    Event().Reset();
    std::string why;
    ASSERT_TRUE(program_.Start(home_.path(), {competition_}, {}, &why)) << why;
    main_ = program_.WaitForWindow("kisa");
    if (!main_) program_.ScreenshotAll("disciplines_real_no_main_window");
    ASSERT_TRUE(main_) << ::testing::PrintToString(Titles(program_)) << "\n" << program_.Output();
  }

  // Windows mapped on the screen, titled or not (an open menu is one without a title).
  int MappedWindows() {
    Display* display = program_.XDisplay();
    XSync(display, False);
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    int mapped = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) ++mapped;
    }
    if (children) XFree(children);
    return mapped;
  }

  // Opens the menu of the menu bar by Alt and its letter. Where the backend does not
  // open menus by Alt yet, the menu's title at `titleX` (pixels from the window's left
  // edge) is clicked instead, and the rest goes by the keyboard all the same.
  bool OpenMenu(KeySym letter, int titleX) {
    // The pointer off every window: the keys, not the mouse, walk the menu.
    Display* display = program_.XDisplay();
    XTestFakeMotionEvent(display, -1, DisplayWidth(display, DefaultScreen(display)) - 2,
                         DisplayHeight(display, DefaultScreen(display)) - 2, 0);
    program_.Focus(main_);
    const int before = MappedWindows();
    program_.Key(letter, Mod1Mask);
    if (program_.WaitUntil([&] { return MappedWindows() > before; }, 250)) return true;
    program_.Click(main_, titleX, 10);
    return program_.WaitUntil([&] { return MappedWindows() > before; }, 250);
  }

  // A menu command by the keyboard: the menu opened, then `keys` (arrows), then Enter.
  // The window titled `title` it opens. A main window that is still taking back the
  // keyboard from a dialog just closed may miss the first keys: the command is tried
  // again after Escape has closed whatever opened.
  XWindow MenuCommand(KeySym menuLetter, int titleX, const std::vector<KeySym>& keys, const std::string& title) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (OpenMenu(menuLetter, titleX)) {
        for (KeySym k : keys) {
          const int mapped = MappedWindows();
          program_.Key(k);
          // Right opens a submenu: its window must be up before the keys that walk it.
          if (k == XK_Right) {
            program_.WaitUntil([&] { return MappedWindows() > mapped; }, 250);
            for (int pause = 0; pause < 10; ++pause) PollPause();
          }
        }
        program_.Key(XK_Return);
        if (XWindow opened = program_.WaitForWindow(title, 250)) {
          // The keyboard follows the dialog, as a window manager would give it.
          program_.Focus(opened);
          return opened;
        }
      }
      for (int k = 0; k < 3; ++k) program_.Key(XK_Escape);
    }
    program_.ScreenshotAll("disciplines_real_menu_failed");
    return {};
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

  // Clicks control `id` of a dialog shown from `templateName`. The screen backend lays
  // dialogs out larger than the plain dialog units by its font, so the control's place
  // is scaled by the dialog window's size against its template's. The room's own
  // templates are looked up in its list, as the program's registry does not hold them.
  bool ClickControl(const XWindow& dialog, std::string_view templateName, int id) {
    const platform::DialogTemplate* found = platform::FindDialogTemplate(templateName);
    for (const platform::DialogTemplate* t : DisciplinesDialogTemplates())
      if (!found && t->name == templateName) found = t;
    if (!found) return false;
    const platform::Rect whole = platform::DialogUnitsToPixels(0, 0, found->cx, found->cy);
    if (whole.right < 1 || whole.bottom < 1) return false;
    const double sx = static_cast<double>(dialog.width) / whole.right;
    const double sy = static_cast<double>(dialog.height) / whole.bottom;
    for (const auto& c : found->controls) {
      if (c.id != id) continue;
      const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
      program_.Click(dialog, static_cast<int>((r.left + r.right) / 2.0 * sx),
                     static_cast<int>((r.top + r.bottom) / 2.0 * sy));
      return true;
    }
    return false;
  }

  // Replaces the text of an edit field of the dialog.
  void SetField(const XWindow& dialog, const char* templateName, int id, const std::string& text) {
    ASSERT_TRUE(ClickControl(dialog, templateName, id)) << id;
    program_.Key(XK_Home);
    program_.Key(XK_End, ShiftMask);
    program_.Key(XK_Delete);
    program_.Type(text);
  }
  void Click(const XWindow& dialog, const char* templateName, int id) {
    ASSERT_TRUE(ClickControl(dialog, templateName, id)) << id;
  }

  // Clicks the control until `done` holds: a button the program enables only after the
  // previous step has been handled takes the click once it is ready.
  bool ClickUntil(const XWindow& dialog, const char* templateName, int id, const std::function<bool()>& done) {
    for (int k = 0; k < 20; ++k) {
      if (!ClickControl(dialog, templateName, id)) return false;
      if (program_.WaitUntil(done, 50)) return true;
    }
    return false;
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

  // A class of the built competition with its own number in its record, as a saved
  // file must have it.
  int NewClass(std::string_view code, std::string_view name, float km, char technique) {
    const int cls = built_.Class(code, name, km, technique);
    ClassAt(cls).seq = static_cast<uint8_t>(cls);
    return cls;
  }

  std::string Printed() { return RealProgram::ReadFile(Home("tuloste.txt")); }

  tikora::testing::TempDir home_;
  RealProgram program_;
  XWindow main_;
  std::string competition_;
  tikora::testing::ListCompetition built_;
};

TEST_F(RealDisciplinesTest, MooseDistancesAndEstimatesAreEnteredAndTheListPrinted) {
  const int moose = NewClass("HH", "Hirvenhiihto", 8.0f, 'P');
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
  XWindow distances = MenuCommand(XK_h, kHirvenhiihtoX, {XK_Down, XK_Down}, "Arviointirastien m\xc3\xa4\xc3\xa4ritys");
  ASSERT_TRUE(distances) << ::testing::PrintToString(Titles(program_));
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
  XWindow entry = MenuCommand(XK_h, kHirvenhiihtoX, {XK_Down}, "Hirvenhiihdon arviot ja ammunta");
  ASSERT_TRUE(entry) << ::testing::PrintToString(Titles(program_));
  SetField(entry, "HIRVET", kMooseBib, "11\n");
  SetField(entry, "HIRVET", kMooseEstimates1, "120, 150\n");
  SetField(entry, "HIRVET", kMooseShooting1, "8\n");
  Shoot(entry, "disciplines_real_moose_entry");
  Click(entry, "HIRVET", kMooseClose);
  ASSERT_TRUE(program_.WaitForWindowGone("Hirvenhiihdon arviot"));

  // "Tulokset", "Valitse sarjat": every class ticked and listed.
  XWindow results = MenuCommand(XK_h, kHirvenhiihtoX, {XK_Down, XK_Down, XK_Down, XK_Down, XK_Right, XK_Down, XK_Down, XK_Down},
                                "Hirvenhiihto/-juoksu tulokset");
  ASSERT_TRUE(results) << ::testing::PrintToString(Titles(program_));
  Click(results, "TULOKSET", kSlipsTickAll);
  Click(results, "TULOKSET", kSlipsPrint);
  // Time 300, estimates 10 m and 5 m off 270, shooting 8 48: 618 points, and the
  // correct distances under the list.
  EXPECT_TRUE(program_.WaitUntil([&] {
    const std::string printed = Printed();
    return printed.find("Virtanen Ville") != std::string::npos && printed.find("618") != std::string::npos &&
           printed.find("155") != std::string::npos;
  })) << Printed();
  Shoot(results, "disciplines_real_moose_results");
  Click(results, "TULOKSET", kSlipsClose);
}

TEST_F(RealDisciplinesTest, TheLapWindowCountsLapsWithF6UpToTheFinish) {
  const int h21 = NewClass("H21", "Miehet", 10.0f, 'V');
  SetLapTimeLimits(h21, 1, 99999999, 3);
  built_.Add(h21, 1, "Aalto Antti", "Lahti", tikora::testing::kTen, 0);
  built_.Add(h21, 2, "Berg Bertil", "Kainuu", tikora::testing::kTen, 0);
  ASSERT_NO_FATAL_FAILURE(StartOverCompetition());

  // Kilpailu, "Kierroslaskenta" (the fourteenth item).
  std::vector<KeySym> down(14, XK_Down);
  XWindow laps = MenuCommand(XK_k, kKilpailuX, down, "Kierroslaskenta");
  ASSERT_TRUE(laps) << ::testing::PrintToString(Titles(program_));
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
  XWindow series = MenuCommand(XK_u, kUudetX, {XK_Down, XK_Down}, "Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << ::testing::PrintToString(Titles(program_));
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
  XWindow formation = MenuCommand(XK_u, kUudetX, {XK_Down}, "Joukkueiden muodostus");
  ASSERT_TRUE(formation) << ::testing::PrintToString(Titles(program_));
  SetField(formation, "JOUKKOSARJA", kTeamSize, "0");
  Click(formation, "JOUKKOSARJA", kTeamOnePerEachClub);
  Click(formation, "JOUKKOSARJA", kTeamCollectPoints);
  Shoot(formation, "disciplines_real_team_formation");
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
