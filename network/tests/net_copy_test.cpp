// The whole-competition copy between two workstations: this test process is workstation
// A (127.0.0.1), the other runs as a process of its own; a raw socket plays a peer that
// breaks off.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/menu_commands.h"
#include "network/message_block.h"
#include "network/net_copy.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::SocketHandle;
using testing::DescribeCompetition;
using testing::ConnectSendPeersAndWait;
using testing::LoopbackAddress;
using testing::PumpUntil;
using testing::WorkstationProcess;

constexpr int kCompetitors = 300;

std::string Block(const std::string& body, bool ack = false) {
  return FormatBlockHeader(static_cast<int>(body.size()), 0, ack) + body;
}

std::string Header(int classes, int competitors, const std::string& title) {
  char head[32];
  snprintf(head, sizeof head, "KI%3d;%5d;", classes, competitors);
  return head + title + std::string(2, '\0');
}

class NetCopyTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    XmlFields().Reset();
    main_ = testing::SetUpWorkstation(2000, 1, [this](uint32_t m, platform::WParam w) {
      if (m == platform::WM_COMMAND) commands_.push_back(static_cast<int>(platform::LowWord(w)));
    });
    Network().applyReceivedBlock = [this](std::string& body) {
      applied_.push_back(body);
      ApplyReceivedBlock(body);
    };
  }

  void TearDown() override {
    Network().Reset();
    EventOutput().Reset();
    XmlFields().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  std::unique_ptr<WorkstationProcess> Start(int last) {
    auto w = std::make_unique<WorkstationProcess>(temp_.path().string(), last);
    EXPECT_TRUE(w->running());
    return w;
  }
  static uint16_t Listen(WorkstationProcess& w) {
    const uint16_t port = w.Listen();
    EXPECT_NE(port, 0);
    return port;
  }
  // Send peer 0 of A, connected.
  void ConnectTo(int last, uint16_t port) {
    SendPeer& p = Network().sendPeers[0];
    p.address = LoopbackAddress(last);
    p.port = port;
    p.blocksSent = 0;
    Network().sendBound = ConnectSendPeersAndWait(main_);
    ASSERT_NE(p.socket, platform::kNoSocket);
  }
  // Either side's progress dialog: the serving one is the active window while it runs.
  static bool CopyDialogOpen() {
    const platform::Hwnd active = platform::GetActiveWindow();
    if (active && platform::GetDialogTemplateName(active) == "ETENEMINEN") return true;
    return Network().copyRow >= 0;
  }
  // The copy is asked for on a connection of its own, beside the one the changes use.
  static SocketHandle AcceptCopy(SocketHandle listener) {
    EXPECT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
    int error = 0;
    const SocketHandle s = platform::AcceptTcp(listener, nullptr, &error);
    EXPECT_NE(s, platform::kNoSocket);
    return s;
  }
  bool SaveAsAsked() const {
    for (int c : commands_)
      if (c == 1015) return true;
    return false;
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::vector<int> commands_;
  std::vector<std::string> applied_;
};

TEST_F(NetCopyTest, CopyFromAnotherWorkstationEqualsItsCompetition) {
  auto b = Start(2);
  ASSERT_EQ(b->Command("populate " + std::to_string(kCompetitors)), "ok");
  ASSERT_EQ(b->Command("title Kansalliset hiihdot"), "ok");
  ASSERT_EQ(b->Command("classbest 3 3900"), "ok");
  const std::string source = b->Command("describe");
  ASSERT_EQ(source.rfind("competition 5 300|", 0), 0u) << source.substr(0, 60);
  ASSERT_NE(source.find("|M"), std::string::npos) << "memberships to copy";
  ASSERT_NE(source.find("|S"), std::string::npos) << "split times to copy";
  // A's own competition is replaced whole.
  ASSERT_GE(AddCompetitor(1, 5, "Oma Kilpailija", false), 0);
  ConnectTo(2, Listen(*b));

  ASSERT_EQ(NetworkCommand(main_, kNetCopyMenuCommand, kNetCopyMenuCommand, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return SaveAsAsked(); }));
  EXPECT_FALSE(CopyDialogOpen());
  EXPECT_EQ(DescribeCompetition(), source);
  EXPECT_EQ(ClassAt(3).orderValue, 3900) << "a class comes whole, with its moose best";
  // Offered under the other's name in this workstation's folder, never the other's path.
  EXPECT_EQ(platform::GetWindowText(main_), WorkFilePath("Kansalliset hiihdot"));
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());

  // The connection is the ordinary one again: a change here reaches B.
  const int index = FindCompetitorByClassBib(2, 101);
  ASSERT_GE(index, 0);
  EventOutputMask() |= kNetworkOutputBit;
  SetFinishTime(index, 3999900, false);
  RecomputeCompetitor(index);
  FindChanges();  // as the window thread does after a command
  const std::string changed = DescribeCompetition();
  EXPECT_EQ(b->CommandUntil("describe", [&](const std::string& r) {
    platform::PumpMessages();
    return r == changed;
  }), changed);
}

