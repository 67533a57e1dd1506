// Nothing acknowledged is lost: a receiving workstation keeps each block on the disk
// before it answers and has it again after a kill; a sender keeps what a dropped peer
// has not acknowledged, shows the drop at once, reaches the peer again by itself and
// sends what it missed, in order; a peer away too long is told to take the whole copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/log.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/change_distribution.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using testing::LoopbackAddress;
using testing::PumpUntil;

std::string Record(int bib, int time) {
  char text[64];
  snprintf(text, sizeof text, "LH21   %04d %2d.%02d.%02d,%02d", bib, time / 360000, time / 6000 % 60, time / 100 % 60,
           time % 100);
  return text;
}

// Blocks as they come on an accepted connection, each acknowledged.
std::vector<std::string> ReadBlocks(platform::SocketHandle s, size_t count) {
  std::vector<std::string> out;
  while (out.size() < count) {
    std::string head = testing::ReceiveRaw(s, 10);
    if (head.size() != 10) break;
    BlockHeader h;
    if (!ParseBlockHeader(head.data(), &h)) break;
    std::string body = testing::ReceiveRaw(s, static_cast<size_t>(h.length));
    if (h.ackWanted) testing::SendRaw(s, FormatBlockAck(h));
    if (IsCatchUpRequest(body)) continue;  // answered as an older peer answers it
    EXPECT_NE(TakeRunMark(&body), 0u) << "every block carries the sender's run";
    BlockOrigin origin;
    BlockSender sender;
    TakeBlockMarks(&body, &origin, &sender);
    out.push_back(body);
  }
  return out;
}

class DurabilityTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    EventApply().Reset();
    ResetJournal();
    main_ = testing::SetUpWorkstation(200, 1);
    for (int k = 1; k <= 2; ++k) ClassAt(k).seq = static_cast<uint8_t>(k);
    for (int bib = 1; bib <= 20; ++bib) AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false);
    competition_ = WorkFilePath("kisa.dat");
    ASSERT_GE(SaveCompetitionFile(competition_), 0);
    platform::SetWindowText(main_, competition_);
    shown_.clear();
    Network().showPeerState = [this](const std::string& text, bool down) { shown_.push_back({text, down}); };
  }
  void TearDown() override {
    Network().Reset();
    platform::CloseSocket(listener_);
    ResetJournal();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // The bodies of the blocks in peer 0's outbox file, in order; each must carry the
  // sender's run mark.
  std::vector<std::string> BlocksInOutboxFile() {
    std::string file;
    EXPECT_TRUE(platform::ReadWholeFile(OutboxPath(0, competition_), &file));
    BlockStream stream;
    stream.Append(file.data(), file.size());
    BlockHeader header;
    std::string body;
    std::vector<std::string> blocks;
    while (stream.Take(&header, &body) == BlockStream::Next::Block) {
      EXPECT_NE(TakeRunMark(&body), 0u);
      BlockOrigin origin;
      BlockSender sender;
      TakeBlockMarks(&body, &origin, &sender);
      blocks.push_back(body);
    }
    return blocks;
  }

  // Send peer 0 known but away (its link dropped): what is sent to it waits in its
  // outbox and its file.
  SendPeer& AwayPeer() {
    NetworkState& net = Network();
    SendPeer& peer = net.sendPeers[0];
    peer.address = LoopbackAddress(1);
    peer.port = 9;
    peer.blocksSent = 0;
    peer.dropped = true;
    net.sendBound = 1;
    return peer;
  }

  // Changes go with answers to peer 0, which is away; bib 3 of the first class is given
  // a start after everything was taken as known. Its index, -1 when not found.
  int StartMovedForAnAwayPeer() {
    Network().settings.ackForward = true;
    AwayPeer();
    EventOutputMask() |= kNetworkOutputBit;
    SetFoundChangeSink(SendFoundChanges);
    TakeAllAsKnown();
    const int index = FindCompetitorByClassBib(1, 3);
    if (index >= 0) SetStartTime(index, 3606000, false, false);
    return index;
  }

  // Send peer 0 connected to a listener of this test, which plays the other
  // workstation; the accepted end.
  platform::SocketHandle ConnectPeer() {
    int error = 0;
    listener_ = platform::ListenTcp(0, &error);
    EXPECT_NE(listener_, platform::kNoSocket);
    NetworkState& net = Network();
    SendPeer& peer = net.sendPeers[0];
    peer.address = LoopbackAddress(1);
    peer.port = platform::LocalPort(listener_);
    peer.blocksSent = 0;
    EXPECT_EQ(MakeConnection(0), 0);
    net.sendBound = 1;
    EventOutputMask() |= kNetworkOutputBit;
    return AcceptPeer();
  }
  platform::SocketHandle AcceptPeer() {
    EXPECT_EQ(platform::WaitSocket(listener_, nullptr, 5000), platform::WaitResult::Ready);
    int error = 0;
    return platform::AcceptTcp(listener_, nullptr, &error);
  }

  std::string Log() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }

  testing::TempDir temp_;
  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::Hwnd main_ = 0;
  std::string competition_;
  std::vector<std::pair<std::string, bool>> shown_;
};

