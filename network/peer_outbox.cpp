#include "network/peer_outbox.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/competition_file.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "services/status_bar.h"
#include "network/connection_threads.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "platform/files.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

std::string PeerName(const SendPeer& peer) {
  return platform::FormatIPv4(peer.address) + ":" + std::to_string(peer.port);
}

std::string FileBlock(const std::string& body) {
  return FormatBlockHeader(static_cast<int>(body.size()), 0, false) + body;
}

// The file beside the competition; opened once and kept for appending.
int OutboxFile(int row) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  if (peer.outboxFile < 0) peer.outboxFile = open(OutboxPath(row).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return peer.outboxFile;
}

void WriteAll(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      AppendLog("L\xe4hetysjonon kirjoitus ep\xe4onnistui:", strerror(errno));
      return;
    }
    at += static_cast<size_t>(n);
  }
}

void Keep(int row, const std::string& body) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  peer.outbox.push_back(body);
  if (peer.outbox.size() > net.outboxLimit) {
    // The oldest goes: the peer, once back, is offered the whole competition instead.
    peer.outbox.pop_front();
    if (!peer.outboxOverflowed)
      AppendLog("L\xe4hetysjono t\xe4ynn\xe4, vanhimmat tapahtumat pois:", PeerName(peer).c_str());
    peer.outboxOverflowed = true;
  }
  const int fd = OutboxFile(row);
  if (fd >= 0) WriteAll(fd, FileBlock(body));
}

void Emptied(int row) {
  const int fd = OutboxFile(row);
  if (fd >= 0 && ftruncate(fd, 0) != 0) AppendLog("L\xe4hetysjonon tyhjennys ep\xe4onnistui:", strerror(errno));
}

// Everything waiting, oldest first. With acknowledgements asked ("Jatko", "Kuittaus") a
// block leaves the outbox when the peer answered it, else when the peer's system took it.
int Flush(int row, bool ack) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  if (peer.outboxOverflowed && peer.socket != platform::kNoSocket) {
    const std::string notice = "!" + std::string(kMissedBlocksText) +
                               ": yhteys oli poikki liian kauan. Hae koko kilpailu (Imurointi verkosta).";
    if (SendMsgBlock(peer.socket, static_cast<uint32_t>(notice.size()), notice.data(), peer.blocksSent, ack,
                     net.bounds) == 0) {
      ++peer.blocksSent;
      peer.outboxOverflowed = false;
    }
  }
  while (!peer.outbox.empty() && peer.socket != platform::kNoSocket) {
    const std::string& body = peer.outbox.front();
    const int r = SendMsgBlock(peer.socket, static_cast<uint32_t>(body.size()), body.data(), peer.blocksSent, ack,
                               net.bounds);
    if (r != 0) {
      PeerDropped(row, r == platform::kSocketClosed ? "yhteys katkesi" : platform::SocketErrorText(r));
      return r;
    }
    ++peer.blocksSent;
    peer.outbox.pop_front();
  }
  if (peer.outbox.empty()) Emptied(row);
  return 0;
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
    const platform::SocketHandle s = platform::ConnectTcp(address, port, waitMs, &error, bind);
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

}  // namespace

std::string OutboxPath(int row, std::string_view competitionPath) {
  std::string competition(competitionPath);
  if (competition.empty() && Network().mainWindow) competition = platform::GetWindowText(Network().mainWindow);
  char extension[8];
  snprintf(extension, sizeof extension, ".L%02d", row + 1);
  // Without a competition file the working folder holds it.
  if (competition.find(".dat") == std::string::npos && competition.find(".DAT") == std::string::npos)
    return WorkFilePath(std::string("Tikora") + extension);
  return CompanionFilePath(competition, extension);
}

int SendToPeer(int row, const std::string& body, bool ack) {
  SendPeer& peer = Network().sendPeers[static_cast<size_t>(row)];
  Keep(row, body);
  if (peer.socket == platform::kNoSocket) return 0;
  return Flush(row, ack);
}

void PeerDropped(int row, const std::string& why) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  CloseSendPeer(row);
  const bool already = peer.dropped;
  peer.dropped = true;
  if (!already) {
    const std::string text = "Yhteys ty\xf6" "asemaan " + PeerName(peer) + " katkesi: " + why;
    LogNet("Verkkoyhteys poikki", PeerName(peer) + ": " + why);
    ShowState(text, true);
  }
  StartReconnecting(row);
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
  snprintf(count, sizeof count, ", odottaneita %zu", peer.outbox.size());
  LogNet("Verkkoyhteys palasi", PeerName(peer) + count);
  ShowState("Yhteys ty\xf6" "asemaan " + PeerName(peer) + " palasi", AnyDropped());
  Flush(row, net.settings.ackForward || net.settings.ackImmediate);
}

int LoadOutboxes() {
  NetworkState& net = Network();
  int total = 0;
  for (int row = 0; row < kSendPeerCount; ++row) {
    SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
    if (peer.address == 0) continue;
    if (peer.outboxFile >= 0) close(peer.outboxFile);
    peer.outboxFile = -1;
    std::string data;
    if (!platform::ReadWholeFile(OutboxPath(row), &data) || data.empty()) continue;
    BlockStream stream;
    stream.Append(data.data(), data.size());
    BlockHeader header;
    std::string body;
    std::deque<std::string> kept;
    while (stream.Take(&header, &body) == BlockStream::Next::Block) kept.push_back(std::move(body));
    while (kept.size() > net.outboxLimit) {
      kept.pop_front();
      peer.outboxOverflowed = true;
    }
    total += static_cast<int>(kept.size());
    for (std::string& b : kept) peer.outbox.push_back(std::move(b));
    LogNet("L\xe4hetysjono luettu", PeerName(peer) + ": " + std::to_string(kept.size()));
    if (peer.socket == platform::kNoSocket) {
      peer.dropped = true;
      if (net.sendBound < row + 1) net.sendBound = row + 1;
      StartReconnecting(row);
    } else {
      Flush(row, net.settings.ackForward || net.settings.ackImmediate);
    }
  }
  return total;
}

}  // namespace tikora