TEST_F(NetCopyTest, ServingHereSendsTheCompetitionAndTakesTheConnectionBack) {
  testing::PopulateCompetition(kCompetitors);
  platform::SetWindowText(main_, "Piirinmestaruus");
  ASSERT_EQ(StartReceiving(main_), 0);
  auto b = Start(2);
  ASSERT_EQ(b->Command("peer 0 1 " + std::to_string(Network().listener.port) + " 0"), "ok");
  ASSERT_EQ(b->Command("connect"), "bound 1");
  const std::string here = DescribeCompetition();

  // B's "connect" only starts its connection: the copy is asked for once B holds the
  // socket (until then B tells its operator that no connection is open, and starts nothing).
  ASSERT_EQ(b->CommandUntil("copy", [](const std::string& r) { return r == "ok"; }), "ok");
  EXPECT_EQ(b->CommandUntil("describe", [&](const std::string& r) {
    platform::PumpMessages();
    return r == here;
  }), here);
  EXPECT_EQ(b->CommandUntil("copying", [](const std::string& r) { return r == "copying 0"; }), "copying 0");
  // The request was served, not applied or passed on.
  for (const std::string& r : applied_) EXPECT_FALSE(IsNetCopyRequest(r)) << r;

  // B's later changes arrive on the same connection.
  ASSERT_EQ(b->Command("finish 3 102 3123400"), "ok");
  ASSERT_TRUE(PumpUntil([] {
    const int i = FindCompetitorByClassBib(3, 102);
    return i >= 0 && CompetitorAt(i).finishTime == 3123400;
  }));
  EXPECT_TRUE(Network().receivePeers[0].running);
}

// The copy holds every field of every competitor byte for byte, also where the XML of a
// record would give it otherwise: a FIS code and a licence to the right, text padded
// with NULs, a name with its blanks in front, a tag of raw bytes.
TEST_F(NetCopyTest, ACopyHoldsEveryFieldByteForByte) {
  testing::PopulateCompetition(60);
  struct Odd {
    int index;
    std::array<char, 10> fis;
    const char* name;  // laid whole, NULs to its end
    const char* licence;
  };
  const Odd odd[] = {
      {0, {' ', ' ', ' ', '3', '4', '3', '0', '0', '0', '1'}, "Virtanen Matti", "  123456"},
      {1, {'3', '4', '3', '0', '0', '0', '2', ' ', ' ', ' '}, "  Laine Ville", "AB 1    "},
      {7, {'3', '4', '3', '0', '0', '0', '3', '\0', '\0', '\0'}, "Niemi", "\0\0\0\0\0\0\0\0"},
  };
  for (const Odd& o : odd) {
    Competitor& c = CompetitorAt(o.index);
    c.fisCode = o.fis;
    c.name.fill('\0');
    std::memcpy(c.name.data(), o.name, std::strlen(o.name));
    std::memcpy(c.licence.data(), o.licence, c.licence.size());
    c.nation = {'F', 'I', 'N', '\0', '\0', '\0'};
  }
  CompetitorAt(3).tag = {0x01, 0x02, 0x00, 0xff, 'A', ' ', 0x00, 0x7f};
  platform::SetWindowText(main_, "Piirinmestaruus");
  ASSERT_EQ(StartReceiving(main_), 0);
  auto b = Start(2);
  ASSERT_EQ(b->Command("peer 0 1 " + std::to_string(Network().listener.port) + " 0"), "ok");
  ASSERT_EQ(b->Command("connect"), "bound 1");
  const std::string here = testing::DescribeRecords();
  ASSERT_EQ(b->CommandUntil("copy", [](const std::string& r) { return r == "ok"; }), "ok");
  ASSERT_EQ(b->CommandUntil("copying", [](const std::string& r) {
    platform::PumpMessages();
    return r == "copying 0";
  }), "copying 0");
  EXPECT_EQ(b->Command("describe"), DescribeCompetition());
  EXPECT_EQ(b->Command("records"), here);
}

