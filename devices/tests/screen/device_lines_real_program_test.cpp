// Device lines in the real program: a Timy whose line goes is told (status bar, log, red
// lamp) and is bound again when its line comes back; a second device on the address of a
// serial-port server already read is refused; a device path typed in "&Ulkoiset laitteet"
// becomes a port the operator binds a Timy on, also when he chooses the device at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "devices/tests/screen/device_program.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/socket.h"

namespace tikora::program {
namespace {

constexpr TimeValue kTimyTime = 12 * 360000 + 34 * 6000 + 56 * 100 + 78;
const std::string kTimyLine = " 0012 C1  12:34:56.7890 00\r";

class DeviceLinesRealProgramTest : public DeviceProgramTest {
 protected:
  DeviceLinesRealProgramTest() : DeviceProgramTest("device_lines_") {}

  std::string MakeCompetition() {
    return DeviceProgramTest::MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false); });
  }

  // The shipped settings with COM1 `com1` bound as `code`; COM2 and COM3 lead nowhere,
  // COM4 on are free for a path the operator adds.
  void WriteSettings(const std::string& com1 = "/nonexistent/tty", int code = 0,
                     const std::function<void(const std::string&)>& more = {}) {
    DeviceProgramTest::WriteSettings(com1, code, more, 3);
  }

  // Waits for `count` rows of the Timy's time in the running program's time list; the
  // number of rows seen.
  int WaitForTimyTime(const XWindow& main, int count = 1) {
    auto timy = [](const std::vector<const TimeEntry*>& rows) {
      return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const TimeEntry* row) { return row->time == kTimyTime; }));
    };
    return timy(Rows(main, [&](const std::vector<const TimeEntry*>& rows) { return timy(rows) >= count; }));
  }

  // Pure red pixels of the window: the toolbar's lamps and the status bar.
  int RedPixels(const XWindow& window, const std::string& shot) { return PurePixels(window, shot, 255, 0, 0, 0); }
};

// A Timy bound at start-up on a port whose name is a link, as a by-id name is: its line
// goes (the far end closes), the operator is told, and when a terminal is behind the name
// again the Timy is bound again and its times come.
TEST_F(DeviceLinesRealProgramTest, ATimyWhoseLineGoesIsToldAndBoundAgain) {
  const std::string file = MakeCompetition();
  auto first = std::make_unique<DevicePty>();
  const std::filesystem::path link = home_.path() / "timy";
  std::filesystem::create_symlink(first->path, link);
  WriteSettings(link.string(), kDeviceTimy);
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitForLineOpened(*first)) << "the Timy's line was not opened";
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

  auto second = std::make_unique<DevicePty>();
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
  WriteSettings("/nonexistent/tty", 0, [&](const std::string& ini) {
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
  DevicePty timy;
  const std::string path = timy.path;
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  const std::string caption = Caption("SARJA_PORTTI");
  XWindow dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
  ASSERT_TRUE(dialog) << program_.TitleList();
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
  // The look at the path in the dialog opened it too; the bind's opening comes after.
  const int looked = timy.Flushes();

  // The new port's row is in use: "Alge, Timy" is picked from the device list and bound.
  ChooseDevice(dialog, kDeviceTimy);
  if (HasFatalFailure()) return;
  Shoot(dialog, "path_timy_chosen");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
  Shoot(dialog, "path_bound");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", platform::IDOK));
  ASSERT_TRUE(program_.WaitForWindowGone(caption)) << program_.TitleList();
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM" + std::to_string(com), 0, Ini()), kDeviceTimy);
  ASSERT_TRUE(WaitForLineOpened(timy, looked)) << "the bound Timy's line was not opened";
  timy.Send(kTimyLine);
  EXPECT_EQ(WaitForTimyTime(main), 1) << "the Timy on the typed path times";
}

// The machine's first port is a terminal of its own; the operator types the Timy's path
// in "Laitteen polku" and chooses "Alge, Timy" straight away, without "Lisää portti": the
// Timy is bound on the typed path, whose line is read, and the first port stays free.
TEST_F(DeviceLinesRealProgramTest, ADeviceChosenAfterItsPathIsTypedIsBoundThere) {
  const std::string file = MakeCompetition();
  DevicePty chip, timy;
  const std::string path = timy.path;
  WriteSettings(chip.path);
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  const std::string caption = Caption("SARJA_PORTTI");
  XWindow dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
  ASSERT_TRUE(dialog) << program_.TitleList();
  ASSERT_TRUE(program_.FillControl(dialog, "SARJA_PORTTI", kDevicePathEdit, path));
  Shoot(dialog, "typed_path_before_choice");
  ChooseDevice(dialog, kDeviceTimy);
  if (HasFatalFailure()) return;
  int com = 0;
  ASSERT_TRUE(program_.WaitUntil([&] {
    for (int n = 2; n <= 30 && com == 0; ++n)
      if (platform::ProfileGetString("COM" + std::to_string(n), "Laite", "", Ini()) == path) com = n;
    return com > 0;
  })) << "the typed path became a port of its own";
  Shoot(dialog, "typed_path_timy_chosen");
  // The look at the path when it became a port opened it too; the bind's opening follows.
  const int looked = timy.Flushes();
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
  Shoot(dialog, "typed_path_bound");
  ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", platform::IDOK));
  ASSERT_TRUE(program_.WaitForWindowGone(caption)) << program_.TitleList();
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM" + std::to_string(com), 0, Ini()), kDeviceTimy);
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM1", 0, Ini()), 0) << "the first port was bound";
  ASSERT_TRUE(WaitForLineOpened(timy, looked)) << "the Timy's line on the typed path was not opened";
  timy.Send(kTimyLine);
  EXPECT_EQ(WaitForTimyTime(main), 1) << "the line on the typed path is read";
  Shoot(main, "typed_path_timy_time");
}

}  // namespace
}  // namespace tikora::program
