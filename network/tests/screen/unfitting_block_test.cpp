// A finish for a competitor the receiver does not have is kept aside there and told; the
// sender's later finishes go on at once, not held behind it. Once the receiver has the
// competitor (its competition with it, opened again) the kept block applies. Two real
// programs, A sending to B.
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
#include "network/tests/screen/finish_keys.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

// H21 with bibs 1 to 6; `without` is left out.
void Build(int without) {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 6; ++bib)
    if (bib != without) CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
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
  // Its interim save held what it had received: the rescue, when offered (first), is
  // declined ("Ei"), the journal beside the file brings that back; then its role's box.
  ws.b.WaitUntil([&] { return ws.b.FindWindow("Pelastettu kilpailu") || ws.b.FindWindow("VerkkoServer"); }, 1500);
  if (ws.b.FindWindow("Pelastettu kilpailu")) ws.b.AnswerBox("Pelastettu kilpailu", XK_Return, 200);
  // The file written anew is another file than the one B's receive journal follows: the
  // journal is set aside and told, and what B lacks comes again by the catch-up.
  if (ws.b.FindWindow("Vioittunut tiedosto")) ws.b.AnswerBox("Vioittunut tiedosto", XK_Return, 200);
  if (!ws.b.AnswerBox("VerkkoServer", XK_Return, 1500)) return {};
  return ws.b.WaitForWindow("kisa.dat");
}

TEST_F(TwoWorkstationsTest, AFinishThatDoesNotFitAtBIsKeptAsideToldAndAppliedOnceItFitsTheNextGoOn) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] { Build(0); });
  ASSERT_TRUE(why.empty()) << why;
  // B has no bib 6.
  ws.mainB = RestartB(ws, 6);
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();

  // At A: bib 6's finish. B keeps it aside and tells.
  TakeKeyboard(ws.a, ws.mainA);
  Finish(ws.a, ws.mainA, 6);
  EXPECT_TRUE(ws.b.WaitUntil([&] { return LogHas(ws.HomeB(), "ei sovi kilpailuun"); }, 1500))
      << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
  ws.b.ScreenshotAll("network_real_unfitting_kept");

  // A's next finish is not held behind it: B has it at once.
  Finish(ws.a, ws.mainA, 5);
  std::vector<std::string> atB;
  for (int attempt = 0; attempt < 20 && Finished(atB) < 1; ++attempt) {
    atB = TwoWorkstations::Saved(ws.b, ws.mainB);
    ws.b.WaitUntil([] { return false; }, 10);
  }
  EXPECT_EQ(Finished(atB), 1u) << "B's log:\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");

  // B gets bib 6 (its competition with it, opened again): the kept block applies.
  ws.mainB = RestartB(ws, 0);
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();
  const std::vector<std::string> atA = TwoWorkstations::Saved(ws.a, ws.mainA);
  ASSERT_EQ(Finished(atA), 2u);
  atB = ws.SavedAtB(atA, "network_real_unfitting_applied");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
