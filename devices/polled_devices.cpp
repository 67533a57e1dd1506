/*
 * Turns the byte streams of three timing devices into posted times, each by its own DeviceProtocol
 * class. The classes gather bytes into a line in OnByte, decode it at the carriage return and post
 * the result through DeviceIo or the GUI thread. Regnly and MicroTime poll: OnTick sends what
 * state_ calls for, WaitMs bounds the wait, and OnSilence makes a new request due when no answer
 * comes. ChampionChip takes passings as they arrive and asks only after a silence. The parsing and
 * checksum functions at the end keep no device state.
 */
#include "devices/polled_devices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/event_data.h"
#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "devices/gui_relay.h"
#include "devices/port_slots.h"
#include "core/tag_id.h"
#include "platform/codepage.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

int ElapsedMs(SteadyClock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<Ms>(SteadyClock::now() - since).count());
}

std::string TimeText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, kPrecisionHundredths);
  return text;
}

// ---- Regnly RTR ----

class Regnly : public DeviceProtocol {
 public:
  void OnTick(DeviceIo& io) override {
    if (state_ == kStart) {
      line_.clear();
      polls_ = 0;
      silentMs_ = 0;
      lastActivity_ = SteadyClock::now();
      Send(io, io.settings().rtr ? "T\r" : "?\r");
      state_ = kWaiting;
    } else if (state_ == kPollDue && SteadyClock::now() >= nextPoll_) {
      if (Send(io, "?\r")) {
        line_.clear();
        state_ = kWaiting;
        lastActivity_ = SteadyClock::now();
      } else {
        io.ShowText("Virhe kirjoituksessa kellolle", StatusColour::Red);
      }
    }
  }

  int WaitMs() const override {
    if (state_ != kPollDue) return 200;
    const auto left = std::chrono::duration_cast<Ms>(nextPoll_ - SteadyClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
  }

  void OnSilence(DeviceIo& io) override {
    const DeviceState& devices = Devices();
    if (ElapsedMs(lastActivity_) <= devices.regnlySilenceMs) return;
    silentMs_ += devices.regnlySilenceMs;
    char text[48];
    std::snprintf(text, sizeof text, "Regnly vaiti %d sek.", silentMs_ / 1000);
    io.ShowText(text, StatusColour::Red);
    // With a silence limit of 5000 ms the first two silences after an opening give 5000 and 10000
    // and only repeat the poll; the third gives 15000, over twice the limit, and goes back to the
    // opening, which also resets the sum.
    state_ = silentMs_ <= 2 * devices.regnlySilenceMs ? kPollDue : kStart;
    nextPoll_ = SteadyClock::now();
    lastActivity_ = SteadyClock::now();
  }

  void OnByte(uint8_t byte, DeviceIo& io) override {
    // The eighth bit is dropped, so 0xC1 is read as 'A' (0x41).
    const char c = static_cast<char>(byte & 0x7F);
    // The reference is taken at a message's first character, since the later ones arrive with a
    // delay of their own.
    if (line_.empty()) io.TakeClockReference();
    line_.push_back(c);
    lastActivity_ = SteadyClock::now();
    if (line_.size() >= 64) {
      line_.clear();
      io.ShowText("Liian pitkä sanoma", StatusColour::Red);
      return;
    }
    if (c != '\r') return;
    state_ = kPollDue;
    std::string message;
    message.swap(line_);
    // One character and the CR: the clock has nothing to report. Only this answer puts the next
    // poll off by regnlyPollMs; after a longer message nextPoll_ normally lies in the past
    // already, and the next tick polls at once.
    if (message.size() == 2) {
      Send(io, "+\r");
      ++polls_;
      nextPoll_ = SteadyClock::now() + Ms(Devices().regnlyPollMs);
      static const char kSpinner[] = {'/', '-', '\\'};
      io.ShowText(std::string(1, kSpinner[polls_ % 3]));
      return;
    }
    Handle(message, io);
  }

 private:
  enum { kStart = 0, kPollDue = 2, kWaiting = 3 };

  bool Send(DeviceIo& io, const char* command) { return io.Write(command, 2) == 2; }

  void Handle(const std::string& message, DeviceIo& io) {
    io.ShowLine(message);
    const DeviceSettings& s = io.settings();
    if (s.rtr && CheckRtrChecksum(message, message.size()) != 0) {
      // A damaged message is refused: the clock sends it again after the "-".
      Send(io, "-\r");
      io.Notice("RTR-protokolla", "Tarkiste-ero", platform::MB_ICONINFORMATION);
      return;
    }
    if (!Send(io, "+\r")) return;
    switch (message[0]) {
      case 'A':
      case 'C':
      case 'F': {
        const TimeValue t = AddDeviceOffset(ParseRegnlyTime(message), s.offset);
        const char channel = message.size() > 1 ? message[1] : 0;
        const long bib = channel == s.startGateSource ? 0 : FieldNumber(message, 4, 8);
        io.PostTimeWithBib(channel, bib, t);
        break;
      }
      // The clock's own time: shown beside the PC time it gives with the offset and used for the
      // clock check, but not posted as a competitor's.
      case 'G': {
        const TimeValue t = ParseRegnlyTime(message);
        const TimeValue pc = AddDeviceOffset(t, s.offset);
        io.Notice(TimeText(t) + " --> PC " + TimeText(pc), "Regnlyn aika", platform::MB_ICONINFORMATION);
        io.ClockCheckBox(pc);
        break;
      }
      default:
        io.Notice(platform::Cp1252ToUtf8(message), "Regnlyltä outo sanoma", platform::MB_ICONINFORMATION);
        break;
    }
  }

  int state_ = kStart;
  std::string line_;
  int polls_ = 0;
  int silentMs_ = 0;
  SteadyClock::time_point lastActivity_ = SteadyClock::now();
  SteadyClock::time_point nextPoll_ = SteadyClock::now();
};

// ---- MicroTime ----

constexpr char kMicroSignOn[] = "#1Tikora\r\nfv\r\n";
constexpr char kMicroPoll[] = "#1\r\n@q\r\n";
constexpr char kMicroFetch[] = "#1\r\n@s\r\n";
constexpr char kMicroSignOff[] = "#1Poikki\r\nfv\r\n";
constexpr char kMicroSignOffEnd[] = "#1\r\n@t\r\n";

// Asks for one line at a time: a poll goes out, the state is kWaiting, and either a recognised
// line or pollMs without bytes makes the next poll due.
class MicroTime : public DeviceProtocol {
 public:
  void TakeSlotState(int state) override { state_ = state == kFetch ? kFetch : kStart; }

