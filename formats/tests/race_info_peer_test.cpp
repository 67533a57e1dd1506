// The race information that the FIS windows keep in the comments file reaches the other
// workstations through the sweep after the command, as the comments do: B's comments
// file ends byte for byte A's.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "formats/fis_cover.h"
#include "formats/fis_points.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/peer_outbox_catch.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "results/comments.h"
#include "results/moose_scoring.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "services/class_selection.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

class RaceInfoAtAPeerTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    CommentFile().Reset();
    WindowDescription titled;
    titled.text = dir_.File("a.dat");
    CommentFile().mainWindow = CreateWindowFrom(titled);
    // What goes to the peers is read where it is sent: a peer that is away keeps it.
    Network().Reset();
    peer_ = std::make_unique<testing::PeerOutboxCatch>();
    EventOutput().Reset();
    Start();
  }
  void TearDown() override {
    peer_.reset();
    EventOutput().Reset();
    Network().Reset();
    CommentFile().Reset();
    ResultsTest::TearDown();
  }

  // M21 with three finishers, one with a comment; the race information and the comment
  // beside the starting file of both workstations.
  void Start() {
    m21_ = build_.Class("M21", "Miehet 21", 15, 'V');
    ClassAt(m21_).seq = static_cast<uint8_t>(m21_);  // in its place
    for (int bib = 1; bib <= 3; ++bib) {
      const int i = build_.Add(m21_, bib, "Hiihtaja " + std::to_string(bib), "Seura", 3600000, 3600000 + 180000 + bib * 9000);
      CompetitorAt(i).racePoints = static_cast<float>(10 * bib);
    }
    CompetitorAt(0).flags |= kFlagHasComment;
    for (const char* name : {"a.txt", "b.txt"}) {
      const std::string file = dir_.File(name);
      std::remove(file.c_str());
      ProfileWriteString("RACEINFO", "PLACE", "Vuokatti", file);
      ProfileWriteString("RACEINFO", "CATECORY", "FIS", file);
      ProfileWriteString("RACEINFO", "FVALUE", "800", file);
      ProfileWriteString("JURYINFO", "TD", "M\xe4ki;Matti;FIN;1234", file);
      ProfileWriteString("M21-1", "1", "Protesti", file);
    }
    ASSERT_GE(SaveCompetitionFile(dir_.File("alku.dat")), 0);
    SetWindowText(CommentFile().mainWindow, dir_.File("a.dat"));
    TakeAllAsKnown();
    peer_->Take();
    sent_.clear();
  }

  // The command at A and the sweep after it; A's comments file.
  std::string AtA(const std::function<void()>& command) {
    EventOutputMask() = kNetworkOutputBit;
    command();
    FindChanges();
    PumpMessages();
    EventOutputMask() = 0;
    for (std::string& block : peer_->Take()) sent_.push_back(std::move(block));
    return File("a.txt");
  }

  // B: the starting file with what A sent applied; B's comments file.
  std::string AtB() {
    EXPECT_GE(ClearCompetition(), 0);
    EXPECT_GE(OpenCompetitionFile(dir_.File("alku.dat")), 0);
    SetWindowText(CommentFile().mainWindow, dir_.File("b.dat"));
    std::vector<std::string> received;
    received.swap(sent_);
    for (std::string body : received) ApplyReceivedBlock(body);
    return File("b.txt");
  }

  std::string File(const char* name) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(dir_.File(name), &text)) << name;
    return text;
  }

  ListCompetition build_;
  int m21_ = 0;
  std::unique_ptr<testing::PeerOutboxCatch> peer_;
  std::vector<std::string> sent_;
};

