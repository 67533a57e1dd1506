// A receiving workstation killed in the middle of a burst of finishes and started again
// comes back with everything A sent: what it had acknowledged from its own journal,
// the rest from A's send queue once A has reached it again. Then A, the writer, killed
// right after a finish of its own that B has taken, before any save, comes back with it.
// Both are real programs with the shipped settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

constexpr int kFinishes = 200;
constexpr int kKilledAfter = 70;

TEST_F(TwoWorkstationsTest, BKilledDuringABurstOfFinishesHasAllOfThemSoonAfterItsRestart) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    const int cls = CreateClass(0, "H21", 0);
    // One more than the burst finishes: A's last finish, given before its kill.
    for (int k = 0; k <= kFinishes; ++k)
      CompetitorAt(AddCompetitor(cls, 100 + k, "Hiihtaja " + std::to_string(k), false)).startTime = 360000;
  });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& a = ws.a;
  RealProgram& b = ws.b;

  // At A, for each bib: F10 takes a time, the bib and Enter give it, F1 stores it. B is
  // killed part of the way through; A goes on.
  a.Focus(ws.mainA);
  a.Click(ws.mainA, ws.mainA.width / 2, ws.mainA.height / 2);
  const auto giveFinish = [&](int bib) {
    // Each key is given time: a key that reaches a slow A early lands on another row.
    a.Key(XK_F10);
    a.WaitUntil([] { return false; }, 5);
    a.Key(XK_Down);
    a.Type(std::to_string(bib));
    a.Key(XK_Return);
    a.WaitUntil([] { return false; }, 5);
    a.Key(XK_F1);
    a.WaitUntil([] { return false; }, 10);
  };
  for (int k = 0; k < kFinishes; ++k) {
    if (k == kKilledAfter) {
      b.Screenshot(ws.mainB, "kill_restart_before_kill");
      b.Signal(SIGKILL);
      ASSERT_TRUE(b.WaitUntil([&] { return !b.Running(); }, 250));
    }
    giveFinish(100 + k);
    // The time row's own keys met a row already given (A was busy): that bib again.
    if (a.AnswerBox("Aika on jo", XK_Escape, 1)) {
      a.Focus(ws.mainA);
      --k;
    }
  }
  // A may still be working through the keys: its saves until two in a row are the same.
  const auto finished = [](const std::vector<std::string>& rows) {
    return std::count_if(rows.begin(), rows.end(), [](const std::string& row) {
      return row.rfind("class ", 0) != 0 && row.find("finish=0 ") == std::string::npos;
    });
  };
  std::vector<std::string> atA, previous;
  const auto settled = [&] {
    for (int attempt = 0; attempt < 40; ++attempt) {
      previous = atA;
      atA = TwoWorkstations::Saved(a, ws.mainA);
      if (!atA.empty() && atA == previous) break;
      a.WaitUntil([] { return false; }, 25);
    }
  };
  settled();
  ASSERT_EQ(atA.size(), static_cast<size_t>(kFinishes + 2));
  // A key the loaded X server dropped (or one a busy A took on another row) leaves a bib
  // of the burst without its finish: it is given again, B still down, so that A holds
  // the whole burst B must catch up on.
  const auto unfinished = [](const std::vector<std::string>& rows) {
    std::vector<int> bibs;
    for (const std::string& row : rows) {
      const size_t at = row.find(" bib=");
      if (row.rfind("class ", 0) == 0 || row.find("finish=0 ") == std::string::npos || at == std::string::npos)
        continue;
      const int bib = std::atoi(row.c_str() + at + 5);
      if (bib >= 100 && bib < 100 + kFinishes) bibs.push_back(bib);
    }
    return bibs;
  };
  for (int round = 0; round < 3 && !unfinished(atA).empty(); ++round) {
    a.Focus(ws.mainA);
    for (const int bib : unfinished(atA)) {
      giveFinish(bib);
      if (a.AnswerBox("Aika on jo", XK_Escape, 1)) a.Focus(ws.mainA);
    }
    settled();
  }
  // The burst happened: A has the finishes (a key the loaded X server dropped costs one).
  a.Screenshot(ws.mainA, "kill_restart_sender_burst");
  ASSERT_GE(finished(atA), kFinishes - 5) << a.TitleList() << ::testing::PrintToString(atA);

  // B again, on the same file and settings.
  std::string started;
  ASSERT_TRUE(ws.serverB_.Run(
      [&] { return b.Start(ws.HomeB(), {(ws.HomeB() / "kisa.dat").string()}, {}, &started); }))
      << started;
  ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << b.TitleList() << b.Output();
  const auto restarted = std::chrono::steady_clock::now();
  ws.mainB = b.WaitForWindow("kisa.dat");
  ASSERT_TRUE(ws.mainB) << b.TitleList() << b.Output();

  std::vector<std::string> atB;
  while (std::chrono::steady_clock::now() - restarted < std::chrono::seconds(10)) {
    atB = TwoWorkstations::Saved(b, ws.mainB);
    if (atB == atA) break;
    b.WaitUntil([] { return false; }, 10);
  }
  a.Screenshot(ws.mainA, "kill_restart_sender");
  b.Screenshot(ws.mainB, "kill_restart_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB) << "A's log:\n" << RealProgram::ReadFile(ws.HomeA() / "Tikora.log");

  // A's own finish, taken by B; A killed before any save of its file.
  a.Focus(ws.mainA);
  giveFinish(100 + kFinishes);
  a.Screenshot(ws.mainA, "kill_restart_writer_before_kill");
  for (int attempt = 0; attempt < 40 && finished(atB) <= finished(atA); ++attempt) {
    atB = TwoWorkstations::Saved(b, ws.mainB);
    if (finished(atB) <= finished(atA)) b.WaitUntil([] { return false; }, 25);
  }
  ASSERT_EQ(finished(atB), finished(atA) + 1) << "B took A's last finish\n" << ws.Explain(atA, atB);
  a.Signal(SIGKILL);
  ASSERT_TRUE(a.WaitUntil([&] { return !a.Running(); }, 250));
  ASSERT_TRUE(a.Start(ws.HomeA(), {(ws.HomeA() / "kisa.dat").string()}, {}, &started)) << started;
  // The offer of its interim save (the one the comparisons wrote, older than the
  // finish), declined: its own file is opened; then its start-up box.
  ASSERT_TRUE(a.WaitUntil([&] { return a.FindWindow("Pelastettu kilpailu") || !a.Running(); }, 30000));
  ASSERT_TRUE(a.AnswerBox("Pelastettu kilpailu", XK_Return, 1500)) << a.TitleList();
  ASSERT_TRUE(a.WaitUntil([&] { return a.FindWindow("VerkkoClient") || !a.Running(); }, 30000));
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.TitleList() << a.Output();
  ws.mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(ws.mainA) << a.TitleList();
  const std::vector<std::string> again = TwoWorkstations::Saved(a, ws.mainA);
  a.Screenshot(ws.mainA, "kill_restart_writer_again");
  EXPECT_EQ(again, atB) << ws.Explain(atB, again);
}

}  // namespace
}  // namespace tikora::program
