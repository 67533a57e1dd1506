/*
 * Packs message bodies into length-prefixed blocks for a socket, reads them back, and puts on and
 * takes off the binary marks that ride behind a body's text. Each mark is looked for only at the
 * end of the body, so a receiver has to strip them from the outside in: TakeRunMark first, then
 * TakeBlockMarks. The blocking functions own the whole exchange including the answer, while
 * BlockStream only cuts up bytes already read and leaves answering to its caller. The workstation
 * run and the change counter are shared by the whole process and are atomic.
 */
#include "network/message_block.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "core/log.h"

namespace tikora {

using platform::SocketHandle;

std::string FormatBlockHeader(int length, int sequence, bool ackWanted) {
  char header[kBlockHeaderSize + 1];
  // The remainder keeps the sign, so negatives are lifted back into range: 100007 gives 00007 and
  // -1 gives 99999. The length is not wrapped and must be 0..9999 for the header to keep its 10
  // bytes.
  int wrapped = sequence % 100000;
  if (wrapped < 0) wrapped += 100000;
  snprintf(header, sizeof header, "%04d %05d", length, wrapped);
  if (ackWanted) header[4] = 'X';
  return std::string(header, kBlockHeaderSize);
}

// Needs 10 readable bytes, with no terminator. `out` is written only after every byte has passed,
// so a refused header leaves it as it was. "0012X00007" gives length 12, ackWanted true and
// sequence "00007".
bool ParseBlockHeader(const char* header, BlockHeader* out) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  int length = 0;
  for (int i = 0; i < 4; ++i) {
    if (!digit(header[i])) return false;
    length = length * 10 + (header[i] - '0');
  }
  if (header[4] != ' ' && header[4] != 'X') return false;
  for (int i = 5; i < kBlockHeaderSize; ++i) {
    if (!digit(header[i])) return false;
  }
  out->length = length;
  out->ackWanted = header[4] == 'X';
  memcpy(out->sequence, header + 5, 5);
  return true;
}

std::string FormatBlockAck(const BlockHeader& header) {
  // The sequence has no terminator, so its length is given: 5 + 5 + 2 bytes make the 12 that
  // AwaitBlockAck reads.
  return "0012 " + std::string(header.sequence, 5) + "OK";
}

namespace {

void LogBadHeader(const char* header) {
  char text[64];
  char shown[kBlockHeaderSize + 1];
  // Bytes outside printable ASCII become '?', so a NUL in a garbled header does not cut the log
  // line short.
  for (int i = 0; i < kBlockHeaderSize; ++i) {
    unsigned char c = static_cast<unsigned char>(header[i]);
    shown[i] = c < 32 || c > 126 ? '?' : static_cast<char>(c);
  }
  shown[kBlockHeaderSize] = 0;
  snprintf(text, sizeof text, "virheellinen otsikko \"%s\"", shown);
  AppendLog("ReceiveMsgBlock", text);
}

int SendPart(SocketHandle socket, const char* data, size_t length, const char* label,
             const BlockBounds& bounds, const platform::StopSignal* stop) {
  int r = platform::SendAll(socket, data, length, stop, bounds.sendMs);
  if (r == ETIMEDOUT) AppendLog(label, "WSAEWOULDBLOCK");
  return r;
}

}  // namespace

int SendMsgBlock(SocketHandle socket, uint32_t length, const char* body, int sequence,
                 bool ackWanted, const BlockBounds& bounds, const platform::StopSignal* stop) {
  int r = SendBlockOnly(socket, length, body, sequence, ackWanted, bounds, stop);
  // Without an acknowledgement, 0 means only that the socket took the bytes, not that the peer
  // read them.
  if (r != 0 || !ackWanted) return r;
  return AwaitBlockAck(socket, bounds, stop);
}

