// The tag reading window: raw reads open it and are listed once, a closing with
// unhandled reads asks first, and the reader texts and packets are taken apart safely.
#include "devices/tag_reading_window.h"
#include "devices/emit_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/class_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "network/event_output.h"
#include "services/device_messages.h"
#include "devices/port_slots.h"
#include "core/tag_id.h"
#include "devices/tag_reads.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

// Puts up a main window that does no more than route MsgForeignTag to OnForeignTag. A test posts
// raw reads to it or calls OpenTagReading, works the controls as a user would, and then checks the
// controls and the competitor table. The devices and the event are shared by all tests, so both
// are reset before and after each one.
class TagReadingWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Devices().Reset();
    Event().Reset();
    FreeTagReads();  // the recent reads of other tests are none of this window's
    // The main window's part: MsgForeignTag goes to the devices' handler.
    WindowDescription windowDescription;
    windowDescription.text = "main";
    windowDescription.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    windowDescription.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == MsgForeignTag) return OnForeignTag(h, w, l);
      return DefWindowProc(h, m, w, l);
    };
    main = CreateWindowFrom(windowDescription);
  }
  void TearDown() override {
    Devices().Reset();
    Event().Reset();
    EventOutput().Reset();
    WindowTest::TearDown();
  }

  // Posts one raw read to main. The low word of wParam carries the byte count, so zero bytes
  // inside a packet are counted too, and the high word carries the kind. Pumping here lets the
  // read be handled before the return, so a test can check the window on its next line.
  void PostRead(int kind, const std::string& block) {
    PostOwned(main, MsgForeignTag, MakeWParam(static_cast<uint32_t>(block.size()), static_cast<uint32_t>(kind)),
              MakePayload(block));
    PumpMessages();
  }
  // Reads the rows afresh, in list order, from whichever window is open now; call it while
  // TokenWindow() is nonzero.
  std::vector<std::string> Reads() {
    std::vector<std::string> rows;
    const Hwnd list = GetDlgItem(TokenWindow(), kTokenReadList);
    for (int i = 0; i < ListBoxGetCount(list); ++i) rows.push_back(ListBoxGetText(list, i));
    return rows;
  }

  Hwnd main = 0;
};

TEST_F(TagReadingWindowTest, TheFirstReadOpensTheWindowAndEveryReadStandsOnce) {
  const int cls = CreateClass(0, "H21", 0);
  const int runner = AddCompetitor(cls, 17, "Virtanen Matti", false);
  // The number goes into tag2, so the name and bib checked below show that a read is matched
  // against the second tag as well.
  PackTagId(CompetitorAt(runner).tag2.data(), "4711", 8);

  EXPECT_EQ(TokenWindow(), 0u);
  PostRead(kRawEcbText, "C1;N4711;T10:00:00\r");
  ASSERT_NE(TokenWindow(), 0u);
  EXPECT_EQ(GetDialogTemplateName(TokenWindow()), "TOKENIT");
  EXPECT_EQ(Reads(), std::vector<std::string>{"4711"}) << "the read that opened the window is not lost";
  EXPECT_EQ(GetDlgItemText(TokenWindow(), kTokenName), "Virtanen Matti");
  EXPECT_EQ(GetDlgItemInt(TokenWindow(), kTokenBib), 17);
  EXPECT_EQ(GetDlgItemText(TokenWindow(), kTokenStatus), "250-lukija ei ole k\xe4yt\xf6ss\xe4");

  // The repeat of 4711 adds no row, though it lacks the other fields and ends in 0x03 instead of a
  // carriage return; 815 is new and adds one.
  PostRead(kRawEcbText, "N4711\x03");
  PostRead(kRawEcbText, "N815;C2");
  PostRead(kRawEcbText, "C3;T10:00:00");  // no number: nothing listed
  EXPECT_EQ(Reads(), (std::vector<std::string>{"4711", "815"}));

  CheckDlgButton(TokenWindow(), kTokenShowHex, 1);
  // In hexadecimal N is 4e and 1 is 31; the closing 0x03 does not appear in the box.
  PostRead(kRawEcbText, std::string("N1\x03", 3));
  EXPECT_EQ(GetDlgItemText(TokenWindow(), kTokenHexBox), "4e 31 ");

  // A tag reader packet: its identifiers in hexadecimal.
  const std::string packet("\x0a\x00\x00\x01" "\x00\x00\x22\x00\x01\x00\x01" "\x00\x08\x00\x00\x03\x56\x34\x12",
                           19);
  // After ten header bytes comes the record count 1, then a record of 8 bytes, its own length
  // field included: 00 08, two more bytes, the identifier length 3, and 56 34 12. The identifier
  // is shown with its bytes reversed, as 123456, and a comma follows it.
  PostRead(kRawTagPacket, packet);
  EXPECT_EQ(GetDlgItemText(TokenWindow(), kTokenIdentifier), "123456,");
}

