// What a dialog left open changes here goes to the other workstations, whatever blocks
// arrive and are applied before it closes: the desk entering many competitors while
// another workstation times them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/change_distribution.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/peer_outbox_catch.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/competitor_sheet.h"
#include "registration/mass_registration.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"
#include "services/class_selection.h"
#include "starts/class_draw.h"
#include "starts/draw_dialog.h"

namespace tikora {
namespace {

class OpenDialogChangesTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    main_ = testing::SetUpWorkstation(200, 1);
    for (int bib = 1; bib <= 3; ++bib) AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false);
    TakeAllAsKnown();
    ClassSelection().Reset();
    ClassSelection().currentClass = 1;
    EventOutputMask() |= kNetworkOutputBit;
    SetFoundChangeSink(SendFoundChanges);
  }
  void TearDown() override {
    ClassSelection().Reset();
    DrawSettings().Reset();
    CompetitorSheet().Reset();
    EventApply().Reset();
    Network().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Another workstation's finish of `bib`, applied as the window applies a peer's block.
  static void FinishFromPeer(int bib, const char* time) {
    char text[48];
    snprintf(text, sizeof text, "LH21   %04d %s", bib, time);
    FromPeer(text);
  }
  static void FromPeer(std::string body) { ApplyReceivedInOrder(body); }
  // A peer's stamp of a change made on the competitor `of` names (0: the one read from
  // the file under the bib the change names).
  // A peer's new entrant under 60, made at 1000 by run 99 (kVierasMade): his index here.
  static constexpr uint64_t kVierasMade = uint64_t{1000} << 32 | 99;
  static int VierasFromPeer() {
    FromPeer("UH21   0060 NVieras Tulija" + StampMark(ChangeStamp{1000, 99, true}));
    return FindCompetitorByClassBib(1, 60);
  }
  // Peers' blocks received while a draw here is still open, then again once its moves
  // are found and stamped, as the journal tries again what waited.
  static void ReceivedBeforeAndAfterTheDrawIsFound(const std::vector<std::string>& blocks) {
    for (const std::string& block : blocks) FromPeer(block);
    FindChanges();
    platform::PumpMessages();
    for (const std::string& block : blocks) FromPeer(block);
  }
  static std::string MadeOn(uint32_t clock, uint32_t run, uint64_t of = 0) {
    ChangeStamp stamp{clock, run, false};
    stamp.ofKnown = true;
    stamp.of = of;
    return StampMark(stamp);
  }

  // A window procedure of the program's main window: a peer's block handed to the
  // network, and after every message but a paint a sweep for what it changed.
  static platform::Hwnd ProgramMainWindow() {
    platform::WindowDescription description;
    description.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
      if (m != platform::WM_PAINT) FindChangesClosingProcedure();
      return platform::DefWindowProc(h, m, w, l);
    };
    return platform::CreateWindowFrom(description);
  }
  // A peer's block as its connection hands it to the main window, and the loop
  // dispatching it.
  static void ReceivedByTheWindow(const std::string& body) {
    NetMessage message;
    message.body = body;
    message.fromAddress = testing::LoopbackAddress(2);
    platform::PostOwned(Network().mainWindow, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(message)));
    platform::PumpMessages();
  }
  // A window whose procedure changes the tables as a dialog, a device or a timer does,
  // with no sweep of its own: `write` on every message it is given.
  static platform::Hwnd WritingWindow(std::function<void()> write) {
    platform::WindowDescription description;
    description.proc = [write](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (m == platform::WM_COMMAND || m == platform::WM_TIMER || m == platform::WM_APP) write();
      return platform::DefWindowProc(h, m, w, l);
    };
    return platform::CreateWindowFrom(description);
  }
  static bool ClubSent(const std::vector<std::string>& blocks, int bib, const std::string& club) {
    char head[24];
    snprintf(head, sizeof head, "UH21   %04d S", bib);
    return std::any_of(blocks.begin(), blocks.end(),
                       [&](const std::string& b) { return b.rfind(head + club, 0) == 0; });
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
};

