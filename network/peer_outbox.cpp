#include "network/peer_outbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/competition_file.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "services/status_bar.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/network_sheet.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

// A block in the outbox file has its sequence number times ten in the header's sequence
// field; the last digit is its answer mark, 0 while it waits.
constexpr long kFileMarkOffset = kBlockHeaderSize - 1;
// At a close, what is still waiting is sent for at most this long.
constexpr int kDrainMs = 200;
// Blocks sent before the first of them is answered: the peer takes them in few reads and
// syncs and answers each read's together. An older peer, answering one at a time, gets
// them all the same: only the answers' count and order are relied on.
constexpr size_t kBlocksInFlight = 64;

// An answer has come (or begun to come) and can be read without waiting.
bool AnswerReady(platform::SocketHandle socket) {
  pollfd p = {socket, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// By its address and port, and by the run it told ("#run") once it has: several
// workstations may share an address. ASCII, as it goes into texts of either code page.
std::string PeerName(const SendPeer& peer) {
  std::string name = platform::FormatIPv4(peer.address) + ":" + std::to_string(peer.port);
  if (const uint32_t run = peer.peerRun) {
    char text[16];
    snprintf(text, sizeof text, " #%08X", run);
    name += text;
  }
  return name;
}

// A peer's state for the status bar: the state first, then only the address and port,
// so that the whole text is read in the bar's part (the reason and the run go to the log).
std::string StateText(const char* state, const SendPeer& peer) {
  return std::string("Yhteys ") + state + ": " + platform::FormatIPv4(peer.address) + ":" + std::to_string(peer.port);
}

// The block as it goes out: its text with the run it was numbered in.
std::string WireBody(const OutboxBlock& block) { return WithRunMark(block.body + block.marks, block.run); }

std::string FileBlock(const OutboxBlock& block) {
  const std::string wire = WireBody(block);
  return FormatBlockHeader(static_cast<int>(wire.size()), block.sequence * 10, block.ack) + wire;
}

int NextSequence(SendPeer& peer) {
  // A program that starts with nothing kept for the peer numbers from 1 in a run of its own.
  if (peer.run == 0) peer.run = NewRun();
  const int sequence = peer.nextSequence;
  peer.nextSequence = sequence % kOutboxSequenceCycle + 1;
  return sequence;
}

// The file beside the competition; opened once and kept. Blocks are written at its end
// and marked in place (not O_APPEND, which would put the marks at the end too). Window
// thread, under the outbox lock.
int OutboxFile(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.outboxFile < 0) {
    peer.outboxPath = OutboxPath(row);
    peer.outboxFile = open(peer.outboxPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  return peer.outboxFile;
}

bool WriteAll(int fd, const std::string& text, off_t offset) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + at, text.size() - at, offset + static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      AppendLog("L\xe4hetysjonon kirjoitus ep\xe4onnistui:", strerror(errno));
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

void Keep(int row, const std::string& body, bool ack, bool immediate, const std::string& marks) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  std::lock_guard<std::mutex> guard(peer.outboxLock);
  OutboxBlock block{body, ack, immediate, peer.nextBlockId++, -1, NextSequence(peer), 0, marks};
  block.run = peer.run;
  const int fd = OutboxFile(row);
  if (fd >= 0) {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end >= 0 && WriteAll(fd, FileBlock(block), end)) {
      block.fileAt = static_cast<long>(end);
    } else if (end >= 0 && ftruncate(fd, end) != 0) {
      // A part of a block would make every later one unreadable.
      AppendLog("L\xe4hetysjonon korjaus ep\xe4onnistui:", strerror(errno));
    }
  }
  peer.outbox.push_back(std::move(block));
  if (peer.outbox.size() > net.outboxLimit) {
    // The oldest goes: the peer, once back, is offered the whole competition instead.
    peer.outbox.pop_front();
    if (!peer.outboxOverflowed)
      AppendLog("L\xe4hetysjono t\xe4ynn\xe4, vanhimmat tapahtumat pois:", PeerName(peer).c_str());
    peer.outboxOverflowed = true;
  }
}

// The peer has the block: out of the outbox, marked in the file, and the file emptied
// once nothing waits. Under the outbox lock.
void Delivered(SendPeer& peer, uint64_t id) {
  if (peer.outbox.empty() || peer.outbox.front().id != id) return;  // dropped by the limit meanwhile
  const long at = peer.outbox.front().fileAt;
  peer.outbox.pop_front();
  if (peer.outboxFile < 0) return;
  if (peer.outbox.empty()) {
    if (ftruncate(peer.outboxFile, 0) != 0) AppendLog("L\xe4hetysjonon tyhjennys ep\xe4onnistui:", strerror(errno));
  } else if (at >= 0 && pwrite(peer.outboxFile, "1", 1, at + kFileMarkOffset) != 1) {
    AppendLog("L\xe4hetysjonon merkint\xe4 ep\xe4onnistui:", strerror(errno));
  }
}

std::string MissedBlocksNotice() {
  return "!" + std::string(kMissedBlocksText) + ": yhteys oli poikki liian kauan. Hae koko kilpailu (Imurointi verkosta).";
}

struct SenderArgs {
  int row;
  platform::SocketHandle socket;
  platform::Hwnd window;
  const platform::StopSignal* stop;
  platform::StopSignal* work;
  BlockBounds bounds;
  bool ackNotice;  // the blocks ask for answers: the notice of missed blocks too, and the catch-up
};

// The connection failed or closed: the window thread drops the peer and says why.
void PostEnd(const SenderArgs& a, SendPeer& peer, uint32_t event, int error) {
  peer.peerClosed = true;
  platform::PostMessage(a.window, MsgPeerSocketEvent, static_cast<platform::WParam>(a.socket),
                        platform::MakeLParam(event, static_cast<uint16_t>(error)));
}

// Sends what waits after the block `after` (0: all) without waiting for answers, within
// the drain bound; a block that wants its answer stays kept for the next connection.
void Drain(const SenderArgs& a, SendPeer& peer, uint64_t after) {
  std::vector<OutboxBlock> rest;
  {
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    for (const OutboxBlock& b : peer.outbox)
      if (b.id > after) rest.push_back(b);
  }
  const int64_t end = platform::MonotonicMs() + kDrainMs;
  BlockBounds bounds = a.bounds;
  for (const OutboxBlock& b : rest) {
    const int64_t left = end - platform::MonotonicMs();
    if (left <= 0) return;
    bounds.sendMs = static_cast<int>(left);
    const std::string wire = WireBody(b);
    if (SendBlockOnly(a.socket, static_cast<uint32_t>(wire.size()), wire.data(), b.sequence, b.ack, bounds, nullptr) != 0)
      return;
    ++peer.blocksSent;
    if (b.ack) continue;
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    Delivered(peer, b.id);
  }
}

// What the peer holds, as the beginning of its connection showed: of each workstation of
// origin the highest number it told, and the changes the catch-up gave it (the first
// `answered` of `given` were answered).
struct PeerHoldings {
  std::unordered_map<uint32_t, uint32_t> highest;
  std::vector<ReplayedBlock> given;
  size_t answered = 0;
};

uint64_t ChangeKey(uint32_t run, uint32_t number) { return static_cast<uint64_t>(run) << 32 | number; }

// Whether the peer holds the outbox block's change for certain: the catch-up gave it the
// same change (its origin, number and text) and it answered, or it told that number as
// the highest it holds of that origin. A lower number is no proof: it may have got the
// higher one another way (passed on by a third workstation, a copy) and lack this one, so
// the block goes. A block that names no origin (an older program's), a test message or a
// clock time (never kept for the catch-up) goes as it always did.
bool PeerHolds(const OutboxBlock& block, const PeerHoldings& holdings,
               const std::unordered_map<uint64_t, const std::string*>& given) {
  if (block.body.empty() || block.body[0] == '!' || block.body[0] == '@') return false;
  std::string text = block.body + block.marks;
  BlockOrigin origin;
  BlockSender sender;
  std::string stamp;
  TakeBlockMarks(&text, &origin, &sender, &stamp);
  if (origin.run == 0 || origin.number == 0) return false;
  if (const auto at = given.find(ChangeKey(origin.run, origin.number)); at != given.end() && *at->second == text + stamp)
    return true;
  const auto highest = holdings.highest.find(origin.run);
  return highest != holdings.highest.end() && highest->second == origin.number;
}

// Before the outbox drains, the blocks whose change the peer holds leave it (its memory
// and its file), as if answered: sent again they would only be answered as repeats, each
// told in the peer's log. Logged with their number.
void DropWhatPeerHolds(SendPeer& peer, const PeerHoldings& holdings) {
  if (holdings.highest.empty() && holdings.answered == 0) return;
  std::unordered_map<uint64_t, const std::string*> given;
  for (size_t k = 0; k < holdings.answered; ++k) {
    const ReplayedBlock& b = holdings.given[k];
    given.emplace(ChangeKey(b.run, static_cast<uint32_t>(b.sequence)), &b.body);
  }
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    std::deque<OutboxBlock> rest;
    for (OutboxBlock& b : peer.outbox) {
      if (!PeerHolds(b, holdings, given)) {
        rest.push_back(std::move(b));
        continue;
      }
      ++dropped;
      if (peer.outboxFile >= 0 && b.fileAt >= 0 && pwrite(peer.outboxFile, "1", 1, b.fileAt + kFileMarkOffset) != 1)
        AppendLog("L\xe4hetysjonon merkint\xe4 ep\xe4onnistui:", strerror(errno));
    }
    peer.outbox.swap(rest);
    if (dropped > 0 && peer.outbox.empty() && peer.outboxFile >= 0 && ftruncate(peer.outboxFile, 0) != 0)
      AppendLog("L\xe4hetysjonon tyhjennys ep\xe4onnistui:", strerror(errno));
  }
  if (dropped > 0)
    AppendLog("Verkko: jo saadut tapahtumat pois l\xe4hetysjonosta,", (PeerName(peer) + ": " + std::to_string(dropped)).c_str());
}

