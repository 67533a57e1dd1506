// Changes a sender keeps for a receiver reach it whatever happens between: the receiver
// started again while the sender holds changes for it (the sender's reconnect reaches
// it during its start-up, before its competition is open); the sender started again
// between two equal blocks; the sender's competition saved under another name and then
// rescued after an end without saving. Two real programs, A sending to B.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/network_sheet_program.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

constexpr int kCompetitors = 6;

void Build() {
  const int cls = CreateClass(0, "H21", 0);
  for (int k = 1; k <= kCompetitors; ++k)
    CompetitorAt(AddCompetitor(cls, k, "Hiihtaja " + std::to_string(k), false)).startTime = 360000;
}

// B started again on its file; its start-up box is left open until `meanwhile` has run.
XWindow StartB(TwoWorkstations& ws, const std::function<void()>& meanwhile = {}) {
  std::string why;
  if (!ws.serverB_.Run([&] { return ws.b.Start(ws.HomeB(), {(ws.HomeB() / "kisa.dat").string()}, {}, &why); }))
    return {};
  if (meanwhile) {
    if (!ws.b.WaitForWindow("VerkkoServer", 1500)) return {};
    meanwhile();
  }
  if (!ws.b.AnswerBox("VerkkoServer", XK_Return, 1500)) return {};
  return ws.b.WaitForWindow("kisa.dat");
}

void KillB(TwoWorkstations& ws) {
  ws.b.Signal(SIGKILL);
  ws.b.WaitUntil([&] { return !ws.b.Running(); }, 250);
}

TEST_F(TwoWorkstationsTest, AReceiverStartedAgainGetsWhatItsSenderKeptAlsoWhenItComesDuringTheStartUp) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), Build);
  ASSERT_TRUE(why.empty()) << why;
  KillB(ws);
  TakeKeyboard(ws.a, ws.mainA);
  for (int bib = 1; bib <= 3; ++bib) Finish(ws.a, ws.mainA, bib);
  const std::vector<std::string> atA = TwoWorkstations::Saved(ws.a, ws.mainA);
  ASSERT_EQ(Finished(atA), 3u) << ws.a.TitleList();

  // A reaches B while B's start-up box still waits for its operator: B has opened its
  // competition before the box, and takes what A kept for it at once.
  ws.mainB = StartB(ws, [&] {
    EXPECT_TRUE(ws.a.WaitUntil([&] { return LogHas(ws.HomeA(), "Verkkoyhteys palasi"); }, 1500))
        << "A did not reach B during its start-up\nA's log:\n"
        << RealProgram::ReadFile(ws.HomeA() / "Tikora.log");
    ws.b.ScreenshotAll("network_real_kept_reached_during_start");
  });
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();
  const std::vector<std::string> atB = ws.SavedAtB(atA, "network_real_kept_after_restart");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
  EXPECT_FALSE(LogHas(ws.HomeB(), "Sarjaa ei")) << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
}

