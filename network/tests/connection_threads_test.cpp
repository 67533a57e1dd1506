#include "network/connection_threads.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/work_folder.h"
#include "network/change_distribution.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::SocketHandle;
using testing::ConnectSendPeersAndWait;
using testing::LoopbackAddress;
using testing::PumpUntil;
using testing::ReceiveRaw;
using testing::SendRaw;

std::string Block(const std::string& body, int sequence = 0, bool ack = false) {
  return FormatBlockHeader(static_cast<int>(body.size()), sequence, ack) + body;
}

class NetworkThreadsTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Network().Reset();
    EventOutput().Reset();
    platform::WindowDescription windowDescription;
    windowDescription.text = "Tikora";
    windowDescription.proc = [this](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
      if (m == MsgPeerSocketEvent) OnPeerSocketEvent(w, l);
      if (m == MsgNetNotice) OnNetNotice(w, l);
      if (m == MsgTagPacket) {
        if (auto* p = platform::PayloadValue<TagPacket>(l)) tagPackets.push_back(p->bytes);
      }
      return platform::DefWindowProc(h, m, w, l);
    };
    main = platform::CreateWindowFrom(windowDescription);
    NetworkState& net = Network();
    net.mainWindow = main;
    net.settings.port = 0;
    net.settings.tagPort = 0;
    net.applyReceivedBlock = [this](std::string& body) { applied.push_back(body); };
    net.initResult = 0;
  }

  void TearDown() override {
    Network().Reset();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  bool RowsIdle() {
    for (const ReceivePeer& r : Network().receivePeers) {
      if (r.running) return false;
    }
    return true;
  }

  SocketHandle ConnectToListener(int from = 1, uint16_t port = 0) {
    int error = 0;
    SocketHandle s = platform::ConnectTcp(LoopbackAddress(), port ? port : Network().listener.port,
                                          5000, &error, LoopbackAddress(from));
    EXPECT_NE(s, platform::kNoSocket) << error;
    return s;
  }

  // A raw workstation that A sends to: its listening socket at 127.0.0.<last>.
  struct RawPeer {
    SocketHandle listener = platform::kNoSocket;
    SocketHandle accepted = platform::kNoSocket;
    ~RawPeer() {
      platform::CloseSocket(accepted);
      platform::CloseSocket(listener);
    }
  };
  void AddSendPeer(int row, RawPeer* peer, int last, bool all) {
    int error = 0;
    peer->listener = platform::ListenTcp(0, &error);
    ASSERT_NE(peer->listener, platform::kNoSocket);
    SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
    p.address = LoopbackAddress(last);
    p.port = platform::LocalPort(peer->listener);
    p.all = all ? 1 : 0;
    p.blocksSent = 0;
  }
  void Accept(RawPeer* peer) {
    ASSERT_EQ(platform::WaitSocket(peer->listener, nullptr, 5000), platform::WaitResult::Ready);
    int error = 0;
    peer->accepted = platform::AcceptTcp(peer->listener, nullptr, &error);
    ASSERT_NE(peer->accepted, platform::kNoSocket);
  }
  // The next block's text; it carries the run of this program behind it.
  std::string NextBody(SocketHandle s) {
    std::string body;
    EXPECT_EQ(ReceiveMsgBlock(s, &body, BlockBounds{}, nullptr, 5000), 0);
    EXPECT_NE(TakeRunMark(&body), 0u) << body;
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    EXPECT_NE(origin.run, 0u) << body;
    EXPECT_EQ(sender.run, WorkstationRun()) << body;
    return body;
  }

  testing::TempDir temp_;
  platform::Hwnd main = 0;
  std::vector<std::string> applied;
  std::vector<std::vector<unsigned char>> tagPackets;
};

