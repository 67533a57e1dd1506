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
#include "network/tests/screen/two_homes.h"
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
  ASSERT_TRUE(SendToB()) << "no free port";
  SenderAndListener two;
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, Competition(Home("b")), Competition(Home("a"))));

  // "Sarjat" / "Lähtöaika-asetukset": the window shows the classes' totals and keeps the
  // earliest first start in the header; "Valmis" closes it.
  ASSERT_TRUE(two.a.MenuCommandByClick(two.mainA, 1076)) << two.a.TitleList();
  XWindow settings = two.a.WaitForWindow("Oletusl");
  ASSERT_TRUE(settings) << two.a.TitleList();
  two.a.Screenshot(settings, "network_header_first_start_settings");
  two.a.Focus(settings);
  two.a.Key(XK_Escape);
  ASSERT_TRUE(two.a.WaitForWindowGone("Oletusl")) << two.a.TitleList();

  EXPECT_EQ(SavedFirstStart(two.a, two.mainA, Home("a"), 360000), 360000);
  EXPECT_EQ(SavedFirstStart(two.b, two.mainB, Home("b"), 360000), 360000) << "the header's first start did not reach B";
  two.b.Screenshot(two.mainB, "network_header_first_start_receiver");
  two.a.Kill();
  two.b.Kill();
}

}  // namespace
}  // namespace tikora::program
