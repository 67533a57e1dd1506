#include <cerrno>
#include <cstring>
#include <filesystem>

#include "devices/port_slots.h"
#include "services/class_selection.h"
#include "services/history_window.h"
#include "mainwindow/tests/program_test_support.h"
#include "network/event_apply.h"
#include "results/list_settings.h"
#include "platform/window/bars.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

class StartupTest : public ProgramTest {};

TEST_F(StartupTest, OpensTheCompetitionOfTheCommandLineInTheFixedFolder) {
  const std::string path = MakeCompetitionFile();
  WriteIni();
  ASSERT_TRUE(Start("\"" + path + "\""));

  EXPECT_EQ(WorkFolder(), dir.path().string());
  EXPECT_EQ(GetWindowText(Main()), path);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_EQ(Ini("Oletus", "File"), path);
  // The default placement: 790 x 590 at (10, 10).
  EXPECT_EQ(GetWindowRect(Main()), (Rect{10, 10, 800, 600}));
  EXPECT_TRUE(IsWindowVisible(Main()));

  const Hmenu menu = GetMenu(Main());
  ASSERT_TRUE(menu);
  EXPECT_EQ(GetMenuItemCount(menu), 12);
  EXPECT_TRUE(GetMenuState(menu, CmdReadCompetition, MF_BYCOMMAND) & MF_GRAYED);

  ASSERT_TRUE(AppState().statusBar);
  EXPECT_EQ(StatusBarGetParts(AppState().statusBar).size(), 5u);
  EXPECT_EQ(ToolbarButtonCount(AppState().toolbar), 24);
  EXPECT_TRUE(TimerActive(Main(), kMainTimer));
  EXPECT_TRUE(AcceptsDroppedFiles(Main()));

  const std::string log = ReadFile("Tikora.log");
  EXPECT_NE(log.find("Tikora aloitettu: 02.03.2024  kello 10:00:00  OPS 10"), std::string::npos) << log;
  EXPECT_NE(log.find("Avaus: " + path), std::string::npos);
}

// The running program is a fresh process: what the tests' resets install must be installed
// by start-up itself. Here every such piece starts as a fresh process has it.
TEST_F(StartupTest, StartUpInstallsWhatAFreshProcessLacks) {
  Network().applyReceivedBlock = nullptr;
  Devices().polarproReply.fill(0);
  EventApply().historySplitLine = nullptr;
  EventApply().showTestMessage = nullptr;
  Services().addHistoryLine = nullptr;
  Services().setLampState = nullptr;
  Services().showClassErrors = nullptr;
  HistoryWindow().colours.fill(0);
  ListSettings().Reset();
  WriteIni("Sarake_1=Loppuaika\r\nRivimalli=Tulosrivi\r\n[Network]\r\nAika=0\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));

  EXPECT_TRUE(Network().applyReceivedBlock) << "received blocks would be thrown away";
  EXPECT_NE(Devices().polarproReply[0], 0);
  EXPECT_TRUE(EventApply().historySplitLine);
  EXPECT_TRUE(EventApply().showTestMessage);
  EXPECT_TRUE(Services().addHistoryLine);
  EXPECT_TRUE(Services().setLampState);
  EXPECT_TRUE(Services().showClassErrors);
  EXPECT_EQ(HistoryWindow().colours[0], kWhite);
  // Clock records are taken as "Aika" says, with no network role started.
  EXPECT_EQ(Network().settings.clock, 0);
  // The list settings the list dialogs saved are in force after a restart.
  EXPECT_EQ(ListSettings().resultColumns[0], ResultColumnCode("Loppuaika"));
  EXPECT_NE(ListSettings().resultColumns[0], ListSettingsData{}.resultColumns[0]);

  // The received test message reaches the operator.
  ScriptMessageBox("Hei", "Testisanoma", IDOK);
  EventApply().showTestMessage({"Hei", "Testisanoma"});
}

// The program's date is today's from start-up on, and tomorrow's after midnight.
TEST_F(StartupTest, TheProgramDateIsSetAtStartAndFollowsMidnight) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  SetTestClock(LocalTime{2024, 3, 2, 6, 23, 59, 59, 0});
  ASSERT_TRUE(Start(""));
  const auto date = [] {
    const LocalTime& d = Clock().programDate;
    return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year);
  };
  EXPECT_EQ(date(), "2.3.2024");
  AdvanceTestClock(2000);
  PumpMessages();
  EXPECT_EQ(date(), "3.3.2024");
}

// A damaged line of the time-list file: every sound row around it is read, the line is
// refused with a log line and told, the file is kept aside, and the competition opens
// all the same.
TEST_F(StartupTest, ADamagedTimeListLineIsRefusedAndTheSoundRowsAreRead) {
  const std::string path = MakeCompetitionFile();
  const std::string klo = dir.File("kisa.klo");
  std::ofstream(klo, std::ios::binary) << "A 10.00.00,00;5;0;0\r\n"
                                       << std::string(11, '\x1a') << "\r\n"
                                       << "B 11.00.00,00;6;0;0\r\n";
  WriteIni();
  ScriptMessageBox("", "", IDOK);
  ASSERT_TRUE(Start(path));
  ASSERT_FALSE(ShownMessageBoxes().empty());
  const std::string told = ShownMessageBoxes().back().text;
  EXPECT_NE(told.find("kisa.klo: 1 rivi"), std::string::npos) << told;
  EXPECT_NE(told.find("rivi 2"), std::string::npos) << told;
  EXPECT_NE(told.find("kisa.klo.vioittunut"), std::string::npos) << told;
  EXPECT_EQ(GetWindowText(Main()), path);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(CountTimeListRows(), 2);
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->source, 'A');
  ASSERT_NE(Times().head->next, nullptr);
  EXPECT_EQ(Times().head->next->source, 'B');
  EXPECT_NE(ReadFile("Tikora.log").find("kisa.klo rivi 2"), std::string::npos);
}