TEST_F(TagReadingWindowTest, ClosingWithUnhandledReadsAsksAndNoKeepsTheWindow) {
  PostRead(kRawEcbText, "N12");
  PostRead(kRawEcbText, "N34");
  const Hwnd window = TokenWindow();

  UserSelectItem(GetDlgItem(window, kTokenReadList), 0);
  UserClick(GetDlgItem(window, kTokenRemove));
  EXPECT_EQ(Reads(), std::vector<std::string>{"34"});
  EXPECT_EQ(GetDlgItemText(window, kTokenIdentifier), "12") << "the removed read stays in the field";

  // Enter, the question's default, keeps the window and its reads.
  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "Tunnistelistalla on k\xe4sittelem\xe4tt\xf6mi\xe4 !!", kAnswerEnter);
  // Sent directly instead of clicked so that the result can be checked: it is nonzero even when
  // the answer leaves the window open.
  EXPECT_NE(SendDialogMessage(window, WM_COMMAND, kTokenDone, 0), 0);
  PumpMessages();
  EXPECT_EQ(TokenWindow(), window);
  EXPECT_EQ(Reads(), std::vector<std::string>{"34"});

  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "", IDYES);
  SendDialogMessage(window, WM_CLOSE, 0, 0);  // asked once, as for "Valmis"
  PumpMessages();
  EXPECT_EQ(TokenWindow(), 0u);
  EXPECT_FALSE(IsWindow(window));

  // An empty list closes without a question; 16 from anyone closes it too.
  PostRead(kRawEcbText, "C1");
  // C1 has no N field, so it opens the window but lists nothing, and the close below needs no
  // scripted answer.
  ASSERT_NE(TokenWindow(), 0u);
  PostMessage(main, MsgForeignTag, kForeignTagClose, 0);
  PumpMessages();
  EXPECT_EQ(TokenWindow(), 0u);
}

TEST_F(TagReadingWindowTest, TheEmitReaderHandsFramesOnWhileTheWindowIsOpen) {
  // A running 250 reader in state 5. Opening the window moves the slot to state 136 and closing it
  // puts 5 back. The status text is empty here, whereas the first test, with no such slot set up,
  // gets the message that the reader is not in use.
  PortSlot& slot = Devices().slots[2];
  slot.deviceCode = kDeviceEmit250;
  slot.runFlag = 1;
  slot.state = 5;
  ASSERT_EQ(OpenTagReading(main), 0);
  EXPECT_EQ(slot.state, 136);
  EXPECT_EQ(GetDlgItemText(TokenWindow(), kTokenStatus), "");
  UserClick(GetDlgItem(TokenWindow(), kTokenDone));
  PumpMessages();
  EXPECT_EQ(slot.state, 5);
  slot.runFlag = 0;
  slot.deviceCode = kDeviceNone;
}