TEST_F(DurabilityTest, AReceiverKilledAfterAcknowledgingComesBackWithEveryBlockItAcknowledged) {
  Services().Reset();
  InstallNetworkFileHooks();
  Services().competitionOpened(competition_);
  // Received from a peer: the first two applied and the competition saved, then three
  // more acknowledged of which one was applied before the kill.
  std::vector<std::string> posted;
  int sequence = 0;
  auto receive = [&](const std::string& body) {
    JournalReceivedBlock(body, LoopbackAddress(2), ++sequence, 1, [&] { posted.push_back(body); });
  };
  auto apply = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      std::string body = posted.front();
      posted.erase(posted.begin());
      ApplyReceivedBlock(body);
      JournalBlockApplied();
    }
  };
  receive(Record(1, 3700001));
  receive(Record(2, 3700002));
  apply(2);
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  receive(Record(3, 3700003));
  receive(Record(4, 3700004));
  receive(Record(5, 3700005));
  apply(1);
  const int32_t expected[] = {3700001, 3700002, 3700003, 3700004, 3700005};

  // Killed: the data in memory is gone; the program opens its file again.
  ResetJournal();
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 3)).finishTime, 0) << "not in the saved file";
  Services().competitionOpened(competition_);
  for (int bib = 1; bib <= 5; ++bib)
    EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(1, bib)).finishTime, expected[bib - 1]) << bib;
  EXPECT_NE(Log().find("palautettu tapahtumia: 3"), std::string::npos);

  // Saved again: the journal holds nothing to apply, and a second open applies nothing twice.
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  int again = 0;
  JournalCompetitionOpened(competition_, [&](std::string&) { ++again; });
  EXPECT_EQ(again, 0);
}

TEST_F(DurabilityTest, ADroppedPeerIsShownKeptOnDiskReachedAgainAndGetsWhatItMissedInOrder) {
  NetworkState& net = Network();
  net.reconnectFirstMs = 10;
  net.reconnectMaxMs = 40;
  SendPeer& peer = net.sendPeers[0];
  platform::SocketHandle first = ConnectPeer();
  std::thread reader([&] { EXPECT_EQ(ReadBlocks(first, 1), std::vector<std::string>{Record(1, 3700001)}); });
  Kirjoita_Verkkoon_Heti(static_cast<int>(Record(1, 3700001).size()), Record(1, 3700001).c_str());
  reader.join();

  // The peer goes: shown at once, named with the reason, in the log too.
  platform::CloseSocket(first);
  ASSERT_TRUE(PumpUntil([&] { return peer.dropped; }));
  ASSERT_FALSE(shown_.empty());
  EXPECT_TRUE(shown_.back().second);
  EXPECT_NE(shown_.back().first.find("127.0.0.1"), std::string::npos) << shown_.back().first;
  EXPECT_NE(Log().find("Verkkoyhteys poikki"), std::string::npos);

  // Meanwhile three changes: kept, in order, in the file beside the competition.
  std::vector<std::string> missed;
  for (int bib = 2; bib <= 4; ++bib) {
    missed.push_back(Record(bib, 3700000 + bib));
    Kirjoita_Verkkoon_Heti(static_cast<int>(missed.back().size()), missed.back().c_str());
  }
  EXPECT_EQ(PendingBlocks(0), missed);
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(OutboxPath(0, competition_), &file));
  EXPECT_NE(file.find(missed.back()), std::string::npos);

  // Back by itself: it gets them in order, and the drop is shown to be over.
  platform::SocketHandle second = AcceptPeer();
  std::vector<std::string> got;
  std::thread again([&] { got = ReadBlocks(second, missed.size()); });
  EXPECT_TRUE(PumpUntil([&] { return !peer.dropped && PendingBlockCount(0) == 0; }));
  again.join();
  EXPECT_EQ(got, missed);
  EXPECT_FALSE(shown_.back().second);
  ASSERT_TRUE(platform::ReadWholeFile(OutboxPath(0, competition_), &file));
  EXPECT_TRUE(file.empty()) << "acknowledged blocks leave the file";
  platform::CloseSocket(second);
}

