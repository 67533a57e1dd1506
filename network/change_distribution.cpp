#include "network/change_distribution.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/found_changes.h"
#include "core/log.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/net_copy.h"
#include "network/peer_outbox.h"
#include "network/receive_journal.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "services/status_bar.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

constexpr size_t kRecordKeyLength = 13;  // kind, class code, bib, sub-kind
constexpr size_t kMaxRememberedKeys = 50000;
// Changes of one record that may be on their way round the ring at once.
constexpr size_t kRememberedPerKey = 4;

std::string RecordKey(const std::string& body) { return body.substr(0, kRecordKeyLength); }

void RememberSent(const std::string& body) {
  auto& sent = Network().lastSentByKey;
  if (sent.size() >= kMaxRememberedKeys) sent.clear();
  std::vector<std::string>& bodies = sent[RecordKey(body)];
  std::erase(bodies, body);
  if (bodies.size() >= kRememberedPerKey) bodies.erase(bodies.begin());
  bodies.push_back(body);
}

enum class Echo { None, Latest, Older };

// Whether `body` is a block this workstation sent for its record that has come back
// round a ring of All peers, and whether it is the latest sent for that record.
Echo FindEcho(const std::string& body) {
  auto& sent = Network().lastSentByKey;
  auto it = sent.find(RecordKey(body));
  if (it == sent.end()) return Echo::None;
  std::vector<std::string>& bodies = it->second;
  auto at = std::find(bodies.begin(), bodies.end(), body);
  if (at == bodies.end()) return Echo::None;
  const Echo echo = at + 1 == bodies.end() ? Echo::Latest : Echo::Older;
  bodies.erase(at);
  if (bodies.empty()) sent.erase(it);
  return echo;
}

struct SendOptions {
  bool received = false;       // only All peers, never back to where it came from
  uint32_t fromAddress = kNoAddress;
  bool ack = false;
  bool immediate = false;      // Kirjoita_Verkkoon_Heti: its failure is told as such
  BlockOrigin origin;          // received: where it was made (0: an older peer's block)
  BlockSender sender;          // received: the workstation it came from
  ChangeStamp stamp;           // received: its stamp
  bool creation = false;       // own: the change makes a new competitor at the peers
  bool* overtook = nullptr;    // own: set when a received change of its field came since
  bool copy = false;           // own: a copy of a record held here (SendingRecordCopies)
};

// The send row of the workstation a block came from, by the address it connected from
// and the port it listens on; -1 none. A workstation that does not listen (port 0) has
// no send row here, and another on the same address is not it: workstations on one PC,
// or behind one forwarded address, share it.
int SendRowOf(uint32_t fromAddress, BlockSender sender) {
  if (sender.port == 0) return -1;
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = Network().sendPeers[static_cast<size_t>(i)];
    if (p.address != 0 && p.address == fromAddress && p.port == sender.port) return i;
  }
  return -1;
}

// The run a block's sender told, for its send row until its connection tells it.
void LearnSender(uint32_t fromAddress, BlockSender sender) {
  if (sender.run == 0) return;
  const int row = SendRowOf(fromAddress, sender);
  if (row >= 0) Network().sendPeers[static_cast<size_t>(row)].peerRun = sender.run;
}

// Whether a received block goes to the peer: an All peer it did not come from and that
// did not make it, known by the run the peer told (else by its address and port). A
// block of an older peer, which names neither, is told by address. One sent back where
// it came from is harmless (the peer takes it once); one not sent on is lost.
bool PassesTo(int row, const SendOptions& options) {
  const SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (!peer.all) return false;
  if (options.origin.run == 0) return peer.address != options.fromAddress;
  const uint32_t run = peer.peerRun;
  if (run != 0) return run != options.origin.run && run != options.sender.run;
  return options.fromAddress == kNoAddress || SendRowOf(options.fromAddress, options.sender) != row;
}

