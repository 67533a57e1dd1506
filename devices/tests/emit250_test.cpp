// Emit 250 cards played over a pseudo-terminal: frames cut from the XOR-coded stream,
// the header sum, repeated cards, courses checked in running order and the punches
// stored; and the course and punch check on their own.
#include "devices/emit250.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "devices/course_planning.h"
#include "devices/courses.h"
#include "devices/emit_file.h"
#include "devices/emit_options.h"
#include "devices/menu_commands.h"
#include "devices/punch_check.h"
#include "devices/split_history.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "devices/tests/device_test_support.h"
#include "services/time_list.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

// One punch as the tests write it, with the time in seconds from the start of the card: 300 on a
// card started at 10:00 is a passing at 10:05. Both fields are wider than what a card keeps, one
// byte for the code and two for the time, so each use narrows them with a cast.
struct Punch {
  int code;
  int seconds;
};

// A decoded frame for the card with the punches; the header sum made 0.
std::string Frame(uint32_t card, std::initializer_list<Punch> punches) {
  // Starting from zeros leaves every record after the last given punch empty. The header takes 10
  // bytes and each punch 3, so the caller's list has to fit in what kEmitFrameSize leaves after
  // the header.
  std::string f(kEmitFrameSize, '\0');
  f[0] = f[1] = '\xff';
  // The card number goes low byte first: 12345 is 0x3039, so bytes 2, 3 and 4 become 0x39, 0x30
  // and 0.
  f[2] = static_cast<char>(card & 0xFF);
  f[3] = static_cast<char>(card >> 8 & 0xFF);
  f[4] = static_cast<char>(card >> 16 & 0xFF);
  unsigned sum = 0;
  for (int i = 2; i <= 8; ++i) sum += static_cast<unsigned char>(f[static_cast<size_t>(i)]);
  // For card 12345 bytes 2 to 8 add up to 57 + 48 = 105, so this byte is 151 and the total 256,
  // which is 0 in one byte. The outer remainder serves a sum that is already a multiple of 256,
  // where the byte has to be 0.
  f[9] = static_cast<char>((256 - sum % 256) % 256);
  size_t at = 10;
  for (const Punch& p : punches) {
    // A record is the code and then the seconds, low byte first: 300 is 0x012C and is stored as
    // 0x2C, 0x01.
    f[at] = static_cast<char>(p.code);
    f[at + 1] = static_cast<char>(p.seconds & 0xFF);
    f[at + 2] = static_cast<char>(p.seconds >> 8 & 0xFF);
    at += 3;
  }
  return f;
}

// Turns a decoded frame into the bytes sent on the line. XOR with one mask is its own inverse, so
// the same step would decode it again; a test that wants a damaged frame alters it before this
// call, while the bytes are still plain.
std::string Wire(const std::string& frame) {
  std::string w = frame;
  for (char& c : w) c = static_cast<char>(c ^ kEmitWireMask);
  return w;
}

// Needs no device: it writes courses to the ini file of a temporary work folder, reads them into
// words and runs hand-made cards against them. The work folder is a global setting, so it is put
// back to empty at the end.
TEST(CourseTest, ControlsFoundInRunningOrder) {
  TempDir dir;
  SetWorkFolder(dir.path().string());
  platform::ProfileWriteString("RADAT", "A", "(31),(32;132),(100)", dir.File("Tikora.ini"));
  std::array<int16_t, kCourseWords> course{};
  const int words = ReadCourse("A", course);
  EXPECT_EQ(words, 8);
  // The first word is the number of controls; each control then gives its number of accepted codes
  // and the codes themselves. "(31),(32;132),(100)" is therefore 3, then 1 31, then 2 32 132, then
  // 1 100: eight words.
  EXPECT_EQ(std::vector<int16_t>(course.begin(), course.begin() + 8), (std::vector<int16_t>{3, 1, 31, 2, 32, 132, 1, 100}));
  EmitCard card;
  // The stray 50 and the second 31 are passed over, and 132 serves as the other code of the second
  // control. Three controls are found, and end reaches the word count, which is how a complete
  // course is told from a partial one.
  const int codes[] = {31, 50, 132, 31, 100};
  for (int i = 0; i < 5; ++i) {
    card.code[i] = static_cast<uint8_t>(codes[i]);
    card.time[i] = static_cast<uint16_t>(10 * (i + 1));
  }
  int end = 0;
  EXPECT_EQ(CheckPunches(card, course, &end), 3);
  EXPECT_EQ(end, words);
  EmitCard wrong;
  // The 32 comes before its turn and does not count, 31 is the first control, and 100 cannot stand
  // in for the awaited 32 or 132.
  const int order[] = {32, 31, 100};
  for (int i = 0; i < 3; ++i) {
    wrong.code[i] = static_cast<uint8_t>(order[i]);
    wrong.time[i] = static_cast<uint16_t>(10 * (i + 1));
  }
  EXPECT_EQ(CheckPunches(wrong, course, &end), 1) << "31 found, then 32 is awaited and never comes";
  EXPECT_NE(end, words);
  std::string many;
  // Each single-code control takes two words, so 40 of them with the leading count make 81, too
  // many for the array. That gives -1, while a course that is not in the file gives 0, so callers
  // can tell the two apart.
  for (int i = 0; i < 40; ++i) many += "(" + std::to_string(i) + "),";
  platform::ProfileWriteString("RADAT", "B", many, dir.File("Tikora.ini"));
  EXPECT_EQ(ReadCourse("B", course), -1) << "more than 59 words";
  EXPECT_EQ(ReadCourse("none", course), 0);
  std::string a, b;
  // The leading space is skipped, and both '.' and ';' end a token; what follows the second token
  // is left out.
  EXPECT_EQ(SplitTwoTokens(" 12.5;x y", &a, &b), 2);
  EXPECT_EQ(a, "12");
  EXPECT_EQ(b, "5");
  SetWorkFolder("");
}

