// Polarpro, Rei, RaceTime 2, DataClock-MX and ELTRIP-C2: devices whose protocol is a
// line or frame layout and nothing more.
#include <cstdio>
#include <mutex>
#include <string>

#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "devices/port_slots.h"

namespace tikora {
namespace {

// Hundredths of a second since midnight: 1:02:03.45 gives 3723 * 100 + 45 = 372345. The ranges are
// not checked here.
TimeValue ClockTime(int hours, int minutes, int seconds, int hundredths) {
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

// hh mm ss at `at`, two digits each; -1 when any is not a digit pair.
TimeValue DigitsTime(const std::string& line, size_t at) {
  const int h = TwoDigits(line, at), m = TwoDigits(line, at + 2), s = TwoDigits(line, at + 4);
  if (h < 0 || m < 0 || s < 0) return -1;
  return ClockTime(h, m, s, 0);
}

// ---- Polarpro ----

constexpr uint8_t kStx = 0x02, kEtx = 0x03, kEscape = 0x1F;
// Counts the raw frame, with STX, ETX and escape bytes.
constexpr size_t kMaxFrame = 62;

// 0x59 gives 59, while 0x5A gives -1 because its low half is no decimal digit.
int Bcd(uint8_t byte) {
  const int high = byte >> 4, low = byte & 0x0F;
  return high > 9 || low > 9 ? -1 : high * 10 + low;
}

// Sends the program-wide reply frame and moves it on for the next one.
void SendPolarproReply(DeviceIo& io) {
  DeviceState& devices = Devices();
  std::array<uint8_t, 16> reply;
  {
    // Copying and advancing under one lock keeps two ports from sending the same frame. The write
    // is left until after the lock, so a slow port does not hold up the others.
    std::lock_guard<std::mutex> lock(devices.polarproMutex);
    reply = devices.polarproReply;
    uint8_t* r = devices.polarproReply.data();
    // Each of the three bytes steps through eight values and wraps: 0x27 to 0x2E, 0x1F to 0x26,
    // and the odd values 0xF1 to 0xFF. They therefore move in step and repeat after eight replies.
    r[5] = r[5] == 0x2E ? 0x27 : static_cast<uint8_t>(r[5] + 1);
    r[9] = r[9] == 0x26 ? 0x1F : static_cast<uint8_t>(r[9] + 1);
    r[12] = r[12] == 0xFF ? 0xF1 : static_cast<uint8_t>(r[12] + 2);
  }
  io.Write(reply.data(), reply.size());
}

// A frame is gathered raw from STX to ETX, shown as hex, then unescaped and read. The reply goes
// out for each complete frame, also when no time could be taken from it.
class Polarpro : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    // An STX starts afresh even in the middle of a frame, so a lost ETX costs only the broken
    // frame.
    if (byte == kStx) {
      frame_.assign(1, static_cast<char>(byte));
      return;
    }
    if (frame_.empty()) return;
    frame_.push_back(static_cast<char>(byte));
    // Tested before ETX, so a frame whose ETX is byte 63 is dropped as well. Bytes are then
    // ignored until the next STX.
    if (frame_.size() > kMaxFrame) {
      frame_.clear();
      return;
    }
    if (byte != kEtx) return;
    std::string frame;
    frame.swap(frame_);
    std::string hex;
    for (char c : frame) {
      char two[4];
      // Without the cast a signed char such as 0xE2 would widen to FFFFFFE2.
      std::snprintf(two, sizeof two, "%02X", static_cast<uint8_t>(c));
      hex += two;
    }
    io.ShowText(hex);
    Post(Unescape(frame), io);
    SendPolarproReply(io);
  }

 private:
  // The byte after 0x1F carries its value plus 0x1F: 1F 22 stands for 03. Since the frame is cut
  // at a raw ETX before this runs, a 03 inside the data has to come escaped.
  static std::string Unescape(const std::string& frame) {
    std::string out;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (static_cast<uint8_t>(frame[i]) == kEscape && i + 1 < frame.size()) {
        out.push_back(static_cast<char>(static_cast<uint8_t>(frame[++i]) - kEscape));
      } else {
        out.push_back(frame[i]);
      }
    }
    return out;
  }