int SendBlockOnly(SocketHandle socket, uint32_t length, const char* body, int sequence,
                  bool ackWanted, const BlockBounds& bounds, const platform::StopSignal* stop) {
  // Refused before the header goes out, so the connection is still in step and can carry the next
  // block.
  if (length > static_cast<uint32_t>(kMaxBlockBody)) {
    AppendLog("SendMsgBlock", "sanoma yli 9999 tavua");
    return kBlockTooLong;
  }
  std::string header = FormatBlockHeader(static_cast<int>(length), sequence, ackWanted);
  int r = SendPart(socket, header.data(), header.size(), "SendMsgBlock_send_1", bounds, stop);
  // A failure from here on can leave the peer with part of a block, and whatever followed would be
  // read as the rest of it.
  if (r != 0) return r;
  return SendPart(socket, body, length, "SendMsgBlock_send_2", bounds, stop);
}

int AwaitBlockAck(SocketHandle socket, const BlockBounds& bounds, const platform::StopSignal* stop) {
  // The answer's content is not checked: only its arrival counts.
  char answer[kBlockAckSize];
  int r = platform::ReceiveExact(socket, answer, sizeof answer, stop, bounds.ackMs);
  if (r == platform::kSocketClosed) {
    AppendLog("Yhteys poikki", "-1");
  } else if (r != 0 && r != platform::kSocketStopped) {
    char text[32];
    snprintf(text, sizeof text, "paluukoodi %d ", r);
    AppendLog("Kuittauksen loppu", text);
  }
  return r;
}

int ReceiveMsgBlock(SocketHandle socket, std::string* body, const BlockBounds& bounds,
                    const platform::StopSignal* stop, int headerWaitMs) {
  body->clear();
  char header[kBlockHeaderSize];
  // Two limits apply: the idle time before a block is bounded by headerWaitMs, the header's own
  // bytes by receiveMs. With headerWaitMs 0 the separate wait is skipped.
  if (headerWaitMs != 0) {
    platform::WaitResult w = platform::WaitSocket(socket, stop, headerWaitMs);
    if (w == platform::WaitResult::Stopped) return platform::kSocketStopped;
    if (w == platform::WaitResult::TimedOut) return ETIMEDOUT;
  }
  int r = platform::ReceiveExact(socket, header, sizeof header, stop, bounds.receiveMs);
  if (r != 0) return r;
  BlockHeader parsed;
  if (!ParseBlockHeader(header, &parsed)) {
    LogBadHeader(header);
    return kBadBlockHeader;
  }
  // Four digits cannot say more than 9999, which bounds what a peer can make this allocate.
  body->resize(static_cast<size_t>(parsed.length));
  r = platform::ReceiveExact(socket, body->data(), body->size(), stop, bounds.receiveMs);
  if (r != 0) {
    body->clear();
    return r;
  }
  // The answer goes out once the body is read, before the caller has acted on it: it confirms
  // arrival, not processing. If sending it fails, the body stays filled but the result is not 0.
  if (parsed.ackWanted) {
    std::string ack = FormatBlockAck(parsed);
    r = platform::SendAll(socket, ack.data(), ack.size(), stop, bounds.sendMs);
    if (r != 0) return r;
  }
  // A reader that keeps no journal answers the question of what it holds alone, as an
  // older peer does, and reads on.
  if (IsCatchUpRequest(*body)) return ReceiveMsgBlock(socket, body, bounds, stop, headerWaitMs);
  return 0;
}

std::string WithRunMark(std::string_view body, uint32_t run) {
  if (run == 0 || body.size() + kRunMarkSize > static_cast<size_t>(kMaxBlockBody)) return std::string(body);
  char mark[kRunMarkSize + 1];
  // The %c writes a real NUL as the first byte, so the mark has to be copied by its size; taken as
  // a C string it would be empty.
  snprintf(mark, sizeof mark, "%cR%08X", 0, run);
  return std::string(body) + std::string(mark, kRunMarkSize);
}