// Gives each test a running Emit 250 on a pseudo-terminal and one runner in class H21, who starts
// at 10:00, carries card 12345 and runs course A1: 31, then 32 or 132, then 100. The stores are
// shared by the whole process, so they are cleared both before and after a test.
class Emit250Test : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    EmitCards().Reset();
    EmitOptions().Reset();
    LastEmitCard() = 0;
    // The path has to be bound before StartDevice() below, which opens the device on this number.
    BindPath(1, pty_.path());
    platform::ProfileWriteString("RADAT", "A1", "(31),(32;132),(100)", Ini());
    platform::ProfileWriteString("Maali", "EMIT", "250", Ini());
    cls_ = CreateClass(0, "H21", 0);
    std::memcpy(ClassAt(cls_).track.data(), "A1", 2);
    runner_ = AddCompetitor(cls_, 5, "Rastila Risto", false);
    SetStartTime(runner_, T(10, 0, 0, 0), false, false);
    // The packed number in the tag is what links a card read from the line to the runner; without
    // it card 12345 would be an unknown card.
    PackCardNumber(12345, CompetitorAt(runner_).tag.data());
    ASSERT_EQ(StartDevice(kDeviceEmit250, 0, 1), 0);
  }
  void TearDown() override {
    DeviceTest::TearDown();
    Event().Reset();
    EmitCards().Reset();
    EmitOptions().Reset();
  }
  PtyPair pty_;
  int cls_ = 0, runner_ = 0;
};

// Follows a good card all the way: bytes on the line, a frame, the course check, the posted time
// and the splits moved to the competitor.
TEST_F(Emit250Test, ACompleteCourseIsStoredAndTimed) {
  uint8_t packed[8];
  PackCardNumber(12345, packed);
  // The first byte is the number of digits, and the digits follow two to a byte from the high
  // half, filled up with zeros: 12345 gives 5, 0x12, 0x34, 0x50.
  EXPECT_EQ(std::vector<uint8_t>(packed, packed + 8), (std::vector<uint8_t>{5, 0x12, 0x34, 0x50, 0, 0, 0, 0}));
  const std::string frame = Frame(12345, {{0, 0}, {31, 300}, {50, 400}, {132, 600}, {100, 900}, {250, 960}});
  pty_.Send("\x11\x22" + Wire(frame));  // noise before the frame is dropped at the two 0xFF
  pty_.Send(Wire(frame));               // the same card again: one entry
  ASSERT_TRUE(WaitForTimes(1));
  // The last record, 960 s, is 16 minutes after the 10:00 start. The capital 'E' goes with a
  // complete course; a card that fails the check or is unknown posts 'e'.
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'E', runner_, T(10, 16, 0, 0)}));
  EXPECT_TRUE(CompetitorAt(runner_).flags & kFlagChecked);
  uint32_t at = 0;
  // Splits are stored under the control's place on the course, not its slot on the card: 132 is
  // the fourth record but point 2, and its 600 s make 10:10.
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(runner_), 2.0f, 'R', &at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(T(10, 10, 0, 0)));
  EXPECT_EQ(FindEmitCard(12345), nullptr) << "its punches moved to the competitor";
  // Handles what is still queued, so that a second time posted for the repeated frame would show
  // up in the count.
  platform::PumpMessages();
  EXPECT_EQ(times.size(), 1u);
}

