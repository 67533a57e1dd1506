// A comment taken from a peer is in the comments file at once, its mark on the competitor
// only in memory until the competition is saved. A workstation killed in between gets
// the comment again from its journal when it opens the competition: the comment must go
// beside that competition and mark its competitor again, or a later delete of the
// competitor leaves the comment behind and the mark differs from the sender's.
#include <gtest/gtest.h>

#include <string>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/status_flags.h"
#include "core/work_folder.h"
#include "mainwindow/file_commands.h"
#include "core/found_changes.h"
#include "network/change_distribution.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/loopback.h"
#include "network/tests/peer_outbox_catch.h"
#include "network/tests/workstation_setup.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/tests/window_test_support.h"
#include "platform/window/window.h"
#include "registration/class_delete.h"
#include "results/comments.h"
#include "results/list_hooks.h"

namespace tikora {
namespace {

class JournalCommentsTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    ResetJournal();
    main_ = testing::SetUpWorkstation(200, 1);
    for (int k = 1; k <= 2; ++k) ClassAt(k).seq = static_cast<uint8_t>(k);
    for (int bib = 11; bib <= 13; ++bib) AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false);
    competition_ = WorkFilePath("kisa.dat");
    ASSERT_GE(SaveCompetitionFile(competition_), 0);
    platform::SetWindowText(main_, competition_);
    CommentFile().Reset();
    CommentFile().mainWindow = main_;  // the comments file follows the main window's title
    Services().Reset();
    InstallNetworkFileHooks();
    Services().competitionOpened(competition_);
  }
  void TearDown() override {
    ListHooks().Reset();
    EventApply().Reset();
    Services().Reset();
    CommentFile().Reset();
    Network().Reset();
    ResetJournal();
    SetWorkFolder("");
    WindowTest::TearDown();
  }
  std::string Comment(const std::string& section) {
    return platform::ProfileGetString(section, "1", "", WorkFilePath("kisa.txt"));
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::string competition_;
};

TEST_F(JournalCommentsTest, ACommentTakenBeforeAKillComesBackBesideTheCompetitionWithItsMark) {
  // Taken from a peer as the listener takes it: kept in the journal, applied, answered.
  std::string body = "WH21-12\\;1\\;Kaatui";
  ASSERT_EQ(JournalReceivedBlock(body, testing::LoopbackAddress(2), 1, 1, [] {}), JournalResult::Kept);
  ApplyReceivedBlock(body);
  JournalBlockApplied();
  ASSERT_EQ(Comment("H21-12"), "Kaatui");
  ASSERT_TRUE(CompetitorAt(FindCompetitorByClassBib(1, 12)).flags & kFlagHasComment);

  // Killed before a save; started again, the window titled as at start-up, and the
  // competition opened in it.
  ResetJournal();
  ClearCompetition();
  platform::SetWindowText(main_, WorkFolderTitle());
  ASSERT_GE(OpenCompetitionInWindow(main_, competition_), 0);
  const int i = FindCompetitorByClassBib(1, 12);
  ASSERT_GE(i, 0);
  EXPECT_TRUE(CompetitorAt(i).flags & kFlagHasComment) << "the comment given back marks its competitor";
  EXPECT_EQ(Comment("H21-12"), "Kaatui");
  EXPECT_FALSE(CompetitorAt(FindCompetitorByClassBib(1, 11)).flags & kFlagHasComment);

  // The competitor deleted: its comment goes with it.
  DeleteCompetitor(i, true);
  EXPECT_EQ(Comment("H21-12"), "");
}

// The sender keeps of a comment written in the comments window exactly what its peers
// will hold once its records have come: a line longer than the record carries, a tab
// inside a line, a comment of blanks (no mark at either).
TEST_F(JournalCommentsTest, TheSenderKeepsOfACommentWhatItsPeersHold) {
  struct Case {
    const char* name;
    std::string text;
    bool marked;
  };
  const Case cases[] = {
      {"a line longer than the record", std::string(253, 'x'), true},
      {"a tab inside", "Kaatui\tlaskussa", true},
      {"blanks only", "    ", false},
      {"blank lines around", "\r\nEnsimm\xe4inen\r\n   \r\nToinen", true},
  };
  testing::PeerOutboxCatch peer;
  EventOutputMask() |= kNetworkOutputBit;
  SetFoundChangeSink(SendFoundChanges);
  const int who = FindCompetitorByClassBib(1, 12);
  for (const Case& c : cases) {
    TakeAllAsKnown();
    peer.Take();
    platform::ScriptDialog("OUNASVAARA", [&c](platform::Hwnd d) {
      platform::UserSetText(platform::GetDlgItem(d, kCommentText), c.text);
      platform::UserClick(platform::GetDlgItem(d, kCommentAccept));
      platform::UserClick(platform::GetDlgItem(d, kCommentDone));
    });
    platform::DialogBox(main_, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(1u, static_cast<uint32_t>(who)));
    FindChanges();
    const std::string atSender = ShowCommentSection("H21-12");
    const bool markedAtSender = CompetitorAt(who).flags & kFlagHasComment;
    EXPECT_EQ(markedAtSender, c.marked) << c.name;
    const std::vector<std::string> records = peer.Take();
    ASSERT_FALSE(records.empty()) << c.name;

    // At a peer: what it had before, then the records.
    ReplaceCommentLines("H21-12", {});
    CompetitorAt(who).flags &= ~kFlagHasComment;
    for (std::string record : records) ApplyReceivedBlock(record);
    EXPECT_EQ(ShowCommentSection("H21-12"), atSender) << c.name;
    EXPECT_EQ(static_cast<bool>(CompetitorAt(who).flags & kFlagHasComment), markedAtSender) << c.name;
  }
}

