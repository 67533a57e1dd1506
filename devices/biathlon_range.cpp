/*
 * Turns text lines of the range into a bib kept per lane and a miss count per shooting. Bytes from
 * a serial port or a socket are cut into lines at CR or LF, ApplyShootingResult interprets each
 * line by its first digit, and a kind-2 line must have set the lane's bib before a kind-5 line can
 * be credited to anyone. The reader threads touch only the atomic lane table and hand results and
 * texts to the window as posted messages. OnPostedShootingResult takes them up there, stores the
 * misses and shows what went wrong.
 */
#include "devices/biathlon_range.h"

#include <cerrno>

#include "devices/clock_tcp_internal.h"
#include "devices/device_thread.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "services/status_bar.h"
#include "platform/serial_port.h"
#include "results/list_line.h"
#include "results/split_values.h"

namespace tikora {

LaneBibTableData& LaneBibTable() {
  static LaneBibTableData table;
  return table;
}

namespace {

constexpr int kMessagePart = 4;
constexpr uint32_t kRaised = platform::SBT_POPOUT;
constexpr platform::Colour kRed = platform::Rgb(255, 0, 0);

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

void ShowRangeMessage(const std::string& text) { SetStatusTextColoured(text, kMessagePart, kRaised, kRed); }

// The message of SetNextShootingPenalty's result; empty for success. A garbled count
// (more targets down than the range has) is logged there and told here too.
std::string PenaltyResultMessage(int result, int bib) {
  switch (result) {
    case -4: return Format("Nron %d ammunnan tulos ei kelpaa", bib);
    case -3: return Format("Nron %d kaikki sakot jo saatu", bib);
    case -2: return Format("Nroa %d ei ole kisassa", bib);
    case -1: return Format("Nron %d sarjassa ei sakkokohtia", bib);
    default: return {};
  }
}

}  // namespace

// Characters 0 to 2 are the kind and the two-digit lane; the rest depends on the kind. For example
// "212045" puts bib 45 on lane 12, and a later line starting with "512" whose characters 9 to 13
// are "11011" has four targets down, so bib 45 gets 5 - 4 = 1 miss. A kind without a case changes
// nothing but still returns its lane.
int ApplyShootingResult(std::string_view line, const ShootingPenaltySink& penalty, const RangeMessageSink& message) {
  if (line.size() < 3) return -1;
  if (line[0] == 'h') return -1;
  const int kind = Digit(line[0]);
  const int tens = Digit(line[1]);
  const int ones = Digit(line[2]);
  // A lane that is not two digits names none of the lanes 00..99.
  if (kind < 0 || tens < 0 || ones < 0) return -1;
  const int lane = tens * 10 + ones;
  std::atomic<int32_t>& bibOnLane = LaneBibTable().lanes[static_cast<size_t>(lane)];
  // The conditional yields a temporary function object, and binding it to the const reference
  // keeps it alive until the function returns.
  const RangeMessageSink& tell = message ? message : RangeMessageSink(ShowRangeMessage);
  switch (kind) {
    case 1:
    case 6:
    case 7: bibOnLane = -1; break;
    case 2: {
      // The bib is gathered in a local, so a short line or a non-digit returns before the lane is
      // changed. "000" stores 0, which kind 5 treats as no bib.
      int bib = 0;
      for (size_t p = 3; p <= 5; ++p) {
        const int d = p < line.size() ? Digit(line[p]) : -1;
        if (d < 0) return -1;
        bib = bib * 10 + d;
      }
      bibOnLane = bib;
      break;
    }
    case 5: {
      int down = 0;
      for (size_t p = 9; p <= 13; ++p) {
        const int d = p < line.size() ? Digit(line[p]) : -1;
        if (d < 0) return -1;
        down += d;
      }
      // Read once, because another reader may change the lane meanwhile; the check, the sink and
      // the message then all use the same bib. The bib stays on the lane afterwards, so the next
      // kind-5 line counts for the same competitor.
      const int bib = bibOnLane;
      if (bib < 1) {
        tell(Format("Radalla %d ei ole ampujan numeroa", lane));
        break;
      }
      const int result = penalty ? penalty(bib, 5 - down) : SetNextShootingPenalty(bib, 5 - down);
      // A posting sink returns 0 at once, so no text arises here on a reader thread; the outcome
      // is told when the message is handled.
      if (const std::string text = PenaltyResultMessage(result, bib); !text.empty()) tell(text);
      break;
    }
    default: break;
  }
  return lane;
}

// An unfinished line stays in line_ between calls, so a line may arrive in pieces. In a CR LF pair
// the LF meets an empty line and is dropped by the length test. The count includes lines that
// ApplyShootingResult turned down with -1.
int RangeLineReader::Feed(const uint8_t* data, size_t length, const ShootingPenaltySink& penalty,
                          const RangeMessageSink& message) {
  int applied = 0;
  for (size_t k = 0; k < length; ++k) {
    const char c = static_cast<char>(data[k]);
    if (c == '\r' || c == '\n') {
      if (line_.size() > 3) {
        ApplyShootingResult(line_, penalty, message);
        ++applied;
      }
      line_.clear();
    } else if (line_.size() < maxLength_) {
      line_ += c;
    } else {
      line_.back() = c;  // an overlong line keeps its last character in place
    }
  }
  return applied;
}

bool PostRangeMessage(platform::Hwnd mainWindow, const std::string& text) {
  return platform::PostOwned(mainWindow, kMsgShootingPenalty, 0, platform::MakePayload(RangeMessage{text}));
}

// Results and texts share one message number, so the payload's type decides which of the two has
// arrived. The bib starts at -1 to recognise a message from which no result could be taken.
int OnPostedShootingResult(platform::LParam lParam) {
  if (const RangeMessage* message = platform::PayloadValue<RangeMessage>(lParam)) {
    ShowRangeMessage(message->text);
    return 0;
  }
  int bib = -1;
  const int result = OnShootingPenaltyMessage(lParam, &bib);
  if (bib < 0) return result;  // no result in the message
  if (const std::string text = PenaltyResultMessage(result, bib); !text.empty()) ShowRangeMessage(text);
  return result;
}

namespace {

// Both readers hand every result and message to the GUI thread.
ShootingPenaltySink PostedPenalties(platform::Hwnd window) {
  // The window is captured by value, so the sink does not depend on this function's parameter
  // after the return.
  return [window](int bib, int misses) {
    PostShootingPenalty(window, bib, misses);
    return 0;  // the GUI thread stores it and tells its outcome
  };
}

RangeMessageSink PostedMessages(platform::Hwnd window) {
  return [window](const std::string& text) { PostRangeMessage(window, text); };
}

// Range lines cut from the socket's bytes at CR or LF; only those the range applies
// reach the parser, so the entry's event count is the number of lines applied.
class RangeFramer {
 public:
  template <class Emit>
  void Feed(uint8_t byte, DeviceIo&, Emit&& emit) {
    const char c = static_cast<char>(byte);
    if (c == '\r' || c == '\n') {
      std::string line;
      // Swapping empties the buffer before the line is emitted, also when the line is too short to
      // pass on.
      line.swap(line_);
      if (line.size() > 3) emit(line);
    } else if (line_.size() < 125) {
      line_ += c;
    } else {
      line_.back() = c;
    }
  }

