// A new competition in place of one whose receive journal holds blocks its saved file
// lacks: the old file's journal stays as it stood, for that file's next open, and the
// new competition, saved under another name, begins a journal with nothing of the old.
#include <gtest/gtest.h>

#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/text_utils.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "network/tests/competitor_rows.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "services/shell_hooks.h"
#include "services/string_table.h"

namespace tikora {
namespace new_competition_journal {
namespace {

class NewCompetitionJournalTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    ResetChangeOrder();
    Event().Reset(40, 8);
    Event().Header().seq = 1;
    FillField(ClassAt(1).code.data(), 6, "H21");
    AddCompetitor(1, 12, "Virtanen Matti", false);
    ClassAt(1).seq = 1;
    RecountClass(1);
  }
  // A peer's block as it comes: journalled, then applied, or kept aside as not fitting.
  static void Receive(const std::string& record, uint32_t run, int number) {
    const std::string body = record + StampMark(ChangeStamp{0x7FFFFF00 + static_cast<uint32_t>(number), run, true});
    std::string handed;
    ASSERT_EQ(JournalReceivedBlock(body, 0x7F00000B, number, 1, [&handed, &body] { handed = body; }, run, nullptr, run),
              JournalResult::Kept);
    const int before = EventApply().unapplied;
    ApplyReceivedInOrder(handed);
    JournalBlockApplied(EventApply().unapplied == before);
  }
  std::string File(const char* name) { return (temp_.path() / name).string(); }
  static std::string Read(const std::string& path) {
    std::string data;
    return platform::ReadWholeFile(path, &data) ? data : std::string("(none)");
  }
};

TEST_F(NewCompetitionJournalTest, TheOldFilesJournalOutlivesANewCompetitionSavedUnderAnotherName) {
  constexpr uint32_t kPeer = 0xA0A0A0A0;
  const std::string a = File("a.dat");
  ASSERT_GE(SaveCompetitionFile(a), 0);
  JournalCompetitionOpened(a);
  JournalCompetitionSaved(a);
  // Since A's save: one block applied, a finish of a bib A lacks kept aside.
  Receive("UH21   0650 NAaltonen", kPeer, 1);
  Receive("LH21   0999 10.30.00,00", kPeer, 2);
  ASSERT_EQ(HeldBlockCount(), 1u);
  const std::string journalA = Read(JournalPath(a));
  ASSERT_NE(journalA.find("0999 10.30"), std::string::npos);

  // The file menu's new competition, then a change made in it, and its Save As.
  platform::ScriptMessageBox(LoadString(kStringClearOldCompetition), "Varmistus", platform::IDYES);
  ASSERT_EQ(ShellHooks().newCompetition(0, false), 1);
  EXPECT_EQ(HeldBlockCount(), 0u);
  for (const Holding& h : JournalHoldings()) EXPECT_NE(h.run, kPeer);
  FillField(ClassAt(1).code.data(), 6, "D21");
  ClassAt(1).seq = 1;
  const std::string own = "UD21   0007 NKoski Eeva";
  JournalOwnChange(own + StampMark(StampOwnChange(own, true)), WorkstationRun(), 1);
  const std::string b = File("b.dat");
  ASSERT_GE(SaveCompetitionFile(b), 0);
  JournalCompetitionSaved(b);

  EXPECT_EQ(Read(JournalPath(a)), journalA);
  const std::string journalB = Read(JournalPath(b));
  for (const char* of : {"Aaltonen", "0999 10.30"}) EXPECT_EQ(journalB.find(of), std::string::npos) << of;
  EXPECT_NE(journalB.find("Koski Eeva"), std::string::npos);

  // A opened again takes its journal back: the block it lacks, and the one kept aside.
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(a), 0);
  JournalCompetitionOpened(a);
  EXPECT_EQ(testing::CompetitorRows(false), "12: Virtanen Matti, 0; 650: Aaltonen, 0; ");
  EXPECT_EQ(HeldBlockCount(), 1u);
}

}  // namespace
}  // namespace new_competition_journal
}  // namespace tikora
