// The network settings sheet, driven as the operator would through the headless layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/work_folder.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/menu_commands.h"
#include "network/network_sheet.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/files.h"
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
    main_ = testing::SetUpWorkstation(100, 1, [this](uint32_t m, platform::WParam w) {
      if (m == platform::WM_COMMAND) commands_.push_back(w);
      messages_.push_back(m);
    });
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
  int error_ = 0;
  std::vector<std::string> announced_;
  std::vector<platform::WParam> commands_;
  std::vector<uint32_t> messages_;
};

// The client page shows what its rows are: with every row All, "Kaikki muutokset"; so
// "Yhdist\xe4 valitut" keeps them All. A workstation without a send row is told on its
// receiving page that its changes reach nobody.
TEST_F(NetworkSheetTest, ThePagesShowWhatTheRowsAreAndWhenChangesReachNobody) {
  ASSERT_EQ(Run(0, [&](Hwnd page) { EXPECT_NE(Message(page).find("eiv\xe4t l\xe4hde muille"), std::string::npos); }), 1);
  for (const int all : {1, 0}) {
    for (int row = 0; row < 2; ++row) {
      SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
      p.address = testing::LoopbackAddress(2 + row);
      p.port = static_cast<uint16_t>(9 + row);
      p.all = static_cast<uint8_t>(all);
    }
    ASSERT_EQ(Run(1, [&](Hwnd page) {
                EXPECT_EQ(platform::IsDlgButtonChecked(page, 1231), all) << all;
                EXPECT_EQ(platform::IsDlgButtonChecked(page, 1230), 1 - all) << all;
              }),
              1);
    ASSERT_EQ(Run(0, [&](Hwnd page) { EXPECT_EQ(Message(page), ""); }), 1);
  }
}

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
              EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Free All (yhdistet\xe4\xe4n)"});
              ASSERT_TRUE(testing::PumpUntil([] { return !AnySendPeerConnecting(); }));
              EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Open All"});
              // Blocks flow on the connection made in the background.
              Type(page, 1373, "Hei");
              Click(page, 1233);
              ASSERT_TRUE(testing::PumpUntil([] { return Network().sendPeers[0].blocksSent == 1; }));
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

// A row added to the list has its outbox file at once, before anything is made for it,
// and the file goes with the competition when it is saved under a name. A full list
// says so and takes nothing.
TEST_F(NetworkSheetTest, ARowAddedHasItsOutboxFileAtOnceAndAFullListSaysSo) {
  const auto outbox = [](int row, const char* stem) {
    char name[32];
    snprintf(name, sizeof name, "%s.L%02d", stem, row + 1);
    return WorkFilePath(name);
  };
  Run(1, [&](Hwnd page) {
    for (int row = 0; row < kSendPeerCount; ++row) {
      Type(page, 1199, "127.0.0." + std::to_string(row + 1) + ":" + std::to_string(4000 + row));
      Click(page, 1278);
      EXPECT_TRUE(std::filesystem::exists(outbox(row, "Tikora"))) << row;
      EXPECT_EQ(PendingBlockCount(row), 0u);
    }
    Type(page, 1199, "127.0.0.99:4099");
    Click(page, 1278);
    EXPECT_EQ(Message(page), "Ei ole en\xe4\xe4 tilaa");
    EXPECT_EQ(Lines(page).size(), static_cast<size_t>(kSendPeerCount));
  });
  MoveOutboxes(WorkFilePath("kisa.dat"));
  for (int row = 0; row < kSendPeerCount; ++row) {
    EXPECT_TRUE(std::filesystem::exists(outbox(row, "kisa"))) << row;
    EXPECT_FALSE(std::filesystem::exists(outbox(row, "Tikora"))) << row;
  }
}

