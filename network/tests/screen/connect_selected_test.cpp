// "&Yhdistä valitut" in the real program on an address that never answers: the sheet
// goes on at once with the row shown as being connected, and when the connect gives up
// the row, the status bar and the lamp tell it, and it is tried again: no box.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "network/tests/loopback.h"
#include "network/tests/screen/network_sheet_program.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

TEST(ConnectSelectedTest, ASilentPeerHoldsNothingAndItsFailureIsToldQuietly) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir home;
  tikora::testing::Blackhole hole;
  Event().Reset();
  CreateClass(0, "H21", 0);
  const std::string competition = home.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  std::ofstream(home.File("Tikora.ini"), std::ios::binary) << "[Tulostus]\r\nTiedosto=" << home.File("tuloste.txt")
                                                           << "\r\n";

  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(home.path(), {competition}, {}, &why)) << why;
  const XWindow main = program.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program.TitleList() << program.Output();

  // "Laitteet" > "Verkko", then the sending page.
  const XWindow sheet = OpenNetworkSheet(program, main);
  ASSERT_TRUE(sheet) << program.TitleList();
  program.Key(XK_Tab, ControlMask);
  program.WaitUntil([] { return false; }, 15);
  ASSERT_TRUE(program.FillControl(sheet, "Verkko_Client", 1199, "127.0.0.1:" + std::to_string(hole.port), true));
  ASSERT_TRUE(program.ClickPageControl(sheet, "Verkko_Client", 1278));  // add
  program.WaitUntil([] { return false; }, 10);
  ASSERT_TRUE(program.ClickPageControl(sheet, "Verkko_Client", 1280));  // choose all
  program.WaitUntil([] { return false; }, 10);
  ASSERT_TRUE(program.ClickPageControl(sheet, "Verkko_Client", 1251));  // connect the chosen

  // The connect waits up to its bound for the silent machine; the sheet meanwhile turns
  // its pages, and the row says it is being connected.
  program.WaitUntil([] { return false; }, 10);
  program.Screenshot(sheet, "network_real_connect_selected_connecting");
  program.Focus(sheet);
  program.Key(XK_Tab, ControlMask);
  program.WaitUntil([] { return false; }, 10);
  program.Screenshot(sheet, "network_real_connect_selected_page_turned");
  program.Key(XK_Tab, ControlMask | ShiftMask);

  ASSERT_TRUE(program.WaitUntil([&] {
    return RealProgram::ReadFile(home.path() / "Tikora.log").find("Verkkoyhteys poikki") != std::string::npos;
  }, 3000)) << program.TitleList();
  program.WaitUntil([] { return false; }, 15);
  program.ScreenshotAll("network_real_connect_selected_failed");
  EXPECT_FALSE(program.FindWindow("MakeConnection")) << program.TitleList();
  EXPECT_EQ(program.Windows().size(), 2u) << "a box over the window: " << program.TitleList();

  program.Focus(sheet);
  program.Key(XK_Escape);
  ASSERT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 250)) << program.TitleList();
  const bool ended = CloseProgram(program, main);
  EXPECT_TRUE(ended) << program.TitleList();
}

}  // namespace
}  // namespace tikora::program