// A checked card's mark and splits, and the legs a card times, reach the other
// workstations through the sweep that follows the message, once each.
TEST_F(Emit250Test, WhatACardStoresReachesThePeersThroughTheSweep) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 2;
  constexpr int32_t kStart = 3600000;
  const int team = AddCompetitor(relay, 20, "Joukkue", false);
  for (int leg = 1; leg <= 2; ++leg) AddCompetitor(relay, 20, "Osuus " + std::to_string(leg), false);
  // The team and its legs are bound by the same team word; leg 0 is the team's own entry and legs
  // 1 and 2 are the runners. The tests count on AddCompetitor() giving three consecutive indexes,
  // team to team + 2.
  for (int k = 0; k <= 2; ++k) {
    CompetitorAt(team + k).teamWord = static_cast<uint16_t>(7 << 3);
    CompetitorAt(team + k).leg = static_cast<uint8_t>(k);
  }
  CompetitorAt(team).startTime = kStart;
  // Takes the present state as already announced. Without this the sweep would also send what the
  // setup above has just created.
  TakeAllAsKnown();
  std::vector<AnnouncedEvent> sent;
  EventOutputMask() = kNetworkOutputBit;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e); };
  // Picks the value and distance of the announcements of one kind for one competitor, in the order
  // they were sent, so that the expectations check order and repeats as well.
  auto records = [&](char kind, int index) {
    std::vector<std::pair<int32_t, float>> got;
    for (const AnnouncedEvent& e : sent)
      if (e.kind == kind && e.index == index) got.push_back({e.value, static_cast<float>(e.distance)});
    return got;
  };

  pty_.Send(Wire(Frame(12345, {{0, 0}, {31, 300}, {50, 400}, {132, 600}, {100, 900}, {250, 960}})));
  ASSERT_TRUE(WaitForTimes(1));
  FindChanges();
  EXPECT_EQ(records('P', runner_).size(), 1u) << "the checked mark";
  using Passings = std::vector<std::pair<int32_t, float>>;
  // Only course controls are announced, numbered by their place on the course: 300, 600 and 900 s
  // become 10:05, 10:10 and 10:15. The stray 50 and the last record, 250, are not among them.
  EXPECT_EQ(records('R', runner_), (Passings{{T(10, 5, 0, 0), 1.0f}, {T(10, 10, 0, 0), 2.0f}, {T(10, 15, 0, 0), 3.0f}}));

  sent.clear();
  PackCardNumber(777, CompetitorAt(team).tag.data());
  EmitCard* card = GetEmitCard(777);
  // The first record is not taken as a change; the second and third end legs 1 and 2. Card times
  // are seconds and event times hundredths, so 1000 s becomes kStart + 100000.
  const uint16_t seconds[] = {10, 1000, 2100};
  for (int i = 0; i < 3; ++i) {
    card->time[i] = seconds[i];
    card->code[i] = static_cast<uint8_t>(31 + i);
  }
  ASSERT_EQ(MarkRelayLegsFromCard(team, 2, kStart, 777), team);
  FindChanges();
  using Times = std::vector<std::pair<int32_t, float>>;
  EXPECT_EQ(records('L', team + 1), (Times{{kStart + 100000, 0.0f}}));
  // One change gives two announcements, the finish of leg 1 and the equal start of leg 2. The
  // finish of the last leg is likewise sent for the team itself.
  EXPECT_EQ(records('S', team + 2), (Times{{kStart + 100000, 0.0f}}));
  EXPECT_EQ(records('L', team + 2), (Times{{kStart + 210000, 0.0f}}));
  EXPECT_EQ(records('L', team), (Times{{kStart + 210000, 0.0f}}));
  sent.clear();
  EXPECT_EQ(FindChanges(), 0);
  EXPECT_TRUE(sent.empty()) << "nothing goes twice";
}