  void OnStart(DeviceIo& io) override {
    io_pollMs_ = io.settings().pollMs;
    if (!SendAll(io, kMicroSignOn)) io.ShowText("Error");
    io.Pause(200);
    io.TakeClockReference();
  }

  void OnTick(DeviceIo& io) override {
    if (state_ == kStart) {
      line_.clear();
      state_ = kPollDue;
    }
    // The fetch is sent once; after it the state is kWaiting and ordinary polls follow. A failed
    // write leaves kFetch for another try.
    if (state_ == kFetch) {
      if (SendAll(io, kMicroFetch)) {
        lastActivity_ = SteadyClock::now();
        state_ = kWaiting;
      } else {
        io.ShowText("Error");
      }
    } else if (state_ == kPollDue) {
      if (SendAll(io, kMicroPoll)) {
        line_.clear();
        state_ = kWaiting;
        lastActivity_ = SteadyClock::now();
      } else {
        io.ShowText("Error");
      }
    }
  }

  int WaitMs() const override {
    if (state_ != kWaiting) return 200;  // a write that failed is tried again
    const int left = io_pollMs_ - ElapsedMs(lastActivity_);
    return left < 0 ? 0 : std::min(left, 400);
  }

  void OnSilence(DeviceIo& io) override {
    io_pollMs_ = io.settings().pollMs;
    if (state_ == kWaiting && ElapsedMs(lastActivity_) >= io_pollMs_) {
      state_ = kPollDue;
      lastActivity_ = SteadyClock::now();
    }
  }

  void OnByte(uint8_t byte, DeviceIo& io) override {
    io_pollMs_ = io.settings().pollMs;
    // Each byte restarts the silence count, so a poll does not cut into an answer that is still
    // arriving.
    lastActivity_ = SteadyClock::now();
    if (byte == '\n') return;
    if (byte >= 32) {
      if (line_.empty()) io.TakeClockReference();
      line_.push_back(static_cast<char>(byte));
      if (line_.size() >= 64) {
        line_.clear();
        io.ShowText("Overflow");
      }
      return;
    }
    if (byte != '\r' || line_.size() < 3) return;
    long value = 0;
    const int kind = ParseMicroTimeLine(line_, line_.size() - 1, &value);
    if (kind == 0) return;  // the line stays until the next poll clears it
    io.ShowLine(line_);
    line_.clear();
    state_ = kPollDue;
    long bib = 0;
    TimeValue t = 0;
    // Kind 3 carries a bib and no time, kinds 1 and 2 a time and no bib. The channel posted is the
    // kind as a digit, so kind 2 goes as '2'.
    if (kind == 3)
      bib = value;
    else
      t = AddDeviceOffset(static_cast<TimeValue>(value), io.settings().offset);
    io.PostTimeWithBib(static_cast<char>('0' + kind), bib, t);
    if (t > 0) io.ClockCheckBox(t);
  }

