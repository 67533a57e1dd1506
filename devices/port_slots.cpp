/*
 * Runs the serial devices in the numbered slots of one shared DeviceState. StartDevice claims a
 * slot, launches its thread or opens an output port, waits a bounded time for the outcome and
 * judges it by the slot's handle and runFlag. PortSettings() must hold the port's values before
 * that call, which hands them to the thread and saves them after a success. BindConfiguredPorts
 * starts what section "Oletus" of Tikora.ini lists, and SaveDeviceBindings writes that list back.
 * The slots are shared with the device threads, so stopping joins the thread before the slot's
 * code is cleared.
 */
#include "devices/port_slots.h"
#include "devices/raw_reads.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/work_folder.h"
#include "services/device_messages.h"
#include "devices/biathlon_range.h"
#include "devices/device_threads_internal.h"
#include "devices/emit250.h"
#include "devices/gui_relay.h"
#include "devices/hego_link.h"
#include "devices/log_replay.h"
#include "devices/scoreboard.h"
#include "devices/port_settings.h"
#include "devices/start_clock.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

constexpr int kHighestPort = 30;
constexpr uint8_t kPolarproFirstReply[16] = {0x02, 0x1F, 0x21, 0x30, 0x1F, 0x28, 0x1F, 0x25,
                                             0x1F, 0x20, 0x17, 0xA2, 0xF3, 0x03, 0x0D, 0x0A};

std::string IniFile() { return WorkFilePath("Tikora.ini"); }

std::string PortKey(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "COM%d", n);
  return key;
}

void ShowStatus(const char* text, StatusColour colour) {
  platform::PostOwned(Devices().mainWindow, MsgDeviceStatus, 0,
                      platform::MakePayload(DeviceStatusText{text, colour}));
}

// Lowers runFlag before raising stop, so a thread woken by the signal already finds the flag down.
// It blocks until the thread has ended; a slot without a thread is left untouched, runFlag
// included.
void JoinSlotThread(PortSlot& slot) {
  if (!slot.thread.joinable()) return;
  slot.runFlag = 0;
  slot.stop.Raise();
  slot.thread.join();
}

// The slot's lamp goes back to the pool: a port that did not start, a device stopped,
// and a slot bound afresh whose ended thread left its red lamp lit.
void FreeSlotLamp(PortSlot& slot) {
  const int lamp = slot.lamp.exchange(-1);
  if (lamp >= 0) platform::PostMessage(Devices().mainWindow, MsgDeviceLamp, static_cast<platform::WParam>(lamp), -1);
}

// Waits, within the start bound, for the thread to say whether its port opened. False
// when it has not: the thread then reports to the operator itself.
bool AwaitStartReport(PortSlot& slot) {
  std::unique_lock<std::mutex> lock(slot.startMutex);
  if (slot.startReported.wait_for(lock, std::chrono::milliseconds(Devices().startWaitMs),
                                  [&] { return slot.started; }))
    return true;
  // Set with startMutex still held, so a thread that takes the mutex to report cannot slip in
  // between the time-out and this mark.
  slot.late = true;
  return false;
}

}  // namespace

// Joins each thread before closing its port, so that none is left using a closed descriptor.
// Devices() calls this while its static is being built, and nothing reached from here may call
// Devices() during that first run; FreeSlotLamp does, so the lamp is set to -1 directly.
void DeviceState::Reset() {
  for (PortSlot& slot : slots) {
    JoinSlotThread(slot);
    if (slot.handle != platform::kNoSerial) platform::CloseSerialPort(slot.handle);
    slot.window = 0;
    slot.message = 0;
    slot.deviceCode = kDeviceNone;
    slot.comNumber = 0;
    slot.lamp = -1;
    slot.state = -1;
    slot.handle = platform::kNoSerial;
    slot.scoreboardFlag = 0;
    slot.runFlag = 0;
    slot.keptCode = 0;
    slot.stop.Clear();
    slot.started = false;
    slot.late = false;
  }
  mainWindow = 0;
  clockMonitorWindow = 0;
  atuxMonitorWindow = 0;
  tagMonitorWindow = 0;
  ecbMonitorWindow = 0;
  atuxChannel = -1;
  atuxTime = 0;
  tokenWindow = 0;
  tokenEmitSlot = -1;
  tokenEmitSavedState = -1;
  std::memcpy(polarproReply.data(), kPolarproFirstReply, sizeof kPolarproFirstReply);
  powertimeChannel = -1;
  powertimeTime = 0;
  startWaitMs = kDeviceWaitMs;
  openSerial = platform::OpenSerialPort;
  mxErrorPauseMs = 2000;
  readFailureLimit = 10;
  reopenMs = 1000;
  regnlySilenceMs = 5000;
  regnlyPollMs = 5;
  if (IsGuiRelay(guiRelay)) platform::DestroyWindow(guiRelay);
  guiRelay = 0;
  // The windows and links of the device dialogs start afresh too: a handle of an
  // earlier window system must never name a window of the next.
  CloseHegoPort();
  Scoreboard().Reset();
  StartClock().Reset();
  ForgetLogReplayWindow();
}