TEST_F(DurabilityTest, APeerAwayLongerThanTheOutboxReachesIsToldAndOfferedTheWholeCopy) {
  NetworkState& net = Network();
  net.outboxLimit = 2;
  AwayPeer();
  for (int bib = 1; bib <= 4; ++bib) SendToPeer(0, Record(bib, 3700000 + bib), true);
  EXPECT_EQ(PendingBlockCount(0), 2u);
  EXPECT_TRUE(OutboxOverflowed(0));

  // At the peer: the notice asks, with No as the default, whether to take the copy.
  std::vector<OperatorMessage> asked;
  EventApply().offerNetCopy = [&](const OperatorMessage& m) {
    asked.push_back(m);
    return false;
  };
  ApplyEventRecord("!" + std::string(kMissedBlocksText) + ": yhteys oli poikki liian kauan.");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Imurointi verkosta");
}

// With the answer asked, the window thread never waits for it: 500 changes for a peer
// that takes them but does not answer are all handled at once and kept, on disk too;
// once the peer answers it gets every one, in order, and they leave the outbox.
TEST_F(DurabilityTest, ChangesForAPeerThatDoesNotAnswerAreQueuedWithoutWaitingForIt) {
  NetworkState& net = Network();
  net.settings.ackForward = true;
  net.bounds.ackMs = 120000;  // the peer's silence here is not a failure
  SendPeer& peer = net.sendPeers[0];
  platform::SocketHandle b = ConnectPeer();

  std::vector<std::string> changes;
  for (int i = 0; i < 500; ++i) {
    changes.push_back(Record(1 + i % 20, 3700000 + i));
    ASSERT_EQ(QueueNetMessage(static_cast<int>(changes.back().size()), changes.back().c_str()), 0);
  }
  platform::PumpMessages();
  EXPECT_EQ(platform::PendingMessages(), 0u);
  EXPECT_EQ(PendingBlocks(0), changes) << "every change handled and kept, none answered";
  EXPECT_FALSE(peer.dropped);
  EXPECT_EQ(BlocksInOutboxFile(), changes);
  std::string file;

  std::vector<std::string> got;
  std::thread answering([&] { got = ReadBlocks(b, changes.size()); });
  EXPECT_TRUE(PumpUntil([&] { return PendingBlockCount(0) == 0; }));
  answering.join();
  EXPECT_EQ(got, changes);
  EXPECT_EQ(peer.blocksSent, 500);
  ASSERT_TRUE(platform::ReadWholeFile(OutboxPath(0, competition_), &file));
  EXPECT_TRUE(file.empty());
  platform::CloseSocket(b);
}

// What the sweep finds after a command is in the outbox, on the disk too, when the sweep
// returns: a workstation killed right after the command was answered (after a save, whose
// check of the classes may give a competitor its class's first start) sends it all at its
// next start, which takes the competition it opens as known to the peers. Here a start
// that is not the competitor's own goes with the flags after it, which clear the mark the
// peer would otherwise set.
TEST_F(DurabilityTest, ChangesFoundAfterACommandAreKeptBeforeTheWindowRunsAgain) {
  const int index = StartMovedForAnAwayPeer();
  ASSERT_GE(index, 0);
  ASSERT_EQ(CompetitorAt(index).flags & kFlagOwnStartTime, 0u);
  FindChanges();

  const std::vector<std::string> kept = PendingBlocks(0);
  const auto at = [&kept](char kind) {
    return std::find_if(kept.begin(), kept.end(), [kind](const std::string& b) {
      return !b.empty() && b[0] == kind && b.compare(1, 11, "H21   0003 ") == 0;
    });
  };
  ASSERT_NE(at('S'), kept.end()) << ::testing::PrintToString(kept);
  ASSERT_NE(at('P'), kept.end()) << ::testing::PrintToString(kept);
  EXPECT_LT(at('S'), at('P'));
  EXPECT_EQ(BlocksInOutboxFile(), kept);
}

