// The devices in the real program, driven as an operator drives them: a Timy bound to a
// port in "&Ulkoiset laitteet" and its line read into the time list, a text tag reader
// behind a serial-port server on 127.0.0.1 whose reads become finishes, the on-screen
// start clock counting down at a real size, its settings window closed by Esc and by
// its close button, and the scoreboard window. What the program stored is read back
// from its interim save (F2).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/point_nodes.h"
#include "core/tag_id.h"
#include "core/time_value.h"
#include "devices/scoreboard.h"
#include "devices/start_clock.h"
#include "devices/tests/screen/device_program.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/socket.h"

namespace tikora::program {
namespace {

class DevicesRealProgramTest : public DeviceProgramTest {
 protected:
  DevicesRealProgramTest() : DeviceProgramTest("devices_real_") {}

  // The shipped settings, COM1 the Timy's terminal and no other port, and what the test
  // adds by `more`.
  void WriteSettings(const std::function<void(const std::string&)>& more = {}) {
    DeviceProgramTest::WriteSettings(timy_.path, 0, more);
  }

  // A Timy line on the port becomes a time of the running program's time list.
  void ExpectTimyTime(const XWindow& main) {
    timy_.Send(" 0012 C1  12:34:56.7890 00\r");
    const bool found = ReadBackUntil(main, [] {
      for (TimeEntry* row = Times().head; row; row = row->next)
        if (row->InUse() && row->time == 12 * 360000 + 34 * 6000 + 56 * 100 + 78) return true;
      return false;
    });
    EXPECT_TRUE(found) << "the Timy's time in the time list";
    Shoot(main, "timy_time_in_the_list");
  }

  // The devices dialog's port row (the first) chosen, "Alge, Timy" picked from the device
  // list and bound; the dialog closed with OK. Screenshots named from `shots`.
  void BindTimyInTheDialog(const XWindow& dialog, const std::string& shots) {
    // The port list holds the one port; its row is chosen.
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kPortList));
    ChooseDevice(dialog, kDeviceTimy);
    if (HasFatalFailure()) return;
    Shoot(dialog, shots + "timy_chosen");
    const int looked = timy_.Flushes();
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", kBindDevice));
    Shoot(dialog, shots + "timy_bound");
    ASSERT_TRUE(program_.ClickControl(dialog, "SARJA_PORTTI", platform::IDOK));
    ASSERT_TRUE(program_.WaitForWindowGone(Caption("SARJA_PORTTI"))) << program_.TitleList();
    ASSERT_TRUE(WaitForLineOpened(timy_, looked)) << "the bound Timy's line was not opened";
  }

  XWindow StartWithTagReader(const std::string& file, char letter, platform::SocketHandle* reader);

  DevicePty timy_;
};

// "&Ulkoiset laitteet": COM1 chosen, "Alge, Timy" picked from the device list and bound;
// a line of the Timy on the port becomes a time of the time list.
TEST_F(DevicesRealProgramTest, ATimyBoundInTheDevicesDialogFillsTheTimeList) {
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false); });
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
  ASSERT_TRUE(dialog) << program_.TitleList();
  BindTimyInTheDialog(dialog, "external_devices_");
  if (HasFatalFailure()) return;
  ExpectTimyTime(main);
  // The binding outlives the program: it is in Tikora.ini.
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM1", 0, Ini()), kDeviceTimy);
}

// A USB serial adapter, known to the machine by its /dev/serial/by-id name: the devices
// dialog offers it as a COM port by that name, and a Timy bound on it times.
TEST_F(DevicesRealProgramTest, AUsbAdapterByItsByIdNameIsBoundInTheDevicesDialog) {
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false); });
  // The machine's device folder: the adapter and its by-id name.
  const std::filesystem::path dev = home_.path() / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  std::filesystem::create_symlink(timy_.path, dev / "ttyUSB0");
  const std::filesystem::path byId = dev / "serial" / "by-id" / "usb-Tikora_Test_Timy-if00-port0";
  std::filesystem::create_symlink(dev / "ttyUSB0", byId);
  DeviceProgramTest::WriteSettings();
  platform::ProfileWriteString("COM7", "Laite", std::nullopt, Ini());
  XWindow main = StartOn(file, {}, {"TIKORA_DEVICE_ROOT=" + dev.string()});
  ASSERT_TRUE(main);
  XWindow dialog = OpenByMenu(main, 1043, "SARJA_PORTTI");
  ASSERT_TRUE(dialog) << program_.TitleList();
  BindTimyInTheDialog(dialog, "usb_adapter_");
  if (HasFatalFailure()) return;
  ExpectTimyTime(main);
  // The operator's COM7 is what Tikora.ini keeps; its device is the adapter's by-id name.
  EXPECT_EQ(platform::ProfileGetString("COM7", "Laite", "", Ini()), byId.string());
  EXPECT_EQ(platform::ProfileGetInt("Oletus", "COM7", 0, Ini()), kDeviceTimy);
}