  // A frame too short for its time, or with a digit that is not BCD, carries no time.
  static void Post(const std::string& u, DeviceIo& io) {
    // Positions count from the STX at 0, after unescaping. The time takes bytes 5 to 8, and the
    // ETX makes ten.
    if (u.size() < 10) return;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(u[i]); };
    const int h = Bcd(byte(5)), m = Bcd(byte(6)), s = Bcd(byte(7)), c = Bcd(byte(8));
    if (h < 0 || m < 0 || s < 0 || c < 0) return;
    const char channel = byte(4) == 0xE2 ? 'M' : byte(4) == 0xE0 ? 'S' : 'Q';
    int hundredths = 0;
    switch (io.settings().precision) {
      case kPrecisionSeconds: break;
      case kPrecisionHundredths: hundredths = c; break;
      // Other precisions keep tenths only: 47 hundredths become 40.
      default: hundredths = c / 10 * 10; break;
    }
    const TimeValue t = ClockTime(h, m, s, hundredths);
    // Exactly 00:00:00.00 is not posted.
    if (t > 0) io.PostTime(channel, t);
  }

  std::string frame_;
};

// ---- Rei ----

class Rei : public DeviceProtocol {
 public:
  // A line ends at CR or at its 51st character, whichever comes first, and LF is skipped. The
  // clock reference is taken at the first byte, as near as possible to the moment the device sent
  // it.
  void OnByte(uint8_t byte, DeviceIo& io) override {
    if (byte == 0x10) {
      // The '.' holds the place of the 0x10 byte, so the fixed columns below keep their numbers.
      // It also makes the line non-empty, which keeps the next byte from taking the reference
      // again.
      line_.assign(1, '.');
      io.TakeClockReference();
      return;
    }
    if (byte == '\n') return;
    if (byte != '\r') {
      if (line_.empty()) io.TakeClockReference();
      line_.push_back(static_cast<char>(byte));
      if (line_.size() < 51) return;
    }
    std::string line;
    line.swap(line_);
    io.ShowLine(line);
    const int column = io.settings().channelIndex;
    // The time fills columns 30 to 37, hence 38. The channel column comes from the port settings
    // and may lie outside the line.
    if (line.size() < 38 || column < 0 || static_cast<size_t>(column) >= line.size()) return;
    const TimeValue base = DigitsTime(line, 30);
    const int hundredths = TwoDigits(line, 36);
    if (base < 0 || hundredths < 0) return;
    const TimeValue t = AddDeviceOffset(base + hundredths, io.settings().offset);
    const char channel = line[static_cast<size_t>(column)];
    // Start-gate lines carry no bib.
    const long bib = channel == io.settings().startGateSource ? 0 : FieldNumber(line, 12, 16);
    io.PostTimeWithBib(channel, bib, t);
    io.ClockCheckBox(t);
  }

 private:
  std::string line_;
};

// ---- RaceTime 2 ----

class RaceTime : public DeviceProtocol {
 public:
  // CR and LF both end a line; with CR LF the second finds line_ empty and is ignored. Past 253
  // characters the rest is dropped, but the line is still handled.
  void OnByte(uint8_t byte, DeviceIo& io) override {
    if (byte != '\r' && byte != '\n') {
      if (line_.empty()) io.TakeClockReference();
      if (line_.size() < 253) line_.push_back(static_cast<char>(byte));
      return;
    }
    if (line_.empty()) return;
    std::string line;
    line.swap(line_);
    io.ShowLine(line);
    if (line.size() < 29) return;
    for (size_t i = 11; i <= 13; ++i)
      if (line[i] < '0' || line[i] > '9') return;
    const int number = static_cast<int>(FieldNumber(line, 11, 13));
    // Three numbers have letters of their own; a number such as 3 becomes the character '3'.
    const char channel = number == 0     ? 'L'
                         : number == 255 ? 'M'
                         : number == 254 ? 'A'
                                         : static_cast<char>('0' + number);
    const TimeValue base = DigitsTime(line, 20);
    for (size_t i = 26; i <= 28; ++i)
      if (line[i] < '0' || line[i] > '9') return;
    if (base < 0) return;
    // Thousandths are cut, not rounded: 12:00:01.239 gives 4320100 + 23 = 4320123.
    TimeValue t = base + static_cast<TimeValue>(FieldNumber(line, 26, 28)) / 10;
    t = AddDeviceOffset(t, io.settings().offset);
    if (t <= 0) return;
    // Taken before the duplicate test, which gets the filter by address and may change lastTime.
    const TimeValue difference = t - filter_.lastTime;
    filter_.filter = io.settings().filter;
    if (IsDuplicateChannelTime(t, static_cast<uint8_t>(channel), &filter_)) {
      char text[48];
      std::snprintf(text, sizeof text, "ero %d sadasosaa", difference < 0 ? -difference : difference);
      io.ShowText(text, StatusColour::Highlight);
    } else {
      io.PostTime(channel, t);
    }
    // Runs for duplicates too, since even a repeated time tells how the device's clock stands.
    io.ClockCheckBox(t);
  }

