/*
 * Checks the store of read cards and the text file that keeps it beside the competition file,
 * kisa.EMT for kisa.dat. Cards are put into the shared store with GetEmitCard(), written out, and
 * read back after the store is cleared, so that what is found must come from the file. Other cases
 * feed the reader hand-written lines or make the write fail. Return values matter throughout: the
 * number of cards on success, a negative number when there is no file or it cannot be written.
 */
#include "devices/emit_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_data.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

// The store is shared by the whole process, so it is emptied on both sides of each test, while
// every test gets its own temporary folder.
class EmitFileTest : public ::testing::Test {
 protected:
  void SetUp() override { EmitCards().Reset(); }
  void TearDown() override { EmitCards().Reset(); }

  std::string Competition() const { return (temp_.path() / "kisa.dat").string(); }
  std::string EmitPath() const { return (temp_.path() / "kisa.EMT").string(); }
  std::string ReadEmit() const {
    std::string data;
    platform::ReadWholeFile(EmitPath(), &data);
    return data;
  }
  // Fills one slot directly, as the card has no call for it here. The time is stored in 16
  // unsigned bits, so up to 65535 s fit.
  static void Punch(EmitCard* card, int slot, int code, int seconds) {
    card->code[slot] = static_cast<uint8_t>(code);
    card->time[slot] = static_cast<uint16_t>(seconds);
  }

  testing::TempDir temp_;
};

TEST_F(EmitFileTest, CardsAreKeptNewestFirstAndRemovedRecordsAreReusedZeroed) {
  EmitCard* a = GetEmitCard(4711);
  Punch(a, 0, 31, 120);
  EmitCard* b = GetEmitCard(200012);
  EmitCard* c = GetEmitCard(200099);
  EXPECT_EQ(EmitCards().count, 3);
  EXPECT_EQ(EmitCards().head, c);
  EXPECT_EQ(GetEmitCard(4711), a) << "a stored card is found, not added again";
  EXPECT_EQ(FindEmitCard(200012), b);
  // 2000 begins like two stored numbers, 200012 and 200099, but only a whole number matches.
  EXPECT_EQ(FindEmitCard(2000), nullptr);
  EXPECT_EQ(EmitCards().count, 3);

  RemoveEmitCard(4711);
  RemoveEmitCard(4711);  // absent: nothing happens
  EXPECT_EQ(EmitCards().count, 2);
  EXPECT_EQ(FindEmitCard(4711), nullptr);
  EmitCard* d = GetEmitCard(5);
  // The same address comes back, so a pointer kept to a removed card would show another card's
  // data. The old punch, 31 at 120 s, must be gone from it.
  EXPECT_EQ(d, a) << "the removed record is handed out again";
  EXPECT_EQ(d->code[0], 0);
  EXPECT_EQ(d->time[0], 0);
  EXPECT_EQ(d->cardNumber, 5u);
  int seen = 0;
  // Walks the links themselves, since the count alone would not show a list broken by the removal
  // and reuse.
  for (const EmitCard* card = EmitCards().head; card; card = card->next) ++seen;
  EXPECT_EQ(seen, 3);
}

TEST_F(EmitFileTest, TheFileHoldsEveryCardAndReadsBackTheSame) {
  EmitCard* a = GetEmitCard(4711);
  Punch(a, 0, 31, 120);
  Punch(a, 1, 32, 250);
  Punch(a, 2, 250, 400);
  GetEmitCard(12);  // only its start record: "E;12; 0;0", the shortest line written
  EmitCard* c = GetEmitCard(200099);
  Punch(c, 0, 0, 0);  // a first slot of zeros is still a punch
  // The file holds times as signed 16-bit numbers: 40000 - 65536 = -25536, and reading turns it
  // back into 40000.
  Punch(c, 1, 100, 40000);  // above 32767 s: written negative, read back the same
  ASSERT_EQ(WriteEmitFile(Competition()), 3);
  EXPECT_EQ(ReadEmit(),
            "E;200099; 0;0; 100;-25536\r\n"
            "E;12; 0;0\r\n"
            "E;4711; 31;120; 32;250; 250;400\r\n");

  EmitCards().Reset();
  // Starts at a value the reader would not give, so the 0 below shows that the call has set it.
  int refused = -1;
  EXPECT_EQ(ReadEmitFile(Competition(), &refused), 3);
  EXPECT_EQ(refused, 0) << "every line the writer wrote is read";
  const EmitCard* b2 = FindEmitCard(12);
  ASSERT_NE(b2, nullptr) << "a card with only its start record";
  EXPECT_EQ(EmitCardPunchCount(*b2), 1);
  const EmitCard* a2 = FindEmitCard(4711);
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(EmitCardPunchCount(*a2), 3);
  EXPECT_EQ(a2->code[2], 250);
  EXPECT_EQ(a2->time[1], 250);
  const EmitCard* c2 = FindEmitCard(200099);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->time[1], 40000);
  EXPECT_EQ(c2->code[1], 100);
  // Saving again writes the same bytes (the order follows the store, newest first, so a
  // file read back is written in its reverse order; a second round trip restores it).
  ASSERT_EQ(WriteEmitFile(Competition()), 3);
  EmitCards().Reset();
  ReadEmitFile(Competition());
  WriteEmitFile(Competition());
  EXPECT_EQ(ReadEmit(),
            "E;200099; 0;0; 100;-25536\r\n"
            "E;12; 0;0\r\n"
            "E;4711; 31;120; 32;250; 250;400\r\n");
}

