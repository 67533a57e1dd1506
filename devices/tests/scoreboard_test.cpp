// The result scoreboard: frames byte for byte, the character table, the standings
// pages, and the board played over a pseudo-terminal and a loopback socket from TAULU
// and YHTEYS.
#include "devices/scoreboard.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "devices/menu_commands.h"
#include "devices/scoreboard_ring.h"
#include "devices/tests/device_test_support.h"
#include "services/time_assign.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "results/placings.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Renders bytes as spaced hex pairs, so that a failed comparison shows which byte differs and
// control bytes stay readable.
std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, a space and the terminating zero fill the buffer exactly.
  char b[4];
  // Read as unsigned, a byte such as 0xE4 prints as two digits; a signed char would widen to
  // FFFFFFE4.
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

class ScoreboardTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Scoreboard().Reset();
    Event().Reset();
    Network().Reset();
    ResetScoreboardRing();
    // Every COM port first leads to a path that does not exist, so no test can open a real port of
    // the machine. A test that needs a port binds it to its own pseudo-terminal.
    for (int n = 1; n <= 30; ++n) BindPath(n, "/nonexistent/ttyT" + std::to_string(n));
  }
  void TearDown() override {
    // The window goes before the reset, which would clear the handle needed to destroy it.
    if (Scoreboard().window && IsWindow(Scoreboard().window)) DestroyWindow(Scoreboard().window);
    Scoreboard().Reset();
    Network().Reset();
    DeviceTest::TearDown();
    Event().Reset();
  }
};

TEST_F(ScoreboardTest, FramesByteForByte) {
  // The byte before the closing 03 sums 20, 00, 0C, the sequence and the payload: 32 + 0 + 12 + 1
  // + 65 = 110, or 6E. The length 0A is one less than the 11 bytes of the frame.
  EXPECT_EQ(Hex(ScoreboardFrame("A")), "02 0A 20 00 0C 01 41 17 00 6E 03");
  // Sequence 2 and a payload 0x02 stand twice, count once in the sum, twice in the length.
  EXPECT_EQ(Hex(ScoreboardFrame(std::string(1, '\x02'))), "02 0C 20 00 0C 02 02 02 02 17 00 30 03");
  Scoreboard().sequence = 255;
  // Building a frame takes the next sequence number from the shared state, so two equal calls
  // differ in byte 5. Zero is skipped when the number wraps.
  EXPECT_EQ(ScoreboardFrame("x")[5], '\xff');
  EXPECT_EQ(ScoreboardFrame("x")[5], '\x01') << "after 255 comes 1";
  EXPECT_EQ(ScoreboardFrame(std::string(121, 'a')), "");
  // The refused frame of 121 characters used up no number, so this one gets 2: 120 characters, 10
  // bytes around them and the doubled 2 make 131.
  EXPECT_EQ(ScoreboardFrame(std::string(120, 'a')).size(), 131u) << "sequence 2 stands twice";
  // The length is checked before the connection: too long a text gives -1 even though no board is
  // connected.
  EXPECT_EQ(SendScoreboardFrame(std::string(121, 'a')), -1);
  EXPECT_EQ(SendScoreboardFrame("a"), 0) << "no connection";
}

TEST_F(ScoreboardTest, CharacterTable) {
  ProfileWriteString("TTAULU_KOODIT", "A", "B", Ini());
  // Two digits are a decimal character code, so this maps 'C' to 'D'. A single digit, as in the
  // next key, is the character itself, and a leading apostrophe marks a literal character.
  ProfileWriteString("TTAULU_KOODIT", "67", "68", Ini());
  ProfileWriteString("TTAULU_KOODIT", "7", "'x", Ini());
  ProfileWriteString("TTAULU_KOODIT", "00", "5", Ini());
  // Only three of the four entries count, because the one for code 00 is refused.
  EXPECT_EQ(LoadScoreboardCodes(), 3);
  const auto& codes = Scoreboard().codes;
  EXPECT_EQ(codes['A'], 'B');
  EXPECT_EQ(codes['C'], 'D');
  EXPECT_EQ(codes['7'], 'x');
  // Characters without an entry keep a built-in translation: Latin-1 0xE4 becomes 0x84, the same
  // letter in the DOS code page.
  EXPECT_EQ(codes[0xE4], 0x84);
  EXPECT_EQ(codes['\n'], 0);
  // Rows: the prefix, the translated characters, LF dropped; 34 characters make a row.
  const std::vector<std::string> rows = ScoreboardRows("A\xe4\r\n" + std::string(40, 'z') + "\r\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "\x1bxy  \x1btxB\x84");
  EXPECT_EQ(rows[1].size(), 8u + 34u);
  EXPECT_EQ(rows[2], "\x1bxy\" \x1btx" + std::string(6, 'z'));
}

TEST_F(ScoreboardTest, StandingsPagesOfTwentyRestartAtOne) {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 20; ++bib) {
    const int i = AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false);
    SetStartTime(i, T(10, 0, 0, 0), false, false);
    // Each bib finishes one second after the one before, so place and bib number are the same.
    SetFinishTimeConfirmed(i, T(10, 30, bib, 0), false, false);
    ComputeClassPlacings(i);
  }
  std::string text;
  // The result is the place at which the next page starts: 1 to 9, 10 to 18, then the last two.
  // From 21 nobody is left, and 0 says so.
  EXPECT_EQ(FormatClassStandings(&text, cls, 1), 10);
  EXPECT_EQ(FormatClassStandings(&text, cls, 10), 19);
  EXPECT_EQ(FormatClassStandings(&text, cls, 19), 21);
  EXPECT_EQ(FormatClassStandings(&text, cls, 21), 0);
  std::string row;
  FormatStandingRow(CompetitorAt(0), &row);
  EXPECT_EQ(row.substr(0, 16), "  1.Hiihtaja 1  ");
  EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
}

