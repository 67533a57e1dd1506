#include <string>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/event_data.h"
#include "core/competitor_table.h"
#include "core/text_utils.h"
#include "core/found_changes.h"
#include "mainwindow/file_commands.h"
#include "devices/port_slots.h"
#include "mainwindow/session_end.h"
#include "mainwindow/tests/program_test_support.h"
#include "network/change_order.h"
#include "network/receive_journal.h"
#include "platform/window/message_box.h"
#include "results/comments.h"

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
    ChangeOneRecord(/*club=*/true);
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
  void TearDown() override {
    ProgramTest::TearDown();
    ResetJournal();
    ResetChangeOrder();
  }
  std::string path;
  std::vector<int> sent;
  std::vector<LParam> lParams;
};

TEST_F(ShutdownTest, ClosingAsksInOrderAndANoKeepsTheProgramRunning) {
  const char* questions[] = {kUnsaved, kTimes};
  for (int no = 0; no < 2; ++no) {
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
  for (const char* q : {kUnsaved, kTimes}) ScriptMessageBox(q, "Varmistus", IDYES);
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

// Without a bound device there is no link to let go: nothing to lose closes at once.
TEST_F(ShutdownTest, NothingToLoseAndNoDeviceClosesWithoutAQuestion) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

// Joysticks read are a device link: the close asks before letting them go.
TEST_F(ShutdownTest, CapturedJoysticksAreAskedAbout) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  CaptureState().joystickCaptured[1] = true;
  ScriptMessageBox(kDevices, "Varmistus", IDNO);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(Main())) << "Ei keeps the program";
  CaptureState().joystickCaptured[1] = false;
}

TEST_F(ShutdownTest, NetworkThreadsAreJoinedBeforeTheTablesGo) {
  WriteIni("[Network]\r\nListening=1\r\nPortti=0\r\n");
  std::filesystem::current_path(dir.path());
  ScriptMessageBox("", "VerkkoServer", IDOK);
  ASSERT_TRUE(Start(""));
  bool listenerUp = Network().listener.running;
  if (!listenerUp) GTEST_SKIP() << "no listener could be started here";
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_FALSE(Network().listener.running);
  EXPECT_FALSE(Network().listener.thread.joinable());
  EXPECT_EQ(Ini("Network", "Listening"), "1");
}

