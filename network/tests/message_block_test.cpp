/*
 * Checks the framing of messages between workstations: a ten-byte text header with the body
 * length, an answer mark and a sequence number, then the body. Formatting and parsing are tried on
 * strings alone, the blocking send and receive over a connected loopback pair, and BlockStream on
 * bytes in memory fed to it in pieces. In several socket tests one end is driven raw, so that
 * exact bytes, a stall, a cut body or a close can be produced. Where an answer is to arrive, the
 * sender runs on a thread of its own, because SendMsgBlock waits for it.
 */
#include "network/message_block.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/work_folder.h"
#include "network/tests/loopback.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

using testing::ReceiveRaw;
using testing::SendRaw;
using testing::SocketPair;

// The work folder is a temporary directory, so the log read by Log() holds only what the running
// test wrote. TearDown lets go of the folder before temp_ is destroyed. Without a log file Log()
// gives an empty string, and the searches for a message then fail.
class MessageBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWorkFolder(temp_.path().string()); }
  void TearDown() override { SetWorkFolder(""); }
  std::string Log() {
    std::ifstream in(temp_.File("Tikora.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::TempDir temp_;
};

TEST_F(MessageBlockTest, HeadersAreFourDigitsMarkAndFiveDigits) {
  EXPECT_EQ(FormatBlockHeader(14, 4, true), "0014X00004");
  // Only the last five digits of the sequence number are kept: 123456 goes out as 23456.
  EXPECT_EQ(FormatBlockHeader(0, 0, false), "0000 00000");
  EXPECT_EQ(FormatBlockHeader(9999, 123456, false), "9999 23456");  // stays 10 bytes

  struct Case {
    const char* header;
    bool valid;
    int length;
    bool ack;
  };
  const Case cases[] = {
      {"0014X00004", true, 14, true},   {"2000 00001", true, 2000, false},
      {"0000 99999", true, 0, false},   {"0014Y00004", false, 0, false},
      {"00a4 00004", false, 0, false},  {" 014 00004", false, 0, false},
      {"0014 0000x", false, 0, false},  {"<Competitor", false, 0, false},
  };
  for (const Case& c : cases) {
    BlockHeader h;
    EXPECT_EQ(ParseBlockHeader(c.header, &h), c.valid) << c.header;
    if (!c.valid) continue;
    EXPECT_EQ(h.length, c.length) << c.header;
    EXPECT_EQ(h.ackWanted, c.ack) << c.header;
  }
  BlockHeader h;
  ASSERT_TRUE(ParseBlockHeader("0014X00004", &h));
  // The length in an answer counts the whole answer, 10 header bytes and "OK", so 12; in a block
  // it counts the body alone. The sequence is the one asked about, and there is no 'X', so an
  // answer asks for none itself.
  EXPECT_EQ(FormatBlockAck(h), "0012 00004OK");
}

TEST_F(MessageBlockTest, AcknowledgedBlockIsAnsweredWithItsSequence) {
  SocketPair p;
  const std::string record = "LSARJA 0012 1";  // 14 bytes with the blank
  std::string body = record + "2";
  std::thread sender([&] {
    EXPECT_EQ(SendMsgBlock(p.client, static_cast<uint32_t>(body.size()), body.data(), 4, true), 0);
  });
  std::string got;
  EXPECT_EQ(ReceiveMsgBlock(p.server, &got), 0);
  sender.join();
  EXPECT_EQ(got, body);

  // The wire, seen raw: header and answer.
  std::thread sender2([&] {
    EXPECT_EQ(SendMsgBlock(p.client, static_cast<uint32_t>(body.size()), body.data(), 4, true), 0);
  });
  EXPECT_EQ(ReceiveRaw(p.server, 10), "0014X00004");
  EXPECT_EQ(ReceiveRaw(p.server, 14), body);
  // Raw reads do not answer, so the test must do it by hand, or the sender would wait until its
  // bound.
  SendRaw(p.server, "0012 00004OK");
  sender2.join();
}

TEST_F(MessageBlockTest, BodiesOfEveryLengthArriveWholeWithoutAnswer) {
  SocketPair p;
  // 9999 is the longest body that four digits can state; 0 is a header with nothing after it.
  for (size_t length : {size_t{0}, size_t{1}, size_t{2000}, size_t{3000}, size_t{9999}}) {
    std::string body(length, 'x');
    for (size_t i = 0; i < length; ++i) body[i] = static_cast<char>('A' + i % 26);
    ASSERT_EQ(SendMsgBlock(p.client, static_cast<uint32_t>(length), body.data(), 7, false), 0);
    // Old content must be replaced, also by an empty body.
    std::string got = "stale";
    ASSERT_EQ(ReceiveMsgBlock(p.server, &got), 0) << length;
    EXPECT_EQ(got, body) << length;
  }
  // No 'X', no answer: nothing came back to the sender.
  EXPECT_EQ(platform::WaitSocket(p.client, nullptr, 20), platform::WaitResult::TimedOut);
}

TEST_F(MessageBlockTest, OverlongBodyIsRefusedBeforeSending) {
  SocketPair p;
  std::string body(10000, 'x');
  EXPECT_EQ(SendMsgBlock(p.client, 10000, body.data(), 1, false), kBlockTooLong);
  EXPECT_EQ(platform::WaitSocket(p.server, nullptr, 20), platform::WaitResult::TimedOut);
}

TEST_F(MessageBlockTest, GarbageHeaderIsRefusedAndLogged) {
  SocketPair p;
  SendRaw(p.client, "<Competitor><Bib>12</Bib>");
  std::string got;
  // The first ten bytes, "<Competito", are taken as the header, and the log quotes just those.
  EXPECT_EQ(ReceiveMsgBlock(p.server, &got), kBadBlockHeader);
  EXPECT_NE(Log().find("ReceiveMsgBlock virheellinen otsikko \"<Competito\""), std::string::npos);
}

TEST_F(MessageBlockTest, StalledOrClosedAnswerGivesUp) {
  SocketPair p;
  BlockBounds bounds;
  bounds.ackMs = 30;
  std::string body = "LSARJA 0012";
  // The server end stays open but never answers, so the short ackMs runs out. The 110 in the log
  // is ETIMEDOUT on Linux.
  EXPECT_EQ(SendMsgBlock(p.client, 11, body.data(), 1, true, bounds), ETIMEDOUT);
  EXPECT_NE(Log().find("Kuittauksen loppu paluukoodi 110"), std::string::npos);

  platform::CloseSocket(p.server);
  // Keeps the destructor of SocketPair from closing the same handle a second time.
  p.server = platform::kNoSocket;
  int r = SendMsgBlock(p.client, 11, body.data(), 2, true, bounds);
  EXPECT_TRUE(r == platform::kSocketClosed || r == ECONNRESET || r == EPIPE) << r;
}

TEST_F(MessageBlockTest, CutBodyGivesNothing) {
  SocketPair p;
  // The header promises 20 bytes and 9 come before the close.
  SendRaw(p.client, "0020 00001only half");
  platform::CloseSocket(p.client);
  p.client = platform::kNoSocket;
  std::string got;
  EXPECT_EQ(ReceiveMsgBlock(p.server, &got), platform::kSocketClosed);
  EXPECT_TRUE(got.empty());
}

TEST(BlockStreamTest, BlocksComeOutWholeHoweverTheBytesArrive) {
  std::string wire;
  std::string longBody(3000, 'q');
  wire += FormatBlockHeader(3000, 1, false) + longBody;
  wire += FormatBlockHeader(11, 2, true) + "LSARJA 0012";
  wire += FormatBlockHeader(0, 3, false);
  // Every split of the stream into two parts, and byte by byte.
  for (size_t cut : {size_t{1}, size_t{9}, size_t{10}, size_t{500}, size_t{3010}, size_t{3015}}) {
    BlockStream stream;
    std::vector<std::string> bodies;
    auto drain = [&] {
      BlockHeader h;
      std::string body;
      BlockStream::Next next;
      while ((next = stream.Take(&h, &body)) == BlockStream::Next::Block) bodies.push_back(body);
      EXPECT_EQ(next, BlockStream::Next::NeedMore);
    };
    stream.Append(wire.data(), cut);
    drain();
    stream.Append(wire.data() + cut, wire.size() - cut);
    drain();
    ASSERT_EQ(bodies.size(), 3u) << cut;
    EXPECT_EQ(bodies[0], longBody);
    EXPECT_EQ(bodies[1], "LSARJA 0012");
    EXPECT_EQ(bodies[2], "");
    EXPECT_EQ(stream.Pending(), 0u);
  }
  BlockStream bytewise;
  int blocks = 0;
  for (char c : wire) {
    bytewise.Append(&c, 1);
    BlockHeader h;
    std::string body;
    while (bytewise.Take(&h, &body) == BlockStream::Next::Block) ++blocks;
  }
  EXPECT_EQ(blocks, 3);
}

TEST(BlockStreamTest, GarbageAfterAGoodBlockStopsTheStream) {
  BlockStream stream;
  // "garbage!!!" fills exactly one header's ten bytes. The good block ahead of it must still come
  // out first, though both arrived in one Append.
  std::string wire = FormatBlockHeader(3, 1, false) + "abc" + "garbage!!!more";
  stream.Append(wire.data(), wire.size());
  BlockHeader h;
  std::string body;
  EXPECT_EQ(stream.Take(&h, &body), BlockStream::Next::Block);
  EXPECT_EQ(body, "abc");
  EXPECT_EQ(stream.Take(&h, &body), BlockStream::Next::BadHeader);
}

}  // namespace
}  // namespace tikora
