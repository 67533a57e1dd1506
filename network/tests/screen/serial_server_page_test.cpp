// The real program started with a timer behind a serial-port server that does not answer
// ("SerPolling"): the operator is told that it did not start, and the network sheet's
// serial-server page still lists the device with that word and keeps its place, so a
// device added there takes the next place and saving writes both.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "network/tests/screen/network_sheet_program.h"
#include "platform/ini.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

TEST(SerialServerPageTest, ADeviceThatDidNotStartIsListedAndKeepsItsPlace) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir home;
  // A port where nobody listens: the connection is refused at once.
  int error = 0;
  const platform::SocketHandle closed = platform::ListenTcp(0, &error);
  const std::string nobody = std::to_string(platform::LocalPort(closed));
  platform::CloseSocket(closed);
  Event().Reset();
  CreateClass(0, "H21", 0);
  const std::string competition = home.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  const std::string ini = home.File("Tikora.ini");
  std::ofstream(ini, std::ios::binary) << "[Tulostus]\r\nTiedosto=" << home.File("tuloste.txt")
                                       << "\r\n[Network]\r\nSerPolling=1\r\nSer_IP_1=127.0.0.1:" << nobody
                                       << ", 144, 1\r\n";

  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(home.path(), {competition}, {}, &why)) << why;
  // The refused connection and the device that did not start are told in boxes.
  ASSERT_TRUE(program.WaitForWindow("Sarjaporttiserverin kuuntelu")) << program.TitleList() << program.Output();
  program.ScreenshotAll("network_real_serial_server_boxes");
  XWindow main;
  int answered = 0;
  program.WaitUntil([&] {
    for (const XWindow& w : program.Windows()) {
      if (w.title.find("kisa.dat") != std::string::npos) {
        main = w;
        continue;
      }
      program.Focus(w);
      program.Key(XK_Return);
      ++answered;
      program.WaitUntil([] { return false; }, 5);
    }
    return main && program.Windows().size() == 1;
  }, 500);
  EXPECT_GE(answered, 1);
  ASSERT_TRUE(main) << program.TitleList();

  // "Laitteet" > "Verkko", then the third page (Ctrl+Tab turns the pages).
  const XWindow sheet = OpenNetworkSheet(program, main);
  ASSERT_TRUE(sheet) << program.TitleList();
  program.Key(XK_Tab, ControlMask);
  program.Key(XK_Tab, ControlMask);
  program.WaitUntil([] { return false; }, 15);
  program.Screenshot(sheet, "network_real_serial_server_not_started");

  // A device added on the page takes the next place; the one that did not start stays.
  ASSERT_TRUE(program.FillControl(sheet, "VERKKO_SERIALSERVER", 1199, "127.0.0.1:4000", true));
  ASSERT_TRUE(program.ClickPageControl(sheet, "VERKKO_SERIALSERVER", 1179));
  program.WaitUntil([] { return false; }, 10);
  ASSERT_TRUE(program.ClickPageControl(sheet, "VERKKO_SERIALSERVER", 1522));
  const bool saved = program.WaitUntil([&] {
    return platform::ProfileGetString("Network", "Ser_IP_2", "", ini) == "127.0.0.1 :4000, 144, 0";
  }, 250);
  program.Screenshot(sheet, "network_real_serial_server_added");
  EXPECT_TRUE(saved) << RealProgram::ReadFile(ini);
  EXPECT_EQ(platform::ProfileGetString("Network", "Ser_IP_1", "", ini), "127.0.0.1 :" + nobody + ", 144, 1");

  // The sheet closed and the program ended by the operator: the device thread that gave
  // up is joined like the others, and the program ends cleanly.
  program.Focus(sheet);
  program.Key(XK_Escape);
  ASSERT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 250)) << program.TitleList();
  const bool ended = CloseProgram(program, main);
  ASSERT_TRUE(ended) << program.TitleList();
  ASSERT_TRUE(program.ExitStatus().has_value());
  EXPECT_TRUE(WIFEXITED(*program.ExitStatus())) << "ended by signal "
                                                << (WIFSIGNALED(*program.ExitStatus()) ? WTERMSIG(*program.ExitStatus()) : 0)
                                                << "\n" << program.Output();
}

}  // namespace
}  // namespace tikora::program
