// A workstation killed after the last save of its competition file opens that older file,
// or its interim save (the rescue), again with its receive journal: every change
// journalled that the file lacks is applied again, and the tables end as they stood
// before the kill, what a change moved besides its own fields included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/records.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "network/tests/competitor_rows.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "registration/class_delete.h"

namespace tikora {
namespace journal_reopen {
namespace {

class JournalReopenTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    ResetChangeOrder();
    Lay("Virtanen Matti");
  }
  // The competition of class H21 whose bib 12 is `who`.
  static void Lay(const char* who) {
    Event().Reset(40, 8);
    Event().Header().seq = 1;
    FillField(ClassAt(1).code.data(), 6, "H21");
    AddCompetitor(1, 12, who, false);
    ClassAt(1).seq = 1;
    RecountClass(1);
  }
  // A peer's change as its block comes: journalled, then applied.
  static void Receive(const std::string& record, const ChangeStamp& stamp, int number) {
    const std::string body = record + StampMark(stamp);
    std::string handed;
    ASSERT_EQ(JournalReceivedBlock(body, 0x7F00000B, number, 1, [&handed, &body] { handed = body; }, stamp.run,
                                   nullptr, stamp.run),
              JournalResult::Kept);
    ApplyReceivedInOrder(handed);
    JournalBlockApplied();
  }

  // Bib 650, held by a peer's new entrant, given here to a new entrant all the same:
  // as a change made here goes out, stamped, then journalled with its stamp.
  static void GiveBibAllTheSame() {
    ASSERT_GE(AddCompetitor(1, 650, "Bbb", false), 0);
    EXPECT_GE(FindChanges(), 1);
    const std::string bbb = "UH21   0650 NBbb";
    JournalOwnChange(bbb + StampMark(StampOwnChange(bbb, true)), WorkstationRun(), 1);
  }

  // The competition saved as kisa.dat with its journal begun: its path.
  std::string SavedWithItsJournal() {
    const std::string path = (temp_.path() / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    JournalCompetitionOpened(path);
    JournalCompetitionSaved(path);
    return path;
  }
  // Killed: `path` opened again with the journal, as the next start does.
  static void KilledAndOpened(const std::string& path) {
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(path), 0);
    JournalCompetitionOpened(path);
  }

  // Bib: name, finish; sorted.
  static std::string State() { return testing::CompetitorRows(false); }

  void KilledAfterDeletingAClashedBibsWearer(bool savedAfterTheClash);

  // Aaa's finish, made at his workstation (`aaa`'s run) on the competitor it created:
  // applied, not kept aside, the tables then `expected`.
  static void FinishOfAaaLands(const ChangeStamp& aaa, const std::string& expected) {
    ChangeStamp finish{0x7FFFFF20, aaa.run, false};
    finish.ofKnown = true;
    finish.of = aaa.Order();
    std::string body = "LH21   0650 10.30.00,00" + StampMark(finish);
    const int unapplied = EventApply().unapplied;
    ApplyReceivedInOrder(body);
    EXPECT_EQ(EventApply().unapplied, unapplied);
    EXPECT_EQ(State(), expected);
  }
};

// The operator gives bib 650, which a peer's new entrant holds, to a new entrant all the
// same: the peer's goes to his clash bib -650, as at the peers. Killed before the next
// save, the workstation opens its file (without either) and its journal: both entrants
// are back where they stood, and a change of the peer's entrant made at his workstation
// finds him at -650 instead of waiting for him for good.
TEST_F(JournalReopenTest, AnEntrantMovedToHisClashBibByAChangeMadeHereIsThereAfterTheReopen) {
  const std::string path = SavedWithItsJournal();

  constexpr uint32_t kPeer = 0xA0A0A0A0;
  const ChangeStamp aaa{0x7FFFFF00, kPeer, true};
  Receive("UH21   0650 NAaa", aaa, 1);
  TakeAllAsKnown();
  GiveBibAllTheSame();
  const std::string before = State();
  ASSERT_EQ(before, "-650: Aaa, 0; 12: Virtanen Matti, 0; 650: Bbb, 0; ");

  // Killed: the file saved before either comes back with the journal.
  ResetJournal();
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(path), 0);
  ASSERT_EQ(State(), "12: Virtanen Matti, 0; ");
  JournalCompetitionOpened(path);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(HeldBlockCount(), 0u);

  FinishOfAaaLands(aaa, "-650: Aaa, 3780000; 12: Virtanen Matti, 0; 650: Bbb, 0; ");
}

