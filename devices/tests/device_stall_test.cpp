// The window keeps answering whatever the devices do: ports that open late or never,
// servers that never answer, stay silent or drop the connection. Every start, restart
// and stop returns at once and a message posted meanwhile is handled.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "services/device_messages.h"
#include "devices/external_devices.h"
#include "devices/menu_commands.h"
#include "devices/net_devices.h"
#include "devices/port_slots.h"
#include "devices/tests/device_test_support.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// A port whose opening waits until the test lets it go, then opens or fails.
struct LatePort {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool fails = false;
  int opening = 0;
};
LatePort late;

SerialHandle OpenLate(const std::string& path, const SerialLine& line, int* error) {
  {
    std::unique_lock<std::mutex> lock(late.mutex);
    ++late.opening;
    late.changed.notify_all();
    late.changed.wait(lock, [] { return late.released; });
    if (late.fails) {
      *error = ENOENT;
      return kNoSerial;
    }
  }
  return OpenSerialPort(path, line, error);
}

class DeviceStallTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Network().Reset();
    Devices().startWaitMs = kDeviceWaitMs;  // the program's own bound
    DeviceHooks().allocLamp = [](int, int) { return 3; };
    std::lock_guard<std::mutex> lock(late.mutex);
    late.released = false;
    late.fails = false;
    late.opening = 0;
  }
  void TearDown() override {
    Release(false);
    for (int i = 0; i < kNetDeviceCount; ++i) StopNetDeviceThread(i);
    Network().Reset();
    DeviceTest::TearDown();
  }

  static void Release(bool fails) {
    std::lock_guard<std::mutex> lock(late.mutex);
    late.fails = fails;
    late.released = true;
    late.changed.notify_all();
  }

  // Runs an operator's action on the GUI thread while another thread posts to the
  // window: the action returns and the message is handled well within the bound.
  void Answers(const char* what, const std::function<void()>& action) {
    const std::string ping = std::string("ping ") + what;
    const Clock::time_point posted = Clock::now();
    std::thread poster([&] {
      PostOwned(main_, MsgDeviceStatus, 0, MakePayload(DeviceStatusText{ping, StatusColour::Default}));
    });
    action();
    poster.join();
    ASSERT_TRUE(WaitFor([&] {
      for (const DeviceStatusText& s : statuses)
        if (s.text == ping) return true;
      return false;
    })) << what;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted).count();
    // Generous for a loaded machine; the design bound (200 ms) is measured in bench/.
    EXPECT_LT(ms, 2000) << what;
  }

  bool Shown(const std::string& text) {
    for (const DeviceStatusText& s : statuses)
      if (s.text == text) return true;
    return false;
  }
  bool Noticed(const std::string& text) {
    for (const DeviceNotice& n : notices)
      if (n.text == text) return true;
    return false;
  }

  // A serial-server entry of `type` at 127.0.0.1:`port`.
  int NetEntry(int type, uint16_t port, const char* address = "127.0.0.1") {
    uint32_t a = 0;
    EXPECT_TRUE(ParseIPv4(address, &a));
    SetNetDeviceEntry(0, type, a, port);
    Network().netDevices[0].window = main_;
    return 0;
  }
};

TEST_F(DeviceStallTest, PortsThatOpenLateOrNever) {
  struct Case {
    const char* what;
    bool fails;
    const char* told;  // the status or box the thread gives once the port has answered
  } cases[] = {{"late port", false, "Käynnistys OK"}, {"dead port", true, "Porttia 1 ei voitu käyttää"}};
  for (const Case& c : cases) {
    PtyPair pty;
    BindPath(1, pty.path());
    Devices().openSerial = OpenLate;
    int started = -9;
    Answers(c.what, [&] { started = StartDevice(kDeviceTimy, 0, 1); });
    EXPECT_EQ(started, 0) << c.what << ": still opening is no failure";
    EXPECT_TRUE(Shown("Portti avautuu..")) << c.what;
    Release(c.fails);
    EXPECT_TRUE(WaitFor([&] { return Shown(c.told) || Noticed(c.told); })) << c.what;
    if (!c.fails) {
      pty.Send(" 0012 C1  12:34:56.7890 00\r");
      EXPECT_TRUE(WaitForTimes(1)) << "a port that opened late reads like any other";
    }
    Answers(c.what, [] { StopDevice(0); });
    EXPECT_EQ(Devices().slots[0].runFlag, 0);
    Devices().Reset();
    Devices().mainWindow = main_;
    Devices().startWaitMs = kDeviceWaitMs;
    std::lock_guard<std::mutex> lock(late.mutex);
    late.released = false;
    times.clear();
    statuses.clear();
    notices.clear();
  }
}

