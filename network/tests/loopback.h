// Raw endpoints on the loopback network for the network tests: the other workstations
// and proxies that cut, split and stall.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "network/message_block.h"
#include "platform/socket.h"

namespace tikora::testing {

inline uint32_t LoopbackAddress(int last = 1) {
  uint32_t a = 0;
  platform::ParseIPv4("127.0.0." + std::to_string(last), &a);
  return a;
}

// A connected pair: `client` connected out (from 127.0.0.<from>), `server` accepted.
struct SocketPair {
  platform::SocketHandle listener = platform::kNoSocket;
  platform::SocketHandle client = platform::kNoSocket;
  platform::SocketHandle server = platform::kNoSocket;
  explicit SocketPair(int from = 1) {
    int error = 0;
    listener = platform::ListenTcp(0, &error);
    EXPECT_NE(listener, platform::kNoSocket) << error;
    client = platform::ConnectTcp(LoopbackAddress(), platform::LocalPort(listener), 5000, &error,
                                  LoopbackAddress(from));
    EXPECT_NE(client, platform::kNoSocket) << error;
    EXPECT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
    server = platform::AcceptTcp(listener, nullptr, &error);
    EXPECT_NE(server, platform::kNoSocket) << error;
  }
  ~SocketPair() {
    platform::CloseSocket(client);
    platform::CloseSocket(server);
    platform::CloseSocket(listener);
  }
};

inline void SendRaw(platform::SocketHandle s, const std::string& bytes) {
  ASSERT_EQ(platform::SendAll(s, bytes.data(), bytes.size(), nullptr, 5000), 0);
}

// Exactly n bytes, or what came before the close or the bound.
inline std::string ReceiveRaw(platform::SocketHandle s, size_t n, int timeoutMs = 5000) {
  std::string got(n, 0);
  if (platform::ReceiveExact(s, got.data(), n, nullptr, timeoutMs) != 0) return "";
  return got;
}

// The question a sender asks when its connection begins (what the peer holds), read and
// answered as an older peer answers it: the answer alone. False when something else came.
inline bool AnswerCatchUpAsOlderPeer(platform::SocketHandle s) {
  const std::string head = ReceiveRaw(s, 10);
  BlockHeader h;
  if (head.size() != 10 || !ParseBlockHeader(head.data(), &h)) return false;
  const std::string body = ReceiveRaw(s, static_cast<size_t>(h.length));
  if (!IsCatchUpRequest(body)) return false;
  SendRaw(s, FormatBlockAck(h));
  return true;
}

// True when the peer closed within the bound (any data before is dropped).
inline bool SeesClose(platform::SocketHandle s, int timeoutMs = 5000) {
  char drop[256];
  for (;;) {
    if (platform::WaitSocket(s, nullptr, timeoutMs) != platform::WaitResult::Ready) return false;
    int error = 0;
    long n = platform::ReceiveSome(s, drop, sizeof drop, &error);
    if (n == 0) return true;
    if (n < 0 && error != EAGAIN) return true;
  }
}

// A listener whose queue is full and that never accepts: a connect to it is neither
// taken nor refused, as to a machine that has gone from the network.
struct Blackhole {
  int listener = -1;
  std::vector<platform::SocketHandle> queued;
  uint16_t port = 0;
  Blackhole() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = LoopbackAddress();
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(listener, 0), 0);
    port = platform::LocalPort(listener);
    // Fill the queue until a connect hangs.
    for (int i = 0; i < 8; ++i) {
      int error = 0;
      platform::SocketHandle s = platform::ConnectTcp(LoopbackAddress(), port, 300, &error);
      if (s == platform::kNoSocket) {
        EXPECT_EQ(error, ETIMEDOUT);
        return;
      }
      queued.push_back(s);
    }
    ADD_FAILURE() << "the queue never filled";
  }
  ~Blackhole() {
    for (platform::SocketHandle s : queued) platform::CloseSocket(s);
    close(listener);
  }
};

}  // namespace tikora::testing