// A change made in a window procedure between two peers' blocks (a dialog's field, a
// device's line, a timer) is this workstation's own: the second block, though it needs
// no look of its own after a window that did nothing but apply the first, finds it and
// it goes out, whichever way the procedure was called.
TEST_F(OpenDialogChangesTest, AProceduresChangeBetweenTwoReceivedBlocksGoesOut) {
  struct Case {
    const char* how;
    void (*call)(platform::Hwnd window);
  };
  const Case cases[] = {
      {"sent, as a dialog's control tells its dialog",
       [](platform::Hwnd w) { platform::SendMessage(w, platform::WM_COMMAND, 1, 0); }},
      {"posted and dispatched, as a device's line",
       [](platform::Hwnd w) {
         platform::PostMessage(w, platform::WM_APP, 0, 0);
         platform::PumpMessages();
       }},
      {"a timer's message", [](platform::Hwnd w) { platform::SendMessage(w, platform::WM_TIMER, 1, 0); }},
  };
  int bib = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    testing::PeerOutboxCatch peer;
    Network().mainWindow = ProgramMainWindow();
    const std::string club = "Seura " + std::to_string(bib);
    const int who = FindCompetitorByClassBib(1, 2);
    const platform::Hwnd desk = WritingWindow([who, club] { FillField(CompetitorAt(who).club.data(), 36, club); });
    char finish[40];
    snprintf(finish, sizeof finish, "LH21   0001 10.%02d.00,00", 30 + bib);
    ReceivedByTheWindow(finish);
    c.call(desk);
    snprintf(finish, sizeof finish, "LH21   0003 10.%02d.00,00", 30 + bib);
    ReceivedByTheWindow(finish);
    const std::vector<std::string> sent = peer.Take();
    EXPECT_TRUE(ClubSent(sent, 2, club));
    for (const std::string& block : sent) EXPECT_NE(block[0], 'L') << "a peer's finish sent back: " << block;
    EXPECT_NE(CompetitorAt(FindCompetitorByClassBib(1, 3)).finishTime, 0);
    platform::DestroyWindow(desk);
    platform::DestroyWindow(Network().mainWindow);
    ++bib;
  }
}

// A competition opened in a procedure that applied a peer's change before: what the open
// changes after the read is its own, and the first change its journal gives again looks
// for it, as it would with no change applied before.
TEST_F(OpenDialogChangesTest, TheFirstChangeAppliedAfterAnOpenLooksForWhatTheOpenChanged) {
  testing::PeerOutboxCatch peer;
  Network().mainWindow = ProgramMainWindow();
  const int who = FindCompetitorByClassBib(1, 2);
  const platform::Hwnd command = WritingWindow([who] {
    FromPeer("LH21   0001 10.30.00,00");
    TakeAllAsKnown();  // the competition read in
    FillField(CompetitorAt(who).club.data(), 36, "Avaus Seura");
    FromPeer("LH21   0003 10.31.00,00");  // the journal's
    FindChangesClosingProcedure();
  });
  platform::SendMessage(command, platform::WM_COMMAND, 1, 0);
  platform::PumpMessages();
  EXPECT_TRUE(ClubSent(peer.Take(), 2, "Avaus Seura"));
  platform::DestroyWindow(command);
}

// Each entry of the desk reaches the peers, though the other workstation's finishes
// were applied between them, with the dialog open.
TEST_F(OpenDialogChangesTest, MassRegistrationEntriesGoOutThoughBlocksArriveMeanwhile) {
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("MASSAILMO", [](platform::Hwnd d) {
    for (int n = 0; n < 3; ++n) {
      platform::UserSetText(platform::GetDlgItem(d, kMassBib), std::to_string(50 + n));
      platform::UserSetText(platform::GetDlgItem(d, kMassName), "Uusi Tulija " + std::to_string(n));
      platform::UserSetText(platform::GetDlgItem(d, kMassClub), "Oma Seura");
      platform::UserClick(platform::GetDlgItem(d, kMassAdd));
      FinishFromPeer(1 + n, "10.30.00,00");
    }
    platform::UserClick(platform::GetDlgItem(d, kMassDone));
  });
  OpenMassRegistration(main_);
  FindChanges();  // as the main window does after the command
  platform::PumpMessages();
  std::vector<std::string> entries;
  for (const std::string& block : peer.Take()) {
    if (block.rfind("UH21   005", 0) == 0) entries.push_back(block.substr(0, 11));
    EXPECT_NE(block.rfind("LH21   000", 0), 0u) << "the peer's finish is not sent back: " << block.substr(0, 30);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"UH21   0050", "UH21   0051", "UH21   0052"}));
  for (int bib = 1; bib <= 3; ++bib) EXPECT_NE(CompetitorAt(FindCompetitorByClassBib(1, bib)).finishTime, 0);
}

