// "Siirrä talteen toiselle nimelle" proposes the competition's own name: never one of
// the program's temporaries, whose companion files a ".tmp" competition would share.
#include <string>
#include <filesystem>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/work_folder.h"
#include "mainwindow/file_commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/message_box.h"
#include "services/capture.h"
#include "services/session_marker.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"

namespace tikora {
namespace {

using namespace platform;

class SaveAsNameTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
  }
};

TEST_F(SaveAsNameTest, AfterTheInterimSaveIsReopenedTheOwnNameIsProposedWithDat) {
  const std::string own = MakeCompetitionFile(false, "kisa2.dat");
  WriteIni();
  ASSERT_TRUE(Start(own));
  ChangeOneRecord();
  ASSERT_GE(InterimSave(Main()), 0);  // F2 with unsaved work
  ScriptMessageBox("", "Varmistus", IDYES);
  SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
  ASSERT_EQ(GetWindowText(Main()), WorkFilePath("valitalletus.tmp"));

  std::string proposed;
  ScriptFileDialog("", [&proposed](const FileDialogRequest& r) { proposed = r.fileName; });
  SendMessage(Main(), WM_COMMAND, kCmdSaveAs, 0);
  EXPECT_EQ(proposed, own);
}

TEST_F(SaveAsNameTest, ATemporaryTitleIsNeverProposed) {
  WriteIni();
  ASSERT_TRUE(Start(""));
  std::string folderPattern = WorkFolder();
  if (folderPattern.back() != '\\' && folderPattern.back() != '/') folderPattern += '\\';
  folderPattern += "*.dat";
  struct Case {
    const char* what;
    std::string title;
    std::string interimOf;  // the competition the interim save was made from; "" none
    std::string proposed;
  };
  const Case cases[] = {
      {"a competition file", dir.File("kisa.dat"), "", dir.File("kisa.dat")},
      {"the interim save of kisa2", WorkFilePath("valitalletus.tmp"), dir.File("kisa2.dat"), dir.File("kisa2.dat")},
      {"the interim save of nothing known", WorkFilePath("valitalletus.tmp"), "", folderPattern},
      {"an interim save of the interim save", WorkFilePath("valitalletus.tmp"), WorkFilePath("valitalletus.tmp"),
       folderPattern},
      {"a rescue", WorkFilePath("recovery.tmp"), "", folderPattern},
      {"a .TMP opened by hand", dir.File("KISA3.TMP"), "", folderPattern},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowText(Main(), c.title);
    if (c.interimOf.empty())
      MarkSessionOpen();
    else
      MarkInterimSaveUnsaved(c.interimOf);
    std::string proposed;
    ScriptFileDialog("", [&proposed](const FileDialogRequest& r) { proposed = r.fileName; });
    SendMessage(Main(), WM_COMMAND, kCmdSaveAs, 0);
    EXPECT_EQ(proposed, c.proposed);
  }
}

// What waits for an absent peer follows a save under another name; the interim save made
// before or after it is of the renamed competition, and "H\xe4t\xe4, avaa viimeinen
// v\xe4litalletus" after a kill finds those blocks there, not beside the file opened last.
TEST_F(SaveAsNameTest, TheInterimSaveReopenedAfterSaveAsFindsTheBlocksKeptForAnAbsentPeer) {
  const std::string first = MakeCompetitionFile(false, "kisa.dat");
  auto configure = [] {
    NetworkState& net = Network();
    net.sendPeers[0].address = testing::LoopbackAddress(3);
    net.sendPeers[0].port = 9;
    net.reconnectFirstMs = 600000;
  };
  for (const bool interimFirst : {false, true}) {
    SCOPED_TRACE(interimFirst ? "F2 before the save" : "F2 after the save");
    const std::string renamed = dir.File(interimFirst ? "kisa3.dat" : "kisa2.dat");
    WriteIni();
    ASSERT_TRUE(Start(first));
    configure();
    Services().competitionOpened(first);
    SendToPeer(0, "kept for the peer", true);
    if (interimFirst) {
      ChangeOneRecord();
      ASSERT_GE(InterimSave(Main()), 0);
    }
    ScriptFileDialog(renamed);
    SendMessage(Main(), WM_COMMAND, kCmdSaveAs, 0);
    ASSERT_EQ(GetWindowText(Main()), renamed);
    if (!interimFirst) ASSERT_GE(InterimSave(Main()), 0);

    // Killed and started again: nothing in memory.
    DestroyWindow(Main());
    ResetProgramState();
    ASSERT_TRUE(Start(""));
    configure();
    SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
    ASSERT_EQ(GetWindowText(Main()), WorkFilePath("valitalletus.tmp"));
    EXPECT_EQ(PendingBlocks(0), std::vector<std::string>{"kept for the peer"});
    if (interimFirst) {
      // The reopened interim save saved under a third name: its blocks go there, and
      // the interim save reopened once more finds them there.
      const std::string third = dir.File("kisa4.dat");
      ScriptFileDialog(third);
      SendMessage(Main(), WM_COMMAND, kCmdSaveAs, 0);
      ASSERT_EQ(GetWindowText(Main()), third);
      StopReconnecting(0);
      DestroyWindow(Main());
      ResetProgramState();
      ASSERT_TRUE(Start(""));
      configure();
      SendMessage(Main(), WM_COMMAND, kCmdOpenInterimSave, 0);
      EXPECT_EQ(PendingBlocks(0), std::vector<std::string>{"kept for the peer"}) << "after a save as kisa4.dat";
    }
    StopReconnecting(0);
    DestroyWindow(Main());
    ResetProgramState();
  }
}

}  // namespace
}  // namespace tikora
