/*
 * Checks how moose results come out as a printed list, as HTML pages and through the menu commands
 * that choose their style. The fixture builds one timed race and one walk, scores them, and offers
 * PrintClass and Page as short ways to the two kinds of output. Whole outputs are compared with
 * golden files, and single rules are checked by searching the text for a line or its absence. The
 * row style, the hiding of correct distances and the frame option live in shared settings, so a
 * test that switches one of them has to mind the state it leaves behind.
 */
#include "disciplines/moose_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/result_computation.h"
#include "disciplines/moose_html.h"
#include "disciplines/menu_commands.h"
#include "disciplines/ranking_dialog.h"
#include "disciplines/ranking_points.h"
#include "services/class_selection.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/menu.h"
#include "results/correct_estimates_text.h"
#include "results/list_dialog_support.h"
#include "results/html_pages.h"
#include "results/list_dialogs.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using platform::Hwnd;

// The pages as a browser reads them, by the checker of the results' tests.
void ExpectSoundPage(const std::string& file, const std::vector<std::string>& texts) {
  // The texts and the file name go to the shell inside single quotes, so callers must pass none
  // that contains a single quote. An exit status of 0 means the checker accepted the page.
  std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/../../../results/tests/data/check_html.py";
  for (const std::string& t : texts) command += " --expect '" + t + "'";
  command += " '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// A normal moose race "HH" (method 1) and a moose walk "HK" (method 7), scored the way
// the result computation scores them, with correct distances of controls 3, 7 and 9.
class MooseListsTest : public testing::ResultsTest {
 protected:
  // The order matters: classes and distances first, then the runners, and Score last, because it
  // reads what the earlier steps stored.
  void SetUp() override {
    ResultsTest::SetUp();
    CorrectEstimates().Reset();
    testing::ListCompetition::Text(Event().Header().name.data(), 35, "Hirvenhiihdot");
    race = competition.Class("HH", "Hirvenhiihto", 8.0f, 'P');
    walk = competition.Class("HK", "Hirvik\xe4vely", 4.0f, ' ');
    SetMethod(race, kMooseNormal);
    SetMethod(walk, kMooseWalk);
    CorrectEstimates().pairs[3] = {110, 155};
    CorrectEstimates().pairs[7] = {80, 240};
    CorrectEstimates().pairs[9] = {200, 200};
    Runner(race, 1, "Virtanen Ville", 360000, 3, 0, 120, 150, 8);   // 300 + 270 + 48
    Runner(race, 2, "Laine Lauri", 365000, 3, 0, 110, 155, 10);     // 295 + 300 + 60
    // This non-starter is the one competitor with control 9, which lets the tests tell distances
    // of controls in use from those merely in the table.
    Runner(race, 3, "Poissa Paavo", 0, 9, 0, 0, 0, 0, kFlagOutOfResults | kFlagDidNotStart);
    Runner(walk, 11, "Salo Sami", 0, 7, 7, 80, 240, 9);
    // Runner fills the first control's estimates alone, so the second pair is added to the
    // competitor just appended. The walk then scores 300 for the exact pair, 280 for the one 10
    // off, and 9 x 6 = 54, in all 634.
    CompetitorAt(Event().CompetitorCount() - 1).secEstimate1 = 90;
    CompetitorAt(Event().CompetitorCount() - 1).secEstimate2 = 240;
    Score();
  }
  void TearDown() override {
    CorrectEstimates().Reset();
    ResultsTest::TearDown();
  }
  // Flag bits set when the class was created are kept in flags[0], while flags[2] is overwritten.
  // The best of 360 units equals a result of 360000, so Laine with 365000 is five units behind and
  // gets 295 time points.
  void SetMethod(int cls, int method) {
    ClassRecord& c = ClassAt(cls);
    c.flags[0] |= kClassByPoints;
    c.flags[2] = static_cast<uint8_t>(method << 5);
    c.basePoints = 300;
    c.orderValue = 360;
  }
  // A result of 0 stands for no finish: the finish time is then 0 rather than the start time plus
  // zero. Returns the competitor's index in the event table, not the bib.
  int Runner(int cls, int bib, const char* name, TimeValue result, int first, int second, int e1, int e2,
             int shooting, uint32_t flags = 0) {
    const int i = competition.Add(cls, bib, name, "Er\xe4veikot", testing::kTen, result ? testing::kTen + result : 0,
                                  flags);
    Competitor& c = CompetitorAt(i);
    c.firControl = static_cast<int16_t>(first);
    c.secControl = static_cast<int16_t>(second);
    c.firEstimate1 = static_cast<int16_t>(e1);
    c.firEstimate2 = static_cast<int16_t>(e2);
    c.firShooting = static_cast<int16_t>(shooting);
    return i;
  }
  void Score() {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      Competitor& c = CompetitorAt(i);
      // Masking with 0xE0 and shifting back by 5 undoes SetMethod: method 7 is stored as 224 and
      // read as 7 again.
      c.points = static_cast<float>(MooseTotalPoints(i, (ClassAt(c.classIndex).flags[2] & 0xE0) >> 5));
    }
  }
  std::string PrintClass(int cls, int kind = kMooseListMultiLine) {
    return PrintToTextFile([&] {
      // Two places more than there are competitors, all preset to the end mark, so the order is
      // closed behind its last entry even when the whole field is in it.
      std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
      const int count = CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
      PrintMooseResults(cls, order, count, kind);
      PrintLine(kPrintEnd);
    });
  }
  std::string Page(const std::string& name, std::initializer_list<int> classes) {
    const std::string path = dir_.File(name);
    std::vector<int16_t> list(classes.begin(), classes.end());
    // This writer's class list ends in 0, whereas the one given to WriteMooseHtml below ends in
    // -1.
    list.push_back(0);
    int output = OpenOutputFile(path);
    EXPECT_GE(output, 0);
    // The handle is passed by address, so the close below uses whatever handle the writer leaves
    // in it.
    WriteHtmlResultPage(&output, list.data(), kMooseListMultiLine, ListSettings().resultDetailKind);
    EXPECT_TRUE(CloseOutputFileReported(output));
    return path;
  }

  testing::ListCompetition competition;
  int race = 0, walk = 0;
};

