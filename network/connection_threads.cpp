#include "network/connection_threads.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "network/event_output.h"
#include "network/message_block.h"
#include "network/net_copy.h"
#include "network/network_sheet.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/codepage.h"
#include "platform/socket.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "services/status_bar.h"

namespace tikora {

using platform::Hwnd;
using platform::SocketHandle;
using platform::kNoSocket;

namespace {

std::string Format(const char* pattern, int a, const std::string& b, int c = 0) {
  char text[160];
  snprintf(text, sizeof text, pattern, a, b.c_str(), c);
  return text;
}

// The part of a listener that differs between workstations and tag readers.
struct ListenerKind {
  ListenerRecord& record;
  bool monitor;
  const char* tableFullLog;
  const char* endLabel;
  // Lowest free row, or -1.
  std::function<int()> freeRow;
  // Takes the accepted connection into a row and starts its thread.
  std::function<void(int freeRow, SocketHandle socket, uint32_t address)> start;
};

// Waits for connections until the shutdown signal. A full table stops watching the
// listening socket (the connection stays queued) until a row frees up.
void ListenerLoop(SocketHandle listener, ListenerKind kind) {
  bool full = false;
  for (;;) {
    pollfd fds[2] = {{kind.record.shutdown.fd(), POLLIN, 0},
                     {full ? kind.record.rowFreed.fd() : listener, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (full) {
      kind.record.rowFreed.Clear();
      full = false;
      continue;
    }
    int row = kind.freeRow();
    if (row < 0) {
      kind.record.rowFreed.Clear();  // before the second look, so no end is missed
      row = kind.freeRow();
    }
    if (row < 0) {
      full = true;
      PostNetNotice("Could not create new communication thread", "MAXIMUM");
      if (kind.monitor) LogNet("Hylätty yhteys", kind.tableFullLog);
      continue;
    }
    uint32_t address = 0;
    int error = 0;
    SocketHandle s = platform::AcceptTcp(listener, &address, &error);
    if (s == kNoSocket) {
      if (error != EAGAIN && error != EWOULDBLOCK && error != ECONNABORTED) {
        PostNetNotice(platform::SocketErrorText(error), "WSAAccept");
      }
      continue;
    }
    kind.start(row, s, address);
  }
  platform::CloseSocket(listener);
  if (kind.monitor) LogNet(kind.endLabel, "yhteydenottojen odottelu lopetettu");
  kind.record.running = false;
}

// Serves one connection: `onData` gets what arrived and returns false to end. Status 1
// on shutdown, 2 when the peer closed, 3 when the data was refused, 4 on an error.
int ConnectionLoop(SocketHandle socket, const platform::StopSignal& shutdown,
                   const std::function<bool(const char*, size_t)>& onData) {
  char buffer[16384];
  for (;;) {
    platform::WaitResult w = platform::WaitSocket(socket, &shutdown, platform::kNoTimeLimit);
    if (w == platform::WaitResult::Stopped) return 1;
    if (w == platform::WaitResult::Failed) return 4;
    int error = 0;
    long n = platform::ReceiveSome(socket, buffer, sizeof buffer, &error);
    if (n == 0) return 2;
    if (n < 0) {
      if (error == EAGAIN || error == EWOULDBLOCK) continue;
      return error == ECONNRESET ? 2 : 4;
    }
    if (!onData(buffer, static_cast<size_t>(n))) return 3;
  }
}

// The GUI thread serves the whole competition on this connection; this thread does not
// read it meanwhile (the acknowledgements are the copy's) and goes on when the copy ends
// or at shut-down.
void LendForNetCopy(ReceivePeer& peer, std::string body, uint32_t from, const platform::StopSignal& shutdown) {
  auto request = std::make_shared<NetCopyRequest>();
  request->socket = dup(peer.socket);
  ReadNetCopyRequest(body, request.get());
  request->finished = std::make_shared<platform::StopSignal>();
  const std::shared_ptr<platform::StopSignal> finished = request->finished;
  NetMessage message;
  message.body = std::move(body);
  message.fromAddress = from;
  message.copyRequest = std::move(request);
  platform::PostOwned(peer.window, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(message)));
  pollfd fds[2] = {{finished->fd(), POLLIN, 0}, {shutdown.fd(), POLLIN, 0}};
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
}

// Waits until the block is applied: 0; 1 at shut-down or when the sender closed.
int AwaitApplied(const platform::StopSignal& done, SocketHandle socket, const platform::StopSignal& shutdown) {
  for (;;) {
    pollfd fds[3] = {{done.fd(), POLLIN, 0}, {shutdown.fd(), POLLIN, 0}, {socket, POLLRDHUP, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents) return 0;
    if (fds[1].revents || (fds[2].revents & (POLLRDHUP | POLLHUP | POLLERR))) return 1;
  }
}

void PeerConnectionThread(int row) {
  NetworkState& net = Network();
  ReceivePeer& peer = net.receivePeers[static_cast<size_t>(row)];
  const bool monitor = net.settings.monitor;
  if (monitor) LogNet("Yhteyspalvelu", "alkaa");
  peer.started = kThreadStarted;
  const uint32_t from = peer.address;
  static std::atomic<uint32_t> connections{0};
  const uint32_t connection = ++connections;
  BlockStream stream;
  bool closed = false;  // the sender went while a block waited: what is left is kept, not answered
  bool toldWaiting = false;
  // The blocks that one read brings are written to the journal, and handed on, one after
  // another; once the read is used up (or another kind of block comes) the journal is
  // synced once, each apply waited for in order, and their answers go in one send. None
  // is answered before it is on the disk and applied; a sender that waits for each
  // answer before the next block gets them one by one as before.
  struct Answer {
    BlockDone done;   // raised once the block is applied; empty: nothing to wait for
    std::string ack;  // empty: the sender wants none
  };
  std::vector<Answer> answers;
  DeferJournalSync(true);
  auto answerTaken = [&] {
    if (answers.empty()) return true;
    JournalSync();
    std::string acks;
    for (const Answer& a : answers) {
      if (closed) break;
      if (a.done && AwaitApplied(*a.done, peer.socket, net.listener.shutdown) != 0) closed = true;
      else acks += a.ack;
    }
    answers.clear();
    // The sender went meanwhile: it sends again what it did not hear of, and is told
    // apart then.
    if (closed || acks.empty()) return true;
    return platform::SendAll(peer.socket, acks.data(), acks.size(), &net.listener.shutdown, net.bounds.sendMs) == 0;
  };
  int status = ConnectionLoop(peer.socket, net.listener.shutdown, [&](const char* data, size_t n) {
    stream.Append(data, n);
    BlockHeader header;
    std::string body;
    for (;;) {
      BlockStream::Next next = stream.Take(&header, &body);
      if (next == BlockStream::Next::NeedMore) return answerTaken();
      if (next == BlockStream::Next::BadHeader) {
        answerTaken();
        return false;
      }
      auto acknowledge = [&] {
        if (!header.ackWanted) return true;
        std::string ack = FormatBlockAck(header);
        return platform::SendAll(peer.socket, ack.data(), ack.size(), &net.listener.shutdown,
                                 net.bounds.sendMs) == 0;
      };
      // What is not a change is answered after the changes before it.
      if ((body.empty() || IsNetCopyRequest(body) || IsCatchUpRequest(body)) && !answerTaken()) return false;
      if (body.empty() || IsNetCopyRequest(body)) {
        if (!acknowledge()) return false;
        if (body.empty()) continue;
        ++peer.blocksReceived;
        LendForNetCopy(peer, std::move(body), from, net.listener.shutdown);
        body.clear();
        continue;
      }
      BlockSender asker;
      if (IsCatchUpRequest(body, &asker)) {
        // What is held here is known once a competition is open: the question waits for
        // it, as blocks do. The asker sends what is missing.
        peer.peerRun = asker.run;
        if (closed) continue;
        if (!JournalOpenSignal().Raised() && !toldWaiting) {
          toldWaiting = true;
          LogNet("Yhteys odottaa kilpailun avaamista", platform::FormatIPv4(from));
        }
        if (AwaitApplied(JournalOpenSignal(), peer.socket, net.listener.shutdown) != 0) {
          closed = true;
          continue;
        }
        const std::string held = HoldingsBlock(WorkstationRun(), JournalHoldings());
        const std::string told = FormatBlockHeader(static_cast<int>(held.size()), 0, false) + held;
        if (platform::SendAll(peer.socket, told.data(), told.size(), &net.listener.shutdown, net.bounds.sendMs) != 0)
          return false;
        if (!acknowledge()) return false;
        continue;
      }
      ++peer.blocksReceived;
      // On the disk and applied before the sender hears it arrived: a kill here loses
      // nothing acknowledged.
      const uint32_t run = TakeRunMark(&body);
      int sequence = std::atoi(std::string(header.sequence, 5).c_str());
      BlockOrigin origin;
      BlockSender sender;
      std::string stamp;
      TakeBlockMarks(&body, &origin, &sender, &stamp);
      // The stamp stays with the change, in the journal too.
      body += stamp;
      // A change is told by where it was made and its number there, whichever way it
      // came: the second way it comes is a repeat. A block of an older peer is told by
      // its sender.
      const uint32_t key = origin.run ? origin.run : from;
      const uint32_t keyRun = origin.run ? origin.run : run;
      if (origin.run) sequence = static_cast<int>(origin.number);
      const platform::Hwnd window = peer.window;
      BlockDone done;
      const JournalResult kept = JournalReceivedBlock(
          body, key, sequence, connection,
          [window, from, origin, sender, text = body] {
            NetMessage message;
            message.body = text;
            message.fromAddress = from;
            message.journaled = true;
            message.origin = origin;
            message.sender = sender;
            platform::PostOwned(window, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(message)));
          },
          keyRun, header.ackWanted ? &done : nullptr, origin.run, from);
      // A change made here, under this run or an earlier one, come back round the peers:
      // taken, not applied again.
      if (kept == JournalResult::Own) {
        body.clear();
        if (header.ackWanted) answers.push_back({nullptr, FormatBlockAck(header)});
        continue;
      }
      // Applied already: only the answer was lost on the way. Not applied yet: it may be
      // one kept as not fitting, which is tried again.
      if (kept == JournalResult::Repeated && done && !done->Raised()) {
        NetMessage retry;
        retry.fromAddress = from;
        retry.retryHeld = true;
        platform::PostOwned(window, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(retry)));
      }
      if (kept == JournalResult::Repeated)
        LogNet("Sama tapahtuma uudelleen, ohitettu",
               platform::FormatIPv4(from) + " " + std::to_string(sequence) + ": " + platform::Cp1252ToUtf8(std::string_view(body).substr(0, 60)));
      if (kept == JournalResult::Waiting && !toldWaiting) {
        toldWaiting = true;
        LogNet("Vastaanotettu tapahtuma odottaa kilpailun avaamista", platform::FormatIPv4(from));
        PostStatusText("Vastaanotettuja tapahtumia odottaa kilpailutiedoston avaamista", 4);
      }
      body.clear();
      if (closed) continue;
      // The answer waits for the apply; a sender that gives up meanwhile closes, and gets
      // the answer when it sends the block again.
      // One unanswered is synced with the others all the same.
      answers.push_back({std::move(done), header.ackWanted ? FormatBlockAck(header) : std::string()});
    }
  });
  // What came after the sender went is on the disk too.
  JournalSync();
  DeferJournalSync(false);
  platform::CloseGracefully(peer.socket);
  peer.socket = kNoSocket;
  if (monitor) {
    LogNet("Yhteyspalvelu", "loppuu");
    if (status == 2) {
      PostNetNotice(Format("Lähettäjä %d. lopettaa, IP=%s, tapahtumia %d", row + 1,
                           platform::FormatIPv4(from), peer.blocksReceived),
                    "Muutos verkkoyhteyksiin");
    }
  }
  if (status == 3) {
    LogNet("Yhteyspalvelu", Format("%d. lähettäjä: virheellinen sanoma, yhteys suljettu, IP=%s",
                                   row + 1, platform::FormatIPv4(from)));
  }
  peer.address = kNoAddress;
  peer.running = false;
  net.listener.rowFreed.Raise();
}

void TagReaderConnectionThread(int row) {
  NetworkState& net = Network();
  TagReaderEntry& reader = net.tagReaders[static_cast<size_t>(row)];
  const bool monitor = net.settings.tagMonitor;
  if (monitor) LogNet("Yhteyspalvelu", "alkaa");
  reader.started = kThreadStarted;
  const uint32_t address = reader.address;
  int status = ConnectionLoop(reader.socket, net.tagListener.shutdown, [&](const char* data, size_t n) {
    // A reader's packet is what one read brings, at most 120 bytes of it.
    for (size_t at = 0; at < n; at += 120) {
      size_t part = std::min<size_t>(120, n - at);
      TagPacket packet;
      packet.bytes.resize(4 + part);
      memcpy(packet.bytes.data(), &address, 4);
      memcpy(packet.bytes.data() + 4, data + at, part);
      ++reader.packets;
      Hwnd receiver = net.readReceiverWindow;
      if (receiver != 0 && platform::IsWindow(receiver)) {
        platform::PostOwned(receiver, platform::WM_COMMAND, platform::MakeWParam(CmdRawTagPacket, 4),
                            platform::MakePayload(std::move(packet)));
      } else {
        platform::PostOwned(reader.window, MsgTagPacket, part + 4,
                            platform::MakePayload(std::move(packet)));
      }
    }
    return true;
  });
  platform::CloseGracefully(reader.socket);
  reader.socket = kNoSocket;
  if (monitor) {
    LogNet("Yhteyspalvelu", "loppuu");
    if (status == 2) {
      PostNetNotice(Format("Lukija %d. lopettaa, IP=%s, tapahtumia %d", row + 1,
                           platform::FormatIPv4(address), reader.packets),
                    "Muutos verkkoyhteyksiin");
    }
  }
  reader.running = false;
  net.tagListener.rowFreed.Raise();
}

template <class Row>
int LowestFreeRow(Row& rows) {
  for (size_t i = 0; i < std::size(rows); ++i) {
    if (!rows[i].running) return static_cast<int>(i);
  }
  return -1;
}

void AcceptPeer(int row, SocketHandle socket, uint32_t address) {
  NetworkState& net = Network();
  ReceivePeer& peer = net.receivePeers[static_cast<size_t>(row)];
  if (peer.thread.joinable()) peer.thread.join();  // an ended connection's thread
  peer.address = address;
  peer.peerRun = 0;
  peer.blocksReceived = 0;
  peer.started = 0;
  peer.socket = socket;
  peer.window = net.listener.window;
  peer.running = true;
  peer.thread = std::thread(PeerConnectionThread, row);
  if (net.settings.monitor) {
    std::string text = Format("%d. lähettäjä aloittaa, IP=%s", row + 1, platform::FormatIPv4(address));
    LogNet("Yhteys OK", text);
    PostNetNotice(text, "Muutos verkkoyhteyksiin");
  }
}

void AcceptTagReader(int freeRow, SocketHandle socket, uint32_t address) {
  NetworkState& net = Network();
  int row = freeRow;
  for (int i = 0; i < kTagReaderCount; ++i) {
    TagReaderEntry& t = net.tagReaders[static_cast<size_t>(i)];
    if (t.address == address && !t.running) {
      row = i;  // a configured reader keeps its row and count
      break;
    }
  }
  TagReaderEntry& reader = net.tagReaders[static_cast<size_t>(row)];
  if (reader.thread.joinable()) reader.thread.join();
  if (reader.address != address) {
    reader.address = address;
    reader.packets = 0;
  }
  reader.started = 0;
  reader.socket = socket;
  reader.window = net.tagListener.window;
  reader.running = true;
  reader.thread = std::thread(TagReaderConnectionThread, row);
  if (net.settings.tagMonitor) {
    std::string text = Format("%d. lukija aloittaa, IP=%s", row + 1, platform::FormatIPv4(address));
    LogNet("Yhteys OK", text);
    PostNetNotice(text, "Muutos verkkoyhteyksiin");
  }
}

// Starts a listener thread on `port`. The socket is opened here, so a port already
// taken is reported to the caller at once.
int StartListenerOn(ListenerRecord& record, Hwnd window, int port, ListenerKind kind,
                    bool monitor, const char* startLabel) {
  if (record.running) return 0;
  if (record.thread.joinable()) record.thread.join();
  record.started = 0;
  record.window = window;
  int error = 0;
  SocketHandle listener = platform::ListenTcp(static_cast<uint16_t>(port), &error);
  if (listener == kNoSocket) {
    record.started = 1;
    platform::MessageBox(window, platform::SocketErrorText(error), "bind",
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return -1;
  }
  record.port = platform::LocalPort(listener);
  record.rowFreed.Clear();
  record.running = true;
  record.started = kThreadStarted;
  record.thread = std::thread(ListenerLoop, listener, std::move(kind));
  if (monitor) LogNet(startLabel, " yhteydenottojen odottelu alkaa..");
  return 0;
}

template <class Row>
void JoinRows(Row& rows) {
  for (auto& r : rows) {
    if (r.thread.joinable()) r.thread.join();
  }
}

// The shutdown signal ends the listener and every connection thread of its table.
template <class Row>
void StopListener(ListenerRecord& record, Row& rows) {
  record.shutdown.Raise();
  if (record.thread.joinable()) record.thread.join();
  JoinRows(rows);
  record.shutdown.Clear();
}

// The sender of a send peer could not send a block or got no answer to it: the peer is
// dropped (its blocks kept), and the failure is boxed once until a send succeeds again.
void OnPeerSendFailed(SocketHandle socket, bool immediate, int error) {
  NetworkState& net = Network();
  int row = -1;
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
    if (p.socket == socket && p.peerClosed) row = i;
  }
  if (row < 0) return;
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (immediate) {
    char text[64];
    snprintf(text, sizeof text, "Lähetysvirhe %d (=%x)", error, static_cast<unsigned>(error));
    LogNet("Kirjoita_Verkkoon_Heti", text);
  }
  // Told quietly (status bar, lamp, log): a box would stop the timing window.
  PeerDropped(row, error == platform::kSocketClosed ? "yhteys katkesi" : platform::SocketErrorText(error));
  peer.failureShown = true;
}

// The connect runs on the row's own thread; the window takes its socket and says a
// failure when the outcome arrives.
void ConnectInBackground(int row, Hwnd window) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (peer.connector.joinable()) peer.connector.join();  // an ended one whose outcome was lost
  const platform::SocketHandle left = peer.connected.exchange(kNoSocket);
  if (left != kNoSocket) platform::CloseSocket(left);
  peer.connecting = true;
  peer.connector = std::thread([row, window, address = peer.address, port = peer.port, wait = net.connectWaitMs,
                                bind = net.bindAddress] {
    NetworkState& n = Network();
    int error = 0;
    const SocketHandle s = platform::ConnectTcp(address, port, wait, &error, bind, &n.connectStop);
    n.sendPeers[static_cast<size_t>(row)].connected = s;
    platform::PostMessage(window, MsgPeerSocketEvent, static_cast<platform::WParam>(row),
                          platform::MakeLParam(kFdConnectEnded, s == kNoSocket ? static_cast<uint16_t>(error) : 0));
  });
}

// Ends a connect under way (joins its thread) and closes a socket nobody took.
void StopConnecting(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.connector.joinable()) peer.connector.join();
  peer.connecting = false;
  const platform::SocketHandle left = peer.connected.exchange(kNoSocket);
  if (left != kNoSocket) platform::CloseSocket(left);
}