TEST_F(NetworkThreadsTest, ReceivedStreamsGiveWholeBlocksOnly) {
  std::string fifty;
  std::vector<std::string> fiftyBodies;
  for (int i = 0; i < 50; ++i) {
    char body[32];
    snprintf(body, sizeof body, "LSARJA %04d  0.10.%02d,00", i + 1, i);
    fiftyBodies.push_back(body);
    fifty += Block(body, i);
  }
  const std::string xml = "<" + std::string(2999, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // each a separate send
    std::vector<std::string> expected;
    bool serverCloses;                // refused stream: the receiver closes
  };
  const Case cases[] = {
      {"fifty then close", {fifty}, fiftyBodies, false},
      {"long then short, split", {Block(xml).substr(0, 7), Block(xml).substr(7, 2000),
                                  Block(xml).substr(2007) + Block("LSARJA 0012").substr(0, 3),
                                  Block("LSARJA 0012").substr(3)},
       {xml, "LSARJA 0012"}, false},
      {"cut mid-body", {Block("LSARJA 0001").substr(0, 15)}, {}, false},
      {"garbage header", {Block("LSARJA 0001") + "garbage!!!" + Block("LSARJA 0002")},
       {"LSARJA 0001"}, true},
      {"empty body", {Block("") + Block("LSARJA 0003")}, {"LSARJA 0003"}, false},
  };
  ASSERT_EQ(StartReceiving(main), 0);
  for (const Case& c : cases) {
    applied.clear();
    SocketHandle client = ConnectToListener();
    for (const std::string& w : c.writes) SendRaw(client, w);
    if (c.serverCloses) {
      EXPECT_TRUE(testing::SeesClose(client)) << c.name;
    } else {
      platform::CloseSocket(client);
    }
    ASSERT_TRUE(PumpUntil([&] { return RowsIdle() && applied.size() >= c.expected.size(); })) << c.name;
    platform::PumpMessages();
    EXPECT_EQ(applied, c.expected) << c.name;
    if (c.serverCloses) platform::CloseSocket(client);
  }
}

// The answer goes once the block has been applied (the window thread applies it). Blocks
// sent together, without waiting for answers, are answered each, in order, once applied.
TEST_F(NetworkThreadsTest, ReceiverAnswersAcknowledgedBlocksOnceApplied) {
  ASSERT_EQ(StartReceiving(main), 0);
  SocketHandle client = ConnectToListener();
  SendRaw(client, Block("LSARJA 0012 12", 4, true));
  EXPECT_EQ(platform::WaitSocket(client, nullptr, 200), platform::WaitResult::TimedOut) << "answered before applied";
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_EQ(ReceiveRaw(client, 12), "0012 00004OK");
  SendRaw(client, Block("LSARJA 0013 13", 5, true) + Block("LSARJA 0014 14", 6, true) + Block("LSARJA 0015 15", 7, true));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 4; }));
  EXPECT_EQ(ReceiveRaw(client, 36), "0012 00005OK0012 00006OK0012 00007OK");
  EXPECT_EQ(applied.back(), "LSARJA 0015 15");
  platform::CloseSocket(client);
}

// A block whose applying fails with an exception is kept aside and answered; the block
// after it gets its own answer, not the one before it, and its sender goes on.
TEST_F(NetworkThreadsTest, ABlockThatFailsToApplyLeavesTheNextOneItsOwnAnswer) {
  Network().applyReceivedBlock = [this](std::string& body) {
    if (body.rfind("LSARJA 0666", 0) == 0) throw std::runtime_error("rikki");
    applied.push_back(body);
  };
  ASSERT_EQ(StartReceiving(main), 0);
  SocketHandle client = ConnectToListener();
  platform::ScriptMessageBox("", "", platform::IDOK);  // the program's fault, told as every one is
  SendRaw(client, Block("LSARJA 0666 12", 4, true));
  ASSERT_TRUE(PumpUntil([&] { return HeldBlockCount() == 1; }));
  EXPECT_EQ(ReceiveRaw(client, 12), "0012 00004OK");
  SendRaw(client, Block("LSARJA 0013 13", 5, true));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_EQ(ReceiveRaw(client, 12), "0012 00005OK");
  platform::CloseSocket(client);
}