TEST_F(RaceInfoAtAPeerTest, TheCoverPagesInformationReachesBWithItsEmptiedValues) {
  ScriptDialog("FIS_KANSI", [](Hwnd d) {
    UserSetText(GetDlgItem(d, kCoverCategory), "");  // emptied: a value of its own
    UserSetText(GetDlgItem(d, kCoverFisList), "7");
    UserSetText(GetDlgItem(d, kCoverJury + 12), "Johtaja");
    UserSetText(GetDlgItem(d, kCoverTrackName), "Vuokatti & Sotkamo");
    UserSetText(GetDlgItem(d, kCoverAirTemp), "-12");
    UserClick(GetDlgItem(d, kCoverSave));
    UserClick(GetDlgItem(d, kCoverExit));
  });
  const std::string a = AtA([] { ShowFisCover(0); });
  EXPECT_EQ(ProfileGetString("RACEINFO", "CATECORY", "-", dir_.File("a.txt")), "");
  EXPECT_EQ(ProfileGetString("JURYINFO", "CHIEF", "-", dir_.File("a.txt")), "Johtaja;;");
  EXPECT_EQ(AtB(), a);
  EXPECT_EQ(ProfileGetString("M21-1", "1", "-", dir_.File("b.txt")), "Protesti");
  EXPECT_EQ(ProfileGetString("COURSEINFO", "Name", "-", dir_.File("b.txt")), "Vuokatti & Sotkamo");

  // Saved again unchanged: nothing to send, and neither file moves.
  ScriptDialog("FIS_KANSI", [](Hwnd d) {
    UserSetText(GetDlgItem(d, kCoverFisList), "7");
    UserClick(GetDlgItem(d, kCoverSave));
    UserClick(GetDlgItem(d, kCoverExit));
  });
  SetWindowText(CommentFile().mainWindow, dir_.File("a.dat"));
  EXPECT_EQ(AtA([] { ShowFisCover(0); }), a);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(RaceInfoAtAPeerTest, TheCalculatedPenaltyAndFactorReachB) {
  ScriptMessageBox("", "Choose penalty", IDNO);  // the operator's own penalty kept
  ScriptDialog("FISPOINTS", [this](Hwnd d) {
    UserSetText(GetDlgItem(d, kFisFactor), "1200");
    UserClick(GetDlgItem(d, kClassBoxBase + m21_));
    UserClick(GetDlgItem(d, kFisDefine));
    UserSetText(GetDlgItem(d, kFisPenalty), "  21.50");
    UserClick(GetDlgItem(d, kFisCalculate));
    UserClick(GetDlgItem(d, kFisApprove));
    UserClick(GetDlgItem(d, kFisClose));
  });
  const std::string a = AtA([] { ShowFisPoints(0); });
  EXPECT_EQ(ProfileGetString("RACEINFO", "FVALUE", "-", dir_.File("a.txt")), "1200");
  EXPECT_EQ(ProfileGetString("RACEINFO", "APPPENALTY", "-", dir_.File("a.txt")), "21.50");
  EXPECT_EQ(AtB(), a);
  EXPECT_FLOAT_EQ(CompetitorAt(1).racePoints, static_cast<float>(FisRacePoints(189000 + 9000, 189000, 1200, 0, false)));
}

// The moose scoring's table of correct distances lives in the same file and reaches B
// the same way, so that every workstation scores estimates against the same distances.
TEST_F(RaceInfoAtAPeerTest, TheCorrectEstimatesTableReachesB) {
  CorrectEstimates().pairs[5] = {110, 155};
  CorrectEstimates().pairs[7] = {90, 200};
  const std::string a = AtA([this] { EXPECT_TRUE(SaveCorrectEstimates(dir_.File("a.dat"))); });
  EXPECT_EQ(ProfileGetString("HHARVIOT", "7", "-", dir_.File("a.txt")), "90, 200");
  EXPECT_FALSE(sent_.empty());
  EXPECT_EQ(AtB(), a);
  CorrectEstimates().pairs[5] = {0, 0};
  CorrectEstimates().pairs[7] = {0, 0};
  EXPECT_EQ(LoadCorrectEstimates(dir_.File("b.dat"), {}), 2);
  EXPECT_EQ(CorrectEstimates().pairs[5][1], 155);
}

}  // namespace
}  // namespace tikora