TEST_F(ShutdownTest, ARunningSerialDeviceThreadIsStoppedAndJoinedBeforeTheWindowGoes) {
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  WriteIni(std::string("[Oletus]\r\nCOM1=144\r\n[COM1]\r\nLaite=") + name + "\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  int count = 0;
  const int slot = FindDeviceSlot(kDeviceTimy, &count);
  ASSERT_GE(slot, 0) << "the Timy of COM1 runs";
  PortSlot& running = Devices().slots[static_cast<size_t>(slot)];
  ASSERT_TRUE(running.thread.joinable());

  // What the device threads look like when the window is being destroyed.
  bool joinableAtDestroy = true;
  int runFlagAtDestroy = -1;
  SetWindowProc(Main(), [&](Hwnd h, uint32_t m, WParam w, LParam l) {
    if (m == WM_DESTROY) {
      joinableAtDestroy = running.thread.joinable();
      runFlagAtDestroy = running.runFlag;
    }
    return MainWindowProc(h, m, w, l);
  });
  // A bound device is asked about; its default keeps the program and the link.
  ScriptMessageBox(kDevices, "Varmistus", IDNO);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(Main()));
  EXPECT_TRUE(running.thread.joinable());
  ScriptMessageBox(kDevices, "Varmistus", IDYES);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_FALSE(joinableAtDestroy) << "the thread was joined before the window and tables went";
  EXPECT_EQ(runFlagAtDestroy, 0);
  EXPECT_EQ(running.deviceCode, kDeviceNone);
  EXPECT_EQ(running.handle, kNoSerial) << "the port is closed";
  EXPECT_EQ(Ini("Oletus", "COM1"), "144");
  close(master);
  close(slave);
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

// The start after an emergency save offers the rescued competition first, once; opened,
// it is the competition it was rescued from ("Siirrä talteen toiselle nimelle" proposes
// that name, never recovery.tmp) and it counts as unsaved.
TEST_F(ShutdownTest, TheNextStartOffersTheRescuedCompetitionUnderItsOwnName) {
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    StartWithWork();
    Lisaa_Uusi_Aika(3700000, 'N', false);  // work the competition file does not hold
    ASSERT_EQ(SendMessage(Main(), WM_QUERYENDSESSION, 0, 0), 1);
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();

    ScriptMessageBox("", "Pelastettu kilpailu", answer);
    ASSERT_TRUE(Start(path));
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_NE(ShownMessageBoxes()[0].text.find(path), std::string::npos) << ShownMessageBoxes()[0].text;
    EXPECT_NE(ShownMessageBoxes()[0].type & MB_DEFBUTTON2, 0u);  // Enter leaves the files as they are
    if (answer == IDNO) {
      // The competition of the command line, as it was saved.
      EXPECT_EQ(GetWindowText(Main()), path);
      EXPECT_EQ(Times().head, nullptr);
      EXPECT_TRUE(std::filesystem::exists(dir.File("recovery.tmp")));
    } else {
      EXPECT_EQ(GetWindowText(Main()), path);
      EXPECT_EQ(Event().CompetitorCount(), 2);
      bool kept = false;
      for (const TimeEntry* row = Times().head; row; row = row->next) kept = kept || row->time == 3700000;
      EXPECT_TRUE(kept) << "the time taken after the last save";
      EXPECT_EQ(Ini("Oletus", "File"), path);
      EXPECT_LT(Event().saveState, 0);
      std::string proposed;
      ScriptFileDialog("", [&proposed](const FileDialogRequest& r) { proposed = r.initialFolder + "|" + r.fileName; });
      SendMessage(Main(), WM_COMMAND, CmdSaveAs, 0);
      EXPECT_NE(proposed.find("kisa.dat"), std::string::npos) << proposed;
      EXPECT_EQ(proposed.find("recovery"), std::string::npos) << proposed;
    }
    // Opened, it is asked no more; declined, it is asked again at every start, also
    // after a clean close and a save of the competition, until it is opened.
    if (answer == IDNO) {
      ChangeOneRecord();
      ASSERT_GE(SaveCompetitionAgain(Main()), 0);
      SendMessage(Main(), WM_CLOSE, 0, 0);
      ASSERT_FALSE(IsWindow(Main()));
      ResetWindowSystem();
      ResetProgramState();
      ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
      ASSERT_TRUE(Start(path));
      ASSERT_EQ(ShownMessageBoxes().size(), 1u) << "the declined rescue was not offered again";
      EXPECT_NE(ShownMessageBoxes()[0].text.find(dir.File("recovery.tmp")), std::string::npos);
      // Tiedosto > "H\xe4t\xe4, avaa viimeinen v\xe4litalletus" reaches it too.
      ScriptMessageBox("", "Varmistus", IDYES);
      ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
      SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
      EXPECT_EQ(GetWindowText(Main()), path);
      bool kept = false;
      for (const TimeEntry* row = Times().head; row; row = row->next) kept = kept || row->time == 3700000;
      EXPECT_TRUE(kept) << "the time taken after the last save";
      EXPECT_LT(Event().saveState, 0);
    }
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
    ASSERT_TRUE(Start(path));
    EXPECT_TRUE(ShownMessageBoxes().empty());
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
    sent.clear();
    lParams.clear();
  }
}

// An emergency save does not write over a rescue the operator declined: that one moves to
// a name of its own and stays offered; Tiedosto > "H\xe4t\xe4" offers each in turn.
TEST_F(ShutdownTest, AnEmergencySaveKeepsADeclinedRescueAside) {
  const auto endSession = [this](TimeValue time) {
    Lisaa_Uusi_Aika(time, 'N', false);
    ASSERT_EQ(SendMessage(Main(), WM_QUERYENDSESSION, 0, 0), 1);
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
  };
  StartWithWork();
  endSession(3700000);
  std::filesystem::last_write_time(dir.File("recovery.tmp"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ASSERT_TRUE(Start(path));
  endSession(3800000);
  std::string kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("recovery-", 0) == 0 && entry.path().extension() == ".tmp")
      kept = entry.path().string();
  ASSERT_FALSE(kept.empty()) << "the declined rescue was written over";
  EXPECT_NE(ReadFile("Tikora.log").find("Avaamaton pelastus s\xe4ilytetty:"), std::string::npos);

  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ASSERT_TRUE(Start(path));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_NE(ShownMessageBoxes()[0].text.find(dir.File("recovery.tmp")), std::string::npos) << "the newest first";
  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDYES);
  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
  SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
  ASSERT_EQ(ShownMessageBoxes().size(), 4u);
  EXPECT_NE(ShownMessageBoxes()[3].text.find(kept), std::string::npos) << ShownMessageBoxes()[3].text;
  bool first = false, second = false;
  for (const TimeEntry* row = Times().head; row; row = row->next) {
    first = first || row->time == 3700000;
    second = second || row->time == 3800000;
  }
  EXPECT_TRUE(first) << "the declined rescue's own time";
  EXPECT_FALSE(second);
  EXPECT_EQ(GetWindowText(Main()), path);
}

