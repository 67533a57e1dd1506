// What every device thread shares: its view of the main window (posting times, the
// status line, its lamp and notices), the duplicate filter and clock checks, and the
// protocol interface that cuts a byte stream into lines and times.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/time_value.h"
#include "services/device_messages.h"
#include "devices/port_settings.h"
#include "services/status_bar.h"
#include "platform/serial_port.h"

namespace tikora {

// The channel and time of the last posted time. A filter below 1 filters nothing.
struct ChannelFilter {
  int32_t filter = 0;
  int lastChannel = -1;  // none yet
  TimeValue lastTime = 0;
};

// Yes when the channel equals the remembered one and the times are less than the
// filter apart; otherwise remembers the time and answers no.
bool IsDuplicateChannelTime(TimeValue time, int channel, ChannelFilter* state);
// A device clock plus the port's offset, reckoned wide and held within +-1e9: a garbled
// clock text never wraps round into a plausible time, and differences stay in range.
TimeValue AddDeviceOffset(TimeValue time, TimeValue offset);
// What a device may hand on as a time of day: 0 up to below 24 hours.
bool IsDeviceTimeOfDay(TimeValue time);

// Yes when the limit is below 1, else whether the time is at most `limit` from the
// clock reference.
bool IsWithinClockLimit(TimeValue time, TimeValue reference, int32_t limit);

// The lamp of a thread that reads a silent line now and then: green on each byte,
// yellow after more than 10 empty reads, and yellow it stays while the line is silent.
class IdleLamp {
 public:
  int OnByte();
  int OnEmptyRead();  // the new state, or -1 when it stays

 private:
  int empty_ = 0;
};

// A thread's side of the main window. Created on the thread; every call posts.
class DeviceIo {
 public:
  DeviceIo(platform::Hwnd window, uint32_t message, int lamp, const DeviceSettings& settings,
           const platform::StopSignal* stop);

  const DeviceSettings& settings() const { return settings_; }
  platform::Hwnd window() const { return window_; }
  uint32_t message() const { return message_; }
  // The COM number of a serial device's slot (0 for a device behind a server).
  int comNumber() const { return comNumber_; }
  void SetComNumber(int n) { comNumber_ = n; }

  // The slot's message with the channel in bits 16-23. A time that is no time of day
  // (one an offset pushed past 24:00 too) is refused: shown in the status bar, logged and
  // told in a box (false).
  bool PostTime(char channel, TimeValue time);
  // MsgAddNumberTime; a bib outside 1..32767 goes as no bib (0).
  bool PostNumberTime(char channel, long bib, TimeValue time);
  // Bib mode on: PostNumberTime, else PostTime.
  bool PostTimeWithBib(char channel, long bib, TimeValue time);

  // A device line (Windows-1252 bytes) for the last status-bar part.
  void ShowLine(std::string_view line, StatusColour colour = StatusColour::Default);
  void ShowText(const std::string& utf8, StatusColour colour = StatusColour::Default);
  // Posts only changes; a thread without a lamp posts nothing.
  void SetLamp(int state);
  void FreeLamp();
  // A box for the operator; while the previous one of this thread is still open, none.
  void Notice(const std::string& text, const char* caption, uint32_t icon);

  // The program clock when the first byte of a line came.
  void TakeClockReference();
  TimeValue clockReference() const { return clockReference_; }
  // The clock-difference box when the time is more than the clock limit from the
  // reference (a limit of 0 boxes every difference). A dropped bad time boxes nothing.
  void ClockCheckBox(TimeValue time);

  // Writes to the device (replies). Set by the thread that owns a port.
  void SetPort(platform::SerialHandle handle) { port_ = handle; }
  long Write(const void* data, size_t length);
  void RaiseModemLines(bool dtr);
  // Waits `ms` unless the thread is told to stop first; false then.
  bool Pause(int ms);

  // The Timy/Powertime monitor window, when it is open: a copy of the raw line.
  void CopyToMonitor(std::string_view line);

  // A device line that does not parse is refused whole: the operator sees it in red and
  // the log keeps its bytes ("LAITE"), so nothing is taken from it.
  void RefuseLine(std::string_view line);

 private:
  bool RefuseBadTime(TimeValue time);

  platform::Hwnd window_;
  uint32_t message_;
  int lamp_;
  int lampState_ = -2;
  DeviceSettings settings_;
  const platform::StopSignal* stop_;
  TimeValue clockReference_ = 0;
  platform::SerialHandle port_ = platform::kNoSerial;
  int comNumber_ = 0;
  std::shared_ptr<std::atomic<bool>> noticeOpen_;
};

// One device protocol: cuts the bytes into lines or frames and posts what they carry.
class DeviceProtocol {
 public:
  virtual ~DeviceProtocol() = default;
  // The port is open and its modem lines are up.
  virtual void OnStart(DeviceIo&) {}
  virtual void OnByte(uint8_t byte, DeviceIo& io) = 0;
  // The line was silent for a while (an empty read).
  virtual void OnSilence(DeviceIo&) {}
  // After every wait, with or without bytes: polled devices send what is due here.
  virtual void OnTick(DeviceIo&) {}
  // How long the skeleton waits for a byte before OnSilence.
  virtual int WaitMs() const { return 200; }
  // The run flag was cleared; the port is still open for a last word to the device.
  virtual void OnStop(DeviceIo&) {}
  // The slot's state as StartDevice left it (MicroTime: 10 fetch stored times first).
  virtual void TakeSlotState(int) {}
};

// The protocol of a serial device code of the skeleton (Alge S3, S4, Comet, Polarpro,
// Rei, RaceTime 2, DataClock-MX, ELTRIP-C2, Timy, Powertime); null for other codes.
std::unique_ptr<DeviceProtocol> MakeDeviceProtocol(int code);

// Text helpers of the line formats.
// The number in line[from..to] (inclusive) by atoi rules; 0 when outside the line.
long FieldNumber(std::string_view line, size_t from, size_t to);
// Two decimal digits at `at`; -1 when they are not both digits.
int TwoDigits(std::string_view line, size_t at);

}  // namespace tikora
