// Two real programs restarted and left alone: their start-up boxes ("Käynnistetty",
// "VerkkoServer" at B, "VerkkoClient" at A) stay on the screen unanswered, and still A
// sends B what B missed while it was down, and B takes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/two_homes.h"

namespace tikora::program {
namespace {

class StartBoxesLeftOpenTest : public TwoHomesTest {
 protected:
  // H21 with Virtanen (5) and Laine (6), N20 with Niemi (7), all started at 1.00.00.
  std::string Competition(const std::filesystem::path& home) {
    Event().Reset();
    CreateClass(0, "H21", 0);
    CreateClass(0, "N20", 0);
    const struct {
      int cls, bib;
      const char* name;
    } competitors[] = {{1, 5, "Virtanen"}, {1, 6, "Laine"}, {2, 7, "Niemi"}};
    for (const auto& c : competitors) CompetitorAt(AddCompetitor(c.cls, c.bib, c.name, false)).startTime = 360000;
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }
};

TEST_F(StartBoxesLeftOpenTest, BothRestartedWithTheirBoxesOpenCatchUp) {
  ASSERT_TRUE(SendToOnlinePage()) << "no free port";
  SenderAndListener two;
  const std::string fileB = Competition(Home("b"));
  const std::string fileA = Competition(Home("a"));
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, fileB, fileA, {}, "online.htm"));
  RealProgram& a = two.a;
  RealProgram& b = two.b;

  // B goes down; Virtanen's finish, given at A meanwhile, waits for B in A's outbox. Then A
  // goes down too, before any save.
  b.Kill();
  TakeKeyboard(a, two.mainA);
  Finish(a, two.mainA, 5);
  ASSERT_TRUE(a.WaitUntil([&] {
    return RealProgram::ReadFile(Home("a") / "kisa.L01").find("H21   0005") != std::string::npos;
  }, 500)) << "not kept for B: " << a.TitleList();
  a.Kill();
  const std::filesystem::path page = Home("b") / "online.htm";
  std::filesystem::remove(page);

  // Both again; nobody answers their boxes.
  std::string why;
  ASSERT_TRUE(two.serverB.Run([&] { return b.Start(Home("b"), {fileB}, {}, &why); })) << why;
  ASSERT_TRUE(b.WaitForWindow("VerkkoServer", 1500)) << b.TitleList() << b.Output();
  ASSERT_TRUE(a.Start(Home("a"), {fileA}, {}, &why)) << why;
  ASSERT_TRUE(a.WaitForWindow("VerkkoClient", 1500)) << a.TitleList() << a.Output();

  // B shows Virtanen's result on its page within seconds, its box still standing.
  const bool caughtUp = b.WaitUntil([&] { return OnlineResultShown(page, "<td>Virtanen"); }, 1500);
  b.ScreenshotAll("start_boxes_left_open_b");
  a.ScreenshotAll("start_boxes_left_open_a");
  if (const XWindow mainA = a.FindWindow("kisa.dat")) a.Screenshot(mainA, "start_boxes_left_open_a_main");
  EXPECT_TRUE(caughtUp) << RealProgram::ReadFile(page) << "\nB: " << b.TitleList()
                        << "\nA's log:\n" << RealProgram::ReadFile(Home("a") / "Tikora.log")
                        << "\nB's log:\n" << RealProgram::ReadFile(Home("b") / "Tikora.log");
  EXPECT_TRUE(b.FindWindow("VerkkoServer")) << "the box was not answered: " << b.TitleList();
  EXPECT_TRUE(a.FindWindow("VerkkoClient")) << "the box was not answered: " << a.TitleList();
  // Each box is under its competition's window, which the program opened behind it.
  EXPECT_TRUE(b.FindWindow("kisa.dat")) << b.TitleList();
  EXPECT_TRUE(a.FindWindow("kisa.dat")) << a.TitleList();

  // Answered later, they go as ever.
  EXPECT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 500)) << b.TitleList();
  EXPECT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 500)) << a.TitleList();
  a.Kill();
  b.Kill();
}

}  // namespace
}  // namespace tikora::program