// A question whose Yes throws work away has "Ei" as its default: one Enter keeps the
// changes, the captured times or the competition.
TEST_F(ShutdownTest, QuestionsThatDiscardWorkDefaultToNo) {
  StartWithWork();
  ScriptMessageBox(kUnsaved, "Varmistus", IDNO);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  ScriptMessageBox(kUnsaved, "Varmistus", IDYES);
  ScriptMessageBox(kTimes, "Varmistus", IDNO);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDNO);
  UserDropFiles(Main(), {path});
  PumpMessages();
  ASSERT_EQ(ShownMessageBoxes().size(), 4u);
  for (const MessageBoxRequest& box : ShownMessageBoxes())
    EXPECT_EQ(box.type & (MB_DEFBUTTON2 | MB_DEFBUTTON3), MB_DEFBUTTON2) << box.text;
}

// SIGTERM and SIGHUP end the session: the signal only wakes the GUI thread, which writes
// "recovery.tmp", makes it the last competition and closes without asking anyone.
TEST_F(ShutdownTest, ATerminationSignalSavesRecoveryAndClosesWithoutAsking) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    StartWithWork();
    ASSERT_TRUE(InstallSessionEndSignals(Main()));
    ASSERT_EQ(raise(signal), 0);
    // The bound only keeps a broken watcher from hanging the test.
    for (int i = 0; i < 10000 && IsWindow(Main()); ++i) {
      PumpMessages();
      if (IsWindow(Main())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RemoveSessionEndSignals();
    EXPECT_FALSE(IsWindow(Main()));
    EXPECT_TRUE(ShownMessageBoxes().empty());
    const std::string recovery = dir.File("recovery.tmp");
    EXPECT_EQ(Ini("Oletus", "File"), recovery);
    EXPECT_NE(ReadFile("Tikora.log").find("Tikora lopetus:"), std::string::npos);
    Event().Reset();
    EXPECT_EQ(OpenCompetitionFile(recovery), 2);
    EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Virtanen");
    std::filesystem::remove(recovery);
    ResetWindowSystem();
    ResetProgramState();
    sent.clear();
    lParams.clear();
  }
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

namespace tikora {
namespace {

using namespace platform;

// A kill writes nothing: what the next start finds is the marker of the session that
// never closed and the interim save it made. Only work no competition file holds is
// offered, the newest file of it, under the competition's own name.
// The comments go with the interim save, and the rescue keeps those it went on with: a
// comment its journal gave back at the open (written beside the interim save, as the open
// writes it) is the competition's after the rescue, beside its own file.
TEST_F(ShutdownTest, TheRescueKeepsTheCommentsOfTheInterimSaveAndThoseGivenBackToIt) {
  StartWithWork();
  ProfileWriteString("H21-1", "1", "ennen", dir.File("kisa.txt"));
  Lisaa_Uusi_Aika(3700000, 'N', false);
  InterimSave(Main());
  EXPECT_EQ(ProfileGetString("H21-1", "1", "", dir.File("valitalletus.txt")), "ennen");
  ProfileWriteString("H21-2", "1", "perassa", dir.File("valitalletus.txt"));
  DestroyWindow(Main());  // the kill
  ResetWindowSystem();
  ResetProgramState();

  ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
  ASSERT_TRUE(Start(path));
  ASSERT_EQ(GetWindowText(Main()), path);
  EXPECT_EQ(ProfileGetString("H21-1", "1", "", dir.File("kisa.txt")), "ennen");
  EXPECT_EQ(ProfileGetString("H21-2", "1", "", dir.File("kisa.txt")), "perassa");
  // Without comments the next interim save leaves none of the last one's beside it.
  std::filesystem::remove(dir.File("kisa.txt"));
  InterimSave(Main());
  EXPECT_FALSE(std::filesystem::exists(dir.File("valitalletus.txt")));
  DestroyWindow(Main());
}

TEST_F(ShutdownTest, AfterAKillTheNextStartOffersTheNewestRescueOfUnsavedWork) {
  const auto hoursAgo = [this](const char* name, int hours) {
    std::filesystem::last_write_time(dir.File(name),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
  };
  struct Case {
    const char* name;
    std::function<void()> session;
    const char* offered;  // nullptr: nothing is offered
    int answer;
  };
  const Case cases[] = {
      {"killed after F2", [&] { Lisaa_Uusi_Aika(3700000, 'N', false); InterimSave(Main()); hoursAgo("valitalletus.tmp", 2); },
       "valitalletus.tmp", IDYES},
      {"killed after F2, Ei", [&] { Lisaa_Uusi_Aika(3700000, 'N', false); InterimSave(Main()); }, "valitalletus.tmp", IDNO},
      {"F2, then the competition saved", [&] {
         Lisaa_Uusi_Aika(3700000, 'N', false);
         InterimSave(Main());
         SaveCompetitionAgain(Main());
       }, nullptr, 0},
      {"closed by the operator after F2", [&] {
         Lisaa_Uusi_Aika(3700000, 'N', false);
         InterimSave(Main());
         for (const char* q : {kUnsaved, kTimes}) ScriptMessageBox(q, "Varmistus", IDYES);
         SendMessage(Main(), WM_CLOSE, 0, 0);
       }, nullptr, 0},
      {"an emergency save after F2", [&] {
         Lisaa_Uusi_Aika(3700000, 'N', false);
         InterimSave(Main());
         hoursAgo("valitalletus.tmp", 1);
         SendMessage(Main(), WM_QUERYENDSESSION, 0, 0);
       }, "recovery.tmp", IDYES},
      {"an older emergency save, then F2", [&] {
         SendMessage(Main(), WM_QUERYENDSESSION, 0, 0);
         hoursAgo("recovery.tmp", 1);
         Lisaa_Uusi_Aika(3700000, 'N', false);
         InterimSave(Main());
       }, "valitalletus.tmp", IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* old : {"valitalletus.tmp", "valitalletus.klo", "recovery.tmp", "recovery.klo"})
      std::filesystem::remove(dir.File(old));
    StartWithWork();
    c.session();
    if (IsWindow(Main())) DestroyWindow(Main());  // the kill
    ResetWindowSystem();
    ResetProgramState();

    if (c.offered) ScriptMessageBox("", "Pelastettu kilpailu", c.answer);
    ASSERT_TRUE(Start(path));
    const std::vector<MessageBoxRequest> boxes = ShownMessageBoxes();
    EXPECT_EQ(GetWindowText(Main()), path);
    bool kept = false;
    for (const TimeEntry* row = Times().head; row; row = row->next) kept = kept || row->time == 3700000;
    if (!c.offered) {
      EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      const std::string& text = boxes[0].text;
      EXPECT_NE(text.find(dir.File(c.offered)), std::string::npos) << text;
      EXPECT_NE(text.find("(" + path + ")"), std::string::npos) << text;
      EXPECT_NE(text.find("sitten"), std::string::npos) << text;
      if (c.name == std::string("killed after F2")) EXPECT_NE(text.find("2 h 0 min sitten"), std::string::npos) << text;
      EXPECT_NE(boxes[0].type & MB_DEFBUTTON2, 0u);
      EXPECT_EQ(kept, c.answer == IDYES);
      if (c.answer == IDYES) {
        EXPECT_LT(Event().saveState, 0);
        EXPECT_EQ(Ini("Oletus", "File"), path);
      }
      EXPECT_TRUE(std::filesystem::exists(dir.File(c.offered)));
      // Opened, asked no more; declined, asked again at the next start.
      DestroyWindow(Main());
      ResetWindowSystem();
      ResetProgramState();
      if (c.answer == IDNO) ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
      ASSERT_TRUE(Start(path));
      if (c.answer == IDNO) {
        ASSERT_EQ(ShownMessageBoxes().size(), 1u) << "the declined rescue was not offered again";
        EXPECT_NE(ShownMessageBoxes()[0].text.find(dir.File(c.offered)), std::string::npos);
        DestroyWindow(Main());
        ResetWindowSystem();
        ResetProgramState();
        ASSERT_TRUE(Start(path));
      }
      EXPECT_TRUE(ShownMessageBoxes().empty());
    }
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
    sent.clear();
    lParams.clear();
  }
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

using namespace platform;

// F2 does not write over an interim save the operator declined at a start (another
// run's work): it moves to a name of its own, as the emergency save moves a declined
// rescue. After the next kill the newest is offered, and Tiedosto > "H\xe4t\xe4, avaa
// viimeinen v\xe4litalletus" reaches the first run's.
TEST_F(ShutdownTest, AnInterimSaveKeepsADeclinedInterimSaveAside) {
  const auto kill = [this] {
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
  };
  const auto has = [](TimeValue time) {
    for (const TimeEntry* row = Times().head; row; row = row->next)
      if (row->time == time) return true;
    return false;
  };
  StartWithWork();
  Lisaa_Uusi_Aika(3700000, 'N', false);
  SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
  std::filesystem::last_write_time(dir.File("valitalletus.tmp"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  kill();

  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ASSERT_TRUE(Start(path));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  Lisaa_Uusi_Aika(3800000, 'N', false);
  SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
  std::string kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("valitalletus-", 0) == 0 && entry.path().extension() == ".tmp")
      kept = entry.path().string();
  ASSERT_FALSE(kept.empty()) << "the declined interim save was written over";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(kept).replace_extension(".klo")));
  kill();

  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ASSERT_TRUE(Start(path));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_NE(ShownMessageBoxes()[0].text.find(dir.File("valitalletus.tmp")), std::string::npos)
      << "the newest first: " << ShownMessageBoxes()[0].text;
  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDYES);
  ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
  SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
  ASSERT_EQ(ShownMessageBoxes().size(), 3u);
  EXPECT_NE(ShownMessageBoxes()[2].text.find(kept), std::string::npos) << ShownMessageBoxes()[2].text;
  EXPECT_TRUE(has(3700000)) << "the first run's time";
  EXPECT_FALSE(has(3800000));
  EXPECT_EQ(GetWindowText(Main()), path);
  // The second run's is where F2 left it, opened by the same command.
  ScriptMessageBox("Poistetaan vanhan kilpailun tiedot", "Varmistus", IDYES);
  SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
  EXPECT_TRUE(has(3800000)) << "the second run's time";
  DestroyWindow(Main());
}

// Comments are written to the competition's own comments file as they are accepted; a
// rescue's is a copy of an earlier moment. Opening the rescue keeps what was accepted
// since (a comment changed and one added after F2), also for the operator who then opens
// his own file again without saving; what the rescue's journal gives back at the open (a
// peer's comment received after F2 and not yet written when the program was killed) is
// added.
TEST_F(ShutdownTest, OpeningARescueKeepsTheCommentsAcceptedSinceItWasMade) {
  const std::string own = dir.File("kisa.txt");
  const std::string rescued = dir.File("valitalletus.txt");
  ResetJournal();
  ResetChangeOrder();
  CommentFile().Reset();
  StartWithWork();
  ProfileWriteString("H21-1", "1", "ennen", own);
  Lisaa_Uusi_Aika(3700000, 'N', false);
  SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
  ASSERT_EQ(ProfileGetString("H21-1", "1", "", rescued), "ennen");
  ASSERT_TRUE(ProfileKeys("H21-2", rescued).empty());
  // What follows comes later than the save (the file clock may not tell writes a moment
  // apart): the own file is the newer, and nothing is taken from the rescue for its age.
  std::filesystem::last_write_time(rescued, std::filesystem::last_write_time(rescued) - std::chrono::minutes(1));
  ProfileWriteString("H21-1", "1", "j\xe4lkeen", own);
  ProfileWriteString("H21-1", "2", "toinen rivi", own);
  ProfileWriteString("H21-3", "1", "uusi", own);
  // A peer's comment, its block journalled; the kill comes before the window thread
  // applies it.
  ChangeStamp stamp;
  stamp.clock = 0x30000001u;  // later than any made here
  stamp.run = 0x0000BEEF;
  const std::string body = "WH21-2\\;1\\;palautettu" + StampMark(stamp);
  ASSERT_EQ(JournalReceivedBlock(body, 0x7F00000B, 1, 1, [] {}, stamp.run, nullptr, stamp.run), JournalResult::Kept);
  ASSERT_TRUE(ProfileKeys("H21-2", own).empty());
  ASSERT_TRUE(ProfileKeys("H21-2", rescued).empty());
  DestroyWindow(Main());  // the kill
  ResetWindowSystem();
  ResetProgramState();
  ResetJournal();
  ResetChangeOrder();
  CommentFile().Reset();

  ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
  ASSERT_TRUE(Start(path));
  ASSERT_EQ(GetWindowText(Main()), path);
  const auto check = [&] {
    EXPECT_EQ(ProfileGetString("H21-1", "1", "", own), "j\xe4lkeen");
    EXPECT_EQ(ProfileGetString("H21-1", "2", "", own), "toinen rivi");
    EXPECT_EQ(ProfileGetString("H21-3", "1", "", own), "uusi");
    EXPECT_EQ(ProfileGetString("H21-2", "1", "", own), "palautettu");
  };
  check();
  // Back to his own file without saving: the comments are as he left them.
  ScriptMessageBox("", "Varmistus", IDYES);
  SendMessage(Main(), WM_COMMAND, kCmdRestartCompetition, 0);
  EXPECT_EQ(GetWindowText(Main()), path);
  check();
  DestroyWindow(Main());
}

}  // namespace
}  // namespace tikora
