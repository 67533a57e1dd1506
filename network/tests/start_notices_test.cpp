// The "Käynnistetty" notices of the network roles at start-up: they come once the
// competition is open, so that while they stand, unanswered, the workstation already
// takes its peers' blocks and catches up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/event_data.h"
#include "mainwindow/tests/program_test_support.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using StartNoticesTest = ProgramTest;

TEST_F(StartNoticesTest, TheNoticesComeInTheirOrderOnceTheCompetitionIsOpen) {
  const std::string path = MakeCompetitionFile();
  // A listener on any free port and a send peer nobody answers, closed: both roles start.
  WriteIni("[Network]\r\nListening=1\r\nPortti=0\r\nActive=1\r\nSend_IP_1=127.0.0.1:9 Free\r\n");
  std::filesystem::current_path(dir.path());
  struct Seen {
    std::string title;
    int competitors = -1;
    bool blocksHeld = true;
  };
  Seen server, client;
  const auto look = [this](Seen* seen) {
    return [this, seen] {
      seen->title = platform::GetWindowText(Main());
      seen->competitors = Event().CompetitorCount();
      seen->blocksHeld = ReceivedBlocksHeld();
    };
  };
  platform::ScriptMessageBox("K\xe4ynnistetty", "VerkkoServer", platform::IDOK, look(&server));
  platform::ScriptMessageBox("K\xe4ynnistetty", "VerkkoClient", platform::IDOK, look(&client));
  ASSERT_TRUE(Start(path));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  for (const Seen* seen : {&server, &client}) {
    EXPECT_EQ(seen->title, path);
    EXPECT_EQ(seen->competitors, 2);
    EXPECT_FALSE(seen->blocksHeld) << "a peer's block waits for the answer";
  }
  EXPECT_TRUE(Network().startedNotices.empty());
}

}  // namespace
}  // namespace tikora
