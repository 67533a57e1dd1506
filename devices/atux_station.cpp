/*
 * Cuts byte streams into messages, turns the timing ones into channel times and hands records from
 * another kind of link to a window. Serial and TCP input share one framer type and one handler,
 * which copies each framed message to a monitor window, if one is set, and then parses it. The
 * last accepted time and channel are in the shared device state under a mutex, so repeats are
 * filtered across both inputs. The station link has its own framing and parses nothing.
 */
#include "devices/atux_station.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "devices/clock_tcp_internal.h"
#include "devices/device_threads_internal.h"
#include "devices/port_slots.h"

namespace tikora {
namespace {

constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEtx = 0x03, kEot = 0x04;
constexpr size_t kMaxMessage = 1024;

// SOH starts a message, STX inside it is stored as '@', EOT ends it.
class AtuXFramer {
 public:
  template <class OnMessage>
  void Feed(uint8_t byte, DeviceIo& io, OnMessage onMessage) {
    // A new start discards whatever an unfinished message had collected.
    if (byte == kSoh) {
      message_.clear();
      io.TakeClockReference();
      return;
    }
    if (byte == kEot) {
      std::string message;
      message.swap(message_);
      // Messages of four bytes or fewer are dropped without being shown.
      if (message.size() > 4) onMessage(message);
      return;
    }
    message_.push_back(byte == kStx ? '@' : static_cast<char>(byte));
    if (message_.size() >= kMaxMessage) message_.clear();  // no end in sight: start over
  }

 private:
  std::string message_;
};

void CopyToAtuXMonitor(const std::string& message) {
  const platform::Hwnd monitor = Devices().atuxMonitorWindow.load();
  if (monitor == 0) return;
  // The copy is optional: when memory runs out it is lost, and the caller still parses the
  // message.
  try {
    platform::PostOwned(monitor, MsgForeignTag, message.size(), platform::MakePayload(message));
  } catch (const std::bad_alloc&) {
  }
}

void HandleAtuXMessage(const std::string& message, DeviceIo& io) {
  CopyToAtuXMonitor(message);
  ParseAtuXMessage(message, io);
}

class AtuXSerial : public DeviceProtocol {
 public:
  void OnTick(DeviceIo& io) override {
    // The request goes out on the first tick only; the flag is never set again.
    if (versionDue_) {
      io.Write(kAtuXVersionRequest, sizeof kAtuXVersionRequest - 1);
      versionDue_ = false;
    }
  }
  int WaitMs() const override { return 500; }
  void OnByte(uint8_t byte, DeviceIo& io) override {
    framer_.Feed(byte, io, [&](const std::string& message) { HandleAtuXMessage(message, io); });
  }

 private:
  bool versionDue_ = true;
  AtuXFramer framer_;
};

// The station link: STX starts a record, ETX hands it to the main window.
class StationLink : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    if (byte == kStx) {
      record_.clear();
      return;
    }
    if (byte == kEtx) {
      std::string record;
      record.swap(record_);
      if (record.size() <= 4) return;
      // Shown before the post below, which moves the text out of the record.
      io.ShowLine(record);
      // The port number travels as a character code: port 3 gives '3'.
      const platform::WParam w = platform::MakeWParam(io.message(), static_cast<uint32_t>('0' + io.comNumber()));
      try {
        platform::PostOwned(io.window(), platform::WM_COMMAND, w, platform::MakePayload(std::move(record)));
      } catch (const std::bad_alloc&) {
        io.ShowText("Muisti loppui", StatusColour::Red);
      }
      return;
    }
    // A record holds at most 1023 bytes; the next one discards it, and collecting starts again
    // from empty.
    if (record_.size() + 1 >= kMaxMessage) {
      record_.clear();
      return;
    }
    record_.push_back(static_cast<char>(byte));
  }

 private:
  std::string record_;
};

}  // namespace

// Returns the time when it was posted as accepted, and 0 for other messages, repeats and times
// outside the day.
TimeValue ParseAtuXMessage(std::string_view message, DeviceIo& io) {
  io.ShowLine(message);
  size_t from;
  if (message.substr(0, 7) == "TRIGGER")
    from = 8;
  else if (message.substr(0, 5) == "START")
    from = 6;
  else
    return 0;
  if (message.size() <= from) return 0;
  const size_t semicolon = message.find(';', from);
  // In "TRIGGER 12:34:56.78;B" the time starts at 8, the semicolon is at 19 and the channel is
  // 'B'. With nothing after the semicolon, or none at all, the channel is '@'.
  const char channel = semicolon != std::string_view::npos && semicolon + 1 < message.size() ? message[semicolon + 1] : '@';
  const TimeValue t = ParseTime(message.substr(from), kPrecisionHundredths);
  if (t < 1) return 0;
  DeviceState& devices = Devices();
  {
    // Comparing and storing happen under one lock, so two readers cannot both accept the same
    // time.
    std::lock_guard<std::mutex> lock(devices.atuxMutex);
    // Only a repeat within the filter is dropped: an earlier time on the channel (a
    // device's memory sent again, a time set right) is a time of its own, and a filter
    // of 0 keeps every time.
    const int64_t difference = static_cast<int64_t>(t) - devices.atuxTime;
    // With a filter of 50 and a last time of 1000, 951 to 1049 on the same channel are dropped,
    // while 950 and 1050 pass. A dropped time is not stored, so the distance is measured from the
    // last accepted one.
    if (io.settings().filter >= 1 && channel == devices.atuxChannel &&
        std::llabs(difference) < io.settings().filter) {
      char text[48];
      std::snprintf(text, sizeof text, "ero %lld sadasosaa", static_cast<long long>(difference));
      io.ShowText(text);
      return 0;
    }
    if (!IsDeviceTimeOfDay(t)) {
      io.PostTime(channel, t);  // shows and drops it, the filter keeps its last good time
      return 0;
    }
    devices.atuxChannel = static_cast<unsigned char>(channel);
    devices.atuxTime = t;
  }
  io.PostTime(channel, t);
  return t;
}

int ReadAtuXTcp(NetDeviceEntry& entry, const DeviceSettings& settings) {
  return ReadClockTcp(
      entry, settings, 5000, AtuXFramer(), [](const std::string& message, DeviceIo& io) { HandleAtuXMessage(message, io); },
      [](platform::SocketHandle s, DeviceIo&) {
        platform::SendAll(s, kAtuXVersionRequest, sizeof kAtuXVersionRequest - 1, nullptr, 5000);
      });
}

std::unique_ptr<DeviceProtocol> MakeAtuXSerial() { return std::make_unique<AtuXSerial>(); }
std::unique_ptr<DeviceProtocol> MakeStationLink() { return std::make_unique<StationLink>(); }

}  // namespace tikora
