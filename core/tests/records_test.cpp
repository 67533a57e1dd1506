/*
 * Checks the binary form of competitor and class records, then the shared event data that holds
 * them. The codec tests fill a record with telling values, encode it, compare the bytes with an
 * image built by hand, and decode them again. Runtime members such as list handles are written as
 * 0 and come back at their defaults, so the tests put them back before comparing whole records.
 * The event data tests share one global object, which their fixture resets to 20 competitors and 5
 * classes before each test.
 */
#include "core/record_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

// The expected bytes are built by hand from the offsets of the file format, not
// from the codec's own table.
template <size_t N>
struct Image {
  // Starts as zeros, so a slot that no Put fills is expected to be 0 in the file.
  std::array<uint8_t, N> bytes{};
  // Writes the low byte first, whatever the byte order of the machine: 1234 is 0x04D2 and becomes
  // D2 04.
  void Put(size_t offset, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  void PutFloat(size_t offset, float f) {
    // The bits of the float are taken as they are, without converting its value to a whole number.
    uint32_t v;
    memcpy(&v, &f, 4);
    Put(offset, v, 4);
  }
  template <size_t W>
  void PutBytes(size_t offset, const std::array<char, W>& a) { memcpy(&bytes[offset], a.data(), W); }
};

// Pads with blanks up to W and cuts a longer text there. No terminating zero is added, since the
// fields are of fixed width.
template <size_t W>
std::array<char, W> Text(const char* s) {
  std::array<char, W> a;
  a.fill(' ');
  memcpy(a.data(), s, std::min(W, strlen(s)));
  return a;
}

// Neighbouring members hold different values, so two fields swapped in the codec change the bytes.
// The negative values check that the sign survives the 16- and 32-bit fields.
Competitor DistinctCompetitor() {
  Competitor c;
  c.penalty = -1500;
  c.startTime = 3600000;
  c.finishTime = 3700001;
  c.totalTime = 100001;
  c.points = 12.5f;
  c.racePoints = 98.25f;
  c.pointList = 7;  // runtime only
  c.classIndex = 3;
  c.bib = 1234;
  c.rank = 17;
  c.rounds = 4;
  c.yearOfBirth = 1987;
  c.teamWord = 0x000B;
  c.gender = 'N';
  c.name = Text<32>("Virtanen Matti");
  c.licence = Text<8>("  123456");
  c.club = Text<36>("Hiihtoseura \xC4\xE4nekoski");
  c.tag = {6, 0x20, 0x00, 0x12, 0, 0, 0, 0};
  c.tag2 = {3, 0xAB, 0xC0, 0, 0, 0, 0, 0};
  c.fisCode = Text<10>("3421015");
  c.leg = 2;
  c.nation = Text<6>("FIN");
  c.flags = 0x00C32301;
  c.reserved154 = 0xBEEF;
  c.timePoints = 101;
  c.firControl = 2;
  c.secControl = 3;
  c.firEstimate1 = 104;
  c.secEstimate1 = 105;
  c.firEstimate2 = 106;
  c.secEstimate2 = 107;
  c.firEstPoints = 108;
  c.secEstPoints = 109;
  c.firShooting = -110;
  c.secShooting = 111;
  return c;
}

ClassRecord DistinctClass() {
  ClassRecord k;
  k.word0 = 0x01020304;
  // The runtime members are given values other than 0, so an encoder that let one through to the
  // file would fail the comparison.
  k.followWindow = 0x11;  // runtime handles
  k.followBrush = 0x12;
  k.followFont = 0x13;
  k.auxMembers = 0x14;
  k.pointList = 9;
  k.followColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  k.name = Text<35>("Miehet 21 vapaa");
  k.technique = 'V';
  k.distance = 15.5f;
  k.code = Text<6>("M21");
  k.seq = 4;
  k.startPlace = 'A';
  k.legs = 3;
  k.flags = {0xA5, 0x5C, 0x8B};
  k.track = Text<12>("Rata 1");
  k.precision = '?';
  k.reserved97 = {0xD1, 0xD2, 0xD3};
  // 65000 needs all 16 bits of its field.
  k.athletes = 65000;
  k.firstNumber = 101;
  k.interval = 30;
  k.parallel = 2;
  k.firstStart = 3600000;
  k.latestStart = 3900000;
  k.fee = 2500;
  k.lateFee = 500;
  k.orderValue = -7;
  k.basePoints = 200;
  k.reserved128 = {0xE1, 0xE2, 0xE3, 0xE4};
  k.correctEstimates = {310, 320, -330, 340};
  k.reserved140 = {0xF1, 0xF2, 0xF3, 0xF4};
  k.copiedValue = 4242;
  k.reserved146 = {0xA1, 0xA2};
  return k;
}

TEST(RecordCodecTest, CompetitorBytesFollowTheFileLayout) {
  const Competitor c = DistinctCompetitor();
  Image<kCompetitorSize> want;
  want.Put(0, static_cast<uint32_t>(-1500), 4);
  want.Put(4, 3600000, 4);
  want.Put(8, 3700001, 4);
  want.Put(12, 100001, 4);
  want.PutFloat(16, 12.5f);
  want.PutFloat(20, 98.25f);
  // 24..27: the point-list slot stays 0
  want.Put(28, 3, 2);
  want.Put(30, 1234, 2);
  want.Put(32, 17, 2);
  want.Put(34, 4, 2);
  want.Put(36, 1987, 2);
  want.Put(38, 0x000B, 2);
  want.Put(40, 'N', 1);
  want.PutBytes(41, c.name);
  want.PutBytes(73, c.licence);
  want.PutBytes(81, c.club);
  memcpy(&want.bytes[117], c.tag.data(), 8);
  memcpy(&want.bytes[125], c.tag2.data(), 8);
  want.PutBytes(133, c.fisCode);
  want.Put(143, 2, 1);
  want.PutBytes(144, c.nation);
  want.Put(150, 0x00C32301, 4);
  want.Put(154, 0xBEEF, 2);
  // Eleven 16-bit values in a row, which fill bytes 156 to 177.
  const int16_t tail[] = {101, 2, 3, 104, 105, 106, 107, 108, 109, -110, 111};
  for (int i = 0; i < 11; ++i) want.Put(156 + 2 * i, static_cast<uint16_t>(tail[i]), 2);

  std::array<uint8_t, kCompetitorSize> got;
  // A byte the encoder leaves unwritten keeps 0xCC and shows up in the comparison, also in a slot
  // that should be 0.
  got.fill(0xCC);
  EncodeCompetitor(c, got.data());
  EXPECT_EQ(got, want.bytes);

  Competitor back = DecodeCompetitor(got.data());
  // The handle is not read from the file: a decoded competitor has no point list until one is made
  // for it.
  EXPECT_EQ(back.pointList, kNoNode);
  back.pointList = c.pointList;
  EXPECT_EQ(back, c);
}

TEST(RecordCodecTest, ClassBytesFollowTheFileLayout) {
  const ClassRecord k = DistinctClass();
  Image<kClassRecordSize> want;
  want.Put(0, 0x01020304, 4);
  // 4..7, 24..31, 120..123 and 148..151 are runtime slots: 0
  for (int i = 0; i < 4; ++i) want.Put(8 + 4 * i, k.followColours[static_cast<size_t>(i)], 4);
  want.PutBytes(32, k.name);
  want.Put(67, 'V', 1);
  want.PutFloat(68, 15.5f);
  want.PutBytes(72, k.code);
  want.Put(78, 4, 1);
  want.Put(79, 'A', 1);
  want.Put(80, 3, 1);
  want.Put(81, 0xA5, 1);
  want.Put(82, 0x5C, 1);
  want.Put(83, 0x8B, 1);
  want.PutBytes(84, k.track);
  want.Put(96, '?', 1);
  // Three reserved bytes written as one number: with the low byte first, 0xD3D2D1 gives D1 D2 D3.
  want.Put(97, 0xD3D2D1, 3);
  want.Put(100, 65000, 2);
  want.Put(102, 101, 2);
  want.Put(104, 30, 2);
  want.Put(106, 2, 2);
  want.Put(108, 3600000, 4);
  want.Put(112, 3900000, 4);
  want.Put(116, 2500, 2);
  want.Put(118, 500, 2);
  want.Put(124, static_cast<uint16_t>(-7), 2);
  want.Put(126, 200, 2);
  want.Put(128, 0xE4E3E2E1, 4);
  want.Put(132, 310, 2);
  want.Put(134, 320, 2);
  want.Put(136, static_cast<uint16_t>(-330), 2);
  want.Put(138, 340, 2);
  want.Put(140, 0xF4F3F2F1, 4);
  want.Put(144, 4242, 2);
  want.Put(146, 0xA2A1, 2);

  std::array<uint8_t, kClassRecordSize> got;
  got.fill(0xCC);
  EncodeClassRecord(k, got.data());
  EXPECT_EQ(got, want.bytes);

  ClassRecord back = DecodeClassRecord(got.data());
  // A default record tells what the runtime members should hold after decoding.
  const ClassRecord fresh;
  EXPECT_EQ(back.followWindow, fresh.followWindow);
  EXPECT_EQ(back.pointList, kNoNode);
  EXPECT_EQ(back.auxMembers, fresh.auxMembers);
  back.followWindow = k.followWindow;
  back.followBrush = k.followBrush;
  back.followFont = k.followFont;
  back.auxMembers = k.auxMembers;
  back.pointList = k.pointList;
  EXPECT_EQ(back, k);
}

TEST(RecordCodecTest, LayoutsCoverEveryByteOnce) {
  for (const RecordLayout* layout : {&CompetitorLayout(), &ClassRecordLayout()}) {
    // Counts how many fields claim each byte. A gap leaves 0 and an overlap gives 2, while a field
    // that runs past the record makes at() throw. The runtime slots need a field of their own too.
    std::vector<int> uses(layout->size, 0);
    for (const CodecField& f : layout->fields)
      for (int i = 0; i < f.width; ++i) ++uses.at(f.fileOffset + static_cast<size_t>(i));
    for (size_t i = 0; i < uses.size(); ++i) EXPECT_EQ(uses[i], 1) << layout->name << " byte " << i;
  }
}

// A record of the current version is decoded in place without being blanked first:
// every member but the runtime handle must come from the bytes, whatever it held.
TEST(RecordCodecTest, DecodingTheCurrentVersionWritesEveryMember) {
  Competitor record;
  // A member the decoder skips would keep 0xA5. The comparison also requires that a default
  // competitor equals one decoded from zero bytes, so a new member whose default is not 0 would
  // fail here.
  std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
  const std::array<uint8_t, kCompetitorSize> zeros{};
  DecodeCompetitorOfVersion(kVersionCurrent, zeros.data(), record);
  EXPECT_EQ(record, Competitor());
}

// Any bytes read from a file come back unchanged, reserved ones included; only the
// runtime slots are written as 0.
TEST(RecordCodecTest, ReadBytesSurviveARoundTrip) {
  std::array<uint8_t, kCompetitorSize> file;
  // Neighbouring bytes differ, so a field that is shifted or has its bytes swapped is noticed. The
  // runtime slots get values other than 0, which must not come back.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 1);
  std::array<uint8_t, kCompetitorSize> again;
  EncodeCompetitor(DecodeCompetitor(file.data()), again.data());
  for (size_t i = 0; i < file.size(); ++i)
    EXPECT_EQ(again[i], i >= 24 && i < 28 ? 0 : file[i]) << "competitor byte " << i;

  std::array<uint8_t, kClassRecordSize> cfile;
  for (size_t i = 0; i < cfile.size(); ++i) cfile[i] = static_cast<uint8_t>(i * 5 + 3);
  std::array<uint8_t, kClassRecordSize> cagain;
  EncodeClassRecord(DecodeClassRecord(cfile.data()), cagain.data());
  for (size_t i = 0; i < cfile.size(); ++i) {
    // The four runtime ranges of a class record; the last one runs to the end of the record.
    const bool slot = (i >= 4 && i < 8) || (i >= 24 && i < 32) || (i >= 120 && i < 124) || i >= 148;
    EXPECT_EQ(cagain[i], slot ? 0 : cfile[i]) << "class byte " << i;
  }
}

TEST(RecordsTest, TeamWordAndTrack) {
  Competitor c;
  // One word carries both numbers: 0x000B is 11, or 1 * 8 + 3, read as team 1 and draw group 3.
  c.teamWord = 0x000B;
  EXPECT_EQ(TeamNumber(c), 1);
  EXPECT_EQ(DrawGroup(c), 3);
  // The track is read from above the low 16 bits, where 0x000A is 10, and the checked flag in the
  // same word must not alter it.
  c.flags = 0x000A0000 | kFlagChecked;
  EXPECT_EQ(StartTrack(c), 10);
}

class EventDataTest : public ::testing::Test {
 protected:
  void SetUp() override { Event().Reset(20, 5); }
};

TEST_F(EventDataTest, ResetGivesAnEmptyCompetitionWithDefaultNames) {
  EventData& e = Event();
  // Leaves something behind in the header, a competitor, the marks and the counter, so that the
  // checks after the second Reset show each of them cleared.
  e.Header().seq = 3;
  CompetitorAt(2).bib = 9;
  ChangeMarksForTests::Competitor(2);
  e.changeCounter.AddFound(1);
  e.Reset(20000, MaxClassesFromSetting(300));
  EXPECT_EQ(e.MaxCompetitors(), 20000);
  // The setting 300 is held at 254, while 100 below gives 101, one more than the setting.
  EXPECT_EQ(e.MaxClasses(), 254);
  EXPECT_EQ(e.ClassCount(), 0);
  EXPECT_EQ(e.CompetitorCount(), 0);
  // The name is padded with blanks: 8 letters and 27 blanks fill its 35 characters.
  EXPECT_EQ(std::string(e.Header().name.data(), 35), std::string("Kilpailu") + std::string(27, ' '));
  EXPECT_EQ(std::string(e.Header().code.data(), 6), "Tikora");
  EXPECT_EQ(CompetitorAt(2).bib, 0);
  EXPECT_FALSE(e.changedBitmap.Test(2));
  EXPECT_EQ(e.changeCounter.Value(), 0);
  EXPECT_EQ(MaxClassesFromSetting(100), 101);
}

TEST_F(EventDataTest, ChangesSetMostSignificantBitFirstAndCount) {
  EventData& e = Event();
  ChangeMarksForTests::Competitor(0);
  ChangeMarksForTests::Competitor(9);
  ChangeMarksForTests::Class(4);
  // Index n sets bit 0x80 >> (n % 8) of byte n / 8. Competitor 0 gives 0x80 in byte 0, competitor
  // 9 gives 0x40 in byte 1, and class 4 gives 0x08.
  EXPECT_EQ(e.changedBitmap.Bytes()[0], 0x80);
  EXPECT_EQ(e.changedBitmap.Bytes()[1], 0x40);
  EXPECT_EQ(e.classChangedBitmap.Bytes()[0], 0x08);
  EXPECT_TRUE(e.changedBitmap.Test(9));
  EXPECT_FALSE(e.changedBitmap.Test(8));
  EXPECT_EQ(e.changeCounter.Value(), 0) << "a mark is no count: the sweep counts what it finds";
  // Takes the present data as the state to compare with. It has to come before the sweep, which
  // then finds no difference even in the marked records.
  TakeAllAsKnown();
  FindChanges();
  EXPECT_EQ(e.changeCounter.Value(), 0) << "nothing really changed: the sweep counts nothing";
  e.changedBitmap.Clear(9);
  EXPECT_FALSE(e.changedBitmap.Test(9));
}

TEST_F(EventDataTest, ChangeCounterStopsAtItsTopInsteadOfLookingSaved) {
  ChangeCounter& counter = Event().changeCounter;
  for (int i = 0; i < 65535; ++i) counter.AddFound(1);
  EXPECT_EQ(counter.Value(), 65535);
  // One more in 16 bits would wrap to 0, which reads as no changes at all.
  counter.AddFound(1);
  EXPECT_EQ(counter.Value(), 65535);
  // 70000 does not fit in 16 bits by itself, so the limit has to hold for the size of one step as
  // well as for the sum.
  counter.AddFound(70000);
  EXPECT_EQ(counter.Value(), 65535);
}

TEST_F(EventDataTest, SeriesResultsLiveApartFromThePointLists) {
  EventData& e = Event();
  e.series.subCompetitionCount = 3;
  // Asking does not make a block; only Ensure does, with one entry for each of the 3
  // sub-competitions.
  EXPECT_TRUE(e.series.Of(4).empty());
  auto entries = e.series.Ensure(4);
  ASSERT_EQ(entries.size(), 3u);
  entries[1] = {123456, 2, 1};
  EXPECT_EQ(CompetitorAt(4).pointList, kNoNode);
  EXPECT_EQ(e.series.Of(4)[1].result, 123456);
  EXPECT_EQ(e.series.Ensure(4)[1].placing, 2);  // a second Ensure keeps the block
}

}  // namespace
}  // namespace tikora
