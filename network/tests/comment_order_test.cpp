// Comments changed at several workstations at once end the same at every workstation,
// whatever order the changes arrive in. A comment goes to the peers as a clear of its
// section and then its lines: a clear takes away only the lines written before it. A
// comment goes by its section's name: a deletion of a competitor clears the section of
// the bib it named where it was made (lines written before it go with him, one written
// after it stays under the bib), whoever holds that bib at each workstation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/status_flags.h"
#include "core/work_folder.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/found_change_output.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/tests/every_order.h"
#include "network/tests/workstation_setup.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"
#include "platform/window/window.h"
#include "results/comments.h"

namespace tikora {
namespace {

struct CommentChange {
  const char* record;
  uint32_t clock;
  uint32_t run;
};

class CommentOrderTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    ResetJournal();
    main_ = testing::SetUpWorkstation(200, 1);
    ClassAt(1).seq = 1;
    competition_ = WorkFilePath("kisa.dat");
    platform::SetWindowText(main_, competition_);
    CommentFile().Reset();
    CommentFile().mainWindow = main_;  // the comments file follows the main window's title
    SetFoundChangeSink([this](const std::vector<FoundChange>& found) {
      for (const FoundChange& f : found)
        if (f.kind == FoundChange::CommentLine || f.kind == FoundChange::CommentCleared) ++sentAsOwn_;
    });
  }
  void TearDown() override {
    SetFoundChangeSink(SendFoundChanges);  // as the network room installs it
    CommentFile().Reset();
    Network().Reset();
    ResetJournal();
    ResetChangeOrder();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Competitor H21/12 with no comment, and nothing of the last case's stamps.
  void Fresh() {
    ResetChangeOrder();
    ResetJournal();
    if (FindCompetitorByClassBib(1, 12) < 0) AddCompetitor(1, 12, "Virtanen Matti", false);
    CompetitorAt(FindCompetitorByClassBib(1, 12)).flags &= ~kFlagHasComment;
    WriteCommentFileSection("H21-12", {});
    TakeAllAsKnown();
    sentAsOwn_ = 0;
  }

  static void Apply(const CommentChange& c) {
    std::string body = std::string(c.record) + StampMark({c.clock, c.run, false});
    ApplyReceivedInOrder(body);
  }

  // The competitor (or "-") and its comment's lines, and whether it is marked commented.
  std::string State() {
    const int index = FindCompetitorByClassBib(1, 12);
    std::string out = index < 0 ? "-" : (CompetitorAt(index).flags & kFlagHasComment) ? "marked" : "unmarked";
    for (const std::string& key : platform::ProfileKeys("H21-12", WorkFilePath("kisa.txt")))
      out += " " + key + "=" + platform::ProfileGetString("H21-12", key, "", WorkFilePath("kisa.txt"));
    // What came from the peers is theirs: the sweep after the command sends none of it
    // back as this workstation's own comment.
    FindChanges();
    if (sentAsOwn_ > 0) out += ", sent as own " + std::to_string(sentAsOwn_);
    return out;
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::string competition_;
  int sentAsOwn_ = 0;
};

TEST_F(CommentOrderTest, EveryOrderOfConcurrentCommentChangesEndsTheSame) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  struct Case {
    const char* name;
    std::vector<CommentChange> changes;
    const char* expected;
  };
  const Case cases[] = {
      {"a comment written at two at once: the later one's lines",
       {{"WH21-12\\;\\;", 100, kA}, {"WH21-12\\;1\\;Aaa", 101, kA},
        {"WH21-12\\;\\;", 102, kB}, {"WH21-12\\;1\\;Bbb", 103, kB}},
       "marked 1=Bbb"},
      {"a clear does not take away a line written after it",
       {{"WH21-12\\;1\\;Aaa", 100, kA}, {"WH21-12\\;2\\;Toinen", 101, kA},
        {"WH21-12\\;\\;", 102, kB}, {"WH21-12\\;1\\;Bbb", 103, kB}},
       "marked 1=Bbb"},
      {"a line written after a clear it did not see stays",
       {{"WH21-12\\;\\;", 101, kB}, {"WH21-12\\;1\\;Aaa", 102, kA}},
       "marked 1=Aaa"},
      {"a clear that keeps a later line, and a line after both: the last line",
       {{"WH21-12\\;\\;", 99, kB}, {"WH21-12\\;1\\;Bbb", 100, kB},
        {"WH21-12\\;\\;", 100, kA}, {"WH21-12\\;1\\;Aaa", 101, kA}},
       "marked 1=Aaa"},
      {"a comment written before a deletion goes with the competitor",
       {{"WH21-12\\;1\\;Aaa", 100, kA}, {"DH21   0012", 101, kB}},
       "-"},
      {"a deletion that follows its competitor moved elsewhere clears the bib it named",
       {{"WH21-12\\;1\\;Aaa", 100, kA}, {"DH21   0012", 101, kB}, {"XH21   0012 H21   00013", 102, kA}},
       "-"},
      {"a comment written after a deletion it did not see stays under the bib",
       {{"DH21   0012", 100, kB}, {"WH21-12\\;1\\;Aaa", 101, kA}},
       "- 1=Aaa"},
  };
  for (const Case& c : cases)
    testing::ExpectEveryOrderEndsAs(c.name, c.changes, c.expected, [this] { Fresh(); }, Apply, [this] { return State(); });
}

// What stands may name a line this workstation does not hold (a copy of the competition
// brings the stamp of a line that waits here for its competitor made again): a clear
// made before that line does not make it here as an empty one.
TEST_F(CommentOrderTest, AClearMakesNoEmptyLineOfALaterOneNotHeldHere) {
  Fresh();
  Apply({"DH21   0012", 100, 0xB0B0B0B0});
  LoadChangeOrderLines("k WH21-12|1 66a0a0a0a0\n");  // clock 0x66 (102), run A0A0A0A0
  Apply({"WH21-12\\;\\;", 101, 0xA0A0A0A0});
  EXPECT_EQ(State(), "-");
}

// A comment may reach a workstation before the competitor it belongs to (from another
// workstation, on another link): he is marked commented when he comes, as where the
// comment came after him.
TEST_F(CommentOrderTest, ACommentThatCameBeforeItsCompetitorMarksHimWhenHeComes) {
  const std::vector<CommentChange> changes = {{"WH21-650\\;1\\;Aaa", 101, 0xB0B0B0B0},
                                              {"UH21   0650 NUusi", 100, 0xA0A0A0A0},
                                              {"PH21   0650 00000000", 100, 0xA0A0A0A0}};
  testing::ExpectEveryOrderEndsAs(
      "a comment and a new competitor", changes, "marked",
      [this] {
        Fresh();
        WriteCommentFileSection("H21-650", {});
        if (const int index = FindCompetitorByClassBib(1, 650); index >= 0) DeleteCompetitor(index, true);
        ResetChangeOrder();
      },
      Apply,
      [] {
        const int index = FindCompetitorByClassBib(1, 650);
        return index < 0 ? std::string("-") : (CompetitorAt(index).flags & kFlagHasComment) ? "marked" : "unmarked";
      });
}

}  // namespace
}  // namespace tikora