TEST_F(NetworkSheetTest, ConnectingTheSelectedRowsLeavesTheOthersAlone) {
  testing::SocketPair first, second;
  const std::string one = "127.0.0.1:" + std::to_string(platform::LocalPort(first.listener));
  const std::string two = "127.0.0.1:" + std::to_string(platform::LocalPort(second.listener));
  Run(1, [&](Hwnd page) {
    for (const std::string& address : {one, two}) {
      Type(page, 1199, address);
      Click(page, 1278);
    }
    ASSERT_EQ(Lines(page).size(), 2u);
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 1));
    Click(page, 1251);
    ASSERT_TRUE(testing::PumpUntil([] { return !AnySendPeerConnecting(); }));
  });
  EXPECT_EQ(Network().sendPeers[0].socket, platform::kNoSocket) << "not chosen, not connected";
  EXPECT_NE(Network().sendPeers[1].socket, platform::kNoSocket);
  EXPECT_EQ(Network().sendBound, 2);
}

// The window never waits for a connect: with a peer that never answers, the message
// posted right after the click is handled before the connect ends, the row shows it
// connecting meanwhile, and when the connect gives up the peer is tried again by itself,
// told quietly (the row, the status bar, the lamp, the log), never by a box.
TEST_F(NetworkSheetTest, ConnectingToASilentPeerHoldsNothingAndTellsTheFailureQuietly) {
  testing::Blackhole hole;
  Network().connectWaitMs = 300;
  Network().reconnectFirstMs = 600000;  // tried again only when the test has looked
  std::vector<std::string> shown;
  Network().showPeerState = [&](const std::string& text, bool down) {
    if (down) shown.push_back(text);
  };
  constexpr uint32_t kMarker = platform::WM_APP + 0x7F;
  const auto at = [this](uint32_t m) { return std::find(messages_.begin(), messages_.end(), m) - messages_.begin(); };
  Run(1, [&](Hwnd page) {
    Type(page, 1199, "127.0.0.1:" + std::to_string(hole.port));
    Click(page, 1278);
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 0));
    Click(page, 1251);
    EXPECT_EQ(Lines(page).at(0), "127.0.0.1 : " + std::to_string(hole.port) + " Free Own (yhdistet\xe4\xe4n)");
    platform::PostMessage(main_, kMarker, 0, 0);
    ASSERT_TRUE(testing::PumpUntil([] { return !AnySendPeerConnecting(); }));
    EXPECT_LT(at(kMarker), at(MsgPeerSocketEvent)) << "the click waited for the connect";
    EXPECT_EQ(Lines(page).at(0), "127.0.0.1 : " + std::to_string(hole.port) + " Open Own (poikki, yritet\xe4\xe4n uudelleen)");
  });
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(std::to_string(hole.port)), std::string::npos) << shown[0];
  EXPECT_EQ(Network().sendPeers[0].socket, platform::kNoSocket);
  EXPECT_TRUE(Network().sendPeers[0].reconnector.joinable()) << "not tried again";
}

// The next block that reaches `listener` (accepted the first time), without its marks.
std::string NextBlock(platform::SocketHandle listener, platform::SocketHandle* accepted) {
  int error = 0;
  // The window keeps running meanwhile: it takes the connections made by themselves.
  if (*accepted == platform::kNoSocket) {
    if (!testing::PumpUntil([&] { return platform::WaitSocket(listener, nullptr, 0) == platform::WaitResult::Ready; }))
      return "(not connected)";
    *accepted = platform::AcceptTcp(listener, nullptr, &error);
  }
  if (!testing::PumpUntil([&] { return platform::WaitSocket(*accepted, nullptr, 0) == platform::WaitResult::Ready; }))
    return "(nothing)";
  std::string body;
  if (ReceiveMsgBlock(*accepted, &body, BlockBounds{}, nullptr, 5000) != 0) return "(nothing)";
  TakeRunMark(&body);
  BlockOrigin origin;
  BlockSender sender;
  TakeBlockMarks(&body, &origin, &sender);
  return body;
}

