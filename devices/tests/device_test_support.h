// A fixture that plays timing devices over pseudo-terminals: a fresh device state, a
// working folder with its own Tikora.ini, and a main window that records what the
// device threads post (times, status texts, notices, lamps).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/device_messages.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::testing {

// The device end of a pseudo-terminal; the program opens the other end by its path.
class PtyPair {
 public:
  PtyPair() {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    path_ = name;
  }
  ~PtyPair() {
    CloseDeviceEnd();
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& path() const { return path_; }
  void Send(const std::string& bytes) {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote to the device, waiting at most a few seconds for `count` bytes.
  std::string Receive(size_t count) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      char buffer[64];
      fcntl(master_, F_SETFL, O_NONBLOCK);
      ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n > 0)
        got.append(buffer, static_cast<size_t>(n));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
  // What the program wrote so far, without waiting.
  std::string TakeAvailable() {
    std::string got;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    char buffer[256];
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }
  // Unplugging: the program's end reads a failure from now on.
  void CloseDeviceEnd() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

struct PostedTime {
  uint32_t message;
  char channel;
  int bib;
  TimeValue time;
  bool operator==(const PostedTime&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PostedTime& p) {
  return os << std::hex << "{0x" << p.message << std::dec << " '" << p.channel << "' bib " << p.bib
            << " t " << p.time << "}";
}

constexpr TimeValue T(int h, int m, int s, int cs) { return ((h * 60 + m) * 60 + s) * 100 + cs; }

class DeviceTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    platform::ProfileWriteString("Oletus", "window", "10,10, 800, 600", Ini());
    Devices().Reset();
    DeviceHooks().Reset();
    PortSettings().Reset();
    Clock().Reset();
    EventOutput().Reset();
    main_ = MakeMainWindow();
    Devices().mainWindow = main_;
    Devices().mxErrorPauseMs = 0;
    // A thread slowed by a loaded machine is waited for here; the late port has a test
    // of its own.
    Devices().startWaitMs = 30000;
  }

  void TearDown() override {
    Devices().Reset();
    platform::PumpMessages();
    DeviceHooks().Reset();
    // An observer a test left would outlive what it writes to.
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  std::string Ini() { return temp_.File("Tikora.ini"); }

  void BindPath(int com, const std::string& path) {
    platform::ProfileWriteString("COM" + std::to_string(com), "Laite", path, Ini());
  }

  // Pumps the queue until `done`, within a bound; false when it never came.
  // The bound only stops a hang: a device thread on a machine running the whole suite
  // beside it may take seconds to be scheduled.
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      platform::PumpMessages();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bool WaitForTimes(size_t count) { return WaitFor([&] { return times.size() >= count; }); }

  std::vector<PostedTime> times;
  std::vector<DeviceStatusText> statuses;
  std::vector<DeviceNotice> notices;
  std::vector<std::pair<int, int>> lamps;  // lamp, state
  std::vector<std::string> foreign;        // MsgForeignTag blocks
  std::vector<std::pair<platform::WParam, std::string>> records;  // event records (898)
  platform::Hwnd main_ = 0;

 private:
  platform::Hwnd MakeMainWindow() {
    platform::WindowDescription description;
    description.text = "main";
    description.rect = platform::Rect{10, 10, 810, 610};
    description.proc = [this](platform::Hwnd h, uint32_t m, platform::WParam w,
                       platform::LParam l) -> platform::LResult {
      if (m == MsgAddTime || m == MsgAddNumberTime || m == MsgAddCompetitorTime) {
        // The bib, or the competitor index of MsgAddCompetitorTime.
        const int bib = m != MsgAddTime ? static_cast<int>(w & 0xFFFF) : 0;
        times.push_back({m, static_cast<char>((w >> 16) & 0xFF), bib, static_cast<TimeValue>(l)});
      } else if (m == MsgDeviceStatus) {
        if (auto* s = platform::PayloadValue<DeviceStatusText>(l)) statuses.push_back(*s);
      } else if (m == MsgDeviceNotice) {
        if (auto* n = platform::PayloadValue<DeviceNotice>(l)) {
          notices.push_back(*n);
          if (n->open) *n->open = false;  // the operator closes it at once
        }
      } else if (m == platform::WM_COMMAND && platform::LowWord(w) == 898) {
        if (auto* record = platform::PayloadValue<std::string>(l)) records.emplace_back(w, *record);
      } else if (m == MsgForeignTag) {
        if (auto* block = platform::PayloadValue<std::string>(l)) foreign.push_back(*block);
      } else if (m == MsgDeviceLamp) {
        lamps.emplace_back(static_cast<int>(w), static_cast<int>(l));
      }
      return platform::DefWindowProc(h, m, w, l);
    };
    return platform::CreateWindowFrom(description);
  }

  TempDir temp_;
};

}  // namespace tikora::testing
