/*
 * Drives the started program through its main window as a user or another thread would, then reads
 * back the status bar, the toolbar and the handlers that were called. Tests on MainWindowTest call
 * StartEmpty first, which writes the ini and starts the program without a competition; tests on
 * PostedToMainWindowTest get a running competition from their fixture. Time and posted messages
 * are in the test's hands: timers run when the test clock is advanced, and posted messages take
 * effect when PumpMessages runs. Some tests replace entries of CommandRoutes to see which handler
 * a message reaches.
 */
#include <string>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "services/capture.h"
#include "devices/tag_reading_window.h"
#include "services/string_table.h"
#include "mainwindow/tests/fixture_competition.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/menu.h"
#include "results/online_pages.h"
#include "results/split_values.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;

class MainWindowTest : public ProgramTest {
 protected:
  // The ini has to be written before Start for settings that are read at startup. The function
  // must return void, because ASSERT_TRUE leaves it with a plain return.
  void StartEmpty(const std::string& ini = "") {
    WriteIni(ini);
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
  }
  std::string Part(int n) { return StatusBarGetText(AppState().statusBar, n); }
  // Moves the clock by one second and then pumps, since advancing the clock alone does not deliver
  // the timer messages to the window.
  void Tick() {
    AdvanceTestClock(1000);
    PumpMessages();
  }
};

// The test clock begins at 10.00, so one tick shows 10:00:01. Part 1 holds the saved or changed
// text and part 2 the number of changes; the bar takes the colour from the ini only while
// something is unsaved.
TEST_F(MainWindowTest, TheTimerShowsTheClockAndTheUnsavedChanges) {
  StartEmpty("[Ruutu]\r\nPalkki=0x0000FF\r\n");
  Tick();
  EXPECT_EQ(Part(3), "10:00:01");
  EXPECT_EQ(Part(1), "Talletettu");
  EXPECT_EQ(Part(2), "0");
  EXPECT_EQ(StatusBarGetBkColour(AppState().statusBar), kDefaultColour);

  ChangeOneRecord();
  Tick();
  EXPECT_EQ(Part(1), "Muutoksia:");
  EXPECT_EQ(Part(2), "1");
  EXPECT_EQ(StatusBarGetBkColour(AppState().statusBar), 0x0000FFu);

  // F2 writes the interim file, not the competition file: the change is still unsaved.
  InterimSave(Main());
  EXPECT_EQ(Part(0), "V\xe4litalletus tiedostoon " + WorkFilePath("valitalletus.tmp") +
                         ", kilpailutiedostoon ei talletettu");
  Tick();
  EXPECT_EQ(Part(1), "Muutoksia:");
  EXPECT_EQ(Part(2), "1");
}