TEST_F(NetworkThreadsTest, ReceivedBlocksGoOnToAllPeersButNotBack) {
  // This workstation A; B at 127.0.0.2 and C at 127.0.0.3 take everything, D only A's own.
  RawPeer b, c, d;
  AddSendPeer(0, &b, 2, true);
  AddSendPeer(1, &c, 3, true);
  AddSendPeer(2, &d, 4, false);
  Network().sendBound = ConnectSendPeersAndWait(main);
  EXPECT_EQ(Network().sendBound, 3);
  EXPECT_EQ(EventOutputMask() & kNetworkOutputBit, kNetworkOutputBit);
  Accept(&b);
  Accept(&c);
  Accept(&d);
  ASSERT_EQ(StartReceiving(main), 0);

  SocketHandle fromB = ConnectToListener(2);
  SendRaw(fromB, Block("LSARJA 0001  1.00.00,00"));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_EQ(NextBody(c.accepted), "LSARJA 0001  1.00.00,00");

  // C sends it back round the ring: it has come home and goes no further.
  SocketHandle fromC = ConnectToListener(3);
  SendRaw(fromC, Block("LSARJA 0001  1.00.00,00"));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));

  ASSERT_EQ(QueueNetMessage(11, "SSARJA 0002"), 0);
  ASSERT_TRUE(PumpUntil([] { return platform::PendingMessages() == 0; }));
  // The next block each peer gets is the local change: nothing else came before it.
  EXPECT_EQ(NextBody(b.accepted), "SSARJA 0002");
  EXPECT_EQ(NextBody(c.accepted), "SSARJA 0002");
  EXPECT_EQ(NextBody(d.accepted), "SSARJA 0002");
  EXPECT_TRUE(PumpUntil([] { return Network().sendPeers[0].blocksSent == 1 && Network().sendPeers[1].blocksSent == 2; }));
  platform::CloseSocket(fromB);
  platform::CloseSocket(fromC);
}

// A block as a workstation of this build sends it: the text, where the change was made
// and who sends it (its run and listening port), and the sender's run.
std::string MarkedBlock(const std::string& body, BlockOrigin origin, BlockSender sender) {
  return Block(WithRunMark(body + OriginMark(origin) + SenderMark(sender), sender.run));
}

// A hub passes what it receives on to its All peers with the mark of the workstation
// where the change was made, never back to the one it came from, even when every
// workstation has the same address (one machine). The same change reaching it a second
// way is not applied or passed on again, nor is its own change come back round; a block
// of an older peer, which names no origin, goes on as the hub's.
TEST_F(NetworkThreadsTest, ReceivedChangesGoOnWithWhereTheyWereMadeAndAreTakenOnceWhicheverWayTheyCome) {
  RawPeer b, c;
  AddSendPeer(0, &b, 1, true);
  AddSendPeer(1, &c, 1, true);
  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&b);
  Accept(&c);
  ASSERT_EQ(StartReceiving(main), 0);
  const BlockSender atB{0xB0B0B0B0, Network().sendPeers[0].port};
  const BlockSender atC{0xC0C0C0C0, Network().sendPeers[1].port};
  const auto next = [this](SocketHandle s) {
    std::string body;
    EXPECT_EQ(ReceiveMsgBlock(s, &body, BlockBounds{}, nullptr, 5000), 0);
    EXPECT_NE(TakeRunMark(&body), 0u);
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    EXPECT_EQ(sender.run, WorkstationRun());
    char text[24];
    snprintf(text, sizeof text, " @%08X/%u", origin.run, origin.number);
    return body + text;
  };
  char own[24];

  // B's change: applied, and on to C marked as B's; not back to B.
  const std::string change = "LSARJA 0001  1.00.00,00";
  SocketHandle fromB = ConnectToListener(1);
  SendRaw(fromB, MarkedBlock(change, {atB.run, 7}, atB));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_EQ(next(c.accepted), change + " @B0B0B0B0/7");

  // The same change by the second way, from C: neither applied nor passed on.
  SocketHandle fromC = ConnectToListener(1);
  SendRaw(fromC, MarkedBlock(change, {atB.run, 7}, atC));
  // A change made here (in the journal before it left), come back round from C: not
  // applied here again.
  JournalOwnChange("LSARJA 0003  1.00.03,00", WorkstationRun(), 1);
  SendRaw(fromC, MarkedBlock("LSARJA 0003  1.00.03,00", {WorkstationRun(), 1}, atC));
  // An older peer's block (from another machine, told by its address): applied, and on
  // to B and C as this workstation's.
  SocketHandle older = ConnectToListener(4);
  SendRaw(older, Block("LSARJA 0002  1.00.02,00"));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied, (std::vector<std::string>{change, "LSARJA 0002  1.00.02,00"}));
  snprintf(own, sizeof own, "%08X", WorkstationRun());
  for (SocketHandle s : {b.accepted, c.accepted}) {
    const std::string got = next(s);
    ASSERT_GE(got.size(), 33u) << got;
    EXPECT_EQ(got.substr(0, 25), "LSARJA 0002  1.00.02,00 @") << got;
    EXPECT_EQ(got.substr(25, 8), own) << got;
  }
  platform::CloseSocket(older);

  // A change made here: the next block each peer gets; nothing else came before it.
  ASSERT_EQ(QueueNetMessage(11, "SSARJA 0004"), 0);
  ASSERT_TRUE(PumpUntil([] { return platform::PendingMessages() == 0; }));
  EXPECT_EQ(next(b.accepted).substr(0, 13), "SSARJA 0004 @");
  EXPECT_EQ(next(c.accepted).substr(0, 13), "SSARJA 0004 @");
  EXPECT_EQ(applied.size(), 2u);
  platform::CloseSocket(fromB);
  platform::CloseSocket(fromC);
}