// The program started on `file` with a text tag reader of channel `letter` listed as a
// serial-server device on 127.0.0.1, tag times assigned at once: the program connects to
// it at start-up ("SerPolling"). The main window, and the reader's end in `reader`.
XWindow DevicesRealProgramTest::StartWithTagReader(const std::string& file, char letter, platform::SocketHandle* reader) {
  int error = 0;
  const platform::SocketHandle listener = platform::ListenTcp(0, &error);
  EXPECT_NE(listener, platform::kNoSocket);
  if (listener == platform::kNoSocket) return {};
  sockets_.push_back(listener);
  const unsigned port = platform::LocalPort(listener);
  WriteSettings([&](const std::string& ini) {
    platform::ProfileWriteString("Network", "SerPolling", "1", ini);
    platform::ProfileWriteString("Network", "Ser_IP_1", "127.0.0.1 :" + std::to_string(port) + ", 159, 1", ini);
    platform::ProfileWriteString("Tagilukija", "127.0.0.1:" + std::to_string(port), std::string(1, letter), ini);
    platform::ProfileWriteString("Maali", "Portti", "F", ini);
    platform::ProfileWriteString("EMIT", "ECBTRY", "1", ini);
  });
  *reader = platform::kNoSocket;
  std::thread accept([&] {
    if (platform::WaitSocket(listener, nullptr, 20000) != platform::WaitResult::Ready) return;
    uint32_t from = 0;
    int acceptError = 0;
    *reader = platform::AcceptTcp(listener, &from, &acceptError);
  });
  XWindow main = StartOn(file, {"SerialServer"});
  accept.join();
  EXPECT_NE(*reader, platform::kNoSocket) << "the program did not connect to the reader";
  if (*reader != platform::kNoSocket) sockets_.push_back(*reader);
  return main;
}

// A text tag reader listed as a serial-server device: its tag lines become finishes of
// the competitors who carry the tags.
TEST_F(DevicesRealProgramTest, TagReaderLinesOnALoopbackSocketBecomeFinishes) {
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  const std::string file = MakeCompetition([&] {
    const int cls = CreateClass(0, "H21", 0);
    for (int bib : {1, 2}) {
      const int i = AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false);
      SetStartTime(i, now - 30000, false, false);
      ClassAt(cls).firstStart = now - 30000;
      PackTagId(CompetitorAt(i).tag.data(), "A000000" + std::to_string(bib), 8);
    }
  });
  platform::SocketHandle reader = platform::kNoSocket;
  XWindow main = StartWithTagReader(file, 'F', &reader);
  ASSERT_TRUE(main);
  ASSERT_NE(reader, platform::kNoSocket);
  const std::string lines = "A0000002\r\nxx\r\nA0000001\r\n";  // a line too short to be a tag between
  ASSERT_EQ(platform::SendAll(reader, lines.data(), lines.size(), nullptr, 5000), 0);
  ASSERT_TRUE(ReadBackUntil(main, [] {
    return Event().CompetitorCount() == 2 && CompetitorAt(0).finishTime > 0 && CompetitorAt(1).finishTime > 0;
  })) << "both read tags finished";
  EXPECT_LE(CompetitorAt(1).finishTime, CompetitorAt(0).finishTime) << "bib 2 was read first";
  Shoot(main, "tag_reader_finishes");
}