// When the connection begins the peer tells what it holds (and who it is), and gets from
// the journal what it lacks, whoever made it, before the outbox: a peer killed after a
// change, or rescued from an interim save, gets back what it no longer holds. An older
// peer only answers the question. 0, or what ended it; `held` what the peer told and
// what it was given and answered, however it ended.
int CatchUp(const SenderArgs& a, SendPeer& peer, PeerHoldings* held) {
  const std::string request = CatchUpRequest(OwnSenderMark());
  int r = SendBlockOnly(a.socket, static_cast<uint32_t>(request.size()), request.data(), 0, true, a.bounds, a.stop);
  // A receiver that has no competition open yet answers once it has: until then this
  // connection waits as an idle one does, and what is made meanwhile waits here.
  char header[kBlockHeaderSize];
  if (r == 0) r = platform::ReceiveExact(a.socket, header, sizeof header, a.stop, platform::kNoTimeLimit);
  if (r != 0) return r;
  BlockHeader told;
  if (!ParseBlockHeader(header, &told)) return kBadBlockHeader;
  if (told.length == kBlockAckSize) {
    char rest[kBlockAckSize - kBlockHeaderSize];
    return platform::ReceiveExact(a.socket, rest, sizeof rest, a.stop, a.bounds.ackMs);
  }
  std::string body(static_cast<size_t>(told.length), '\0');
  r = platform::ReceiveExact(a.socket, body.data(), body.size(), a.stop, a.bounds.receiveMs);
  if (r == 0) r = AwaitBlockAck(a.socket, a.bounds, a.stop);
  if (r != 0) return r;
  uint32_t run = 0;
  std::vector<Holding> holdings;
  if (!ParseHoldings(body, &run, &holdings)) return kBadBlockHeader;
  peer.peerRun = run;
  for (const Holding& h : holdings) held->highest[h.run] = h.highest;
  held->given = JournalChangesLacking(holdings);
  const std::vector<ReplayedBlock>& lacking = held->given;
  size_t& answered = held->answered;
  // A connection broken meanwhile gives what was not answered again next time (the
  // peer tells what it holds then), and a change that came twice is applied once.
  size_t sent = 0;
  while (answered < lacking.size()) {
    // Sent while there is room; then the answers, at least one, all that have come.
    if (sent < lacking.size() && sent - answered < kBlocksInFlight && (sent == answered || !AnswerReady(a.socket))) {
      const ReplayedBlock& b = lacking[sent++];
      const std::string wire = b.body + OriginMark({b.run, static_cast<uint32_t>(b.sequence)}) + SenderMark(OwnSenderMark());
      r = SendBlockOnly(a.socket, static_cast<uint32_t>(wire.size()), wire.data(), 0, true, a.bounds, a.stop);
    } else {
      r = AwaitBlockAck(a.socket, a.bounds, a.stop);
      if (r == 0) ++answered;
    }
    if (r != 0) return r;
  }
  if (!lacking.empty())
    AppendLog("Verkko: puuttuneet tapahtumat l\xe4hetetty,", (PeerName(peer) + ": " + std::to_string(lacking.size())).c_str());
  return 0;
}

