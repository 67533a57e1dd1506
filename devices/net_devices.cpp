/*
 * Runs the reader threads of timing devices reached over TCP; a scoreboard is connected without
 * one. StartNetDevices picks the entries to start, StartNetDeviceThread launches the body for the
 * entry's type and waits a bounded time for it to connect, and StopNetDeviceThread raises the stop
 * signal and joins. The tag reader's thread reports through its table entry, using atomic
 * references: state is 1 while connecting, 3 once connected, 0 after the end and -1 on failure,
 * and socket holds the connection. Tags cut from its text lines are passed to the GUI thread.
 */
#include "devices/net_devices.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/work_folder.h"
#include "devices/atux_station.h"
#include "services/device_messages.h"
#include "devices/biathlon_range.h"
#include "devices/ecb.h"
#include "devices/gui_relay.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "devices/scoreboard.h"
#include "devices/tag_reads.h"
#include "devices/timy_powertime.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

void ShowStatus(const char* text, StatusColour colour) {
  platform::PostOwned(Devices().mainWindow, MsgDeviceStatus, 0, platform::MakePayload(DeviceStatusText{text, colour}));
}

std::string ReaderKey(const NetDeviceEntry& entry) {
  return platform::FormatIPv4(entry.address) + ":" + std::to_string(entry.port);
}

// Complete lines of the socket's bytes: each one's tag handled on the GUI thread.
class TagLineReader {
 public:
  TagLineReader(NetDeviceEntry& entry, const TagLineFormat& format, DeviceIo& io)
      : entry_(entry), format_(format), io_(io) {}

  // False when the socket failed or closed.
  bool Receive(platform::SocketHandle s, bool* closed) {
    // Taken before the bytes are read, so that parsing adds no delay; the lines completed by one
    // read share this time.
    const TimeValue readTime = GetClockTime(kPrecisionHundredths);
    char buffer[254];
    int error = 0;
    const long n = platform::ReceiveSome(s, buffer, sizeof buffer, &error);
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return true;
    // A reset by the peer is left to the next test, which treats it as an ordinary close and so
    // leads to the closing notice instead of the error lamp.
    if (n < 0 && error != ECONNRESET) {
      io_.SetLamp(kLampError);
      return false;
    }
    if (n <= 0) {
      *closed = true;
      return false;
    }
    io_.SetLamp(kLampData);
    for (long i = 0; i < n; ++i) {
      const char c = buffer[i];
      // Either character ends a line, so a CR LF pair gives the line and then an empty one, which
      // the length test drops along with lines of up to three characters.
      if (c == '\r' || c == '\n') {
        std::string line;
        line.swap(line_);
        if (line.size() > 3) Handle(line, readTime);
        continue;
      }
      if (line_.size() < 256)
        line_.push_back(c);
      else
        line_.back() = c;  // beyond the line's room the last character is overwritten
    }
    return true;
  }

 private:
  void Handle(const std::string& line, TimeValue readTime) {
    // The monitor window gets a copy of the whole line. Running out of memory for that copy is
    // ignored, because the tag itself must still be handled.
    if (const platform::Hwnd monitor = Devices().tagMonitorWindow.load()) {
      try {
        platform::PostOwned(monitor, MsgForeignTag, line.size(), platform::MakePayload(line));
      } catch (const std::bad_alloc&) {
      }
    }
    std::atomic_ref<int>(entry_.polling).fetch_add(1);
    // A line that ends before the tag's position gives an empty tag, as substr would throw for a
    // position past the end. Position 4 with length 12 takes characters 4 to 15, or fewer from a
    // shorter line.
    std::string tag = format_.position < line.size() ? line.substr(format_.position, format_.length) : std::string();
    if (tag.size() > 14) tag.resize(14);
    const char channel = format_.channel;
    // Copied to locals because the call may run on the GUI thread when this reader, which lives on
    // its own thread's stack, is gone.
    const platform::Hwnd window = entry_.window;
    RunOnGuiThread([window, tag, readTime, channel] { HandleReceivedTag(window, tag, readTime, channel); });
  }