void OnPeerConnectEnded(int row, int error) {
  if (row < 0 || row >= kSendPeerCount) return;
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (!peer.connecting) return;
  peer.connecting = false;
  if (peer.connector.joinable()) peer.connector.join();
  const SocketHandle s = peer.connected.exchange(kNoSocket);
  if (s != kNoSocket) {
    if (peer.socket != kNoSocket) {
      platform::CloseSocket(s);  // connected again meanwhile
    } else {
      AdoptSendPeerSocket(row, s);
      PeerConnected(row);
    }
  }
  // A peer not up yet (refused, silent) is tried again by itself, as a lost one is; its
  // outbox keeps what is made meanwhile. Told quietly, never by a box.
  if (s == kNoSocket && error != platform::kSocketStopped) PeerDropped(row, platform::SocketErrorText(error));
  SendPeerConnectEnded();
}

// Connects a row; the error code of a failure, else 0.
int ConnectRow(int row) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  int error = 0;
  SocketHandle s = platform::ConnectTcp(peer.address, peer.port, net.connectWaitMs, &error,
                                        net.bindAddress, &net.connectStop);
  if (s == kNoSocket) return error;
  AdoptSendPeerSocket(row, s);
  return 0;
}

}  // namespace

void AdoptSendPeerSocket(int row, SocketHandle s) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  StopPeerSender(row, false);
  peer.socket = s;
  StartPeerSender(row);
}

