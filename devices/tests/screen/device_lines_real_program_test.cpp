// Device lines in the real program: a Timy whose line goes is told (status bar, log, red
// lamp) and is bound again when its line comes back; a second device on the address of a
// serial-port server already read is refused; a device path typed in "&Ulkoiset laitteet"
// becomes a port the operator binds a Timy on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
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
namespace {

int IgnoreVanishedWindow(Display*, XErrorEvent*) { return 0; }

constexpr TimeValue kTimyTime = 12 * 360000 + 34 * 6000 + 56 * 100 + 78;
const std::string kTimyLine = " 0012 C1  12:34:56.7890 00\r";

// The device end of a pseudo-terminal.
struct Pty {
  Pty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    path = name;
    // The program started from here must not inherit the device's end: it would keep the
    // line up after the test unplugs it.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  ~Pty() {
    Unplug();
    if (slave >= 0) ::close(slave);
  }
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

class DeviceLinesRealProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    XSetErrorHandler(IgnoreVanishedWindow);
  }
  void TearDown() override {
    program_.Kill();
    for (platform::SocketHandle s : sockets_) platform::CloseSocket(s);
    Event().Reset();
    Times().Reset();
  }

  std::string Ini() const { return (home_.path() / "Tikora.ini").string(); }
  std::string Log() const { return RealProgram::ReadFile(home_.path() / "Tikora.log"); }

  std::string MakeCompetition() {
    Event().Reset();
    AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false);
    Sarjatarkistus();
    const std::string path = (home_.path() / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // The shipped settings; COM1 to COM3 lead nowhere, and what the test adds by `more`.
  void WriteSettings(const std::function<void(const std::string&)>& more = {}) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TIKORA_SOURCE_DIR) / "share" / "Tikora.ini", Ini(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    platform::ProfileWriteString("Tulostus", "Tiedosto", (home_.path() / "tuloste.txt").string(), Ini());
    platform::ProfileWriteString("Oletus", "window", "0,0, 1270, 1000", Ini());
    for (int n = 1; n <= 3; ++n) platform::ProfileWriteString("COM" + std::to_string(n), "Laite", "/nonexistent/tty", Ini());
    if (more) more(Ini());
  }

  XWindow StartOn(const std::string& file) {
    std::string why;
    if (!program_.Start(home_.path(), {file}, {}, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    program_.WaitUntil([&] { return !program_.Windows().empty() || !program_.Running(); });
    return MainWindow();
  }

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

  // The rows of the running program's time list holding the Timy's time, read from its
  // interim save (F2); -1 when the save did not come.
  int TimyRows(const XWindow& main) {
    const std::filesystem::path file = home_.path() / "valitalletus.tmp";
    std::filesystem::remove(file);
    program_.Focus(main);
    program_.Key(XK_F2);
    const bool saved = program_.WaitUntil([&] {
      std::error_code ec;
      if (!std::filesystem::exists(file, ec)) return false;
      Event().Reset();
      Times().Reset();
      return OpenCompetitionFile(file.string()) > 0;
    });
    if (!saved) return -1;
    int rows = 0;
    for (TimeEntry* row = Times().head; row; row = row->next) rows += row->InUse() && row->time == kTimyTime;
    return rows;
  }

  // Waits for `count` rows of the Timy's time in the time list; the number of rows seen.
  int WaitForTimyTime(const XWindow& main, int count = 1) {
    int rows = 0;
    for (int attempt = 0; attempt < 20 && rows < count; ++attempt) {
      rows = TimyRows(main);
      if (rows < 0) {
        ADD_FAILURE() << "no interim save\n" << program_.Output();
        return 0;
      }
    }
    return rows;
  }

  // Pure red pixels of the window's top band: the toolbar's lamps and the status bar.
  int RedPixels(const XWindow& window, const std::string& shot) {
    program_.WaitUntilPainted(window);
    const Image image = program_.Screenshot(window, "device_lines_" + shot);
    int red = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
        red += image.rgb[at] > 230 && image.rgb[at + 1] < 30 && image.rgb[at + 2] < 30;
      }
    return red;
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window);
    program_.Screenshot(window, "device_lines_" + name);
  }

  std::string Caption(std::string_view templateName) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    return t ? platform::Cp1252ToUtf8(t->caption) : std::string("?");
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
  std::vector<platform::SocketHandle> sockets_;
};

