// What the status bar and the network lamp are told of a send connection: a peer reached
// at the first try is told as one that came back is, so that a workstation started after
// its peers (a restart among running workstations) shows its connections as the one
// started first does; a peer not up yet is told lost (the lamp red) and then back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/work_folder.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using Shown = std::pair<std::string, bool>;  // the text, the lamp red

class PeerStateShownTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
  }
  // A workstation of its own for each case, peer row 0 at 127.0.0.1:`port`, connected as
  // at its start.
  void StartWith(uint16_t port) {
    main_ = testing::SetUpWorkstation(10, 1);
    Network().reconnectFirstMs = 1;
    shown_.clear();
    Network().showPeerState = [this](const std::string& text, bool down) { shown_.push_back({text, down}); };
    SendPeer& peer = Network().sendPeers[0];
    peer.address = testing::LoopbackAddress();
    peer.port = port;
    peer.blocksSent = 0;
    testing::ConnectSendPeersAndWait(main_);
  }
  void TearDown() override {
    Network().Reset();
    ResetJournal();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::vector<Shown> shown_;
};

TEST_F(PeerStateShownTest, APeerIsToldWhenItIsReachedAtTheStartOrOnceItComesUp) {
  const struct {
    const char* what;
    bool listeningAtStart;
  } cases[] = {{"the peer up before this workstation", true}, {"the peer up after it", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int error = 0;
    platform::SocketHandle listener = platform::ListenTcp(0, &error);
    ASSERT_NE(listener, platform::kNoSocket) << error;
    const uint16_t port = platform::LocalPort(listener);
    if (!c.listeningAtStart) {
      platform::CloseSocket(listener);
      listener = platform::kNoSocket;
    }
    StartWith(port);
    // The state first, then the address: read whole in the status bar's part.
    const std::string name = "127.0.0.1:" + std::to_string(port);
    std::vector<Shown> expected;
    if (!c.listeningAtStart) {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_EQ(shown_[0].first, "Yhteys poikki: " + name);
      EXPECT_TRUE(shown_[0].second) << "a peer not reached lights the lamp red";
      expected.push_back(shown_[0]);
      listener = platform::ListenTcp(port, &error);
      ASSERT_NE(listener, platform::kNoSocket) << error;
      ASSERT_TRUE(testing::PumpUntil([&] { return shown_.size() == 2; }));
      expected.push_back({"Yhteys palasi: " + name, false});
    } else {
      expected.push_back({"Yhteys auki: " + name, false});
    }
    EXPECT_EQ(shown_, expected);
    EXPECT_NE(Network().sendPeers[0].socket, platform::kNoSocket);
    Network().Reset();
    platform::CloseSocket(listener);
  }
}

}  // namespace
}  // namespace tikora