// The sender thread of one connection. Up to kBlocksInFlight blocks go before the first
// is answered; a block leaves the outbox only when its own answer comes, in order, so
// that a connection broken meanwhile leaves every unanswered one for the next (the peer
// tells a block sent again by its number and applies it once).
void SendOutbox(SenderArgs a) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(a.row)];
  bool brokenOff = false;   // stopped inside a block: nothing more may follow it
  // Catch-up rests on the peer's answers: blocks sent unanswered ("Kuittaus" off) go as
  // they always did. Stopped inside it, the outbox is not begun.
  PeerHoldings held;
  const int caughtUp = a.ackNotice ? CatchUp(a, peer, &held) : 0;
  DropWhatPeerHolds(peer, held);
  if (caughtUp == platform::kSocketClosed) return PostEnd(a, peer, kFdClose, 0);
  if (caughtUp != 0 && caughtUp != platform::kSocketStopped) return PostEnd(a, peer, kFdSendFailed, caughtUp);
  brokenOff = caughtUp != 0;
  struct Sent {
    uint64_t id;  // 0: the notice of missed blocks
    bool immediate;
  };
  std::deque<Sent> unanswered;  // oldest first
  uint64_t lastSent = 0;        // the outbox's last block sent on this connection
  while (!brokenOff && !a.stop->Raised()) {
    OutboxBlock next;
    bool have = false;
    bool notice = false;
    if (unanswered.size() < kBlocksInFlight && (unanswered.empty() || !AnswerReady(a.socket))) {
      std::lock_guard<std::mutex> guard(peer.outboxLock);
      const bool noticeSent =
          std::any_of(unanswered.begin(), unanswered.end(), [](const Sent& u) { return u.id == 0; });
      if (peer.outboxOverflowed && !noticeSent) {
        notice = have = true;
        next.body = MissedBlocksNotice();
        next.ack = a.ackNotice;
      } else {
        for (const OutboxBlock& b : peer.outbox) {
          if (b.id <= lastSent) continue;
          next = b;
          have = true;
          break;
        }
      }
    }
    if (!have && !unanswered.empty()) {
      const Sent answered = unanswered.front();
      const int r = AwaitBlockAck(a.socket, a.bounds, a.stop);
      if (r == platform::kSocketStopped) break;
      if (r != 0) return PostEnd(a, peer, answered.immediate ? kFdSendFailedImmediate : kFdSendFailed, r);
      unanswered.pop_front();
      peer.failureShown = false;
      std::lock_guard<std::mutex> guard(peer.outboxLock);
      if (answered.id == 0)
        peer.outboxOverflowed = false;
      else
        Delivered(peer, answered.id);
      continue;
    }
    if (!have) {
      pollfd fds[3] = {{a.socket, POLLRDHUP, 0}, {a.stop->fd(), POLLIN, 0}, {a.work->fd(), POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return PostEnd(a, peer, kFdClose, errno);
      }
      if (fds[1].revents) break;
      if (fds[2].revents) {
        a.work->Clear();
        continue;
      }
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(a.socket, SOL_SOCKET, SO_ERROR, &error, &size);
      return PostEnd(a, peer, kFdClose, error);
    }
    const std::string wire = notice ? next.body : WireBody(next);
    const int r = SendBlockOnly(a.socket, static_cast<uint32_t>(wire.size()), wire.data(), next.sequence, next.ack,
                                a.bounds, a.stop);
    if (r == platform::kSocketStopped) {
      brokenOff = true;
      break;
    }
    if (r != 0) return PostEnd(a, peer, next.immediate ? kFdSendFailedImmediate : kFdSendFailed, r);
    ++peer.blocksSent;
    if (!notice) lastSent = next.id;
    if (next.ack) {
      unanswered.push_back({notice ? 0 : next.id, next.immediate});
      continue;
    }
    peer.failureShown = false;
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    if (notice) {
      peer.outboxOverflowed = false;
    } else {
      Delivered(peer, next.id);
    }
  }
  // What was sent goes no second time on this connection, answered or not.
  if (peer.draining && !brokenOff) Drain(a, peer, lastSent);
}

