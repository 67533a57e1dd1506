// Two real programs, A sending to B. The operator opens "Lähtöaika-asetukset" at A, which
// keeps the competition's first start (the earliest first start of its classes) in the
// competition header; B must hold the same first start, as the interim saves (F2) of
// both show.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/two_homes.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

class HeaderFirstStartAtPeerTest : public TwoHomesTest {
 protected:
  // H21 first at 1.10.00, N20 at 1.00.00; the header without a first start.
  static std::string Competition(const std::filesystem::path& home) {
    Event().Reset();
    const int h21 = CreateClass(0, "H21", 0);
    const int n20 = CreateClass(0, "N20", 0);
    ClassAt(h21).firstStart = 420000;
    ClassAt(n20).firstStart = 360000;
    Event().Header().firstStart = 0;
    CompetitorAt(AddCompetitor(h21, 5, "Virtanen", false)).startTime = 420000;
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }
  // The header's first start in a saved competition; -1 when it cannot be read.
  static int FirstStart(const std::filesystem::path& path) {
    Event().Reset();
    if (OpenCompetitionFile(path.string()) < 0) return -1;
    const int first = Event().Header().firstStart;
    Event().Reset();
    return first;
  }
  // F2 at the program until its interim save holds `first` (blocks take their time).
  static int SavedFirstStart(RealProgram& p, const XWindow& main, const std::filesystem::path& home, int first) {
    int seen = -1;
    for (int attempt = 0; attempt < 20 && seen != first; ++attempt) {
      std::filesystem::remove(home / "valitalletus.tmp");
      p.Focus(main);
      p.Key(XK_F2);
      if (!p.WaitForFile("valitalletus.tmp")) continue;
      seen = FirstStart(home / "valitalletus.tmp");
    }
    return seen;
  }
};

TEST_F(HeaderFirstStartAtPeerTest, TheFirstStartKeptAtAReachesB) {
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  Ini(Home("a"), "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(port) + " Open\r\n");
  Ini(Home("b"), "[Network]\r\nListening=1\r\nPortti=" + std::to_string(port) + "\r\n");
  SecondXServer serverB;
  ASSERT_FALSE(serverB.Display().empty()) << "no second X server";
  RealProgram b;
  std::string why;
  ASSERT_TRUE(serverB.Run([&] { return b.Start(Home("b"), {Competition(Home("b"))}, {}, &why); })) << why;
  ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << b.Output();
  XWindow mainB = b.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainB) << b.TitleList() << b.Output();

  RealProgram a;
  ASSERT_TRUE(a.Start(Home("a"), {Competition(Home("a"))}, {}, &why)) << why;
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.Output();
  XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA) << a.TitleList() << a.Output();

  // "Sarjat" / "Lähtöaika-asetukset": the window shows the classes' totals and keeps the
  // earliest first start in the header; "Valmis" closes it.
  ASSERT_TRUE(a.MenuCommandByClick(mainA, 1076)) << a.TitleList();
  XWindow settings = a.WaitForWindow("Oletusl");
  ASSERT_TRUE(settings) << a.TitleList();
  a.Screenshot(settings, "network_header_first_start_settings");
  a.Focus(settings);
  a.Key(XK_Escape);
  ASSERT_TRUE(a.WaitForWindowGone("Oletusl")) << a.TitleList();

  EXPECT_EQ(SavedFirstStart(a, mainA, Home("a"), 360000), 360000);
  EXPECT_EQ(SavedFirstStart(b, mainB, Home("b"), 360000), 360000) << "the header's first start did not reach B";
  b.Screenshot(mainB, "network_header_first_start_receiver");
  a.Kill();
  b.Kill();
}

}  // namespace
}  // namespace tikora::program