 private:
  std::string line_;
};

// The flag is set under the mutex, so a thread that tests it under the same lock cannot miss the
// wake-up. Both outcomes of the open come here, after slot.state has been set to tell them apart.
void ReportStarted(PortSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.startMutex);
  slot.started = true;
  slot.startReported.notify_all();
}

}  // namespace

int ReadBiathlonSerial(int index, const std::string& path, const platform::SerialLine& line) {
  PortSlot& slot = Devices().slots[static_cast<size_t>(index)];
  slot.runFlag = 1;
  int error = 0;
  const platform::SerialHandle port = platform::OpenSerialPort(path, line, &error);
  slot.handle = port;
  if (port == platform::kNoSerial) {
    slot.runFlag = 0;
    slot.state = -1;
    slot.deviceCode = -1;
    ReportStarted(slot);
    return -1;
  }
  slot.state = 0;
  platform::RaiseModemLines(port, true);
  ReportStarted(slot);
  const ShootingPenaltySink post = PostedPenalties(slot.window);
  const RangeMessageSink tell = PostedMessages(slot.window);
  RangeLineReader reader(253);
  uint8_t buffer[256];
  int exitCode = 0;
  while (slot.runFlag == 1) {
    // The time limit brings the loop back to test runFlag even when the line is silent.
    const platform::WaitResult w = platform::WaitSerial(port, &slot.stop, 500);
    if (w == platform::WaitResult::Stopped) break;
    if (w != platform::WaitResult::Ready) continue;
    const long n = platform::ReadSerial(port, buffer, sizeof buffer, &error);
    if (n < 0) {
      exitCode = error;
      break;
    }
    reader.Feed(buffer, static_cast<size_t>(n), post, tell);
  }
  platform::CloseSerialPort(port);
  slot.handle = platform::kNoSerial;
  slot.runFlag = 0;
  slot.state = -1;
  return exitCode;
}

int ReadBiathlonTcp(NetDeviceEntry& entry, const DeviceSettings& settings) {
  const ShootingPenaltySink post = PostedPenalties(entry.window);
  const RangeMessageSink tell = PostedMessages(entry.window);
  // The sinks are captured by reference, which holds because ReadClockTcp returns only when
  // reading has ended. The 5000 is its wait limit; a wait that runs out with the connection open
  // sets the quiet lamp.
  return ReadClockTcp(entry, settings, 5000, RangeFramer(),
                      [&](const std::string& line, DeviceIo&) { ApplyShootingResult(line, post, tell); });
}

}  // namespace tikora