// A new entrant entered at the desk, and before his creation went a peer's new entrant of
// that bib came, made earlier: here he steps aside for it to the clash bib. His creation
// goes asking the bib he was given, not the clash bib, so that every workstation works
// out alike that he, given it later, wears it (a creation naming the clash bib left him
// there at the peers while here he wore the bib).
TEST_F(OpenDialogChangesTest, ANewEntrantPushedAsideBeforeHisCreationWentGoesAskingHisBib) {
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("MASSAILMO", [](platform::Hwnd d) {
    platform::UserSetText(platform::GetDlgItem(d, kMassBib), "60");
    platform::UserSetText(platform::GetDlgItem(d, kMassName), "Joukko Oma");
    platform::UserClick(platform::GetDlgItem(d, kMassAdd));
    EXPECT_GE(VierasFromPeer(), 0);
    platform::UserClick(platform::GetDlgItem(d, kMassDone));
  });
  OpenMassRegistration(main_);
  FindChanges();
  platform::PumpMessages();
  std::vector<std::string> creations;
  for (const std::string& block : peer.Take())
    if (block.rfind("UH21   ", 0) == 0 && block.find("NJoukko Oma") != std::string::npos) creations.push_back(block.substr(0, 11));
  EXPECT_EQ(creations, std::vector<std::string>{"UH21   0060"});
  const int own = FindCompetitorByClassBib(1, 60), vieras = FindCompetitorByClassBib(1, -60);
  ASSERT_GE(own, 0);
  ASSERT_GE(vieras, 0);
  EXPECT_EQ(std::string(CompetitorAt(own).name.data(), 10), "Joukko Oma");
  EXPECT_EQ(std::string(CompetitorAt(vieras).name.data(), 13), "Vieras Tulija");
}

// The relay team window left open while another workstation's blocks arrive: a team
// registered before each block both go out, each with its legs, and the peers' changes
// stand here and are not sent back.
TEST_F(OpenDialogChangesTest, RelayTeamsRegisteredGoOutThoughBlocksArriveWithTheWindowOpen) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 3;
  ClassAt(relay).firstNumber = 101;
  ASSERT_EQ(AddRelayLegClasses(relay), 4);
  TakeAllAsKnown();
  ClassSelection().currentClass = relay;
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("VIESTIT", [](platform::Hwnd d) {
    platform::UserSetText(platform::GetDlgItem(d, kTeamName), "Ensimm\xe4inen");
    platform::UserClick(platform::GetDlgItem(d, kTeamRegister));
    FromPeer("UH21   0002 NVieras Nimi");
    platform::UserSetText(platform::GetDlgItem(d, kTeamName), "Toinen");
    platform::UserClick(platform::GetDlgItem(d, kTeamRegister));
    FinishFromPeer(3, "10.30.00,00");
    platform::UserClick(platform::GetDlgItem(d, kTeamDone));
  });
  OpenRelayTeams(main_);
  FindChanges();  // as the main window does after the command
  platform::PumpMessages();
  std::vector<std::string> made;  // the bib of each team and leg made
  for (const std::string& block : peer.Take()) {
    EXPECT_NE(block.rfind("LH21   0003", 0), 0u) << "the peer's finish is not sent back: " << block.substr(0, 30);
    EXPECT_NE(block.rfind("UH21   0002", 0), 0u) << "the peer's rename is not sent back: " << block.substr(0, 30);
    if (block.size() > 13 && block[0] == 'U' && block[12] == 'N' && block.compare(1, 6, "H21   ") != 0)
      made.push_back(block.substr(7, 4));
  }
  std::sort(made.begin(), made.end());
  // Each team (101, 102) with its three legs, which the leg classes number by the leg.
  EXPECT_EQ(made, (std::vector<std::string>{"0101", "0102", "0201", "0202", "0301", "0302", "0401", "0402"}));
  EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 3)).finishTime, 3780000);
  const auto& name = CompetitorAt(FindCompetitorByClassBib(1, 2)).name;
  EXPECT_EQ(std::string(name.data(), name.size()).substr(0, 12), "Vieras Nimi ");
}

