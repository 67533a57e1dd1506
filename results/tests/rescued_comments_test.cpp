// The comments after a rescue: the competition's own comments file is written as comments
// come, the rescue's is a copy of the moment of its save with what the journal gave back
// at the open. A comment cleared after the interim save stays cleared, one written after
// it stays, and what the journal alone held (a peer's change journalled but not yet
// written when the program was killed) is taken, a clear as well as a line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "mainwindow/tests/program_test_support.h"
#include "network/change_order.h"
#include "network/receive_journal.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "services/app_state.h"

namespace tikora {
namespace {

using namespace platform;

class RescuedCommentsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CommentFile().Reset();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    ResetJournal();
    ResetChangeOrder();
    CommentFile().Reset();
  }

 public:  // for the cases' steps
  // The competition kisa.dat (H21, bibs 5 and 6) opened as the operator starts it.
  void StartCompetition() {
    path = MakeCompetitionFile();
    WriteIni();
    ASSERT_TRUE(Start(path));
    ASSERT_EQ(GetWindowText(Main()), path);
  }

  // The comments window on H21 `bib`: the text written and accepted, the window closed,
  // and the sweep after it.
  void Comment(int bib, const std::string& text) {
    const int index = FindCompetitorByClassBib(1, bib);
    ASSERT_GE(index, 0);
    ScriptDialog("OUNASVAARA", [text](Hwnd d) {
      UserSetText(GetDlgItem(d, kCommentText), text);
      UserClick(GetDlgItem(d, kCommentAccept));
      UserClick(GetDlgItem(d, kCommentDone));
    });
    DialogBox(Main(), "OUNASVAARA", CommentsDlgProc, MakeLParam(1, static_cast<uint32_t>(index)));
    FindChanges();
  }

  // A peer's comment record as its block comes: journalled, and, when `written`, applied
  // (written in the comments file). Not written: the kill came before the window thread
  // took it.
  void Received(const std::string& record, bool written) {
    ChangeStamp stamp;
    stamp.clock = 0x30000000u + static_cast<uint32_t>(++received_);  // later than any made here
    stamp.run = 0x0000BEEF;
    const std::string body = record + StampMark(stamp);
    std::string handed;
    ASSERT_EQ(JournalReceivedBlock(body, 0x7F00000B, received_, 1, [&handed, &body] { handed = body; }, stamp.run,
                                   nullptr, stamp.run),
              JournalResult::Kept);
    if (!written) return;
    ApplyReceivedInOrder(handed);
    JournalBlockApplied();
    FindChanges();
  }

  // The program gone as a kill leaves it: nothing is written, nothing held in memory.
  void Kill() {
    DestroyWindow(Main());
    ResetWindowSystem();
    ResetProgramState();
    ResetJournal();
    ResetChangeOrder();
    CommentFile().Reset();
  }

  // The kill; the next start takes the rescue it offers.
  void KillAndTakeTheRescue() {
    Kill();
    ScriptMessageBox("", "Pelastettu kilpailu", IDYES);
    ASSERT_TRUE(Start(path));
    ASSERT_EQ(GetWindowText(Main()), path);
    FindChanges();  // the marks are worked out from the comments held
  }

  // The first line of H21 `bib` in the competition's own comments file; none: nullopt.
  std::optional<std::string> Own(int bib) {
    const std::string section = "H21-" + std::to_string(bib);
    if (ProfileKeys(section, dir.File("kisa.txt")).empty()) return std::nullopt;
    return ProfileGetString(section, "1", "", dir.File("kisa.txt"));
  }
  bool Marked(int bib) {
    const int index = FindCompetitorByClassBib(1, bib);
    return index >= 0 && (CompetitorAt(index).flags & kFlagHasComment) != 0;
  }

  std::string path;
  int received_ = 0;
};

