#include <filesystem>

#include "mainwindow/tests/program_test_support.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

constexpr const char* kUnsaved = "Muutokset j\xe4tet\xe4\xe4n tallentamatta ?";
constexpr const char* kTimes = "Ruudun ajat saavat h\xe4vit\xe4 ?";
constexpr const char* kDevices = "Yhteys laitteisiin saa katketa ?";

class ShutdownTest : public ProgramTest {
 protected:
  void StartWithWork() {
    path = MakeCompetitionFile();
    WriteIni();
    ASSERT_TRUE(Start(path));
    MarkCompetitorChanged(0);
    TimeEntry* row = InsertTimeEntry(3600000, false);
    row->flags |= kEntryInUse;
    CommandRoutes().fileCommands = [this](Hwnd, int id, WParam, LParam) -> LResult {
      sent.push_back(id);
      return 0;
    };
    auto others = [this](Hwnd, int id, WParam, LParam l) -> LResult {
      sent.push_back(id);
      lParams.push_back(l);
      return 0;
    };
    CommandRoutes().devices = others;
    CommandRoutes().mainWindow = others;
  }
  std::string path;
  std::vector<int> sent;
  std::vector<LParam> lParams;
};

TEST_F(ShutdownTest, ClosingAsksInOrderAndANoKeepsTheProgramRunning) {
  const char* questions[] = {kUnsaved, kTimes, kDevices};
  for (int no = 0; no < 3; ++no) {
    SCOPED_TRACE(no);
    StartWithWork();
    for (int q = 0; q <= no; ++q) ScriptMessageBox(questions[q], "Varmistus", q == no ? IDNO : IDYES);
    SendMessage(Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_EQ(sent.front(), CmdSaveAs);  // the save is offered before the question
    EXPECT_EQ(ReadFile("Tikora.log").find("Tikora lopetus:"), std::string::npos);
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
    sent.clear();
  }
}

TEST_F(ShutdownTest, AConfirmedCloseStopsEverythingSavesThePlacementAndLogsTheEnd) {
  StartWithWork();
  MoveWindow(Main(), Rect{20, 30, 620, 530});
  for (const char* q : {kUnsaved, kTimes, kDevices}) ScriptMessageBox(q, "Varmistus", IDYES);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(Ini("Oletus", "window"), "20,30, 620,530");
  EXPECT_NE(ReadFile("Tikora.log").find("Tikora lopetus: 02.03.2024  kello 10:00:00"), std::string::npos);
  // Follow and scoreboard windows are told to close, in this order.
  EXPECT_EQ(sent, (std::vector<int>{CmdSaveAs, 40008, 40009, 40216, CmdCompetitorFollow, CmdSplitForecast}));
  EXPECT_EQ(lParams, (std::vector<LParam>{3, 3, 3, -1, -1}));
  // No role ran: the roles are written off.
  EXPECT_EQ(Ini("Network", "Listening"), "0");
  EXPECT_EQ(Ini("Network", "Active"), "0");
}

TEST_F(ShutdownTest, NothingToLoseStillAsksAboutTheDevices) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  ScriptMessageBox(kDevices, "Varmistus", IDYES);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
}

TEST_F(ShutdownTest, NetworkThreadsAreJoinedBeforeTheTablesGo) {
  WriteIni("[Network]\r\nListening=1\r\nPortti=0\r\n");
  std::filesystem::current_path(dir.path());
  ScriptMessageBox("", "VerkkoServer", IDOK);
  ASSERT_TRUE(Start(""));
  bool listenerUp = Network().listener.running;
  if (!listenerUp) GTEST_SKIP() << "no listener could be started here";
  ScriptMessageBox(kDevices, "Varmistus", IDYES);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_FALSE(Network().listener.running);
  EXPECT_FALSE(Network().listener.thread.joinable());
  EXPECT_EQ(Ini("Network", "Listening"), "1");
}

TEST_F(ShutdownTest, SessionEndWritesRecoveryAndRecordsItOnlyWhenWritten) {
  StartWithWork();
  ASSERT_EQ(SendMessage(Main(), WM_QUERYENDSESSION, 0, 0), 1);
  const std::string recovery = dir.File("recovery.tmp");
  EXPECT_TRUE(std::filesystem::exists(recovery));
  EXPECT_EQ(Ini("Oletus", "File"), recovery);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  EXPECT_EQ(Event().saveState, -1);  // still unsaved for the close

  // A recovery file that cannot be written is not made the last competition.
  ProfileWriteString("Oletus", "File", path, dir.File("Tikora.ini"));
  std::filesystem::remove(recovery);
  std::filesystem::create_directory(recovery);
  std::filesystem::create_directory(recovery + "/keep");
  ScriptMessageBox("", "Talletus ei onnistu", IDOK);
  ASSERT_EQ(SendMessage(Main(), WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_EQ(Ini("Oletus", "File"), path);
}

TEST_F(ShutdownTest, DroppedFiles) {
  const std::string other = MakeCompetitionFile(false, "toinen.dat");
  StartWithWork();
  ScriptMessageBox("Vain yksi kisatiedosto kerrallaan", "Varmistus", IDOK);
  UserDropFiles(Main(), {other, path});
  PumpMessages();
  EXPECT_EQ(GetWindowText(Main()), path);

  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDNO);
  UserDropFiles(Main(), {other});
  PumpMessages();
  EXPECT_EQ(GetWindowText(Main()), path);

  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDYES);
  UserDropFiles(Main(), {other});
  PumpMessages();
  EXPECT_EQ(GetWindowText(Main()), other);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Times().head->competitor, -1);
}

TEST_F(ShutdownTest, ADropOntoAnEmptyCompetitionOpensWithoutAsking) {
  const std::string file = MakeCompetitionFile();
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  UserDropFiles(Main(), {file});
  PumpMessages();
  EXPECT_EQ(GetWindowText(Main()), file);
  EXPECT_EQ(Event().CompetitorCount(), 2);
}

}  // namespace
}  // namespace tikora