// A class of 74 split points, the 70th read by the reader of channel V: the read is the
// competitor's split there, with its row in the time list.
TEST_F(DevicesRealProgramTest, ATagReadAtTheSeventiethPointIsItsSplit) {
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  const std::string file = MakeCompetition([&] {
    const int cls = CreateClass(0, "H35", 0);
    ClassAt(cls).distance = 80.0f;
    ClassAt(cls).firstStart = now - 30000;
    for (int k = 1; k <= 74; ++k) SetClassPointNode(cls, static_cast<float>(k), 0, 'V', k == 70 ? 'V' : 'K', 'G');
    const int i = AddCompetitor(cls, 7, "Aalto Aino", false);
    SetStartTime(i, now - 30000, false, false);
    PackTagId(CompetitorAt(i).tag.data(), "A0000007", 8);
  });
  platform::SocketHandle reader = platform::kNoSocket;
  XWindow main = StartWithTagReader(file, 'V', &reader);
  ASSERT_TRUE(main);
  ASSERT_NE(reader, platform::kNoSocket);
  const std::string line = "A0000007\r\n";
  ASSERT_EQ(platform::SendAll(reader, line.data(), line.size(), nullptr, 5000), 0);
  uint32_t at = 0;
  ASSERT_TRUE(ReadBackUntil(main, [&] {
    return Event().CompetitorCount() == 1 && GetCompetitorPointValue(CompetitorAt(0), 70.0f, 'V', &at) == 0;
  })) << "the split at 70 km";
  EXPECT_GT(static_cast<TimeValue>(at), now - 30000);
  int rows = 0;
  for (TimeEntry* row = Times().head; row; row = row->next)
    rows += row->InUse() && row->competitor == 0 && row->Use() == 3 && row->time == static_cast<TimeValue>(at);
  EXPECT_EQ(rows, 1) << "the split's row in the time list";
  Shoot(main, "tag_read_at_point_70");
}

// The settings window of the start clock closes by Esc and by its close button.
TEST_F(DevicesRealProgramTest, StartClockSettingsCloseByEscAndByTheCloseButton) {
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false); });
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  const std::string settings = Caption("LAHTIS");
  XWindow dialog = OpenByMenu(main, 40079, "LAHTIS");
  ASSERT_TRUE(dialog) << program_.TitleList();
  Shoot(dialog, "start_clock_settings");
  program_.Key(XK_Escape);
  EXPECT_TRUE(program_.WaitForWindowGone(settings, 250)) << "Esc closes the settings";
  dialog = OpenByMenu(main, 40079, "LAHTIS");
  ASSERT_TRUE(dialog) << program_.TitleList();
  program_.Close(dialog);
  EXPECT_TRUE(program_.WaitForWindowGone(settings, 250)) << "the close button closes the settings";
  // The question of "&Starttaa lähtökello" goes by Esc and by its close button as by "Ei".
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40080));
  XWindow question = program_.WaitForWindow("L\xc3\xa4ht\xc3\xb6kello", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  program_.Focus(question);
  program_.Key(XK_Escape);
  ASSERT_TRUE(program_.WaitForWindowGone("L\xc3\xa4ht\xc3\xb6kello", 100)) << "Esc closes the question";
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40080));
  question = program_.WaitForWindow("L\xc3\xa4ht\xc3\xb6kello", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  Shoot(question, "start_clock_question");
  program_.Close(question);
  EXPECT_TRUE(program_.WaitForWindowGone("L\xc3\xa4ht\xc3\xb6kello", 100)) << "the close button closes the question";
}

