/*
 * Carries what a timing device sends to a window as posted messages: times, status texts, lamp
 * states and notices. DeviceIo does this for one device, and the free functions beside it filter,
 * shift, check and parse readings. PostTimeWithBib chooses between PostTime and PostNumberTime,
 * which both refuse a time outside the day. Notices are shown by OnDeviceNotice, and a shared flag
 * holds back further ones until the box is closed. DeviceServices holds replaceable functions,
 * which Reset presets.
 */
#include "devices/device_thread.h"

#include "platform/files.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/log.h"
#include "devices/output_slots.h"
#include "devices/port_slots.h"
#include "network/output_ports.h"
#include "platform/codepage.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

// A dropped time does not move the reference. With a filter of 50 and 1000 accepted, 1040 on the
// same channel is dropped and 1060 passes, being 60 from 1000. A time on another channel passes
// and becomes the new reference.
bool IsDuplicateChannelTime(TimeValue time, int channel, ChannelFilter* state) {
  if (state->filter < 1) return false;
  if (channel == state->lastChannel && std::abs(time - state->lastTime) < state->filter)
    return true;
  state->lastChannel = channel;
  state->lastTime = time;
  return false;
}

// Added in 64 bits and clamped, so a huge sum cannot wrap round into an ordinary-looking time.
TimeValue AddDeviceOffset(TimeValue time, TimeValue offset) {
  constexpr int64_t kBound = 1000000000;
  const int64_t sum = static_cast<int64_t>(time) + offset;
  return static_cast<TimeValue>(std::clamp<int64_t>(sum, -kBound, kBound));
}

bool IsDeviceTimeOfDay(TimeValue time) { return time >= 0 && time < kDayHundredths; }

// A limit below 1 turns the check off; a difference equal to the limit still passes.
bool IsWithinClockLimit(TimeValue time, TimeValue reference, int32_t limit) {
  if (limit < 1) return true;
  return std::abs(time - reference) <= limit;
}

int IdleLamp::OnByte() {
  empty_ = 0;
  return kLampData;
}

// After a byte, ten empty reads give -1 and the eleventh gives kLampQuiet. The counter then stays
// at 11, so it cannot overflow on a long silence.
int IdleLamp::OnEmptyRead() {
  // A sound line that is silent is yellow however long it is silent: red is for errors.
  if (empty_ <= 10) ++empty_;
  return empty_ <= 10 ? -1 : kLampQuiet;
}

DeviceIo::DeviceIo(platform::Hwnd window, uint32_t message, int lamp,
                   const DeviceSettings& settings, const platform::StopSignal* stop)
    : window_(window),
      message_(message),
      lamp_(lamp),
      settings_(settings),
      stop_(stop),
      noticeOpen_(std::make_shared<std::atomic<bool>>(false)) {}

bool DeviceIo::RefuseBadTime(TimeValue time) {
  if (IsDeviceTimeOfDay(time)) return false;
  // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart.
  const int64_t t = time < 0 ? -static_cast<int64_t>(time) : time;
  char text[80];
  std::snprintf(text, sizeof text, "Virheellinen aika laitteelta: %s%lld:%02lld:%02lld,%02lld hylätty",
                time < 0 ? "-" : "", static_cast<long long>(t / 360000), static_cast<long long>(t / 6000 % 60),
                static_cast<long long>(t / 100 % 60), static_cast<long long>(t % 100));
  ShowText(text, StatusColour::Red);
  AppendLog("LAITE", platform::Utf8ToCp1252(text).c_str());
  Notice(text, "Laitteen aika", platform::MB_ICONEXCLAMATION);
  return true;
}

void DeviceIo::RefuseLine(std::string_view line) {
  std::string bytes;
  char hex[4];
  for (const char c : line) {
    // Logged as hex, so control bytes stay readable; the cast keeps bytes above 7F from being
    // sign-extended.
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
    bytes += hex;
  }
  if (!bytes.empty()) bytes.pop_back();
  char head[64];
  std::snprintf(head, sizeof head, "Hyl\xe4tty rivi laitteelta (%zu tavua):", line.size());
  AppendLog("LAITE", (std::string(head) + " " + bytes).c_str());
  ShowText("Virheellinen rivi laitteelta hyl\xc3\xa4tty", StatusColour::Red);
}

bool DeviceIo::PostTime(char channel, TimeValue time) {
  if (RefuseBadTime(time)) return false;
  // The channel goes to bits 16 to 23 and the low word stays 0. The cast through uint8_t keeps a
  // negative char out of the higher bits.
  platform::WParam w = static_cast<platform::WParam>(static_cast<uint8_t>(channel)) << 16;
  platform::PostMessage(window_, message_, w, time);
  return true;
}

bool DeviceIo::PostNumberTime(char channel, long bib, TimeValue time) {
  if (RefuseBadTime(time)) return false;
  // A bib that does not fit the low word would spill into the channel bits.
  if (bib < 1 || bib > 32767) bib = 0;
  // Channel 2 with bib 15 gives 0x2000F. A bib out of range was set to 0 above, so its time is
  // still posted.
  platform::WParam w = (static_cast<platform::WParam>(static_cast<uint8_t>(channel)) << 16) |
                       static_cast<platform::WParam>(bib);
  platform::PostMessage(window_, MsgAddNumberTime, w, time);
  return true;
}

bool DeviceIo::PostTimeWithBib(char channel, long bib, TimeValue time) {
  if (settings_.bibMode != 0) return PostNumberTime(channel, bib, time);
  return PostTime(channel, time);
}

void DeviceIo::ShowLine(std::string_view line, StatusColour colour) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.remove_suffix(1);
  ShowText(platform::Cp1252ToUtf8(line), colour);
}