// A draw of a class keeping its bibs, the dialog left open while another workstation
// registers into the class and times it: every start the draw gave goes out.
TEST_F(OpenDialogChangesTest, ADrawGoesOutThoughTheClassIsRegisteredIntoMeanwhile) {
  ClassRecord& h21 = ClassAt(1);
  h21.firstNumber = 1;
  h21.firstStart = 3600000;
  h21.interval = 30;
  h21.parallel = 1;
  TakeAllAsKnown();
  DrawSettings().Reset();
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("ARVONTA", [](platform::Hwnd d) {
    SeedDrawRandom(3);
    platform::CheckDlgButton(d, draw_ids::kSameBibs, platform::BST_CHECKED);
    platform::UserClick(platform::GetDlgItem(d, draw_ids::kDrawThis));
    FromPeer("UH21   0060 NVieras Tulija");
    FinishFromPeer(2, "10.31.00,00");
    platform::UserClick(platform::GetDlgItem(d, draw_ids::kDone));
  });
  OpenDrawDialog(main_);
  FindChanges();
  platform::PumpMessages();
  std::map<int, int32_t> drawn;
  for (int bib = 1; bib <= 3; ++bib) {
    const int32_t start = CompetitorAt(FindCompetitorByClassBib(1, bib)).startTime;
    ASSERT_NE(start, 0) << bib;
    drawn[bib] = start;
  }
  std::map<int, int32_t> sent;
  for (const std::string& block : peer.Take())
    if (block.rfind("SH21   000", 0) == 0) {
      const int bib = atoi(block.c_str() + 7);
      sent[bib] = ParseTime(block.substr(12, 11), kPrecisionHundredths);
    }
  EXPECT_EQ(sent, drawn);
}

// A draw giving the class new bibs, its dialog still open, while another workstation
// times a competitor by the bib he had: the time lands on him where the draw took him,
// as at the peers, which take the time before the draw's moves; not on the one the draw
// gave his bib. His moves go out all the same.
TEST_F(OpenDialogChangesTest, ATimeMadeBeforeADrawsNewBibsFollowsItsCompetitor) {
  testing::PeerOutboxCatch peer;
  const int first = FindCompetitorByClassBib(1, 1), second = FindCompetitorByClassBib(1, 2);
  CompetitorAt(first).bib = 2;
  CompetitorAt(second).bib = 1;
  FromPeer("LH21   0002 10.31.00,00" + MadeOn(1000, 99));
  EXPECT_NE(CompetitorAt(second).finishTime, 0);
  EXPECT_EQ(CompetitorAt(first).finishTime, 0);
  FindChanges();
  platform::PumpMessages();
  int moves = 0;
  for (const std::string& block : peer.Take()) moves += block.rfind("XH21   000", 0) == 0;
  EXPECT_GE(moves, 2);
}

// A peer's new entrant moved by a draw here whose dialog is still open, and his creation
// come again meanwhile (the catch-up after a copy that held him): it finds him where the
// draw took him and makes no second one under the bib he left. The draw's move goes out.
TEST_F(OpenDialogChangesTest, ACreationComeAgainFindsItsEntrantADrawStillOpenMoved) {
  ChangeStamp made{1000, 99, true};
  FromPeer("UH21   0060 NVieras Tulija" + StampMark(made));
  const int vieras = FindCompetitorByClassBib(1, 60);
  ASSERT_GE(vieras, 0);
  testing::PeerOutboxCatch peer;
  CompetitorAt(vieras).bib = 4;  // the draw, not found yet
  FromPeer("UH21   0060 NVieras Tulija" + StampMark(made));
  EXPECT_LT(FindCompetitorByClassBib(1, 60), 0) << "a second one under the bib he left";
  EXPECT_EQ(FindCompetitorByClassBib(1, 4), vieras);
  FindChanges();
  platform::PumpMessages();
  bool moved = false;
  for (const std::string& block : peer.Take()) moved = moved || block.rfind("XH21   0060 H21   00004", 0) == 0;
  EXPECT_TRUE(moved);
}

