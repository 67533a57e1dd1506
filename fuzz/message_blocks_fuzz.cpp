// The byte stream of a connection from another workstation, cut into blocks as the
// receive threads cut it (in pieces of any size) and each block applied as received. A
// bad header ends the stream, as it closes the connection.
#include "fuzz/fuzz_support.h"
#include "network/event_apply.h"
#include "network/message_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::SeedCompetition();
  if (size < 1) return 0;
  // The first byte says how the bytes arrive: in pieces of 1 to 256 bytes.
  const size_t piece = static_cast<size_t>(data[0]) + 1;
  BlockStream stream;
  for (size_t at = 1; at < size; at += piece) {
    stream.Append(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
    BlockHeader header;
    std::string body;
    for (;;) {
      BlockStream::Next next = stream.Take(&header, &body);
      if (next == BlockStream::Next::BadHeader) return 0;
      if (next == BlockStream::Next::NeedMore) break;
      if (static_cast<int>(body.size()) != header.length) __builtin_trap();
      ApplyReceivedBlock(body);
    }
  }
  return 0;
}
