// The real program over a competition of the test's own, as the devices' screen tests
// drive it: the shipped settings with the ports a test names, the program started on the
// competition, windows opened by the menu, a device picked in "&Ulkoiset laitteet", and
// the running competition with its time list read back from the interim save (F2).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "devices/external_devices.h"
#include "devices/port_settings.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/socket.h"
#include "platform/window/dialog.h"
#include "platform/tests/temp_dir.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {

// A window of the program may go between the listing of the windows and the reading of
// their titles: no failure of the test.
inline int IgnoreGoneWindow(Display*, XErrorEvent*) { return 0; }

// The device end of a pseudo-terminal. The program started from here must not inherit
// it: it would keep the line up after the test unplugs it.
//
// The program empties a port's line as it opens it, so bytes sent before that are lost:
// a test sends once the program has opened the line. The device end is in packet mode,
// where the terminal tells each emptying of the line (Flushes counts them).
struct DevicePty {
  DevicePty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    path = name;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    int packets = 1;
    if (ioctl(master, TIOCPKT, &packets) != 0) ADD_FAILURE() << "TIOCPKT";
  }
  ~DevicePty() {
    Unplug();
    if (slave >= 0) ::close(slave);
  }
  DevicePty(const DevicePty&) = delete;
  DevicePty& operator=(const DevicePty&) = delete;
  void Unplug() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void Send(const std::string& bytes) const {
    EXPECT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // How often the line has been emptied since the terminal was made (each opening of the
  // port by the program, a look at the port in "&Ulkoiset laitteet" too). What the
  // program wrote to the device is read and dropped on the way.
  int Flushes() {
    pollfd ready{master, POLLIN | POLLPRI, 0};
    while (master >= 0 && ::poll(&ready, 1, 0) > 0 && (ready.revents & (POLLIN | POLLPRI))) {
      char packet[512];
      if (::read(master, packet, sizeof packet) <= 0) break;
      // A packet of data begins with TIOCPKT_DATA (0); a packet of the line's state is
      // that one byte.
      if (packet[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) ++flushes;
    }
    return flushes;
  }
  int master = -1, slave = -1;
  int flushes = 0;
  std::string path;
};

inline std::string Caption(std::string_view templateName) {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
  return t ? platform::Cp1252ToUtf8(t->caption) : std::string("?");
}

class DeviceProgramTest : public ::testing::Test {
 protected:
  // Screenshots are named `shots` + the test's name for them.
  explicit DeviceProgramTest(std::string shots) : shots_(std::move(shots)) {}

  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    XSetErrorHandler(IgnoreGoneWindow);
  }
  void TearDown() override {
    program_.Kill();
    for (platform::SocketHandle s : sockets_) platform::CloseSocket(s);
    Event().Reset();
    Times().Reset();
  }

  std::string Ini() const { return (home_.path() / "Tikora.ini").string(); }
  std::string Log() const { return RealProgram::ReadFile(home_.path() / "Tikora.log"); }
  std::string Competition() const { return (home_.path() / "kisa.dat").string(); }

  // "kisa.dat" made by `fill`, saved with its companion files as the program saves them.
  std::string MakeCompetition(const std::function<void()>& fill) {
    Event().Reset();
    fill();
    Sarjatarkistus();
    EXPECT_GE(SaveCompetitionFile(Competition()), 0);
    Event().Reset();
    return Competition();
  }

  // The shipped settings, printing into a file and the main window at a known size;
  // COM1 `com1`, bound at start-up as `code` (0: none), COM2 up to `lastPort` leading
  // nowhere; and what `more` adds.
  void WriteSettings(const std::string& com1 = "/nonexistent/tty", int code = 0,
                     const std::function<void(const std::string&)>& more = {}, int lastPort = 30) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini", Ini(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    platform::ProfileWriteString("Tulostus", "Tiedosto", (home_.path() / "tuloste.txt").string(), Ini());
    platform::ProfileWriteString("Oletus", "window", "0,0, 1270, 1000", Ini());
    platform::ProfileWriteString("COM1", "Laite", com1, Ini());
    for (int n = 2; n <= lastPort; ++n)
      platform::ProfileWriteString("COM" + std::to_string(n), "Laite", "/nonexistent/tty", Ini());
    if (code != 0) platform::ProfileWriteString("Oletus", "COM1", std::to_string(code), Ini());
    if (more) more(Ini());
  }

  // Starts the program on the file; its main window, boxes named by `boxes` answered
  // with Enter on the way.
  XWindow StartOn(const std::string& file, const std::vector<std::string>& boxes = {},
                  const std::vector<std::string>& environment = {}) {
    std::string why;
    if (!program_.Start(home_.path(), {file}, environment, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    for (const std::string& box : boxes) EXPECT_TRUE(program_.AnswerBox(box)) << box << ": " << program_.TitleList();
    program_.WaitUntil([&] { return !program_.Windows().empty() || !program_.Running(); });
    return MainWindow();
  }

  // The largest of the program's windows, painted.
  XWindow MainWindow() {
    std::vector<XWindow> windows = program_.Windows();
    if (windows.empty()) {
      ADD_FAILURE() << "no window; the program wrote:\n" << program_.Output();
      return {};
    }
    XWindow main = windows.front();
    for (const XWindow& w : windows)
      if (w.width * w.height > main.width * main.height) main = w;
    program_.WaitUntilPainted(main);
    return main;
  }

  // The dialog of `templateName` opened by menu command `command`, or an empty one.
  XWindow OpenByMenu(const XWindow& main, int command, std::string_view templateName) {
    if (!program_.MenuCommandByClick(main, command)) {
      ADD_FAILURE() << program_.WalkFailure();
      return {};
    }
    XWindow window = program_.WaitForWindow(Caption(templateName), 500);
    if (window) {
      program_.WaitUntilPainted(window);
      program_.Focus(window);
    }
    return window;
  }

  // Chooses row `code` of the devices dialog's device list by its popup.
  void ChooseDevice(const XWindow& dialog, int code) {
    int rows = 0, wanted = -1;
    for (const DeviceRow* row = DeviceTable(); row->code != 0; ++row, ++rows)
      if (row->code == code) wanted = rows;
    ASSERT_GE(wanted, 0);
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kDeviceCombo));
    XWindow everywhere;
    everywhere.y = -100000;
    // The list is the tallest window of its kind on the screen: a tooltip a slow program
    // shows while the pointer rests is one too.
    const auto list = [&] {
      XWindow tallest;
      for (int level = 0; level < 4; ++level)
        if (XWindow w = program_.Popup(everywhere, level); w && w.height > tallest.height) tallest = w;
      return tallest;
    };
    XWindow popup;
    ASSERT_TRUE(program_.WaitUntil([&] { popup = list(); return static_cast<bool>(popup); }, 250));
    // The list is drawn and placed before the pointer goes to its row, and the row is lit
    // under the pointer before the click: a program slowed by a sanitizer on a busy
    // machine may still be placing the list when it first shows.
    program_.WaitUntilPainted(popup, 250);
    if (XWindow placed = list()) popup = placed;
    const int y = static_cast<int>((wanted + 0.5) * popup.height / rows);
    program_.Move(popup, popup.width / 2, y);
    for (int i = 0; i < 5; ++i) PollPause();
    program_.WaitUntilPainted(popup, 250);
    program_.Click(popup, popup.width / 2, y);
    ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 250));
  }

  // Whether button `id` of the devices dialog is offered as the operator sees it: its
  // label drawn dark, not greyed. Only the label's middle rows are looked at, away from
  // the button's frame and the focus rectangle.
  bool ButtonOffered(const XWindow& dialog, int id) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate("SARJA_PORTTI");
    if (!t) return false;
    for (const auto& c : t->controls) {
      if (c.id != id) continue;
      const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
      double sx = 1, sy = 1;
      RealProgram::DialogScale(&sx, &sy);
      const Image image = program_.ShotOf(dialog);
      const int middle = static_cast<int>((r.top + r.bottom) / 2.0 * sy);
      int dark = 0;
      for (int y = middle - 4; y <= middle + 4; ++y)
        for (int x = static_cast<int>(r.left * sx) + 8; x < static_cast<int>(r.right * sx) - 8; ++x) {
          const uint32_t p = image.Pixel(x, y);
          if (p != 0xFFFFFFFF && (p >> 16 & 0xFF) < 64 && (p >> 8 & 0xFF) < 64 && (p & 0xFF) < 64) ++dark;
        }
      return dark > 8;
    }
    return false;
  }

  // Waits until button `id` of the devices dialog is offered (or greyed, `offered`
  // false): the program has done what the last click asked, and shows it.
  bool WaitForButton(const XWindow& dialog, int id, bool offered, int polls = 1500) {
    return program_.WaitUntil([&] { return ButtonOffered(dialog, id) == offered; }, polls);
  }

  // Waits until the program has opened `device`'s line once more than `seen` times (the
  // count of Flushes before the step that opens it); what is sent after that is read.
  bool WaitForLineOpened(DevicePty& device, int seen = 0) {
    return program_.WaitUntil([&] { return device.Flushes() > seen; });
  }

  // F2 writes the running competition with its time list into "valitalletus.tmp"; it is
  // read back into this process. The files beside it (the split points ".VAJ", the time
  // list ".klo", the cards ".EMT") are written before it, and one with nothing to hold
  // (an empty time list's) is removed: the save is whole once the file is there. An
  // earlier save's file is removed first, so that it does not stand in for this one.
  bool ReadBackInterimSave(const XWindow& main) {
    const std::filesystem::path file = home_.path() / "valitalletus.tmp";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    program_.Focus(main);
    program_.Key(XK_F2);
    return program_.WaitUntil([&] {
      std::error_code ec;
      if (!std::filesystem::exists(file, ec)) return false;
      Event().Reset();
      Times().Reset();
      return OpenCompetitionFile(file.string()) > 0;
    });
  }

  // Interim saves read back one after another until `done` holds of what was read: the
  // program takes what a test sent in its own time, and only a program that hangs fails
  // the wait. False when it did not come to hold, or when no save came.
  bool ReadBackUntil(const XWindow& main, const std::function<bool()>& done) {
    bool saved = true;
    const bool held = program_.WaitUntil([&] {
      saved = ReadBackInterimSave(main);
      return !saved || done();
    }, 500);
    if (!saved) ADD_FAILURE() << "no interim save\n" << program_.Output();
    return saved && held;
  }

  // The rows of the time list in use, read back once `enough` holds of them; empty when
  // no save came.
  std::vector<const TimeEntry*> Rows(const XWindow& main,
                                     const std::function<bool(const std::vector<const TimeEntry*>&)>& enough) {
    std::vector<const TimeEntry*> rows;
    ReadBackUntil(main, [&] {
      rows.clear();
      for (const TimeEntry* row = Times().head; row; row = row->next)
        if (row->InUse()) rows.push_back(row);
      return enough(rows);
    });
    return rows;
  }

  // Pixels of one pure colour in the window's top `band` rows (the toolbar's lamps), or
  // in all of it with band 0.
  int PurePixels(const XWindow& window, const std::string& shot, int r, int g, int b, int band = 80) {
    program_.WaitUntilPainted(window);
    const Image image = program_.Screenshot(window, shots_ + shot);
    int n = 0;
    const int rows = band > 0 ? std::min(image.height, band) : image.height;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < image.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
        auto near = [](int have, int want) { return want > 128 ? have > 230 : have < 30; };
        n += near(image.rgb[at], r) && near(image.rgb[at + 1], g) && near(image.rgb[at + 2], b);
      }
    return n;
  }

  // Pixels of one pure colour in the window's toolbar as it is now, without waiting for
  // the window to stop changing: a lamp lit for a moment.
  int LitPixels(const XWindow& window, int r, int g, int b, int band = 80) {
    const Image image = program_.ShotOf(window);
    int n = 0;
    const int rows = std::min(image.height, band);
    auto near = [](int have, int want) { return want > 128 ? have > 230 : have < 30; };
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < image.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
        n += near(image.rgb[at], r) && near(image.rgb[at + 1], g) && near(image.rgb[at + 2], b);
      }
    return n;
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window);
    program_.Screenshot(window, shots_ + name);
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
  std::vector<platform::SocketHandle> sockets_;
  std::string shots_;
};

}  // namespace tikora::program