// Every peer in the list keeps what is made for it from the moment it is there, whatever
// its connection: one never opened, one that refused at its connect (tried again by
// itself, quietly), one the operator closed ("Sulje valitut", not tried again). Each has
// the change in its outbox file, and gets it when it is reached: by itself, or by
// "Yhdistä valitut". Removing a peer from the list ends its outbox.
TEST_F(NetworkSheetTest, APeerInTheListKeepsWhatIsMadeWhateverItsConnection) {
  Network().reconnectFirstMs = 20;
  Network().reconnectMaxMs = 40;
  int error = 0;
  // The refusing peer's port is free when it is tried, and listened on afterwards.
  platform::SocketHandle probe = platform::ListenTcp(0, &error);
  const uint16_t refusingPort = platform::LocalPort(probe);
  platform::CloseSocket(probe);
  const platform::SocketHandle neverOpened = platform::ListenTcp(0, &error);
  const platform::SocketHandle closed = platform::ListenTcp(0, &error);
  const auto address = [](uint16_t port) { return "127.0.0.1:" + std::to_string(port); };
  const std::string outboxOf[] = {WorkFilePath("Tikora.L01"), WorkFilePath("Tikora.L02"), WorkFilePath("Tikora.L03")};
  const auto kept = [](const std::string& path) {
    std::string data;
    platform::ReadWholeFile(path, &data);
    return data.find("!Muutos") != std::string::npos;
  };
  platform::SocketHandle closedAccepted = platform::kNoSocket;
  Run(1, [&](Hwnd page) {
    Type(page, 1199, address(platform::LocalPort(neverOpened)));
    Click(page, 1278);
    Type(page, 1199, address(refusingPort));
    Click(page, 1278);
    Type(page, 1199, address(platform::LocalPort(closed)));
    Click(page, 1278);
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 1));
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 2));
    Click(page, 1251);
    ASSERT_TRUE(testing::PumpUntil([] { return !AnySendPeerConnecting(); }));
    EXPECT_TRUE(Network().sendPeers[1].dropped) << "a refusing peer is tried again";
    EXPECT_NE(Lines(page).at(1).find("(poikki, yritet\xe4\xe4n uudelleen)"), std::string::npos) << Lines(page).at(1);
    // The third is closed by the operator.
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 1));
    Click(page, 1270);
    ASSERT_EQ(platform::WaitSocket(closed, nullptr, 5000), platform::WaitResult::Ready);
    closedAccepted = platform::AcceptTcp(closed, nullptr, &error);
    // A change made now: each of the three keeps it, on the disk.
    Type(page, 1373, "Muutos");
    Click(page, 1233);
    ASSERT_TRUE(testing::PumpUntil([] { return platform::PendingMessages() == 0; }));
    for (const std::string& path : outboxOf) EXPECT_TRUE(kept(path)) << path;

    // The refusing peer comes up: it gets the change by itself.
    platform::SocketHandle refusing = platform::ListenTcp(refusingPort, &error);
    ASSERT_NE(refusing, platform::kNoSocket) << error;
    platform::SocketHandle refusingAccepted = platform::kNoSocket;
    EXPECT_EQ(NextBlock(refusing, &refusingAccepted), "!Muutos");
    ASSERT_TRUE(testing::PumpUntil([] { return Network().sendPeers[1].socket != platform::kNoSocket && PendingBlockCount(1) == 0; }));
    // The closed one was not tried again; "Yhdistä valitut" gives the kept change to it and
    // to the one never opened.
    EXPECT_EQ(platform::WaitSocket(closed, nullptr, 100), platform::WaitResult::TimedOut);
    EXPECT_EQ(PendingBlockCount(2), 1u);
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 0));
    Click(page, 1251);
    platform::SocketHandle neverAccepted = platform::kNoSocket;
    platform::SocketHandle closedAgain = platform::kNoSocket;
    EXPECT_EQ(NextBlock(neverOpened, &neverAccepted), "!Muutos");
    EXPECT_EQ(NextBlock(closed, &closedAgain), "!Muutos");
    ASSERT_TRUE(testing::PumpUntil([] { return PendingBlockCount(0) == 0 && PendingBlockCount(2) == 0; }));

    // Removed from the list (closed first): their outboxes end.
    Click(page, 1270);
    Click(page, 1277);
    EXPECT_EQ(Lines(page).size(), 1u);
    Type(page, 1373, "Toinen");
    Click(page, 1233);
    ASSERT_TRUE(testing::PumpUntil([] { return platform::PendingMessages() == 0; }));
    EXPECT_EQ(PendingBlockCount(0), 0u);
    EXPECT_EQ(PendingBlockCount(2), 0u);
    for (platform::SocketHandle s : {refusing, refusingAccepted, neverAccepted, closedAgain}) platform::CloseSocket(s);
  });
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  for (platform::SocketHandle s : {neverOpened, closed, closedAccepted}) platform::CloseSocket(s);
}

