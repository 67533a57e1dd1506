// The network settings sheet, driven as the operator would through the headless layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/work_folder.h"
#include "network/event_output.h"
#include "network/menu_commands.h"
#include "network/network_sheet.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::Hwnd;

class NetworkSheetTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    main_ = testing::SetUpWorkstation(100, 1);
    EventOutput().observer = [this](const AnnouncedEvent& e) { announced_.push_back(e.record); };
  }
  void TearDown() override {
    Network().Reset();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Opens the sheet from the menu, shows `page`, runs the steps and presses OK.
  int Run(int page, const std::function<void(Hwnd)>& steps) {
    platform::ScriptDialog("Verkko", [&, page](Hwnd sheet) {
      ASSERT_TRUE(platform::PropSheetSetCurSel(sheet, page));
      steps(platform::PropSheetGetPage(sheet, page));
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    return static_cast<int>(NetworkCommand(main_, kNetworkMenuCommand, kNetworkMenuCommand, 0));
  }
  static void Click(Hwnd page, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(page, id))); }
  static void Type(Hwnd page, int id, const std::string& text) {
    ASSERT_TRUE(platform::UserSetText(platform::GetDlgItem(page, id), text));
  }
  static std::string Message(Hwnd page) { return platform::GetDlgItemText(page, 1373); }
  static std::vector<std::string> Lines(Hwnd page) {
    const Hwnd list = platform::GetDlgItem(page, 1220);
    std::vector<std::string> out;
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i) out.push_back(platform::ListBoxGetText(list, i));
    return out;
  }

  testing::TempDir temp_;
  Hwnd main_ = 0;
  std::vector<std::string> announced_;
};

TEST_F(NetworkSheetTest, ClientPageAddsConnectsAndSavesASendPeer) {
  testing::SocketPair other;  // only its listener is used: the peer to connect to
  const std::string port = std::to_string(platform::LocalPort(other.listener));
  ASSERT_EQ(Run(1, [&](Hwnd page) {
              struct Refused {
                const char* text;
                const char* message;
              };
              for (const Refused& r : {Refused{"1.2", "Yhteyden osoite on liian lyhyt"},
                                       Refused{"300.1.1.1", "Yhteyden osoite on virheellinen"}}) {
                Type(page, 1199, r.text);
                Click(page, 1174);  // change needs a selected row first
                EXPECT_EQ(Message(page), "Ei valittua yhteytt\xe4");
                Type(page, 1199, r.text);
                Click(page, 1278);
                EXPECT_EQ(Message(page), r.message) << r.text;
              }
              EXPECT_TRUE(Lines(page).empty());
              Click(page, 1231);  // all changes
              Type(page, 1199, "127.0.0.1:" + port);
              Click(page, 1278);
              ASSERT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Free All"});
              Click(page, 1251);
              EXPECT_EQ(Message(page), "Ei valittuja yhteysosoitteita");
              ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 0));
              Click(page, 1251);
              EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Open All"});
              Click(page, 1271);
            }),
            1);
  const SendPeer& peer = Network().sendPeers[0];
  EXPECT_NE(peer.socket, platform::kNoSocket);
  EXPECT_EQ(peer.all, 1);
  EXPECT_EQ(Network().sendBound, 1);
  EXPECT_TRUE(EventOutputMask() & kNetworkOutputBit);
  EXPECT_EQ(platform::ProfileGetString("Network", "Send_IP_1", "", WorkFilePath("Tikora.ini")),
            "127.0.0.1 : " + port + " Open All");
  EXPECT_EQ(platform::ProfileGetString("Network", "Active", "", WorkFilePath("Tikora.ini")), "1");
}

TEST_F(NetworkSheetTest, ClockSyncAndTestMessageWithoutAConnectedPeerSendNothing) {
  EventOutputMask() |= kNetworkOutputBit;
  Run(1, [&](Hwnd page) {
    Click(page, 1232);
    Type(page, 1373, "Hei");
    Click(page, 1233);
  });
  EXPECT_TRUE(announced_.empty());
  EXPECT_EQ(platform::PendingMessages(), 0u);
  EXPECT_FALSE(EventOutputMask() & kNetworkOutputBit);
}

TEST_F(NetworkSheetTest, ServerPageStartsAndStopsTheListenerAndKeepsItsSettings) {
  int error = 0;
  const platform::SocketHandle probe = platform::ListenTcp(0, &error);
  const int free = platform::LocalPort(probe);
  platform::CloseSocket(probe);
  Run(0, [&](Hwnd page) {
    Type(page, 1278, std::to_string(free));
    Click(page, 1236);
    Click(page, 1410);
    Click(page, 1173);
    EXPECT_TRUE(Network().listener.running);
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(page, 1173)));
    Click(page, 1176);
    EXPECT_FALSE(Network().listener.running);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(page, 1173)));
  });
  EXPECT_EQ(Network().settings.port, free);
  EXPECT_EQ(Network().settings.clock, 0);
  EXPECT_TRUE(Network().settings.ackForward);
}

TEST_F(NetworkSheetTest, OpensOnThePageShownLast) {
  Run(3, [](Hwnd) {});
  int shown = -1;
  platform::ScriptDialog("Verkko", [&](Hwnd sheet) {
    shown = platform::PropSheetGetCurSel(sheet);
    EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_CANCEL));
  });
  ShowNetworkSettings(main_);
  EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace tikora
