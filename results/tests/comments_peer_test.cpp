// Comments reach the other workstations through the sweep after the command: B ends with
// the comments file and the marks that A has, and what B received is not sent back. The
// file is the same byte for byte whatever order the comments came in: its sections stand
// in one order, the competition's own first, then by class code, a class before its
// competitors by bib.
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
#include "formats/fis_cover.h"
#include "network/change_distribution.h"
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
  // comments beside the starting file of both workstations, and `more` written in both
  // after them.
  void Start(const std::function<void(const std::string& file)>& more = nullptr) {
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
      if (more) more(dir_.File(name));
    }
    ASSERT_GE(SaveCompetitionFile(dir_.File("alku.dat")), 0);
    platform::SetWindowText(CommentFile().mainWindow, dir_.File("a.dat"));
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    peer_->Take();
    sent_.clear();
    commandEnds_.clear();
  }

  // The operation at A and the sweep after it; what A holds, described.
  std::string AtA(const std::function<void()>& operation) {
    EventOutputMask() = kNetworkOutputBit;
    operation();
    FindChanges();
    platform::PumpMessages();
    EventOutputMask() = 0;
    Collect();
    commandEnds_.push_back(sent_.size());
    return Described("a.txt");
  }

  // B: the starting file with what A sent applied, what the last command sent first when
  // asked; what B holds, described.
  std::string AtB(bool lastFirst = false) {
    EXPECT_GE(ClearCompetition(), 0);
    EXPECT_GE(OpenCompetitionFile(dir_.File("alku.dat")), 0);
    platform::SetWindowText(CommentFile().mainWindow, dir_.File("b.dat"));
    std::vector<std::string> received;
    if (lastFirst) {
      for (size_t k = commandEnds_.size(); k-- > 0;)
        received.insert(received.end(), sent_.begin() + static_cast<std::ptrdiff_t>(k ? commandEnds_[k - 1] : 0),
                        sent_.begin() + static_cast<std::ptrdiff_t>(commandEnds_[k]));
    } else {
      received = sent_;
    }
    sent_.clear();
    commandEnds_.clear();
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

  // The comments file as its bytes.
  std::string Bytes(const char* name) {
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(dir_.File(name), &text)) << name;
    return text;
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
  std::vector<size_t> commandEnds_;  // where in sent_ each command's records end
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
    EXPECT_EQ(Bytes("b.txt"), Bytes("a.txt")) << "the same file byte for byte";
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

TEST_F(CommentsAtAPeerTest, TheSameCommentsInAnotherOrderMakeTheSameFile) {
  Start();
  // Each comment its own command, so each goes in a block of its own.
  AtA([&] { WriteComment(1, "Toisen huomautus"); });
  AtA([&] { WriteComment(-h21_, "Latu muuttui"); });
  AtA([&] { WriteComment(-d21_, "Naisten latu"); });
  const std::string a = AtA([&] { WriteComment(0, "Uusi rivi\r\nja toinen"); });
  ASSERT_GE(sent_.size(), 4u);
  EXPECT_EQ(AtB(true), a);
  EXPECT_EQ(Bytes("b.txt"), Bytes("a.txt"));
  EXPECT_EQ(platform::ProfileSections(dir_.File("a.txt")), (std::vector<std::string>{"D21", "H21", "H21-12", "H21-13"}));
}

// A file of an older version, its sections in any order and a note above the first:
// the first comment written puts it in order at both workstations, and every section of
// it reads as before.
TEST_F(CommentsAtAPeerTest, AnOlderFileIsPutInOrderAndReadsAsBefore) {
  struct Section {
    const char* name;
    const char* value;
  };
  // In the file's order, after H21-12; the order they end in below.
  const std::vector<Section> written = {
      {"H21-100", "sata"},  {"KOLME", "kilpailu"}, {"h21", "luokka"},    {"D21-5", "viisi"},   {"RACEINFO", "Vuokatti"},
      {"H2-1", "yksi"},     {"H21-9", "yhdeks\xe4n"}, {"HHARVIOT", "120, 140"}, {"H21-012", "nolla"},
  };
  const std::vector<std::string> ordered = {"HHARVIOT", "RACEINFO", "D21-5",   "H2-1",   "h21",  "H21-9",
                                            "H21-012",  "H21-12",   "H21-13", "H21-100", "KOLME"};
  Start([&](const std::string& file) {
    std::string text;
    platform::ReadWholeFile(file, &text);
    text = "; Huomautukset\r\n" + text;
    for (const Section& s : written) text += "[" + std::string(s.name) + "]\r\n1=" + s.value + "\r\n";
    platform::WriteFileAtomic(file, text);
  });
  const std::string a = AtA([&] { WriteComment(1, "Uusi"); });
  EXPECT_EQ(platform::ProfileSections(dir_.File("a.txt")), ordered);
  EXPECT_EQ(Bytes("a.txt").rfind("; Huomautukset\r\n[HHARVIOT]\r\n", 0), 0u) << Bytes("a.txt");
  for (const Section& s : written) EXPECT_EQ(platform::ProfileGetString(s.name, "1", "-", dir_.File("a.txt")), s.value);
  EXPECT_EQ(ShowCommentSection("H21-12"), "Vanha rivi\r\ntoinen");
  EXPECT_EQ(AtB(), a);
  EXPECT_EQ(Bytes("b.txt"), Bytes("a.txt"));
}

// What A keeps of a line is what B gets of it, written in A's comments file the way B
// writes it.
TEST_F(CommentsAtAPeerTest, WhatASenderKeepsIsWhatItsPeerHolds) {
  struct Case {
    const char* name;
    std::function<void()> operation;
  };
  const std::vector<Case> cases = {
      // The record under the longer name carries two characters less of the line.
      {"a long line moved to a longer bib",
       [&] {
         WriteComment(0, std::string(253, 'x'));
         MoveOnSheet(0, h21_, 1234);
       }},
      {"a tab in the race information of the cover page",
       [&] {
         platform::ScriptDialog("FIS_KANSI", [](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, kCoverPlace), "Vuokatti\tSotkamo");
           platform::UserSetText(platform::GetDlgItem(d, kCoverFisList), "7");
           platform::UserClick(platform::GetDlgItem(d, kCoverSave));
           platform::UserClick(platform::GetDlgItem(d, kCoverExit));
         });
         ShowFisCover(0);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start();
    const std::string a = AtA(k.operation);
    EXPECT_EQ(AtB(), a);
    EXPECT_EQ(Bytes("b.txt"), Bytes("a.txt"));
  }
}

}  // namespace
}  // namespace tikora