// Four cards go in and three times come out: the frame with the bad header posts nothing.
TEST_F(Emit250Test, MissingControlUnknownCardAndBadHeader) {
  pty_.Send(Wire(Frame(12345, {{0, 0}, {31, 300}, {100, 900}, {250, 960}})));
  pty_.Send(Wire(Frame(777, {{0, 0}, {31, 300}, {250, 500}})));
  std::string bad = Frame(888, {{0, 0}, {250, 500}});
  // Byte 5 is inside the summed range, so adding 1 after the sum was set leaves a total of 1
  // instead of 0.
  bad[5] = static_cast<char>(bad[5] + 1);
  pty_.Send(Wire(bad));
  pty_.Send(Wire(Frame(999, {{0, 0}, {31, 300}})));  // no finish punch
  ASSERT_TRUE(WaitForTimes(3));
  platform::PumpMessages();
  // An unknown card has no competitor and so no start time: index 0 is posted with the card's own
  // last time, 500 s as 50000. Card 999 shows that the last record is used whatever its code is,
  // here 31 at 300 s.
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddCompetitorTime, 'e', runner_, T(10, 16, 0, 0)},
                                            {MsgAddTime, 'e', 0, 50000},
                                            {MsgAddTime, 'e', 0, 30000}}));
  EXPECT_FALSE(CompetitorAt(runner_).flags & kFlagChecked);
  EXPECT_NE(FindEmitCard(12345), nullptr) << "kept for the punch check";
}

// Runs the check twice on one card, first without control 100 and then with it. The refused card
// stays in the store, which is why the pointer can still be used to add the missing punch.
TEST_F(Emit250Test, CheckingTheCardOfTheSelectedTimeRow) {
  Times().Reset();
  TimeEntry* row = InsertNewTimeEntry(T(10, 20, 0, 0), false);
  row->competitor = static_cast<int16_t>(runner_);
  row->flags |= kEntryInUse;
  SetSelectedTimeRow(0);
  EmitCard* card = GetEmitCard(12345);
  const int codes[] = {31, 132};
  for (int i = 0; i < 2; ++i) {
    card->code[i] = static_cast<uint8_t>(codes[i]);
    card->time[i] = static_cast<uint16_t>(100 * (i + 1));
  }
  // The box opens inside the command, so its answer has to be scripted before the command is run.
  platform::ScriptMessageBox("Rata ei t\xe4sm\xe4\xe4", "Hylky", platform::IDOK);
  EXPECT_EQ(DevicesCommand(main_, 40032, 40032, 0), 0);
  EXPECT_FALSE(CompetitorAt(runner_).flags & kFlagChecked);
  card->code[2] = 100;
  card->time[2] = 300;
  platform::ScriptMessageBox("Rata oikein", "Hyv\xe4ksynt\xe4", platform::IDOK);
  EXPECT_EQ(DevicesCommand(main_, 40032, 40032, 0), 0);
  EXPECT_TRUE(CompetitorAt(runner_).flags & kFlagChecked);
  EXPECT_EQ(FindEmitCard(12345), nullptr);
  uint32_t at = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(runner_), 3.0f, 'R', &at), 0);
  // Control 100 is the third on the course, and its 300 s after the 10:00 start make 10:05. The
  // split comes from the card, not from the 10:20 of the time row.
  EXPECT_EQ(at, static_cast<uint32_t>(T(10, 5, 0, 0)));
  Times().Reset();
}

}  // namespace
}  // namespace tikora::testing

namespace tikora::testing {
namespace {

// Takes the punch check dialog from finding the card to accepting it, and copies the card's
// punches to a new course on the way.
TEST_F(Emit250Test, PunchCheckFindsTheCourseAndAcceptsTheSplits) {
  EmitCard* card = GetEmitCard(12345);
  const int codes[] = {31, 50, 132, 100};
  for (int i = 0; i < 4; ++i) {
    card->code[i] = static_cast<uint8_t>(codes[i]);
    card->time[i] = static_cast<uint16_t>(100 * (i + 1));
  }
  // A second course that the card cannot complete, as it has no 99; the search for a fitting
  // course must not settle for its 31.
  platform::ProfileWriteString("RADAT", "B", "(31),(99)", Ini());
  platform::ScriptDialog("EMITPURKU", [this](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, kPunchFindCard));
    EXPECT_EQ(platform::GetDlgItemText(d, kPunchName), "Rastila Risto");
    EXPECT_EQ(platform::ListBoxGetCount(platform::GetDlgItem(d, kPunchList)), 4);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kPunchAccept))) << "course A1 is complete";
    platform::UserClick(platform::GetDlgItem(d, kPunchCheck));
    EXPECT_EQ(platform::GetDlgItemText(d, kPunchCompetitorCourse), "A1") << "the first course the card completes";
    platform::UserSetText(platform::GetDlgItem(d, kPunchCourseName), "KORTTI");
    platform::UserClick(platform::GetDlgItem(d, kPunchCopyCourse));
    platform::UserClick(platform::GetDlgItem(d, kPunchAccept));
    platform::UserClick(platform::GetDlgItem(d, kPunchDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40033, 40033, 0), 0);
  // The copy takes every punch on the card, also the 50 that is not on course A1.
  EXPECT_EQ(platform::ProfileGetString("RADAT", "KORTTI", "", Ini()), "(31),(50),(132),(100)");
  EXPECT_TRUE(CompetitorAt(runner_).flags & kFlagChecked);
  EXPECT_EQ(FindEmitCard(12345), nullptr);
}

}  // namespace
}  // namespace tikora::testing