// With several workstations connected, the operator chooses which one the copy comes
// from; cancelled, nothing is asked of any.
TEST_F(NetCopyTest, WithSeveralConnectedTheOperatorChoosesTheSource) {
  int error = 0;
  platform::SocketHandle listeners[2];
  platform::SocketHandle servers[2];
  for (int row = 0; row < 2; ++row) {
    listeners[row] = platform::ListenTcp(0, &error);
    ASSERT_NE(listeners[row], platform::kNoSocket);
    SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
    p.address = LoopbackAddress(1);
    p.port = platform::LocalPort(listeners[row]);
    p.blocksSent = 0;
  }
  Network().sendBound = ConnectSendPeersAndWait(main_);
  for (int row = 0; row < 2; ++row) {
    ASSERT_NE(Network().sendPeers[static_cast<size_t>(row)].socket, platform::kNoSocket) << row;
    ASSERT_EQ(platform::WaitSocket(listeners[row], nullptr, 5000), platform::WaitResult::Ready);
    servers[row] = platform::AcceptTcp(listeners[row], nullptr, &error);
  }

  std::vector<std::string> offered;
  platform::ScriptDialog("IMUROINTI_LAHDE", [&](platform::Hwnd dialog) {
    const platform::Hwnd list = platform::GetDlgItem(dialog, 1220);
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i) offered.push_back(platform::ListBoxGetText(list, i));
    ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, platform::IDCANCEL)));
  });
  EXPECT_EQ(StartNetCopy(main_), -1);
  const std::string second = "127.0.0.1 : " + std::to_string(platform::LocalPort(listeners[1])) + " Open Own";
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], second);
  EXPECT_EQ(Network().copyRow, -1);

  platform::ScriptDialog("IMUROINTI_LAHDE", [&](platform::Hwnd dialog) {
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(dialog, 1220), 1));
    ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, platform::IDOK)));
  });
  platform::ScriptMessageBox("", "Imurointi verkosta", platform::IDOK);
  ASSERT_EQ(StartNetCopy(main_), 0);
  platform::PumpMessages();
  EXPECT_EQ(Network().copyRow, 1);
  // The copy is asked of the second only.
  const SocketHandle copy = AcceptCopy(listeners[1]);
  std::string request;
  ASSERT_EQ(ReceiveMsgBlock(copy, &request, {}, nullptr, 5000), 0);
  EXPECT_EQ(request, kNetCopyRequestWithRecords);
  EXPECT_EQ(platform::WaitSocket(listeners[0], nullptr, 50), platform::WaitResult::TimedOut);
  platform::CloseSocket(copy);
  EXPECT_TRUE(PumpUntil([&] { return !CopyDialogOpen() && platform::PendingScriptSteps() == 0; }));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  for (int row = 0; row < 2; ++row) {
    platform::CloseSocket(servers[row]);
    platform::CloseSocket(listeners[row]);
    CloseSendPeer(row);
  }
}