// More for the connection's sender; a connection handed over without one (or in place
// of the one it served) gets one here.
void WakeSender(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (!peer.sender.joinable() || peer.senderSocket != peer.socket) {
    StartPeerSender(row);
  } else {
    peer.senderWork->Raise();
  }
}

void ShowState(const std::string& text, bool down) {
  NetworkState& net = Network();
  if (net.showPeerState) net.showPeerState(text, down);
}

bool AnyDropped() {
  for (const SendPeer& p : Network().sendPeers)
    if (p.dropped) return true;
  return false;
}

// Tries the peer again and again, each pause twice the one before up to the longest.
void Reconnect(int row, uint32_t address, uint16_t port, uint32_t bind, int firstMs, int maxMs, int waitMs,
               platform::Hwnd window, const platform::StopSignal* stop) {
  int pause = firstMs;
  for (;;) {
    pollfd p = {stop->fd(), POLLIN, 0};
    const int r = poll(&p, 1, pause);
    if (r > 0) return;
    if (r < 0 && errno != EINTR) return;
    int error = 0;
    const platform::SocketHandle s = platform::ConnectTcp(address, port, waitMs, &error, bind, stop);
    if (s != platform::kNoSocket) {
      Network().sendPeers[static_cast<size_t>(row)].reconnected = s;
      platform::PostMessage(window, MsgPeerSocketEvent, static_cast<platform::WParam>(s),
                            platform::MakeLParam(kFdConnect, 0));
      return;
    }
    pause = std::min(pause * 2, maxMs);
  }
}

