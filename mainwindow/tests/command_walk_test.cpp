// Every command of the main window's command table, given by the operator to a running
// program with a competition and a selected time row, must do something the operator can
// see: open a window, change the event data or a setting, write a file, or show a box. A
// command whose room does not serve it yet answers with the "not available" box.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/point_nodes.h"
#include "services/app_state.h"
#include "services/history_window.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

// What the operator can see of the program, taken before and after a command.
struct Observed {
  int changes = 0;
  std::string timeRows;
  std::string title;
  std::string menu;
  std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
  std::string ini;
  size_t boxes = 0;
  uint32_t selection = 0;
  int journalLines = -1;  // -1: the journal is closed
  std::string status;     // the status bar's first part, where commands tell what they did
};

class CommandWalk : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  Observed Observe() {
    Observed o;
    o.changes = Event().changeCounter.Value();
    for (TimeEntry* row = Times().head; row; row = row->next) {
      o.timeRows += std::to_string(row->time) + "/" + std::to_string(row->competitor) + "/" +
                    std::to_string(row->flags) + ";";
    }
    o.title = GetWindowText(Main());
    if (const Hmenu menu = GetMenu(Main())) {
      for (const CommandEntry& entry : MainCommandTable()) {
        const CommandEntry e = entry;
        o.menu += std::to_string(GetMenuState(menu, e.id, MF_BYCOMMAND)) + GetMenuString(menu, e.id, MF_BYCOMMAND);
      }
    }
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path()))
      if (f.is_regular_file()) o.files[f.path().string()] = {f.file_size(), f.last_write_time()};
    o.ini = ReadFile("Tikora.ini");
    o.boxes = ShownMessageBoxes().size();
    const Hwnd journal = HistoryWindow().window.load();
    if (journal && IsWindow(journal)) o.journalLines = ListBoxGetCount(GetDlgItem(journal, kHistoryList));
    if (const Hwnd bar = AppState().statusBar) o.status = StatusBarGetText(bar, 0);
    o.selection = static_cast<uint32_t>(SelectedTimeRow()) << 16 | static_cast<uint32_t>(CurrentSelection().competitor & 0xFFFF);
    return o;
  }

  // The next window's handle: a window made and destroyed at once.
  Hwnd NextHandle() {
    WindowDescription description;
    description.text = "probe";
    description.proc = DefWindowProc;
    const Hwnd probe = CreateWindowFrom(description);
    DestroyWindow(probe);
    return probe;
  }
};