// A workstation on its rescue or interim save (a file of its working folder) gives its
// competition's own file name with the copy: the requester offers that name.
TEST_F(NetCopyTest, TheCopyIsNamedByTheCompetitionsOwnFile) {
  testing::PopulateCompetition(5);
  platform::SetWindowText(main_, WorkFilePath("valitalletus.tmp"));
  Network().outboxCompetition = "/kisat/piiri/Piirinmestaruus.dat";
  ASSERT_EQ(StartReceiving(main_), 0);
  std::string header;
  std::atomic<bool> headerRead{false};
  std::thread requester([&] {
    int error = 0;
    const SocketHandle s = platform::ConnectTcp(LoopbackAddress(), Network().listener.port, 5000, &error,
                                                LoopbackAddress(2));
    ASSERT_NE(s, platform::kNoSocket);
    testing::SendRaw(s, Block("ANNA KISA"));
    ASSERT_EQ(ReceiveMsgBlock(s, &header, {}, nullptr, 5000), 0);
    headerRead = true;
    platform::CloseSocket(s);
  });
  ASSERT_TRUE(PumpUntil([&] { return headerRead || Network().receivePeers[0].running; }));
  ASSERT_TRUE(PumpUntil([&] { return !Network().receivePeers[0].running; }));
  requester.join();
  EXPECT_EQ(header, Header(5, 5, "/kisat/piiri/Piirinmestaruus.dat"));
  EXPECT_FALSE(CopyDialogOpen());
}

// A copy taken after this workstation decided two changes made at once carries what
// stands: the old change it passed over, arriving at the copy later, is passed over there
// too, and both end alike.
TEST_F(NetCopyTest, ACopyPassesOverTheOldChangeItsSourcePassedOver) {
  ResetJournal();
  ASSERT_GE(AddCompetitor(1, 5, "Virtanen Matti", false), 0);
  TakeAllAsKnown();
  const auto stamped = [](int time, uint32_t clock, uint32_t run) {
    char text[40];
    snprintf(text, sizeof text, "LH21   0005 %2d.%02d.%02d,%02d", time / 360000, time / 6000 % 60, time / 100 % 60,
             time % 100);
    ChangeStamp stamp{clock, run, false};
    stamp.ofKnown = true;
    return std::string(text) + StampMark(stamp);
  };
  const std::string later = stamped(3700500, 0x7FFF0200, 0xB0B0B0B0);
  const std::string earlier = stamped(3600500, 0x7FFF0100, 0xC0C0C0C0);
  for (std::string body : {later, earlier}) ApplyReceivedInOrder(body);
  ASSERT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 5)).finishTime, 3700500);
  ASSERT_EQ(StartReceiving(main_), 0);
  auto b = Start(2);
  const uint16_t port = Listen(*b);
  ASSERT_EQ(b->Command("peer 0 1 " + std::to_string(Network().listener.port) + " 0"), "ok");
  ASSERT_EQ(b->Command("connect"), "bound 1");
  const std::string here = DescribeCompetition();
  ASSERT_EQ(b->CommandUntil("copy", [](const std::string& r) { return r == "ok"; }), "ok");
  ASSERT_EQ(b->CommandUntil("copying", [](const std::string& r) {
    platform::PumpMessages();
    return r == "copying 0";
  }), "copying 0");
  ASSERT_EQ(b->Command("describe"), here);

  // The old change reaches B from the workstation that made it.
  int error = 0;
  const SocketHandle s = platform::ConnectTcp(LoopbackAddress(2), port, 5000, &error, LoopbackAddress(3));
  ASSERT_NE(s, platform::kNoSocket);
  const std::string wire = WithRunMark(earlier + OriginMark({0xC0C0C0C0, 1}) + SenderMark({0xC0C0C0C0, 0}), 0xC0C0C0C0);
  testing::SendRaw(s, FormatBlockHeader(static_cast<int>(wire.size()), 1, true) + wire);
  EXPECT_EQ(testing::ReceiveRaw(s, 12).size(), 12u) << "answered once applied";
  platform::CloseSocket(s);
  EXPECT_EQ(b->Command("describe"), here);
  ResetJournal();
}