namespace tikora::testing {
namespace {

// With only the last of the five columns on, a row holds just the rank on each leg. The first leg
// takes the runner 5:00 and the other 4:00, so he is 2nd; the second takes 4:00 against 6:00, so
// he is 1st there, hence "2;1;".
TEST_F(Emit250Test, SplitHistoryWithOnlyLegRanks) {
  const int second = AddCompetitor(cls_, 6, "Toinen Tuomas", false);
  SetStartTime(second, T(10, 0, 0, 0), false, false);
  SetPointNode(true, runner_, 1.0f, T(10, 5, 0, 0), 'R');
  SetPointNode(true, runner_, 2.0f, T(10, 9, 0, 0), 'R');
  SetPointNode(true, second, 1.0f, T(10, 4, 0, 0), 'R');
  SetPointNode(true, second, 2.0f, T(10, 10, 0, 0), 'R');
  SplitHistoryColumns onlyLegRank{false, false, false, false, true};
  EXPECT_EQ(WriteSplitHistoryRow(runner_, onlyLegRank, kPrecisionSeconds), "H21;Rastila Risto;10:00:00;2;1;\n");
  const std::string path = Ini() + ".csv";
  platform::ScriptDialog("EMIT_HISTO", [&](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, kHistoAll));
    platform::SetDlgItemText(d, kHistoFile, path);
    platform::ScriptMessageBox("Tulostettu 2 rivi\xe4", "Tilanne", platform::IDOK);
    platform::UserClick(platform::GetDlgItem(d, platform::IDOK));
    platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
  });
  // The lambda is run by the dialog that this command opens, so path and the scripted answers are
  // used before the call returns.
  EXPECT_EQ(DevicesCommand(main_, 40076, 40076, 0), 0);
  EXPECT_TRUE(ClassAt(cls_).flags[1] & 0x80) << "the class's history is marked written";
}

}  // namespace
}  // namespace tikora::testing

namespace tikora::testing {
namespace {

TEST_F(Emit250Test, PunchesEditedAndConfirmedCompleteTheCourse) {
  // Control 100 read as 50, and a stray 99 after it: the operator mends the card.
  EmitCard* card = GetEmitCard(12345);
  const int codes[] = {31, 132, 50, 99};
  for (int i = 0; i < 4; ++i) {
    card->code[i] = static_cast<uint8_t>(codes[i]);
    card->time[i] = static_cast<uint16_t>(100 * (i + 1));
  }
  platform::ScriptDialog("EMITPURKU", [](platform::Hwnd d) {
    using namespace platform;
    // Edits live in the dialog's list until they are confirmed, and the course is judged on the
    // stored card. That is why accepting stays disabled until the card has been confirmed and
    // looked up again.
    UserClick(GetDlgItem(d, kPunchFindCard));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPunchAccept))) << "100 is missing";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPunchRelayLegs))) << "not a relay";
    const Hwnd list = GetDlgItem(d, kPunchList);
    UserSelectItem(list, 3);
    UserClick(GetDlgItem(d, kPunchDelete));
    EXPECT_NE(GetDlgItemText(d, kPunchEdit).find("[99]"), std::string::npos) << "the deleted row stays in view";
    // List items are counted from 0 and the ordinal field from 1, so item 2 shows as "3".
    UserSelectItem(list, 2);
    EXPECT_EQ(GetDlgItemText(d, kPunchOrdinal), "3");
    std::string row = GetDlgItemText(d, kPunchEdit);
    row.replace(row.find("[50]"), 4, "[100]");
    UserSetText(GetDlgItem(d, kPunchEdit), row);
    // An ordinal outside the list is told and changes no row.
    UserSetText(GetDlgItem(d, kPunchOrdinal), "9");
    ScriptMessageBox("Leimauksen j\xe4rjestysnumero 9 ei ole listassa (1-3)", "Leimaukset", IDOK);
    UserClick(GetDlgItem(d, kPunchChange));
    EXPECT_EQ(ListBoxGetText(list, 2).find("[100]"), std::string::npos);
    UserSetText(GetDlgItem(d, kPunchOrdinal), "3");
    UserClick(GetDlgItem(d, kPunchChange));
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(d, kPunchConfirm)));
    // A new search before confirming asks first; Yes stays for the confirmation.
    ScriptMessageBox("Unohtuiko Vahvistus", "Varmistus", IDYES);
    UserClick(GetDlgItem(d, kPunchFindCard));
    // The stored card still has four punches, so a count of 3 shows that the list was not loaded
    // again.
    EXPECT_EQ(ListBoxGetCount(list), 3) << "the edits are still there";
    UserClick(GetDlgItem(d, kPunchConfirm));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPunchConfirm)));
    UserClick(GetDlgItem(d, kPunchFindCard));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kPunchAccept))) << "the mended card completes A1";
    UserClick(GetDlgItem(d, kPunchDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40033, 40033, 0), 0);
  // Confirming also clears the slot left over after the deleted punch; otherwise the old 99 at 400
  // s would still follow the 100.
  const uint8_t expectedCodes[] = {31, 132, 100, 0};
  const uint16_t expectedTimes[] = {100, 200, 300, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(card->code[i], expectedCodes[i]) << i;
    EXPECT_EQ(card->time[i], expectedTimes[i]) << i;
  }
}

