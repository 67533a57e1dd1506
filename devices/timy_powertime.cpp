/*
 * Bytes from a timer, over a serial port or TCP, are framed into text lines, and each line is
 * parsed into a time that is posted with its channel and bib. Two line formats are handled, each
 * with a framer and a parser that serial and TCP reading share. The framer takes the clock
 * reference as a line begins, and the parser later compares the finished time with it, so framing
 * must come first. Repeats are filtered per reader for Timy lines, but through state in Devices()
 * for Powertime lines.
 */
#include "devices/timy_powertime.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "devices/clock_tcp_internal.h"
#include "devices/device_threads_internal.h"
#include "devices/port_slots.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

// ---- framing ----

bool IsDigitAt(std::string_view line, size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; }

// " 0106 C0M 12:34:56.7890 00": the bib a number or blank, the time every digit in place.
bool IsTimyTimeLine(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The length test comes first because the fixed columns below are indexed without further
  // checks. Column 20, the second decimal, is the last one needed, hence 21 characters.
  if (line.size() < 21 || line[5] != ' ' || line[12] != ':' || line[15] != ':') return false;
  if (line[18] != '.' && line[18] != ',') return false;
  for (const size_t at : {10u, 11u, 13u, 14u, 16u, 17u, 19u, 20u})
    if (!IsDigitAt(line, at)) return false;
  // Blanks and digits may mix here, so "  12" and "0012" both pass.
  for (size_t at = 1; at <= 4; ++at)
    if (line[at] != ' ' && !IsDigitAt(line, at)) return false;
  return true;
}

// Timy: a CR completes a line of at most 31 characters. Longer runs are noise, or noise
// with a line after it: the line is taken from the tail and the rest refused, so a good
// line after the noise is never lost.
class TimyFramer {
 public:
  explicit TimyFramer(bool keepCr) : keepCr_(keepCr) {}

  template <class OnLine>
  void Feed(uint8_t byte, DeviceIo& io, OnLine onLine) {
    // The reference belongs to the first byte of a line, not to its CR, so transmission time does
    // not count against the clock limit.
    if (line_.empty()) io.TakeClockReference();
    if (byte != '\r') {
      line_.push_back(static_cast<char>(byte));
      // Without a CR the buffer would grow without end. At 513 characters the oldest 256 are
      // refused and the newest 257 stay, more than enough to hold a whole line that has just begun
      // to arrive.
      if (line_.size() > kMaxPending) {
        io.RefuseLine(std::string_view(line_).substr(0, kMaxPending / 2));
        line_.erase(0, kMaxPending / 2);
      }
      return;
    }
    // Swapping empties line_ before the callback, so the next byte starts a new line with its own
    // clock reference.
    std::string line;
    line.swap(line_);
    if (line.size() > kMaxLine) {
      // The search starts 31 characters from the end and moves right while a minimal line of 21
      // still fits. With 14 characters of noise before a 26-character line, the size is 40: the
      // search starts at 9, matches at 14, and the first 14 characters are refused.
      size_t from = line.size() - kMaxLine;
      while (from + 21 <= line.size() && !IsTimyTimeLine(std::string_view(line).substr(from))) ++from;
      if (from + 21 > line.size()) {
        io.RefuseLine(line);
        return;
      }
      io.RefuseLine(std::string_view(line).substr(0, from));
      line.erase(0, from);
    }
    // The CR is put back only after the length check, so it does not count towards the 31
    // characters.
    if (keepCr_) line.push_back('\r');
    onLine(line);
  }

 private:
  static constexpr size_t kMaxLine = 31;
  static constexpr size_t kMaxPending = 512;
  bool keepCr_;
  std::string line_;
};