// Two peers gave bib 650 at once; here Bbb, made later, wears it and Aaa stands under
// -650. The operator here deletes Bbb: Aaa, asking 650 still, wears it again, as at the
// peers that take the deletion (settling the bib is not journalled itself). Killed before
// the next save, the workstation opens its file and journal: it ends as the peers do,
// Aaa under 650, and the peers' blocks given again by their catch-up change nothing; a
// change of Aaa made at his workstation finds him there.
TEST_F(JournalReopenTest, AWorkstationKilledAfterDeletingAClashedBibsWearerComesBackAsThePeers) {
  KilledAfterDeletingAClashedBibsWearer(false);
}

// The same, saved after the clash, before the deletion: the file holds the two as they
// stood, with what stood of them beside it, and the journal the deletion alone.
TEST_F(JournalReopenTest, AWorkstationSavedAfterTheClashKilledAfterDeletingItsWearerComesBackAsThePeers) {
  KilledAfterDeletingAClashedBibsWearer(true);
}

void JournalReopenTest::KilledAfterDeletingAClashedBibsWearer(bool savedAfterTheClash) {
  const std::string path = SavedWithItsJournal();

  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  const ChangeStamp aaa{0x7FFFFF00, kA, true}, bbb{0x7FFFFF01, kB, true};
  Receive("UH21   0650 NAaa", aaa, 1);
  Receive("UH21   0650 NBbb", bbb, 1);
  ASSERT_EQ(State(), "-650: Aaa, 0; 12: Virtanen Matti, 0; 650: Bbb, 0; ");
  if (savedAfterTheClash) {
    ASSERT_GE(SaveCompetitionFile(path), 0);
    JournalCompetitionSaved(path);
  }
  TakeAllAsKnown();
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 650), true), 0);
  EXPECT_GE(FindChanges(), 1);
  const std::string deletion = "DH21   0650";
  const ChangeStamp own = StampOwnChange(deletion, false);
  ASSERT_EQ(own.of, bbb.Order());
  JournalOwnChange(deletion + StampMark(own), WorkstationRun(), 1);
  const std::string peers = "12: Virtanen Matti, 0; 650: Aaa, 0; ";
  ASSERT_EQ(State(), peers);

  KilledAndOpened(path);
  EXPECT_EQ(State(), peers);
  EXPECT_EQ(HeldBlockCount(), 0u);

  // The peers' catch-up gives their entrants again: nothing changes.
  for (const auto& [record, stamp] : {std::pair{"UH21   0650 NAaa", aaa}, std::pair{"UH21   0650 NBbb", bbb}}) {
    std::string body = record + StampMark(stamp);
    ApplyReceivedInOrder(body);
  }
  EXPECT_EQ(State(), peers);

  FinishOfAaaLands(aaa, "12: Virtanen Matti, 0; 650: Aaa, 3780000; ");
}

// A peer's finish of his new entrant came before the entrant's creation (by another
// way): it waited, and the creation, once applied, let it in. Killed before the next
// save, the workstation opens its file and journal, which hold the two in the order they
// came: the finish waits again and is applied once the creation is, not kept aside for good.
TEST_F(JournalReopenTest, AChangeThatWaitedForItsEntrantsCreationIsAppliedAfterTheReopen) {
  const std::string path = SavedWithItsJournal();

  constexpr uint32_t kPeer = 0xA0A0A0A0;
  const ChangeStamp aaa{0x7FFFFF00, kPeer, true};
  ChangeStamp finish{0x7FFFFF20, 0xB0B0B0B0, false};
  finish.ofKnown = true;
  finish.of = aaa.Order();
  Receive("LH21   0650 10.30.00,00", finish, 1);
  Receive("UH21   0650 NAaa", aaa, 2);
  std::string again = "LH21   0650 10.30.00,00" + StampMark(finish);
  ApplyReceivedInOrder(again);  // tried again, as a block that fits has it tried
  const std::string before = State();
  ASSERT_EQ(before, "12: Virtanen Matti, 0; 650: Aaa, 3780000; ");

  KilledAndOpened(path);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(HeldBlockCount(), 0u);
}