TEST_F(TagReadingWindowTest, FindingAndAttachingTags) {
  const int cls = CreateClass(0, "H21", 0);
  const int runner = AddCompetitor(cls, 17, "Virtanen Matti", false);
  PackTagId(CompetitorAt(runner).tag.data(), "4711", 8);
  PostRead(kRawEcbText, "N4711");
  const Hwnd window = TokenWindow();
  // The search for 4711 has one match, and that competitor becomes the chosen one. The attach
  // below writes to it, although another read arrives in between.
  UserClick(GetDlgItem(window, kTokenFindTag));
  EXPECT_EQ(GetDlgItemText(window, kTokenStatus), "L\xf6ytyi 1 kappaletta");
  EXPECT_EQ(ListBoxGetCount(GetDlgItem(window, kTokenCompetitors)), 1);

  // A new card attached to the chosen competitor; its read leaves the list.
  PostRead(kRawEcbText, "N98765");
  // Row 1 is 98765, as reads are listed in order of arrival. Attaching it replaces 4711 in the
  // runner's tag and takes away just that row, so 4711 is still unhandled and the closing at the
  // end has to ask.
  UserSelectItem(GetDlgItem(window, kTokenReadList), 1);
  UserClick(GetDlgItem(window, kTokenAttach));
  TagId expected{};
  PackTagId(expected.data(), "98765", 8);
  EXPECT_EQ(CompetitorAt(runner).tag, expected);
  EXPECT_EQ(Reads(), std::vector<std::string>{"4711"});

  SetDlgItemInt(window, kTokenBib, 99);
  UserClick(GetDlgItem(window, kTokenFindBib));
  EXPECT_EQ(GetDlgItemText(window, kTokenStatus), "Ei nyt l\xf6ytynyt");
  UserClick(GetDlgItem(window, kTokenNewCompetitor));
  // The highest bib in the table is 17, so the new competitor gets 17 + 1 = 18; the 99 just
  // searched for plays no part.
  EXPECT_EQ(CompetitorAt(Event().CompetitorCount() - 1).bib, 18) << "after the highest bib";
  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "", IDYES);
  UserClick(GetDlgItem(window, kTokenDone));
  PumpMessages();
}

// A tag attached in the window reaches the other workstations through the sweep that
// follows, as the competitor's tag record, once.
TEST_F(TagReadingWindowTest, AnAttachedTagReachesThePeersThroughTheSweep) {
  const int cls = CreateClass(0, "H21", 0);
  const int runner = AddCompetitor(cls, 17, "Virtanen Matti", false);
  PackTagId(CompetitorAt(runner).tag.data(), "4711", 8);
  // Makes the state so far the baseline, so that the sweep below reports the attached tag and not
  // the adding of the runner or its first tag.
  TakeAllAsKnown();
  std::vector<AnnouncedEvent> sent;
  // With the network output bit set, the observer keeps a copy of each announced event, which lets
  // the test count them.
  EventOutputMask() = kNetworkOutputBit;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e); };
  PostRead(kRawEcbText, "N4711");
  const Hwnd window = TokenWindow();
  UserClick(GetDlgItem(window, kTokenFindTag));
  PostRead(kRawEcbText, "N98765");
  UserSelectItem(GetDlgItem(window, kTokenReadList), 1);
  UserClick(GetDlgItem(window, kTokenAttach));
  FindChanges();
  // One event in all: if attaching announced the tag as well as the sweep, there would be two.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 'U');
  EXPECT_EQ(sent[0].index, runner);
  EXPECT_EQ(sent[0].value, 2) << "the licence and tag record";
  sent.clear();
  FindChanges();
  EXPECT_TRUE(sent.empty()) << "nothing goes twice";
  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "", IDYES);
  UserClick(GetDlgItem(window, kTokenDone));
  PumpMessages();
}