// A rename made here stands over an older one of a peer that reaches here while a draw,
// its dialog still open, moved the competitor and left his bib empty: the older is
// passed over, as at the peers, not written onto him where the draw took him.
TEST_F(OpenDialogChangesTest, AnOlderChangeOfOneADrawStillOpenMovedIsPassedOver) {
  const int second = FindCompetitorByClassBib(1, 2);
  FillField(CompetitorAt(second).name.data(), 32, "Oma Nimi");
  FindChanges();
  platform::PumpMessages();
  CompetitorAt(second).bib = 40;  // the draw, not found yet
  FromPeer("UH21   0002 NVanha Nimi" + MadeOn(1000, 99));  // on the one read from the file under 2
  FindChanges();
  platform::PumpMessages();
  EXPECT_EQ(FindCompetitorByClassBib(1, 40), second);
  EXPECT_EQ(TrimmedField(CompetitorAt(second).name.data(), 32), "Oma Nimi");
}

// A peer's draw moved the first to 40 and the second to his old bib, which a deletion
// took since; a draw here, its dialog still open, moves the first on to 5. A finish of
// the first made by his bib 40 finds him there: the bib he had in the file was deleted
// with another under it, not with him.
TEST_F(OpenDialogChangesTest, AChangeOfOneADrawStillOpenMovedFindsHimThoughHisOldBibWasDeleted) {
  const int first = FindCompetitorByClassBib(1, 1);
  FromPeer("XH21   0001 H21   00040" + MadeOn(1000, 98));
  FromPeer("XH21   0002 H21   00001" + MadeOn(1001, 98));
  FromPeer("DH21   0001" + MadeOn(1002, 98, FilePlaceMark("H21|2|0")));
  ASSERT_EQ(FindCompetitorByClassBib(1, 40), first);
  CompetitorAt(first).bib = 5;  // the draw, not found yet
  FromPeer("LH21   0040 10.31.00,00" + MadeOn(1003, 98, FilePlaceMark("H21|1|0")));
  EXPECT_NE(CompetitorAt(first).finishTime, 0);
  FindChanges();
  platform::PumpMessages();
  EXPECT_EQ(FindCompetitorByClassBib(1, 5), first);
  EXPECT_NE(CompetitorAt(first).finishTime, 0);
}

// A peer's draw and a draw here, its dialog still open, move the same new entrant to the
// same bib: he stays the one made, so that a deletion of him made after both takes him.
TEST_F(OpenDialogChangesTest, ANewEntrantTwoDrawsMovedAloneIsTheOneTheirDeletionTakes) {
  const int vieras = VierasFromPeer();
  ASSERT_GE(vieras, 0);
  CompetitorAt(vieras).bib = 4;  // the draw here, not found yet
  ReceivedBeforeAndAfterTheDrawIsFound({"XH21   0060 H21   00004" + MadeOn(1001, 98, kVierasMade)});
  FromPeer("DH21   0004" + MadeOn(0xF0000000u, 97, kVierasMade));
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    EXPECT_NE(TrimmedField(CompetitorAt(i).name.data(), 32), "Vieras Tulija") << CompetitorAt(i).bib;
}

// A peer's draw and a draw here, its dialog still open, make the same moves: one read
// from the file goes from 1 to 4 and a new entrant from 60 to the bib he left. The
// peer's move of the first, come while the entrant is under 1 here, waits for the draw's
// own and does not take the entrant to 4; each stays where both draws took him.
TEST_F(OpenDialogChangesTest, APeersMoveOfOneADrawStillOpenMovedDoesNotTakeTheOneItBroughtToHisBib) {
  const int vieras = VierasFromPeer(), first = FindCompetitorByClassBib(1, 1);
  ASSERT_GE(vieras, 0);
  CompetitorAt(first).bib = 4;  // the draw here, not found yet
  CompetitorAt(vieras).bib = 1;
  ReceivedBeforeAndAfterTheDrawIsFound({"XH21   0001 H21   00004" + MadeOn(1001, 98),
                                        "XH21   0060 H21   00001" + MadeOn(1002, 98, kVierasMade)});
  EXPECT_EQ(FindCompetitorByClassBib(1, 4), first);
  EXPECT_EQ(FindCompetitorByClassBib(1, 1), vieras);
  EXPECT_LT(FindCompetitorByClassBib(1, ClashBib(4)), 0);
  EXPECT_LT(FindCompetitorByClassBib(1, ClashBib(1)), 0);
}