// Every return of 0 leaves the body uncut. "ABC" followed by NUL and "R0000001F" is 13 bytes: the
// mark is found at 3, the run is 31 and "ABC" remains.
uint32_t TakeRunMark(std::string* body) {
  if (body->size() < kRunMarkSize) return 0;
  const size_t at = body->size() - kRunMarkSize;
  if ((*body)[at] != 0 || (*body)[at + 1] != 'R') return 0;
  uint32_t run = 0;
  for (size_t i = at + 2; i < body->size(); ++i) {
    const char c = (*body)[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return 0;
    run = run << 4 | static_cast<uint32_t>(digit);
  }
  if (run == 0) return 0;
  body->resize(at);
  return run;
}

uint32_t NewRun() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  // The generator is not thread-safe, so draws take turns. Zero is drawn again because it stands
  // for "no run".
  std::lock_guard<std::mutex> guard(lock);
  uint32_t run = 0;
  while (run == 0) run = static_cast<uint32_t>(generator());
  return run;
}

namespace {

// The 8 or 4 hex digits at `at`; false when they are not.
bool ReadHex(const std::string& text, size_t at, size_t digits, uint32_t* out) {
  // There is no length check here: callers test the body's size first. `out` is set only when all
  // digits were read, and lower-case digits are refused, as the marks are written in upper case.
  uint32_t value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  *out = value;
  return true;
}

}  // namespace

std::string OriginMark(BlockOrigin origin) {
  char mark[kOriginMarkSize + 1];
  snprintf(mark, sizeof mark, "%cO%08X%08X", 0, origin.run, origin.number);
  return std::string(mark, kOriginMarkSize);
}

std::string SenderMark(BlockSender sender) {
  char mark[kSenderMarkSize + 1];
  snprintf(mark, sizeof mark, "%cS%08X%04X", 0, sender.run, sender.port);
  return std::string(mark, kSenderMarkSize);
}

// Each mark is optional; when one is absent the next test looks at the same end. With 100 bytes of
// text and stamp, origin and sender marks the body has 151 bytes: the sender is found at 137, the
// origin at 119, the stamp at 100.
void TakeBlockMarks(std::string* body, BlockOrigin* origin, BlockSender* sender, std::string* stampMark) {
  *origin = {};
  *sender = {};
  if (stampMark) stampMark->clear();
  if (body->size() >= kSenderMarkSize) {
    const size_t at = body->size() - kSenderMarkSize;
    uint32_t run = 0, port = 0;
    if ((*body)[at] == 0 && (*body)[at + 1] == 'S' && ReadHex(*body, at + 2, 8, &run) && ReadHex(*body, at + 10, 4, &port)) {
      *sender = {run, static_cast<uint16_t>(port)};
      body->resize(at);
    }
  }
  if (body->size() >= kOriginMarkSize) {
    const size_t at = body->size() - kOriginMarkSize;
    uint32_t run = 0, number = 0;
    if ((*body)[at] == 0 && (*body)[at + 1] == 'O' && ReadHex(*body, at + 2, 8, &run) &&
        ReadHex(*body, at + 10, 8, &number) && run != 0) {
      *origin = {run, number};
      body->resize(at);
    }
  }
  if (body->size() >= kStampMarkSize) {
    const size_t at = body->size() - kStampMarkSize;
    if ((*body)[at] == 0 && (*body)[at + 1] == 'T') {
      // The creation of the competitor the change was made on, when it names it, rides
      // before the stamp and stays with it.
      const size_t from =
          at >= kCreationMarkSize && (*body)[at - kCreationMarkSize] == 0 && (*body)[at - kCreationMarkSize + 1] == 'G'
              ? at - kCreationMarkSize
              : at;
      // Copied before the cut below removes it: 19 bytes, or 37 when the creation mark comes
      // along.
      if (stampMark) stampMark->assign(*body, from, body->size() - from);
      body->resize(from);
    }
  }
}

std::string CatchUpRequest(BlockSender asker) {
  char mark[kCatchUpRequestSize + 1];
  snprintf(mark, sizeof mark, "%cQ%08X%04X", 0, asker.run, asker.port);
  return std::string(mark, kCatchUpRequestSize);
}

