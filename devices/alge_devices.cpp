// Alge S3, S4 and Comet: printing timers whose lines carry a channel letter and a clock
// text at fixed places.
#include <string>

#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "platform/codepage.h"

namespace tikora {
namespace {

constexpr size_t kMaxLine = 64;

// The device clock text from `from` on, plus the port's offset; 0 when there is none.
TimeValue DeviceTime(const std::string& line, size_t from, const DeviceIo& io) {
  if (from >= line.size()) return 0;
  TimeValue t = ParseTime(std::string_view(line).substr(from), kPrecisionHundredths);
  return t > 0 ? AddDeviceOffset(t, io.settings().offset) : 0;
}

// S3 and S4 collect the bytes of 32 and above, starting over after 64, until a control
// byte ends the line. True with the line in `out` when one ended.
bool CollectLine(std::string& line, uint8_t byte, char stored, DeviceIo& io, std::string* out) {
  if (byte >= 32) {
    if (line.size() >= kMaxLine) line.clear();
    if (line.empty()) io.TakeClockReference();
    line.push_back(stored);
    return false;
  }
  out->clear();
  out->swap(line);
  return true;
}

class AlgeS3 : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    std::string line;
    if (!CollectLine(line_, byte, static_cast<char>(byte), io, &line)) return;
    if (line.size() < 10) {
      if (!line.empty()) io.ShowLine(line);
      return;
    }
    char channel = 0;
    for (char c : line) {
      if (c == 'S' || c == 's')
        channel = 'S';
      else if (c == 'W' || c == 'w')
        channel = 'W';
      else if ((c == 'Z' || c == 'z') && channel == 0)
        channel = 'Z';
    }
    if (channel == 0) return;
    TimeValue t = 0;
    const size_t colon = line.find(':', 7);
    if (colon != std::string::npos) t = DeviceTime(line, colon - 2, io);
    if (t > 0) io.PostTime(channel, t);
    io.ClockCheckBox(t);
  }

 private:
  std::string line_;
};

class AlgeS4 : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    std::string line;
    if (!CollectLine(line_, byte, byte == ' ' ? '*' : static_cast<char>(byte), io, &line)) return;
    const int column = io.settings().channelIndex;
    if (line.size() < 21 || column < 0 || static_cast<size_t>(column) >= line.size()) {
      if (!line.empty()) io.ShowLine(line);
      return;
    }
    char channel;
    const char c = line[static_cast<size_t>(column)];
    if (c == 'K' || c == 'k') {
      channel = static_cast<char>('@' + FieldNumber(line, 6, 7));
    } else if (c == 'S' || c == 's') {
      channel = 'S';
    } else {
      if (line[7] != 'N') io.Notice(platform::Cp1252ToUtf8(line), "Väärä format", 0);
      return;
    }
    const TimeValue t = DeviceTime(line, 9, io);
    if (t > 0) io.PostTime(channel, t);
    io.ClockCheckBox(t);
  }

 private:
  std::string line_;
};

class AlgeComet : public DeviceProtocol {
 public:
  void OnByte(uint8_t byte, DeviceIo& io) override {
    if (byte < 32 && line_.size() + 1 < 19) return;  // too early for the end: dropped
    if (line_.size() >= kMaxLine) line_.clear();
    if (line_.empty()) io.TakeClockReference();
    line_.push_back(static_cast<char>(byte));
    if (byte >= 32) return;
    std::string line;
    line.swap(line_);
    io.ShowLine(line);
    const int column = io.settings().channelIndex;
    if (column < 0 || static_cast<size_t>(column) >= line.size() - 1) return;
    const char channel = line[static_cast<size_t>(column)];
    const TimeValue t = DeviceTime(line, 9, io);
    if (t <= 0) return;
    io.PostTime(channel, t);
    io.ClockCheckBox(t);
  }

 private:
  std::string line_;
};

}  // namespace

std::unique_ptr<DeviceProtocol> MakeAlgeS3() { return std::make_unique<AlgeS3>(); }
std::unique_ptr<DeviceProtocol> MakeAlgeS4() { return std::make_unique<AlgeS4>(); }
std::unique_ptr<DeviceProtocol> MakeAlgeComet() { return std::make_unique<AlgeComet>(); }

}  // namespace tikora