// A Timy bound at start-up on a port whose name is a link, as a by-id name is: its line
// goes (the far end closes), the operator is told, and when a terminal is behind the name
// again the Timy is bound again and its times come.
TEST_F(DeviceLinesRealProgramTest, ATimyWhoseLineGoesIsToldAndBoundAgain) {
  const std::string file = MakeCompetition();
  auto first = std::make_unique<Pty>();
  const std::filesystem::path link = home_.path() / "timy";
  std::filesystem::create_symlink(first->path, link);
  WriteSettings([&](const std::string& ini) {
    platform::ProfileWriteString("COM1", "Laite", link.string(), ini);
    platform::ProfileWriteString("Oletus", "COM1", std::to_string(kDeviceTimy), ini);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  first->Send(kTimyLine);
  EXPECT_EQ(WaitForTimyTime(main), 1) << "the Timy reads before its line goes";
  const int redBefore = RedPixels(main, "timy_reading");

  first->Unplug();
  ASSERT_TRUE(program_.WaitUntil([&] {
    return Log().find("COM1 Alge, Timy: yhteys katkesi, odotetaan laitetta..") != std::string::npos;
  })) << Log();
  int redGone = 0;
  program_.WaitUntil([&] { return (redGone = RedPixels(main, "timy_line_gone")) > redBefore + 100; }, 200);
  EXPECT_GT(redGone, redBefore + 100) << "the status text and the lamp show red";

  auto second = std::make_unique<Pty>();
  std::filesystem::remove(link);
  std::filesystem::create_symlink(second->path, link);
  ASSERT_TRUE(program_.WaitUntil([&] {
    return Log().find("COM1 Alge, Timy: laite kiinnitetty uudelleen") != std::string::npos;
  })) << Log();
  Shoot(main, "timy_bound_again");
  second->Send(" 0013 C1  12:40:00.0000 00\r");
  second->Send(kTimyLine);
  EXPECT_EQ(WaitForTimyTime(main, 2), 2) << "the Timy reads on from its line come back";
}

// Two serial-server entries on one address and port: the first reads, the second is
// refused with a box, and a time the server sends is stored once.
TEST_F(DeviceLinesRealProgramTest, ASecondDeviceOnAServersAddressIsRefused) {
  const std::string file = MakeCompetition();
  int error = 0;
  const platform::SocketHandle listener = platform::ListenTcp(0, &error);
  ASSERT_NE(listener, platform::kNoSocket);
  sockets_.push_back(listener);
  const std::string port = std::to_string(platform::LocalPort(listener));
  WriteSettings([&](const std::string& ini) {
    platform::ProfileWriteString("Network", "SerPolling", "1", ini);
    platform::ProfileWriteString("Network", "Ser_IP_1", "127.0.0.1 :" + port + ", 144, 1", ini);
    platform::ProfileWriteString("Network", "Ser_IP_2", "127.0.0.1 :" + port + ", 144, 1", ini);
  });
  platform::SocketHandle server = platform::kNoSocket;
  std::thread accept([&] {
    if (platform::WaitSocket(listener, nullptr, 20000) != platform::WaitResult::Ready) return;
    uint32_t from = 0;
    int acceptError = 0;
    server = platform::AcceptTcp(listener, &from, &acceptError);
  });
  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {file}, {}, &why)) << why;
  XWindow box = program_.WaitForWindow("Sarjaporttiserverin kuuntelu");
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "second_server_device_refused");
  ASSERT_TRUE(program_.AnswerBox("Sarjaporttiserverin kuuntelu")) << program_.TitleList();
  ASSERT_TRUE(program_.AnswerBox("SerialServer")) << program_.TitleList();
  accept.join();
  ASSERT_NE(server, platform::kNoSocket) << "the first entry connected";
  sockets_.push_back(server);
  XWindow main = MainWindow();
  ASSERT_TRUE(main);
  ASSERT_EQ(platform::SendAll(server, kTimyLine.data(), kTimyLine.size(), nullptr, 5000), 0);
  EXPECT_EQ(WaitForTimyTime(main), 1) << "the time is stored once";
  EXPECT_EQ(platform::WaitSocket(listener, nullptr, 0), platform::WaitResult::TimedOut)
      << "no second connection was made";
  Shoot(main, "server_time_once");
}

// A device on a pseudo-terminal, which no device folder lists: its path typed in
// "&Ulkoiset laitteet" becomes a COM port of its own, where a Timy is bound and times.
TEST_F(DeviceLinesRealProgramTest, ADevicePathTypedInTheDevicesDialogIsBound) {
  const std::string file = MakeCompetition();
  Pty timy;
  const std::string path = timy.path;
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(program_.MenuCommandByClick(main, 1043));
  const std::string caption = Caption("SARJA_PORTTI");
  XWindow dialog = program_.WaitForWindow(caption, 500);
  ASSERT_TRUE(dialog) << program_.TitleList();
  program_.WaitUntilPainted(dialog);
  program_.Focus(dialog);
  Shoot(dialog, "devices_dialog");
  ASSERT_TRUE(program_.FillControl(dialog, "SARJA_PORTTI", kDevicePathEdit, path));
  Shoot(dialog, "path_typed");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kAddPortPath));
  int com = 0;
  ASSERT_TRUE(program_.WaitUntil([&] {
    for (int n = 4; n <= 30 && com == 0; ++n)
      if (platform::ProfileGetString("COM" + std::to_string(n), "Laite", "", Ini()) == path) com = n;
    return com > 0;
  })) << "the path is written to Tikora.ini";
  Shoot(dialog, "path_added");

  // The new port's row is in use: "Alge, Timy" is picked from the device list and bound.
  int rows = 0, timyRow = -1;
  for (const DeviceRow* row = DeviceTable(); row->code != 0; ++row, ++rows)
    if (row->code == kDeviceTimy) timyRow = rows;
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kDeviceCombo));
  XWindow everywhere;
  everywhere.y = -100000;
  XWindow popup;
  ASSERT_TRUE(program_.WaitUntil([&] { popup = program_.Popup(everywhere, 0); return static_cast<bool>(popup); }, 250));
  for (int i = 0; i < 5; ++i) PollPause();
  const int y = static_cast<int>((timyRow + 0.5) * popup.height / rows);
  program_.Move(popup, popup.width / 2, y);
  for (int i = 0; i < 5; ++i) PollPause();
  program_.Click(popup, popup.width / 2, y);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 250));
  Shoot(dialog, "path_timy_chosen");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
  Shoot(dialog, "path_bound");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", platform::IDOK));
  ASSERT_TRUE(program_.WaitForWindowGone(caption)) << program_.TitleList();
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM" + std::to_string(com), 0, Ini()), kDeviceTimy);
  timy.Send(kTimyLine);
  EXPECT_EQ(WaitForTimyTime(main), 1) << "the Timy on the typed path times";
}

}  // namespace
}  // namespace tikora::program