// The clock counts down on the main window, large enough to read across a room.
TEST_F(DevicesRealProgramTest, StartClockCountsDownAtARealSize) {
  WriteSettings([](const std::string& ini) {
    const char* section = "L\xe4ht\xf6kello";
    platform::ProfileWriteString(section, "Digit", "40, 60", ini);
    platform::ProfileWriteString(section, "Leveys", "220", ini);
    platform::ProfileWriteString(section, "PystyKoko", "480", ini);
    platform::ProfileWriteString(section, "Paksuus", "44", ini);
    platform::ProfileWriteString(section, "Numero", "680, 140", ini);
    platform::ProfileWriteString(section, "Nimi", "680, 340", ini);
    platform::ProfileWriteString(section, "Korkeus", "80", ini);
    platform::ProfileWriteString(section, "Kirjasinlaji", "\"DejaVu Sans Mono\"", ini);
  });
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  const std::string file = MakeCompetition([&] {
    const int cls = CreateClass(0, "H21", 0);
    const int i = AddCompetitor(cls, 37, "Lahtinen Lauri", false);
    // The class starts 55 seconds from now (an undrawn class gives its first start).
    ClassAt(cls).firstStart = now + 5500;
    SetStartTime(i, now + 5500, false, false);
  });
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40080));
  XWindow question = program_.WaitForWindow("L\xc3\xa4ht\xc3\xb6kello", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  ASSERT_TRUE(program_.AnswerBox("L\xc3\xa4ht\xc3\xb6kello")) << program_.TitleList();
  ASSERT_LT(GetClockTime(kPrecisionSeconds), now + 4000) << "the test took too long to see the countdown";
  // The digits fill their boxes in the text colour (black on the default white); a few
  // ticks of the one-second timer are let to come.
  int dark = 0;
  program_.WaitUntil([&] {
    const Image shot = program_.Screenshot(main, "devices_real_start_clock_running");
    dark = 0;
    for (int y = 80; y < 620 && y < shot.height; ++y)
      for (int x = 60; x < 660 && x < shot.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * shot.width + x) * 3;
        dark += shot.rgb[at] < 64 && shot.rgb[at + 1] < 64 && shot.rgb[at + 2] < 64;
      }
    return dark > 30000;
  }, 200);
  EXPECT_GT(dark, 30000) << "large digits on the main window" << program_.Output();
}

// Dark pixels in the dot of a radio button of the scoreboard window as painted: the
// circle at the button's left end.
int DotPixels(const Image& shot, int id) {
  const platform::DialogTemplate* t = platform::FindDialogTemplate("TAULU");
  if (!t) return -1;
  for (const auto& c : t->controls) {
    if (c.id != id) continue;
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    double sx = 1, sy = 1;
    RealProgram::DialogScale(&sx, &sy);
    const int left = static_cast<int>(r.left * sx);
    const int middle = static_cast<int>((r.top + r.bottom) / 2.0 * sy);
    int dark = 0;
    for (int y = middle - 3; y <= middle + 3; ++y)
      for (int x = left + 3; x <= left + 10; ++x) {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
        const size_t at = (static_cast<size_t>(y) * shot.width + x) * 3;
        dark += shot.rgb[at] < 64 && shot.rgb[at + 1] < 64 && shot.rgb[at + 2] < 64;
      }
    return dark;
  }
  return -1;
}

// The scoreboard window, and its two radio buttons ("Parhaat", "Tuloj\xe4rj."): the one
// clicked shows its dot and the other's dot goes.
TEST_F(DevicesRealProgramTest, ScoreboardWindow) {
  const std::string file = MakeCompetition([] { AddCompetitor(CreateClass(0, "H21", 0), 1, "Virtanen Ville", false); });
  WriteSettings();
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  XWindow board = OpenByMenu(main, 40216, "TAULU");
  ASSERT_TRUE(board) << program_.TitleList();
  Shoot(board, "scoreboard");
  const struct Step {
    int click, other;
    const char* shot;
  } steps[] = {{kBoardStandings, kBoardArrivals, "scoreboard_standings"},
               {kBoardArrivals, kBoardStandings, "scoreboard_arrivals"}};
  for (const Step& step : steps) {
    const int click = step.click, other = step.other;
    ASSERT_TRUE(program_.ClickControl(board, "TAULU", click));
    int clicked = 0, cleared = 0;
    program_.WaitUntil([&] {
      const Image image = program_.Screenshot(board, shots_ + step.shot);
      clicked = DotPixels(image, click);
      cleared = DotPixels(image, other);
      return clicked > 10 && cleared == 0;
    }, 200);
    EXPECT_GT(clicked, 10) << "no dot on the clicked radio button " << click;
    EXPECT_EQ(cleared, 0) << "the dot of radio button " << other << " stayed";
  }
}

}  // namespace
}  // namespace tikora::program