// The marks a block goes with: where it was made (this workstation for its own changes
// and for a block of an older peer), and that it goes from here.
// An own change is stamped here, as it goes.
// An own change goes into the journal here, before any outbox has it.
// `wire`: the record as it goes (OwnRecordOnWire), `body` as it stands here.
std::string MarksFor(const std::string& body, const std::string& wire, const SendOptions& options) {
  const BlockOrigin origin = options.origin.run ? options.origin : BlockOrigin{WorkstationRun(), NextChangeNumber()};
  const ChangeStamp stamp = options.received ? options.stamp : StampOwnChange(body, options.creation, options.overtook, options.copy);
  if (!options.received) JournalOwnChange(wire + StampMark(stamp), origin.run, origin.number);
  return StampMark(stamp) + OriginMark(origin) + SenderMark(OwnSenderMark());
}

}  // namespace

BlockSender OwnSenderMark() {
  return {WorkstationRun(), static_cast<uint16_t>(Network().listener.running ? Network().listener.port : 0)};
}

namespace {

// Queues the block for every send peer that keeps an outbox; each peer's sender sends it
// (a failure drops that peer, whose blocks are kept; the others still get it). A peer
// that dropped keeps what it has to get until it is back. 0.
int SendToPeers(const std::string& body, const SendOptions& options) {
  NetworkState& net = Network();
  // A block longer than its header can say would stop a peer's outbox for good: the
  // peer dropped on it, reconnected and dropped again.
  // One that leaves no room for its marks would go without its run: sent again after a
  // lost answer, it would be applied twice.
  if (body.size() > static_cast<size_t>(kMaxChangeBody)) {
    LogNet("Liian pitk\xc3\xa4 tapahtuma, ei l\xc3\xa4hetetty", platform::Cp1252ToUtf8(std::string_view(body).substr(0, 60)));
    PostStatusText("Liian pitk\xe4 tapahtuma, ei l\xe4hetetty (ks. loki)", 4);
    return kBlockTooLong;
  }
  const std::string wire = options.received ? body : OwnRecordOnWire(body, options.creation);
  const std::string marks = MarksFor(body, wire, options);
  bool sent = false;
  for (int i = 0; i < kSendPeerCount; ++i) {
    SendPeer& peer = net.sendPeers[static_cast<size_t>(i)];
    // Every peer in the list keeps what it has to get, whatever its connection: closed,
    // never reached, refused or being connected; the connection decides only when it goes.
    if (!HasOutbox(i) || i == net.copyRow) continue;
    if (options.received && !PassesTo(i, options)) continue;
    SendToPeer(i, wire, options.ack, options.immediate, marks);
    sent = sent || peer.socket != platform::kNoSocket;
  }
  if (sent) RememberSent(wire);
  return 0;
}

// Blocks kept because they did not fit this competition: the operator sees how many.
void TellHeldBlocks() {
  char text[96];
  snprintf(text, sizeof text, "Vastaanotettuja tapahtumia s\xe4ilytetty k\xe4ytt\xe4m\xe4tt\xe4: %zu (ks. loki)",
           HeldBlockCount());
  PostStatusText(text, 4);
}

// The blocks kept as not fitting are tried again; each that fits now is applied and
// answered. One that still does not fit was told when it came and is not told again.
void RetryHeld() {
  if (HeldBlockCount() == 0) return;
  EventApplyHooks& hooks = EventApply();
  const int fitted = RetryHeldBlocks([&hooks](std::string& body) {
    const int before = hooks.unapplied;
    struct Quiet {
      EventApplyHooks& hooks;
      int before;
      ~Quiet() {
        hooks.quiet = false;
        hooks.unapplied = before;
      }
    } quiet{hooks, before};
    hooks.quiet = true;
    ShowAppliedChange(ApplyRecordInOrder(body));
    const bool fits = hooks.unapplied == before;
    TakeAppliedRecord(body);  // counted and known: not sent back
    return fits;
  });
  if (fitted < 1) return;
  char text[120];
  snprintf(text, sizeof text, "S\xe4ilytettyj\xe4 tapahtumia k\xe4ytetty: %d, s\xe4ilytetty yh\xe4: %zu", fitted,
           HeldBlockCount());
  AppendLog("Verkko:", text);
  PostStatusText(text, 4);
}

}  // namespace