// A workstation started without its competition file has none to give: the requester is
// told and keeps its own.
TEST_F(NetCopyTest, AWorkstationWithoutItsCompetitionFileGivesNoCopy) {
  testing::PopulateCompetition(10);
  ASSERT_EQ(StartReceiving(main_), 0);
  HoldReceivedBlocks();
  auto b = Start(2);
  ASSERT_EQ(b->Command("add 1 7 Oma Kilpailija"), "index 0");
  const std::string own = b->Command("describe");
  ASSERT_EQ(b->Command("peer 0 1 " + std::to_string(Network().listener.port) + " 0"), "ok");
  ASSERT_EQ(b->Command("connect"), "bound 1");
  ASSERT_EQ(b->CommandUntil("copy", [](const std::string& r) { return r == "ok"; }), "ok");
  const std::string told = b->CommandUntil("boxes", [](const std::string& r) {
    platform::PumpMessages();
    return r.find(kNetCopyNoCompetitionText) != std::string::npos;
  });
  EXPECT_NE(told.find(kNetCopyNoCompetitionText), std::string::npos) << told;
  // The box's second line comes as a line of its own first.
  EXPECT_EQ(b->CommandUntil("describe", [&](const std::string& r) { return r == own; }), own);
  ResetJournal();
}

TEST_F(NetCopyTest, NoConnectedPeerIsToldAndNothingStarts) {
  platform::ScriptMessageBox("Ei yht\xe4\xe4n yhteytt\xe4 auki", "", platform::IDOK);
  EXPECT_EQ(StartNetCopy(main_), -1);
  EXPECT_EQ(Network().copyRow, -1);
}

// A server that breaks off: whatever came, A's competition stays as it was and the
// operator is told.
struct BrokenServer {
  const char* what;
  std::vector<std::string> blocks;  // raw bytes after the request
  bool close;                       // then the connection closes
};

TEST_F(NetCopyTest, ACopyThatBreaksOffLeavesTheCompetitionAsItWas) {
  const std::string classRecord = "<Classinfo><class>H21</class></Classinfo>";
  const std::string competitor = "<Competitor><Bib>7</Bib><classID>H21</classID><name>Puolikas</name></Competitor>";
  const BrokenServer cases[] = {
      {"closed after two records", {Block(Header(2, 1, "Kisa")), Block(classRecord), Block(competitor)}, true},
      {"closed inside a block", {Block(Header(2, 1, "Kisa")), Block(classRecord), Block(competitor).substr(0, 30)}, true},
      {"garbage header", {Block(Header(2, 1, "Kisa")), Block(classRecord), "12x4 00001<Competitor>"}, false},
      {"not a record and not the end", {Block(Header(2, 1, "Kisa")), Block(classRecord), Block("Virhe")}, false},
      {"no competition header", {Block("Ei kisaa")}, false},
      {"more competitors than room", {Block(Header(2, 5000, "Iso kisa"))}, false},
  };
  ASSERT_GE(AddCompetitor(1, 5, "Oma Kilpailija", false), 0);
  const std::string before = DescribeCompetition();
  for (const BrokenServer& c : cases) {
    SCOPED_TRACE(c.what);
    int error = 0;
    const SocketHandle listener = platform::ListenTcp(0, &error);
    ASSERT_NE(listener, platform::kNoSocket);
    ConnectTo(1, platform::LocalPort(listener));
    ASSERT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
    const SocketHandle server = platform::AcceptTcp(listener, nullptr, &error);
    ASSERT_NE(server, platform::kNoSocket);

    platform::ScriptMessageBox("", "Imurointi verkosta", platform::IDOK);
    ASSERT_EQ(StartNetCopy(main_), 0);
    platform::PumpMessages();
    const SocketHandle copy = AcceptCopy(listener);
    std::string request;
    ASSERT_EQ(ReceiveMsgBlock(copy, &request, {}, nullptr, 5000), 0);
    EXPECT_EQ(request, kNetCopyRequestWithRecords);
    for (const std::string& bytes : c.blocks) testing::SendRaw(copy, bytes);
    if (c.close) platform::CloseSocket(copy);
    EXPECT_TRUE(PumpUntil([&] { return !CopyDialogOpen() && platform::PendingScriptSteps() == 0; }));
    EXPECT_TRUE(platform::UnusedScripts().empty());
    EXPECT_EQ(DescribeCompetition(), before);
    EXPECT_FALSE(SaveAsAsked());
    if (!c.close) platform::CloseSocket(copy);
    platform::CloseSocket(server);
    platform::CloseSocket(listener);
    CloseSendPeer(0);
  }
}

