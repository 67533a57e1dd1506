// The six device slots: binding a device code to a COM port, starting and stopping its
// thread, the bindings kept in section "Oletus", and the serial-port calls every
// device and output uses.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "devices/device_thread.h"
#include "devices/port_settings.h"
#include "platform/serial_port.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kPortSlotCount = 6;

struct PortSlot {
  platform::Hwnd window = 0;       // where the thread posts
  uint32_t message = 0;            // what it posts for each time
  std::atomic<int32_t> deviceCode{kDeviceNone};  // -1 after the thread ended on its own
  int32_t comNumber = 0;
  std::atomic<int32_t> lamp{-1};
  std::atomic<int32_t> state{-1};  // -1 idle or ended; 0 or more while running
  std::atomic<int32_t> handle{platform::kNoSerial};
  std::atomic<int32_t> scoreboardFlag{0};
  std::atomic<int32_t> runFlag{0};  // the GUI thread clears it to stop the thread
  // A binding of Tikora.ini whose device did not start (unplugged at start-up): it is
  // written back with the bindings until the operator binds something else here.
  int32_t keptCode = 0;
  std::thread thread;
  platform::StopSignal stop;       // raised with the run flag cleared: ends every wait
  // The thread reports once that its port opened or failed. A report that comes after
  // StartDevice stopped waiting (`late`) is the thread's to tell the operator.
  std::mutex startMutex;
  std::condition_variable startReported;
  bool started = false;
  bool late = false;
};

// The longest a GUI-thread call waits for a device, a port or a link: the window must
// keep answering while a port opens late or a server does not answer. A single wait
// takes at most kDeviceWaitMs, which leaves the call's own work room within the bound.
inline constexpr int kGuiWaitMs = 200;
inline constexpr int kDeviceWaitMs = 150;

struct DeviceState {
  std::array<PortSlot, kPortSlotCount> slots;
  platform::Hwnd mainWindow = 0;
  // The Timy/Powertime monitor window while it is open; the ATU-X and tag reader
  // monitors likewise.
  std::atomic<platform::Hwnd> clockMonitorWindow{0};
  std::atomic<platform::Hwnd> atuxMonitorWindow{0};
  std::atomic<platform::Hwnd> tagMonitorWindow{0};
  std::atomic<platform::Hwnd> ecbMonitorWindow{0};
  // The last channel and time posted by any ATU-X thread.
  std::mutex atuxMutex;
  int atuxChannel = -1;
  TimeValue atuxTime = 0;
  // The tag reading window TOKENIT while it is open (GUI thread), and the Emit 250
  // slot whose state it holds while open.
  platform::Hwnd tokenWindow = 0;
  int tokenEmitSlot = -1;
  int32_t tokenEmitSavedState = -1;
  // One reply frame serves every Polarpro thread.
  std::mutex polarproMutex;
  std::array<uint8_t, 16> polarproReply{};
  // The last channel and time posted by any Powertime thread.
  std::mutex powertimeMutex;
  int powertimeChannel = -1;
  TimeValue powertimeTime = 0;
  // How long StartDevice waits for a thread to report its port; a bound, not a delay.
  // Past it the thread goes on opening and reports the outcome itself.
  int startWaitMs = kDeviceWaitMs;
  // How a device thread opens its port (a test stands in a port that opens late).
  platform::SerialHandle (*openSerial)(const std::string& path, const platform::SerialLine& line,
                                       int* error) = platform::OpenSerialPort;
  // The pause after a malformed DataClock-MX line.
  int mxErrorPauseMs = 2000;
  // Consecutive read failures after which a thread that reads on takes its line for lost.
  int readFailureLimit = 10;
  // How often a thread whose line went tries its port again.
  int reopenMs = 1000;
  // The Regnly dialogue: the silence step (two steps restart it) and the poll interval.
  int regnlySilenceMs = 5000;
  int regnlyPollMs = 5;
  // The window through which device threads have work done on the GUI thread, where
  // the event data lives (RunOnGuiThread).
  std::atomic<platform::Hwnd> guiRelay{0};

  // Stops every slot and renews the state.
  void Reset();
};

DeviceState& Devices();

// Who holds the COM port other than the slot `except`: the device's name ("taulu" for
// the scoreboard window), empty while the port is free. A port has one owner at a time,
// and only its owner closes it.
std::string PortHolder(int comNumber, int except = -1);

// Fills the slot and starts the device's thread (or opens its output port). 0 "Käynnistys
// OK", or the port still opening after the start bound (the thread then says itself
// whether it opened); -1 nothing to start ("Porttivirhe"); -2 the thread did not come
// up; -3 the port could not be used ("Porttia %d ei voitu käyttää").
int StartDevice(int code, int slot, int comNumber);
// Stops whatever is bound to the slot and marks it free (code 129). Joins the thread,
// which sees its stop signal at once. 0.
int StopDevice(int slot);
// The first running slot of the code, -1 when none; `count` gets how many there are.
int FindDeviceSlot(int code, int* count);
// Writes the bindings of the running slots to "Oletus" / "COM%d"; with `stop` also
// stops them. Returns the number stopped.
int SaveDeviceBindings(bool stop);
// Binds the ports configured in "Oletus" / "COM%d" at start-up, at most six. Returns
// the number of slots left running.
int BindConfiguredPorts();

// The serial calls of devices and outputs. OpenComm uses the current line settings of
// PortSettings(); it shows nothing when the port cannot be opened.
platform::SerialHandle OpenComm(int comNumber);
int CloseComm(platform::SerialHandle handle);                 // -1
// The number written; negated (0 when nothing went) on failure. Failures of the GUI
// thread show "WriteFile comx:".
long WriteComm(platform::SerialHandle handle, const void* buffer, long length);

// The system's text of an error in a box captioned with the failing operation; on the
// GUI thread (threads post a notice).
int ShowErrorCode(platform::Hwnd owner, const char* caption, int code);
int ShowLastError(platform::Hwnd owner, const char* caption);

}  // namespace tikora