bool IsCatchUpRequest(const std::string& body, BlockSender* asker) {
  uint32_t run = 0, port = 0;
  // The size must match exactly, so a longer body that merely ends or begins like a request is not
  // taken for one.
  if (body.size() != kCatchUpRequestSize || body[0] != 0 || body[1] != 'Q' || !ReadHex(body, 2, 8, &run) ||
      !ReadHex(body, 10, 4, &port))
    return false;
  if (asker) *asker = {run, static_cast<uint16_t>(port)};
  return true;
}

std::string HoldingsBlock(uint32_t run, const std::vector<Holding>& holdings) {
  char text[20];
  snprintf(text, sizeof text, "%cY%08X", 0, run);
  // The first byte is a NUL, so the length is given here; the pairs below hold only digits and can
  // be appended as C strings.
  std::string out(text, 10);
  // The latest runs when there are more than a block holds (a day has far fewer).
  const size_t from = holdings.size() > kMaxHoldingsTold ? holdings.size() - kMaxHoldingsTold : 0;
  // At most 624 pairs fit: 10 + 624 * 16 = 9994 bytes. Beyond that the front of the list is
  // dropped, so callers must put the latest runs last.
  for (size_t k = from; k < holdings.size(); ++k) {
    snprintf(text, sizeof text, "%08X%08X", holdings[k].run, holdings[k].highest);
    out += text;
  }
  return out;
}

bool ParseHoldings(const std::string& body, uint32_t* run, std::vector<Holding>* holdings) {
  holdings->clear();
  // Ten bytes alone are a valid, empty list, and 42 bytes hold two pairs. A 12-byte answer fails
  // the remainder test. On false, `holdings` may keep the pairs read before the bad one and must
  // not be used.
  if (body.size() < 10 || (body.size() - 10) % 16 != 0 || body[0] != 0 || body[1] != 'Y' || !ReadHex(body, 2, 8, run))
    return false;
  for (size_t at = 10; at < body.size(); at += 16) {
    Holding h;
    if (!ReadHex(body, at, 8, &h.run) || !ReadHex(body, at + 8, 8, &h.highest)) return false;
    holdings->push_back(h);
  }
  return true;
}

namespace {
std::atomic<uint32_t>& CurrentWorkstationRun() {
  // Drawn at the first call, then kept for the life of the process; atomic because it can be
  // replaced while other threads read it.
  static std::atomic<uint32_t> run{NewRun()};
  return run;
}
}  // namespace

uint32_t WorkstationRun() { return CurrentWorkstationRun().load(); }

// Only the run changes; the change numbers go on from where they were.
void StartNewWorkstationRunForTest() { CurrentWorkstationRun() = NewRun(); }

uint32_t NextChangeNumber() {
  static std::atomic<uint32_t> next{0};
  // The counter's 0 gives 1, 99998 gives 99999, and 99999 gives 1 again; 0 is never handed out.
  return next.fetch_add(1) % 99999 + 1;
}

void BlockStream::Append(const char* data, size_t length) {
  // Drop what was taken before growing, so a long-lived stream stays small.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    // Waiting until half is taken keeps the move no larger than what is dropped: 400 of 1000 bytes
    // taken stay, 500 are erased.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, length);
}

// Call it again after each Block until it gives something else, as one Append can complete
// several. The header may already be filled on NeedMore, but counts only with Block.
BlockStream::Next BlockStream::Take(BlockHeader* header, std::string* body) {
  if (Pending() < static_cast<size_t>(kBlockHeaderSize)) return Next::NeedMore;
  const char* p = buffer_.data() + start_;
  if (!ParseBlockHeader(p, header)) {
    LogBadHeader(p);
    return Next::BadHeader;
  }
  size_t whole = static_cast<size_t>(kBlockHeaderSize + header->length);
  if (Pending() < whole) return Next::NeedMore;
  body->assign(p + kBlockHeaderSize, static_cast<size_t>(header->length));
  // Only a complete block moves the start, so after NeedMore the same header is parsed afresh, and
  // a bad one is met again at each call.
  start_ += whole;
  return Next::Block;
}

}  // namespace tikora