namespace {

bool PostOwn(int length, const char* text, bool immediate, bool creation = false, bool copy = false) {
  NetMessage message;
  message.body = std::string(text, static_cast<size_t>(length));
  message.fromAddress = kNoAddress;
  message.immediate = immediate;
  message.creation = creation;
  message.copy = copy;
  std::atomic<int>& queued = Network().queuedOwn;
  ++queued;
  if (platform::PostOwned(Network().mainWindow, platform::WM_COMMAND,
                          (static_cast<platform::WParam>(length) << 16) | CmdNetMessage,
                          platform::MakePayload(std::move(message))))
    return true;
  --queued;
  return false;
}

SendOptions ImmediateOptions() {
  SendOptions options;
  options.ack = Network().settings.ackImmediate;
  options.immediate = true;
  return options;
}

}  // namespace

namespace {

thread_local int sendingAtOnce = 0;
thread_local int sendingCreation = 0;
thread_local int sendingCopies = 0;

// An own change to the peers, the flags after a start with it where the receiver would
// take the start for the competitor's own and this workstation does not (or the other
// way round). One that waited in the queue while a received change of the same field was
// applied here is applied again: stamped now, it stands over that one at the peers, and
// so here too.
void SendOwn(std::string body, bool creation, bool waited) {
  body.resize(strnlen(body.data(), body.size()));
  if (body.empty()) return;
  SendOptions options;
  options.ack = Network().settings.ackForward;
  options.creation = creation;
  bool overtook = false;
  options.overtook = &overtook;
  SendToPeers(body, options);
  if (waited && overtook && body[0] != 'S' && body[0] != 'P') {
    ShowAppliedChange(ApplyEventRecord(body));
    TakeAppliedRecord(body);  // known to the peers already
  }
  options.creation = false;
  options.overtook = nullptr;
  const std::string flags = FlagsAfterStartRecord(body);
  if (!flags.empty()) SendToPeers(flags, options);
}

}  // namespace

SendChangesAtOnce::SendChangesAtOnce() { ++sendingAtOnce; }

SendChangesAtOnce::~SendChangesAtOnce() { --sendingAtOnce; }

SendingCreation::SendingCreation() { ++sendingCreation; }

SendingCreation::~SendingCreation() { --sendingCreation; }

SendingRecordCopies::SendingRecordCopies() { ++sendingCopies; }

SendingRecordCopies::~SendingRecordCopies() { --sendingCopies; }

int QueueNetMessage(int length, const char* text) {
  if (length < 1) return -1;
  if (sendingAtOnce > 0 && Network().queuedOwn == 0) {
    SendOwn(std::string(text, static_cast<size_t>(length)), sendingCreation > 0, false);
    return 0;
  }
  PostOwn(length, text, false, sendingCreation > 0);
  return 0;
}

