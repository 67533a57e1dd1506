// MASSAILMO on command 40022: one class, many competitors, tags from a reader.
#include "registration/mass_registration.h"

#include <gtest/gtest.h>

#include "core/competitor_table.h"
#include "core/text_utils.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/peer_tables.h"
#include "platform/window/headless.h"
#include "registration/aux_classes.h"
#include "registration/class_delete.h"
#include "registration/competitor_sheet.h"
#include "registration/menu_commands.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Drives the mass registration dialog with scripted typing and clicks, then compares what its
// fields show with what reaches the competitor records. SetUp gives class 1 a start rule and
// creates one auxiliary class, so an added entrant's start time and membership can be worked out
// in advance. Scripts are queued first and run while RegistrationCommand has the dialog open; for
// that reason they may capture locals by reference, and the records are checked after the command
// returns. Messages come in from a tag reader and from another workstation in the middle of a
// session.
class MassRegistrationTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassAt(1).firstNumber = 1;
    ClassAt(1).firstStart = 3600000;
    // One unit of interval is worth 100 units of start time: 30 gives 3000 per bib, so bib 10
    // starts at 3600000 + 9 * 3000 = 3627000.
    ClassAt(1).interval = 30;
    ClassAt(1).parallel = 1;
    aux = CreateClass(0, "APU", 0);
    ClassAt(aux).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
    ClassSelection().currentClass = 1;
    // A reader packet is a text of tag digits here.
    Links().rawReadText = [](int, LParam block) { return std::string(reinterpret_cast<const char*>(block)); };
  }
  int aux = 0;
};

TEST_F(MassRegistrationTest, CompetitorsFollowEachOtherWithBibsStartsAndTags) {
  static const char packet[] = "0A1B2C";
  int firstBib = 0;
  ScriptDialog("MASSAILMO", [&](Hwnd d) {
    EXPECT_EQ(Network().readReceiverWindow.load(), d) << "the reader reaches the dialog";
    firstBib = GetDlgItemInt(d, kMassBib);
    EXPECT_EQ(firstBib, HighestBibInClass(1) + 1);
    EXPECT_TRUE(IsDlgButtonChecked(d, kMassTidyName));
    Type(d, kMassName, "matti juhani virtanen");
    Type(d, kMassClub, "Vuokatti Ski");
    // Sent, not posted, so the tag field is already filled when the next line reads it.
    SendMessage(d, WM_COMMAND, MakeWParam(kCmdRawRead & 0xFFFF, 4), reinterpret_cast<LParam>(packet));
    EXPECT_EQ(GetDlgItemText(d, kMassTags), "0A1B2C");
    Click(d, kMassAuxBoxes + aux);
    Click(d, kMassAdd);
    EXPECT_EQ(GetDlgItemInt(d, kMassBib), firstBib + 1);
    EXPECT_EQ(GetDlgItemText(d, kMassTags), "");
    // Typing over the proposed bib restarts the count: after 10 the dialog must propose 11, not
    // firstBib + 2.
    Type(d, kMassBib, "10");
    Type(d, kMassName, "Aho Anna");
    Type(d, kMassTags, "11 22");
    Click(d, kMassAdd);
    EXPECT_EQ(GetDlgItemInt(d, kMassBib), 11) << "the bib follows the last added";
    EXPECT_EQ(ListBoxGetCount(Item(d, kMassList)), 2);
    Click(d, kMassDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdMassRegistration, 0, 0), 0);
  EXPECT_EQ(Network().readReceiverWindow.load(), Hwnd{0}) << "and gives it back";
  ASSERT_EQ(Event().CompetitorCount(), 2);
  const Competitor& first = CompetitorAt(0);
  EXPECT_EQ(TrimmedField(first.name.data(), 32), "Matti Virtanen") << "first and last word, capitalised";
  EXPECT_EQ(first.startTime, 3600000 + (firstBib - 1) * 3000);
  EXPECT_EQ(FormatTags(first), "0A1B2C");
  EXPECT_TRUE(IsAuxClassMember(aux, 0));
  EXPECT_EQ(CompetitorAt(1).startTime, 3600000 + 9 * 3000) << "bib 10 starts nine intervals later";
  EXPECT_EQ(FormatTags(CompetitorAt(1)), "11,22");
}

// A tag reader's report as the network's reader connection posts it reaches the tag
// field through the link the registration dialogs have from the start.
TEST_F(MassRegistrationTest, AReaderPacketFillsTheTagField) {
  // Drops the plain-text reader that SetUp installed; with it in place the binary report would be
  // shown as raw characters.
  Links().Reset();
  // The lengths are explicit because the report contains zero bytes, at which a plain literal
  // would end. The tag bytes come low byte first: 34 12 is shown as 1234. The count 15 takes in
  // the closing zero of the second literal.
  const std::string report = std::string("\x00\x00\x22\x00\x01\x00", 6) +
                             std::string("\x02" "\x00\x07\x00\x00\x02\x34\x12" "\x00\x06\x00\x00\x01\xab", 15);
  ScriptDialog("MASSAILMO", [&](Hwnd d) {
    TagPacket packet;
    packet.bytes = {127, 0, 0, 1};
    packet.bytes.insert(packet.bytes.end(), report.begin(), report.end());
    PostOwned(d, WM_COMMAND, MakeWParam(CmdRawTagPacket, 4), MakePayload(std::move(packet)));
  });
  // The packet was posted, so the dialog handles it only after the first script has returned; a
  // second script is needed to see the result.
  ScriptDialog("MASSAILMO", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kMassTags), "1234,AB");
    Click(d, kMassDone);
  });
  RegistrationCommand(owner, kCmdMassRegistration, 0, 0);
}

// Another workstation's entrant and a deletion of a competitor listed before the one just
// added, received while the desk is open: "&Poista" still takes the highlighted row, the
// one added here, not the one that arrived.
TEST_F(MassRegistrationTest, PoistaTakesTheRowAddedHereNotOneReceivedMeanwhile) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  // This competitor takes index 0 and the one added in the dialog index 1. The arrival gets index
  // 2, then deleting bib 1 moves both down, to 0 and 1. A remembered index 1 would now point at
  // the arrival.
  AddCompetitor(1, 1, "Virtanen Matti", false);
  ScriptDialog("MASSAILMO", [&](Hwnd d) {
    Type(d, kMassBib, "2");
    Type(d, kMassName, "Oma Hiihtaja");
    Click(d, kMassAdd);
    ASSERT_EQ(Event().CompetitorCount(), 2);
    std::string arrival = "UH21   0020 NVieras Tulija";
    ApplyReceivedBlock(arrival);
    std::string deletion = "DH21   0001";
    ApplyReceivedBlock(deletion);
    ASSERT_EQ(Event().CompetitorCount(), 2);
    // The question must name bib 2, which shows that the right row was chosen before Yes deletes
    // it.
    ScriptMessageBox("Nro 2 (karsina=0)  Oma Hiihtaja", "Kilpailija poistetaan", IDYES);
    Click(d, kMassDelete);
    Click(d, kMassDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdMassRegistration, 0, 0), 0);
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Vieras Tulija") << "the arrival stays";
}

}  // namespace
}  // namespace tikora