void PostNetNotice(const std::string& text, const std::string& caption) {
  platform::PostOwned(Network().mainWindow, MsgNetNotice, 0,
                      platform::MakePayload(NetNotice{text, caption}));
}

void OnNetNotice(platform::WParam, platform::LParam lParam) {
  if (const NetNotice* n = platform::PayloadValue<NetNotice>(lParam)) {
    platform::MessageBox(Network().mainWindow, platform::Utf8ToCp1252(n->text),
                         platform::Utf8ToCp1252(n->caption),
                         platform::MB_OK | platform::MB_ICONINFORMATION);
  }
}

int StartReceiving(Hwnd window) {
  Network().listener.shutdown.Clear();
  return StartListener(window);
}

int StartListener(Hwnd window) {
  NetworkState& net = Network();
  ListenerKind kind{net.listener, net.settings.monitor, " Taulu on täynnä (12)", "Verkkoyhteydet",
                    [] { return LowestFreeRow(Network().receivePeers); }, AcceptPeer};
  return StartListenerOn(net.listener, window, net.settings.port, std::move(kind),
                         net.settings.monitor, "Verkkoyhteydet");
}

void StopReceiving() { StopListener(Network().listener, Network().receivePeers); }

int StartTagReceiving(Hwnd window) {
  Network().tagListener.shutdown.Clear();
  return StartTagListener(window);
}