TEST_F(EmitFileTest, AnotherCompetitionStartsWithoutTheLastOnesCards) {
  GetEmitCard(4711);
  // There is no file for this competition, so the result is -1, yet the store is emptied all the
  // same.
  EXPECT_EQ(ReadEmitFile((temp_.path() / "toinen.dat").string()), -1);
  EXPECT_EQ(FindEmitCard(4711), nullptr) << "opening one without a card file";
  GetEmitCard(12);
  Event().Reset();
  EXPECT_EQ(FindEmitCard(12), nullptr) << "clearing the competition";
  // A second round, so that clearing which worked only for the first reset would be noticed.
  GetEmitCard(13);
  Event().Reset();
  EXPECT_EQ(FindEmitCard(13), nullptr) << "every time";
}

TEST_F(EmitFileTest, ReadingTakesLfLinesAndPassesOverLinesOfOtherShape) {
  ASSERT_TRUE(platform::WriteFileAtomic(EmitPath(),
                                        "X;1; 31;120\n"
                                        "E;77\n"
                                        "garbage line here\n"
                                        "E;4711; 31;120; 32;250\n"
                                        "E;500; 31;1; 32\n"
                                        "E;12; 31;5\n"
                                        "E;7; 0;0\n"
                                        "E; ;1;2\n"));
  int refused = 0, first = 0;
  // Cards 4711, 500, 12 and 7 are taken. A line that breaks off after a code still counts as read,
  // with the pairs that were complete: card 500 keeps 31 at 1 s.
  EXPECT_EQ(ReadEmitFile(Competition(), &refused, &first), 4);
  EXPECT_EQ(refused, 4) << "X;, a card without records, the garbage and a card without a number";
  // The number of the first refused line, counted from 1; here it is the "X;" line at the top.
  EXPECT_EQ(first, 1);
  ASSERT_NE(FindEmitCard(12), nullptr) << "a short line of ten characters";
  EXPECT_EQ(FindEmitCard(12)->code[0], 31);
  EXPECT_EQ(FindEmitCard(12)->time[0], 5);
  ASSERT_NE(FindEmitCard(7), nullptr) << "a card of only its start record";
  EXPECT_EQ(FindEmitCard(1), nullptr);
  EXPECT_EQ(FindEmitCard(77), nullptr);
  ASSERT_NE(FindEmitCard(4711), nullptr);
  EXPECT_EQ(FindEmitCard(4711)->time[1], 250);
  const EmitCard* half = FindEmitCard(500);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->code[0], 31);
  EXPECT_EQ(half->code[1], 0) << "a code without its time is not taken";
}

TEST_F(EmitFileTest, AnEmptyStoreLeavesNoFileAndAFailedWriteKeepsTheOldOne) {
  EXPECT_EQ(ReadEmitFile(Competition()), -1);
  GetEmitCard(4711);
  ASSERT_EQ(WriteEmitFile(Competition()), 1);
  const std::string before = ReadEmit();

  // A folder cannot be replaced by the file: the write fails and the old file stays.
  const std::string blocked = (temp_.path() / "lukittu.dat").string();
  // A folder with the very name the card file would get makes the write fail with -2, apart from
  // the 0 that an empty store gives.
  std::filesystem::create_directory(temp_.path() / "lukittu.EMT");
  EXPECT_EQ(WriteEmitFile(blocked), -2);
  EXPECT_EQ(ReadEmit(), before);

  EmitCards().Reset();
  // With no cards to write, the file left from the earlier save is removed; otherwise the next
  // read would bring card 4711 back.
  EXPECT_EQ(WriteEmitFile(Competition()), 0);
  EXPECT_FALSE(platform::FileExists(EmitPath()));
}

}  // namespace
}  // namespace tikora