// A change made here is in the journal before it leaves: killed right after it, before
// any save, with the peer's answer in (nothing waits for it), the workstation has the
// change again when it opens its file. Its return from the peer is then its own, not
// applied a second time; a peer that lacks it gets it from here when they connect.
TEST_F(DurabilityTest, AChangeMadeHereOutlivesAKillBeforeAnySave) {
  Services().Reset();
  InstallNetworkFileHooks();
  Services().competitionOpened(competition_);
  const int index = StartMovedForAnAwayPeer();
  ASSERT_GE(index, 0);
  FindChanges();
  ASSERT_FALSE(PendingBlocks(0).empty());
  const uint32_t made = WorkstationRun();
  const std::vector<Holding> held = JournalHoldings();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].run, made);
  const std::vector<ReplayedBlock> lacking = JournalChangesLacking({});
  ASSERT_FALSE(lacking.empty());
  for (const ReplayedBlock& b : lacking) EXPECT_EQ(b.run, made);
  EXPECT_TRUE(JournalChangesLacking(held).empty());
  EndPeer(0, true);  // the peer answered: nothing waits for it

  ResetJournal();
  StartNewWorkstationRunForTest();
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  ASSERT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 3)).startTime, 0) << "the file was never saved";
  Services().competitionOpened(competition_);
  EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 3)).startTime, 3606000);
  // Held, and kept for the peers over a save too.
  EXPECT_EQ(JournalHoldings()[0].highest, held[0].highest);
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  ResetJournal();
  Services().competitionOpened(competition_);
  const std::vector<ReplayedBlock> kept = JournalChangesLacking({});
  for (const ReplayedBlock& b : lacking)
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&b](const ReplayedBlock& k) {
      return k.run == b.run && k.sequence == b.sequence && k.body == b.body;
    })) << b.body;
  for (const ReplayedBlock& b : lacking)
    EXPECT_EQ(JournalReceivedBlock(b.body, b.run, b.sequence, 9, [] {}, b.run, nullptr, made), JournalResult::Own);
}

// With a broadcast-graphics output bound, a finish found after a command writes the
// graphics record and still reaches the peers.
TEST_F(DurabilityTest, WithAGraphicsOutputBoundTheFinishReachesThePeersToo) {
  AwayPeer();
  std::vector<std::pair<int, std::string>> written;
  OutputPorts().write = [&](int slot, std::string_view bytes, int*) {
    written.emplace_back(slot, std::string(bytes));
    return static_cast<int>(bytes.size());
  };
  EventOutputMask() = kNetworkOutputBit | OutputSlotBit(1);
  EventOutput().graphicsPortSlot = 11;
  SetFoundChangeSink(SendFoundChanges);
  TakeAllAsKnown();
  const int index = FindCompetitorByClassBib(1, 3);
  ASSERT_GE(index, 0);
  SetStartTime(index, 3600000, false, false);
  SetFinishTime(index, 3712345, false);
  RecomputeCompetitor(index);
  FindChanges();
  OutputPorts().Reset();
  const std::vector<std::string> kept = PendingBlocks(0);
  EXPECT_NE(std::find_if(kept.begin(), kept.end(), [](const std::string& b) { return b.rfind("LH21   0003 ", 0) == 0; }),
            kept.end())
      << ::testing::PrintToString(kept);
  EXPECT_NE(std::find_if(written.begin(), written.end(), [](const auto& w) { return w.first == 1 && w.second[0] == '#'; }),
            written.end())
      << "no graphics record";
}

// A block the peer answered before the sending workstation stopped is not sent again
// when the outbox file is read at the next start; those not answered are.
TEST_F(DurabilityTest, TheOutboxFileKeepsOnlyWhatThePeerHasNotAnswered) {
  NetworkState& net = Network();
  net.settings.ackForward = true;
  net.bounds.ackMs = 120000;
  platform::SocketHandle b = ConnectPeer();
  std::vector<std::string> changes;
  for (int bib = 1; bib <= 4; ++bib) {
    changes.push_back(Record(bib, 3700000 + bib));
    SendToPeer(0, changes.back(), true);
  }
  // Two answered; the third taken by B's socket and never answered.
  std::vector<std::string> got;
  std::thread answering([&] { got = ReadBlocks(b, 2); });
  answering.join();
  ASSERT_TRUE(PumpUntil([&] { return PendingBlockCount(0) == 2; }));
  const std::string unanswered = testing::ReceiveRaw(b, 10);
  EXPECT_EQ(unanswered.substr(0, 5), "0033X");

  // The sending workstation stops; started again, it reads its outbox file.
  platform::CloseSocket(b);
  platform::CloseSocket(listener_);
  listener_ = platform::kNoSocket;
  Network().Reset();
  Network().mainWindow = main_;
  Network().sendPeers[0].address = LoopbackAddress(1);
  Network().sendPeers[0].port = 9;
  EXPECT_EQ(LoadOutboxes(), 2);
  EXPECT_EQ(PendingBlocks(0), std::vector<std::string>(changes.begin() + 2, changes.end()));
  // Sent again, the block has the number it had, so the peer can tell it applied it.
  {
    SendPeer& peer = Network().sendPeers[0];
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    EXPECT_EQ(peer.outbox.front().sequence, std::atoi(unanswered.substr(5).c_str()));
    EXPECT_EQ(peer.outbox.back().sequence, peer.outbox.front().sequence + 1);
  }
  StopReconnecting(0);
}