// Records that arrive whole but store nothing (a competitor without its bib): the operator
// is told on the screen, and no file name is offered, least of all the other's path.
TEST_F(NetCopyTest, ACopyWhoseRecordsStoreNothingIsToldAndNothingIsOffered) {
  int error = 0;
  const SocketHandle listener = platform::ListenTcp(0, &error);
  ASSERT_NE(listener, platform::kNoSocket);
  ConnectTo(1, platform::LocalPort(listener));
  ASSERT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
  const SocketHandle server = platform::AcceptTcp(listener, nullptr, &error);
  ASSERT_NE(server, platform::kNoSocket);

  platform::ScriptMessageBox("", "Imurointi verkosta", platform::IDOK);
  ASSERT_EQ(StartNetCopy(main_), 0);
  platform::PumpMessages();
  const SocketHandle copy = AcceptCopy(listener);
  std::string request;
  ASSERT_EQ(ReceiveMsgBlock(copy, &request, {}, nullptr, 5000), 0);
  const std::string nul(1, '\0');
  for (const std::string& body :
       {Header(1, 2, "/toinen/kone/kisa.dat"), "<Classinfo><seq>0</seq><class>Kisa</class></Classinfo>" + nul,
        "<Classinfo><seq>1</seq><class>H21</class></Classinfo>" + nul,
        "<Competitor><classID>H21</classID><name>Ilman numeroa</name></Competitor>" + nul,
        "<Competitor><classID>H21</classID><name>Toinen</name></Competitor>" + nul, std::string(kNetCopyEndText)}) {
    testing::SendRaw(copy, Block(body));
  }
  EXPECT_TRUE(PumpUntil([&] { return !CopyDialogOpen() && platform::PendingScriptSteps() == 0; }));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  ASSERT_FALSE(platform::ShownMessageBoxes().empty());
  EXPECT_NE(platform::ShownMessageBoxes().back().text.find("saatiin 1/1 sarjaa ja 0/2 kilpailijaa, 2 tietuetta"),
            std::string::npos)
      << platform::ShownMessageBoxes().back().text;
  platform::PumpMessages();
  EXPECT_FALSE(SaveAsAsked());
  EXPECT_EQ(platform::GetWindowText(main_).find("toinen"), std::string::npos);
  platform::CloseSocket(copy);
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
  CloseSendPeer(0);
}

TEST_F(NetCopyTest, ARequesterThatGoesAwayEndsTheServingDialog) {
  testing::PopulateCompetition(40);
  ASSERT_EQ(StartReceiving(main_), 0);
  std::string header;  // the requester's until it is joined
  std::atomic<bool> headerRead{false};
  // The requester reads the header and one class, then leaves.
  std::thread requester([&] {
    int error = 0;
    const SocketHandle s = platform::ConnectTcp(LoopbackAddress(), Network().listener.port, 5000, &error,
                                                LoopbackAddress(2));
    ASSERT_NE(s, platform::kNoSocket);
    testing::SendRaw(s, Block("ANNA KISA"));
    ASSERT_EQ(ReceiveMsgBlock(s, &header, {}, nullptr, 5000), 0);
    headerRead = true;
    std::string first;
    ASSERT_EQ(ReceiveMsgBlock(s, &first, {}, nullptr, 5000), 0);
    platform::CloseSocket(s);
  });
  ASSERT_TRUE(PumpUntil([&] { return headerRead || Network().receivePeers[0].running; }));
  ASSERT_TRUE(PumpUntil([&] { return !Network().receivePeers[0].running; }));
  requester.join();
  EXPECT_EQ(header.substr(0, 12), "KI  5;   40;");
  EXPECT_EQ(header.substr(header.size() - 2), std::string(2, '\0'));
  EXPECT_FALSE(CopyDialogOpen());
}

}  // namespace
}  // namespace tikora