// A peer in the list that keeps changes, never opened, makes the sending role one that
// the next start takes up again ("Active"), so its outbox is read then.
TEST_F(NetworkSheetTest, APeerKeepingChangesKeepsTheSendingRoleForTheNextStart) {
  const platform::SocketHandle away = platform::ListenTcp(0, &error_);
  Run(1, [&](Hwnd page) {
    Type(page, 1199, "127.0.0.1:" + std::to_string(platform::LocalPort(away)));
    Click(page, 1278);
    Type(page, 1373, "Muutos");
    Click(page, 1233);
    ASSERT_TRUE(testing::PumpUntil([] { return platform::PendingMessages() == 0; }));
    EXPECT_EQ(PendingBlockCount(0), 1u);
    Click(page, 1271);
  });
  EXPECT_EQ(platform::ProfileGetString("Network", "Active", "", WorkFilePath("Tikora.ini")), "1");
  platform::CloseSocket(away);
}

// A peer lost while the sending page is open shows so at once; "&Sulje valitut" ends its
// trying again (the peer is not reached behind the operator's back), and removing it
// leaves nothing running for it.
TEST_F(NetworkSheetTest, ADroppedPeerShowsOnTheOpenPageAndClosingItEndsItsReconnecting) {
  Network().reconnectFirstMs = 600000;  // tried again only when the test has looked
  int error = 0;
  const platform::SocketHandle listener = platform::ListenTcp(0, &error);
  ASSERT_NE(listener, platform::kNoSocket);
  const std::string port = std::to_string(platform::LocalPort(listener));
  const SendPeer& peer = Network().sendPeers[0];
  Run(1, [&](Hwnd page) {
    Type(page, 1199, "127.0.0.1:" + port);
    Click(page, 1278);
    ASSERT_TRUE(platform::UserToggleItem(platform::GetDlgItem(page, 1220), 0));
    Click(page, 1251);
    ASSERT_TRUE(testing::PumpUntil([] { return !AnySendPeerConnecting(); }));
    ASSERT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Open Own"});
    ASSERT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
    platform::CloseSocket(platform::AcceptTcp(listener, nullptr, &error));
    ASSERT_TRUE(testing::PumpUntil([&] { return peer.dropped; }));
    // Dropped, it is still the operator's open connection; closed, it reads so.
    EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Open Own (poikki, yritet\xe4\xe4n uudelleen)"});
    EXPECT_TRUE(peer.reconnector.joinable());
    Click(page, 1270);
    EXPECT_FALSE(peer.reconnector.joinable()) << "closed, yet tried again";
    EXPECT_FALSE(peer.dropped);
    EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1 : " + port + " Free Own (suljettu)"});
    Click(page, 1277);  // the row is still chosen
    EXPECT_TRUE(Lines(page).empty());
  });
  EXPECT_EQ(peer.address, 0u);
  EXPECT_FALSE(peer.reconnector.joinable());
  platform::CloseSocket(listener);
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

TEST_F(NetworkSheetTest, TagPageAddsChangesAndRemovesReadersAndSavesTheirModel) {
  Network().tagReaders[7].address = testing::LoopbackAddress(9);  // a configured reader holds the last row
  Network().tagReaders[7].codeLetter = 'L';
  Run(3, [&](Hwnd page) {
    EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(page, 1279)));  // the letter goes with the time
    Click(page, 1413);
    EXPECT_TRUE(platform::IsWindowVisible(platform::GetDlgItem(page, 1279)));
    Type(page, 1199, "10.0.0.300");
    Click(page, 1179);
    EXPECT_EQ(Message(page), "Osoite ei kelpaa");
    Type(page, 1199, "10.0.0.5");
    Type(page, 1279, "M");
    Click(page, 1581);
    Click(page, 1179);
    EXPECT_EQ(Lines(page), (std::vector<std::string>{"10.0.0.5 (0) M", "127.0.0.9 (0) L"}));
    // The same address again only gets the letter.
    Type(page, 1279, "F");
    Click(page, 1179);
    EXPECT_EQ(platform::GetDlgItemText(page, 1197), "Yhteys oli jo");
    EXPECT_EQ(Lines(page)[0], "10.0.0.5 (0) F");
    for (int i = 1; i < 7; ++i) {
      Type(page, 1199, "10.0.1." + std::to_string(i));
      Click(page, 1179);
    }
    Type(page, 1199, "10.0.2.1");
    Click(page, 1179);
    EXPECT_EQ(Message(page), "Ei ole en\xe4\xe4 tilaa");
    // Choosing a line shows that reader; changing its time handling keeps the rest.
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(page, 1220), 0));
    EXPECT_EQ(platform::GetDlgItemText(page, 1199), "10.0.0.5");
    EXPECT_EQ(platform::IsDlgButtonChecked(page, 1581), 1);
    Click(page, 1413);  // no time of its own
    Click(page, 1580);
    Click(page, 1177);
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(page, 1220), 1));
    Click(page, 1277);
    EXPECT_EQ(Message(page), "Poistettu");
    EXPECT_EQ(Lines(page).size(), 7u);
    Click(page, 1271);
  });
  const TagReaderEntry& t = Network().tagReaders[0];
  EXPECT_EQ(t.codeLetter, 'F');
  EXPECT_EQ(t.timeFlag, 0);
  EXPECT_EQ(t.modelCode, 1580);
  EXPECT_EQ(Network().tagReaders[1].address, kNoAddress);
  // A reader saved as Impinj reads back as Impinj.
  const std::string saved = platform::ProfileGetString("Network", "Tag_IP_1", "", WorkFilePath("Tikora.ini"));
  EXPECT_EQ(saved, "10.0.0.5 :F, No, I");
  uint32_t address = 0;
  char code = 0, model = 0;
  int timeFlag = -1;
  EXPECT_EQ(ReadTagReaderEntry(0, &address, nullptr, &code, &timeFlag, &model), 0);
  EXPECT_EQ(model, 'I');
}

