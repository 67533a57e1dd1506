// Blocks from another workstation, applied as the receive side applies them: each line of
// the input is one block body (an event record or a flat XML record). Another
// workstation must never crash or corrupt this one.
#include "fuzz/fuzz_support.h"
#include "network/event_apply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::SeedCompetition();
  std::string_view all(reinterpret_cast<const char*>(data), size);
  while (!all.empty()) {
    size_t end = all.find('\n');
    std::string body(all.substr(0, end));
    ApplyReceivedBlock(body);
    if (end == std::string_view::npos) break;
    all.remove_prefix(end + 1);
  }
  return 0;
}