// Powertime: SOH or STX starts a line, whose payload begins at 3; CR LF ends it.
class PowertimeFramer {
 public:
  template <class OnLine>
  void Feed(uint8_t byte, DeviceIo& io, OnLine onLine) {
    if (byte == 0x01 || byte == 0x02) {
      // Three blanks stand in for the columns before the payload, so the parser finds the line's
      // kind at index 3. A start byte in the middle of a line discards what was collected.
      line_.assign(3, ' ');
      started_ = true;
      crSeen_ = false;
      io.TakeClockReference();
      return;
    }
    if (byte == '\r') {
      crSeen_ = true;
      return;
    }
    // Only an LF directly after a CR ends the line; any byte in between clears crSeen_, and a lone
    // LF is stored like other data.
    if (byte == '\n' && crSeen_) {
      crSeen_ = false;
      if (!started_) return;
      started_ = false;
      std::string line;
      line.swap(line_);
      io.ShowLine(line);
      onLine(line);
      return;
    }
    crSeen_ = false;
    // Bytes outside a started line are ignored, and those beyond 126 payload characters are
    // dropped while the line still ends normally.
    if (started_ && line_.size() < 3 + 126) line_.push_back(static_cast<char>(byte));
  }

 private:
  std::string line_;
  bool started_ = false;
  bool crSeen_ = false;
};

// ---- serial threads ----

class TimySerial : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    framer_.Feed(byte, io, [&](const std::string& line) { ParseTimyLine(line, io, &filter_); });
  }

 private:
  TimyFramer framer_{true};
  // Kept beside the framer so that a repeat is recognised across lines.
  ChannelFilter filter_;
};

class PowertimeSerial : public DeviceProtocol {
 public:
  void OnStart(DeviceIo& io) override { io.SetLamp(kLampData); }
  // Silence changes the lamp to quiet until the next byte sets it back to data.
  void OnSilence(DeviceIo& io) override {
    io.RaiseModemLines(true);
    io.SetLamp(kLampQuiet);
  }
  void OnByte(uint8_t byte, DeviceIo& io) override {
    io.SetLamp(kLampData);
    framer_.Feed(byte, io, [&](const std::string& line) { ParsePowertimeLine(line, io); });
  }

 private:
  PowertimeFramer framer_;
};

}  // namespace

int ParseTimyLine(std::string_view line, DeviceIo& io, ChannelFilter* filter) {
  io.CopyToMonitor(line);
  io.ShowLine(line);
  const DeviceSettings& s = io.settings();
  // A blank at 5 marks a stored time, while a running time has a colon there, so the two branches
  // cannot both match.
  if (line.size() > 12 && line[5] == ' ' && line[12] == ':') {
    const int column = s.channelIndex;
    // A line too short for its fields is only shown.
    if (line.size() < 21 || column < 0 || static_cast<size_t>(column) >= line.size()) return 0;
    if (!IsTimyTimeLine(line)) {
      io.RefuseLine(line);
      return 0;
    }
    const char channel = line[static_cast<size_t>(column)];
    TimeValue t = ParseTime(line.substr(10, 11), kPrecisionHundredths);
    if (t < 1) return 0;
    t = AddDeviceOffset(t, s.offset);
    // A start gate time is posted with bib 0, whatever the bib columns hold.
    const long bib = channel == s.startGateSource ? 0 : FieldNumber(line, 1, 4);
    // The limit is copied from the settings for each line, before the duplicate test uses it.
    filter->filter = s.filter;
    if (IsDuplicateChannelTime(t, static_cast<uint8_t>(channel), filter)) {
      io.SetLamp(kLampQuiet);
      return 0;
    }
    io.SetLamp(kLampData);
    io.PostTimeWithBib(channel, bib, t);
    // The time has already been posted: a clock that is off only lights the error lamp.
    if (!IsWithinClockLimit(t, io.clockReference(), s.clockLimit)) io.SetLamp(kLampError);
    return 0;
  }
  // The running time is shown and checked against the clock but never posted.
  if (s.runningTime && line.size() > 5 && line[2] == ':' && line[5] == ':') {
    const std::string_view running = line.substr(0, 10);
    io.ShowLine(running);
    const TimeValue t = AddDeviceOffset(ParseTime(running, kPrecisionTenths), s.offset);
    if (!IsWithinClockLimit(t, io.clockReference(), s.clockLimit)) io.SetLamp(kLampError);
  }
  return 0;
}