// Every block carries its sender's run, however long: the longest change that leaves
// room for the marks goes with them (a block sent again after a lost answer is told as
// such), and a longer one, up to the block's own limit and beyond, is refused and told,
// never kept for a peer or sent without its run.
TEST_F(DurabilityTest, EveryBlockCarriesItsRunAndAChangeWithoutRoomForItIsRefusedAndTold) {
  struct Case {
    const char* name;
    int length;
    bool sent;
  };
  const Case cases[] = {
      {"the longest with room for the marks", kMaxChangeBody, true},
      {"one more", kMaxChangeBody + 1, false},
      {"within 10 bytes of the block's limit", kMaxBlockBody - 5, false},
      {"longer than a block", kMaxBlockBody + 1, false},
  };
  AwayPeer();
  for (const Case& c : cases) {
    const std::string body = "W" + std::string(static_cast<size_t>(c.length - 1), 'x');
    const int result = Kirjoita_Verkkoon_Heti(static_cast<int>(body.size()), body.c_str());
    EXPECT_EQ(result, c.sent ? 0 : kBlockTooLong) << c.name;
    EXPECT_EQ(PendingBlockCount(0), c.sent ? 1u : 0u) << c.name;
    if (c.sent) {
      const std::vector<std::string> file = BlocksInOutboxFile();  // each read with its run
      ASSERT_EQ(file.size(), 1u) << c.name;
      EXPECT_EQ(file[0], body) << c.name;
      std::lock_guard<std::mutex> guard(Network().sendPeers[0].outboxLock);
      Network().sendPeers[0].outbox.clear();
    } else {
      EXPECT_NE(Log().find("Liian pitk"), std::string::npos) << c.name;
    }
  }
}

// A block as long as a block can be leaves no room for its sender in the journal: it is
// kept as it came and the journal stays readable after it.
TEST_F(DurabilityTest, TheLongestBlockIsJournalledWhole) {
  Services().Reset();
  InstallNetworkFileHooks();
  Services().competitionOpened(competition_);
  const std::vector<std::string> bodies = {"W" + std::string(kMaxBlockBody - 1, 'x'), Record(1, 3700001)};
  int sequence = 0;
  for (const std::string& body : bodies)
    EXPECT_EQ(JournalReceivedBlock(body, LoopbackAddress(2), ++sequence, 1, [] {}), JournalResult::Kept);
  ResetJournal();
  std::vector<std::string> again;
  JournalCompetitionOpened(competition_, [&](std::string& body) { again.push_back(body); });
  EXPECT_EQ(again, bodies);
}