TEST_F(NetworkSheetTest, TagPageTakesTheReadersPacketsWhileShown) {
  Network().tagReaders[0].address = testing::LoopbackAddress(7);
  Network().tagReaders[0].codeLetter = 'K';
  Network().tagReaders[0].timeFlag = 3;
  Network().tagReaders[0].modelCode = 1581;
  std::vector<int> reported;
  Network().formatTagReport = [&](Hwnd, int listId, const unsigned char*, int length) {
    reported.push_back(length);
    EXPECT_EQ(listId, 1220);
  };
  auto packet = [](char mark) {
    TagPacket p;
    const uint32_t from = testing::LoopbackAddress(7);
    p.bytes.resize(4);
    memcpy(p.bytes.data(), &from, 4);
    for (char c : std::string("AB") + mark + "0102") p.bytes.push_back(static_cast<unsigned char>(c));
    return p;
  };
  Run(3, [&](Hwnd page) {
    ASSERT_EQ(Network().readReceiverWindow.load(), page);
    auto post = [&](char mark) {
      platform::PostOwned(page, platform::WM_COMMAND, platform::MakeWParam(CmdRawTagPacket, 4),
                          platform::MakePayload(packet(mark)));
      platform::PumpMessages();
    };
    post('"');  // "&Testaa" enabled: shown as the report
    EXPECT_EQ(reported, std::vector<int>{11});
    Click(page, 1178);
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(page, 1178)));
    post('x');  // not a read: dropped
    EXPECT_EQ(platform::GetDlgItemText(page, 1199), "");
    post('"');  // the sender's address and settings, and the test button back
    EXPECT_EQ(platform::GetDlgItemText(page, 1199), "127.0.0.7");
    EXPECT_EQ(platform::GetDlgItemText(page, 1279), "K");
    EXPECT_EQ(platform::IsDlgButtonChecked(page, 1413), 1);
    EXPECT_EQ(platform::IsDlgButtonChecked(page, 1581), 1);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(page, 1178)));
    EXPECT_EQ(reported.size(), 1u);
  });
  EXPECT_EQ(Network().readReceiverWindow.load(), Hwnd{0});
}