// The port list the bind makes afresh leaves alone a port whose device is still opening
// it: a look by opening it (exclusively) while the thread opens would take the line from
// the thread, and the device would end unbound.
TEST_F(DeviceStallTest, TheDevicesDialogBindsAPortThatOpensLate) {
  PtyPair pty;
  for (int n = 1; n <= 30; ++n) BindPath(n, n == 2 ? pty.path() : "/nonexistent/ttyT" + std::to_string(n));
  Devices().openSerial = OpenLate;
  ScriptDialog("SARJA_PORTTI", [&](Hwnd dialog) {
    const Hwnd combo = GetDlgItem(dialog, kDeviceCombo);
    UserSelectItem(combo, ComboFindStringExact(combo, -1, "Alge, Timy"));
    // Every opening of the line from here on is seen.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pty.path().c_str(), IN_OPEN), 0);
    Answers("bind", [&] { UserClick(GetDlgItem(dialog, kBindDevice)); });
    char events[256];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the line was opened while its device opened it";
    ::close(watch);
    const Hwnd list = GetDlgItem(dialog, kPortList);
    EXPECT_EQ(ListBoxGetText(list, ListBoxGetCurSel(list)), "COM2 * Alge, Timy") << "the port is its device's";
    Release(false);
    ScriptMessageBox("Laite pois k\xe4yt\xf6st\xe4", "Hyv\xe4ksytk\xf6", IDYES);
    ASSERT_TRUE(WaitFor([] { return Devices().slots[0].handle.load() != kNoSerial; }));
    pty.Send(" 0012 C1  12:34:56.7890 00\r");
    EXPECT_TRUE(WaitForTimes(1)) << "the device bound reads its line";
    Answers("release", [&] { UserClick(GetDlgItem(dialog, kReleaseDevice)); });
    UserClick(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(DevicesCommand(main_, 1043, 1043, 0), 0);
  EXPECT_EQ(Devices().slots[0].runFlag, 0);
}

TEST_F(DeviceStallTest, ServersThatNeverAnswerStaySilentOrDrop) {
  Network().connectWaitMs = 10000;
  struct Case {
    const char* what;
    int type;
    bool accept, drop;
  } cases[] = {
      {"silent Timy", kDeviceTimy, true, false},
      {"dropped Timy", kDeviceTimy, true, true},
      {"dropped Powertime", kDevicePowertime, true, true},
      {"dropped ATU-X", kDeviceAtuX, true, true},
      {"silent tag reader", kNetDeviceTagReader, true, false},
      {"unaccepted Timy", kDeviceTimy, false, false},
  };
  for (const Case& c : cases) {
    // The lamps the last case's threads posted are behind us.
    PumpMessages();
    lamps.clear();
    int error = 0;
    const SocketHandle listener = ListenTcp(0, &error);
    ASSERT_NE(listener, kNoSocket);
    NetEntry(c.type, LocalPort(listener));
    Answers(c.what, [] { StartNetDeviceThread(0); });
    SocketHandle server = kNoSocket;
    if (c.accept) {
      ASSERT_EQ(WaitSocket(listener, nullptr, 5000), WaitResult::Ready) << c.what;
      uint32_t from = 0;
      server = AcceptTcp(listener, &from, &error);
      ASSERT_NE(server, kNoSocket);
    }
    if (c.drop) {
      CloseSocket(server);
      server = kNoSocket;
      // The restart comes to a thread that has seen the end: its lamp turned red.
      ASSERT_TRUE(WaitFor([&] { return std::ranges::count(lamps, std::pair<int, int>{3, kLampError}) > 0; })) << c.what;
    }
    // "&Aloita valitun kuuntelu" on the running entry restarts it; then it is stopped.
    Answers(c.what, [] { StartNetDeviceThread(0); });
    Answers(c.what, [] { StopNetDeviceThread(0); });
    EXPECT_FALSE(Network().netDevices[0].thread.joinable()) << c.what;
    if (server != kNoSocket) CloseSocket(server);
    // The restart's connection waits in the backlog: closing the listener ends it.
    CloseSocket(listener);
    Network().netDevices[0].socket = kNoSocket;
    statuses.clear();
    notices.clear();
  }
}

TEST_F(DeviceStallTest, AReaderThreadNotYetRunWhenTheBoundEndsIsStillStarting) {
  // A loaded machine may give the new thread no time before the start bound ends; a
  // bound of nothing stands for that. The entry is being connected to, no failure: the
  // start says so without a box and the thread goes on to read the server.
  Devices().startWaitMs = 0;
  int error = 0;
  const SocketHandle listener = ListenTcp(0, &error);
  ASSERT_NE(listener, kNoSocket);
  NetEntry(kDeviceTimy, LocalPort(listener));
  EXPECT_EQ(StartNetDeviceThread(0), 0);
  EXPECT_TRUE(WaitFor([&] { return Shown("Käynnistys OK"); }));
  EXPECT_FALSE(Shown("Virhe sarjaporttiserverillä"));
  ASSERT_EQ(WaitSocket(listener, nullptr, 5000), WaitResult::Ready);
  uint32_t from = 0;
  const SocketHandle server = AcceptTcp(listener, &from, &error);
  ASSERT_NE(server, kNoSocket);
  const char line[] = " 0012 C1  12:34:56.7890 00\r";
  ASSERT_EQ(SendAll(server, line, sizeof line - 1, nullptr, 5000), 0);
  EXPECT_TRUE(WaitForTimes(1)) << "the late thread reads like any other";
  StopNetDeviceThread(0);
  CloseSocket(server);
  CloseSocket(listener);
}

TEST_F(DeviceStallTest, AServerThatNeverAnswersTheConnection) {
  // A server whose backlog is full drops every further connection request unanswered:
  // the device's connection waits, its stop does not.
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(server, 0), 0);
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // The backlog is full once the first filler's connection stands.
  ASSERT_EQ(WaitSocket(fillers.front(), nullptr, 5000, true), WaitResult::Ready);
  Network().connectWaitMs = 10000;
  NetEntry(kDeviceTimy, ntohs(address.sin_port));
  Answers("start", [] { StartNetDeviceThread(0); });
  EXPECT_NE(std::atomic_ref<int>(Network().netDevices[0].state).load(), 3) << "no connection stands yet";
  Answers("stop", [] { StopNetDeviceThread(0); });
  EXPECT_FALSE(Network().netDevices[0].thread.joinable());
  for (const int f : fillers) ::close(f);
  ::close(server);
}

}  // namespace
}  // namespace tikora::testing