// The ini sections count from 1 and the pages from 0, so ONLINE_2 is pages[1] and its tick carries
// 1. With an interval of 3, ticks one and two post nothing, the third posts, and three more give
// the second. The inactive slot has interval 1 and would show up at once if it were counted.
TEST_F(MainWindowTest, OnlineSlotsCountDownAndPostTheirTick) {
  std::vector<WParam> ticks;
  StartEmpty("[ONLINE_2]\r\nACTIVE=yes\r\nINTERVAL=3\r\n[ONLINE_3]\r\nACTIVE=NO\r\nINTERVAL=1\r\n");
  CommandRoutes().onlineUpdate = [&](Hwnd, uint32_t, WParam w, LParam) -> LResult {
    ticks.push_back(w);
    return 0;
  };
  EXPECT_TRUE(OnlinePages().pages[1].active);
  EXPECT_FALSE(OnlinePages().pages[2].active);
  Tick();
  Tick();
  EXPECT_TRUE(ticks.empty());
  Tick();
  EXPECT_EQ(ticks, std::vector<WParam>{1});
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(MainWindowTest, EveryCommandIdReachesItsHandler) {
  StartEmpty();
  std::vector<std::pair<std::string, WParam>> seen;
  auto recorder = [&seen](const char* owner) {
    return [&seen, owner](Hwnd, int id, WParam w, LParam l) -> LResult {
      EXPECT_EQ(static_cast<int>(LowWord(w)), id);
      EXPECT_EQ(l, 42);
      seen.emplace_back(owner, w);
      return 77;
    };
  };
  CommandRoutesData& r = CommandRoutes();
  r.mainWindow = recorder("mainWindow");
  r.fileCommands = recorder("file");
  r.results = recorder("results");
  r.registration = recorder("registration");
  r.starts = recorder("starts");
  r.devices = recorder("devices");
  r.network = recorder("network");
  r.disciplines = recorder("disciplines");
  r.formats = recorder("formats");
  r.tagMonitorLine = recorder("tagMonitorLine");
  r.netMessage = recorder("netMessage");

  std::ifstream in(::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/command_owners.csv");
  std::string line;
  std::set<int> ids;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // stoi stops at the comma, so the id is read from the whole line; the owner is the rest after
    // the first comma and must match a recorder name exactly.
    const int id = std::stoi(line);
    const std::string owner = line.substr(line.find(',') + 1);
    ids.insert(id);
    seen.clear();
    // The high word reaches the handler with the rest of wParam.
    const WParam w = MakeWParam(static_cast<uint32_t>(id), 3);
    // This owner has no route to record. The window answers 0 itself and blanks the first status
    // part, which is filled beforehand so that the change can be seen.
    if (owner == "classStatus") {
      SetStatusText("x", 0);
      EXPECT_EQ(SendMessage(Main(), WM_COMMAND, w, 42), 0);
      EXPECT_EQ(Part(0), " ");
      continue;
    }
    EXPECT_EQ(SendMessage(Main(), WM_COMMAND, w, 42), 77) << id;
    // Exactly one handler may have been called. The check is an ASSERT because the next lines read
    // seen[0].
    ASSERT_EQ(seen.size(), 1u) << id;
    EXPECT_EQ(seen[0].first, owner) << id;
    EXPECT_EQ(seen[0].second, w);
  }
  // A set drops repeated ids, so 203 means that many different commands in the list. A new command
  // needs its line in the csv and both counts raised here.
  EXPECT_EQ(ids.size(), 203u);
  EXPECT_EQ(MainCommandTable().size(), 203u);
  for (const CommandEntry& e : MainCommandTable()) EXPECT_TRUE(ids.count(CommandEntry(e).id)) << CommandEntry(e).id;

  // An id that is not in the table must return 0 without reaching a handler.
  seen.clear();
  EXPECT_EQ(SendMessage(Main(), WM_COMMAND, 12345, 42), 0);
  EXPECT_TRUE(seen.empty());
}

// WM_MENUSELECT has the item in the low word and the flags in the high word of wParam, with the
// menu in lParam. For a popup the item is a position, otherwise a command id. Flags 0xFFFF with no
// menu mean that the menu was closed, which brings back the general text.
TEST_F(MainWindowTest, MenuHelpTexts) {
  StartEmpty();
  const Hmenu menu = GetMenu(Main());
  const Hmenu sub = GetSubMenu(menu, 2);
  struct Case {
    uint32_t item;
    uint32_t flags;
    Hmenu menu;
    std::string text;
  } cases[] = {
      {0, 0xFFFF, 0, "Ohjelma tulospalveluun"},
      {0, MF_SEPARATOR, menu, ""},
      {1086, 0, menu, "Uuden kilpailutapahtuman aloittaminen"},
      {1004, 0, menu, ""},
      {0, MF_POPUP | 0x2000, menu, "Ikkunan koon tai paikan muutos"},
      {3, MF_POPUP, sub, "Alimenussa lis\xe4\xe4"},
      {0, MF_POPUP, menu, "Kilpailujen tiedostok\xe4sittely"},
      {11, MF_POPUP, menu, ""},
      {12, MF_POPUP, menu, ""},
  };
  for (const Case& c : cases) {
    // The old text is put in before each case, so an expected empty text proves that the part was
    // cleared and not just left empty.
    SetStatusText("old", 0);
    SendMessage(Main(), WM_MENUSELECT, MakeWParam(c.item, c.flags), static_cast<LParam>(c.menu));
    EXPECT_EQ(Part(0), c.text) << c.item;
  }
  ASSERT_TRUE(UserChooseMenuItem(Main(), 1014));
  EXPECT_EQ(Part(0), "");
}

// Buttons are addressed by position, which is neither the command id nor the picture number:
// position 21 has command 1281 and picture 16. Position 4 has no picture, shown as -1.
TEST_F(MainWindowTest, ToolbarTooltipsComeFromTheStringTable) {
  StartEmpty();
  const Hwnd bar = AppState().toolbar;
  EXPECT_EQ(UserHoverToolbarButton(bar, 0), "Uuden kilpailutapahtuman aloittaminen");
  EXPECT_EQ(UserHoverToolbarButton(bar, 23), "Kilpailijalle aika NYT");
  EXPECT_EQ(ToolbarGetButton(bar, 4).image, -1);
  EXPECT_EQ(ToolbarGetButton(bar, 21).command, 1281);
  EXPECT_EQ(ToolbarGetButton(bar, 21).image, 16);
  // A press goes through the command table.
  std::vector<int> commands;
  // The route is replaced so that the press is only recorded and the real command does not run.
  CommandRoutes().mainWindow = [&](Hwnd, int id, WParam, LParam) -> LResult {
    commands.push_back(id);
    return 0;
  };
  UserPressToolbarButton(bar, 23);
  PumpMessages();
  EXPECT_EQ(commands, std::vector<int>{1287});
}

// Each part is given by its right edge, so the edges must rise and the last must meet the client
// area's right side. After resizing, the last part keeps its width and the bar still sits at the
// bottom.
TEST_F(MainWindowTest, StatusPartsFollowTheWindowWidth) {
  StartEmpty();
  const auto before = StatusBarGetParts(AppState().statusBar);
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(before[4], GetClientRect(Main()).right);
  for (size_t i = 1; i < before.size(); ++i) EXPECT_LT(before[i - 1], before[i]);
  MoveWindow(Main(), Rect{10, 10, 1010, 700});
  const auto after = StatusBarGetParts(AppState().statusBar);
  EXPECT_EQ(after[4], GetClientRect(Main()).right);
  EXPECT_EQ(after[4] - after[3], before[4] - before[3]);
  EXPECT_EQ(GetWindowRect(AppState().statusBar).bottom, GetClientRect(Main()).bottom);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

using namespace platform;

// What other threads post to the main window reaches the handler of its owner.
// A record from another workstation that cannot be applied is told in the status bar in
// the program's code page, as every status text is.
TEST_F(MainWindowTest, AnUnappliedRecordIsToldInTheStatusBarsCodePage) {
  // No competitors exist after this start, so the record for bib 999 finds nobody. The reset
  // clears what was counted before, so that the text can say 1.
  StartEmpty();
  EventApply().Reset();
  ApplyEventRecord("LH21   0999  1.02.03,45");
  PumpMessages();
  const std::string told = Part(4);
  EXPECT_NE(told.find("1 tapahtumaa ei k\xe4ytetty"), std::string::npos) << told;
  // 0xC3 is the first byte of \xe4 written in UTF-8, so finding it would mean that the text was
  // not converted to the one-byte code page.
  EXPECT_EQ(told.find('\xc3'), std::string::npos) << told;
}

// Adds nothing to the fixture; the separate name gives these tests the competition with its bibs,
// which MainWindowTest does not have.
class PostedToMainWindowTest : public CompetitionWindowTest {};

// The posted results name a bib but no distance, so the order of posting decides: 2 goes to the
// shooting at 2.5 km and 0 to the next at 5 km. No misses is a result too and must fill its place.
// GetPenaltyCountAt returns 0 when it finds a count.
TEST_F(PostedToMainWindowTest, AShootingResultFromAnotherThreadFillsTheNextShooting) {
  for (float d : {2.5f, 5.0f}) SetClassPointNode(men, d, 3000, 'B', 'V', 'G');
  std::thread connection([this] {
    EXPECT_TRUE(PostShootingPenalty(Main(), 12, 2));
    EXPECT_TRUE(PostShootingPenalty(Main(), 12, 0));
  });
  connection.join();
  const Competitor& runner = CompetitorAt(FindCompetitorByBib(12, 0));
  int32_t misses = -1;
  EXPECT_NE(GetPenaltyCountAt(runner, 2.5f, &misses), 0) << "nothing before the GUI thread takes it";
  PumpMessages();
  ASSERT_EQ(GetPenaltyCountAt(runner, 2.5f, &misses), 0);
  EXPECT_EQ(misses, 2);
  ASSERT_EQ(GetPenaltyCountAt(runner, 5.0f, &misses), 0);
  EXPECT_EQ(misses, 0);
}

TEST_F(PostedToMainWindowTest, RawTagReadsOpenTheTagReadingWindowWhichMayHoldTheClose) {
  // The text travels with the message as an owned payload, since the sender does not wait for it
  // to be handled. The list shows the number without the leading N and the carriage return.
  PostOwned(Main(), MsgForeignTag, MakeWParam(6, kRawEcbText), MakePayload(std::string("N4711\r")));
  PumpMessages();
  const Hwnd tokens = TokenWindow();
  ASSERT_NE(tokens, 0u);
  EXPECT_EQ(ListBoxGetText(GetDlgItem(tokens, kTokenReadList), 0), "4711");

  // Closing the program asks about the unhandled read first; No keeps both open.
  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "", IDNO);
  // SendMessage returns after the close has been handled, so the answer No has to be scripted
  // before it.
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(Main()));
  EXPECT_EQ(TokenWindow(), tokens);

  // The menu command reaches the same window; 16 closes it.
  Command(40011);
  PumpMessages();
  EXPECT_EQ(TokenWindow(), tokens);
  PostMessage(Main(), MsgForeignTag, kForeignTagClose, 0);
  PumpMessages();
  EXPECT_EQ(TokenWindow(), 0u);
  EXPECT_FALSE(IsWindow(tokens));
}

}  // namespace
}  // namespace tikora