int StartTagListener(Hwnd window) {
  NetworkState& net = Network();
  ListenerKind kind{net.tagListener, net.settings.tagMonitor, " Taulu on täynnä (8)",
                    "Lukijan päivystäjä", [] { return LowestFreeRow(Network().tagReaders); },
                    AcceptTagReader};
  return StartListenerOn(net.tagListener, window, net.settings.tagPort, std::move(kind),
                         net.settings.tagMonitor, "Lukijan päivystäjä");
}

void StopTagReceiving() { StopListener(Network().tagListener, Network().tagReaders); }

int MakeConnection(int row) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (peer.socket != kNoSocket) {
    platform::MessageBox(peer.window, "Already connected", "MakeConnection", platform::MB_OK);
    return 0;
  }
  int error = ConnectRow(row);
  if (error == platform::kSocketStopped) return -1;  // the program is closing
  if (error != 0) {
    ShowSocketError(peer.window, error, "MakeConnection");
    return -1;
  }
  return 0;
}

int ConnectSendPeers(Hwnd window) {
  std::vector<int> rows(kSendPeerCount);
  for (int i = 0; i < kSendPeerCount; ++i) rows[static_cast<size_t>(i)] = i;
  return ConnectSendPeerRows(window, rows);
}

int ConnectSendPeerRows(Hwnd window, const std::vector<int>& rows) {
  NetworkState& net = Network();
  int bound = 0;
  for (int i : rows) {
    if (i < 0 || i >= kSendPeerCount) continue;
    SendPeer& peer = net.sendPeers[static_cast<size_t>(i)];
    if (peer.blocksSent != 0 || peer.port == 0 || peer.socket != kNoSocket || peer.connecting) continue;
    EventOutputMask() |= kNetworkOutputBit;
    peer.window = window;
    ConnectInBackground(i, window);
    bound = std::max(bound, i + 1);
  }
  return bound;
}

