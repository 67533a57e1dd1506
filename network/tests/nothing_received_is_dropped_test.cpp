// Nothing a peer sends is dropped: a block is applied only once the competition is open
// and answered only once it is applied and on the disk; one that does not fit the
// competition is kept aside, told and answered, so the sender's later blocks go on; a sender's blocks
// carry the run of the program they come from, so a new block is never taken for one
// sent again; the outbox follows the competition file through a save under another
// name, the rescue and the interim save; a peer the operator closes or removes is not
// tried again.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "platform/files.h"
#include "services/session_marker.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using testing::LoopbackAddress;
using testing::PumpUntil;
using testing::ReceiveRaw;
using testing::SendRaw;

std::string Record(const char* cls, int bib, int time) {
  char text[64];
  snprintf(text, sizeof text, "L%-6s%04d %2d.%02d.%02d,%02d", cls, bib, time / 360000, time / 6000 % 60,
           time / 100 % 60, time % 100);
  return text;
}

std::string Block(const std::string& body, int sequence, uint32_t run) {
  const std::string wire = WithRunMark(body, run);
  return FormatBlockHeader(static_cast<int>(wire.size()), sequence, true) + wire;
}

// The answer to a block, the window applying it meanwhile.
std::string AnswerOf(platform::SocketHandle s) {
  if (!PumpUntil([s] { return platform::WaitSocket(s, nullptr, 0) == platform::WaitResult::Ready; })) return "";
  return ReceiveRaw(s, 12);
}

std::string ReadFile(const std::string& path) {
  std::string data;
  platform::ReadWholeFile(path, &data);
  return data;
}

class NothingReceivedIsDroppedTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    main_ = testing::SetUpWorkstation(200, 1);
    for (int k = 1; k <= 2; ++k) ClassAt(k).seq = static_cast<uint8_t>(k);
    for (int bib = 1; bib <= 5; ++bib) AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false);
    competition_ = WorkFilePath("kisa.dat");
    ASSERT_GE(SaveCompetitionFile(competition_), 0);
    platform::SetWindowText(main_, competition_);
    Services().Reset();
    InstallNetworkFileHooks();
    Network().showPeerState = [](const std::string&, bool) {};
  }
  void TearDown() override {
    Network().Reset();
    EventOutput().Reset();
    Services().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  int32_t FinishOf(int bib) { return CompetitorAt(FindCompetitorByClassBib(1, bib)).finishTime; }

  platform::SocketHandle ConnectToListener() {
    int error = 0;
    const platform::SocketHandle s =
        platform::ConnectTcp(LoopbackAddress(), Network().listener.port, 5000, &error, LoopbackAddress(2));
    EXPECT_NE(s, platform::kNoSocket) << error;
    return s;
  }

  // A killed and restarted workstation: nothing of memory, the file opened again.
  void Restart() {
    StopReceiving();
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(competition_), 0);
    Services().competitionOpened(competition_);
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::string competition_;
};

// A block that names where it was made is known in the journal by that workstation's
// run. Kept aside, it is logged with the address it came from and the workstation where
// it was made, never with the run read as an address.
TEST_F(NothingReceivedIsDroppedTest, AKeptAsideBlockIsLoggedWithTheAddressItCameFrom) {
  Services().competitionOpened(competition_);
  ASSERT_EQ(StartReceiving(main_), 0);
  const uint32_t made = 0x2CFAB68C;
  const platform::SocketHandle a = ConnectToListener();
  SendRaw(a, Block(Record("LX8", 2, 3700008) + OriginMark({made, 5}) + SenderMark({made, 0}), 1, made));
  EXPECT_EQ(AnswerOf(a), "0012 00001OK");
  ASSERT_TRUE(PumpUntil([] { return HeldBlockCount() == 1; }));
  const std::string log = ReadFile(WorkFilePath("Tikora.log"));
  const size_t at = log.find("ei sovi kilpailuun");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find(platform::FormatIPv4(LoopbackAddress(2))), std::string::npos) << line;
  EXPECT_NE(line.find("2CFAB68C"), std::string::npos) << line;
  EXPECT_EQ(line.find(platform::FormatIPv4(made)), std::string::npos) << line;
  platform::CloseSocket(a);
}