// Another workstation's deletions reach a workstation whose comments window is open on one
// of them. The competitor shown stays until the window closes (the text typed goes to
// him, then leaves with him); a competitor before him goes at once, and the window's list
// follows the records that moved, so the text is not written on his neighbour.
TEST_F(JournalCommentsTest, ADeletionOfTheCompetitorShownWaitsForTheCommentsWindow) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  ListHooks().commentsClosed = RetryDeletionWaitingForEdit;
  const int shown = FindCompetitorByClassBib(1, 12);
  uint32_t sequence = 0;
  const auto receive = [&](std::string body) {
    ASSERT_EQ(JournalReceivedBlock(body, testing::LoopbackAddress(2), 1, ++sequence, [] {}), JournalResult::Kept);
    NetMessage message;
    message.body = body;
    message.fromAddress = testing::LoopbackAddress(2);
    message.journaled = true;
    platform::PostOwned(main_, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(message)));
  };
  // The window's first look: the deletions come while it stands open.
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd) {
    receive("DH21   0012");
    receive("DH21   0011");
  });
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    EXPECT_EQ(FindCompetitorByClassBib(1, 11), -1) << "the competitor not shown went at once";
    const platform::Hwnd list = platform::GetDlgItem(d, kCommentCompetitorList);
    ASSERT_EQ(platform::ListBoxGetCount(list), 2);
    EXPECT_EQ(platform::ListBoxGetItemData(list, platform::ListBoxGetCurSel(list)), FindCompetitorByClassBib(1, 12));
    EXPECT_EQ(platform::ListBoxGetItemData(list, 1), FindCompetitorByClassBib(1, 13));
    EXPECT_EQ(HeldBlockCount(), 1u);
    platform::UserSetText(platform::GetDlgItem(d, kCommentText), "Kaatui");
    platform::UserClick(platform::GetDlgItem(d, kCommentAccept));
    EXPECT_EQ(Comment("H21-12"), "Kaatui");
    EXPECT_EQ(Comment("H21-13"), "") << "not on the one that moved into his place";
    platform::UserClick(platform::GetDlgItem(d, kCommentDone));
  });
  platform::DialogBox(main_, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(1u, static_cast<uint32_t>(shown)));
  // The window's close tries it again: closed without a change, no sweep would.
  ASSERT_TRUE(testing::PumpUntil([] { return HeldBlockCount() == 0; }));
  EXPECT_EQ(FindCompetitorByClassBib(1, 12), -1);
  EXPECT_EQ(Comment("H21-12"), "") << "the comment left with its competitor";
  EXPECT_GE(FindCompetitorByClassBib(1, 13), 0);
  EXPECT_FALSE(CompetitorAt(FindCompetitorByClassBib(1, 13)).flags & kFlagHasComment);
}

// The same for a whole class: its deletion waits while the window shows the class's own
// comment, told quietly (no box over the window), and goes once the window is closed.
TEST_F(JournalCommentsTest, AClassDeletionWaitsForTheCommentsWindowOnTheClass) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  ListHooks().commentsClosed = RetryDeletionWaitingForEdit;
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd) {
    const std::string body = "DH21   ****";
    ASSERT_EQ(JournalReceivedBlock(body, testing::LoopbackAddress(2), 1, 1, [] {}), JournalResult::Kept);
    NetMessage message;
    message.body = body;
    message.fromAddress = testing::LoopbackAddress(2);
    message.journaled = true;
    platform::PostOwned(main_, platform::WM_COMMAND, CmdNetMessage, platform::MakePayload(std::move(message)));
  });
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    EXPECT_EQ(Event().ClassCount(), 2) << "the class shown stays while the window is open";
    EXPECT_EQ(HeldBlockCount(), 1u);
    platform::UserClick(platform::GetDlgItem(d, kCommentDone));
  });
  platform::DialogBox(main_, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(1u, 0xFFFFu));
  ASSERT_TRUE(testing::PumpUntil([] { return HeldBlockCount() == 0; }));
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_EQ(FindCompetitorByClassBib(1, 12), -1);
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace tikora