bool AnySendPeerConnecting() {
  for (const SendPeer& p : Network().sendPeers)
    if (p.connecting) return true;
  return false;
}

void CloseSendPeer(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  StopPeerSender(row, true);
  if (peer.socket != kNoSocket) CloseSocketGracefully(peer.window, peer.socket);
  peer.socket = kNoSocket;
}

void OnPeerSocketEvent(platform::WParam wParam, platform::LParam lParam) {
  NetworkState& net = Network();
  const auto socket = static_cast<SocketHandle>(wParam);
  const uint32_t error = platform::HighWord(static_cast<uint64_t>(lParam));
  const uint32_t event = platform::LowWord(static_cast<uint64_t>(lParam));
  if (event == kFdConnect) {
    for (int i = 0; i < kSendPeerCount; ++i) {
      if (net.sendPeers[static_cast<size_t>(i)].reconnected.load() == socket) {
        PeerReconnected(i, socket);
        return;
      }
    }
    return;
  }
  if (event == kFdConnectEnded) {
    OnPeerConnectEnded(static_cast<int>(wParam), static_cast<int16_t>(error));
    return;
  }
  if (event == kFdSendFailed || event == kFdSendFailedImmediate) {
    OnPeerSendFailed(socket, event == kFdSendFailedImmediate, static_cast<int16_t>(error));
    return;
  }
  if (error == 0 && event != kFdClose) return;
  int row = -1;
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
    // A notice about a socket already closed here may name a reused descriptor.
    if (p.socket == socket && p.peerClosed) row = i;
  }
  if (row < 0) {
    if (error != 0) LogNet("TCP/IP-yhteydess\xc3\xa4 jokin virhe", platform::SocketErrorText(static_cast<int>(error)));
    return;
  }
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (net.settings.monitor) {
    std::string address = platform::FormatIPv4(peer.address);
    if (error == 0) {
      platform::MessageBox(net.mainWindow, "Osoite " + address, "Tikora-yhteys suljettu", platform::MB_OK);
    } else {
      char text[96];
      snprintf(text, sizeof text, "Osoite %s, tapahtumia % d kpl.", address.c_str(), peer.blocksSent.load());
      platform::MessageBox(net.mainWindow, text, "Tikora-yhteys katkaistu", platform::MB_OK);
    }
  }
  PeerDropped(row, error == 0 ? "ty\xf6" "asema sulki yhteyden" : platform::SocketErrorText(static_cast<int>(error)));
}

void OnTagMonitorLine(platform::WParam wParam, platform::LParam lParam) {
  std::unique_ptr<platform::Payload> block = platform::TakePayload(lParam);
  if (!block) return;
  platform::PostOwned(Network().mainWindow, MsgForeignTag,
                      platform::HighWord(wParam) | 0x40000, std::move(block));
}

void StopNetworkThreads() {
  Network().connectStop.Raise();
  StopReceiving();
  StopTagReceiving();
  StopNetCopyReader();
  // The senders drain side by side: the shut-down waits for one drain, not twelve.
  for (int i = 0; i < kSendPeerCount; ++i) AskPeerSenderToStop(i, true);
  for (int i = 0; i < kSendPeerCount; ++i) {
    StopConnecting(i);
    StopReconnecting(i);
    CloseSendPeer(i);
  }
  StopNetDevices();
  Network().connectStop.Clear();
}

}  // namespace tikora
