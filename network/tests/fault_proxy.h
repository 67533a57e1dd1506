// A proxy between a sending workstation and a receiving one that cuts, splits, delays
// and resets the stream, for the fault tests of the network.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/tests/loopback.h"
#include "network/message_block.h"
#include "platform/socket.h"

namespace tikora::testing {

struct ProxyPlan {
  size_t splitBytes = 0;   // forward at most this many bytes per write (0: as read)
  int delayMs = 0;         // pause before each write
  long cutAfter = -1;      // after this many bytes the connection is closed
  bool reset = false;      // ... with a reset instead of a close
  // The answers to the blocks never reach the sender (those to the changes the catch-up
  // gives too); the exchange of what each holds when the connection begins, the first
  // answer, does.
  bool dropAnswers = false;
  // What the receiver holds never reaches the sender, only the answer to its question:
  // the receiver looks like an older one, and the sender serves it from its outbox alone.
  bool hideHoldings = false;
};

class FaultProxy {
 public:
  // Forwards the next connection to 127.0.0.1:`port`, leaving from 127.0.0.<from>.
  FaultProxy(uint16_t port, int from, ProxyPlan plan) : plan_(plan) {
    int error = 0;
    listener_ = platform::ListenTcp(0, &error);
    thread_ = std::thread([this, port, from] { Serve(port, from); });
  }
  ~FaultProxy() {
    stop_.Raise();
    thread_.join();
    platform::CloseSocket(listener_);
  }
  uint16_t port() const { return platform::LocalPort(listener_); }

  // The bodies of the blocks the sender sent (as they came, with their marks), in order.
  std::vector<std::string> SentBlocks() {
    std::lock_guard<std::mutex> guard(lock_);
    return sent_;
  }

 private:
  void Serve(uint16_t port, int from) {
    if (platform::WaitSocket(listener_, &stop_, 10000) != platform::WaitResult::Ready) return;
    int error = 0;
    platform::SocketHandle client = platform::AcceptTcp(listener_, nullptr, &error);
    platform::SocketHandle target =
        platform::ConnectTcp(LoopbackAddress(), port, 5000, &error, LoopbackAddress(from));
    long forwarded = 0;
    char buffer[8192];
    std::string back;  // from the receiver, not yet a whole answer or block
    int answersPassed = 0;
    for (bool open = true; open;) {
      pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
      if (poll(fds, 3, -1) < 0 || fds[2].revents) break;
      if (fds[1].revents) {  // acknowledgements go back as they are
        long n = platform::ReceiveSome(target, buffer, sizeof buffer, &error);
        if (n <= 0) break;
        if (!plan_.dropAnswers && !plan_.hideHoldings) {
          platform::SendAll(client, buffer, static_cast<size_t>(n), &stop_, 5000);
        } else {
          back.append(buffer, static_cast<size_t>(n));
          for (BlockHeader h; back.size() >= static_cast<size_t>(kBlockHeaderSize) && ParseBlockHeader(back.data(), &h);) {
            const bool answer = h.length == kBlockAckSize;
            const size_t whole = answer ? kBlockAckSize : kBlockHeaderSize + static_cast<size_t>(h.length);
            if (back.size() < whole) break;
            const bool passes = answer ? !plan_.dropAnswers || answersPassed == 0 : !plan_.hideHoldings;
            if (passes) platform::SendAll(client, back.data(), whole, &stop_, 5000);
            if (passes && answer) ++answersPassed;
            back.erase(0, whole);
          }
        }
      }
      if (!fds[0].revents) continue;
      long n = platform::ReceiveSome(client, buffer, sizeof buffer, &error);
      if (n <= 0) break;
      {
        std::lock_guard<std::mutex> guard(lock_);
        stream_.Append(buffer, static_cast<size_t>(n));
        BlockHeader header;
        for (std::string body; stream_.Take(&header, &body) == BlockStream::Next::Block;) sent_.push_back(body);
      }
      for (long at = 0; at < n;) {
        long part = n - at;
        if (plan_.splitBytes) part = std::min(part, static_cast<long>(plan_.splitBytes));
        if (plan_.cutAfter >= 0) part = std::min(part, plan_.cutAfter - forwarded);
        if (part <= 0) {
          open = false;
          break;
        }
        if (plan_.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(plan_.delayMs));
        platform::SendAll(target, buffer + at, static_cast<size_t>(part), &stop_, 5000);
        at += part;
        forwarded += part;
      }
      if (plan_.cutAfter >= 0 && forwarded >= plan_.cutAfter) open = false;
    }
    if (plan_.reset) {
      linger l = {1, 0};
      setsockopt(target, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(target);
    } else {
      platform::CloseGracefully(target);
    }
    platform::CloseSocket(client);
  }

  ProxyPlan plan_;
  std::mutex lock_;
  BlockStream stream_;             // what the sender sent, taken apart into blocks
  std::vector<std::string> sent_;  // their bodies
  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::StopSignal stop_;
  std::thread thread_;
};

}  // namespace tikora::testing
