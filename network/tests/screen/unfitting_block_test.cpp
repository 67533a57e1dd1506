// A finish for a competitor the receiver does not have is kept there and told, and not
// answered: the sender keeps it and sends it again. Once the receiver has the competitor
// (its competition with it, opened again) the kept block applies. Two real programs, A
// sending to B.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

// H21 with bibs 1 to 6; `without` is left out.
void Build(int without) {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 6; ++bib)
    if (bib != without) CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
}

bool LogHas(const std::filesystem::path& home, const std::string& text) {
  return RealProgram::ReadFile(home / "Tikora.log").find(text) != std::string::npos;
}

// B's competition file written anew while B is down, then B started on it.
XWindow RestartB(TwoWorkstations& ws, int without) {
  ws.b.Signal(SIGKILL);
  ws.b.WaitUntil([&] { return !ws.b.Running(); }, 250);
  Event().Reset();
  Build(without);
  const bool saved = SaveCompetitionFile((ws.HomeB() / "kisa.dat").string()) >= 0;
  Event().Reset();
  if (!saved) return {};
  std::string why;
  if (!ws.serverB_.Run([&] { return ws.b.Start(ws.HomeB(), {(ws.HomeB() / "kisa.dat").string()}, {}, &why); }))
    return {};
  if (!ws.b.AnswerBox("VerkkoServer", XK_Return, 1500)) return {};
  return ws.b.WaitForWindow("kisa.dat");
}

TEST_F(TwoWorkstationsTest, AFinishThatDoesNotFitAtBIsKeptToldSentAgainAndAppliedOnceItFits) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] { Build(0); });
  ASSERT_TRUE(why.empty()) << why;
  // B has no bib 6.
  ws.mainB = RestartB(ws, 6);
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();

  // At A: F10 takes a time, the bib and Enter give it to bib 6, F1 stores the finish.
  ws.a.Focus(ws.mainA);
  ws.a.Click(ws.mainA, ws.mainA.width / 2, ws.mainA.height / 2);
  ws.a.WaitUntil([] { return false; }, 10);
  ws.a.Key(XK_F10);
  ws.a.WaitUntil([] { return false; }, 25);
  ws.a.Key(XK_Down);
  ws.a.Type("6");
  ws.a.Key(XK_Return);
  ws.a.WaitUntil([] { return false; }, 25);
  ws.a.Key(XK_F1);

  // B keeps it and tells; unanswered, A sends it again once its wait for the answer ends.
  EXPECT_TRUE(ws.b.WaitUntil([&] { return LogHas(ws.HomeB(), "ei sovi kilpailuun"); }, 1500))
      << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
  ws.b.ScreenshotAll("network_real_unfitting_kept");
  EXPECT_TRUE(ws.b.WaitUntil([&] { return LogHas(ws.HomeB(), "Sama tapahtuma uudelleen"); }, 6000))
      << "A did not send the unanswered block again\nB's log:\n"
      << RealProgram::ReadFile(ws.HomeB() / "Tikora.log") << "A's log:\n"
      << RealProgram::ReadFile(ws.HomeA() / "Tikora.log");

  // B gets bib 6 (its competition with it, opened again): the kept block applies.
  ws.mainB = RestartB(ws, 0);
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();
  const std::vector<std::string> atA = TwoWorkstations::Saved(ws.a, ws.mainA);
  const std::vector<std::string> atB = ws.SavedAtB(atA, "network_real_unfitting_applied");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