// Two quick changes of one record go round a ring of All peers: the older one coming home
// after the newer must neither go round again nor undo the newer change here.
TEST_F(NetworkThreadsTest, AnOlderChangeComingHomeDoesNotUndoTheNewer) {
  RawPeer b;
  AddSendPeer(0, &b, 2, true);
  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&b);
  ASSERT_EQ(StartReceiving(main), 0);

  const std::string first = "LSARJA 0001  1.00.00,00";
  const std::string second = "LSARJA 0001  1.00.05,00";
  ASSERT_EQ(QueueNetMessage(static_cast<int>(first.size()), first.c_str()), 0);
  ASSERT_EQ(QueueNetMessage(static_cast<int>(second.size()), second.c_str()), 0);
  ASSERT_TRUE(PumpUntil([] { return platform::PendingMessages() == 0; }));
  EXPECT_EQ(NextBody(b.accepted), first);
  EXPECT_EQ(NextBody(b.accepted), second);

  SocketHandle fromB = ConnectToListener(2);
  SendRaw(fromB, Block(first));
  SendRaw(fromB, Block(second));
  SendRaw(fromB, Block("SSARJA 0002"));  // someone else's change: applied and passed on
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied[0], second) << "the older change is not applied again";
  EXPECT_EQ(applied[1], "SSARJA 0002");
  // B only ever got the two local changes; the echoes went no further. (B sent the third
  // block itself, so it is not sent back there either: nothing more arrives.)
  EXPECT_EQ(PendingBlockCount(0), 0u);
  EXPECT_EQ(Network().sendPeers[0].blocksSent, 2);
  platform::CloseSocket(fromB);
}

// A chain on one address: A sends to this workstation B, whose one send row, marked All,
// is C; all three on 127.0.0.1. A's change goes on to C: a workstation is known by the
// run it tells (C's when B's connection to it begins), not by its address. C's own
// change, come to B, does not go back to C.
TEST_F(NetworkThreadsTest, AChainOnOneAddressPassesChangesOnByWhoMadeThem) {
  Network().settings.ackForward = true;
  RawPeer c;
  AddSendPeer(0, &c, 1, true);
  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&c);
  // C tells who it is, and that it holds nothing yet.
  const uint32_t runC = 0xC0C0C0C0, runA = 0xA0A0A0A0;
  const std::string request = ReceiveRaw(c.accepted, kBlockHeaderSize + kCatchUpRequestSize);
  ASSERT_TRUE(IsCatchUpRequest(request.substr(kBlockHeaderSize))) << request;
  const std::string held = HoldingsBlock(runC, {});
  SendRaw(c.accepted, FormatBlockHeader(static_cast<int>(held.size()), 0, false) + held + "0012 00000OK");
  ASSERT_TRUE(PumpUntil([] { return Network().sendPeers[0].peerRun == 0xC0C0C0C0u; }));
  ASSERT_EQ(StartReceiving(main), 0);

  // A does not listen (port 0), then listens on a port of its own: either way it is not C.
  SocketHandle fromA = ConnectToListener(1);
  int number = 0;
  for (const uint16_t portA : {uint16_t{0}, uint16_t{4321}}) {
    const std::string change = "LSARJA 000" + std::to_string(++number) + "  1.00.00,00";
    SendRaw(fromA, MarkedBlock(change, {runA, static_cast<uint32_t>(number)}, {runA, portA}));
    ASSERT_TRUE(PumpUntil([&] { return applied.size() == static_cast<size_t>(number); }));
    EXPECT_EQ(NextBody(c.accepted), change) << portA;
  }
  // C's own change, come to B from C: applied, not sent back to C.
  SocketHandle fromC = ConnectToListener(1);
  SendRaw(fromC, MarkedBlock("LSARJA 0009  1.00.09,00", {runC, 1}, {runC, Network().sendPeers[0].port}));
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 3; }));
  platform::PumpMessages();
  EXPECT_EQ(PendingBlockCount(0), 0u);
  platform::CloseSocket(fromA);
  platform::CloseSocket(fromC);
}