TEST_F(ScoreboardTest, BoardOnAComPortFromTheWindows) {
  PtyPair board;
  BindPath(2, board.path());
  ProfileWriteString("TTAULU", "PORT", "2", Ini());
  EXPECT_EQ(DevicesCommand(main_, 40216, 40216, 0), 0);
  const Hwnd window = Scoreboard().window;
  ASSERT_NE(window, 0u);
  // The script has to be queued before the connect button is clicked, since that click runs the
  // whole dialog.
  ScriptDialog("YHTEYS", [](Hwnd dialog) {
    UserClick(GetDlgItem(dialog, kLinkOpenCom));
    EXPECT_EQ(GetDlgItemText(dialog, kLinkStatus), "Taulu avattu");
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  ASSERT_EQ(Scoreboard().serialSlot, 0);
  SetDlgItemText(window, kBoardPreview, "A");
  // The init command "*ea" first, then the preview's one row.
  Scoreboard().sequence = 5;
  // The literal is split after the escape because 'e' and 'a' are hex digits and would be read as
  // part of it. Building the expected frames advances the sequence, which is therefore set back to
  // 5 before the board sends its own.
  std::string expected = ScoreboardFrame("\x1b" "ea");
  expected += ScoreboardFrame("\x1bxy  \x1btxA");
  Scoreboard().sequence = 5;
  UserClick(GetDlgItem(window, kBoardTransfer));
  EXPECT_EQ(Hex(board.Receive(expected.size())), Hex(expected));
  // Its fields read as the board does: green on black.
  for (int id : {kBoardCountdown, kBoardStatus})
    EXPECT_EQ(SendMessage(window, WM_CTLCOLORSTATIC, 0, static_cast<LParam>(GetDlgItem(window, id))),
              MakeControlColours(0x00FF00, 0x000000)) << id;
  UserClick(GetDlgItem(window, kBoardClose));
  EXPECT_EQ(Scoreboard().window, 0u);
  EXPECT_EQ(Scoreboard().serialSlot, -1);
  // Closing the board also removes its saved port, so the lookup falls back to the default given
  // here.
  EXPECT_EQ(ProfileGetString("TTAULU", "PORT", "gone", Ini()), "gone");
}

TEST_F(ScoreboardTest, APortHasOneOwnerAndOnlyItClosesIt) {
  // A Timy times on COM2: the board's dialog may neither take its port nor release it.
  PtyPair timy, board;
  BindPath(2, timy.path());
  BindPath(3, board.path());
  ASSERT_EQ(StartDevice(kDeviceTimy, 0, 2), 0);
  ProfileWriteString("TTAULU", "PORT", "2", Ini());
  EXPECT_EQ(DevicesCommand(main_, 40216, 40216, 0), 0);
  const Hwnd window = Scoreboard().window;
  ASSERT_NE(window, 0u);
  ScriptDialog("YHTEYS", [](Hwnd dialog) {
    UserClick(GetDlgItem(dialog, kLinkOpenCom));
    EXPECT_EQ(GetDlgItemText(dialog, kLinkStatus), "COM-portti on k\xe4yt\xf6ss\xe4: Alge, Timy");
    // Releasing is refused as well, because the port belongs to the Timy and not to the board.
    UserClick(GetDlgItem(dialog, kLinkReleaseCom));
    EXPECT_EQ(GetDlgItemText(dialog, kLinkStatus), "Portti ei ole taulun: Alge, Timy");
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  EXPECT_EQ(Devices().slots[0].runFlag, 1);
  EXPECT_NE(Devices().slots[0].handle.load(), kNoSerial) << "the Timy's port stays open";
  // An open handle alone does not show that the device still works, so a time is sent through it
  // and must arrive.
  timy.Send(" 0012 C1  12:34:56.7890 00\r");
  EXPECT_TRUE(WaitForTimes(1));

  // The board holds COM3: a device bound there is refused and told who holds it.
  ProfileWriteString("TTAULU", "PORT", "3", Ini());
  ScriptDialog("YHTEYS", [](Hwnd dialog) {
    UserClick(GetDlgItem(dialog, kLinkOpenCom));
    EXPECT_EQ(GetDlgItemText(dialog, kLinkStatus), "Taulu avattu");
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  ScriptMessageBox("Portti COM3 on jo k\xe4yt\xf6ss\xe4: taulu", "Sarjaportin avaus", IDOK);
  // The refusal works the other way round too: the board's hold on COM3 makes the start fail with
  // -3 after the message.
  EXPECT_EQ(StartDevice(kDeviceTimy, 2, 3), -3);
  // The Timy is stopped while its pseudo-terminal still exists; both terminals are local to this
  // test.
  StopDevice(0);
}

TEST_F(ScoreboardTest, BoardBehindASerialServerGetsArrivals) {
  int error = 0;
  // Port 0 lets the system choose a free port, which LocalPort reads back for the address typed
  // below.
  const SocketHandle listener = ListenTcp(0, &error);
  const int cls = CreateClass(0, "H21", 0);
  const int i = AddCompetitor(cls, 7, "Maalinen", false);
  SetStartTime(i, T(10, 0, 0, 0), false, false);
  SetFinishTimeConfirmed(i, T(10, 30, 0, 0), false, false);
  ComputeClassPlacings(i);
  ProfileWriteString("TTAULU", "MITA", "Tulo", Ini());
  EXPECT_EQ(DevicesCommand(main_, 40216, 40216, 0), 0);
  const Hwnd window = Scoreboard().window;
  SocketHandle server = kNoSocket;
  // The connection is accepted on a second thread, as this one is busy running the dialog. The
  // wait is limited to five seconds, so the join cannot hang if the board never connects.
  std::thread accept([&] {
    uint32_t from = 0;
    if (WaitSocket(listener, nullptr, 5000) == WaitResult::Ready) server = AcceptTcp(listener, &from, &error);
  });
  const uint16_t port = LocalPort(listener);
  ScriptDialog("YHTEYS", [port](Hwnd dialog) {
    UserSetText(GetDlgItem(dialog, kLinkAddress), "127.0.0.1:" + std::to_string(port));
    UserClick(GetDlgItem(dialog, kLinkAddIp));
    UserSelectItem(GetDlgItem(dialog, kLinkEntries), 0);
    UserClick(GetDlgItem(dialog, kLinkConnectIp));
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  // The thread writes the accepted socket into a local variable, which may be read only after the
  // join.
  accept.join();
  ASSERT_NE(server, kNoSocket);
  ASSERT_EQ(Scoreboard().netEntry, 0);
  PushScoreboardEvent(static_cast<uint16_t>(i), 0.0f);
  // The push only notifies the window; its preview and the frame to the board follow when the
  // messages are handled.
  PumpMessages();
  EXPECT_NE(GetDlgItemText(window, kBoardPreview).find("H21     7"), std::string::npos) << GetDlgItemText(window, kBoardPreview);
  char buffer[256];
  ASSERT_EQ(WaitSocket(server, nullptr, 5000), WaitResult::Ready);
  EXPECT_GT(ReceiveSome(server, buffer, sizeof buffer, &error), 0);
  EXPECT_EQ(buffer[0], '\x02');
  CloseSocket(server);
  CloseSocket(listener);
}

// A serial-server device that did not start keeps its place: a board added here takes the
// next one, and deleting the failed entry frees its place.
TEST_F(ScoreboardTest, ABoardAddedNeverTakesThePlaceOfADeviceThatDidNotStart) {
  EXPECT_EQ(DevicesCommand(main_, 40216, 40216, 0), 0);
  const Hwnd window = Scoreboard().window;
  NetDeviceEntry& failed = Network().netDevices[0];
  SetNetDeviceEntry(0, 139, 0x0100007f, 4001);
  failed.state = -1;
  // A thread that has run to its end stays joinable until it is joined, and destroying or
  // overwriting it in that state would terminate the program. This is what a failed device leaves
  // behind.
  failed.thread = std::thread([] {});
  ScriptDialog("YHTEYS", [](Hwnd dialog) {
    UserSetText(GetDlgItem(dialog, kLinkAddress), "127.0.0.1:4002");
    UserClick(GetDlgItem(dialog, kLinkAddIp));
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  EXPECT_EQ(Network().netDevices[0].port, 4001) << "the failed device keeps its place";
  EXPECT_EQ(Network().netDevices[1].port, 4002);
  ScriptDialog("YHTEYS", [](Hwnd dialog) {
    const Hwnd entries = GetDlgItem(dialog, kLinkEntries);
    // The low 16 bits of the item data hold the entry's index, so the failed entry is found
    // whatever its row in the list.
    for (int row = 0; row < ListBoxGetCount(entries); ++row)
      if ((ListBoxGetItemData(entries, row) & 0xFFFF) == 0) UserSelectItem(entries, row);
    UserClick(GetDlgItem(dialog, kLinkDeleteIp));
    UserClick(GetDlgItem(dialog, kLinkClose));
  });
  UserClick(GetDlgItem(window, kBoardConnect));
  // Deleting the entry has to join the thread before the place can be given to another device.
  EXPECT_FALSE(Network().netDevices[0].thread.joinable()) << "its ended thread is joined";
  EXPECT_TRUE(NetDeviceSlotFree(Network().netDevices[0]));
}

}  // namespace
}  // namespace tikora::testing