void DistributeNetMessage(platform::WParam wParam, platform::LParam lParam) {
  NetMessage* message = platform::PayloadValue<NetMessage>(lParam);
  if (!message) return;
  NetworkState& net = Network();
  if (net.servingCopy) {
    if (std::unique_ptr<platform::Payload> payload = platform::TakePayload(lParam)) {
      net.waitingForCopy.emplace_back(wParam, std::move(payload));
      return;
    }
  }
  // Nothing this procedure does before the blocks are applied changes a table.
  std::optional<ReceivedBlocksProcedure> receiving;
  if (message->retryHeld || wParam == CmdNetMessage) receiving.emplace();
  if (message->retryHeld) {
    RetryHeld();
    return;
  }
  if (wParam != CmdNetMessage && net.queuedOwn > 0) --net.queuedOwn;
  std::string& body = message->body;
  // Goes out as it would have at once, its closing NUL and all.
  if (message->immediate) {
    SendOptions options = ImmediateOptions();
    options.copy = message->copy;
    SendToPeers(body, options);
    return;
  }
  const bool received = wParam == CmdNetMessage;
  // A journaled block is answered once, whatever comes of it: the journal pairs the
  // answers with its blocks in the order they came, so one left unanswered would have
  // the next block's answer taken for it and its sender wait for ever. One whose
  // applying ends without an answer (an exception) is kept aside as not fitting.
  struct Answer {
    bool journaled;
    bool given = false;
    void Give(bool fits) {
      given = true;
      if (journaled) JournalBlockApplied(fits);
    }
    ~Answer() {
      if (!given && journaled) JournalBlockApplied(false);
    }
  } answer{message->journaled};
  ChangeStamp stamp;
  const bool stamped = received && TakeStampMark(&body, &stamp);
  body.resize(strnlen(body.data(), body.size()));
  if (body.empty()) {
    // Nothing to apply.
    if (message->journaled) AppendLog("Verkko:", "tyhj\xe4 tapahtuma ohitettu");
    answer.Give(true);
    return;
  }
  // An older peer's change is stamped here, as this workstation's own would be.
  if (received && !stamped && !message->copyRequest) stamp = StampUnstamped(body);
  // A request for the whole competition is served, never applied or passed on.
  if (message->copyRequest) {
    net.servingCopy = true;
    ServeNetCopy(*message->copyRequest);
    net.servingCopy = false;
    // What came meanwhile, in the order it came (the journal pairs the answers with its
    // blocks in that order); nothing still queued came before it.
    std::vector<std::pair<platform::WParam, std::unique_ptr<platform::Payload>>> waiting;
    waiting.swap(net.waitingForCopy);
    for (auto& [w, payload] : waiting) DistributeNetMessage(w, reinterpret_cast<platform::LParam>(payload.get()));
    return;
  }
  if (received) LearnSender(message->fromAddress, message->sender);
  // A block that names where it was made never comes back here (the receiver drops its
  // own); only an older peer's block is looked for among the echoes.
  const Echo echo = received && message->origin.run == 0 ? FindEcho(body) : Echo::None;
  if (echo == Echo::None) {
    SendOptions options;
    options.received = received;
    options.fromAddress = message->fromAddress;
    options.ack = net.settings.ackForward;
    options.origin = message->origin;
    options.sender = message->sender;
    options.stamp = stamp;
    // Sent from here, after the operation that queued it has set the flags.
    if (received)
      SendToPeers(body, options);
    else
      SendOwn(body, message->creation, true);
  }
  // An older change of ours coming home would undo the newer one made since.
  bool fits = true;
  if (received && echo != Echo::Older && net.applyReceivedBlock) {
    EventApplyHooks& apply = EventApply();
    apply.source = message->fromAddress == kNoAddress ? std::string() : platform::FormatIPv4(message->fromAddress);
    const int unapplied = apply.unapplied;
    // Its stamp decides whether it stands here.
    ApplyStampedInOrder(body, stamp, net.applyReceivedBlock);
    fits = apply.unapplied == unapplied;
    apply.source.clear();
    // The received block has been applied here.
  }
  // Its answer goes now; one that did not fit stays kept, unanswered, and is tried
  // again. One that fitted may have brought what a kept one lacked.
  answer.Give(fits);
  if (message->journaled) {
    if (fits)
      RetryHeld();
    else
      TellHeldBlocks();
  }
}

void PassOnReplayedBlocks() {
  for (ReplayedBlock& b : TakeReplayedBlocks()) {
    std::string& body = b.body;
    ChangeStamp stamp;
    const bool stamped = TakeStampMark(&body, &stamp);
    body.resize(strnlen(body.data(), body.size()));
    if (body.empty()) continue;
    SendOptions options;
    options.received = true;
    options.ack = Network().settings.ackForward;
    options.stamp = stamped ? stamp : StampUnstamped(body);
    // Where the change was made, as its journal entry names it; an older peer's block
    // by the address it came from.
    if (b.run != 0 && b.from == b.run)
      options.origin = {b.run, static_cast<uint32_t>(b.sequence)};
    else
      options.fromAddress = b.from;
    SendToPeers(body, options);
  }
}

void RetryHeldBlocksLater() {
  if (HeldBlockCount() == 0 || !Network().mainWindow) return;
  NetMessage retry;
  retry.fromAddress = kNoAddress;
  retry.retryHeld = true;
  platform::PostOwned(Network().mainWindow, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(retry)));
}

int Kirjoita_Verkkoon_Heti(int length, const char* text) {
  if (length < 1) return -1;
  SendOptions options = ImmediateOptions();
  options.copy = sendingCopies > 0;
  return SendToPeers(std::string(text, static_cast<size_t>(length)), options);
}

int SendAfterQueued(int length, const char* text) {
  if (length < 1) return -1;
  if (Network().queuedOwn > 0 && PostOwn(length, text, true, false, sendingCopies > 0)) return 0;
  return Kirjoita_Verkkoon_Heti(length, text);
}

}  // namespace tikora