// A workstation killed and started again makes its changes under a new run. Its changes
// of the earlier run that it holds (each in its journal before it left), passed back by a
// peer that sends everything on, are its own: taken and not applied, so the older state
// does not overwrite what was made since. Also after a save, and when the block came
// before the competition was open.
TEST_F(DurabilityTest, AChangeMadeHereBeforeARestartComingBackIsNotApplied) {
  Services().Reset();
  InstallNetworkFileHooks();
  Services().competitionOpened(competition_);
  const uint32_t earlier = WorkstationRun();
  const uint32_t b = LoopbackAddress(2);
  std::vector<std::string> posted;
  auto receive = [&](const std::string& body, int sequence, uint32_t origin) {
    return JournalReceivedBlock(body, b, sequence, 1, [&, body] { posted.push_back(body); }, 0xB0B0B0B0, nullptr,
                                origin);
  };
  auto killAndStart = [&] {
    ResetJournal();
    StartNewWorkstationRunForTest();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(competition_), 0);
    Services().competitionOpened(competition_);
  };
  const std::string older = Record(1, 3600100), newer = Record(1, 3600200);
  // Made here under the earlier run, as numbers 1, 3 and 4.
  for (const int number : {1, 3, 4}) JournalOwnChange(older, earlier, static_cast<uint32_t>(number));
  killAndStart();
  ASSERT_NE(WorkstationRun(), earlier);
  EXPECT_EQ(receive(older, 1, earlier), JournalResult::Own);
  // The same change made at another workstation is applied.
  EXPECT_EQ(receive(newer, 2, 0xC0C0C0C0), JournalResult::Kept);
  // Saved, killed and started twice more: both earlier runs are still known.
  const uint32_t second = WorkstationRun();
  JournalOwnChange(older, second, 3);
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  killAndStart();
  killAndStart();
  JournalOwnChange(older, WorkstationRun(), 3);
  for (const uint32_t run : {earlier, second, WorkstationRun()})
    EXPECT_EQ(receive(older, 3, run), JournalResult::Own) << std::hex << run;
  // Come before the competition was open: answered when it opens, not applied.
  ResetJournal();
  StartNewWorkstationRunForTest();
  ClearCompetition();
  HoldReceivedBlocks();
  BlockDone done;
  EXPECT_EQ(JournalReceivedBlock(older, b, 4, 2, [&] { posted.push_back(older); }, 0xB0B0B0B0, &done, earlier),
            JournalResult::Waiting);
  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  Services().competitionOpened(competition_);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->Raised());
  EXPECT_EQ(posted, std::vector<std::string>{newer});
}

// A sender whose answer was lost sends the block again with its number, on its next
// connection. The receiver applies it once, also when it was killed and started again
// in between, before or after a save. Three moves that swap two bibs through a free one,
// applied a second time, would swap them back.
TEST_F(DurabilityTest, ABlockSentAgainAfterItsAnswerWasLostIsAppliedOnce) {
  Services().Reset();
  InstallNetworkFileHooks();
  Services().competitionOpened(competition_);
  // The record of a move as the sender announces it, with the record put on its new bib.
  auto move = [](int index, int from, int to) {
    Competitor& c = CompetitorAt(index);
    const int16_t bib = c.bib;
    c.bib = static_cast<int16_t>(to);
    const std::string record = BuildEventRecord('X', index, from, 1.0f);
    c.bib = bib;
    return record;
  };
  const int five = FindCompetitorByClassBib(1, 5), six = FindCompetitorByClassBib(1, 6);
  const std::vector<std::string> ring = {move(five, 5, 99), move(six, 6, 5), move(five, 99, 6)};
  ASSERT_FALSE(ring[0].empty());
  const uint32_t a = LoopbackAddress(2);
  const uint32_t run = 0x1234abcd;  // the sender's run, the same while its outbox keeps blocks
  std::vector<std::string> posted;
  auto receiveInRun = [&](uint32_t r, const std::string& body, uint32_t from, int sequence, uint32_t connection) {
    return JournalReceivedBlock(body, from, sequence, connection, [&] { posted.push_back(body); }, r);
  };
  auto receive = [&](const std::string& body, uint32_t from, int sequence, uint32_t connection) {
    return receiveInRun(run, body, from, sequence, connection);
  };
  auto apply = [&] {
    for (std::string& body : posted) {
      ApplyReceivedBlock(body);
      JournalBlockApplied();
    }
    posted.clear();
  };
  auto swapped = [] {
    return std::string(CompetitorAt(FindCompetitorByClassBib(1, 5)).name.data(), 10) == "Hiihtaja 6" &&
           std::string(CompetitorAt(FindCompetitorByClassBib(1, 6)).name.data(), 10) == "Hiihtaja 5" &&
           FindCompetitorByClassBib(1, 99) < 0;
  };
  auto killAndStart = [&] {
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(competition_), 0);
    Services().competitionOpened(competition_);
  };
  for (int k = 0; k < 3; ++k) EXPECT_EQ(receive(ring[k], a, 41 + k, 1), JournalResult::Kept);
  apply();
  ASSERT_TRUE(swapped());

  // Sent again on the next connection: answered, not applied.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(receive(ring[k], a, 41 + k, 2), JournalResult::Repeated) << k;
  EXPECT_TRUE(posted.empty());
  // Killed after journalling, the answers lost: the restart applies the journal once, and
  // the blocks sent again are told apart.
  killAndStart();
  EXPECT_TRUE(swapped());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(receive(ring[k], a, 41 + k, 3), JournalResult::Repeated) << k;
  // The same after a save has emptied the journal.
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  killAndStart();
  EXPECT_TRUE(swapped());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(receive(ring[k], a, 41 + k, 4), JournalResult::Repeated) << k;
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(swapped());

  // Not repeats: the same number from another workstation, the same text under a new
  // number, the same number and text from the sender's next run (it started again with
  // nothing kept and numbers from 1), and blocks of a peer without runs, which may count
  // from 0 or 1 on every connection.
  EXPECT_EQ(receive(ring[0], LoopbackAddress(3), 41, 5), JournalResult::Kept);
  EXPECT_EQ(receive(ring[0], a, 44, 4), JournalResult::Kept);
  EXPECT_EQ(receiveInRun(run + 1, ring[0], a, 41, 7), JournalResult::Kept);
  for (const uint32_t connection : {4u, 6u}) {
    EXPECT_EQ(receiveInRun(0, Record(1, 3700001), a, 0, connection), JournalResult::Kept);
    EXPECT_EQ(receiveInRun(0, Record(1, 3700001), a, 1, connection), JournalResult::Kept);
  }
  EXPECT_EQ(posted.size(), 7u);
}