TEST_F(NetworkSheetTest, SerialServerPageOpensTheMonitorOfTheChosenDevice) {
  SetNetDeviceEntry(0, 150, testing::LoopbackAddress(3), 3001);
  Network().netDevices[0].state = 0;
  SetNetDeviceEntry(1, 147, testing::LoopbackAddress(4), 3002);
  Network().netDevices[1].state = 0;
  Run(2, [&](Hwnd page) {
    Click(page, 1279);
    EXPECT_EQ(Message(page), "Ei valittua yhteysosoitetta");
    const Hwnd list = platform::GetDlgItem(page, 1220);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(platform::UserSelectItem(list, i));
      Click(page, 1279);
    }
    EXPECT_EQ(Message(page), "Toimii vain TIMY:ll\xe4, Powertimell\xe4, ATUX:lla ja ECB:ll\xe4");
  });
  platform::PumpMessages();
  EXPECT_EQ(commands_, std::vector<platform::WParam>{40177});  // the ATU-X monitor
}

// A device that could not be reached keeps its place in the table: it is listed with a
// word that it did not start, a new device takes another place, saving keeps it, and
// only removing it frees the place.
TEST_F(NetworkSheetTest, SerialServerDeviceThatDidNotStartStaysListedAndKeepsItsPlace) {
  int error = 0;
  const platform::SocketHandle closed = platform::ListenTcp(0, &error);
  const uint16_t nobody = platform::LocalPort(closed);
  platform::CloseSocket(closed);  // nothing answers there any more
  SetNetDeviceEntry(0, 144, testing::LoopbackAddress(), nobody);
  Network().netDevices[0].state = 0;
  const std::string failed = "127.0.0.1:" + std::to_string(nobody) + " Free 0 kpl (Timy, Alge) - ei k\xe4ynnistynyt";
  platform::ScriptMessageBox("Ei startannut", "Sarjaporttiserverin kuuntelu", platform::IDOK);
  Run(2, [&](Hwnd page) {
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(page, 1220), 0));
    Click(page, 1173);
    EXPECT_EQ(Lines(page), std::vector<std::string>{failed});
    EXPECT_EQ(Network().netDevices[0].state, -1);

    Type(page, 1199, "127.0.0.1:4000");
    Click(page, 1179);
    // The list is sorted by its text.
    std::vector<std::string> lines = Lines(page);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {failed, "127.0.0.1:4000 Free 0 kpl (Timy, Alge)"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    Click(page, 1522);
    EXPECT_EQ(platform::ProfileGetString("Network", "Ser_IP_1", "", WorkFilePath("Tikora.ini")),
              "127.0.0.1 :" + std::to_string(nobody) + ", 144, 0");

    const std::vector<std::string> shown = Lines(page);
    const auto at = std::find(shown.begin(), shown.end(), failed);
    ASSERT_NE(at, shown.end());
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(page, 1220), static_cast<int>(at - shown.begin())));
    Click(page, 1277);
    EXPECT_EQ(Message(page), "Poistettu");
    EXPECT_EQ(Lines(page), std::vector<std::string>{"127.0.0.1:4000 Free 0 kpl (Timy, Alge)"});
    EXPECT_TRUE(NetDeviceSlotFree(Network().netDevices[0]));
  });
  platform::PumpMessages();
}

}  // namespace
}  // namespace tikora