// "&Muuta" takes only a row as the list shows it: a slip is told and changes no row, so
// that no confirmation can store it as another time or as no punch.
TEST_F(Emit250Test, AMalformedPunchRowIsRefused) {
  EmitCard* card = GetEmitCard(12345);
  const Punch punches[] = {{31, 1000}, {32, 2100}};
  for (int i = 0; i < 2; ++i) {
    card->code[i] = static_cast<uint8_t>(punches[i].code);
    card->time[i] = static_cast<uint16_t>(punches[i].seconds);
  }
  platform::ScriptDialog("EMITPURKU", [](platform::Hwnd d) {
    using namespace platform;
    UserClick(GetDlgItem(d, kPunchFindCard));
    const Hwnd list = GetDlgItem(d, kPunchList);
    ASSERT_EQ(ListBoxGetCount(list), 2);
    const std::string before = ListBoxGetText(list, 1);
    // Among the slips are a code too large for a byte (256), 61 minutes, a zero time, four time
    // fields, an empty last field, text after the code, and 19.00.00, which is 68400 s and above
    // the 65535 that a card's time can hold.
    for (const char* slip : {"00:3x:00 [32]", "xx [32]", "   35.00", "   35.00  [256]", "   35.00  [3a]",
                             "   61.00  [32]", "   35.00  [32] x", "0.00.00  [32]", "1.2.3.4  [32]",
                             "   35.  [32]", "19.00.00  [32]", ""}) {
      SCOPED_TRACE(slip);
      UserSetText(GetDlgItem(d, kPunchEdit), slip);
      UserSetText(GetDlgItem(d, kPunchOrdinal), "2");
      ScriptMessageBox("Leimaus \"" + std::string(slip) + "\" ei kelpaa: anna kellonaika ja koodi, esim. 10.32.15  [31]",
                       "Leimaukset", IDOK);
      UserClick(GetDlgItem(d, kPunchChange));
      EXPECT_EQ(ListBoxGetText(list, 1), before);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPunchConfirm)));
    }
    // Rows as the list writes them, and with ':' between the fields, are taken.
    for (const char* row : {"   35.00  [33]", "0:36:00 [34]"}) {
      SCOPED_TRACE(row);
      UserSetText(GetDlgItem(d, kPunchEdit), row);
      UserSetText(GetDlgItem(d, kPunchOrdinal), "2");
      UserClick(GetDlgItem(d, kPunchChange));
      // The list keeps an accepted row just as it was typed, with its own separators and spacing.
      EXPECT_EQ(ListBoxGetText(list, 1), row);
    }
    UserClick(GetDlgItem(d, kPunchConfirm));
    UserClick(GetDlgItem(d, kPunchDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40033, 40033, 0), 0);
  EXPECT_EQ(card->code[1], 34);
  // The second good row replaced the first, so only 0:36:00, which is 2160 s, and code 34 reach
  // the card.
  EXPECT_EQ(card->time[1], 36 * 60);
  EXPECT_EQ(card->code[0], 31);
  EXPECT_EQ(card->time[0], 1000);
}