// A peer's move of a new entrant onto the bib a draw here, its dialog still open, gave
// another: the draw's move is the later, as at the peers, which take it after the peer's;
// the one it brought keeps the bib and the entrant goes to the clash bib.
TEST_F(OpenDialogChangesTest, APeersMoveOntoABibADrawStillOpenFilledGoesToItsClashBib) {
  const int vieras = VierasFromPeer(), first = FindCompetitorByClassBib(1, 1);
  ASSERT_GE(vieras, 0);
  CompetitorAt(first).bib = 4;  // the draw here, not found yet
  ReceivedBeforeAndAfterTheDrawIsFound({"XH21   0060 H21   00004" + MadeOn(1002, 98, kVierasMade)});
  EXPECT_EQ(FindCompetitorByClassBib(1, 4), first);
  EXPECT_EQ(FindCompetitorByClassBib(1, ClashBib(4)), vieras);
}

// A peer's new entrant made before another given the same bib, which a draw here, its
// dialog still open, moved elsewhere: it waits for the draw's moves, and then wears the
// bib the draw emptied, as at the peers, where the draw's move leaves him the only one
// asking it.
TEST_F(OpenDialogChangesTest, ANewEntrantMadeBeforeOneADrawStillOpenMovedWearsTheBibItLeft) {
  const int vieras = VierasFromPeer();
  ASSERT_GE(vieras, 0);
  CompetitorAt(vieras).bib = 4;  // the draw, not found yet
  const std::string toinenMade = "UH21   0060 NToinen Tulija" + StampMark(ChangeStamp{900, 98, true});
  const int waiting = EventApply().unapplied;
  FromPeer(toinenMade);
  EXPECT_EQ(EventApply().unapplied, waiting + 1) << "it waits for the draw's moves";
  FindChanges();
  platform::PumpMessages();
  FromPeer(toinenMade);  // tried again, as the journal tries what waited
  EXPECT_EQ(FindCompetitorByClassBib(1, 4), vieras);
  EXPECT_LT(FindCompetitorByClassBib(1, ClashBib(60)), 0);
  const int toinen = FindCompetitorByClassBib(1, 60);
  ASSERT_GE(toinen, 0);
  EXPECT_EQ(TrimmedField(CompetitorAt(toinen).name.data(), 32), "Toinen Tulija");
}

// A deletion made elsewhere before a draw here, whose dialog is still open, gave the
// deleted one's bib to another: it does not take the one the draw brought there (the
// peers take the deletion before the draw's move), here or once the move goes out.
TEST_F(OpenDialogChangesTest, ADeletionMadeBeforeADrawStillOpenSparesTheOneItBroughtToTheBib) {
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 2), true), 0);
  TakeAllAsKnown();
  const int third = FindCompetitorByClassBib(1, 3);
  CompetitorAt(third).bib = 2;  // the draw, not found yet
  FromPeer("DH21   0002" + MadeOn(1000, 99));  // on the one read from the file under 2
  EXPECT_EQ(FindCompetitorByClassBib(1, 2), third);
  FindChanges();
  platform::PumpMessages();
  EXPECT_EQ(FindCompetitorByClassBib(1, 2), third);
  EXPECT_EQ(TrimmedField(CompetitorAt(third).name.data(), 32), "Hiihtaja 3");
}

