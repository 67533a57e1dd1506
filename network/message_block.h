// Message blocks between workstations: a 10-byte ASCII header "%04d" body length, ' '
// or 'X' (acknowledgement wanted), "%05d" sequence number, then the body. The answer
// to an 'X' block is the 12 bytes "0012 %05dOK".
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"

namespace tikora {

inline constexpr int kBlockHeaderSize = 10;
inline constexpr int kBlockAckSize = 12;
inline constexpr int kMaxBlockBody = 9999;
// Results beside the socket codes of platform/socket.h.
inline constexpr int kBadBlockHeader = EPROTO;   // the stream is out of step: close it
inline constexpr int kBlockTooLong = EMSGSIZE;   // refused before anything was sent

// How long a stalled transfer is waited for before the connection is given up, in ms.
struct BlockBounds {
  int sendMs = 10000;
  int ackMs = 10000;
  int receiveMs = 10000;  // between the parts of one block, once its header began
};

struct BlockHeader {
  int length = 0;
  bool ackWanted = false;
  char sequence[5] = {'0', '0', '0', '0', '0'};  // as it came, echoed in the answer
};

// The header text; the sequence number wraps at 100000 so the header stays 10 bytes.
std::string FormatBlockHeader(int length, int sequence, bool ackWanted);
// False unless the 10 bytes are 4 digits, ' ' or 'X', and 5 digits.
bool ParseBlockHeader(const char* header, BlockHeader* out);
std::string FormatBlockAck(const BlockHeader& header);

// Sends one block and, when asked, waits for its acknowledgement. 0; kBlockTooLong;
// kSocketClosed when the peer closed before answering; ETIMEDOUT when the send or the
// answer stalled beyond the bound; another errno value.
int SendMsgBlock(platform::SocketHandle socket, uint32_t length, const char* body, int sequence,
                 bool ackWanted, const BlockBounds& bounds = {},
                 const platform::StopSignal* stop = nullptr);

// Its two halves, for a sender that waits for the answer apart from sending: the block
// (0, kBlockTooLong, ETIMEDOUT, kSocketStopped or an errno value), and the answer.
int SendBlockOnly(platform::SocketHandle socket, uint32_t length, const char* body, int sequence,
                  bool ackWanted, const BlockBounds& bounds, const platform::StopSignal* stop);
int AwaitBlockAck(platform::SocketHandle socket, const BlockBounds& bounds, const platform::StopSignal* stop);

// Reads one whole block into `body` (sized by its header) and answers an 'X' block.
// Waits for the header at most `headerWaitMs` (kNoTimeLimit: as long as it takes).
// 0; kSocketClosed; kBadBlockHeader (logged); ETIMEDOUT; kSocketStopped; an errno value.
int ReceiveMsgBlock(platform::SocketHandle socket, std::string* body, const BlockBounds& bounds = {},
                    const platform::StopSignal* stop = nullptr,
                    int headerWaitMs = platform::kNoTimeLimit);

// The run of the sending program rides after the block's text, behind a NUL where a
// receiver that reads the text as a string does not look: NUL, 'R' and 8 hex digits. A
// program starting without blocks kept for a peer begins a new run and numbers its
// blocks from 1 again, so a block is a repeat only with the same run and number.
inline constexpr size_t kRunMarkSize = 10;
// The body as it goes out; as it is when the mark would not fit a block or `run` is 0.
std::string WithRunMark(std::string_view body, uint32_t run);
// Takes the mark off a received body: its run, 0 when it has none.
uint32_t TakeRunMark(std::string* body);
// A new run, never 0.
uint32_t NewRun();

// Before the run mark, where an older receiver does not look either, two marks say where
// a change was made and who sent it on. The origin: NUL, 'O', the run of the program
// that made the change and its number there (8 hex digits each); a change that reaches a
// workstation by two ways is applied once, and one that comes back where it was made is
// not applied there. The sender: NUL, 'S', the run of the program that sent it on and the
// port it listens on (8 and 4 hex digits), so that a workstation passing a change on
// knows which of its peers it came from.
inline constexpr size_t kOriginMarkSize = 18;
inline constexpr size_t kSenderMarkSize = 14;
// Before the origin, the change's stamp (change_order.h), which stays with the change in
// the receive journal.
inline constexpr size_t kStampMarkSize = 19;
// Before the stamp, a change of a competitor names the competitor's creation (NUL, 'G',
// 16 hex digits; change_order.h).
inline constexpr size_t kCreationMarkSize = 18;
// A change longer than this leaves no room for its marks and is not sent.
inline constexpr int kMaxChangeBody =
    kMaxBlockBody - static_cast<int>(kStampMarkSize + kOriginMarkSize + kSenderMarkSize + kRunMarkSize);

struct BlockOrigin {
  uint32_t run = 0;     // 0: not known (a block of an older peer)
  uint32_t number = 0;
};
struct BlockSender {
  uint32_t run = 0;
  uint16_t port = 0;
};
std::string OriginMark(BlockOrigin origin);
std::string SenderMark(BlockSender sender);
// Takes the marks off the end of a body whose run mark is off already; what is not
// there stays 0. The change's stamp mark, when there, goes to `stampMark` as it stands
// (dropped without one).
void TakeBlockMarks(std::string* body, BlockOrigin* origin, BlockSender* sender, std::string* stampMark = nullptr);
// The run of this program as a workstation where changes are made, and the next number
// of a change made here (1..99999, the width a journal keeps).
uint32_t WorkstationRun();
uint32_t NextChangeNumber();
// Tests standing for a program started again: a new run from here on.
void StartNewWorkstationRunForTest();

// Catch-up when a connection begins: the sender asks what the receiver holds, and sends
// from its journal what the receiver lacks, whoever made it. The request has no text (an
// older receiver answers it and applies nothing): NUL, 'Q', the asker's run and listening
// port (8 and 4 hex digits). A receiver that knows it sends, before the request's answer,
// a block of what it holds: NUL, 'Y', its run (8 hex digits), then for each workstation
// of origin its run and the highest number of its changes held here (8 hex digits each).
// Its length is never that of an answer, which an older receiver sends alone.
inline constexpr size_t kCatchUpRequestSize = 14;
inline constexpr size_t kMaxHoldingsTold = (kMaxBlockBody - 10) / 16;
struct Holding {
  uint32_t run = 0;
  uint32_t highest = 0;
};
std::string CatchUpRequest(BlockSender asker);
bool IsCatchUpRequest(const std::string& body, BlockSender* asker = nullptr);
std::string HoldingsBlock(uint32_t run, const std::vector<Holding>& holdings);
bool ParseHoldings(const std::string& body, uint32_t* run, std::vector<Holding>* holdings);

// Cuts a byte stream into blocks as the bytes arrive, for receive threads that must
// not wait inside a block. A block is handed out only when its whole body is there.
class BlockStream {
 public:
  enum class Next { Block, NeedMore, BadHeader };

  void Append(const char* data, size_t length);
  // The next complete block; BadHeader leaves the stream as it is (close it).
  Next Take(BlockHeader* header, std::string* body);
  size_t Pending() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
};

}  // namespace tikora
