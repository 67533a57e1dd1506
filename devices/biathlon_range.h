// The biathlon range system (device code 147): per shooting lane, which competitor lies
// on it and how many of the five targets fell. A line of the range becomes a miss count
// at the competitor's next shooting place.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/serial_port.h"
#include "platform/window/messages.h"

namespace tikora {

// The bib on each lane 00..99; -1 (or 0, the start value) none. Kept for the whole run
// and shared by every range reader.
struct LaneBibTableData {
  std::array<std::atomic<int32_t>, 100> lanes{};
  void Reset() {
    for (auto& lane : lanes) lane = 0;
  }
};
LaneBibTableData& LaneBibTable();

// Where a kind-5 line's misses go: SetNextShootingPenalty's results (competitor index,
// -1 no shooting places, -2 no such bib, -3 every place has a count).
using ShootingPenaltySink = std::function<int(int bib, int misses)>;
// Where the messages go (status-bar part 4, red).
using RangeMessageSink = std::function<void(const std::string& text)>;

// Applies one complete line; returns the lane, -1 for kind 'h' and for a line that names
// no lane. Without sinks the misses are stored at once (GUI thread) and the messages
// shown in the status bar.
int ApplyShootingResult(std::string_view line, const ShootingPenaltySink& penalty = {},
                        const RangeMessageSink& message = {});

// Cuts a byte stream into range lines at CR or LF; lines of more than 3 characters are
// applied. One per reader: two readers never mix their lines.
class RangeLineReader {
 public:
  explicit RangeLineReader(size_t maxLength) : maxLength_(maxLength) {}
  // Returns the number of lines applied.
  int Feed(const uint8_t* data, size_t length, const ShootingPenaltySink& penalty,
           const RangeMessageSink& message);

 private:
  size_t maxLength_;
  std::string line_;
};

// The readers run on their own threads; the competitor records and the status bar belong
// to the GUI thread. Each shooting result and each message goes there as a
// kMsgShootingPenalty message, so they are applied in arrival order: a result as
// PostShootingPenalty posts it, a message as PostRangeMessage does.
struct RangeMessage {
  std::string text;  // cp1252
};
bool PostRangeMessage(platform::Hwnd mainWindow, const std::string& text);
// The main window's handler of kMsgShootingPenalty: stores a posted result and shows its
// message (part 4 of the status bar, raised, red), or shows a posted message. Returns
// SetNextShootingPenalty's result, 0 for a message.
int OnPostedShootingResult(platform::LParam lParam);

// The serial reader of a device slot, started by the slot for code 147. Ends with 0
// after a stop, the error code of a failed read, or -1 when the port could not be opened.
int ReadBiathlonSerial(int slot, const std::string& path, const platform::SerialLine& line);

// The reader behind a serial-port server (a [Network] entry of type 147). Ends with -777
// after a stop, -1 when the connection failed, minus the socket error of a failed read.
struct NetDeviceEntry;
struct DeviceSettings;
int ReadBiathlonTcp(NetDeviceEntry& entry, const DeviceSettings& settings);

}  // namespace tikora