// H21 5's comment before the interim save (F2), what happens to it after the save, and
// what the competition's own comments file holds once the rescue is open. H21 6's comment,
// not touched, stays in every case.
TEST_F(RescuedCommentsTest, EachCommentIsAsItWasLastChangedBeforeTheKill) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no comment before the interim save
    std::function<void(RescuedCommentsTest&)> after;
    const char* held;  // nullptr: none
  };
  const Case cases[] = {
      {"cleared after F2", "ennen", [](RescuedCommentsTest& t) { t.Comment(5, ""); }, nullptr},
      {"written after F2", nullptr, [](RescuedCommentsTest& t) { t.Comment(5, "j\xe4lkeen"); }, "j\xe4lkeen"},
      {"changed after F2", "ennen", [](RescuedCommentsTest& t) { t.Comment(5, "j\xe4lkeen"); }, "j\xe4lkeen"},
      {"cleared and written again after F2", "ennen",
       [](RescuedCommentsTest& t) {
         t.Comment(5, "");
         t.Comment(5, "uusi");
       },
       "uusi"},
      {"nothing after F2", "ennen", [](RescuedCommentsTest&) {}, "ennen"},
      {"a peer's clear written after F2", "ennen",
       [](RescuedCommentsTest& t) { t.Received("WH21-5\\;\\;", true); }, nullptr},
      {"a peer's clear journalled, not yet written", "ennen",
       [](RescuedCommentsTest& t) { t.Received("WH21-5\\;\\;", false); }, nullptr},
      {"a peer's line journalled, not yet written", nullptr,
       [](RescuedCommentsTest& t) { t.Received("WH21-5\\;1\\;palautettu", false); }, "palautettu"},
      {"a peer's clear and a later line, not yet written", "ennen",
       [](RescuedCommentsTest& t) {
         t.Received("WH21-5\\;\\;", false);
         t.Received("WH21-5\\;1\\;uusi", false);
       },
       "uusi"},
      {"cleared after F2, then a peer's later line not yet written", "ennen",
       [](RescuedCommentsTest& t) {
         t.Comment(5, "");
         t.Received("WH21-5\\;1\\;toisen", false);
       },
       "toisen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCompetition();
    if (HasFatalFailure()) return;
    ChangeOneRecord(true);  // unsaved work: the interim save is offered after a kill
    Comment(6, "kuusi");
    if (c.before) Comment(5, c.before);
    SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.File("valitalletus.txt")));
    // What follows comes later than the save (the file clock may not tell writes a
    // moment apart).
    std::filesystem::last_write_time(dir.File("valitalletus.txt"),
                                     std::filesystem::last_write_time(dir.File("valitalletus.txt")) -
                                         std::chrono::minutes(1));
    c.after(*this);
    KillAndTakeTheRescue();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Own(5), c.held ? std::optional<std::string>(c.held) : std::nullopt);
    EXPECT_EQ(Marked(5), c.held != nullptr);
    EXPECT_EQ(Own(6), std::optional<std::string>("kuusi"));
    EXPECT_TRUE(Marked(6));
    // The next case starts from nothing.
    Kill();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
    received_ = 0;
  }
}

// A section only the rescue holds, which the open did not write, is added where the own
// comments file was not written after the rescue's (comments the own file never had: a
// rescue made of another file, an interim save reopened and saved again); where the own
// file was written since, it was cleared after the rescue was saved and stays away.
TEST_F(RescuedCommentsTest, ASectionOnlyTheRescueHoldsIsAddedWhereTheOwnFileWasNotWrittenSince) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    int ownAge;  // the own comments file's last write, in minutes before the rescue's
    bool added;
  };
  const Case cases[] = {{"own file older", 60, true}, {"both at one moment", 0, true}, {"own file written since", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rescue = dir.File("valitalletus.tmp"), own = dir.File("kisa.dat");
    for (const char* name : {"valitalletus.txt", "kisa.txt"}) fs::remove(dir.File(name));
    ProfileWriteString("H21-1", "1", "molemmissa", dir.File("kisa.txt"));
    ProfileWriteString("H21-1", "1", "molemmissa", dir.File("valitalletus.txt"));
    ProfileWriteString("H21-2", "1", "vain pelastuksessa", dir.File("valitalletus.txt"));
    ProfileWriteString("H21-2", "2", "toinen rivi", dir.File("valitalletus.txt"));
    const auto saved = fs::last_write_time(dir.File("valitalletus.txt"));
    fs::last_write_time(dir.File("kisa.txt"), saved - std::chrono::minutes(c.ownAge));
    TakeCommentsAsKnown();  // the open wrote nothing in the rescue's comments
    TakeRescuedComments(rescue, own);
    EXPECT_EQ(ProfileGetString("H21-1", "1", "", dir.File("kisa.txt")), "molemmissa");
    EXPECT_EQ(ProfileGetString("H21-2", "1", "<none>", dir.File("kisa.txt")), c.added ? "vain pelastuksessa" : "<none>");
    EXPECT_EQ(ProfileGetString("H21-2", "2", "<none>", dir.File("kisa.txt")), c.added ? "toinen rivi" : "<none>");
  }
}

}  // namespace
}  // namespace tikora
