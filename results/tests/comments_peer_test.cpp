// Comments reach the other workstations through the sweep after the command: B ends with
// the comments file and the marks that A has, and what B received is not sent back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/class_table.h"
#include "network/change_distribution.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/peer_outbox_catch.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "results/comments.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

class CommentsAtAPeerTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    CommentFile().Reset();
    platform::WindowDescription titled;
    titled.text = dir_.File("a.dat");
    CommentFile().mainWindow = platform::CreateWindowFrom(titled);
    Network().Reset();
    // What goes to the peers waits in the outbox of one that is away.
    peer_ = std::make_unique<testing::PeerOutboxCatch>();
    EventOutput().Reset();
  }
  void TearDown() override {
    peer_.reset();
    EventOutput().Reset();
    Network().Reset();
    CommentFile().Reset();
    ResultsTest::TearDown();
  }

  // H21 12 with a comment of two lines, H21 13 without, and the class D21; the same
  // comments beside the starting file of both workstations.
  void Start() {
    Event().Reset(64, 11);
    h21_ = AddClass("H21");
    d21_ = AddClass("D21");
    for (int k : {h21_, d21_}) ClassAt(k).seq = static_cast<uint8_t>(k);  // each in its place
    AddCompetitor(h21_, 12, 0, kFlagHasComment);
    AddCompetitor(h21_, 13);
    for (const char* name : {"a.txt", "b.txt"}) {
      std::remove(dir_.File(name).c_str());
      platform::ProfileWriteString("H21-12", "1", "Vanha rivi", dir_.File(name));
      platform::ProfileWriteString("H21-12", "2", "toinen", dir_.File(name));
    }
    ASSERT_GE(SaveCompetitionFile(dir_.File("alku.dat")), 0);
    platform::SetWindowText(CommentFile().mainWindow, dir_.File("a.dat"));
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    peer_->Take();
    sent_.clear();
  }

  // The operation at A and the sweep after it; what A holds, described.
  std::string AtA(const std::function<void()>& operation) {
    EventOutputMask() = kNetworkOutputBit;
    operation();
    FindChanges();
    platform::PumpMessages();
    EventOutputMask() = 0;
    Collect();
    return Described("a.txt");
  }

  // B: the starting file with what A sent applied; what B holds, described.
  std::string AtB() {
    EXPECT_GE(ClearCompetition(), 0);
    EXPECT_GE(OpenCompetitionFile(dir_.File("alku.dat")), 0);
    platform::SetWindowText(CommentFile().mainWindow, dir_.File("b.dat"));
    std::vector<std::string> received;
    received.swap(sent_);
    for (std::string body : received) ApplyReceivedBlock(body);
    return Described("b.txt");
  }

  // What was sent to the peers since the last look, after what was seen before.
  void Collect() {
    for (std::string& body : peer_->Take()) sent_.push_back(std::move(body));
  }

  // The comments file line by line and each competitor's mark.
  std::string Described(const char* name) {
    std::vector<std::string> rows;
    const std::string path = dir_.File(name);
    for (const std::string& section : platform::ProfileSections(path))
      for (const std::string& key : platform::ProfileKeys(section, path))
        rows.push_back(section + "|" + key + "|" + platform::ProfileGetString(section, key, "", path) + "\n");
    // The sections in any order: the files need not be written in the same one.
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& row : rows) out += row;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      out += "K " + std::to_string(c.classIndex) + "/" + std::to_string(c.bib) +
             ((c.flags & kFlagHasComment) ? " marked\n" : "\n");
    }
    for (int k = 1; k <= Event().ClassCount(); ++k)
      if (ClassAt(k).flags[1] & kClassHasComment) out += "C " + std::to_string(k) + " marked\n";
    return out;
  }

  // The comments window on a competitor, or on the class -who, with the text accepted.
  void WriteComment(int who, const std::string& text) {
    const int cls = who < 0 ? -who : CompetitorAt(who).classIndex;
    platform::ScriptDialog("OUNASVAARA", [text](platform::Hwnd d) {
      platform::UserSetText(platform::GetDlgItem(d, kCommentText), text);
      platform::UserClick(platform::GetDlgItem(d, kCommentAccept));
      platform::UserClick(platform::GetDlgItem(d, kCommentDone));
    });
    platform::DialogBox(CommentFile().mainWindow, "OUNASVAARA", CommentsDlgProc,
                        platform::MakeLParam(static_cast<uint32_t>(cls), who < 0 ? 0xFFFFu : static_cast<uint32_t>(who)));
  }

  // What the competitor sheet does when it closes on a new class or bib.
  void MoveOnSheet(int competitor, int cls, int bib) {
    Competitor& c = CompetitorAt(competitor);
    const int oldClass = c.classIndex, oldBib = c.bib;
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    RecountClass(oldClass);
    RecountClass(cls);
    MoveCommentSection(cls, competitor, oldClass, oldBib);
  }

  int h21_ = 0, d21_ = 0;
  std::unique_ptr<testing::PeerOutboxCatch> peer_;
  std::vector<std::string> sent_;
};

TEST_F(CommentsAtAPeerTest, BEndsWithTheCommentsAndMarksOfA) {
  struct Case {
    const char* name;
    std::function<void()> operation;
  };
  const std::vector<Case> cases = {
      {"a comment with an empty line", [&] { WriteComment(1, "Protesti\r\n\r\nhyv\xe4ksytty"); }},
      {"a comment rewritten shorter", [&] { WriteComment(0, "Yksi rivi"); }},
      {"a comment cleared", [&] { WriteComment(0, ""); }},
      {"a class comment", [&] { WriteComment(-h21_, "Latu muuttui\r\nToinen rivi"); }},
      {"a bib changed on the competitor sheet", [&] { MoveOnSheet(0, h21_, 15); }},
      {"a class changed on the competitor sheet", [&] { MoveOnSheet(0, d21_, 12); }},
      {"two bibs swapped through a free one",
       [&] {
         WriteComment(1, "Toisen huomautus");
         MoveOnSheet(0, h21_, 99);
         MoveOnSheet(1, h21_, 12);
         MoveOnSheet(0, h21_, 13);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start();
    const std::string before = Described("a.txt");
    const std::string a = AtA(k.operation);
    EXPECT_NE(a, before) << "the operation changed nothing at A";
    bool comments = false;
    for (const std::string& body : sent_) comments = comments || body[0] == 'W';
    EXPECT_TRUE(comments) << "the sweep sent no comment record";
    EXPECT_EQ(AtB(), a);
    // What B took from A is known there: its next sweep sends nothing back.
    EventOutputMask() = kNetworkOutputBit;
    FindChanges();
    platform::PumpMessages();
    EventOutputMask() = 0;
    Collect();
    EXPECT_TRUE(sent_.empty()) << sent_.front();
  }
}

// A comment and the mark it sets on its competitor are one change; the same text
// accepted again is none.
TEST_F(CommentsAtAPeerTest, ACommentCountsOnceAndTheSameTextAgainNothing) {
  Start();
  AtA([&] { WriteComment(1, "Uusi huomautus"); });
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  sent_.clear();
  AtA([&] { WriteComment(1, "Uusi huomautus"); });
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  EXPECT_TRUE(sent_.empty());
  AtA([&] { WriteComment(-h21_, "Luokan huomautus"); });
  EXPECT_EQ(Event().changeCounter.Value(), 2);
}

}  // namespace
}  // namespace tikora