// The start-up listens before it opens its competition: what comes meanwhile waits,
// unanswered (the sender keeps it), and is applied, journalled and answered once the
// competition is open.
TEST_F(NothingReceivedIsDroppedTest, ABlockBeforeTheOpenWaitsUnansweredAndIsAppliedWhenTheCompetitionOpens) {
  ClearCompetition();
  HoldReceivedBlocks();
  ASSERT_EQ(StartReceiving(main_), 0);
  const platform::SocketHandle a = ConnectToListener();
  SendRaw(a, Block(Record("H21", 3, 3700003), 7, 0x5eed));
  platform::PumpMessages();
  EXPECT_EQ(platform::WaitSocket(a, nullptr, 200), platform::WaitResult::TimedOut) << "answered before the open";
  platform::PumpMessages();
  EXPECT_EQ(ReadFile(WorkFilePath("Tikora.log")).find("Sarjaa ei"), std::string::npos) << "applied to no competition";

  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  Services().competitionOpened(competition_);
  ASSERT_TRUE(PumpUntil([&] { return FinishOf(3) == 3700003; }));
  EXPECT_EQ(ReceiveRaw(a, 12), "0012 00007OK");
  EXPECT_NE(ReadFile(JournalPath(competition_)).find(Record("H21", 3, 3700003)), std::string::npos);
  EXPECT_FALSE(ReceivedBlocksHeld());
  platform::CloseSocket(a);

  // Killed after the answer: the journal brings it back.
  Restart();
  EXPECT_EQ(FinishOf(3), 3700003);
}

// A workstation started without its competition file has an empty competition in
// place: the peers' blocks are not its, so they wait, unanswered (their senders keep
// them), until the competition file is opened; then they are applied and answered.
TEST_F(NothingReceivedIsDroppedTest, AStartWithoutTheCompetitionFileTakesNoBlock) {
  ClearCompetition();
  HoldReceivedBlocks();
  ASSERT_EQ(StartReceiving(main_), 0);
  Services().competitionOpened({});  // the start-up's competition without a file
  const platform::SocketHandle a = ConnectToListener();
  SendRaw(a, Block(Record("H21", 3, 3700003), 7, 0x5eed));
  EXPECT_EQ(platform::WaitSocket(a, nullptr, 200), platform::WaitResult::TimedOut) << "answered for the empty competition";
  platform::PumpMessages();
  EXPECT_TRUE(ReceivedBlocksHeld());
  EXPECT_EQ(ReadFile(WorkFilePath("Tikora.log")).find("Sarjaa ei"), std::string::npos) << "applied to the empty competition";

  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  Services().competitionOpened(competition_);
  ASSERT_TRUE(PumpUntil([&] { return FinishOf(3) == 3700003; }));
  EXPECT_EQ(ReceiveRaw(a, 12), "0012 00007OK");
  platform::CloseSocket(a);
}

// A sender that gave up waiting sends the block again on a new connection: it is
// applied once, and answered once the first copy has been applied.
TEST_F(NothingReceivedIsDroppedTest, ABlockSentAgainWhileTheFirstWaitsIsAppliedOnce) {
  HoldReceivedBlocks();
  ASSERT_EQ(StartReceiving(main_), 0);
  std::vector<std::string> applied;
  Network().applyReceivedBlock = [&](std::string& body) {
    applied.push_back(body);
    ApplyReceivedBlock(body);
  };
  const std::string block = Block(Record("H21", 2, 3700002), 12, 0x5eed);
  const platform::SocketHandle first = ConnectToListener();
  SendRaw(first, block);
  platform::CloseSocket(first);
  const platform::SocketHandle second = ConnectToListener();
  SendRaw(second, block);
  EXPECT_EQ(platform::WaitSocket(second, nullptr, 200), platform::WaitResult::TimedOut);
  Services().competitionOpened(competition_);
  ASSERT_TRUE(PumpUntil([&] { return FinishOf(2) == 3700002; }));
  EXPECT_EQ(ReceiveRaw(second, 12), "0012 00012OK");
  platform::PumpMessages();
  EXPECT_EQ(applied.size(), 1u);
  platform::CloseSocket(second);
}