TEST_F(StartupTest, RelayClassesTakeTheLastLamp) {
  const std::string plain = MakeCompetitionFile(false, "plain.dat");
  const std::string path = MakeCompetitionFile(true);
  WriteIni();
  ASSERT_TRUE(Start(path));
  EXPECT_EQ(AppState().relayLamp, 15);
  EXPECT_EQ(StatusLamps().state[15].load(), kLampData);

  // A competition without relays gives the lamp back.
  ScriptMessageBox("", "Varmistus", IDYES);
  UserDropFiles(Main(), {plain});
  PumpMessages();
  EXPECT_EQ(StatusLamps().state[15].load(), kLampFree);
  EXPECT_EQ(AppState().relayLamp, -1);
}

// The class dialogs open on the current class: one left from the competition before
// may be beyond the classes of the one now opened, or name another class.
TEST_F(StartupTest, AfterACompetitionIsOpenedTheCurrentClassIsTheFirst) {
  const std::string first = MakeCompetitionFile(true);
  const std::string second = MakeCompetitionFile(false, "plain.dat");
  WriteIni();
  ClassSelection().currentClass = 4;
  ASSERT_TRUE(Start(first));
  EXPECT_EQ(ClassSelection().currentClass, 1);
  ClassSelection().currentClass = Event().ClassCount();
  ScriptMessageBox("", "Varmistus", IDYES);
  UserDropFiles(Main(), {second});
  PumpMessages();
  ASSERT_EQ(GetWindowText(Main()), second);
  EXPECT_EQ(ClassSelection().currentClass, 1);
}

TEST_F(StartupTest, WithoutACommandLineTheCurrentFolderHoldsAnEmptyCompetition) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  EXPECT_EQ(GetWindowText(Main()), dir.path().string() + "/");
  const CompetitionHeader& header = Event().Header();
  EXPECT_EQ(std::string(header.code.data(), 6), "Tikora");
  EXPECT_EQ(std::string(header.name.data(), 8), "Kilpailu");
  EXPECT_EQ(Event().ClassCount(), 0);
  EXPECT_EQ(std::string(ClassAt(1).code.data(), 6), "MYL   ");
}

TEST_F(StartupTest, AMissingSettingsFileEndsTheProgramWithTheSystemError) {
  const std::string ini = dir.File("Tikora.ini");
  ScriptMessageBox(std::strerror(ENOENT), ini, IDOK);
  int code = 0;
  EXPECT_FALSE(Start("kisa.dat", &code));
  EXPECT_EQ(code, -1);
  EXPECT_EQ(Main(), 0u);
}

TEST_F(StartupTest, RecentFilesAreAddedToTheFileMenu) {
  struct Case {
    const char* file;
    const char* save;
    std::vector<int> added;
  } cases[] = {
      {"a.dat", "b.dat", {CmdRecentOpened, CmdRecentSaved}},
      {"a.dat", "a.dat", {CmdRecentOpened}},
      {"ab", "b.dat", {CmdRecentSaved}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.save);
    WriteIni(std::string("[Oletus]\r\nFILE=") + c.file + "\r\nSAVE=" + c.save + "\r\n");
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    const Hmenu file = GetSubMenu(GetMenu(Main()), 0);
    std::vector<int> added;
    for (int id : {CmdRecentOpened, CmdRecentSaved})
      if (GetMenuState(file, static_cast<uint32_t>(id), MF_BYCOMMAND) >= 0) added.push_back(id);
    EXPECT_EQ(added, c.added);
    DestroyWindow(Main());
    PumpMessages();
    ResetWindowSystem();
    ResetProgramState();
  }
}

TEST_F(StartupTest, AMalformedPlacementFallsBackToTheDefault) {
  struct Case {
    const char* text;
    Rect rect;
  } cases[] = {
      {" 20,30, 420,330 ", {20, 30, 420, 330}},
      {"5,5,300,200", {5, 5, 300, 200}},
      {"abc", {10, 10, 800, 600}},
      {"10,10", {10, 10, 800, 600}},
      {"400,400, 100,100", {10, 10, 800, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowPlacement(c.text), c.rect) << c.text;
}

TEST_F(StartupTest, HexadecimalConversions) {
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 0);
  uint8_t out[4] = {};
  EXPECT_EQ(HexToBytes("0d0a", out, 4), 2);
  EXPECT_EQ(out[0], 0x0D);
  EXPECT_EQ(out[1], 0x0A);
  // An odd length takes the terminating zero as the last low half.
  EXPECT_EQ(HexToBytes("1b4", out, 3), 2);
  EXPECT_EQ(out[1], 0x40);
}

}  // namespace
}  // namespace tikora