  void OnStop(DeviceIo& io) override {
    SendAll(io, kMicroSignOff);
    if (!SendAll(io, kMicroSignOffEnd)) io.ShowText("Error");
  }

 private:
  // TakeSlotState compares the slot's state with kFetch, so this number is shared with whatever
  // sets slot states and cannot be changed here alone.
  enum { kStart = 0, kPollDue = 2, kWaiting = 3, kFetch = 10 };

  static bool SendAll(DeviceIo& io, const char* command) {
    const size_t n = std::strlen(command);
    return io.Write(command, n) == static_cast<long>(n);
  }

  int state_ = kStart;
  std::string line_;
  // Copy of the poll setting, kept because WaitMs gets no DeviceIo to read it from.
  int io_pollMs_ = 2000;
  SteadyClock::time_point lastActivity_ = SteadyClock::now();
};

// ---- ChampionChip ----

constexpr size_t kChipCode = 6;
constexpr size_t kChipBlock = 24;

struct ChipPassing {
  std::string code;  // six characters
  TimeValue time = 0;
  platform::Hwnd window = 0;
  uint32_t message = 0;
};

// On the GUI thread: the first competitor whose tag or second tag is the chip, or the
// chip as a foreign tag for the tag window.
void DeliverChipPassing(const ChipPassing& p) {
  TagId packed{};
  const bool digits = PackTagId(packed.data(), p.code, static_cast<int>(packed.size())) > 0;
  // A tag may be stored as plain text or packed, so both forms are compared, the packed one only
  // if the code could be packed. memcmp needs a code of six characters, which PostChipTime
  // provides.
  auto carries = [&](const TagId& tag) {
    if (std::memcmp(tag.data(), p.code.data(), kChipCode) == 0) return true;  // a text tag
    return digits && TagIdsEqual(tag, packed);
  };
  EventData& e = Event();
  // The index shares the message's wParam with the channel and has 16 bits: competitor 5 is sent
  // as 0x430005, 0x43 being 'C'.
  for (int i = 0; i < e.CompetitorCount() && i <= 0xFFFF; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (carries(c.tag) || carries(c.tag2)) {
      platform::PostMessage(p.window, MsgAddCompetitorTime,
                            static_cast<platform::WParam>(i) | (static_cast<platform::WParam>('C') << 16), p.time);
      return;
    }
  }
  // A block of fixed size: the code at 0 to 5, a zero byte, a semicolon and a space, then up to 14
  // characters of time from 9, so that the last byte stays zero and ends the text.
  std::string block(kChipBlock, '\0');
  block.replace(0, kChipCode, p.code);
  block[7] = ';';
  block[8] = ' ';
  const std::string time = TimeText(p.time);
  block.replace(9, std::min(time.size(), kChipBlock - 10), time.substr(0, kChipBlock - 10));
  platform::PostOwned(p.window, MsgForeignTag, p.message, platform::MakePayload(block));
}

class ChampionChip : public DeviceProtocol {
 public:
  void OnStart(DeviceIo& io) override {
    io.ShowText("Begin");
    lastActivity_ = SteadyClock::now();
    io.Write("I49\r", 4);  // a failure is told by the write
  }

  void OnSilence(DeviceIo& io) override {
    if (ElapsedMs(lastActivity_) <= io.settings().clockLimit) return;  // Limit x 100 ms
    io.ShowText("Asking..");
    lastActivity_ = SteadyClock::now();
    io.Write("9\r", 2);
  }

  void OnByte(uint8_t byte, DeviceIo& io) override {
    lastActivity_ = SteadyClock::now();
    line_.push_back(static_cast<char>(byte));
    if (line_.size() >= 256) {
      line_.clear();
      io.ShowText("Overflow");
      return;
    }
    if (byte != '\r') return;
    std::string line;
    line.swap(line_);
    io.ShowLine(line);
    if (line.size() < 3) return;
    // n leaves out the two checksum digits and the CR: in a line of 40 characters the digits are
    // at 37 and 38 and n is 37, the least that is accepted as a passing below.
    const size_t n = line.size() - 3;
    if (n > 4 && CheckChipChecksum(line, n) != 0) {
      // A damaged line could name the wrong chip or time: shown, not used.
      io.Notice(platform::Cp1252ToUtf8(line.substr(0, n + 2)), "Tarkiste-ero", 0);
      return;
    }
    // The reader's own clock, compared with the PC's and not posted. Both are in hundredths, so a
    // difference of 250 is shown as 2.50.
    if (line[0] == '*' && line.size() > 1 && line[1] == 'I') {
      if (line.size() < 24) return;
      const TimeValue reader = AddDeviceOffset(ParseTime(std::string_view(line).substr(12, 12), kPrecisionHundredths),
                                               io.settings().offset);
      const TimeValue difference = std::abs(reader - GetClockTime(kPrecisionHundredths));
      if (difference > io.settings().clockLimit) {
        char text[96];
        std::snprintf(text, sizeof text, "PC:n ja EARin välinen aikaero %6.2f sek., %6.2f sallittu",
                      difference / 100.0, io.settings().clockLimit / 100.0);
        io.Notice(text, "Virhe", platform::MB_ICONEXCLAMATION);
      }
      return;
    }
    if (n >= 37) PostChipTime(line, io);
  }