TEST_F(MooseListsTest, PrintedListHasThePointsTheGroupsAndTheCorrectDistances) {
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 618);
  EXPECT_FLOAT_EQ(CompetitorAt(1).points, 655);
  const std::string printed = PrintClass(race);
  ExpectGolden("moose_list.golden", printed);
  // Laine first by points; the distances of control 3 only (9 belongs to a non-starter).
  EXPECT_LT(printed.find("Laine Lauri"), printed.find("Virtanen Ville"));
  EXPECT_NE(printed.find("   3:    110,   155"), std::string::npos);
  EXPECT_EQ(printed.find("   9:"), std::string::npos);
  // Printing a complete class also marks it as printed in the class record.
  EXPECT_TRUE(ClassAt(race).flags[1] & kClassResultPrinted);
}

// Kalle has neither a finish nor a flag, so the race counts one missing; Paavo is flagged as a
// non-starter and is not counted. A walk has no timing, so Keijo's lack of a finish does not hold
// its list back.
TEST_F(MooseListsTest, AnIncompleteClassEndsInTheMissingCountAndAWalkNever) {
  Runner(race, 4, "Kesken Kalle", 0, 3, 0, 0, 0, 0);
  Runner(walk, 12, "Kesken Keijo", 0, 7, 7, 0, 0, 0);
  const std::string printed = PrintClass(race);
  EXPECT_NE(printed.find(" Sarja on kesken, puuttuu   1 kpl"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Rasti: oikeat arviot"), std::string::npos);
  EXPECT_EQ(printed.find("Poissa Paavo"), std::string::npos) << "no groups while incomplete";
  const std::string walked = PrintClass(walk);
  // The search is case sensitive, so the name "Kesken Keijo" does not match; just the wording of
  // the incomplete notice would.
  EXPECT_EQ(walked.find("kesken"), std::string::npos);
  EXPECT_NE(walked.find("Salo Sami"), std::string::npos) << "a walk is listed by its points";
  EXPECT_NE(walked.find("   7:     80,   240"), std::string::npos);
}

TEST_F(MooseListsTest, BothPagesListTheCorrectDistancesUntilTheyAreHidden) {
  const std::string page = Page("hirvi.htm", {race, walk});
  ExpectGolden("moose_page.golden", ReadFile(page));
  ExpectSoundPage(page, {"Laine Lauri", "Salo Sami", " Rasti: oikeat arviot"});
  Setting(kMooseHtmlSection, "Field_1", "n");
  Setting(kMooseHtmlSection, "Field_2", "c");
  Setting(kMooseHtmlSection, "Field_3", "111");
  const std::string table = dir_.File("taulu.htm");
  platform::ScriptFileDialog(table);
  const int16_t classes[] = {static_cast<int16_t>(race), static_cast<int16_t>(walk), -1};
  // Four is the three competitors of the race, the non-starter included, and the one of the walk.
  EXPECT_EQ(WriteMooseHtml(classes, kMooseHtmlSection, kMooseListMultiLine), 4);
  ExpectGolden("moose_table.golden", ReadFile(table));
  ExpectSoundPage(table, {"Virtanen Ville", " Rasti: oikeat arviot"});

  // Hidden during the race: neither page nor the printed list gives them away.
  Hwnd main = platform::CreateWindowFrom(platform::WindowDescription{});
  // Hiding is a shared setting and not an argument of the writers, so one toggle must reach both
  // pages and the printed list. The second toggle at the end restores it for later tests.
  ToggleCorrectEstimates(main);
  EXPECT_TRUE(HideCorrectEstimates());
  EXPECT_EQ(ReadFile(Page("piilo.htm", {race, walk})).find("Rasti:"), std::string::npos);
  platform::ScriptFileDialog(table);
  WriteMooseHtml(classes, kMooseHtmlSection, kMooseListMultiLine);
  // The same file held the distances a moment ago, so their absence also shows that it was written
  // again.
  EXPECT_EQ(ReadFile(table).find("Rasti:"), std::string::npos);
  EXPECT_EQ(PrintClass(race).find("Rasti:"), std::string::npos);
  ToggleCorrectEstimates(main);
  EXPECT_FALSE(HideCorrectEstimates());
}

// The page commands and the list commands share one row style: choosing the compact page also
// ticks the compact list item, and choosing the multi-line list ticks the multi-line page item.
// The choice is written to the ini file at once.
TEST_F(MooseListsTest, StyleCommandsCheckTheirItemsAndKeepTheChoice) {
  Hwnd main = platform::CreateWindowFrom(platform::WindowDescription{});
  platform::SetMenu(main, platform::LoadMenu(MainMenuTemplate()));
  const platform::Hmenu menu = platform::GetMenu(main);
  EXPECT_EQ(SetMooseListStyle(main, kCmdMooseHtmlCompact), kCmdMooseHtmlCompact);
  EXPECT_EQ(ListSettings().mooseRowModel, kMooseListCompact);
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "Hirvimalli", "", Ini()), "Tiivistetty");
  EXPECT_TRUE(platform::GetMenuState(menu, kCmdMooseResultsCompact, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
  EXPECT_FALSE(platform::GetMenuState(menu, kCmdMooseResultsMultiLine, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
  SetMooseListStyle(main, kCmdMooseResultsMultiLine);
  EXPECT_EQ(ListSettings().mooseRowModel, kMooseListMultiLine);
  EXPECT_EQ(platform::ProfileGetString("Tulostus", "Hirvimalli", "", Ini()), "Monirivinen");
  EXPECT_TRUE(platform::GetMenuState(menu, kCmdMooseHtmlMultiLine, platform::MF_BYCOMMAND) & platform::MF_CHECKED);

  ToggleCorrectEstimates(main);
  EXPECT_EQ(platform::GetMenuString(menu, kCmdToggleCorrectEstimates, platform::MF_BYCOMMAND), "Ei oikeita arvioita");
  ToggleCorrectEstimates(main);
  EXPECT_EQ(platform::GetMenuString(menu, kCmdToggleCorrectEstimates, platform::MF_BYCOMMAND), "Oikeat arviot mukaan");
  EXPECT_TRUE(platform::GetMenuState(menu, kCmdToggleCorrectEstimates, platform::MF_BYCOMMAND) & platform::MF_CHECKED);
}

// Each toggle of the menu says in the status bar what it did, each time it is chosen.
TEST_F(MooseListsTest, MenuTogglesSayWhatTheyDid) {
  Hwnd main = platform::CreateWindowFrom(platform::WindowDescription{});
  platform::SetMenu(main, platform::LoadMenu(MainMenuTemplate()));
  AppState().mainWindow = main;
  ASSERT_EQ(CreateStatusBar(main), 1);
  // The expected texts depend on the starting state: from mode 0 the first toggle must announce
  // mass ranking and the second the normal one.
  RankingState().mode = 0;
  struct Case {
    int command;
    const char* said;
  } cases[] = {
      {kCmdToggleCorrectEstimates, "Oikeat arviot j\xe4tet\xe4\xe4n pois HH-tuloksista"},
      {kCmdToggleCorrectEstimates, "Oikeat arviot mukaan HH-tuloksiin"},
      {kCmdToggleRankingMode, "Rankilaskenta: massaranki"},
      {kCmdToggleRankingMode, "Rankilaskenta: normaaliranki"},
      {kCmdMooseHtmlCompact, "HH-tulokset tiivistettyin\xe4"},
      {kCmdMooseHtmlMultiLine, "HH-tulokset monirivisin\xe4"},
  };
  for (const Case& c : cases) {
    // Cleared before each command, so a text left by the previous one cannot pass for the answer.
    platform::StatusBarSetText(AppState().statusBar, 0, "");
    DisciplinesCommand(main, c.command, 0, 0);
    EXPECT_EQ(platform::StatusBarGetText(AppState().statusBar, 0), c.said) << c.command;
  }
  AppState().Reset();
  RankingState().mode = 0;
}

TEST_F(MooseListsTest, ResultsDialogPrintsTheTickedClassesInTheStyleOfTheCommand) {
  std::string shown;
  const std::string printed = PrintToTextFile([&] {
    platform::ScriptDialog("TULOKSET", [&](Hwnd d) {
      EXPECT_EQ(platform::GetWindowText(d), "Hirvenhiihto/-juoksu tulokset");
      EXPECT_EQ(platform::GetDlgItemText(d, kSlipsPrint), "&Listaa rastitut");
      platform::CheckDlgButton(d, kClassBoxBase + race, platform::BST_CHECKED);
      platform::UserClick(platform::GetDlgItem(d, kSlipsPrint));
      // Copied while the dialog is open, since its controls can no longer be read after the close.
      shown = platform::GetDlgItemText(d, kListStatus);
      platform::UserClick(platform::GetDlgItem(d, kSlipsClose));
    });
    ShowMooseResults(0, kCmdMooseResultsCompact);
  });
  EXPECT_EQ(ListSettings().mooseRowModel, kMooseListCompact);
  EXPECT_EQ(shown, "Tulostettu 3 kilpailijan rivit");
  // The dialog's output must equal a direct print of the same class in the compact style, so the
  // test holds whatever the layout of the rows is.
  EXPECT_EQ(printed, PrintToTextFile([&] {
              std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
              const int count = CollectClassOrder(race, order, kPlaceByPoints, kOrderPlacing);
              PrintMooseResults(race, order, count, kMooseListCompact);
              EndListPrintJob();
            }));
}

TEST_F(MooseListsTest, PreformattedPageCommandAsksClassesAndFile) {
  Hwnd main = platform::CreateWindowFrom(platform::WindowDescription{});
  AppState().mainWindow = main;
  ASSERT_EQ(CreateStatusBar(main), 1);
  platform::ScriptDialog("VALINTA_BOXIT", [&](Hwnd d) {
    platform::CheckDlgButton(d, kClassBoxBase + race, platform::BST_CHECKED);
    platform::UserClick(platform::GetDlgItem(d, platform::IDOK));
  });
  const std::string path = dir_.File("hh.htm");
  platform::ScriptFileDialog(path, [](const platform::FileDialogRequest& r) { EXPECT_EQ(r.title, "Minne HTML tuloste"); });
  EXPECT_EQ(WriteMooseHtmlCmd(0, kCmdMooseHtmlByClass), 3);
  ExpectSoundPage(path, {"Virtanen Ville", "   3:    110,   155"});
  EXPECT_EQ(platform::StatusBarGetText(AppState().statusBar, 0), "HH-tulokset kirjoitettu: " + path) << "told where";
  // Emptied so that the check after the failed attempt can tell silence from the message of the
  // successful one.
  platform::StatusBarSetText(AppState().statusBar, 0, "");

  // A file that cannot be made is told, not passed over.
  platform::ScriptDialog("VALINTA_BOXIT", [&](Hwnd d) {
    platform::CheckDlgButton(d, kClassBoxBase + race, platform::BST_CHECKED);
    platform::UserClick(platform::GetDlgItem(d, platform::IDOK));
  });
  // The folders in this path do not exist, so the file cannot be created. The command must then
  // show the message box, return 0 and leave the status bar alone.
  const std::string bad = dir_.File("ei/ole/hh.htm");
  platform::ScriptFileDialog(bad);
  platform::ScriptMessageBox("Tiedostoa ei voi luoda", bad, platform::IDOK);
  EXPECT_EQ(WriteMooseHtmlCmd(0, kCmdMooseHtmlByClass), 0);
  EXPECT_EQ(platform::StatusBarGetText(AppState().statusBar, 0), "") << "nothing written, nothing said written";
  // An empty result proves that each queued dialog and message box really came up.
  EXPECT_TRUE(platform::UnusedScripts().empty());
  AppState().Reset();
}

// In frame mode the menu's page is the three files that link together, the class frame
// listing the moose rows and ending in the correct distances of the controls used, once.
TEST_F(MooseListsTest, PreformattedPageCommandInFrameModeWritesTheFilesItLinks) {
  ListSettings().htmlOptions |= kHtmlFrames;
  platform::ScriptDialog("VALINTA_LISTAAN", [&](Hwnd d) {
    // The classes are picked one at a time: 1487 is clicked after each choice and 1492 once at the
    // end. Picking the race before the walk fixes their order on the page.
    SelectClassInCombo(platform::GetDlgItem(d, 201), race);
    platform::UserClick(platform::GetDlgItem(d, 1487));
    SelectClassInCombo(platform::GetDlgItem(d, 201), walk);
    platform::UserClick(platform::GetDlgItem(d, 1487));
    platform::UserClick(platform::GetDlgItem(d, 1492));
  });
  platform::ScriptFileDialog(dir_.File("hirvi.htm"));
  EXPECT_EQ(WriteMooseHtmlCmd(0, kCmdMooseHtmlOrdered), 4);
  EXPECT_TRUE(platform::UnusedScripts().empty());
  const std::string frames = ReadFile(dir_.File("hirvi.htm"));
  // The companion names come from the chosen one, with _o and _t put before the extension, and the
  // links must use these same names.
  const std::string top = ReadFile(dir_.File("hirvi_o.htm"));
  const std::string body = ReadFile(dir_.File("hirvi_t.htm"));
  EXPECT_NE(frames.find("src=\"hirvi_t.htm\""), std::string::npos) << frames;
  EXPECT_NE(top.find("<A HREF=\"hirvi_t.htm#HH\" target=\"kisa\">HH</A>; "), std::string::npos) << top;
  EXPECT_EQ(top.find("hirvt.htm"), std::string::npos) << top;
  EXPECT_NE(body.find("<A NAME=\"HH\">"), std::string::npos) << body;
  EXPECT_NE(body.find("Salo Sami"), std::string::npos) << "a walk is listed by its points";
  const size_t block = body.find(" Rasti: oikeat arviot");
  ASSERT_NE(block, std::string::npos) << body;
  EXPECT_LT(body.find("<A NAME=\"HK\">"), block) << "the distances come after the classes";
  // The search resumes one character past the first hit, so it would find a second heading
  // anywhere later on the page.
  EXPECT_EQ(body.find(" Rasti: oikeat arviot", block + 1), std::string::npos) << "one block for the page";
  EXPECT_NE(body.find("   3:    110,   155", block), std::string::npos);
  EXPECT_NE(body.find("   7:     80,   240", block), std::string::npos);
  EXPECT_EQ(body.find("   9:", block), std::string::npos) << "control 9 is a non-starter's";
  // The option lives in the shared settings, so the bit set at the start is cleared again. The
  // complement is an int, hence the cast back to 16 bits.
  ListSettings().htmlOptions &= static_cast<uint16_t>(~kHtmlFrames);
}

}  // namespace
}  // namespace tikora