// After the catch-up the outbox sends only what the peer may lack: neither a change the
// catch-up gave and the peer answered, nor the one it told as the highest it holds of its
// origin. A lower one of that origin still goes (the peer may have got the higher one
// another way and lack it), and so does a block that names no origin; the outbox file
// keeps just those, so a kill before they are answered loses none of them.
TEST_F(NetworkThreadsTest, AfterACatchUpTheOutboxSendsOnlyWhatThePeerMayLack) {
  ResetJournal();
  Network().settings.ackForward = true;
  RawPeer c;
  AddSendPeer(0, &c, 2, false);
  EventOutputMask() |= kNetworkOutputBit;
  // Made while the peer is away: five changes, then an older program's block.
  std::vector<std::string> made;
  for (int bib = 1; bib <= 5; ++bib) {
    made.push_back("LSARJA 000" + std::to_string(bib) + "  1.00.0" + std::to_string(bib) + ",00");
    ASSERT_EQ(QueueNetMessage(static_cast<int>(made.back().size()), made.back().c_str()), 0);
  }
  ASSERT_TRUE(PumpUntil([] { return PendingBlockCount(0) == 5; }));
  const std::string older = "LSARJA 0009  1.00.09,00";
  ASSERT_EQ(SendToPeer(0, older, true), 0);
  const std::vector<ReplayedBlock> kept = JournalChangesLacking({});
  ASSERT_EQ(kept.size(), 5u);

  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&c);
  const std::string request = ReceiveRaw(c.accepted, kBlockHeaderSize + kCatchUpRequestSize);
  ASSERT_TRUE(IsCatchUpRequest(request.substr(kBlockHeaderSize))) << request;
  const std::string held = HoldingsBlock(0xC0C0C0C0, {{kept[2].run, static_cast<uint32_t>(kept[2].sequence)}});
  SendRaw(c.accepted, FormatBlockHeader(static_cast<int>(held.size()), 0, false) + held + "0012 00000OK");
  // The next block's text; answered only when asked.
  std::string answers;
  const auto next = [&](bool answer) {
    const std::string head = ReceiveRaw(c.accepted, kBlockHeaderSize);
    BlockHeader h;
    if (head.size() != kBlockHeaderSize || !ParseBlockHeader(head.data(), &h)) return std::string("?");
    std::string body = ReceiveRaw(c.accepted, static_cast<size_t>(h.length));
    answers += FormatBlockAck(h);
    if (answer) {
      SendRaw(c.accepted, answers);
      answers.clear();
    }
    TakeRunMark(&body);
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    return body;
  };
  // The catch-up: what lies above the number the peer told.
  EXPECT_EQ(next(true), made[3]);
  EXPECT_EQ(next(true), made[4]);
  // The outbox, in order: the two below it, and the block naming no origin.
  const std::vector<std::string> rest = {next(false), next(false), next(false)};
  EXPECT_EQ(rest, (std::vector<std::string>{made[0], made[1], older}));
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(OutboxPath(0), &file));
  BlockStream stream;
  stream.Append(file.data(), file.size());
  std::vector<std::string> waiting;
  BlockHeader header;
  for (std::string body; stream.Take(&header, &body) == BlockStream::Next::Block;) {
    if (header.sequence[4] != '0') continue;  // marked answered
    TakeRunMark(&body);
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    waiting.push_back(body);
  }
  EXPECT_EQ(waiting, rest) << "the outbox file";
  SendRaw(c.accepted, answers);
  EXPECT_TRUE(PumpUntil([] { return PendingBlockCount(0) == 0; }));
  ResetJournal();
}