 private:
  void PostChipTime(const std::string& line, DeviceIo& io) {
    if ((line[0] == 'I' && line[1] == 'O') || (line[0] == 'X' && line[1] == 'X' && line[2] == '0')) return;
    const TimeValue t = AddDeviceOffset(ParseTime(std::string_view(line).substr(7, 12), kPrecisionHundredths),
                                        io.settings().offset);
    if (!IsDeviceTimeOfDay(t)) {
      io.PostTime('C', t);  // shows and drops it
      return;
    }
    ChipPassing passing{line.substr(0, kChipCode), t, io.window(), MsgAddCompetitorTime};
    // The competitor table is read on the GUI thread, never from here.
    if (!RunOnGuiThread([passing] { DeliverChipPassing(passing); })) io.ShowText("Muisti loppui", StatusColour::Red);
  }

  std::string line_;
  SteadyClock::time_point lastActivity_ = SteadyClock::now();
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TimeValue ParseRegnlyTime(std::string_view message) {
  if (message.size() <= 9) return 0;
  return ParseTime(message.substr(9, 9), kPrecisionHundredths);
}

// Returns 0 for a match. The last two characters, the checksum and the CR, are left out of the
// sum. For "AB#" and a CR, 65 + 66 is 131, which modulo 128 is 3; being below 32 it is raised to
// 35, the code of '#'. A real difference can also be -1, so test only for 0.
int CheckRtrChecksum(std::string_view message, size_t length) {
  if (length < 2 || length > message.size()) return -1;
  unsigned sum = 0;
  for (size_t i = 0; i + 2 < length; ++i) sum += static_cast<unsigned char>(message[i]);
  int expected = static_cast<int>(sum % 128);
  if (expected < 32) expected += 32;
  return expected - static_cast<unsigned char>(message[length - 2]);
}

// Returns the kind told by the two marks that end the line, or 0 for an unknown one.
// "12/10:20:30.45hx" is kind 1 with the text between slash and marks as its time; another mark
// than x makes it kind 2. "xx123@P" is kind 3 with value 123, as strtol starts at index 2 and
// stops at '@'.
int ParseMicroTimeLine(std::string_view line, size_t last, long* value) {
  if (last < 1 || last >= line.size()) return 0;
  const char kind = line[last - 1];
  const char mark = line[last];
  if (kind == '@') {
    *value = line.size() > 2 ? std::strtol(std::string(line.substr(2)).c_str(), nullptr, 10) : 0;
    return mark == 'P' ? 3 : 0;
  }
  if (kind == 'h' || kind == 'i') {
    const size_t slash = line.find('/');
    // The time text ends before the two marks.
    *value = slash == std::string_view::npos || slash + 1 >= last - 1
                 ? 0
                 : ParseTime(line.substr(slash + 1, last - 1 - (slash + 1)), kPrecisionHundredths);
    return mark == 'x' ? 1 : 2;
  }
  return 0;
}

// Returns 0 when the two hex digits at n equal the sum of the first n characters modulo 256:
// "AB83" with n 2 gives 65 + 66 = 131, which is 0x83. A line too short or a character that is no
// hex digit gives -1, which counts as a mismatch.
int CheckChipChecksum(std::string_view line, size_t n) {
  if (n + 2 > line.size()) return -1;
  const int high = HexDigit(line[n]), low = HexDigit(line[n + 1]);
  if (high < 0 || low < 0) return -1;
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(line[i]);
  return (high * 16 + low) - static_cast<int>(sum % 256);
}

std::unique_ptr<DeviceProtocol> MakeRegnly() { return std::make_unique<Regnly>(); }
std::unique_ptr<DeviceProtocol> MakeMicroTime() { return std::make_unique<MicroTime>(); }
std::unique_ptr<DeviceProtocol> MakeChampionChip() { return std::make_unique<ChampionChip>(); }

}  // namespace tikora