TEST_F(TagReadingWindowTest, ARecentReadOfATwoTagAthleteFindsTheCompetitor) {
  const int cls = CreateClass(0, "H21", 0);
  const int runner = AddCompetitor(cls, 23, "Kaksinen Kalle", false);
  PackTagId(CompetitorAt(runner).tag.data(), "1111", 8);
  PackTagId(CompetitorAt(runner).tag2.data(), "2222", 8);
  CreateTagReads(50);
  ASSERT_EQ(AddTagRead(1, 360000, runner), 0);  // tag 1 read: tag 2 is awaited
  // No raw read is posted here; the row comes from the recent reads. Tag 1 of the pair has been
  // read, so the list shows the other one, 2222, and not 1111.
  ASSERT_EQ(OpenTagReading(main), 0);
  const Hwnd window = TokenWindow();
  EXPECT_EQ(Reads(), std::vector<std::string>{"2222"});
  EXPECT_EQ(GetDlgItemText(window, kTokenIdentifier), "2222");
  // Choosing the row finds the competitor through the second tag and fills the competitor list,
  // the bib and the tag 2 field checked below.
  UserSelectItem(GetDlgItem(window, kTokenReadList), 0);
  const Hwnd competitors = GetDlgItem(window, kTokenCompetitors);
  ASSERT_EQ(ListBoxGetCount(competitors), 1);
  EXPECT_EQ(ListBoxGetText(competitors, 0), "23 Kaksinen Kalle");
  EXPECT_EQ(GetDlgItemInt(window, kTokenBib, nullptr, false), 23);
  EXPECT_EQ(GetDlgItemText(window, kTokenTag2), "2222");
  FreeTagReads();
  ScriptMessageBox("Lopetat t\xe4lt\xe4 er\xe4\xe4", "", IDYES);
  UserClick(GetDlgItem(window, kTokenDone));
  PumpMessages();
}

TEST_F(TagReadingWindowTest, RelayLegsFromACard) {
  const int cls = CreateClass(0, "V3", 0);
  ClassAt(cls).legs = 3;
  constexpr int32_t kStart = 3600000;
  const int team = AddCompetitor(cls, 30, "Team", false);
  for (int leg = 1; leg <= 3; ++leg) AddCompetitor(cls, 30, "Leg " + std::to_string(leg), false);
  // Record team + k gets leg k, so leg 0 is the team's own record and 1 to 3 are its runners. All
  // four share one teamWord, 7 << 3 = 56.
  for (int k = 0; k <= 3; ++k) {
    CompetitorAt(team + k).teamWord = static_cast<uint16_t>(7 << 3);
    CompetitorAt(team + k).leg = static_cast<uint8_t>(k);
  }
  CompetitorAt(team).startTime = kStart;
  EmitCard* card = GetEmitCard(4321);
  ASSERT_NE(card, nullptr);
  const uint16_t seconds[] = {10, 1000, 2100, 3000};
  // Card times are in seconds while the records count hundredths, so 10 on the card becomes 1000
  // in a record.
  for (int i = 0; i < 4; ++i) card->time[i] = seconds[i];

  ASSERT_EQ(OpenTagReading(main), 0);
  const Hwnd window = TokenWindow();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kTokenRelayLegs)));
  UserClick(GetDlgItem(window, kTokenRelayLegs));
  SetDlgItemInt(window, kTokenBib, 30);
  UserClick(GetDlgItem(window, kTokenFindBib));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kTokenRelayLegs))) << "a relay class";
  // Three identifiers take the three ways out: 99 is refused for its length, 5555 is long enough
  // but has no punches, and 4321 is the card filled in above.
  SetDlgItemText(window, kTokenIdentifier, "99");
  UserClick(GetDlgItem(window, kTokenRelayLegs));
  EXPECT_EQ(GetDlgItemText(window, kTokenStatus), "Tunnistekent\xe4n 1 tieto liian lyhyt");
  SetDlgItemText(window, kTokenIdentifier, "5555");
  UserClick(GetDlgItem(window, kTokenRelayLegs));
  EXPECT_EQ(GetDlgItemText(window, kTokenStatus), "Tagille ei l\xf6ytynyt leimauksia");
  SetDlgItemText(window, kTokenIdentifier, "4321");
  UserClick(GetDlgItem(window, kTokenRelayLegs));
  EXPECT_EQ(GetDlgItemText(window, kTokenStatus), "Viestin vaihtoajat merkattu");

  // The first card time moves the start, and each later one ends a leg and starts the next. Leg 2
  // runs from 1000 * 100 = 100000 to 2100 * 100 = 210000 after kStart, a total of 110000. The
  // team's own record spans the whole relay, from the start of leg 1 to the finish of leg 3.
  struct Expect {
    int record;
    int32_t start, finish;
  } expected[] = {
      {team, kStart + 1000, kStart + 300000},
      {team + 1, kStart + 1000, kStart + 100000},
      {team + 2, kStart + 100000, kStart + 210000},
      {team + 3, kStart + 210000, kStart + 300000},
  };
  for (const Expect& e : expected) {
    const Competitor& c = CompetitorAt(e.record);
    EXPECT_EQ(c.startTime, e.start) << "record " << e.record;
    EXPECT_EQ(c.finishTime, e.finish) << "record " << e.record;
    EXPECT_EQ(c.totalTime, e.finish - e.start) << "record " << e.record;
  }
  // The card number also becomes the tag of the team's own record, in packed form.
  TagId tag{};
  PackTagId(tag.data(), "4321", 8);
  EXPECT_EQ(CompetitorAt(team).tag, tag);
  DestroyWindow(window);
  RemoveEmitCard(4321);
}

