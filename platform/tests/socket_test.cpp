/*
 * Checks the TCP calls over the loopback address, with both ends in the same process. The transfer
 * tests start from a connected pair and use its two ends as peers, with a second thread where one
 * end would otherwise block or where the stop signal must come from outside. Send and receive
 * return 0 for success and otherwise an errno value or one of the socket codes for closed and
 * stopped.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace tikora::platform {
namespace {

uint32_t Loopback() {
  uint32_t a = 0;
  ParseIPv4("127.0.0.1", &a);
  return a;
}

// A connected pair over 127.0.0.1: `client` connected out, `server` accepted.
struct Pair {
  SocketHandle listener = kNoSocket, client = kNoSocket, server = kNoSocket;
  // Port 0 lets the system pick a free port, which LocalPort then tells the client. Connecting
  // before accepting works in one thread because the system completes the connection in the
  // listener's queue.
  Pair() {
    int error = 0;
    listener = ListenTcp(0, &error);
    EXPECT_NE(listener, kNoSocket) << error;
    client = ConnectTcp(Loopback(), LocalPort(listener), 5000, &error);
    EXPECT_NE(client, kNoSocket) << error;
    EXPECT_EQ(WaitSocket(listener, nullptr, 5000), WaitResult::Ready);
    server = AcceptTcp(listener, nullptr, &error);
    EXPECT_NE(server, kNoSocket) << error;
  }
  ~Pair() {
    CloseSocket(client);
    CloseSocket(server);
    CloseSocket(listener);
  }
};

TEST(SocketTest, AddressesFormatAndParse) {
  uint32_t a = 0;
  ASSERT_TRUE(ParseIPv4("192.168.10.2", &a));
  EXPECT_EQ(FormatIPv4(a), "192.168.10.2");
  EXPECT_FALSE(ParseIPv4("192.168.10", &a));
  EXPECT_FALSE(ParseIPv4("host", &a));
  ASSERT_TRUE(ResolveIPv4("localhost", &a));
  EXPECT_EQ(FormatIPv4(a), "127.0.0.1");
}

TEST(SocketTest, BytesArriveWholeAndCloseIsSeen) {
  Pair p;
  std::string sent(100000, 'a');
  // The repeating alphabet makes a lost or misplaced piece show up in the comparison, which a
  // single letter would hide.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
  // Sending runs in its own thread, since a send larger than the socket buffers finishes only
  // while the other end reads.
  std::thread writer([&] { EXPECT_EQ(SendAll(p.client, sent.data(), sent.size(), nullptr, 5000), 0); });
  std::string got(sent.size(), 0);
  EXPECT_EQ(ReceiveExact(p.server, got.data(), got.size(), nullptr, 5000), 0);
  writer.join();
  EXPECT_EQ(got, sent);

  CloseSocket(p.client);
  // Keeps the destructor of the pair from closing the same handle again.
  p.client = kNoSocket;
  ASSERT_EQ(WaitSocket(p.server, nullptr, 5000), WaitResult::Ready);
  char c;
  EXPECT_EQ(ReceiveExact(p.server, &c, 1, nullptr, 5000), kSocketClosed);
}

TEST(SocketTest, WaitsEndOnTheirBoundOrTheStopSignal) {
  Pair p;
  char buffer[4];
  EXPECT_EQ(ReceiveExact(p.server, buffer, sizeof buffer, nullptr, 20), ETIMEDOUT);

  StopSignal stop;
  // The raise may come before or after the receive starts to wait; both must end it, as the signal
  // stays raised until Clear.
  std::thread raiser([&] { stop.Raise(); });
  EXPECT_EQ(ReceiveExact(p.server, buffer, sizeof buffer, &stop, kNoTimeLimit), kSocketStopped);
  raiser.join();
  EXPECT_TRUE(stop.Raised());
  stop.Clear();
  EXPECT_FALSE(stop.Raised());

  // A peer that never reads: the sender gives up once nothing more fits for the bound.
  std::string big(1 << 20, 'x');
  int r = 0;
  // Offers at most 64 pieces of 1 MiB and stops at the first one that fails.
  for (int i = 0; i < 64 && r == 0; ++i) r = SendAll(p.client, big.data(), big.size(), nullptr, 50);
  EXPECT_EQ(r, ETIMEDOUT);
}

TEST(SocketTest, TakenPortAndRefusedConnectAreErrors) {
  int error = 0;
  SocketHandle first = ListenTcp(0, &error);
  ASSERT_NE(first, kNoSocket);
  uint16_t port = LocalPort(first);
  // SO_REUSEADDR does not let a second listener share an active one.
  EXPECT_EQ(ListenTcp(port, &error), kNoSocket);
  EXPECT_EQ(error, EADDRINUSE);
  CloseSocket(first);
  // The port was in use a moment ago and now has no listener, so the connect is refused at once
  // instead of timing out.
  EXPECT_EQ(ConnectTcp(Loopback(), port, 2000, &error), kNoSocket);
  EXPECT_EQ(error, ECONNREFUSED);
}

}  // namespace
}  // namespace tikora::platform