// One workstation renames a competitor while another has his sheet open and changes his
// club: both edits stand, here and at the peers. The sheet's OK sends the club alone.
TEST_F(OpenDialogChangesTest, ASheetsOkOfOneFieldKeepsAnotherFieldReceivedMeanwhile) {
  const int who = FindCompetitorByClassBib(1, 2);
  FillField(CompetitorAt(who).name.data(), 32, "Uusi Nimi");
  const std::string renamed = BuildEventRecord('U', who, 0, 0);
  FillField(CompetitorAt(who).name.data(), 32, "Hiihtaja 2");
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("KILPAILIJA", [&](platform::Hwnd sheet) {
    platform::PropSheetSetCurSel(sheet, 0);
    const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
    platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kClub), "Oma Seura");
    FromPeer(renamed);
    EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
  });
  EditCompetitor(main_, who);
  FindChanges();
  platform::PumpMessages();
  EXPECT_EQ(TrimmedField(CompetitorAt(who).name.data(), 32), "Uusi Nimi");
  EXPECT_EQ(TrimmedField(CompetitorAt(who).club.data(), 36), "Oma Seura");
  // The club goes as its record; nothing sent carries the old name back.
  bool club = false;
  for (const std::string& block : peer.Take()) {
    club = club || block.rfind("UH21   0002 SOma Seura", 0) == 0;
    EXPECT_EQ(block.find("Hiihtaja 2"), std::string::npos) << block.substr(0, 40);
  }
  EXPECT_TRUE(club);
}

// The sheet's "Käytä" gave a club here and the sheet stays open; a peer's change of that
// club, and a whole record of him come again (his creation given twice, a copy), arrive
// before the club went. The club the sheet gave goes later than both (it is stamped
// when it goes), so it stays here as the sheet left it and it is what goes out: applying
// the peer's record over it, the held change went carrying the peer's club, and the
// operator's edit reached no workstation.
TEST_F(OpenDialogChangesTest, AClubGivenByKaytaStaysThroughAPeersRecordOfHimAndGoesOut) {
  const int who = FindCompetitorByClassBib(1, 2);
  FillField(CompetitorAt(who).club.data(), 36, "Vieras Seura");
  FillField(CompetitorAt(who).name.data(), 32, "Hiihtaja Kaksi");
  const std::string club = BuildEventRecord('U', who, 1, 0);
  std::string whole;
  BuildCompetitorXml(who, &whole, AllXmlRecordFields(), kPrecisionHundredths);
  FillField(CompetitorAt(who).club.data(), 36, "");
  FillField(CompetitorAt(who).name.data(), 32, "Hiihtaja 2");
  for (const std::string& received : {club, whole}) {
    SCOPED_TRACE(received.substr(0, 30));
    FillField(CompetitorAt(who).club.data(), 36, "");
    FindChanges();
    platform::PumpMessages();
    testing::PeerOutboxCatch peer;
    platform::ScriptDialog("KILPAILIJA", [&](platform::Hwnd sheet) {
      platform::PropSheetSetCurSel(sheet, 0);
      const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
      platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kClub), "Oma Seura");
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_APPLYNOW));
      FromPeer(received);
      EXPECT_EQ(TrimmedField(CompetitorAt(who).club.data(), 36), "Oma Seura") << "while the sheet is open";
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    EditCompetitor(main_, who);
    FindChanges();
    platform::PumpMessages();
    EXPECT_EQ(TrimmedField(CompetitorAt(who).club.data(), 36), "Oma Seura");
    const std::vector<std::string> sent = peer.Take();
    EXPECT_TRUE(ClubSent(sent, 2, "Oma Seura"));
    EXPECT_FALSE(ClubSent(sent, 2, "Vieras Seura"));
  }
  // The whole record's other fields stand.
  EXPECT_EQ(TrimmedField(CompetitorAt(who).name.data(), 32), "Hiihtaja Kaksi");
}

// A class drawn anew at another workstation moves the competitor whose sheet is open
// here: the sheet's OK of his club keeps the bib the draw gave him (written back, it would
// move him back onto a bib the draw gave another) and sends the club alone.
TEST_F(OpenDialogChangesTest, ASheetsOkKeepsTheBibAMoveReceivedMeanwhileGaveItsCompetitor) {
  const int who = FindCompetitorByClassBib(1, 2);
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("KILPAILIJA", [&](platform::Hwnd sheet) {
    platform::PropSheetSetCurSel(sheet, 0);
    const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
    platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kClub), "Oma Seura");
    FromPeer("XH21   0002 H21   00007");
    EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
  });
  EditCompetitor(main_, who);
  FindChanges();
  platform::PumpMessages();
  EXPECT_EQ(CompetitorAt(who).bib, 7);
  EXPECT_EQ(TrimmedField(CompetitorAt(who).club.data(), 36), "Oma Seura");
  bool club = false;
  for (const std::string& block : peer.Take()) {
    club = club || block.rfind("UH21   0007 SOma Seura", 0) == 0;
    EXPECT_NE(block[0], 'X') << "no move back: " << block.substr(0, 40);
  }
  EXPECT_TRUE(club);
}