TEST_F(Emit250Test, RelayLegsFromThePunchCheck) {
  // A relay team of two legs carrying card 777: its changes come from the card's punches.
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 2;
  constexpr int32_t kStart = 3600000;
  const int team = AddCompetitor(relay, 20, "Joukkue", false);
  for (int leg = 1; leg <= 2; ++leg) AddCompetitor(relay, 20, "Osuus " + std::to_string(leg), false);
  for (int k = 0; k <= 2; ++k) {
    CompetitorAt(team + k).teamWord = static_cast<uint16_t>(7 << 3);
    CompetitorAt(team + k).leg = static_cast<uint8_t>(k);
  }
  CompetitorAt(team).startTime = kStart;
  PackCardNumber(777, CompetitorAt(team).tag.data());
  EmitCard* card = GetEmitCard(777);
  const uint16_t seconds[] = {10, 1000, 2100};
  for (int i = 0; i < 3; ++i) {
    card->time[i] = seconds[i];
    card->code[i] = static_cast<uint8_t>(31 + i);
  }
  platform::ScriptDialog("EMITPURKU", [](platform::Hwnd d) {
    using namespace platform;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPunchRelayLegs))) << "no relay team shown yet";
    const Hwnd combo = GetDlgItem(d, kPunchCardCombo);
    // Rows are found by the card number kept as item data, so the test does not depend on their
    // order or text.
    for (int row = 0; row < ComboGetCount(combo); ++row)
      if (ComboGetItemData(combo, row) == 777) UserSelectItem(combo, row);
    EXPECT_TRUE(IsDlgButtonChecked(d, kPunchRelayTeam));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kPunchRelayLegs)));
    // The team is looked up by the number in this field at the moment of the click: an empty field
    // gives only a notice, and the same button works once 20 is typed in.
    UserSetText(GetDlgItem(d, kPunchBib), "");
    UserClick(GetDlgItem(d, kPunchRelayLegs));
    EXPECT_EQ(GetDlgItemText(d, kPunchName), "Ei annettua urheilijan numeroa");
    UserSetText(GetDlgItem(d, kPunchBib), "20");
    UserClick(GetDlgItem(d, kPunchRelayLegs));
    EXPECT_EQ(GetDlgItemText(d, kPunchName), "Viestin vaihtoajat merkattu");
    UserClick(GetDlgItem(d, kPunchDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40033, 40033, 0), 0);
  EXPECT_EQ(CompetitorAt(team + 1).finishTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(team + 2).startTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(team).finishTime, kStart + 210000);
}