// What stands goes with the competition file: a file carried to another PC without its
// journal, and the interim save opened as the rescue, pass over the old change of two at
// once that the workstation passed over, when it comes there later.
TEST_F(DurabilityTest, TheStampsThatStandGoWithTheFileWhereverItGoes) {
  ASSERT_GE(JournalCompetitionOpened(competition_), 0);
  const auto stamped = [](int time, uint32_t clock, uint32_t run) {
    ChangeStamp stamp{clock, run, false};
    stamp.ofKnown = true;  // made on the competitor read from the file
    return Record(3, time) + StampMark(stamp);
  };
  const std::string later = stamped(3700300, 0x7FFF0200, 0xB0B0B0B0);
  const std::string earlier = stamped(3600300, 0x7FFF0100, 0xC0C0C0C0);
  const auto finish = [] { return CompetitorAt(FindCompetitorByClassBib(1, 3)).finishTime; };
  for (std::string body : {later, earlier}) ApplyReceivedInOrder(body);
  ASSERT_EQ(finish(), 3700300) << "the later change stands";
  std::filesystem::create_directories(WorkFilePath("muualla"));
  for (const std::string& path : {WorkFilePath("muualla/kisa.dat"), WorkFilePath("valitalletus.tmp")}) {
    SCOPED_TRACE(path);
    ASSERT_GE(SaveCompetitionFile(path), 0);
    // Carried without its journal file (beside the copy it names only its place in this
    // workstation's journal).
    std::remove(JournalPath(path).c_str());
    // Another PC, or a start after a kill: nothing of it in memory.
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(path), 0);
    JournalCompetitionOpened(path);
    std::string again = earlier;
    ApplyReceivedInOrder(again);
    EXPECT_EQ(finish(), 3700300);
  }
  // A file without them (an older program's) opens as before: nothing is known to stand.
  std::remove(StandingStampsPath(WorkFilePath("valitalletus.tmp")).c_str());
  ResetJournal();
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(WorkFilePath("valitalletus.tmp")), 0);
  std::string again = earlier;
  ApplyReceivedInOrder(again);
  EXPECT_EQ(finish(), 3600300);
}