 private:
  std::string line_;
  ChannelFilter filter_;
};

// ---- DataClock-MX ----

class DataClockMx : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    const char c = static_cast<char>(byte & 0x7F);
    if (line_.empty()) io.TakeClockReference();
    if (c == '.' && !dotSeen_) {
      // The first '.' stands at 7; what it skips is blank, never an older line's bytes.
      dotSeen_ = true;
      line_.resize(7, ' ');
      io.SetLamp(kLampQuiet);
    }
    // Records have no end mark: sixteen characters make one, and a CR or LF would count among
    // them. With the first '.' at 7, eight more complete the record.
    line_.push_back(c);
    if (line_.size() < 16) return;
    std::string line;
    line.swap(line_);
    dotSeen_ = false;
    // Both fixed places must fit, or the record is out of step with the stream. It is dropped
    // whole and reading pauses before the next try.
    if (line[4] != ' ' || line[7] != '.') {
      io.SetLamp(kLampError);
      io.Pause(Devices().mxErrorPauseMs);
      return;
    }
    const char channel = line[0];
    TimeValue t = ParseTime(std::string_view(line).substr(4), kPrecisionHundredths);
    if (t > 0) {
      t = AddDeviceOffset(t, io.settings().offset);
      filter_.filter = io.settings().filter;
      // A duplicate is shown but not posted.
      if (IsDuplicateChannelTime(t, static_cast<uint8_t>(channel), &filter_)) {
        io.SetLamp(kLampQuiet);
        io.ShowLine(line);
        return;
      }
      io.SetLamp(kLampData);
      io.PostTime(channel, t);
      // The time has already been posted: a reading outside the clock limit only turns the lamp to
      // error. This must follow the data lamp, which would otherwise hide it.
      if (!IsWithinClockLimit(t, io.clockReference(), io.settings().clockLimit))
        io.SetLamp(kLampError);
    }
    io.ShowLine(line);
  }

 private:
  std::string line_;
  bool dotSeen_ = false;
  ChannelFilter filter_;
};

// ---- ELTRIP-C2 ----

class Eltrip : public DeviceProtocol {
 public:
  // Any byte below 32 ends the line, so CR LF gives one line and one empty one that is skipped.
  void OnByte(uint8_t byte, DeviceIo& io) override {
    if (byte >= 32) {
      if (line_.size() == 24) {
        line_.clear();  // the 25th character: no line is that long
        return;
      }
      line_.push_back(static_cast<char>(byte));
      return;
    }
    std::string line;
    line.swap(line_);
    if (line.empty()) return;
    io.ShowLine(line);
    if (line.size() <= 4) return;
    const size_t comma = line.find(',');
    // The channel is the character just before the comma and eight digits must follow.
    // "12M,10203045" posts 'M' with 3723000 + 45 = 3723045.
    if (comma == std::string::npos || comma == 0 || line.size() < comma + 9) return;
    const TimeValue base = DigitsTime(line, comma + 1);
    const int hundredths = TwoDigits(line, comma + 7);
    if (base < 0 || hundredths < 0) return;
    io.PostTime(line[comma - 1], base + hundredths);
  }

 private:
  std::string line_;
};

}  // namespace

std::unique_ptr<DeviceProtocol> MakePolarpro() { return std::make_unique<Polarpro>(); }
std::unique_ptr<DeviceProtocol> MakeRei() { return std::make_unique<Rei>(); }
std::unique_ptr<DeviceProtocol> MakeRaceTime() { return std::make_unique<RaceTime>(); }
std::unique_ptr<DeviceProtocol> MakeDataClockMx() { return std::make_unique<DataClockMx>(); }
std::unique_ptr<DeviceProtocol> MakeEltrip() { return std::make_unique<Eltrip>(); }

}  // namespace tikora
