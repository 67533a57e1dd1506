// Raw reads for the registration dialogs: what an ECB reader's text, a tag reader's
// report and an Emit 250 frame give the tag field, and the reads of a bound reader
// reaching the dialogs that take them once the devices have started.
#include "devices/raw_reads.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "devices/ecb.h"
#include "devices/emit250.h"
#include "devices/menu_commands.h"
#include "devices/tag_reading_window.h"
#include "devices/tag_registration.h"
#include "devices/tests/device_test_support.h"
#include "network/connection_threads.h"
#include "network/peer_tables.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "registration/licence_update.h"
#include "platform/window/headless.h"
#include "registration/aux_classes.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_registration.h"
#include "registration/mass_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"

namespace tikora::testing {
namespace {

using namespace platform;

// An Emit 250 frame of the card, header summing to 0, no punches.
std::string EmitFrame(uint32_t card) {
  std::string f(kEmitFrameSize, '\0');
  f[0] = f[1] = '\xff';
  f[2] = static_cast<char>(card & 0xFF);
  f[3] = static_cast<char>(card >> 8 & 0xFF);
  f[4] = static_cast<char>(card >> 16 & 0xFF);
  unsigned sum = 0;
  for (size_t i = 2; i <= 8; ++i) sum += static_cast<unsigned char>(f[i]);
  f[9] = static_cast<char>((256 - sum % 256) % 256);
  return f;
}

std::string Wire(std::string frame) {
  for (char& c : frame) c = static_cast<char>(c ^ kEmitWireMask);
  return frame;
}

// A tag reader packet as the reader connection hands it on: the reader's address, then
// the report ('"' at 6, flag bit 0 at 8, records with the id least significant first).
TagPacket ReaderPacket(std::initializer_list<std::vector<uint8_t>> ids) {
  std::vector<uint8_t> p = {127, 0, 0, 9, 0, 0, '"', 0, 1, 0, static_cast<uint8_t>(ids.size())};
  for (const std::vector<uint8_t>& id : ids) {
    const std::vector<uint8_t> head = {0, static_cast<uint8_t>(5 + id.size()), 0, 0, static_cast<uint8_t>(id.size())};
    p.insert(p.end(), head.begin(), head.end());
    p.insert(p.end(), id.rbegin(), id.rend());
  }
  return TagPacket{p};
}

template <class T>
std::string TextOf(int kind, T value) {
  std::unique_ptr<Payload> payload = MakePayload(std::move(value));
  return RawReadText(kind, reinterpret_cast<LParam>(payload.get()));
}

TEST(RawReadTextTest, EachKindGivesTheTagFieldItsText) {
  EXPECT_EQ(TextOf(kRawEcbText, std::string("C12;N1A2B3C;E10:30:00.000")), "1A2B3C");
  EXPECT_EQ(TextOf(kRawEcbText, std::string("C12;V2.31")), "") << "a reader's own message holds no tag";
  EXPECT_EQ(TextOf(kRawEmitFrame, EmitFrame(123456) + '\0'), "123456");
  std::string badHeader = EmitFrame(123456);
  badHeader[5] = 1;
  EXPECT_EQ(TextOf(kRawEmitFrame, badHeader + '\0'), "") << "a frame whose header does not sum up";
  EXPECT_EQ(TextOf(kRawEmitFrame, std::string("\xff\xff\x01\x02", 4)), "") << "a cut frame";
  EXPECT_EQ(TextOf(kRawTagPacket, ReaderPacket({{0x12, 0x34}, {0xAB}, {0x99}})), "1234,AB") << "two tags at most";
  TagPacket notReport = ReaderPacket({{0x12}});
  notReport.bytes[6] = 'x';
  EXPECT_EQ(TextOf(kRawTagPacket, notReport), "");
  EXPECT_EQ(TextOf(kRawEcbText, ReaderPacket({{0x12}})), "") << "a block of another kind than told";
  EXPECT_EQ(TextOf(77, std::string("C12;N1A2B3C")), "");
  EXPECT_EQ(RawReadText(kRawEcbText, 0), "");
}

class RawReadDialogTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    Links().Reset();
    Network().readReceiverWindow = 0;
    cls_ = CreateClass(0, "H21", 0);
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "H21", 1990, "Aalto Aki", "\"Kiri\"", ""}});
    // The Emit 250 unit bound as the program binds it at start-up.
    BindPath(1, pty_.path());
    ProfileWriteString("Oletus", "COM1", std::to_string(kDeviceEmit250), Ini());
    ASSERT_EQ(BindConfiguredPorts(), 1);
  }
  void TearDown() override {
    Network().readReceiverWindow = 0;
    Links().Reset();
    DeviceTest::TearDown();
    Event().Reset();
  }
  PtyPair pty_;
  int cls_ = 0;
};