// The rescue: the interim save taken, then a peer's block applied that had come before
// it, and a change made here that sends the peer's entrant to his clash bib; killed
// before any save. The interim save opened as the rescue gets back all of it from the
// competition's journal, and its journal goes on there: the competition's own file,
// older than both, opened after the next kill, ends the same.
TEST_F(JournalReopenTest, TheRescueAppliesAgainWhatTheJournalHoldsAfterTheInterimSave) {
  const std::string path = SavedWithItsJournal();
  const std::string interim = WorkFilePath("valitalletus.tmp");

  constexpr uint32_t kPeer = 0xA0A0A0A0;
  Receive("UH21   0650 NAaa", {0x7FFFFF00, kPeer, true}, 1);
  // Handed on, not applied yet when the interim save is taken.
  const std::string ccc = std::string("UH21   0700 NCcc") + StampMark({0x7FFFFF01, kPeer, true});
  std::string handed;
  JournalReceivedBlock(ccc, 0x7F00000B, 2, 1, [&handed, &ccc] { handed = ccc; }, kPeer, nullptr, kPeer);
  ASSERT_GE(SaveCompetitionFile(interim), 0);
  ApplyReceivedInOrder(handed);
  JournalBlockApplied();
  TakeAllAsKnown();
  GiveBibAllTheSame();
  const std::string before = State();
  ASSERT_EQ(before, "-650: Aaa, 0; 12: Virtanen Matti, 0; 650: Bbb, 0; 700: Ccc, 0; ");

  for (const std::string& opened : {interim, path}) {
    SCOPED_TRACE(opened);
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(opened), 0);
    JournalCompetitionOpened(opened);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(HeldBlockCount(), 0u);
  }
}


// The journal beside a competition file is read only with the file it follows. Another
// competition's file copied over this one finds the journal's changes not of it: they
// are not applied, the open's box and the log tell it, the journal is kept aside whole
// and the competition opens without one. The journal's own file, the file saved again
// with a kill before the journal began again, and an older program's journal without
// the tie are read as before. Whichever was read, the journal beside the file is of that
// file from then on: it comes back with the file after another kill, and a third
// competition's file laid over it afterwards, with a change received since, is refused
// in its turn.
TEST_F(JournalReopenTest, AJournalIsReadOnlyBesideTheCompetitionFileItFollows) {
  const auto competition = [this](const char* name, const char* who) {
    Lay(who);
    const std::string file = (temp_.path() / name).string();
    EXPECT_GE(SaveCompetitionFile(file), 0);
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(file, &bytes));
    return bytes;
  };
  const std::string other = competition("toinen.dat", "Koski Kalle");
  const std::string third = competition("kolmas.dat", "Niemi Anna");
  Lay("Virtanen Matti");
  const std::string path = SavedWithItsJournal();
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(path, &saved));

  // A peer's finish of bib 12, journalled since the save.
  ChangeStamp finish{0x7FFFFF10, 0xA0A0A0A0, false};
  finish.ofKnown = true;  // made on the competitor read from the file
  Receive("LH21   0012 10.30.00,00", finish, 1);
  const std::string finished = "12: Virtanen Matti, 3780000; ";
  ASSERT_EQ(State(), finished);
  std::string journal;
  ASSERT_TRUE(platform::ReadWholeFile(JournalPath(path), &journal));
  // The file saved again, killed before the journal began again: the journal as the save
  // left it, and the file it wrote.
  ASSERT_GE(SaveCompetitionFile(path), 0);
  std::string killedInTheSave, later;
  ASSERT_TRUE(platform::ReadWholeFile(JournalPath(path), &killedInTheSave));
  ASSERT_TRUE(platform::ReadWholeFile(path, &later));
  // An older program's journal: the same entries without the tie.
  std::string older;
  {
    BlockStream stream;
    stream.Append(journal.data(), journal.size());
    BlockHeader header;
    std::string body;
    for (size_t at = 0; stream.Take(&header, &body) == BlockStream::Next::Block;) {
      const size_t end = journal.size() - stream.Pending();
      if (!(header.ackWanted && body.size() > 9 && body[8] == 'T')) older += journal.substr(at, end - at);
      at = end;
    }
    ASSERT_LT(older.size(), journal.size()) << "the journal is tied to its file";
  }

  struct Case {
    const char* what;
    const std::string& journal;  // laid beside the competition file
    const std::string& file;     // laid as the competition file
    std::string opened;          // the tables after the open
  };
  const Case cases[] = {
      {"its own file", journal, saved, finished},
      {"the file saved again, killed before the journal began again", killedInTheSave, later, finished},
      {"an older program's journal, without the tie", older, saved, finished},
      {"another competition's file copied over its own", journal, other, "12: Koski Kalle, 0; "},
  };
  const std::string aside = JournalPath(path) + ".vioittunut";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.file, &error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomic(JournalPath(path), c.journal, &error)) << error;
    std::remove(StandingStampsPath(path).c_str());  // the journal alone tells what stands
    std::remove(aside.c_str());
    // Killed, and opened again with its journal: what the open told, and the log.
    const auto opened = [&path](std::vector<OperatorMessage>* told, std::string* log) {
      ResetJournal();
      ClearCompetition();
      std::remove(WorkFilePath("Tikora.log").c_str());
      ASSERT_GE(OpenCompetitionFile(path, [told](const OperatorMessage& m) { told->push_back(m); }), 0);
      JournalCompetitionOpened(path);
      platform::ReadWholeFile(WorkFilePath("Tikora.log"), log);
    };
    const auto refused = [&path](const std::vector<OperatorMessage>& told, const std::string& log) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].text.find(JournalPath(path) + ": "), std::string::npos) << told[0].text;
      EXPECT_NE(told[0].text.find("hyl\xc3\xa4tty"), std::string::npos) << told[0].text;
      EXPECT_NE(log.find("Vastaanottop\xe4iv\xe4kirja on toisen kilpailutiedoston"), std::string::npos) << log;
    };
    std::vector<OperatorMessage> told;
    std::string log;
    opened(&told, &log);
    EXPECT_EQ(State(), c.opened);
    const bool foreign = c.opened != finished;
    if (foreign) {
      refused(told, log);
      std::string keptAside;
      EXPECT_TRUE(platform::ReadWholeFile(aside, &keptAside) && keptAside == c.journal) << "kept aside whole";
    } else {
      EXPECT_TRUE(told.empty()) << told.front().text;
      EXPECT_FALSE(platform::FileExists(aside));
    }

    // Killed again: the same, and nothing told, the journal beside being of this file.
    told.clear();
    opened(&told, &log);
    EXPECT_EQ(State(), c.opened);
    EXPECT_TRUE(told.empty()) << told.front().text;

    // A peer's change received since, then a third competition's file laid over it: the
    // change is not of that file.
    ChangeStamp since{0x7FFFFF20, 0xA0A0A0A0, false};
    since.ofKnown = true;
    Receive("LH21   0012 10.40.00,00", since, 2);
    ASSERT_NE(State(), c.opened);
    ASSERT_TRUE(platform::WriteFileAtomic(path, third, &error)) << error;
    std::remove(aside.c_str());
    told.clear();
    opened(&told, &log);
    EXPECT_EQ(State(), "12: Niemi Anna, 0; ");
    refused(told, log);
  }
}