int ParsePowertimeLine(std::string_view line, DeviceIo& io) {
  io.CopyToMonitor(line);
  const DeviceSettings& s = io.settings();
  if (line.size() < 4) return 1;
  const int column = s.channelIndex;
  const char kind = line[3];
  size_t from, minimum, bibFrom;
  // The netTimes setting selects one kind, and lines of the other are passed over. In both layouts
  // the minimum is the time's start plus its eight digits.
  if (kind == 'F' && !s.netTimes) {
    from = 7, minimum = 15, bibFrom = 4;
  } else if (kind == 'G' && s.netTimes) {
    from = 10, minimum = 18, bibFrom = 7;
  } else {
    return 1;
  }
  if (line.size() < minimum || column < 0 || static_cast<size_t>(column) >= line.size()) return 1;
  std::string digits(line.substr(from, 8));
  // Only G lines may have blanks in the time: "  123456" becomes "00123456" and is read as
  // 00.12.34,56. A blank in an F line gets it refused.
  if (kind == 'G') {
    for (char& c : digits)
      if (static_cast<unsigned char>(c) <= ' ') c = '0';
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits.size() < 8 || !IsDigitAt(digits, i)) {
      io.RefuseLine(line);
      return 1;
    }
  }
  const std::string text = digits.substr(0, 2) + "." + digits.substr(2, 2) + "." +
                           digits.substr(4, 2) + "," + digits.substr(6, 2);
  char channel = line[static_cast<size_t>(column)];
  if (kind == 'G' && channel == ' ') channel = 'N';
  const long bib = FieldNumber(line, bibFrom, bibFrom + 2);
  TimeValue t = ParseTime(text, kPrecisionHundredths);
  if (t < 1) return 1;
  t = AddDeviceOffset(t, s.offset);
  {
    DeviceState& devices = Devices();
    // Channel and time form one pair that several reader threads can reach, so comparing and
    // replacing them must happen under the same lock.
    std::lock_guard<std::mutex> lock(devices.powertimeMutex);
    // Only a repeat within the filter is dropped: an earlier time on the channel (the
    // timer's memory sent again, a time set right) is a time of its own.
    const int64_t difference = static_cast<int64_t>(t) - devices.powertimeTime;
    // A dropped repeat does not move the stored time. With a filter of 100 and times at 0, 60 and
    // 120 hundredths, 60 is dropped and 120 passes, being measured from 0.
    if (s.filter >= 1 && channel == devices.powertimeChannel && std::llabs(difference) < s.filter) {
      char note[48];
      std::snprintf(note, sizeof note, "ero %lld sadasosaa", static_cast<long long>(difference));
      io.ShowText(note);
      return 1;
    }
    // A garbled clock is shown and dropped below; the filter keeps its last good time.
    if (IsDeviceTimeOfDay(t)) {
      devices.powertimeChannel = channel;
      devices.powertimeTime = t;
    }
  }
  io.PostTimeWithBib(channel, bib, t);
  // Channel N, given to G lines with a blank channel, is exempt from the clock comparison.
  if (s.clockLimit >= 1 && channel != 'N' &&
      !IsWithinClockLimit(t, io.clockReference(), s.clockLimit))
    io.SetLamp(kLampError);
  return 1;
}

int ReadTimyTcp(NetDeviceEntry& entry, const DeviceSettings& settings) {
  // Declared outside the callback so that it carries over from line to line during the read.
  ChannelFilter filter;
  return ReadClockTcp(entry, settings, 5000, TimyFramer(false),
                      [&](const std::string& line, DeviceIo& io) { ParseTimyLine(line, io, &filter); });
}

int ReadOmegaTcp(NetDeviceEntry& entry, const DeviceSettings& settings) {
  return ReadClockTcp(entry, settings, 2000, PowertimeFramer(),
                      [](const std::string& line, DeviceIo& io) { ParsePowertimeLine(line, io); });
}

std::unique_ptr<DeviceProtocol> MakeTimySerial() { return std::make_unique<TimySerial>(); }
std::unique_ptr<DeviceProtocol> MakePowertimeSerial() { return std::make_unique<PowertimeSerial>(); }

}  // namespace tikora
