// Every serial device protocol fed byte by byte: the first byte picks the device, the
// rest is line noise, a garbled clock or a real frame. No protocol may crash, read out
// of its buffer or overflow a time.
#include <vector>

#include "devices/device_thread.h"
#include "fuzz/fuzz_support.h"
#include "platform/serial_port.h"
#include "platform/socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  static const std::vector<int> codes = [] {
    fuzz::WorkDir();
    std::vector<int> found;
    for (int code = 0; code < 1000; ++code)
      if (MakeDeviceProtocol(code)) found.push_back(code);
    return found;
  }();
  if (size < 1 || codes.empty()) return 0;
  // What the protocol posts to the main window waits in the queue: a fresh one per input.
  fuzz::FreshState();
  auto protocol = MakeDeviceProtocol(codes[data[0] % codes.size()]);
  DeviceSettings settings;
  // Raised: a protocol that pauses between writes does not wait here.
  platform::StopSignal stop;
  stop.Raise();
  DeviceIo io(0, 0, -1, settings, &stop);
  protocol->OnStart(io);
  for (size_t i = 1; i < size; ++i) {
    protocol->OnByte(data[i], io);
    if (data[i] == 0xFF) protocol->OnSilence(io);
  }
  return 0;
}
