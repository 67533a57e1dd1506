// The start-planning paths in the real program, driven as an operator drives them: the
// program started on a competition file, the dialog reached from the main menu by the
// keyboard (Alt and the menu's letter, arrows, Enter) or the mouse, its fields typed and
// its buttons clicked, and the outcome read back from the interim save (F2) of the
// running program. The sprint schemes go stage by stage: the heats of one stage are run
// on the saved competition and the program started again on it for the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/time_value.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "results/placings.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "results/tests/screen/real_program_steps.h"
#include "starts/default_start_times.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/sprint_final_dialog.h"
#include "starts/pursuit_dialog.h"
#include "starts/heat_classes.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"
#include "starts/time_corrections.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_shift_dialog.h"
#include "starts/start_dialogs.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {
namespace {

constexpr int32_t kNoon = 4320000;

class StartsRealProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }

  // The competition file "kisa.dat" in the program's home, made by `fill`.
  std::string MakeCompetition(const std::function<void()>& fill) {
    Event().Reset();
    fill();
    Sarjatarkistus();
    const std::string path = (home_.path() / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // Starts the program on the file; its main window, or an empty one. Printing goes to
  // a file, so no box about a missing printer stands in the way.
  XWindow StartOn(const std::string& file) {
    const std::filesystem::path ini = home_.path() / "Tikora.ini";
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini", ini,
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    platform::ProfileWriteString("Tulostus", "Tiedosto", (home_.path() / "tuloste.txt").string(), ini.string());
    std::string why;
    if (!program_.Start(home_.path(), {file}, {}, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    program_.WaitUntil([&] { return !program_.Windows().empty() || !program_.Running(); });
    std::vector<XWindow> windows = program_.Windows();
    if (windows.empty()) {
      ADD_FAILURE() << "no window; the program wrote:\n" << program_.Output();
      return {};
    }
    // The main window is the largest; anything else is a box that should not be there.
    EXPECT_EQ(windows.size(), 1u) << windows.back().title;
    XWindow main = windows.front();
    for (const XWindow& w : windows)
      if (w.width * w.height > main.width * main.height) main = w;
    Settle(main);
    return main;
  }

  static std::string Caption(std::string_view templateName) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    return t ? platform::Cp1252ToUtf8(t->caption) : std::string("?");
  }

  // A command of the main menu by the keyboard: Alt and the popup's letter (the menu opens
  // with its title lit), Down `downs` times, into a sub-menu with Right and `subDowns`
  // more, then Enter. The dialog of
  // `templateName` that comes up (found by `title`, else by its caption), or an empty
  // window when none does.
  XWindow OpenByMenu(const XWindow& main, KeySym letter, int downs, int subDowns, std::string_view templateName,
                     std::string title = {}) {
    program_.Focus(main);
    // The pointer away from the menu bar: the keys, not the mouse, walk the menu.
    XTestFakeMotionEvent(program_.XDisplay(), -1, main.x + main.width / 2, main.y + main.height - 40, 0);
    program_.Key(letter, Mod1Mask);
    for (int i = 0; i < downs; ++i) program_.Key(XK_Down);
    if (subDowns >= 0) {
      // A sub-menu opens as its title is lit: it is let to open before Right goes in.
      Settle(main);
      program_.Key(XK_Right);
      Settle(main);
      for (int i = 0; i < subDowns; ++i) program_.Key(XK_Down);
    }
    program_.Key(XK_Return);
    XWindow dialog = program_.WaitForWindow(title.empty() ? Caption(templateName) : title, 250);
    if (!dialog) return dialog;
    Settle(dialog);
    // Without a window manager the keyboard stays where it was given.
    program_.Focus(dialog);
    return dialog;
  }

  void Settle(const XWindow& window) { program_.WaitUntilPainted(window); }

  // Types into an edit of the dialog over what it held.
  void TypeInto(const XWindow& dialog, std::string_view templateName, int id, std::string_view text) {
    ASSERT_TRUE(program_.FillControl(dialog, templateName, id, text)) << id;
  }

  void Press(const XWindow& dialog, std::string_view templateName, int id) {
    ASSERT_TRUE(program_.ClickControl(dialog, templateName, id)) << id;
    // The program has taken the click before the next step looks or presses on.
    Settle(dialog);
  }

  // A menu command by the mouse; the dialog whose title holds `title`, settled and
  // holding the keyboard, or an empty window.
  XWindow Command(const XWindow& main, int commandId, std::string_view title) {
    if (!program_.MenuCommandByClick(main, commandId)) return {};
    XWindow dialog = program_.WaitForWindow(title, 250);
    if (!dialog) return dialog;
    Settle(dialog);
    program_.Focus(dialog);
    return dialog;
  }

  // The window once the program has painted what the last step changed.
  void Shoot(const XWindow& window, const std::string& name) {
    Settle(window);
    program_.Screenshot(window, "starts_real_" + name);
  }

  // A click on the first row of list `id`: just under the list's top edge.
  void ClickFirstRow(const XWindow& dialog, std::string_view templateName, int id) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    ASSERT_NE(t, nullptr);
    for (const auto& c : t->controls) {
      if (c.id != id) continue;
      const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
      double sx = 1, sy = 1;
      RealProgram::DialogScale(&sx, &sy);
      program_.Click(dialog, static_cast<int>((r.left + 40) * sx), static_cast<int>(r.top * sy) + 9);
      Settle(dialog);
      return;
    }
    ADD_FAILURE() << "no control " << id;
  }

  // One stage of a sprint scheme: the dialog whose title holds `title` opened by its
  // menu command, the operator's `steps`, a screenshot, `doneId` pressed, and the
  // outcome read back from the interim save.
  void RunStage(const XWindow& main, int command, const std::string& title, std::string_view templateName,
                int doneId, const std::string& shot, const std::function<void(const XWindow&)>& steps) {
    const XWindow dialog = Command(main, command, title);
    ASSERT_TRUE(dialog) << program_.TitleList();
    steps(dialog);
    Shoot(dialog, shot);
    Press(dialog, templateName, doneId);
    ASSERT_TRUE(program_.WaitForWindowGone(title));
    ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  }

  // The program ended and started again on the competition file.
  XWindow Restart(const std::string& file) {
    program_.Kill();
    return StartOn(file);
  }

  // A qualification class H21 of `count` sprinters, all with a result (the k-th fastest
  // is "Sprintteri k"), complete and in its first sprint phase.
  static void Qualification(int count) {
    const int cls = CreateClass(0, "H21", 0);
    ClassAt(cls).flags[0] |= kClassComplete;
    ClassAt(cls).flags[1] |= kClassSprint;
    ClassAt(cls).flags[2] = 1;
    for (int k = 1; k <= count; ++k) {
      const int i = AddCompetitor(cls, k, "Sprintteri " + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      FillField(c.fisCode.data(), 10, std::to_string(3420000 + k));
      c.startTime = kNoon;
      c.totalTime = 18000 + 50 * k;
      c.finishTime = kNoon + c.totalTime;
    }
  }

  static int Members(const std::string& code) {
    const int cls = FindClassByCode(code);
    if (cls < 1) return -1;
    int n = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i) n += CompetitorAt(i).classIndex == cls;
    return n;
  }
  // The names in the class, table order.
  static std::vector<std::string> Names(const std::string& code) {
    std::vector<std::string> names;
    const int cls = FindClassByCode(code);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (cls > 0 && CompetitorAt(i).classIndex == cls) names.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    return names;
  }

  // The heats of `codes` run on the competition read back from the interim save: the
  // k-th of a heat in table order finishes k-th, each heat 0.1 s slower than the one
  // before at every place; the heats are complete and placed, and the whole is written
  // as the competition file for the next start.
  static void RunHeats(const std::vector<std::string>& codes, const std::string& file) {
    for (size_t h = 0; h < codes.size(); ++h) {
      const int cls = FindClassByCode(codes[h]);
      ASSERT_GT(cls, 0) << codes[h];
      int k = 0;
      for (int i = 0; i < Event().CompetitorCount(); ++i) {
        Competitor& c = CompetitorAt(i);
        if (c.classIndex != cls) continue;
        c.startTime = kNoon;
        c.totalTime = 18000 + 100 * k++ + 10 * static_cast<int32_t>(h);
        c.finishTime = kNoon + c.totalTime;
      }
      ClassAt(cls).flags[0] |= kClassComplete;
    }
    Sarjatarkistus();
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    for (const std::string& code : codes) CollectClassOrder(FindClassByCode(code), order, kPlaceByTime, kOrderPlacing);
    ASSERT_GE(SaveCompetitionFile(file), 0);
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

#define FAIL_WITHOUT_MENU_KEYS(dialog, name)                           \
  if (!(dialog)) {                                                      \
    program_.ScreenshotAll("starts_real_" name "_no_dialog");         \
    GTEST_FAIL() << "Alt and the menu letter did not open the menu"; \
  }

TEST_F(StartsRealProgramTest, DefaultStartTimesArePlannedForTheClassesInTurn) {
  const std::string file = MakeCompetition([] {
    for (const char* code : {"H21", "D21", "H40"}) {
      const int cls = CreateClass(0, code, 0);
      for (int k = 1; k <= 5; ++k) AddCompetitor(cls, 0, std::string(code) + " hiiht\xe4j\xe4 " + std::to_string(k), false);
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  Shoot(main, "main");
  // "&Sarjat", the fourth item "&Lähtöaika-asetukset".
  XWindow dialog = OpenByMenu(main, XK_s, 4, -1, "OLETUS_AJAT");
  FAIL_WITHOUT_MENU_KEYS(dialog, "default_start_times");
  using namespace default_times_ids;
  TypeInto(dialog, "OLETUS_AJAT", kFirstBib, "101");
  TypeInto(dialog, "OLETUS_AJAT", kFirstStart, "10.00.00,00");
  TypeInto(dialog, "OLETUS_AJAT", kInterval, "30");
  TypeInto(dialog, "OLETUS_AJAT", kParallel, "1");
  TypeInto(dialog, "OLETUS_AJAT", kSpareBibs, "2");
  Press(dialog, "OLETUS_AJAT", kCompute);
  Shoot(dialog, "default_start_times");
  Press(dialog, "OLETUS_AJAT", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("OLETUS_AJAT")));

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  // Five a class and two spare numbers between: the classes begin at 101, 108 and 115,
  // every 30 s. (The first bibs themselves are taken again from the bibs on reading.)
  const int32_t ten = 10 * 360000;
  struct Expected {
    const char* code;
    int32_t start;
  };
  for (const Expected& e : {Expected{"H21", ten}, Expected{"D21", ten + 7 * 3000}, Expected{"H40", ten + 14 * 3000}}) {
    const int cls = FindClassByCode(e.code);
    ASSERT_GT(cls, 0) << e.code;
    EXPECT_EQ(ClassAt(cls).firstStart, e.start) << e.code;
    EXPECT_EQ(ClassAt(cls).interval, 30) << e.code;
  }
}

TEST_F(StartsRealProgramTest, MassStartTakesItsTimeFromF10) {
  const std::string file = MakeCompetition([] {
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 1; k <= 6; ++k) AddCompetitor(cls, k, "Hiiht\xe4j\xe4 " + std::to_string(k), false);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  // "&Sarjat", the sixth item "&Yhteislähtö".
  XWindow dialog = OpenByMenu(main, XK_s, 6, -1, "YHTEISLAHTO");
  FAIL_WITHOUT_MENU_KEYS(dialog, "mass_start");
  using namespace start_dialog_ids;
  Press(dialog, "YHTEISLAHTO", kTickAll);
  Press(dialog, "YHTEISLAHTO", kFetch);
  // F10 is the program's own time key: the time reaches the open start dialog.
  program_.Key(XK_F10);
  Shoot(dialog, "mass_start_f10");
  Press(dialog, "YHTEISLAHTO", kAccept);
  Shoot(dialog, "mass_start_accepted");
  Press(dialog, "YHTEISLAHTO", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("YHTEISLAHTO")));

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int cls = FindClassByCode("H21");
  ASSERT_GT(cls, 0);
  std::vector<int32_t> starts;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) starts.push_back(CompetitorAt(i).startTime);
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_GT(starts.front(), 0) << "the F10 time taken";
  for (int32_t s : starts) EXPECT_EQ(s, starts.front()) << "one start for all";
}

TEST_F(StartsRealProgramTest, SprintSchemeMakesTheFirstHeatFromTheQualification) {
  const std::string file = MakeCompetition([] {
    const int cls = CreateClass(0, "H21", 0);
    ClassAt(cls).flags[0] |= kClassComplete;
    ClassAt(cls).flags[1] |= kClassSprint;
    ClassAt(cls).flags[2] = 1;
    for (int k = 1; k <= 12; ++k) {
      const int i = AddCompetitor(cls, k, "Sprintteri " + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      FillField(c.fisCode.data(), 10, std::to_string(3420000 + k));
      c.startTime = kNoon;
      c.totalTime = 18000 + 50 * k;
      c.finishTime = kNoon + c.totalTime;
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  // "&Sarjat", "Sprintin &erät" (the thirteenth item), its first "Karsinnasta erävaiheeseen".
  // The dialog's caption names the qualification as soon as it is shown.
  XWindow dialog = OpenByMenu(main, XK_s, 13, 0, "SPRINTTI", "1: H21");
  FAIL_WITHOUT_MENU_KEYS(dialog, "sprint_scheme");
  using namespace sprint_ids;
  Shoot(dialog, "sprint_scheme_open");
  Press(dialog, "SPRINTTI", kFirstHeat);
  // No placing key of its own: "1, 2, 3".
  Press(dialog, "SPRINTTI", kMovePlacings);
  Shoot(dialog, "sprint_scheme_heat");
  Press(dialog, "SPRINTTI", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("1: H21"));

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int heat = FindClassByCode("H21_Q1");
  ASSERT_GT(heat, 0);
  std::vector<std::string> names;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == heat) names.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
  EXPECT_EQ(names, (std::vector<std::string>{"Sprintteri 1", "Sprintteri 2", "Sprintteri 3"}));
}

TEST_F(StartsRealProgramTest, FisSprintGoesFromTheQualificationThroughTheHeatsToFinalsAAndB) {
  const std::string file = MakeCompetition([] { Qualification(30); });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);

  // "&Alkuerät": the five quarter-finals made and filled by the rank lists; copies "x"
  // for their start lists are refused.
  ASSERT_NO_FATAL_FAILURE(RunStage(main, 40085, "1: H21", "FISSPRINTTI", quarter_ids::kDone, "fis_quarter_finals",
                                   [&](const XWindow& d) {
                                     Press(d, "FISSPRINTTI", quarter_ids::kCreate);
                                     Press(d, "FISSPRINTTI", quarter_ids::kDistribute);
                                     // A slip in the copies prints nothing and says so.
                                     TypeInto(d, "FISSPRINTTI", quarter_ids::kCopies, "x");
                                     Press(d, "FISSPRINTTI", quarter_ids::kStartLists);
                                     XWindow box = program_.WaitForWindow("Virhe", 250);
                                     ASSERT_TRUE(box) << program_.TitleList();
                                     Shoot(box, "fis_quarter_copies_refused");
                                     ASSERT_TRUE(program_.AnswerBox("Virhe"));
                                     program_.Focus(d);
                                   }));
  const std::vector<std::string> quarters = {"H21_Q1", "H21_Q2", "H21_Q3", "H21_Q4", "H21_Q5"};
  for (const std::string& code : quarters) EXPECT_EQ(Members(code), 6) << code;
  EXPECT_EQ(Names("H21_Q1"), (std::vector<std::string>{"Sprintteri 1", "Sprintteri 10", "Sprintteri 11",
                                                       "Sprintteri 20", "Sprintteri 21", "Sprintteri 30"}));
  RunHeats(quarters, file);

  // "&Välierät": the two best of each quarter-final and the two lucky losers.
  main = Restart(file);
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(RunStage(main, 40086, "1: H21", "FISSPRINSEMI", semi_ids::kDone, "fis_semi_finals",
                                   [&](const XWindow& d) {
                                     Press(d, "FISSPRINSEMI", semi_ids::kCreate);
                                     Press(d, "FISSPRINSEMI", semi_ids::kTwoBest);
                                     Press(d, "FISSPRINSEMI", semi_ids::kMoveLuckyLosers);
                                   }));
  EXPECT_EQ(Members("H21_S1"), 6);
  EXPECT_EQ(Members("H21_S2"), 6);
  // The third of quarter-final 1 was the fastest of the places 3 and 4.
  const std::string lucky = Names("H21_Q1")[2];
  const std::vector<std::string> semi1 = Names("H21_S1");
  EXPECT_NE(std::find(semi1.begin(), semi1.end(), lucky), semi1.end()) << lucky;
  RunHeats({"H21_S1", "H21_S2"}, file);

  // "&Finaali": finals A and B from the semi-finals with their lucky losers.
  main = Restart(file);
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(RunStage(main, 40087, "1: H21", "FISSPRINFIN", final_ids::kDone, "fis_finals",
                                   [&](const XWindow& d) {
                                     for (int id : {final_ids::kCreateA, final_ids::kCreateB, final_ids::kMoveToA,
                                                    final_ids::kMoveToB, final_ids::kMoveLuckyLosers})
                                       Press(d, "FISSPRINFIN", id);
                                   }));
  EXPECT_EQ(Members("H21_FA"), 6);
  EXPECT_EQ(Members("H21_FB"), 6);
  // Every finalist of final A on a lane of their own, the lucky losers included.
  std::vector<int> lanes;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == FindClassByCode("H21_FA")) lanes.push_back(StartTrack(CompetitorAt(i)));
  std::sort(lanes.begin(), lanes.end());
  EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(StartsRealProgramTest, ThreeRoundSprintGoesFromTheQualificationToItsPointsClass) {
  const std::string file = MakeCompetition([] { Qualification(30); });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);

  // "&Karsinnasta välieriin": the qualification chosen, five semi-finals of the code SP.
  ASSERT_NO_FATAL_FAILURE(RunStage(
      main, 40301, Caption("KEIMOLASPRINT"), "KEIMOLASPRINT", three_round_ids::kDone, "three_round_semi_finals",
      [&](const XWindow& d) {
        Press(d, "KEIMOLASPRINT", three_round_ids::kChooseClasses);
        const XWindow boxes = program_.WaitForWindow(Caption("VALINTA_BOXIT"), 250);
        ASSERT_TRUE(boxes) << program_.TitleList();
        Settle(boxes);
        Press(boxes, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Valmiit"));
        Shoot(boxes, "three_round_classes");
        Press(boxes, "VALINTA_BOXIT", platform::IDOK);
        ASSERT_TRUE(program_.WaitForWindowGone(Caption("VALINTA_BOXIT")));
        program_.Focus(d);
        TypeInto(d, "KEIMOLASPRINT", three_round_ids::kSchemeCode, "SP");
        Press(d, "KEIMOLASPRINT", three_round_ids::kCreate);
        Press(d, "KEIMOLASPRINT", three_round_ids::kMoveAll);
      }));
  const std::vector<std::string> semis = {"SP_S1", "SP_S2", "SP_S3", "SP_S4", "SP_S5"};
  for (const std::string& code : semis) EXPECT_EQ(Members(code), 6) << code;
  RunHeats(semis, file);

  // "&Välieristä finaaleihin": finals A..E by the places in the semi-finals.
  main = Restart(file);
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(RunStage(main, 40303, Caption("KEIMOLAFINAALI"), "KEIMOLAFINAALI", three_final_ids::kDone,
                                   "three_round_finals", [&](const XWindow& d) {
                                     TypeInto(d, "KEIMOLAFINAALI", three_final_ids::kSchemeCode, "SP");
                                     Press(d, "KEIMOLAFINAALI", three_final_ids::kCreate);
                                     Press(d, "KEIMOLAFINAALI", three_final_ids::kMoveAll);
                                   }));
  const std::vector<std::string> finals = {"SP_FA", "SP_FB", "SP_FC", "SP_FD", "SP_FE"};
  for (const std::string& code : finals) EXPECT_EQ(Members(code), 6) << code;
  RunHeats(finals, file);
  const std::string winner = Names("SP_FA")[0];

  // "&Pisteet finaalisijoituksista": every finalist once in H21_P with the points of
  // the final place.
  main = Restart(file);
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(RunStage(main, 40304, Caption("KEIMOLASARJAT"), "KEIMOLASARJAT", points_ids::kDone,
                                   "three_round_points", [&](const XWindow& d) {
                                     TypeInto(d, "KEIMOLASARJAT", points_ids::kSchemeCode, "SP");
                                     Press(d, "KEIMOLASARJAT", points_ids::kAll);
                                     Press(d, "KEIMOLASARJAT", points_ids::kShowStandings);
                                   }));
  EXPECT_EQ(Members("H21_P"), 30);
  const int points = FindClassByCode("H21_P");
  ASSERT_GT(points, 0);
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == points && TrimmedField(CompetitorAt(i).name.data(), 32) == winner) {
      EXPECT_FLOAT_EQ(CompetitorAt(i).points, 50.0f) << winner;
    }
}

TEST_F(StartsRealProgramTest, AStarterSlipAndATimingGapAreCorrectedAndTheStartsShifted) {
  const int32_t ten = 10 * 360000;
  const std::string file = MakeCompetition([ten] {
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 0; k < 3; ++k) {
      const int i = AddCompetitor(cls, 11 + k, "Hiiht\xe4j\xe4 " + std::to_string(11 + k), false);
      SetStartTime(i, ten + 3000 * k, false, false);
      SetFinishTime(i, ten + 180000 + 500 * k, false);
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);

  // "Lähettäjän kämmin hoitaminen": number 11 went off in the slot of 12, and so on.
  XWindow dialog = Command(main, kCmdStarterErrorDialog, "L\xc3\xa4ht\xc3\xb6" "aikojen siirto");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace correction_ids;
  TypeInto(dialog, "OLVAR_KORJAUS", kFirstBib, "11");
  TypeInto(dialog, "OLVAR_KORJAUS", kLastBib, "13");
  Press(dialog, "OLVAR_KORJAUS", kByBibs);
  ClickFirstRow(dialog, "OLVAR_KORJAUS", kList);
  Press(dialog, "OLVAR_KORJAUS", kToLast);
  Shoot(dialog, "starter_error");
  Press(dialog, "OLVAR_KORJAUS", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("L\xc3\xa4ht\xc3\xb6" "aikojen siirto"));

  // "Olvarin Korjaus": the finish times of 12 and 13 were one too early in the list.
  dialog = Command(main, kCmdTimeGapsDialog, Caption("OLVAR_KORJAUS"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  TypeInto(dialog, "OLVAR_KORJAUS", kFirstBib, "11");
  TypeInto(dialog, "OLVAR_KORJAUS", kLastBib, "13");
  Press(dialog, "OLVAR_KORJAUS", kByBibs);
  ClickFirstRow(dialog, "OLVAR_KORJAUS", kList);
  Press(dialog, "OLVAR_KORJAUS", kToLast);
  Shoot(dialog, "time_gaps");
  Press(dialog, "OLVAR_KORJAUS", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("OLVAR_KORJAUS")));

  // "Lähdön siirto": the whole start a minute later, typed in the form the field asks.
  dialog = Command(main, kCmdStartShiftDialog, Caption("SIIRTO"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  Press(dialog, "SIIRTO", shift_ids::kTickAll);
  TypeInto(dialog, "SIIRTO", shift_ids::kAmount, "+00:01:00");
  Press(dialog, "SIIRTO", shift_ids::kApply);
  Shoot(dialog, "start_shift");
  Press(dialog, "SIIRTO", shift_ids::kReturn);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("SIIRTO")));

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int cls = FindClassByCode("H21");
  ASSERT_GT(cls, 0);
  struct Expected {
    int bib;
    int32_t start, finish;
  };
  // Starts: each took the next one's slot, the last kept its own; then a minute later.
  // Finishes: each moved one row down, the first got the last row's time.
  for (const Expected& e : {Expected{11, ten + 3000 + 6000, ten + 181000}, Expected{12, ten + 6000 + 6000, ten + 180000},
                            Expected{13, ten + 6000 + 6000, ten + 180500}}) {
    const int i = FindCompetitorByClassBib(cls, e.bib);
    ASSERT_GE(i, 0) << e.bib;
    EXPECT_EQ(GetStartTime(i), e.start) << e.bib;
    EXPECT_EQ(GetFinishTime(i), e.finish) << e.bib;
  }
}

// "Lähettäjän kämmin hoitaminen" with a relay team between the individuals: listed by the
// time window, the team is one row (its own record and first leg hold one start) and its
// second leg, started at the changeover, is none; moved along the chain, the team and
// its first leg take the next start together.
TEST_F(StartsRealProgramTest, AStarterSlipMovesARelayTeamAsOneStart) {
  const int32_t ten = 10 * 360000;
  // The individuals have come in: a class of one start would give them its own otherwise.
  const std::string file = MakeCompetition([ten] {
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 0; k < 2; ++k) {
      const int i = AddCompetitor(cls, 11 + k, "Hiiht\xe4j\xe4 " + std::to_string(11 + k), false);
      SetStartTime(i, ten + 3000 * k, false, false);
      SetFinishTime(i, ten + 180000 + 500 * k, false);
    }
    const int relay = CreateRelayClass(0, "V");
    ClassAt(relay).legs = 2;
    const int team = AddRelayTeam(relay, 5, "Seura", "Viestijoukkue", 0);
    std::vector<int16_t> members(3, -1);
    CheckRelayTeam(team, members, 2);
    SetStartTime(members[0], ten + 6000, false, false);
    SetStartTime(members[1], ten + 6000, false, false);
    SetFinishTime(members[1], ten + 120000, false);
    SetStartTime(members[2], ten + 120000, false, false);
    const int last = AddCompetitor(cls, 13, "Hiiht\xe4j\xe4 13", false);
    SetStartTime(last, ten + 9000, false, false);
    SetFinishTime(last, ten + 181000, false);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);

  XWindow dialog = Command(main, kCmdStarterErrorDialog, "L\xc3\xa4ht\xc3\xb6" "aikojen siirto");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace correction_ids;
  TypeInto(dialog, "OLVAR_KORJAUS", kFirstTime, "10.00.00");
  TypeInto(dialog, "OLVAR_KORJAUS", kLastTime, "10.30.00");
  Press(dialog, "OLVAR_KORJAUS", kByTime);
  ClickFirstRow(dialog, "OLVAR_KORJAUS", kList);
  Press(dialog, "OLVAR_KORJAUS", kToLast);
  Shoot(dialog, "starter_error_relay");
  Press(dialog, "OLVAR_KORJAUS", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("L\xc3\xa4ht\xc3\xb6" "aikojen siirto"));

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int cls = FindClassByCode("H21");
  const int relay = FindClassByCode("V");
  ASSERT_GT(cls, 0);
  ASSERT_GT(relay, 0);
  EXPECT_EQ(GetStartTime(FindCompetitorByClassBib(cls, 11)), ten + 3000);
  EXPECT_EQ(GetStartTime(FindCompetitorByClassBib(cls, 12)), ten + 6000);
  EXPECT_EQ(GetStartTime(FindCompetitorByClassBib(cls, 13)), ten + 9000) << "the last row keeps its start";
  const int team = FindCompetitorByClassBib(relay, 5);
  ASSERT_GE(team, 0);
  std::vector<int16_t> members(3, -1);
  ASSERT_GE(CheckRelayTeam(team, members, 2), 1);
  EXPECT_EQ(GetStartTime(members[0]), ten + 9000) << "the team took 13's start";
  EXPECT_EQ(GetStartTime(members[1]), ten + 9000) << "its first leg with it";
  EXPECT_EQ(GetStartTime(members[2]), ten + 120000) << "the changeover stands";
}

// "&Yhteislähtö" with the start-time field emptied: "&Hyväksy" is refused with a box
// and every start and finish stays.
TEST_F(StartsRealProgramTest, AMassStartWithAnEmptyTimeIsRefused) {
  const std::string file = MakeCompetition([] {
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 1; k <= 3; ++k) {
      const int i = AddCompetitor(cls, k, "Hiiht\xe4j\xe4 " + std::to_string(k), false);
      SetStartTime(i, kNoon, false, false);
      SetFinishTime(i, kNoon + 180000 + 100 * k, false);
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdMassStart, Caption("YHTEISLAHTO"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace start_dialog_ids;
  Press(dialog, "YHTEISLAHTO", kTickAll);
  Press(dialog, "YHTEISLAHTO", kFetch);
  TypeInto(dialog, "YHTEISLAHTO", kStartTime, "12.30.00");
  TypeInto(dialog, "YHTEISLAHTO", kStartTime, "");
  ASSERT_TRUE(program_.ClickControl(dialog, "YHTEISLAHTO", kAccept));
  const std::string boxTitle = "L\xc3\xa4ht\xc3\xb6" "aika";
  XWindow box = program_.WaitForWindow(boxTitle, 250);
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "mass_start_empty_refused");
  ASSERT_TRUE(program_.AnswerBox(boxTitle));
  program_.Focus(dialog);
  Shoot(dialog, "mass_start_empty_kept");
  program_.Focus(dialog);
  ASSERT_TRUE(program_.ClickControl(dialog, "YHTEISLAHTO", kDone));
  // The time still waits: the question whether to accept it is answered "Ei".
  XWindow ask = program_.WaitForWindow("Varmistus", 250);
  ASSERT_TRUE(ask) << program_.TitleList();
  program_.ClickBoxButton(ask, 1, 2);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("YHTEISLAHTO"))) << program_.TitleList();

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    EXPECT_EQ(CompetitorAt(i).startTime, kNoon) << i;
    EXPECT_EQ(CompetitorAt(i).finishTime, kNoon + 180000 + 100 * CompetitorAt(i).bib) << i;
  }
}

// "&Yhteisl\xe4ht\xf6" of every class with "12.04.00" typed and "Nollaa maaliintulohetki"
// taken off: every team and competitor starts at four minutes past noon (not 0:12:04),
// the finishes stay, and a row without a time waits only for those still without a
// finish (team 102's first leg, the second legs, started from their own leg class, and
// H21's bib 2), none for team 101, whose first leg has finished.
TEST_F(StartsRealProgramTest, AMassStartTypedAsATimeOfDayKeepingTheFinishesWaitsOnlyForTheUnfinished) {
  const std::string file = MakeCompetition([] {
    const int relay = CreateClass(0, "VIE", 0);
    ClassAt(relay).legs = 2;
    AddRelayLegClasses(relay);
    for (int bib : {101, 102}) {
      std::vector<int16_t> members(3, -1);
      CheckRelayTeam(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), members, 2);
      for (int16_t m : members) SetStartTime(m, kNoon, false, false);
      if (bib == 101) SetFinishTime(members[1], kNoon + 90000, false);
    }
    const int h21 = CreateClass(0, "H21", 0);
    for (int bib : {1, 2}) SetStartTime(AddCompetitor(h21, bib, "Hiiht\xe4j\xe4 " + std::to_string(bib), false), kNoon, false, false);
    SetFinishTime(FindCompetitorByClassBib(h21, 1), kNoon + 180000, false);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdMassStart, Caption("YHTEISLAHTO"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace start_dialog_ids;
  Press(dialog, "YHTEISLAHTO", kTickAll);
  Press(dialog, "YHTEISLAHTO", kClearFinish);
  Press(dialog, "YHTEISLAHTO", kFetch);
  TypeInto(dialog, "YHTEISLAHTO", kStartTime, "12.04.00");
  Settle(dialog);
  Press(dialog, "YHTEISLAHTO", kAccept);
  Shoot(dialog, "mass_start_time_of_day");
  Press(dialog, "YHTEISLAHTO", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("YHTEISLAHTO"))) << program_.TitleList();
  Shoot(main, "mass_start_time_of_day_time_list");

  const std::filesystem::path klo = home_.path() / "valitalletus.klo";
  std::filesystem::remove(klo);
  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  ASSERT_TRUE(program_.WaitForFile("valitalletus.klo", ";", 100));
  constexpr int32_t kStart = kNoon + 4 * 6000;
  const int relay = FindClassByCode("VIE");
  const int h21 = FindClassByCode("H21");
  ASSERT_GT(relay, 0);
  ASSERT_GT(h21, 0);
  std::vector<int> waitingFor;
  for (int bib : {101, 102}) {
    std::vector<int16_t> members(3, -1);
    ASSERT_GE(CheckRelayTeam(FindCompetitorByClassBib(relay, bib), members, 2), 0) << bib;
    EXPECT_EQ(GetStartTime(members[0]), kStart) << "team " << bib;
    EXPECT_EQ(GetStartTime(members[1]), kStart) << "first leg " << bib;
    EXPECT_EQ(GetFinishTime(members[1]), bib == 101 ? kNoon + 90000 : 0) << "first leg " << bib;
    if (bib == 102) waitingFor.push_back(CompetitorAt(members[1]).bib);
    waitingFor.push_back(CompetitorAt(members[2]).bib);
  }
  for (int bib : {1, 2}) EXPECT_EQ(GetStartTime(FindCompetitorByClassBib(h21, bib)), kStart) << bib;
  EXPECT_EQ(GetFinishTime(FindCompetitorByClassBib(h21, 1)), kNoon + 180000) << "kept";
  waitingFor.push_back(2);
  std::istringstream in(RealProgram::ReadFile(klo));
  std::vector<int> waiting;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t semi = line.find(';');
    ASSERT_NE(semi, std::string::npos) << line;
    if (line[2] == ' ') waiting.push_back(std::atoi(line.c_str() + semi + 1));
  }
  std::sort(waiting.begin(), waiting.end());
  std::sort(waitingFor.begin(), waitingFor.end());
  EXPECT_EQ(waiting, waitingFor);
}

// "&Yhteisl�ht�" with only the first leg's class VIE1 ticked: each team and its first
// leg start at the typed time, and the first leg's finish goes with its result; the
// second legs keep the results of their own starts and finishes. Times captured before
// (F10, no bib) and the start's own F10 stay without a bib: each team gets one row
// without a time for its first leg.
TEST_F(StartsRealProgramTest, AMassStartFromARelaysFirstLegClassStartsTheTeams) {
  const std::string file = MakeCompetition([] {
    const int relay = CreateClass(0, "VIE", 0);
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    for (int bib : {1, 2}) {
      std::vector<int16_t> members(4, -1);
      CheckRelayTeam(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), members, 3);
      for (int16_t m : members) SetStartTime(m, kNoon, false, false);
      SetFinishTime(members[1], kNoon + 90000 + 100 * bib, false);
      // Leg 2 went off at leg 1's finish and ran 20 minutes less a second per bib.
      SetStartTime(members[2], kNoon + 90000 + 100 * bib, false, false);
      SetFinishTime(members[2], kNoon + 210000, false);
    }
  });
  std::ofstream(home_.path() / "kisa.klo", std::ios::binary) << "N 10.44.15,36;0;0;0\r\n"
                                                                "N 10.50.00,00;0;0;0\r\n";
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdMassStart, Caption("YHTEISLAHTO"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace start_dialog_ids;
  // The class boxes stand in a row from the template's box, 2 pixels apart: VIE, VIE1, ...
  const platform::Rect cell = platform::DialogUnitsToPixels(0, 0, 34, 10);
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::ControlCentre("YHTEISLAHTO", kClassBoxBase, &x, &y,
                                         static_cast<int>((cell.Width() + 2) * sx)));
  program_.Click(dialog, x, y);
  Settle(dialog);
  Press(dialog, "YHTEISLAHTO", kFetch);
  program_.Key(XK_F10);  // the start's own time goes into the list too
  Settle(dialog);
  TypeInto(dialog, "YHTEISLAHTO", kStartTime, "12.05.00,00");
  Settle(dialog);
  Press(dialog, "YHTEISLAHTO", kAccept);
  Shoot(dialog, "mass_start_first_leg_class");
  Press(dialog, "YHTEISLAHTO", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("YHTEISLAHTO"))) << program_.TitleList();
  Shoot(main, "mass_start_relay_time_list");

  const std::filesystem::path klo = home_.path() / "valitalletus.klo";
  std::filesystem::remove(klo);
  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  ASSERT_TRUE(program_.WaitForFile("valitalletus.klo", ";", 100));
  const int relay = FindClassByCode("VIE");
  ASSERT_GT(relay, 0);
  std::vector<int> firstLegBibs;
  for (int bib : {1, 2}) {
    std::vector<int16_t> members(4, -1);
    ASSERT_GE(CheckRelayTeam(FindCompetitorByClassBib(relay, bib), members, 3), 0) << bib;
    EXPECT_EQ(GetStartTime(members[0]), kNoon + 30000) << "team " << bib;
    EXPECT_EQ(GetStartTime(members[1]), kNoon + 30000) << "first leg " << bib;
    EXPECT_EQ(GetFinishTime(members[1]), 0) << "first leg " << bib;
    EXPECT_EQ(CompetitorAt(members[1]).totalTime, 0) << "no result beside no finish, " << bib;
    EXPECT_EQ(CompetitorAt(members[2]).totalTime, 120000 - 100 * bib) << "leg 2 by its own start, " << bib;
    firstLegBibs.push_back(CompetitorAt(members[1]).bib);
  }
  // Every timed row still without a bib; one row without a time for each team.
  std::istringstream in(RealProgram::ReadFile(klo));
  int timed = 0;
  std::vector<int> waiting;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SCOPED_TRACE(line);
    const size_t semi = line.find(';');
    ASSERT_NE(semi, std::string::npos);
    const int bib = std::atoi(line.c_str() + semi + 1);
    if (line[2] != ' ') {
      ++timed;
      EXPECT_EQ(bib, 0) << "a captured time linked by the start";
    } else {
      waiting.push_back(bib);
    }
  }
  EXPECT_EQ(timed, 3) << "two captured before and the start's own";
  std::sort(waiting.begin(), waiting.end());
  EXPECT_EQ(waiting, firstLegBibs);
}

// "Karsinnasta er�vaiheeseen" with "-1" going on: "Tee 1. er�" is refused with the
// field's range, and no heat H21_Q1 is made.
TEST_F(StartsRealProgramTest, ASprintHeatIsNotMadeOverASlipInItsFields) {
  const std::string file = MakeCompetition([] { Qualification(12); });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdSprintScheme, "1: H21");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace sprint_ids;
  TypeInto(dialog, "SPRINTTI", kGoingOn, "-1");
  ASSERT_TRUE(program_.ClickControl(dialog, "SPRINTTI", kFirstHeat));
  XWindow box = program_.WaitForWindow("Virhe", 250);
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "sprint_scheme_slip_refused");
  ASSERT_TRUE(program_.AnswerBox("Virhe"));
  program_.Focus(dialog);
  Press(dialog, "SPRINTTI", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("1: H21")) << program_.TitleList();

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  EXPECT_LT(FindClassByCode("H21_Q1"), 1) << "no heat made";
  EXPECT_EQ(Event().ClassCount(), 1);
}

// "Karsinnasta er�vaiheeseen" with "Entiset numerot s�ilyv�t": the winners of H21 and
// D21 both wear bib 7. H21's qualifiers go into H21_Q1 first; then D21 is chosen and its
// placings moved into the same heat: its winner is refused with a box naming the heat's
// bib 7 and stays in the list, and D21's others follow. The heat holds one bib 7.
TEST_F(StartsRealProgramTest, AKeptBibAnotherOfTheHeatWearsIsToldAndTheQualifierStays) {
  struct Qualifier {
    int bib;
    const char* name;
  };
  const std::vector<Qualifier> men = {{7, "Nopea H21"}, {8, "Toinen H21"}};
  const std::vector<Qualifier> women = {{7, "Nopea D21"}, {21, "Toinen D21"}, {22, "Kolmas D21"}};
  const std::string file = MakeCompetition([&] {
    for (const auto& [code, qualifiers] : {std::pair{"H21", &men}, std::pair{"D21", &women}}) {
      const int cls = CreateClass(0, code, 0);
      ClassAt(cls).flags[0] |= kClassComplete;
      ClassAt(cls).flags[1] |= kClassSprint;
      ClassAt(cls).flags[2] = 1;
      for (size_t k = 0; k < qualifiers->size(); ++k) {
        Competitor& c = CompetitorAt(AddCompetitor(cls, (*qualifiers)[k].bib, (*qualifiers)[k].name, false));
        c.startTime = kNoon;
        c.totalTime = 18000 + 50 * static_cast<int32_t>(k);
        c.finishTime = kNoon + c.totalTime;
      }
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdSprintScheme, "1: H21");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace sprint_ids;
  Press(dialog, "SPRINTTI", kKeepBibs);
  Press(dialog, "SPRINTTI", kFirstHeat);
  // "1, 2, 3": both of H21.
  Press(dialog, "SPRINTTI", kMovePlacings);
  ASSERT_FALSE(program_.FindWindow("Virhe")) << "H21 moves without a word";

  // D21, the second sprint class of the source combo, into the heat still chosen.
  ASSERT_TRUE(program_.ChooseComboRow(dialog, "SPRINTTI", kSourceCombo, 1, 2));
  dialog = program_.WaitForWindow("2: D21", 250);
  ASSERT_TRUE(dialog) << program_.TitleList();
  Settle(dialog);
  program_.Focus(dialog);
  ASSERT_TRUE(program_.ClickControl(dialog, "SPRINTTI", kMovePlacings));
  XWindow box = program_.WaitForWindow("Virhe", 250);
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "sprint_scheme_kept_bib_worn");
  ASSERT_TRUE(program_.AnswerBox("Virhe"));
  program_.Focus(dialog);
  Settle(dialog);
  EXPECT_FALSE(program_.FindWindow("Virhe")) << "one box for the one refused";
  Shoot(dialog, "sprint_scheme_kept_bib_stays");
  Press(dialog, "SPRINTTI", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("2: D21")) << program_.TitleList();

  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int heat = FindClassByCode("H21_Q1");
  ASSERT_GT(heat, 0);
  std::vector<std::pair<int, std::string>> worn;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == heat)
      worn.emplace_back(CompetitorAt(i).bib, TrimmedField(CompetitorAt(i).name.data(), 32));
  std::sort(worn.begin(), worn.end());
  EXPECT_EQ(worn, (std::vector<std::pair<int, std::string>>{
                      {7, "Nopea H21"}, {8, "Toinen H21"}, {21, "Toinen D21"}, {22, "Kolmas D21"}}))
      << "one bib 7, the first's; D21's others moved";
  EXPECT_EQ(Names("D21"), (std::vector<std::string>{"Nopea D21", "Toinen D21", "Kolmas D21"}));
}

// The pursuit is computed and its start list printed side by side with "Määrä" 0: the
// list comes out as one queue, and the program goes on.
TEST_F(StartsRealProgramTest, APursuitStartListSideBySideWithNoGatesIsPrinted) {
  const std::string file = MakeCompetition([] {
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 1; k <= 4; ++k) {
      Competitor& c = CompetitorAt(AddCompetitor(cls, k, "Takaa-ajaja " + std::to_string(k), false));
      c.startTime = kNoon;
      c.totalTime = 180000 - 1000 * k;
      c.finishTime = kNoon + c.totalTime;
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdPursuitDialog, "Takaa-ajo");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace pursuit_ids;
  TypeInto(dialog, "TAKAAAJO", kFirstStart, "14.00.00");
  TypeInto(dialog, "TAKAAAJO", kFirstBib, "1");
  Press(dialog, "TAKAAAJO", kPursuit);
  TypeInto(dialog, "TAKAAAJO", kLanes, "0");
  Press(dialog, "TAKAAAJO", kSideBySide);
  Press(dialog, "TAKAAAJO", kStartList);
  Shoot(dialog, "pursuit_no_gates");
  ASSERT_TRUE(program_.Running()) << program_.Output();
  Press(dialog, "TAKAAAJO", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Takaa-ajo")) << program_.TitleList();
  ASSERT_TRUE(program_.WaitForFile("tuloste.txt", "14.00.30")) << program_.Output();
  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  const int first = FindCompetitorByClassBib(1, 1);
  ASSERT_GE(first, 0);
  EXPECT_EQ(TrimmedField(CompetitorAt(first).name.data(), 32), "Takaa-ajaja 4") << "the fastest starts first";
}

// "Erävaiheesta Finaaleihin": Down moves the selection in a semi-final's list and Del
// deletes the selected row's competitor after the question.
TEST_F(StartsRealProgramTest, TheSprintFinalListsTakeTheirKeys) {
  const std::string file = MakeCompetition([] {
    const int qualification = CreateClass(0, "H21", 0);
    ClassAt(qualification).flags[1] |= kClassSprint;
    std::string name;
    for (int k = 1; k <= 2; ++k) {
      const int semi = CreateHeatClass("H21_S" + std::to_string(k), &name, qualification, kStageSemis,
                                       kDefaultStageLetters, true, k, false);
      for (int j = 1; j <= 4; ++j) {
        Competitor& c = CompetitorAt(AddCompetitor(semi, 10 * k + j, "Semi " + std::to_string(k) + "-" + std::to_string(j), false));
        c.startTime = kNoon;
        c.totalTime = 20000 + 100 * j;
        c.finishTime = kNoon + c.totalTime;
        c.rank = static_cast<int16_t>(j);
      }
    }
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdSprintFinals, Caption("SPRINT_FINAL"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace sprint_final_ids;
  TypeInto(dialog, "SPRINT_FINAL", kPrefix, "H21");
  Settle(dialog);
  program_.Focus(dialog);
  ClickFirstRow(dialog, "SPRINT_FINAL", kSemiList1);
  // Down selects the second row; Del on the caret row selects it when it is not yet
  // selected, and asks on a selected one.
  program_.Key(XK_Down);
  Shoot(dialog, "sprint_final_down");
  XWindow question;
  for (int press = 0; press < 3 && !question; ++press) {
    program_.Key(XK_Delete);
    question = program_.WaitForWindow("Kilpailija poistetaan", 250);
  }
  ASSERT_TRUE(question) << program_.TitleList();
  Shoot(question, "sprint_final_delete");
  program_.ClickBoxButton(question, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Kilpailija poistetaan"));
  Shoot(dialog, "sprint_final_deleted");
  Press(dialog, "SPRINT_FINAL", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("SPRINT_FINAL"))) << program_.TitleList();
  ASSERT_TRUE(ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  EXPECT_EQ(Members("H21_S1"), 3);
  EXPECT_EQ(Members("H21_S2"), 4);
}

// "&Pisteet finaalisijoituksista" with zeros in the point table: each place keeps its
// own value.
TEST_F(StartsRealProgramTest, AZeroInTheThreeRoundPointTableKeepsItsPlace) {
  const std::string file = MakeCompetition([] {
    const int qualification = CreateClass(0, "M", 0);
    ClassAt(qualification).flags[1] |= kClassSprint;
    ClassAt(qualification).flags[2] = 1;
    std::string name;
    const int final = CreateHeatClass("SP_FA", &name, qualification, kStageFinals, kDefaultStageLetters, true, 1, false);
    for (int k = 1; k <= 4; ++k) {
      const std::string runner = "Finalisti " + std::to_string(k);
      AddCompetitor(qualification, k, runner, false);
      Competitor& c = CompetitorAt(AddCompetitor(final, 100 + k, runner, false));
      c.startTime = kNoon;
      c.totalTime = 20000 + 100 * k;
      c.finishTime = kNoon + c.totalTime;
      c.rank = static_cast<int16_t>(k);
    }
    ClassAt(final).flags[0] |= kClassComplete;
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(RunStage(main, kCmdThreeRoundPoints, Caption("KEIMOLASARJAT"), "KEIMOLASARJAT", points_ids::kDone,
                                   "three_round_points_zero", [&](const XWindow& d) {
                                     TypeInto(d, "KEIMOLASARJAT", points_ids::kSchemeCode, "SP");
                                     TypeInto(d, "KEIMOLASARJAT", points_ids::kPointTable1, "5, 0, 3, 0");
                                     Press(d, "KEIMOLASARJAT", points_ids::kFromFinal1);
                                     Press(d, "KEIMOLASARJAT", points_ids::kShowStandings);
                                   }));
  const int points = FindClassByCode("M_P");
  ASSERT_GT(points, 0);
  std::vector<float> byPlace(4, -9);
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == points)
      byPlace[static_cast<size_t>(std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(10).c_str()) - 1)] =
          CompetitorAt(i).points;
  EXPECT_EQ(byPlace, (std::vector<float>{5, 0, 3, 0}));
}

}  // namespace
}  // namespace tikora::program