void DeviceIo::ShowText(const std::string& utf8, StatusColour colour) {
  try {
    platform::PostOwned(window_, MsgDeviceStatus, 0,
                        platform::MakePayload(DeviceStatusText{utf8, colour}));
  } catch (const std::bad_alloc&) {
    // The status line is only a view; the reading goes on.
  }
}

void DeviceIo::SetLamp(int state) {
  // Posts changes only, so it can be called after each read without flooding the window.
  if (lamp_ < 0 || state == lampState_) return;
  lampState_ = state;
  platform::PostMessage(window_, MsgDeviceLamp, static_cast<platform::WParam>(lamp_), state);
}

void DeviceIo::FreeLamp() {
  // Must come before lamp_ is cleared, because SetLamp does nothing once lamp_ is negative.
  SetLamp(-1);
  lamp_ = -1;
}

void DeviceIo::Notice(const std::string& text, const char* caption, uint32_t icon) {
  // One notice at a time: the flag is taken here and given back when the box closes, and notices
  // in between are dropped. The message carries a shared pointer to it, so the flag outlives this
  // object if need be. A failed post gives it back below, or no later notice would show.
  if (noticeOpen_->exchange(true)) return;
  try {
    if (platform::PostOwned(window_, MsgDeviceNotice, 0,
                            platform::MakePayload(DeviceNotice{text, caption, icon, noticeOpen_})))
      return;
  } catch (const std::bad_alloc&) {
  }
  *noticeOpen_ = false;
}

void DeviceIo::TakeClockReference() { clockReference_ = GetClockTime(kPrecisionHundredths); }

// Compares with the moment of the last TakeClockReference, so that has to be called first. A large
// difference brings a warning but does not refuse the time.
void DeviceIo::ClockCheckBox(TimeValue time) {
  if (!IsDeviceTimeOfDay(time)) return;
  const TimeValue difference = std::abs(time - clockReference_);
  if (difference <= settings_.clockLimit) return;
  char text[96];
  std::snprintf(text, sizeof text, "Kellolaitteen aikaero %6.2f sek., %6.2f sallittu",
                difference / 100.0, settings_.clockLimit / 100.0);
  Notice(text, "Virhe", platform::MB_ICONEXCLAMATION);
}

long DeviceIo::Write(const void* data, size_t length) {
  if (port_ == platform::kNoSerial) return 0;
  int error = 0;
  long n = platform::WriteSerial(port_, data, length, 1000, &error);
  if (n < 0 || error != 0) Notice(platform::SocketErrorText(error), "WriteFile comx:", 0);
  return n;
}

void DeviceIo::RaiseModemLines(bool dtr) {
  if (port_ != platform::kNoSerial) platform::RaiseModemLines(port_, dtr);
}

bool DeviceIo::Pause(int ms) {
  if (!stop_) return true;
  // A ready stop signal ends the wait early and gives false, telling the caller to leave; true
  // means carry on.
  return platform::WaitSocket(stop_->fd(), nullptr, ms) != platform::WaitResult::Ready;
}

void DeviceIo::CopyToMonitor(std::string_view line) {
  platform::Hwnd monitor = Devices().clockMonitorWindow.load();
  if (monitor == 0) return;
  // A copy that cannot be had costs the monitor a line, never the time.
  try {
    platform::PostOwned(monitor, MsgForeignTag, line.size(), platform::MakePayload(std::string(line)));
  } catch (const std::bad_alloc&) {
  }
}

// Both columns count from 0 and are included: columns 3 to 7 of "C0 00123" give 123. The field is
// copied so that strtol stops at its end; a line too short gives 0.
long FieldNumber(std::string_view line, size_t from, size_t to) {
  if (to >= line.size() || from > to) return 0;
  std::string field(line.substr(from, to - from + 1));
  return std::strtol(field.c_str(), nullptr, 10);
}

// -1 marks a missing or non-digit character, which keeps it apart from a real "00".
int TwoDigits(std::string_view line, size_t at) {
  if (at + 1 >= line.size()) return -1;
  const char a = line[at], b = line[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

void OnDeviceNotice(platform::Hwnd window, platform::LParam lParam) {
  DeviceNotice* notice = platform::PayloadValue<DeviceNotice>(lParam);
  if (!notice) return;
  platform::MessageBox(window, platform::Utf8ToCp1252(notice->text),
                       platform::Utf8ToCp1252(notice->caption), platform::MB_OK | notice->icon);
  // Released after the modal box returns, so no second notice piles up behind an open one.
  if (notice->open) *notice->open = false;
}

void DeviceServices::Reset() {
  // A lamp number of -1 means no lamp, and SetLamp then posts nothing.
  allocLamp = [](int, int) { return -1; };
  startGateSource = [] { return '\0'; };
  assignBibTimes = [] { return false; };
  setAssignBibTimes = [](bool) {};
  openOutputPort = [](int slot, int code) {
    return code == kDeviceGraphics ? OpenGraphicsPort(slot) : OpenAnnouncerPort(slot);
  };
  outputPortStopped = OutputPortStopped;
  // A sound that cannot be played (no file, no sound device) still says its moment.
  playSound = [](const std::string& path) {
    if (!platform::PlayWaveFile(platform::NativePath(path))) platform::MessageBeep(platform::MB_BEEP_SIMPLE);
  };
}

DeviceServices& DeviceHooks() {
  // Preset on first use, so a hook called before anyone replaces it still finds a function.
  static DeviceServices services = [] {
    DeviceServices s;
    s.Reset();
    return s;
  }();
  return services;
}

}  // namespace tikora