  NetDeviceEntry& entry_;
  TagLineFormat format_;
  DeviceIo& io_;
  std::string line_;
};

void TagReaderClientThread(NetDeviceEntry& entry, DeviceSettings settings, TagLineFormat format) {
  std::atomic_ref<int> state(entry.state);
  DeviceIo io(entry.window, MsgAddTime, entry.lamp, settings, entry.shutdown.get());
  state = 1;
  const platform::SocketHandle s =
      ConnectNetDevice(entry, [&](const std::string& text, const char* caption) {
        io.Notice(text, caption, platform::MB_ICONINFORMATION);
      });
  if (s == platform::kNoSocket) {
    io.FreeLamp();
    state = -1;
    return;
  }
  // The socket is stored before state becomes 3, so whoever sees the entry connected also finds
  // its socket.
  std::atomic_ref<platform::SocketHandle>(entry.socket) = s;
  state = 3;
  io.SetLamp(kLampData);
  TagLineReader reader(entry, format, io);
  bool closed = false;
  for (;;) {
    // Five seconds without data only turn the lamp quiet; the connection is kept and the wait
    // begins again.
    const platform::WaitResult w = platform::WaitSocket(s, entry.shutdown.get(), 5000);
    if (w == platform::WaitResult::TimedOut) {
      io.SetLamp(kLampQuiet);
      continue;
    }
    if (w != platform::WaitResult::Ready) {
      io.SetLamp(kLampError);
      break;
    }
    if (!reader.Receive(s, &closed)) break;
  }
  // Only a close or reset by the other end is told, and only with serMonitor on; a stop or a
  // socket error ends the thread without a notice.
  if (closed && Network().settings.serMonitor) {
    char text[160];
    std::snprintf(text, sizeof text, "Tagien lukija lopetti, IP=%s, tapahtumia %d",
                  platform::FormatIPv4(entry.address).c_str(), std::atomic_ref<int>(entry.polling).load());
    io.Notice(text, "Muutos verkkoyhteyksiin", platform::MB_ICONINFORMATION);
  }
  platform::CloseGracefully(s);
  std::atomic_ref<platform::SocketHandle>(entry.socket) = platform::kNoSocket;
  io.FreeLamp();
  // The lamp was freed just above; -1 keeps StopNetDeviceThread from freeing it a second time,
  // when another device might hold it.
  entry.lamp = -1;
  state = 0;
}

// The name of the device that already reads the entry's address and port, other than the
// entry itself; empty when none does. Two readers of one server would each store every
// time the server sends.
std::string AddressHolder(int index) {
  const NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  for (int i = 0; i < kNetDeviceCount; ++i) {
    NetDeviceEntry& other = Network().netDevices[static_cast<size_t>(i)];
    if (i == index || other.address != entry.address || other.port != entry.port) continue;
    // A thread still connecting counts, as its state is 1 already. joinable alone would not do,
    // since a thread that has ended stays joinable until it is joined.
    const bool reading = other.thread.joinable() && std::atomic_ref<int>(other.state).load() >= 1;
    // A scoreboard has no thread, so its open socket alone marks the address as taken.
    if (!reading && NetDeviceSocket(other) == platform::kNoSocket) continue;
    std::string name;
    if (GetDeviceName(other.deviceType, &name) < 0 || name.empty()) name = "laite " + std::to_string(other.deviceType);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    return name;
  }
  return {};
}

}  // namespace

platform::SocketHandle ConnectNetDevice(const NetDeviceEntry& entry, const ConnectNotice& notice) {
  // One wait for the connect and the stop signal together: closing never waits for it.
  int error = 0;
  const platform::SocketHandle s = platform::ConnectTcp(entry.address, entry.port, Network().connectWaitMs, &error,
                                                        Network().bindAddress, entry.shutdown.get());
  if (s != platform::kNoSocket) return s;
  // A stop raised during the attempt is no failure, so it ends without a notice.
  if (error == platform::kSocketStopped || (entry.shutdown && entry.shutdown->Raised())) return platform::kNoSocket;
  if (notice) notice(platform::SocketErrorText(error), "MakeConnection");
  return platform::kNoSocket;
}

