// The real program over a competition of the test's own, as the devices' screen tests
// drive it: the shipped settings with the ports a test names, the program started on the
// competition, windows opened by the menu, a device picked in "&Ulkoiset laitteet", and
// the running competition with its time list read back from the interim save (F2).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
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
#include "platform/tests/temp_dir.h"

namespace tikora::program {

// A window of the program may go between the listing of the windows and the reading of
// their titles: no failure of the test.
inline int IgnoreGoneWindow(Display*, XErrorEvent*) { return 0; }

// The device end of a pseudo-terminal. The program started from here must not inherit
// it: it would keep the line up after the test unplugs it.
struct DevicePty {
  DevicePty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    path = name;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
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
  int master = -1, slave = -1;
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
    std::filesystem::copy_file(std::filesystem::path(TIKORA_SOURCE_DIR) / "share" / "Tikora.ini", Ini(),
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
    XWindow popup;
    ASSERT_TRUE(program_.WaitUntil([&] { popup = program_.Popup(everywhere, 0); return static_cast<bool>(popup); }, 250));
    for (int i = 0; i < 5; ++i) PollPause();
    const int y = static_cast<int>((wanted + 0.5) * popup.height / rows);
    program_.Move(popup, popup.width / 2, y);
    for (int i = 0; i < 10; ++i) PollPause();
    program_.Click(popup, popup.width / 2, y);
    ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 250));
  }

  // F2 writes the running competition with its time list into "valitalletus.tmp"; it is
  // read back into this process. The files beside it (the split points ".VAJ", the time
  // list ".klo", the cards ".EMT") are written after it, one by one: the read waits for
  // the `companions` the test looks at, each removed first so that none left by an earlier
  // save stands in for it.
  bool ReadBackInterimSave(const XWindow& main, const std::vector<std::string>& companions = {}) {
    const std::filesystem::path file = home_.path() / "valitalletus.tmp";
    std::error_code ec;
    std::filesystem::remove(file, ec);
    for (const std::string& extension : companions) std::filesystem::remove(CompanionFilePath(file.string(), extension), ec);
    program_.Focus(main);
    program_.Key(XK_F2);
    return program_.WaitUntil([&] {
      std::error_code ec;
      if (!std::filesystem::exists(file, ec)) return false;
      for (const std::string& extension : companions)
        if (!std::filesystem::exists(CompanionFilePath(file.string(), extension), ec)) return false;
      Event().Reset();
      Times().Reset();
      return OpenCompetitionFile(file.string()) > 0;
    });
  }

  // The rows of the time list in use, read back once `enough` holds of them (at most a
  // few interim saves); empty when no save came.
  std::vector<const TimeEntry*> Rows(const XWindow& main,
                                     const std::function<bool(const std::vector<const TimeEntry*>&)>& enough) {
    std::vector<const TimeEntry*> rows;
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!ReadBackInterimSave(main, {".klo"})) {
        ADD_FAILURE() << "no interim save\n" << program_.Output();
        return {};
      }
      rows.clear();
      for (const TimeEntry* row = Times().head; row; row = row->next)
        if (row->InUse()) rows.push_back(row);
      if (enough(rows)) break;
    }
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