// A block for a class this workstation lacks is kept aside, told (log, status bar) and
// answered: the sender's later blocks go on at once, not held behind it. It stays in the
// journal over a save, and is applied once the competition changes so that it fits (the
// class made here): once, even when the sender sends it again after a lost answer.
TEST_F(NothingReceivedIsDroppedTest, ABlockThatDoesNotFitIsKeptAsideToldAndTheSendersLaterBlocksGoOn) {
  Services().competitionOpened(competition_);
  SetFoundChangeSink(SendFoundChanges);
  ASSERT_EQ(StartReceiving(main_), 0);
  const platform::SocketHandle a = ConnectToListener();
  SendRaw(a, Block(Record("LX9", 1, 3700009), 3, 0x5eed));
  EXPECT_EQ(AnswerOf(a), "0012 00003OK") << "the sender's later blocks would wait behind it";
  ASSERT_TRUE(PumpUntil([] { return HeldBlockCount() == 1; }));
  const std::string log = ReadFile(WorkFilePath("Tikora.log"));
  EXPECT_NE(log.find("ei sovi kilpailuun"), std::string::npos) << log;
  EXPECT_NE(log.find("LX9"), std::string::npos) << log;

  // The same sender's next block, a sound finish, is applied and answered at once.
  SendRaw(a, Block(Record("H21", 4, 3700004), 4, 0x5eed));
  ASSERT_TRUE(PumpUntil([&] { return FinishOf(4) == 3700004; }));
  EXPECT_EQ(AnswerOf(a), "0012 00004OK");
  EXPECT_EQ(HeldBlockCount(), 1u);

  // Saved: the block that fitted is in the file, the one that did not stays journalled.
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  std::string journal = ReadFile(JournalPath(competition_));
  EXPECT_NE(journal.find(Record("LX9", 1, 3700009)), std::string::npos);
  EXPECT_EQ(journal.find(Record("H21", 4, 3700004)), std::string::npos);

  // The class and its competitor are made here; the sweep after the command finds the
  // change, and the kept block is tried again and applies.
  const int cls = CreateClass(1, "LX9", 0);
  ASSERT_GT(cls, 0);
  const int guest = AddCompetitor(cls, 1, "Vieras", false);
  FindChanges();
  ASSERT_TRUE(PumpUntil([] { return HeldBlockCount() == 0; }));
  EXPECT_EQ(CompetitorAt(guest).finishTime, 3700009);

  // Once: sent again after the time was corrected here (its answer lost), it is
  // answered, not applied.
  CompetitorAt(guest).finishTime = 3700555;
  const platform::SocketHandle d = ConnectToListener();
  SendRaw(d, Block(Record("LX9", 1, 3700009), 3, 0x5eed));
  EXPECT_EQ(ReceiveRaw(d, 12), "0012 00003OK");
  platform::CloseSocket(d);
  platform::CloseSocket(a);
  platform::PumpMessages();
  EXPECT_EQ(CompetitorAt(guest).finishTime, 3700555) << "the kept block was applied twice";

  // Saved and started again: nothing is kept, nothing applied again.
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  Services().competitionSaved(competition_);
  journal = ReadFile(JournalPath(competition_));
  EXPECT_EQ(journal.find(Record("LX9", 1, 3700009)), std::string::npos);
  Restart();
  EXPECT_EQ(HeldBlockCount(), 0u);
  EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(FindClassByCode("LX9"), 1)).finishTime, 3700555);
}