// The stamps beside a competition file are its own save's: read back with it they stand;
// beside another competition file (one copied over it, or a new one beside an old file
// of stamps) they are refused, told in the open's box and the log, and the competition
// opens as one without stamps; an older program's file, without the check, is read as
// before.
TEST_F(DurabilityTest, TheStampsBesideAnotherCompetitionFileAreRefusedAndTold) {
  ASSERT_GE(JournalCompetitionOpened(competition_), 0);
  const auto stamped = [](int time, uint32_t clock, uint32_t run) {
    ChangeStamp stamp{clock, run, false};
    stamp.ofKnown = true;  // made on the competitor read from the file
    return Record(3, time) + StampMark(stamp);
  };
  const std::string later = stamped(3700300, 0x7FFF0200, 0xB0B0B0B0);
  const std::string earlier = stamped(3600300, 0x7FFF0100, 0xC0C0C0C0);
  const auto finish = [] { return CompetitorAt(FindCompetitorByClassBib(1, 3)).finishTime; };
  for (std::string body : {later, earlier}) ApplyReceivedInOrder(body);
  ASSERT_EQ(finish(), 3700300) << "the later change stands";
  std::filesystem::create_directories(WorkFilePath("muualla"));
  const std::string carried = WorkFilePath("muualla/kisa.dat");
  ASSERT_GE(SaveCompetitionFile(carried), 0);
  std::string stamps;
  ASSERT_TRUE(platform::ReadWholeFile(StandingStampsPath(carried), &stamps));
  const size_t check = stamps.find('\n', kStandingStampsTag.size());
  ASSERT_NE(check, std::string::npos);
  std::string competition;
  ASSERT_TRUE(platform::ReadWholeFile(competition_, &competition)) << "the competition before the finish";

  struct Case {
    const char* what;
    std::string competitionFile;  // laid as the carried competition file
    std::string stampsFile;       // laid beside it
    bool stand;                   // the stamps stand: the earlier change is passed over
  };
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(carried, &saved));
  const std::string older = stamps.substr(0, kStandingStampsTag.size()) + stamps.substr(check + 1);
  const Case cases[] = {
      {"read back with its own file", saved, stamps, true},
      {"an older program's, without the check", saved, older, true},
      {"beside an older copy of the competition", competition, stamps, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomic(carried, c.competitionFile, &error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomic(StandingStampsPath(carried), c.stampsFile, &error)) << error;
    // Carried without its journal, to a workstation with nothing of it in memory.
    std::remove(JournalPath(carried).c_str());
    ResetJournal();
    ClearCompetition();
    std::vector<OperatorMessage> told;
    std::remove(WorkFilePath("Tikora.log").c_str());
    ASSERT_GE(OpenCompetitionFile(carried, [&](const OperatorMessage& m) { told.push_back(m); }), 0);
    JournalCompetitionOpened(carried);
    std::string again = earlier;
    ApplyReceivedInOrder(again);
    if (c.stand) {
      EXPECT_TRUE(told.empty()) << told.front().text;
      EXPECT_EQ(finish(), 3700300) << "the stamps read back stand";
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find(StandingStampsPath(carried) + ": "), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find("hyl\xc3\xa4tty"), std::string::npos) << told[0].text;
    std::string log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    EXPECT_NE(log.find("Voimassa olevat leimat ovat toisen kilpailutiedoston"), std::string::npos) << log;
    EXPECT_EQ(finish(), 3600300) << "nothing stands: the change is taken as in a file without stamps";
  }
}

// A peer away long gets up to every change kept for the catch-up in one go, far more
// than the receiver remembers of one origin's blocks; its outbox then sends the newest
// of them again. Each is applied once, and one still waiting for its apply is answered
// after it (its signal), the others at once.
TEST_F(DurabilityTest, ChangesGivenByACatchUpAndThenByTheOutboxAreAppliedOnce) {
  ResetJournal();  // no file: nothing waits for the disk
  const uint32_t origin = 0x5eed0001;
  const int count = 4200;  // more than the blocks remembered of one origin
  int posted = 0;
  auto receive = [&](int number, uint32_t connection, BlockDone* done) {
    return JournalReceivedBlock(Record(number % 20 + 1, 3700000 + number), origin, number, connection,
                                [&] { ++posted; }, origin, done, origin, LoopbackAddress(2));
  };
  for (int number = 1; number <= count; ++number) {
    BlockDone first;
    ASSERT_EQ(receive(number, 1, &first), JournalResult::Kept) << number;
    if (number < count) JournalBlockApplied();
  }
  for (const int number : {1, 2, count / 2, count - 1}) {
    BlockDone done = std::make_shared<platform::StopSignal>();
    EXPECT_EQ(receive(number, 2, &done), JournalResult::Repeated) << number;
    EXPECT_FALSE(done) << "applied already: answered at once";
  }
  BlockDone waiting;
  EXPECT_EQ(receive(count, 2, &waiting), JournalResult::Repeated);
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->Raised());
  JournalBlockApplied();
  EXPECT_TRUE(waiting->Raised());
  EXPECT_EQ(posted, count);
  // Another change under a number held (its text not the one kept) is not taken for it.
  EXPECT_EQ(JournalReceivedBlock(Record(3, 1), origin, 1, 3, [&] { ++posted; }, origin, nullptr, origin),
            JournalResult::Kept);
}

}  // namespace
}  // namespace tikora