// A peer's time is compared in its own class alone where it can change nothing else;
// where working it out reaches another class (a leg's finish re-times its team in the
// relay class) everything is compared. Either way what the peer's record changed is the
// peer's and is not sent back, and what is changed here afterwards in another class goes.
TEST_F(OpenDialogChangesTest, AReceivedTimeIsTakenWhereverItsWorkingOutReached) {
  struct Case {
    const char* what;
    bool relay;
  };
  const Case cases[] = {
      {"a finish in a class of individuals", false},
      {"a leg's finish in its leg class, which re-times the team in the relay class", true},
  };
  int minute = 30;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int timed = FindCompetitorByClassBib(1, 1);
    int reached = timed;  // a record the peer's finish works out anew
    if (k.relay) {
      const int relay = CreateClass(0, "VIESTI", 0);
      ClassAt(relay).legs = 2;
      ClassAt(relay).firstNumber = 101;
      ASSERT_EQ(AddRelayLegClasses(relay), 3);
      reached = AddRelayTeam(relay, 101, "Seura", "Joukkue", 0);
      ASSERT_GE(reached, 0);
      std::vector<int16_t> members(3, -1);
      ASSERT_GE(CheckRelayTeam(reached, members, 2), 1);
      MoveTeamLegsToClass(relay, members, 2, -1);
      // The first leg is in; the peer's finish of the last one times the team.
      SetStartTime(reached, 10 * 3600 * 100, false, false);
      SetFinishTime(members[1], (10 * 3600 + 20 * 60) * 100, false);
      RecomputeCompetitor(members[1]);
      timed = members[2];
      ASSERT_NE(CompetitorAt(timed).classIndex, relay) << "the leg runs in its leg class";
    }
    TakeAllAsKnown();
    // The peer's record of a finish, as it sends it.
    const Competitor before = CompetitorAt(timed);
    const Competitor teamBefore = CompetitorAt(reached);
    const std::string finish = BuildEventRecord('L', timed, (10 * 3600 + minute * 60) * 100, 0);
    ASSERT_FALSE(finish.empty());
    testing::PeerOutboxCatch peer;
    Network().mainWindow = ProgramMainWindow();
    ReceivedByTheWindow(finish + MadeOn(2000 + static_cast<uint32_t>(minute), 99));
    ASSERT_NE(CompetitorAt(timed).finishTime, before.finishTime) << "the peer's finish stands";
    if (k.relay) ASSERT_NE(CompetitorAt(reached).totalTime, teamBefore.totalTime) << "the team is timed anew";
    // A desk's change in another class afterwards.
    const platform::Hwnd desk =
        WritingWindow([] { FillField(CompetitorAt(FindCompetitorByClassBib(1, 2)).club.data(), 36, "Oma Seura"); });
    platform::SendMessage(desk, platform::WM_COMMAND, 1, 0);
    FindChanges();
    const std::vector<std::string> sent = peer.Take();
    EXPECT_TRUE(ClubSent(sent, 2, "Oma Seura"));
    const std::string timedClass = "L" + TrimmedField(ClassAt(CompetitorAt(timed).classIndex).code.data(), 6);
    const std::string reachedClass = TrimmedField(ClassAt(CompetitorAt(reached).classIndex).code.data(), 6);
    for (const std::string& block : sent) {
      EXPECT_NE(block.rfind(timedClass, 0), 0u) << "the peer's finish sent back: " << block.substr(0, 30);
      if (k.relay && std::strchr("LUSHP", block[0]) != nullptr)
        EXPECT_NE(block.compare(1, reachedClass.size(), reachedClass), 0)
            << "the team's working-out sent as ours: " << block.substr(0, 30);
    }
    FillField(CompetitorAt(FindCompetitorByClassBib(1, 2)).club.data(), 36, "");
    TakeAllAsKnown();
    platform::DestroyWindow(desk);
    platform::DestroyWindow(Network().mainWindow);
    ++minute;
  }
}

}  // namespace
}  // namespace tikora