// A network copy: the server's tables held a peer's entrant and his name that never came
// here as blocks. Told as held, the peer's outbox would leave out the latest of them and
// this workstation, a hub, could pass neither on to its All peers. Held as the journal
// keeps them, they come again by the catch-up, are applied once more over the copy
// without a second entrant, and are kept for the peers that lack them.
TEST_F(JournalReopenTest, WhatACopyHeldComesAgainAndIsKeptForThePeers) {
  const std::string path = (temp_.path() / "kisa.dat").string();
  ASSERT_GE(SaveCompetitionFile(path), 0);
  JournalCompetitionOpened(path);
  JournalCompetitionSaved(path);

  constexpr uint32_t kPeer = 0xA0A0A0A0;
  // Known by its origin, as a block with its origin mark comes.
  const auto receive = [](const std::string& record, const ChangeStamp& stamp, int number) {
    const std::string body = record + StampMark(stamp);
    std::string handed;
    ASSERT_EQ(JournalReceivedBlock(body, kPeer, number, 1, [&handed, &body] { handed = body; }, kPeer, nullptr, kPeer),
              JournalResult::Kept);
    ApplyReceivedInOrder(handed);
    JournalBlockApplied();
  };
  receive("UH21   0650 NAaa", {0x7FFFFF00, kPeer, true}, 1);
  // The copy: the server had applied numbers 2 and 3 of the same peer.
  const ChangeStamp created{0x7FFFFF01, kPeer, true};
  ChangeStamp renamed{0x7FFFFF02, kPeer, false};
  renamed.ofKnown = true;
  renamed.of = created.Order();
  const std::vector<std::pair<std::string, ChangeStamp>> served{{"UH21   0700 NCcc", created},
                                                                {"UH21   0700 NDdd", renamed}};
  for (const auto& [record, stamp] : served) {
    std::string body = record + StampMark(stamp);
    ApplyReceivedInOrder(body);
  }
  const std::string copied = State();
  ASSERT_EQ(copied, "12: Virtanen Matti, 0; 650: Aaa, 0; 700: Ddd, 0; ");
  const std::string lines = ChangeOrderLines();
  const std::vector<Holding> holdings{{kPeer, 3}};
  JournalCompetitionCopied(&lines, &holdings, true);

  const std::vector<Holding> told = JournalHoldings();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].highest, 1u) << "what only the copy's tables hold is not told as held";
  for (size_t k = 0; k < served.size(); ++k) receive(served[k].first, served[k].second, static_cast<int>(k) + 2);
  EXPECT_EQ(State(), copied);
  std::vector<int> lacking;
  for (const ReplayedBlock& b : JournalChangesLacking({{kPeer, 1}})) lacking.push_back(b.sequence);
  EXPECT_EQ(lacking, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace journal_reopen
}  // namespace tikora