void StartReconnecting(int row) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (peer.reconnector.joinable() || peer.address == 0 || peer.port == 0 || !net.mainWindow) return;
  peer.reconnectStop = std::make_unique<platform::StopSignal>();
  peer.reconnected = platform::kNoSocket;
  peer.reconnector = std::thread(Reconnect, row, peer.address, peer.port, net.bindAddress, net.reconnectFirstMs,
                                 net.reconnectMaxMs, net.connectWaitMs, net.mainWindow, peer.reconnectStop.get());
}

// The blocks of an outbox file not yet answered, in order. Under the outbox lock.
std::deque<OutboxBlock> ReadOutboxFile(const std::string& path, bool ack, SendPeer& peer) {
  std::deque<OutboxBlock> blocks;
  std::string data;
  if (!platform::ReadWholeFile(path, &data) || data.empty()) return blocks;
  BlockStream stream;
  stream.Append(data.data(), data.size());
  BlockHeader header;
  std::string body;
  const bool fresh = peer.outbox.empty();
  while (stream.Take(&header, &body) == BlockStream::Next::Block) {
    // Those the peer had got before the stop are marked so. A block keeps its run and
    // number; a file from before they were kept has none there, and its blocks get new ones.
    const int sequence = std::atoi(std::string(header.sequence, 4).c_str());
    const uint32_t run = TakeRunMark(&body);
    if (fresh && run != 0 && sequence > 0) {
      peer.run = run;
      peer.nextSequence = sequence % kOutboxSequenceCycle + 1;
    }
    if (header.sequence[4] != '0') continue;
    BlockOrigin origin;
    BlockSender sender;
    std::string stamp;
    TakeBlockMarks(&body, &origin, &sender, &stamp);
    std::string marks = stamp + (origin.run ? OriginMark(origin) : std::string()) + (sender.run ? SenderMark(sender) : std::string());
    blocks.push_back(OutboxBlock{std::move(body), ack || header.ackWanted, false, 0, -1, sequence, run, std::move(marks)});
  }
  for (OutboxBlock& b : blocks) {
    if (b.run != 0 && b.sequence != 0) continue;
    b.sequence = NextSequence(peer);
    b.run = peer.run;
  }
  return blocks;
}