TEST_F(Emit250Test, ConfirmedEditsKeepTheCardsStartForTheRelayLegs) {
  // A card as the unit reads it: its start record at 0 s, the two changes, and a stray
  // punch that the operator deletes and confirms before marking the legs.
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 2;
  constexpr int32_t kStart = 3600000;
  const int team = AddCompetitor(relay, 20, "Joukkue", false);
  for (int leg = 1; leg <= 2; ++leg) AddCompetitor(relay, 20, "Osuus " + std::to_string(leg), false);
  for (int k = 0; k <= 2; ++k) {
    CompetitorAt(team + k).teamWord = static_cast<uint16_t>(7 << 3);
    CompetitorAt(team + k).leg = static_cast<uint8_t>(k);
  }
  CompetitorAt(team).startTime = kStart;
  PackCardNumber(777, CompetitorAt(team).tag.data());
  EmitCard* card = GetEmitCard(777);
  const Punch punches[] = {{0, 0}, {31, 1000}, {32, 2100}, {33, 2150}};
  for (int i = 0; i < 4; ++i) {
    card->code[i] = static_cast<uint8_t>(punches[i].code);
    card->time[i] = static_cast<uint16_t>(punches[i].seconds);
  }
  platform::ScriptDialog("EMITPURKU", [](platform::Hwnd d) {
    using namespace platform;
    const Hwnd combo = GetDlgItem(d, kPunchCardCombo);
    for (int row = 0; row < ComboGetCount(combo); ++row)
      if (ComboGetItemData(combo, row) == 777) UserSelectItem(combo, row);
    const Hwnd list = GetDlgItem(d, kPunchList);
    // The card has four records but the list three, so item 2 is the record in slot 3, the stray
    // 33.
    ASSERT_EQ(ListBoxGetCount(list), 3) << "the start record is not listed";
    UserSelectItem(list, 2);
    UserClick(GetDlgItem(d, kPunchDelete));
    UserClick(GetDlgItem(d, kPunchConfirm));
    EXPECT_EQ(ListBoxGetCount(list), 2);
    UserSetText(GetDlgItem(d, kPunchBib), "20");
    UserClick(GetDlgItem(d, kPunchRelayLegs));
    EXPECT_EQ(GetDlgItemText(d, kPunchName), "Viestin vaihtoajat merkattu");
    UserClick(GetDlgItem(d, kPunchDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40033, 40033, 0), 0);
  // The start record has to be written back to slot 0, in front of the kept punches. Were it lost,
  // the change at 1000 s would move into the first slot, which is not read as a change, and the
  // legs would come out wrong.
  const Punch kept[] = {{0, 0}, {31, 1000}, {32, 2100}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(card->code[i], kept[i].code) << i;
    EXPECT_EQ(card->time[i], kept[i].seconds) << i;
  }
  EXPECT_EQ(CompetitorAt(team + 1).startTime, kStart) << "leg 1 starts with the team";
  EXPECT_EQ(CompetitorAt(team + 1).finishTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(team + 2).startTime, kStart + 100000);
  EXPECT_EQ(CompetitorAt(team + 2).finishTime, kStart + 210000);
  EXPECT_EQ(CompetitorAt(team).finishTime, kStart + 210000);
  EXPECT_EQ(CompetitorAt(team).totalTime, 210000);
}

// Turns a card's punches into a course in the planning dialog and saves it. No competitor carries
// card 4711; it only has to be in the store.
TEST_F(Emit250Test, ACourseMadeFromACard) {
  EmitCard* card = GetEmitCard(4711);
  const int codes[] = {41, 42, 250};
  for (int i = 0; i < 3; ++i) {
    card->code[i] = static_cast<uint8_t>(codes[i]);
    card->time[i] = static_cast<uint16_t>(60 * (i + 1));
  }
  platform::ScriptDialog("EMITIT", [](platform::Hwnd d) {
    using namespace platform;
    EXPECT_EQ(ComboGetCount(GetDlgItem(d, kPlanCardCombo)), 1);
    const struct Refusal {
      const char* id;
      // Both names are refused before anything is made: "X" as a course name, and A1 because the
      // fixture has already written that course.
      const char* text;
    } refusals[] = {{"X", "Reitille tunnus"}, {"A1", "Rata on jo"}};
    for (const Refusal& r : refusals) {
      UserSetText(GetDlgItem(d, kPlanCourseId), r.id);
      ScriptMessageBox(r.text, "Virhe", IDOK);
      UserClick(GetDlgItem(d, kPlanCourseFromCard));
    }
    UserSetText(GetDlgItem(d, kPlanCourseId), "MALLI");
    UserClick(GetDlgItem(d, kPlanCourseFromCard));
    const Hwnd controls = GetDlgItem(d, kPlanControlList);
    ASSERT_EQ(ListBoxGetCount(controls), 3);
    EXPECT_EQ(ListBoxGetText(controls, 0), " 1: (41)");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kPlanSave)));
    UserClick(GetDlgItem(d, kPlanSave));
    UserClick(GetDlgItem(d, kPlanDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40075, 40075, 0), 0);
  // Every record of the card becomes a control, the last one, 250, included.
  EXPECT_EQ(platform::ProfileGetString("RADAT", "MALLI", "", Ini()), "(41),(42),(250)");
}

// The split is 10:05:03.47, so each precision gives a different text. Digits are cut off, not
// rounded: tenths give 5:03.4, where rounding would give 5:03.5. With a single control the split
// and the leg time are the same 5:03.47, and both ranks are 1.
TEST_F(Emit250Test, SplitHistoryAtTheChosenPrecision) {
  SetPointNode(true, runner_, 1.0f, T(10, 5, 3, 47), 'R');
  const struct Case {
    int button;
    const char* line;
  } cases[] = {
      {kHistoSeconds, "H21;Rastila Risto;10:00:00;5:03;10:05:03;1;5:03;1;\n"},
      {kHistoTenths, "H21;Rastila Risto;10:00:00.0;5:03.4;10:05:03.4;1;5:03.4;1;\n"},
      {kHistoHundredths, "H21;Rastila Risto;10:00:00.00;5:03.47;10:05:03.47;1;5:03.47;1;\n"},
  };
  const std::string path = Ini() + ".csv";
  for (const Case& c : cases) {
    platform::ScriptDialog("EMIT_HISTO", [&](platform::Hwnd d) {
      platform::UserClick(platform::GetDlgItem(d, c.button));
      platform::UserClick(platform::GetDlgItem(d, kHistoAll));
      platform::SetDlgItemText(d, kHistoFile, path);
      platform::ScriptMessageBox("Tulostettu 1 rivi\xe4", "Tilanne", platform::IDOK);
      platform::UserClick(platform::GetDlgItem(d, platform::IDOK));
      platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
    });
    EXPECT_EQ(DevicesCommand(main_, 40076, 40076, 0), 0);
    // The file is read as bytes so that line ends are compared as written. All three rounds use
    // the same path, so the exact match also shows that a new print replaces the old one.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, c.line) << c.button;
  }
}

}  // namespace
}  // namespace tikora::testing