TEST_P(CommandWalk, TheCommandDoesWhatTheOperatorCanSee) {
  const int id = GetParam();
  const std::string path = MakeCompetitionFile();
  WriteIni("[Oletus]\r\nFILE=" + path + "\r\nSAVE=" + dir.File("toinen.dat") + "\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(path));
  PumpMessages();
  // Bib 5 has passed the split point at 2.5 km; a captured time of bib 5 is selected and
  // shown, and the journal is open with one line.
  SetClassPointNode(1, 2.5f, 0, 'V', 'V', 'G');
  SetPointNode(true, 0, 2.5f, 3500000, 'V');
  TimeEntry* row = InsertTimeEntry(3600000, false);
  ASSERT_NE(row, nullptr);
  row->competitor = 0;
  row->flags |= kEntryInUse;
  SetSelectedTimeRow(0);
  SendMessage(Main(), WM_COMMAND, CmdToggleJournal, 0);
  AddHistorySplitLine(0, 'V', 3500000, 2.5f);
  InvalidateWindow(Main());
  UpdateWindow(Main());
  PumpMessages();
  Event().changeCounter.Reset();

  // From here on, what the program asks of the operator is answered with a cancel and
  // collected, not failed: asking is seeing.
  expectFailures = true;
  bool askedForFile = false;
  ScriptFileDialog(dir.File("valittu.csv"), [&](const FileDialogRequest&) { askedForFile = true; });
  const Observed before = Observe();
  const Hwnd firstNew = NextHandle();

  SendMessage(Main(), WM_COMMAND, static_cast<WParam>(id), 0);
  PumpMessages();

  const Observed after = Observe();
  std::vector<std::string> seen;
  bool openedWindow = NextHandle() != firstNew + 1;
  for (const std::string& f : failures)
    if (f.find("modal dialog") != std::string::npos || f.find("chooser") != std::string::npos ||
        f.find("popup") != std::string::npos)
      openedWindow = true;
  if (openedWindow) seen.push_back("window");
  if (after.boxes > before.boxes) seen.push_back("box: " + ShownMessageBoxes().back().text);
  if (after.files != before.files) seen.push_back("file");
  if (after.changes != before.changes || after.timeRows != before.timeRows || after.title != before.title ||
      after.menu != before.menu || after.ini != before.ini || after.selection != before.selection ||
      after.journalLines != before.journalLines)
    seen.push_back("state");
  if (after.status != before.status) seen.push_back("status: " + after.status);

  EXPECT_FALSE(seen.empty()) << "command " << id << (askedForFile ? " asked for a file and then" : "")
                             << " did nothing the operator can see";
  // Asking for a file only to say that the command is not available wastes the operator's
  // choice: a command that asks for a file does its work with it.
  if (askedForFile && seen.size() == 1 && after.boxes == before.boxes + 1 &&
      ShownMessageBoxes().back().text == kNotServedText) {
    ADD_FAILURE() << "command " << id << " asked for a file and then was not available";
  }

  // The scripted chooser may be left over; the next test starts afresh.
  DestroyWindow(Main());
  ResetProgramState();
  ResetWindowSystem();
}

// A room that answers kCommandNotServed gets the box, whatever room it is, when the
// operator gave the command (the menu or an accelerator, lParam 0; a toolbar button,
// lParam its toolbar); the program's own sends with a value of their own (the closing
// calls) stay quiet and do nothing.
class NotServedTest : public ProgramTest {};

TEST_F(NotServedTest, TheOperatorIsToldInABox) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  const Hwnd toolbar = AppState().toolbar;
  ASSERT_TRUE(IsWindow(toolbar));
  auto notServed = [](Hwnd, int, WParam, LParam) -> LResult { return kCommandNotServed; };
  CommandRoutesData& routes = CommandRoutes();
  for (auto* route : {&routes.mainWindow, &routes.fileCommands, &routes.results, &routes.registration,
                      &routes.starts, &routes.devices, &routes.network, &routes.disciplines, &routes.formats})
    *route = notServed;
  // One command of each room, and a toggle that also tells its state.
  const struct {
    int id;
    const char* room;
  } commands[] = {{40299, "main window"}, {1015, "file commands"}, {1037, "results"}, {40003, "registration"},
                  {40082, "starts"},      {1116, "devices"},       {40036, "network"}, {40002, "disciplines"},
                  {1143, "formats"},      {40025, "a toggle"}};
  const struct {
    LParam lParam;
    const char* from;
    bool told;
  } senders[] = {{0, "the menu", true}, {static_cast<LParam>(toolbar), "the toolbar", true}, {3, "the program", false}};
  for (const auto& c : commands) {
    for (const auto& from : senders) {
      SCOPED_TRACE(std::string(c.room) + " from " + from.from);
      const size_t boxes = ShownMessageBoxes().size();
      if (from.told) ScriptMessageBox(kNotServedText, kNotServedCaption, IDOK);
      EXPECT_EQ(SendMessage(Main(), WM_COMMAND, static_cast<WParam>(c.id), from.lParam), 0);
      EXPECT_EQ(ShownMessageBoxes().size(), boxes + (from.told ? 1 : 0));
    }
  }
}

void MenuIds(const std::vector<MenuTemplateItem>& items, std::set<int>* ids) {
  for (const MenuTemplateItem& item : items) {
    if (item.id != 0) ids->insert(item.id);
    MenuIds(item.children, ids);
  }
}

// Every command of the main menu, whether the command table routes it or not.
std::vector<int> WalkedCommands() {
  std::set<int> inMenu;
  MenuIds(MainMenuTemplate().items, &inMenu);
  return std::vector<int>(inMenu.begin(), inMenu.end());
}

INSTANTIATE_TEST_SUITE_P(MainCommandTable, CommandWalk, ::testing::ValuesIn(WalkedCommands()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace tikora