// The outbox is written whole into the file at `path` (beside and renamed over), which
// the peer's blocks go to from now on; the file it was in before is removed. Under the
// outbox lock.
void WriteOutboxFile(SendPeer& peer, const std::string& path) {
  std::string data;
  for (OutboxBlock& b : peer.outbox) {
    b.fileAt = static_cast<long>(data.size());
    data += FileBlock(b);
  }
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, data, 0) && fdatasync(fd) == 0;
  if (fd >= 0) close(fd);
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    AppendLog("L\xe4hetysjonon siirto ep\xe4onnistui:", (path + ": " + strerror(errno)).c_str());
    unlink(temporary.c_str());
    for (OutboxBlock& b : peer.outbox) b.fileAt = -1;
  }
  if (peer.outboxFile >= 0) close(peer.outboxFile);
  if (ok && !peer.outboxPath.empty() && peer.outboxPath != path) unlink(peer.outboxPath.c_str());
  peer.outboxPath = path;
  peer.outboxFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// The blocks of the outbox file at `path` not yet answered, then what waits now, into
// that file, which the peer's blocks go to from now on; the number read from it. Under
// the outbox lock.
size_t MergeOutboxFile(SendPeer& peer, const std::string& path, bool ack) {
  std::deque<OutboxBlock> blocks = ReadOutboxFile(path, ack, peer);
  const size_t kept = blocks.size();
  for (OutboxBlock& b : peer.outbox) blocks.push_back(std::move(b));
  while (blocks.size() > Network().outboxLimit) {
    blocks.pop_front();
    peer.outboxOverflowed = true;
  }
  peer.outbox.clear();
  for (OutboxBlock& b : blocks) {
    b.id = peer.nextBlockId++;
    peer.outbox.push_back(std::move(b));
  }
  if (!peer.outbox.empty()) {
    WriteOutboxFile(peer, path);
  } else if (peer.outboxFile >= 0) {
    // Nothing waits: the row's file goes, empty, where its blocks go from now on.
    close(peer.outboxFile);
    if (peer.outboxPath != path) unlink(peer.outboxPath.c_str());
    peer.outboxPath = path;
    peer.outboxFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  return kept;
}

}  // namespace

std::string OutboxPath(int row, std::string_view competitionPath) {
  std::string competition(competitionPath);
  if (competition.empty()) competition = Network().outboxCompetition;
  if (competition.empty() && Network().mainWindow) competition = platform::GetWindowText(Network().mainWindow);
  char extension[16];
  snprintf(extension, sizeof extension, ".L%02d", row + 1);
  // Without a competition file the working folder holds it.
  if (!KeepsOutboxes(competition)) return WorkFilePath(std::string("Tikora") + extension);
  return CompanionFilePath(competition, extension);
}