// B is away while A keeps finishes for it; A's competition is saved under another name,
// one more finish is kept, and A ends without saving (the session's end saves the rescue
// file). Started again, A opens the rescue; B started again gets every finish.
TEST_F(TwoWorkstationsTest, WhatASenderKeptFollowsItsCompetitionThroughSaveAsAndTheRescue) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), Build);
  ASSERT_TRUE(why.empty()) << why;
  KillB(ws);
  TakeKeyboard(ws.a, ws.mainA);
  Finish(ws.a, ws.mainA, 1);
  Finish(ws.a, ws.mainA, 2);

  // "Tallenna nimellä": the chooser takes the new name.
  const std::string renamed = (ws.HomeA() / "kisa2.dat").string();
  bool chosen = ws.a.MenuCommandByClick(ws.mainA, 1015);
  if (!chosen) {
    // A loaded X server can lose the click that opens the menu: once more, the menu closed.
    ws.a.Focus(ws.mainA);
    ws.a.Key(XK_Escape);
    ws.a.WaitUntil([] { return false; }, 25);
    chosen = ws.a.MenuCommandByClick(ws.mainA, 1015);
  }
  if (!chosen) ws.a.ScreenshotAll("network_real_kept_save_as_menu");
  ASSERT_TRUE(chosen) << ws.a.WalkFailure() << " " << ws.a.TitleList();
  const XWindow chooser = ws.a.WaitForWindow("Tilanne talteen");
  ASSERT_TRUE(chooser) << ws.a.TitleList();
  ws.a.Focus(chooser);
  ws.a.Key(XK_a, ControlMask);
  ws.a.Type(renamed + "\n");
  ASSERT_TRUE(ws.a.WaitForWindowGone("Tilanne talteen")) << ws.a.TitleList();
  ws.mainA = ws.a.WaitForWindow("kisa2.dat");
  ASSERT_TRUE(ws.mainA) << ws.a.TitleList();
  Finish(ws.a, ws.mainA, 3);
  const std::vector<std::string> atA = TwoWorkstations::Saved(ws.a, ws.mainA);
  ASSERT_EQ(Finished(atA), 3u) << ws.a.TitleList();

  // The session ends under the program: the rescue file is written.
  ws.a.Signal(SIGTERM);
  ASSERT_TRUE(ws.a.WaitForExit()) << ws.a.Output();
  ASSERT_TRUE(std::filesystem::exists(ws.HomeA() / "recovery.tmp"));
  std::string started;
  ASSERT_TRUE(ws.a.Start(ws.HomeA(), {renamed}, {}, &started)) << started;
  // The box of the connect to B, which is away, failing, if one comes, and the offer of
  // the rescue (the role's box comes once the competition is open).
  for (int round = 0; round < 200 && !ws.a.FindWindow("Pelastettu kilpailu"); ++round) {
    for (const char* title : {"MakeConnection", "VerkkoClient"}) {
      if (!ws.a.FindWindow(title)) continue;
      ws.a.AnswerBox(title, XK_Return, 100);
      break;
    }
    ws.a.WaitUntil([] { return false; }, 5);
  }
  const XWindow offer = ws.a.WaitForWindow("Pelastettu kilpailu");
  ASSERT_TRUE(offer) << ws.a.TitleList();
  ws.a.Focus(offer);
  ws.a.Key(XK_Tab, ShiftMask);
  ws.a.Key(XK_space);
  if (!ws.a.WaitForWindowGone("Pelastettu kilpailu", 500)) {
    ws.a.ScreenshotAll("network_real_kept_rescue_offer");
    FAIL() << ws.a.TitleList();
  }
  ws.mainA = ws.a.WaitForWindow("kisa2.dat");
  ASSERT_TRUE(ws.mainA) << ws.a.TitleList();
  // Its role's box comes once the competition is open.
  ASSERT_TRUE(ws.a.WaitUntil([&] { return ws.a.FindWindow("VerkkoClient") || !ws.a.Running(); }, 1500))
      << ws.a.TitleList();
  ASSERT_TRUE(ws.a.AnswerBox("VerkkoClient", XK_Return, 1500)) << ws.a.TitleList();
  EXPECT_FALSE(std::filesystem::exists(ws.HomeA() / "Tikora.L01")) << "kept beside the competition's own file";

  ws.mainB = StartB(ws);
  ASSERT_TRUE(ws.mainB) << ws.b.TitleList() << ws.b.Output();
  const std::vector<std::string> atB = ws.SavedAtB(atA, "network_real_kept_save_as_rescue");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB) << "A's log:\n" << RealProgram::ReadFile(ws.HomeA() / "Tikora.log");
}

// A test message is the same block each time it is sent. A started again with nothing
// kept numbers its blocks from 1 again; B shows the message again all the same.
TEST_F(TwoWorkstationsTest, ASenderStartedAgainBetweenTwoEqualBlocksHasBothApplied) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), Build);
  ASSERT_TRUE(why.empty()) << why;
  const auto sendTestMessage = [&](const std::string& shot) {
    const XWindow sheet = OpenNetworkSheet(ws.a, ws.mainA);
    ASSERT_TRUE(sheet) << ws.a.TitleList();
    ws.a.Key(XK_Tab, ControlMask);
    ws.a.WaitUntil([] { return false; }, 15);
    ASSERT_TRUE(ws.a.FillControl(sheet, "Verkko_Client", 1373, "Sama viesti", true));
    ASSERT_TRUE(ws.a.ClickPageControl(sheet, "Verkko_Client", 1233));
    ASSERT_TRUE(ws.b.WaitForWindow("Testisanoma", 1500)) << "B did not show the message\nB's log:\n"
                                                         << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
    ws.b.ScreenshotAll(shot);
    ASSERT_TRUE(ws.b.AnswerBox("Testisanoma"));
    ws.a.Focus(sheet);
    ws.a.Key(XK_Escape);
    ASSERT_TRUE(ws.a.WaitUntil([&] { return ws.a.Windows().size() == 1; }, 250)) << ws.a.TitleList();
  };
  sendTestMessage("network_real_equal_blocks_first");
  if (HasFatalFailure()) return;

  ws.a.Signal(SIGKILL);
  ASSERT_TRUE(ws.a.WaitUntil([&] { return !ws.a.Running(); }, 250));
  std::string started;
  ASSERT_TRUE(ws.a.Start(ws.HomeA(), {(ws.HomeA() / "kisa.dat").string()}, {}, &started)) << started;
  ASSERT_TRUE(ws.a.AnswerBox("VerkkoClient", XK_Return, 1500)) << ws.a.TitleList() << ws.a.Output();
  ws.mainA = ws.a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(ws.mainA) << ws.a.TitleList();

  sendTestMessage("network_real_equal_blocks_second");
  EXPECT_FALSE(LogHas(ws.HomeB(), "Sama tapahtuma uudelleen")) << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
}

}  // namespace
}  // namespace tikora::program