TEST_F(NetworkThreadsTest, StalledAcknowledgementDropsThatPeerOnly) {
  RawPeer stalls, answers;
  AddSendPeer(0, &stalls, 1, false);
  AddSendPeer(1, &answers, 1, false);
  Network().settings.ackForward = true;
  Network().bounds.ackMs = 30;
  Network().reconnectFirstMs = 600000;  // the dropped one stays away while this looks
  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&stalls);
  Accept(&answers);
  // The answers are there before the blocks go, so the short bound cannot run out on them
  // however slowly this machine runs: to the question of what each holds (answered as an
  // older peer answers it), then to the block.
  SendRaw(stalls.accepted, "0012 00000OK");
  SendRaw(answers.accepted, "0012 00000OK0012 00001OK");
  for (const SocketHandle s : {stalls.accepted, answers.accepted})
    EXPECT_TRUE(IsCatchUpRequest(ReceiveRaw(s, kBlockHeaderSize + kCatchUpRequestSize).substr(kBlockHeaderSize)));
  ASSERT_EQ(QueueNetMessage(11, "LSARJA 0012"), 0);
  platform::PumpMessages();
  const size_t marks = kStampMarkSize + kOriginMarkSize + kSenderMarkSize + kRunMarkSize;
  std::string sent = ReceiveRaw(answers.accepted, 21 + marks);
  EXPECT_EQ(sent.substr(0, 21), "0072X00001LSARJA 0012");
  sent.erase(0, 10);
  EXPECT_NE(TakeRunMark(&sent), 0u);
  EXPECT_TRUE(PumpUntil([] { return Network().sendPeers[0].dropped && Network().sendPeers[1].blocksSent == 1; }));
  EXPECT_EQ(Network().sendPeers[0].socket, platform::kNoSocket);
  EXPECT_FALSE(Network().sendPeers[1].dropped);
  EXPECT_EQ(ReceiveRaw(stalls.accepted, 10), "0072X00001");
  // Told quietly: no box stops the window.
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  // The unanswered block is kept for the dropped peer; the answered one is gone.
  EXPECT_EQ(PendingBlocks(0), std::vector<std::string>{"LSARJA 0012"});
  EXPECT_EQ(PendingBlockCount(1), 0u);
}

TEST_F(NetworkThreadsTest, PeerClosingItsEndIsNoticedAndCanReconnect) {
  RawPeer b;
  AddSendPeer(0, &b, 2, false);
  Network().settings.monitor = true;
  Network().sendBound = ConnectSendPeersAndWait(main);
  Accept(&b);
  platform::CloseSocket(b.accepted);
  b.accepted = platform::kNoSocket;
  platform::ScriptMessageBox("Osoite 127.0.0.2", "Tikora-yhteys suljettu", platform::IDOK);
  ASSERT_TRUE(PumpUntil([] { return Network().sendPeers[0].socket == platform::kNoSocket; }));
  EXPECT_EQ(Network().sendPeers[0].blocksSent, 0);
  EXPECT_EQ(ConnectSendPeersAndWait(main), 1);
  Accept(&b);
  EXPECT_NE(Network().sendPeers[0].socket, platform::kNoSocket);
}

TEST_F(NetworkThreadsTest, FullTableWaitsForARowWithoutLosingTheConnection) {
  ASSERT_EQ(StartReceiving(main), 0);
  std::vector<SocketHandle> clients;
  for (int i = 0; i < kReceivePeerCount; ++i) clients.push_back(ConnectToListener());
  ASSERT_TRUE(PumpUntil([] {
    for (const ReceivePeer& r : Network().receivePeers) {
      if (!r.running) return false;
    }
    return true;
  }));
  platform::ScriptMessageBox("Could not create new communication thread", "MAXIMUM", platform::IDOK);
  SocketHandle thirteenth = ConnectToListener();
  SendRaw(thirteenth, Block("LSARJA 0013"));
  ASSERT_TRUE(PumpUntil([] { return platform::ShownMessageBoxes().size() == 1; }));
  EXPECT_TRUE(applied.empty());
  platform::CloseSocket(clients[4]);
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 1; }));
  EXPECT_EQ(applied[0], "LSARJA 0013");
  EXPECT_TRUE(Network().receivePeers[4].running);
  for (size_t i = 0; i < clients.size(); ++i) {
    if (i != 4) platform::CloseSocket(clients[i]);
  }
  platform::CloseSocket(thirteenth);
}