bool KeepsOutboxes(std::string_view path) {
  return path.find(".dat") != std::string_view::npos || path.find(".DAT") != std::string_view::npos;
}

bool HasOutbox(int row) {
  const SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.socket != platform::kNoSocket || peer.dropped || peer.connecting) return true;
  return peer.address != 0 && peer.port != 0 && (EventOutputMask() & kNetworkOutputBit);
}

void OpenOutbox(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  std::lock_guard<std::mutex> guard(peer.outboxLock);
  if (OutboxFile(row) < 0)
    AppendLog("L\xe4hetysjonon avaus ep\xe4onnistui:", (peer.outboxPath + ": " + strerror(errno)).c_str());
}

int SendToPeer(int row, const std::string& body, bool ack, bool immediate, const std::string& marks) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  Keep(row, body, ack, immediate, marks);
  if (peer.socket == platform::kNoSocket) return 0;
  WakeSender(row);
  return 0;
}

void StartPeerSender(int row) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  StopPeerSender(row, false);
  if (!peer.window) peer.window = net.mainWindow;
  peer.peerClosed = false;
  peer.draining = false;
  peer.senderStop = std::make_unique<platform::StopSignal>();
  peer.senderWork = std::make_unique<platform::StopSignal>();
  peer.senderSocket = peer.socket;
  SenderArgs args{row, peer.socket, peer.window, peer.senderStop.get(), peer.senderWork.get(), net.bounds,
                  net.settings.ackForward || net.settings.ackImmediate};
  peer.sender = std::thread(SendOutbox, args);
}

void AskPeerSenderToStop(int row, bool drain) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (!peer.sender.joinable()) return;
  peer.draining = drain;
  peer.senderStop->Raise();
}

void StopPeerSender(int row, bool drain) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (!peer.sender.joinable()) return;
  AskPeerSenderToStop(row, drain);
  peer.sender.join();
  peer.senderSocket = platform::kNoSocket;
  peer.senderStop.reset();
  peer.senderWork.reset();
}

std::vector<std::string> PendingBlocks(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  std::lock_guard<std::mutex> guard(peer.outboxLock);
  std::vector<std::string> bodies;
  bodies.reserve(peer.outbox.size());
  for (const OutboxBlock& b : peer.outbox) bodies.push_back(b.body);
  return bodies;
}

size_t PendingBlockCount(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  std::lock_guard<std::mutex> guard(peer.outboxLock);
  return peer.outbox.size();
}

bool OutboxOverflowed(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  std::lock_guard<std::mutex> guard(peer.outboxLock);
  return peer.outboxOverflowed;
}

void PeerDropped(int row, const std::string& why) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  CloseSendPeer(row);
  const bool already = peer.dropped;
  peer.dropped = true;
  if (!already) {
    LogNet("Verkkoyhteys poikki", PeerName(peer) + ": " + platform::Cp1252ToUtf8(why));
    ShowState(StateText("poikki", peer), true);
  }
  StartReconnecting(row);
  SendPeerConnectEnded();  // the sending page, when open, shows it
}

void StopReconnecting(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.reconnectStop) peer.reconnectStop->Raise();
  if (peer.reconnector.joinable()) peer.reconnector.join();
  peer.reconnectStop.reset();
  const platform::SocketHandle left = peer.reconnected.exchange(platform::kNoSocket);
  if (left != platform::kNoSocket) platform::CloseSocket(left);
}