DeviceState& Devices() {
  static DeviceState* state = [] {
    auto* s = new DeviceState;  // lives to the end: threads may still look at it
    s->Reset();
    return s;
  }();
  return *state;
}

// Names the holder of a COM number, leaving out slot `except`; empty means that no other slot
// holds it. A slot counts while its runFlag is 1 or it serves the scoreboard. A code without a row
// in the device table is shown by number: 158 gives "laite 158".
std::string PortHolder(int comNumber, int except) {
  if (comNumber < 1) return {};
  for (int i = 0; i < kPortSlotCount; ++i) {
    const PortSlot& slot = Devices().slots[static_cast<size_t>(i)];
    if (i == except || slot.comNumber != comNumber) continue;
    if (slot.scoreboardFlag > 0 && slot.deviceCode == kDeviceScoreboard) return "taulu";
    if (slot.runFlag != 1) continue;
    std::string name;
    if (GetDeviceName(slot.deviceCode, &name) < 0 || name.empty()) name = "laite " + std::to_string(slot.deviceCode.load());
    return name;
  }
  return {};
}

// Returns 0 when the device runs or its port is still opening, -1 for a bad slot index or a code
// that nothing here starts, -2 when the port opened but the device is not running, and -3 when the
// port is held, refused or did not open. Every failing exit after the lamp is allocated frees it
// again, and a new one must do the same.
int StartDevice(int code, int slotIndex, int n) {
  if (slotIndex < 0 || slotIndex >= kPortSlotCount) return -1;
  DeviceState& devices = Devices();
  if (const std::string holder = PortHolder(n, slotIndex); !holder.empty() && code != kDeviceNone) {
    // Two owners of one descriptor would close it under each other.
    char text[160];
    std::snprintf(text, sizeof text, "Portti COM%d on jo k\xE4yt\xF6ss\xE4: %s", n, holder.c_str());
    ShowStatus("Virhe sarjaportissa", StatusColour::Red);
    platform::MessageBox(devices.mainWindow, text, "Sarjaportin avaus", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return -3;
  }
  PortSlot& slot = devices.slots[static_cast<size_t>(slotIndex)];
  // Has to come before a new thread is assigned below: assigning to a std::thread that is still
  // joinable ends the program through std::terminate.
  JoinSlotThread(slot);  // a thread that ended on its own
  FreeSlotLamp(slot);
  slot.state = -1;
  slot.scoreboardFlag = 0;
  slot.comNumber = n;
  slot.runFlag = 0;
  slot.window = devices.mainWindow;
  slot.deviceCode = code;
  slot.lamp = DeviceHooks().allocLamp(0, kLampError);
  slot.handle = platform::kNoSerial;
  slot.stop.Clear();
  slot.started = false;
  slot.late = false;

  // One and a half stop bits cannot be set on this machine's ports; two would be a
  // different line, so the setting is refused rather than changed.
  if (PortSettings().line.stopBits == 1 && code != kDeviceNone) {
    ShowStatus("Virhe sarjaportissa", StatusColour::Red);
    char text[128];
    std::snprintf(text, sizeof text, "Porttia %d ei voitu k\xE4ytt\xE4\xE4: 1,5 stop-bitti\xE4 ei ole mahdollista, valitse 1 tai 2", n);
    platform::MessageBox(devices.mainWindow, text, "Sarjaportin avaus", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    FreeSlotLamp(slot);
    return -3;
  }

  bool started = false;
  if (code == kDeviceMicroTime) {
    slot.state = platform::MessageBox(devices.mainWindow, "Pyydet\xE4\xE4nk\xF6 vanhat ajat", "MicroTime",
                                      platform::MB_YESNO) == platform::IDYES
                     ? 10
                     : 0;
  }
  PrepareGuiRelay();
  if (code == kDeviceEmit250) {
    LoadEmitReaderSettings();
    slot.state = 2;
  }
  // The ECB thread learns its slot from the code and writes 148 back once its port opened.
  if (code == kDeviceEcb) slot.deviceCode = slotIndex;
  if (const SerialDeviceKind* kind = FindSerialDeviceKind(code)) {
    slot.message = kind->message;
    slot.runFlag = 1;  // running from now: a port that opens late is still this slot's
    // std::thread copies its arguments, so path, line and settings belong to the thread, and
    // BindConfiguredPorts can fill PortSettings() for the next port while this one runs.
    slot.thread = std::thread(SerialDeviceThread, slotIndex, kind, ComPortPath(n),
                              PortSettings().line, CopyDeviceSettings());
    started = true;
  } else if (code == kDeviceBiathlon) {
    slot.thread = std::thread([slotIndex, path = ComPortPath(n), line = PortSettings().line] {
      ReadBiathlonSerial(slotIndex, path, line);
    });
    started = true;
  } else if (code == kDeviceAnnouncer || code == kDeviceGraphics) {
    // No thread reports for an output port, so started is set by hand and AwaitStartReport returns
    // at once. A failed open is not handled here: a handle left at kNoSerial is reported by the
    // common check below. The hook therefore has to fill in the handle and set runFlag to 1.
    if (DeviceHooks().openOutputPort(slotIndex, code) == 0) {
      EventOutputMask() |= OutputSlotBit(slotIndex);
      if (code == kDeviceAnnouncer)
        AnnounceEvent('@', 0, GetClockTime(kPrecisionHundredths), 0.0);
      else
        EventOutput().graphicsPortSlot = static_cast<uint8_t>(slotIndex + 10);
    }
    started = true;
    slot.started = true;
  }
  if (!started) {
    ShowStatus("Porttivirhe", StatusColour::Red);
    FreeSlotLamp(slot);
    return -1;
  }
  ShowStatus("Sarjaportin kuuntelu käy..", StatusColour::Green);
  // The settings are not saved on this path, since it is not known yet whether the port works.
  if (!AwaitStartReport(slot)) {
    ShowStatus("Portti avautuu..", StatusColour::Green);
    return 0;
  }
  if (slot.handle == platform::kNoSerial) {
    ShowStatus("Virhe sarjaportissa", StatusColour::Default);
    char text[64];
    std::snprintf(text, sizeof text, "Porttia %d ei voitu k\xE4ytt\xE4\xE4", n);
    platform::MessageBox(devices.mainWindow, text, "Sarjaportin avaus",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    JoinSlotThread(slot);
    FreeSlotLamp(slot);
    return -3;
  }
  if (slot.runFlag != 1) {
    // A thread that did not report within the bound is stopped, never waited for.
    JoinSlotThread(slot);
    if (slot.handle != platform::kNoSerial) slot.handle = CloseComm(slot.handle);
    slot.state = -1;
    FreeSlotLamp(slot);
    ShowStatus("Virhe sarjaportissa", StatusColour::Default);
    platform::MessageBox(devices.mainWindow, "Ei startannut", "sarjaportin kuuntelu",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return -2;
  }
  slot.keptCode = 0;
  // A port that worked keeps its settings.
  SavePortSettings(n);
  ShowStatus("Käynnistys OK", StatusColour::Default);
  return 0;
}

int StopDevice(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kPortSlotCount) return 0;
  PortSlot& slot = Devices().slots[static_cast<size_t>(slotIndex)];
  ShowStatus("stop..", StatusColour::Default);
  const int code = slot.deviceCode;
  // Output ports have no thread to join and are shut here. The mask bit goes off before the port
  // is closed, and for graphics the hook runs while the handle is still open.
  if (code == kDeviceAnnouncer || code == kDeviceGraphics) {
    if (code == kDeviceGraphics) DeviceHooks().outputPortStopped(slotIndex, code);
    EventOutputMask() &= static_cast<uint8_t>(~OutputSlotBit(slotIndex));
    slot.state = -1;
    slot.handle = CloseComm(slot.handle);
    slot.runFlag = 0;
  } else {
    // Every device thread, also one that ended on its own; the Hego start clock
    // (132) has no thread here yet.
    JoinSlotThread(slot);
  }
  FreeSlotLamp(slot);
  ShowStatus("stop..stopped", StatusColour::Default);
  // Cleared after the join, because an ECB thread writes its own code back and could otherwise
  // overwrite this.
  slot.deviceCode = kDeviceNone;
  return 0;
}

int FindDeviceSlot(int code, int* count) {
  int first = -1;
  *count = 0;
  for (int i = 0; i < kPortSlotCount; ++i) {
    const PortSlot& slot = Devices().slots[static_cast<size_t>(i)];
    if (slot.deviceCode == code && slot.runFlag == 1) {
      if (first < 0) first = i;
      ++*count;
    }
  }
  return first;
}

// Rebuilds the COM keys of "Oletus": the old ones go first, so a device no longer in use loses its
// binding, then running devices and kept codes are written. Returns how many devices were stopped,
// 0 when `stop` is false.
int SaveDeviceBindings(bool stop) {
  const std::string file = IniFile();
  for (const std::string& key : platform::ProfileKeys("Oletus", file)) {
    int n = 0;
    char rest = 0;
    // The extra %c catches trailing characters: COM3 converts one item and matches, COM3x converts
    // two and is left alone.
    if ((std::sscanf(key.c_str(), "COM%d%c", &n, &rest) == 1 ||
         std::sscanf(key.c_str(), "com%d%c", &n, &rest) == 1) &&
        n >= 1 && n <= kHighestPort)
      platform::ProfileWriteString("Oletus", key, std::nullopt, file);
  }
  int stopped = 0;
  for (int i = 0; i < kPortSlotCount; ++i) {
    PortSlot& slot = Devices().slots[static_cast<size_t>(i)];
    const bool running = slot.runFlag == 1;
    if (!running && (slot.keptCode <= 0 || slot.comNumber < 1)) continue;
    char value[16];
    std::snprintf(value, sizeof value, "%d", running ? slot.deviceCode.load() : slot.keptCode);
    platform::ProfileWriteString("Oletus", PortKey(slot.comNumber), value, file);
    if (stop && running) {
      StopDevice(i);
      ++stopped;
    }
  }
  return stopped;
}

int BindConfiguredPorts() {
  const std::string file = IniFile();
  int used = 0;
  for (int n = 1; n <= kHighestPort && used < kPortSlotCount; ++n) {
    int value = platform::ProfileGetInt("Oletus", PortKey(n), -1, file);
    // Small values count from 129: 5 becomes 134, Regnly RTR, while values from 129 up are codes
    // already. A missing key gives -1, and that port takes no slot.
    if (value >= 1 && value <= 128) value += 129;
    if (value < 1) continue;
    // Each port starts from its device's defaults, never from the last port's values.
    PortSettingsState& settings = PortSettings();
    settings.offset = 0;
    settings.limit = 0;
    settings.filter = 0;
    settings.channelColumn = 1;
    SetDeviceDefaults(value);
    LoadPortSettings(n);
    PortSlot& slot = Devices().slots[static_cast<size_t>(used)];
    if (StartDevice(value, used, n) != 0 || slot.runFlag != 1) {
      slot.deviceCode = kDeviceNone;
      std::string name;
      // Remembers a configured device that did not start, so that SaveDeviceBindings writes its
      // binding again. A code without a row in the device table is not kept.
      if (GetDeviceName(value, &name) >= 0) slot.keptCode = value;
    }
    ++used;
  }
  int running = 0;
  for (int i = 0; i < kPortSlotCount; ++i) {
    PortSlot& slot = Devices().slots[static_cast<size_t>(i)];
    if (i >= used) {
      slot.runFlag = 0;
      slot.deviceCode = kDeviceNone;
      slot.comNumber = 0;
    } else if (slot.runFlag == 1) {
      ++running;
    }
  }
  return running;
}

// Leaves the cause of a failure in errno, where ShowLastError reads it.
platform::SerialHandle OpenComm(int comNumber) {
  int error = 0;
  platform::SerialHandle h =
      platform::OpenSerialPort(ComPortPath(comNumber), PortSettings().line, &error);
  if (h == platform::kNoSerial) errno = error;
  return h;
}

int CloseComm(platform::SerialHandle handle) {
  platform::CloseSerialPort(handle);
  return -1;
}

// Returns the bytes written, or after an error their number negated: 5 of 12 sent gives -5. An
// error with nothing sent gives 0, as does a negative handle. The message box appears on the GUI
// thread alone, so a device thread has to judge by the result.
long WriteComm(platform::SerialHandle handle, const void* buffer, long length) {
  int error = EBADF;
  long n = handle < 0 ? 0
                      : platform::WriteSerial(handle, buffer, static_cast<size_t>(length), 1000,
                                              &error);
  if (handle < 0 || error != 0) {
    if (platform::IsGuiThread()) ShowErrorCode(Devices().mainWindow, "WriteFile comx:", error);
    return n > 0 ? -n : n;
  }
  return n;
}

int ShowErrorCode(platform::Hwnd owner, const char* caption, int code) {
  platform::MessageBox(owner, platform::SocketErrorText(code), caption,
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  return 0;
}

// Call it straight after the failing call, since other library calls may change errno.
int ShowLastError(platform::Hwnd owner, const char* caption) {
  return ShowErrorCode(owner, caption, errno);
}

}  // namespace tikora