// Numbers left out or below 1 keep their defaults. "K,5,12" gives channel K, position 4 (counted
// from 0) and length 12; "K,,6" gives position 0, since strtol reads 0 from the empty field, and
// length 6.
TagLineFormat ParseTagLineFormat(const std::string& value) {
  TagLineFormat format;
  if (!value.empty()) format.channel = value[0];
  const size_t first = value.find(',');
  if (first == std::string::npos) return format;
  const long position = std::strtol(value.c_str() + first + 1, nullptr, 10);
  if (position >= 1) format.position = static_cast<size_t>(position - 1);
  const size_t second = value.find(',', first + 1);
  if (second != std::string::npos) {
    const long length = std::strtol(value.c_str() + second + 1, nullptr, 10);
    if (length >= 1) format.length = static_cast<size_t>(length);
  }
  return format;
}

int StartNetDeviceThread(int index) {
  if (index < 0 || index >= kNetDeviceCount) return -1;
  NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  StopNetDeviceThread(index);  // a restart, or one that ended on its own
  if (const std::string holder = AddressHolder(index); !holder.empty()) {
    char text[160];
    std::snprintf(text, sizeof text, "Osoite %s:%u on jo k\xe4yt\xf6ss\xe4: %s", platform::FormatIPv4(entry.address).c_str(),
                  static_cast<unsigned>(entry.port), platform::Utf8ToCp1252(holder).c_str());
    ShowStatus("Virhe sarjaporttiserverillä", StatusColour::Red);
    platform::MessageBox(Devices().mainWindow, text, "Sarjaporttiserverin kuuntelu",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return -4;
  }
  entry.window = Devices().mainWindow;
  if (!entry.shutdown) entry.shutdown = std::make_unique<platform::StopSignal>();
  // A previous stop leaves the signal raised; uncleared, it would end the new thread at its first
  // wait.
  entry.shutdown->Clear();
  PrepareGuiRelay();
  const DeviceSettings settings = CopyDeviceSettings();
  NetDeviceEntry* e = &entry;
  auto startThread = [&](auto body) {
    entry.lamp = DeviceHooks().allocLamp(0, kLampError);
    // Connecting from now on: a thread the machine has not yet run when the start bound
    // ends is still starting, not failed.
    entry.state = 1;
    // Assigning to a std::thread that is still joinable would terminate the program;
    // StopNetDeviceThread above has made sure that it is not.
    entry.thread = std::thread(body);
  };
  switch (entry.deviceType) {
    case kDeviceTimy: startThread([e, settings] { ReadTimyTcp(*e, settings); }); break;
    case kDevicePowertime: startThread([e, settings] { ReadOmegaTcp(*e, settings); }); break;
    case kDeviceAtuX: startThread([e, settings] { ReadAtuXTcp(*e, settings); }); break;
    case kDeviceEcb: startThread([e, settings, index] { ReadEcbTcp(*e, index, settings); }); break;
    case kDeviceBiathlon: startThread([e, settings] { ReadBiathlonTcp(*e, settings); }); break;
    case kNetDeviceTagReader: {
      // Without a key for this address and port the value is "E": channel E and the first eight
      // characters of the line.
      const std::string value = platform::ProfileGetString("Tagilukija", ReaderKey(entry), "E", WorkFilePath("Tikora.ini"));
      const TagLineFormat format = ParseTagLineFormat(value.substr(0, 16));
      startThread([e, settings, format] { TagReaderClientThread(*e, settings, format); });
      break;
    }
    case kDeviceScoreboard: {
      // The board needs no thread: a plain connection, held by the board window. It is
      // made on the GUI thread, so within the window's bound.
      entry.state = 1;
      int error = 0;
      const platform::SocketHandle s =
          platform::ConnectTcp(entry.address, entry.port, kDeviceWaitMs, &error, Network().bindAddress);
      if (s == platform::kNoSocket) {
        entry.state = 0;
        platform::MessageBox(Devices().mainWindow, platform::SocketErrorText(error), "MakeConnection",
                             platform::MB_OK | platform::MB_ICONINFORMATION);
        return -1;
      }
      entry.socket = s;
      Scoreboard().netEntry = index;
      Scoreboard().connectionKind = 0;
      return 0;
    }
    default:
      platform::MessageBox(Devices().mainWindow, "Ei ole viel\xe4 toteutettu", "T\xe4t\xe4 laitetta",
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
      entry.state = -1;
      return -2;
  }
  ShowStatus("Sarjaporttiserverin kuuntelu käy..", StatusColour::Green);
  // Until the connection stands or failed, within the start bound; a server slower than
  // that is still being connected to, and the thread says what came of it.
  std::atomic_ref<int> state(entry.state);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Devices().startWaitMs);
  while (state.load() >= 0 && state.load() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // State 1 at the deadline still counts as started, so 0 can be returned before the connection
  // stands. For a tag reader, -3 means that the connection failed or had already ended.
  if (state.load() >= 1) {
    ShowStatus("Käynnistys OK", StatusColour::Default);
    return 0;
  }
  ShowStatus("Virhe sarjaporttiserverillä", StatusColour::Green);
  platform::MessageBox(Devices().mainWindow, "Ei startannut", "Sarjaporttiserverin kuuntelu",
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return -3;
}

void StopNetDeviceThread(int index) {
  if (index < 0 || index >= kNetDeviceCount) return;
  NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(index)];
  // Nothing is done for an entry without a thread, so a scoreboard's connection stays open. A
  // thread that ended on its own is still joinable and is joined here.
  if (!entry.thread.joinable()) return;
  // Every wait of the thread watches this signal, its connection attempts too.
  if (entry.shutdown) entry.shutdown->Raise();
  entry.thread.join();
  // Whatever the device's thread left lit goes back to the pool with it.
  if (entry.lamp >= 0 && entry.window)
    platform::PostMessage(entry.window, MsgDeviceLamp, static_cast<platform::WParam>(entry.lamp), kLampFree);
  entry.lamp = -1;
}

int StartNetDevices(platform::Hwnd window) {
  const std::string ini = WorkFilePath("Tikora.ini");
  PortSettingsState& s = PortSettings();
  // The present value is passed as the default, so a missing key changes nothing.
  s.offset = platform::ProfileGetInt("Kello", "Offset", s.offset, ini);
  s.limit = platform::ProfileGetInt("Kello", "Limit", s.limit, ini);
  s.filter = platform::ProfileGetInt("Kello", "Filter", s.filter, ini);
  int started = 0;
  for (int i = 0; i < kNetDeviceCount; ++i) {
    NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(i)];
    // State 1 or more marks an entry to be started. One still connecting has no socket yet, so it
    // is taken too, and its thread is stopped and started afresh.
    if (entry.state < 1 || std::atomic_ref<platform::SocketHandle>(entry.socket).load() != platform::kNoSocket) continue;
    entry.polling = 0;
    entry.window = window;
    SetDeviceDefaults(entry.deviceType);
    if (StartNetDeviceThread(i) == 0) ++started;
  }
  return started;
}

platform::SocketHandle FindNetDeviceByType(int type, int* count) {
  platform::SocketHandle first = platform::kNoSocket;
  *count = 0;
  for (NetDeviceEntry& entry : Network().netDevices) {
    // A device thread sets and clears the socket as its connection stands and ends.
    const platform::SocketHandle socket = std::atomic_ref<platform::SocketHandle>(entry.socket).load();
    if (entry.deviceType != type || socket == platform::kNoSocket) continue;
    if (first == platform::kNoSocket) first = socket;
    ++*count;
  }
  return first;
}

// The network is set up here only if that has not succeeded yet; if it fails, no device starts and
// the result is 0. The role is noted only when at least one device started.
int StartSerialServerRole(platform::Hwnd mainWindow) {
  if (platform::ProfileGetInt("Network", "SerPolling", 0, WorkFilePath("Tikora.ini")) < 1) return 0;
  // The serial-server table comes from the network settings.
  if (Network().initResult < 0 && InitNetwork() < 0) return 0;
  const int started = StartNetDevices(mainWindow);
  if (started > 0) NoteRoleStarted("SerialServer");
  return started;
}

}  // namespace tikora