// A block kept as not fitting is applied at the next open once it fits.
TEST_F(NothingReceivedIsDroppedTest, AKeptBlockThatFitsAtTheNextOpenIsAppliedAndAnswered) {
  Services().competitionOpened(competition_);
  ASSERT_EQ(StartReceiving(main_), 0);
  const platform::SocketHandle a = ConnectToListener();
  SendRaw(a, Block(Record("LX9", 1, 3700009), 3, 0x5eed));
  EXPECT_EQ(AnswerOf(a), "0012 00003OK");
  ASSERT_TRUE(PumpUntil([] { return HeldBlockCount() == 1; }));
  // The class comes with a file read in its place (the file saved with it, opened
  // again): the journal's kept block applies at the open.
  const int cls = CreateClass(1, "LX9", 0);
  ASSERT_GT(cls, 0);
  AddCompetitor(cls, 1, "Vieras", false);
  ASSERT_GE(SaveCompetitionFile(competition_), 0);
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(competition_), 0);
  Services().competitionOpened(competition_);
  EXPECT_EQ(HeldBlockCount(), 0u);
  EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(FindClassByCode("LX9"), 1)).finishTime, 3700009);
  platform::CloseSocket(a);
}

TEST(RunMarkTest, TheRunRidesBehindTheTextWhereAStringReaderDoesNotLook) {
  struct Case {
    const char* name;
    std::string body;
    uint32_t run;
    bool marked;
  };
  const Case cases[] = {
      {"record", Record("H21", 1, 3700001), 0x89abcdef, true},
      {"sent at once, its NUL and all", Record("H21", 1, 3700001) + std::string(1, '\0'), 1, true},
      {"no run", Record("H21", 1, 3700001), 0, false},
      {"no room left in the block", "W" + std::string(kMaxBlockBody - kRunMarkSize, 'x'), 7, false},
  };
  for (const Case& c : cases) {
    std::string wire = WithRunMark(c.body, c.run);
    EXPECT_EQ(wire.size(), c.body.size() + (c.marked ? kRunMarkSize : 0)) << c.name;
    EXPECT_EQ(std::string(wire.c_str()), std::string(c.body.c_str())) << c.name << ": the text a reader sees";
    EXPECT_EQ(TakeRunMark(&wire), c.marked ? c.run : 0u) << c.name;
    EXPECT_EQ(wire, c.body) << c.name;
  }
  EXPECT_NE(NewRun(), 0u);
}

// A sender started again with blocks kept for a peer sends them with their run and
// numbers; started with nothing kept, it numbers from 1 in a new run, so the peer never
// takes its new blocks for ones it had.
TEST_F(NothingReceivedIsDroppedTest, ASenderKeepsItsRunWithItsOutboxAndStartsANewOneWithout) {
  auto configure = [&] {
    NetworkState& net = Network();
    net.mainWindow = main_;
    net.sendPeers[0].address = LoopbackAddress(3);
    net.sendPeers[0].port = 9;
  };
  auto front = [] {
    SendPeer& peer = Network().sendPeers[0];
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    return std::make_pair(peer.outbox.front().run, peer.outbox.front().sequence);
  };
  configure();
  Services().competitionOpened(competition_);
  SendToPeer(0, Record("H21", 1, 3700001), true);
  SendToPeer(0, Record("H21", 2, 3700002), true);
  const auto [run, sequence] = front();
  EXPECT_NE(run, 0u);
  EXPECT_EQ(sequence, 1);
  EXPECT_NE(ReadFile(OutboxPath(0, competition_)).find(WithRunMark(Record("H21", 2, 3700002), run)), std::string::npos);

  // Started again with the two kept.
  Network().Reset();
  configure();
  Services().competitionOpened(competition_);
  EXPECT_EQ(PendingBlocks(0), (std::vector<std::string>{Record("H21", 1, 3700001), Record("H21", 2, 3700002)}));
  EXPECT_EQ(front(), std::make_pair(run, 1));
  StopReconnecting(0);

  // Started again with nothing kept (the peer had them all): a new run from 1.
  std::filesystem::resize_file(OutboxPath(0, competition_), 0);
  Network().Reset();
  configure();
  Services().competitionOpened(competition_);
  SendToPeer(0, Record("H21", 1, 3700001), true);
  EXPECT_NE(front().first, run);
  EXPECT_EQ(front().second, 1);
}