TEST_F(NetworkThreadsTest, StoppingJoinsEveryThread) {
  ASSERT_EQ(StartReceiving(main), 0);
  ASSERT_EQ(StartTagReceiving(main), 0);
  uint16_t port = Network().listener.port;
  SocketHandle a = ConnectToListener();
  SocketHandle b = ConnectToListener();
  SocketHandle tag = ConnectToListener(1, Network().tagListener.port);
  ASSERT_TRUE(PumpUntil([] { return Network().receivePeers[1].started == kThreadStarted; }));
  StopNetworkThreads();
  EXPECT_FALSE(Network().listener.running);
  EXPECT_FALSE(Network().tagListener.running);
  EXPECT_TRUE(RowsIdle());
  for (const ReceivePeer& r : Network().receivePeers) EXPECT_FALSE(r.thread.joinable());
  EXPECT_TRUE(testing::SeesClose(a));
  int error = 0;
  EXPECT_EQ(platform::ConnectTcp(LoopbackAddress(), port, 2000, &error), platform::kNoSocket);
  // And it starts again.
  ASSERT_EQ(StartReceiving(main), 0);
  EXPECT_TRUE(Network().listener.running);
  for (SocketHandle s : {a, b, tag}) platform::CloseSocket(s);
}

TEST_F(NetworkThreadsTest, TakenPortIsReportedAtOnce) {
  int error = 0;
  SocketHandle taken = platform::ListenTcp(0, &error);
  Network().settings.port = platform::LocalPort(taken);
  platform::ScriptMessageBox("", "bind", platform::IDOK);
  EXPECT_EQ(StartReceiving(main), -1);
  EXPECT_FALSE(Network().listener.running);
  platform::CloseSocket(taken);
}

TEST_F(NetworkThreadsTest, TagPacketsCarryTheReaderAddress) {
  ASSERT_EQ(StartTagReceiving(main), 0);
  SocketHandle reader = ConnectToListener(5, Network().tagListener.port);
  SendRaw(reader, "\x01\x02\"tag");
  ASSERT_TRUE(PumpUntil([&] { return tagPackets.size() == 1; }));
  const std::vector<unsigned char> expected = {127, 0, 0, 5, 1, 2, '"', 't', 'a', 'g'};
  EXPECT_EQ(tagPackets[0], expected);
  EXPECT_EQ(Network().tagReaders[0].packets, 1);
  platform::CloseSocket(reader);
}

// A connect that could wait its whole bound ends as soon as its stop signal is raised:
// the program closes at once while a link or a reconnect waits for a silent machine.
TEST_F(NetworkThreadsTest, AConnectToASilentMachineEndsWhenStopped) {
  testing::Blackhole hole;
  platform::StopSignal stop;
  int error = 0;
  std::thread connecting([&] {
    EXPECT_EQ(platform::ConnectTcp(LoopbackAddress(), hole.port, platform::kNoTimeLimit, &error, 0, &stop),
              platform::kNoSocket);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // well inside the connect
  stop.Raise();
  connecting.join();
  EXPECT_EQ(error, platform::kSocketStopped);

  // A dropped peer being reached again: the shut-down does not wait out its connect.
  NetworkState& net = Network();
  net.connectWaitMs = 600000;
  net.reconnectFirstMs = 1;
  SendPeer& p = net.sendPeers[0];
  p.address = LoopbackAddress();
  p.port = hole.port;
  p.blocksSent = 0;
  PeerDropped(0, "testi");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  StopNetworkThreads();
  EXPECT_FALSE(p.reconnector.joinable());
}

}  // namespace
}  // namespace tikora
