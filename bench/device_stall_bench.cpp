// How long the window waits for devices that do not answer: a port that opens late, a
// server that stays silent, one that drops the connection and one that never answers
// it. Each operator action (start, restart, stop) runs on the GUI thread; the longest
// of them is reported against the 200 ms design bound, and the least work the window
// does for a device (posting a message and handling it) is measured in the same run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/work_folder.h"
#include "devices/device_thread.h"
#include "devices/net_devices.h"
#include "devices/port_slots.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(const std::function<void()>& action) {
  const Clock::time_point start = Clock::now();
  action();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct LatePort {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
} late;

platform::SerialHandle OpenLate(const std::string& path, const platform::SerialLine& line, int* error) {
  {
    std::unique_lock<std::mutex> lock(late.mutex);
    late.changed.wait(lock, [] { return late.released; });
  }
  return platform::OpenSerialPort(path, line, error);
}

void Release(bool released) {
  std::lock_guard<std::mutex> lock(late.mutex);
  late.released = released;
  late.changed.notify_all();
}

platform::Hwnd Setup() {
  static platform::Hwnd window = 0;
  if (window == 0) {
    std::string pattern = "/tmp/tikora_device_stall_bench_XXXXXX";
    SetWorkFolder(mkdtemp(pattern.data()));
    platform::ResetWindowSystem();
    platform::SetFailureHook([](const std::string&) {});
    platform::WindowDescription description;
    description.text = "main";
    description.rect = platform::Rect{0, 0, 400, 300};
    description.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
      return platform::DefWindowProc(h, m, w, l);
    };
    window = platform::CreateWindowFrom(description);
  }
  Devices().Reset();
  Devices().mainWindow = window;
  Network().Reset();
  return window;
}

// A loopback server whose backlog is full: further connection requests go unanswered.
struct FullServer {
  FullServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd, 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    for (int i = 0; i < 3; ++i) {
      fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
      ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~FullServer() {
    for (const int f : fillers) ::close(f);
    ::close(fd);
  }
  int fd;
  sockaddr_in address{};
  std::vector<int> fillers;
};

// The longest operator action of one round of every kind of unanswering device.
double LongestStall() {
  const platform::Hwnd window = Setup();
  double longest = 0;
  auto measure = [&](const std::function<void()>& action) { longest = std::max(longest, Ms(action)); };

  // A port that opens late: the start returns, the port opens afterwards.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(master);
  ::unlockpt(master);
  platform::ProfileWriteString("COM1", "Laite", ::ptsname(master), WorkFilePath("Tikora.ini"));
  Devices().openSerial = OpenLate;
  Release(false);
  measure([] { StartDevice(kDeviceTimy, 0, 1); });
  Release(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  measure([] { StopDevice(0); });
  ::close(master);
  Devices().openSerial = platform::OpenSerialPort;

  // Servers: one that never answers the connection, one silent, one that drops.
  Network().connectWaitMs = 10000;
  {
    FullServer full;
    SetNetDeviceEntry(0, kDeviceTimy, full.address.sin_addr.s_addr, ntohs(full.address.sin_port));
    Network().netDevices[0].window = window;
    measure([] { StartNetDeviceThread(0); });
    measure([] { StopNetDeviceThread(0); });
  }
  for (const bool drop : {false, true}) {
    int error = 0;
    const platform::SocketHandle listener = platform::ListenTcp(0, &error);
    uint32_t loopback = 0;
    platform::ParseIPv4("127.0.0.1", &loopback);
    SetNetDeviceEntry(0, kDeviceTimy, loopback, platform::LocalPort(listener));
    Network().netDevices[0].window = window;
    measure([] { StartNetDeviceThread(0); });
    platform::WaitSocket(listener, nullptr, 2000);
    uint32_t from = 0;
    const platform::SocketHandle server = platform::AcceptTcp(listener, &from, &error);
    if (drop) platform::CloseSocket(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    measure([] { StartNetDeviceThread(0); });  // "&Aloita valitun kuuntelu" on it
    measure([] { StopNetDeviceThread(0); });
    if (!drop) platform::CloseSocket(server);
    platform::CloseSocket(listener);
  }
  platform::PumpMessages();
  return longest;
}

// The least: a device thread's message posted and handled by the window.
double PostedMessageMs() {
  const platform::Hwnd window = Setup();
  return Ms([window] {
    std::thread poster([window] { platform::PostMessage(window, platform::WM_USER + 1, 0, 0); });
    poster.join();
    platform::PumpMessages();
  });
}

void BM_LongestDeviceStall(benchmark::State& state) {
  double longest = 0;
  double least = 0;
  for (auto _ : state) {
    longest = std::max(longest, LongestStall());
    least = std::max(least, PostedMessageMs());
  }
  state.counters["longest_ms"] = longest;
  state.counters["least_ms"] = least;
  state.counters["ratio"] = least > 0 ? longest / least : 0;
  state.counters["bound_ms"] = kGuiWaitMs;
  state.counters["within_bound"] = longest <= kGuiWaitMs ? 1 : 0;
}
BENCHMARK(BM_LongestDeviceStall)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