void PeerReconnected(int row, platform::SocketHandle socket) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (peer.reconnected.load() != socket) return;
  peer.reconnected = platform::kNoSocket;
  if (peer.reconnector.joinable()) peer.reconnector.join();
  peer.reconnectStop.reset();
  if (peer.socket != platform::kNoSocket) {
    platform::CloseSocket(socket);  // connected again meanwhile by the operator
  } else {
    AdoptSendPeerSocket(row, socket);
  }
  peer.dropped = false;
  if (peer.blocksSent < 0) peer.blocksSent = 0;
  char count[32];
  snprintf(count, sizeof count, ", odottaneita %zu", PendingBlockCount(row));
  LogNet("Verkkoyhteys palasi", PeerName(peer) + count);
  ShowState(StateText("palasi", peer), AnyDropped());
  SendPeerConnectEnded();
}

void PeerConnected(int row) {
  const SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.dropped) return;  // its background try, when it ends, tells it back
  ShowState(StateText("auki", peer), AnyDropped());
}

int LoadOutboxes(std::string_view competitionPath) {
  NetworkState& net = Network();
  const bool ack = net.settings.ackForward || net.settings.ackImmediate;
  if (!competitionPath.empty()) net.outboxCompetition = std::string(competitionPath);
  int total = 0;
  for (int row = 0; row < kSendPeerCount; ++row) {
    SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
    if (peer.address == 0) continue;
    size_t kept = 0;
    {
      std::lock_guard<std::mutex> guard(peer.outboxLock);
      const std::string path = OutboxPath(row);
      if (peer.outboxFile >= 0 && peer.outboxPath == path) continue;  // read already, kept there
      kept = MergeOutboxFile(peer, path, ack);
    }
    if (kept == 0 && PendingBlockCount(row) == 0) continue;
    total += static_cast<int>(kept);
    LogNet("L\xc3\xa4hetysjono luettu", PeerName(peer) + ": " + std::to_string(kept));
    if (peer.connecting) continue;  // its connect, when it ends, sends them or drops it
    // A peer the operator closed keeps them until "Yhdist\xe4 valitut".
    if (peer.socket == platform::kNoSocket && peer.blocksSent < 0 && !peer.dropped) continue;
    if (peer.socket == platform::kNoSocket) {
      peer.dropped = true;
      if (net.sendBound < row + 1) net.sendBound = row + 1;
      StartReconnecting(row);
    } else {
      WakeSender(row);
    }
  }
  return total;
}

void MoveOutboxes(std::string_view competitionPath) {
  NetworkState& net = Network();
  const bool ack = net.settings.ackForward || net.settings.ackImmediate;
  net.outboxCompetition = std::string(competitionPath);
  for (int row = 0; row < kSendPeerCount; ++row) {
    SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    if (peer.outboxFile < 0 && peer.outbox.empty() && access(OutboxPath(row).c_str(), F_OK) != 0) continue;
    const std::string path = OutboxPath(row);
    if (peer.outboxFile >= 0 && peer.outboxPath == path) continue;
    // Blocks kept there before (the competition saved back under its own name after a
    // rescue or an interim save) go first: the peer has not got them either.
    const size_t kept = MergeOutboxFile(peer, path, ack);
    if (kept > 0) LogNet("L\xc3\xa4hetysjono luettu", PeerName(peer) + ": " + std::to_string(kept));
  }
}

void EndPeer(int row, bool forget) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  StopReconnecting(row);
  CloseSendPeer(row);
  const bool wasDropped = peer.dropped;
  peer.dropped = false;
  if (forget) {
    std::lock_guard<std::mutex> guard(peer.outboxLock);
    if (!peer.outbox.empty())
      LogNet("L\xc3\xa4hetysjono poistettu yhteyden mukana", PeerName(peer) + ": " + std::to_string(peer.outbox.size()));
    peer.outbox.clear();
    peer.outboxOverflowed = false;
    if (peer.outboxFile >= 0) {
      close(peer.outboxFile);
      unlink(peer.outboxPath.c_str());
    }
    peer.outboxFile = -1;
    peer.outboxPath.clear();
  }
  if (wasDropped) ShowState(StateText("suljettu", peer), AnyDropped());
}

}  // namespace tikora