// The mass registration and the registration from the licence database take the tag of
// an ECB reader's message and the card number of an Emit 250 unit in their tag field.
TEST_F(RawReadDialogTest, EcbAndEmitReadsReachTheRegistrationDialogs) {
  ScriptDialog("MASSAILMO", [&](Hwnd d) {
    ASSERT_EQ(Network().readReceiverWindow.load(), d);
    DispatchEcbMessage("C12;N1A2B3C;E10:30:00.000", main_, 0);
    EXPECT_TRUE(WaitFor([&] { return GetDlgItemText(d, kMassTags) == "1A2B3C"; })) << GetDlgItemText(d, kMassTags);
    pty_.Send(Wire(EmitFrame(54321)));
    EXPECT_TRUE(WaitFor([&] { return GetDlgItemText(d, kMassTags) == "54321"; })) << GetDlgItemText(d, kMassTags);
    UserClick(GetDlgItem(d, kMassDone));
  });
  RegistrationCommand(main_, kCmdMassRegistration, kCmdMassRegistration, 0);
  EXPECT_TRUE(times.empty()) << "a read for a registration dialog is not timed";

  ScriptDialog("LISENSSIT", [&](Hwnd d) {
    ASSERT_EQ(Network().readReceiverWindow.load(), d);
    pty_.Send(Wire(EmitFrame(777)));
    EXPECT_TRUE(WaitFor([&] { return GetDlgItemText(d, registration_ids::kTagEdit) == "777"; })) << GetDlgItemText(d, registration_ids::kTagEdit);
    DispatchEcbMessage("C12;N00FF;E10:30:00.000", main_, 0);
    EXPECT_TRUE(WaitFor([&] { return GetDlgItemText(d, registration_ids::kTagEdit) == "00FF"; })) << GetDlgItemText(d, registration_ids::kTagEdit);
    UserClick(GetDlgItem(d, registration_ids::kDone));
  });
  RegistrationCommand(main_, kCmdRegistration, kCmdRegistration, 0);
}

// TAGI_ILMO takes a tag reader's report too, and enters the athlete into the auxiliary
// classes ticked in its boxes.
TEST_F(RawReadDialogTest, TagRegistrationTakesAReportAndAuxiliaryClasses) {
  const int aux = CreateClass(0, "LIS", 0);
  ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
  const int other = CreateClass(0, "D21", 0);
  WriteFileAtomic(WorkFilePath("tunnisteet.csv"), "E00000300;3333\r\n");
  ScriptDialog("TAGI_ILMO", [&](Hwnd d) {
    EXPECT_TRUE(GetDlgItem(d, kTagRegAuxBoxes + aux)) << "a box for the auxiliary class";
    EXPECT_FALSE(GetDlgItem(d, kTagRegAuxBoxes + other)) << "none for an ordinary class";
    EXPECT_FALSE(GetDlgItem(d, kTagRegAuxBoxes)) << "the model box is gone";
    PostOwned(d, WM_COMMAND, MakeWParam(CmdRawRead, kRawTagPacket), MakePayload(ReaderPacket({{0x12, 0x34}, {0xAB, 0xCD}})));
    PumpMessages();
    EXPECT_EQ(GetDlgItemText(d, kTagRegIdentifier), "1234,ABCD");
    SetDlgItemText(d, kTagRegName, "Uusi Urho");
    CheckDlgButton(d, kTagRegAuxBoxes + aux, BST_CHECKED);
    UserClick(GetDlgItem(d, kTagRegAdd));
    UserClick(GetDlgItem(d, kTagRegDone));
  });
  DevicesCommand(main_, 40151, 40151, 0);
  CloseTagFile();
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_NE(IsAuxClassMember(aux, 0), 0);
  EXPECT_EQ(IsAuxClassMember(other, 0), 0);
  TagId tag{}, tag2{};
  PackTagId(tag.data(), "1234", 8);
  PackTagId(tag2.data(), "ABCD", 8);
  EXPECT_TRUE(TagIdsEqual(CompetitorAt(0).tag, tag));
  EXPECT_TRUE(TagIdsEqual(CompetitorAt(0).tag2, tag2));
}

}  // namespace
}  // namespace tikora::testing