// Fields may be parted by a semicolon, a carriage return or a line feed, and the number is taken
// from the one led by N wherever it stands. The result 0 means that no number was found, as for an
// N with no digits after it.
TEST(TagReadTextTest, EcbNumbers) {
  struct Case {
    std::string text;
    long number;
  } cases[] = {
      {"N4711", 4711},
      {"C1;N4711;T10:00:00", 4711},
      {"C1\rN22\n", 22},
      {"C1\nT10;N", 0},
      {std::string("C1\x03N5", 4), 0},  // after the end of the text
      {"n5;X6", 0},                     // fields are led by upper-case letters
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseEcbTagNumber(c.text), c.number) << c.text;
}

TEST(TagReadTextTest, TagReportPackets) {
  // The explicit lengths matter: built from the literal alone, a string would stop at its first
  // zero byte. The packet refused with -2 differs from this header in its ninth byte, which is 0
  // there and 1 here.
  const std::string header("\x0a\x00\x00\x01\x00\x00\x22\x00\x01\x00", 10);
  struct Case {
    const char* what;
    std::string packet;
    int result;
    // Each identifier is stored as a length byte and then its bytes in reverse order, with a zero
    // byte closing the list. The record 00 07 00 00 02 34 12 thus gives 02 12 34, and a report
    // with no usable record gives just the closing zero.
    std::string ids;
  } cases[] = {
      {"two records", header + std::string("\x02" "\x00\x07\x00\x00\x02\x34\x12" "\x00\x06\x00\x00\x01\xab", 15), 2,
       std::string("\x02\x12\x34\x01\xab\x00", 6)},
      {"not a tag report", std::string(10, '\0'), -1, ""},
      {"no identifiers", std::string("\x0a\x00\x00\x01\x00\x00\x22\x00\x00\x00\x01", 11), -2, ""},
      {"a record past the end", header + std::string("\x01" "\x00\x20\x00\x00\x09\x01", 7), 0, std::string(1, '\0')},
      {"a record shorter than its id", header + std::string("\x01" "\x00\x05\x00\x00\x02\x01\x02", 8), 0,
       std::string(1, '\0')},
      {"more records counted than sent", header + std::string("\x05" "\x00\x06\x00\x00\x01\x07", 7), 1,
       std::string("\x01\x07\x00", 3)},
  };
  // A record whose stated length runs past the packet, or is too short for its identifier, adds
  // nothing to the result. A count of 5 with one record sent still yields that one. For negative
  // results the contents of ids are left unchecked.
  for (const Case& c : cases) {
    std::string ids;
    EXPECT_EQ(ParseTagReport(&ids, c.packet), c.result) << c.what;
    if (c.result >= 0) {
      EXPECT_EQ(ids, c.ids) << c.what;
    }
  }
}

}  // namespace
}  // namespace tikora