// What waits for a peer follows the competition: saved under another name it is beside
// the new file (and read from there at the next start); the rescue and the interim save
// (working-folder files of the same competition) leave it beside the competition's own
// file, where the rescue reads it.
TEST_F(NothingReceivedIsDroppedTest, TheOutboxFollowsTheCompetitionThroughSaveAsTheRescueAndTheInterimSave) {
  auto configure = [&] {
    NetworkState& net = Network();
    net.mainWindow = main_;
    net.sendPeers[0].address = LoopbackAddress(3);
    net.sendPeers[0].port = 9;
  };
  configure();
  Services().competitionOpened(competition_);
  const std::vector<std::string> kept = {Record("H21", 1, 3700001), Record("H21", 2, 3700002)};
  for (const std::string& body : kept) SendToPeer(0, body, true);

  const std::string renamed = WorkFilePath("kisa2.dat");
  ASSERT_GE(SaveCompetitionFile(renamed), 0);
  Services().competitionSaved(renamed);
  EXPECT_FALSE(std::filesystem::exists(OutboxPath(0, competition_)));
  SendToPeer(0, Record("H21", 3, 3700003), true);
  const std::vector<std::string> all = {kept[0], kept[1], Record("H21", 3, 3700003)};
  for (const std::string& body : all)
    EXPECT_NE(ReadFile(OutboxPath(0, renamed)).find(body), std::string::npos) << body;

  // Started again on the new name: everything is there to send.
  Network().Reset();
  configure();
  Services().competitionOpened(renamed);
  EXPECT_EQ(PendingBlocks(0), all);
  StopReconnecting(0);

  // The rescue opens the working folder's file, then names the competition's own file.
  Network().Reset();
  configure();
  Services().competitionOpened(WorkFilePath("recovery.tmp"));
  EXPECT_EQ(PendingBlockCount(0), 0u);
  EXPECT_EQ(LoadOutboxes(renamed), 3);
  EXPECT_EQ(PendingBlocks(0), all);
  // The interim save opened in the middle of the session keeps it there too.
  Services().competitionOpened(WorkFilePath("valitalletus.tmp"));
  SendToPeer(0, Record("H21", 4, 3700004), true);
  EXPECT_NE(ReadFile(OutboxPath(0, renamed)).find(Record("H21", 4, 3700004)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(WorkFilePath("Tikora.L01")));
  StopReconnecting(0);
}

// The interim save reopened as the first open after a start ("H\xe4t\xe4, avaa viimeinen
// v\xe4litalletus") is the competition it was made from: the blocks kept beside that file
// are read and new ones go there. Saved back under its own name, nothing kept is
// overwritten; nor when the outbox beside the name saved to had not been read.
TEST_F(NothingReceivedIsDroppedTest, TheInterimSaveOpenedFirstAfterAStartKeepsTheOutboxesBesideItsCompetition) {
  auto configure = [&] {
    NetworkState& net = Network();
    net.mainWindow = main_;
    net.sendPeers[0].address = LoopbackAddress(3);
    net.sendPeers[0].port = 9;
    net.reconnectFirstMs = 600000;
  };
  configure();
  Services().competitionOpened(competition_);
  std::vector<std::string> all = {Record("H21", 1, 3700001), Record("H21", 2, 3700002)};
  for (const std::string& body : all) SendToPeer(0, body, true);
  MarkInterimSaveUnsaved(competition_);

  // Killed, started again, and the interim save opened first.
  Network().Reset();
  configure();
  const std::string interim = WorkFilePath("valitalletus.tmp");
  platform::SetWindowText(main_, interim);
  Services().competitionOpened(interim);
  EXPECT_EQ(PendingBlocks(0), all);
  all.push_back(Record("H21", 3, 3700003));
  SendToPeer(0, all.back(), true);
  EXPECT_FALSE(std::filesystem::exists(WorkFilePath("Tikora.L01")));
  Services().competitionSaved(competition_);
  EXPECT_EQ(PendingBlocks(0), all);
  for (const std::string& body : all)
    EXPECT_NE(ReadFile(OutboxPath(0, competition_)).find(body), std::string::npos) << body;

  // A start on a rescue whose own file is not known: the blocks made go to the working
  // folder; saved as the competition, they go after those kept beside it.
  Network().Reset();
  configure();
  const std::string rescue = WorkFilePath("recovery.tmp");
  platform::SetWindowText(main_, rescue);
  Services().competitionOpened(rescue);
  SendToPeer(0, Record("H21", 4, 3700004), true);
  EXPECT_TRUE(std::filesystem::exists(WorkFilePath("Tikora.L01")));
  Services().competitionSaved(competition_);
  all.push_back(Record("H21", 4, 3700004));
  EXPECT_EQ(PendingBlocks(0), all);
  Network().Reset();
  configure();
  Services().competitionOpened(competition_);
  EXPECT_EQ(PendingBlocks(0), all) << "not on the disk";
  StopReconnecting(0);
}

// Closing a dropped peer ends its reconnecting: it is no longer reached behind the
// operator's back. Removing it drops what waited for it, logged.
TEST_F(NothingReceivedIsDroppedTest, AClosedOrRemovedPeerIsNotReachedAgain) {
  NetworkState& net = Network();
  net.reconnectFirstMs = 10;
  net.reconnectMaxMs = 20;
  int error = 0;
  const platform::SocketHandle listener = platform::ListenTcp(0, &error);
  ASSERT_NE(listener, platform::kNoSocket);
  SendPeer& peer = net.sendPeers[0];
  peer.address = LoopbackAddress(1);
  peer.port = platform::LocalPort(listener);
  peer.blocksSent = 0;
  net.sendBound = 1;
  Services().competitionOpened(competition_);
  ASSERT_EQ(MakeConnection(0), 0);
  ASSERT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
  platform::SocketHandle accepted = platform::AcceptTcp(listener, nullptr, &error);
  platform::CloseSocket(accepted);
  ASSERT_TRUE(PumpUntil([&] { return peer.dropped; }));
  SendToPeer(0, Record("H21", 1, 3700001), true);

  EndPeer(0, false);
  EXPECT_FALSE(peer.dropped);
  EXPECT_FALSE(peer.reconnector.joinable());
  // A reconnect that had already reached the listener is closed unused.
  while (platform::WaitSocket(listener, nullptr, 0) == platform::WaitResult::Ready) {
    platform::CloseSocket(platform::AcceptTcp(listener, nullptr, &error));
  }
  platform::PumpMessages();
  EXPECT_EQ(peer.socket, platform::kNoSocket);
  EXPECT_EQ(PendingBlockCount(0), 1u) << "closing keeps what waits";

  EndPeer(0, true);
  EXPECT_EQ(PendingBlockCount(0), 0u);
  EXPECT_FALSE(std::filesystem::exists(OutboxPath(0, competition_)));
  EXPECT_NE(ReadFile(WorkFilePath("Tikora.log")).find("poistettu yhteyden mukana"), std::string::npos);
  platform::CloseSocket(listener);
}

}  // namespace
}  // namespace tikora
