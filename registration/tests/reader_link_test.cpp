// Reads of the three reader kinds reach the registration desk, the identity page of the
// competitor sheet and the mass registration as the device threads post them, through
// the reader link the program has from the start.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/ecb.h"
#include "devices/emit250.h"
#include "devices/tag_reading_window.h"
#include "network/connection_threads.h"
#include "network/peer_tables.h"
#include "platform/window/headless.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/mass_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// One read as its device posts it to the window that holds the reader.
struct Read {
  const char* what;
  std::function<void()> post;
  std::string shown;  // in the tag field; empty: the field keeps what it had
};

// An Emit frame as the reader's thread hands it on: decoded, the card number in bytes
// 2..4, low byte first, a header that sums up, and a closing zero.
std::string EmitFrame(uint32_t card) {
  std::string frame(kEmitFrameSize, '\0');
  frame[0] = frame[1] = '\xff';
  frame[2] = static_cast<char>(card & 0xFF);
  frame[3] = static_cast<char>((card >> 8) & 0xFF);
  frame[4] = static_cast<char>((card >> 16) & 0xFF);
  // The header's bytes 2..9 sum to zero modulo 256.
  frame[5] = static_cast<char>((256 - ((card & 0xFF) + ((card >> 8) & 0xFF) + ((card >> 16) & 0xFF)) % 256) % 256);
  return frame + '\0';
}

void PostToReceiver(int kind, std::unique_ptr<Payload> payload) {
  const Hwnd receiver = Network().readReceiverWindow.load();
  ASSERT_TRUE(IsWindow(receiver));
  PostOwned(receiver, WM_COMMAND, MakeWParam(kCmdRawRead, static_cast<uint32_t>(kind)), std::move(payload));
}

std::vector<Read> Reads() {
  return {
      // The ECB reader's own dispatch finds the receiver.
      {"ECB message", [] { DispatchEcbMessage("\x02" "C3;N0A1B2C3D;E10:30:00.000\x03", MainWindow(), 0); },
       "0A1B2C3D"},
      {"tag report",
       [] {
         TagPacket packet;
         packet.bytes = {127, 0, 0, 1};
         const std::string report = std::string("\x00\x00\x22\x00\x01\x00", 6) +
                                    std::string("\x02" "\x00\x07\x00\x00\x02\x34\x12" "\x00\x06\x00\x00\x01\xab", 15);
         packet.bytes.insert(packet.bytes.end(), report.begin(), report.end());
         PostToReceiver(kRawTagPacket, MakePayload(std::move(packet)));
       },
       "1234,AB"},
      {"Emit frame", [] { PostToReceiver(kRawEmitFrame, MakePayload(EmitFrame(123456))); }, "123456"},
      // Nothing usable: the field keeps the card number.
      {"ECB message without a tag", [] { DispatchEcbMessage("\x02" "C3;E10:30:00.000\x03", MainWindow(), 0); }, ""},
      {"short Emit frame", [] { PostToReceiver(kRawEmitFrame, MakePayload(std::string("\xff\xff\x01", 3))); }, ""},
  };
}

class ReaderLinkTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    LicenceRegistration().Reset();
    LicenceDb().Reset();
  }
  void TearDown() override {
    CompetitorSheet().useReader = false;
    LicenceDb().Reset();
    SheetTest::TearDown();
  }

  // Feeds every read to the window `reader` finds in the dialog `templateName`, one read
  // per turn of its loop, and checks the tag field after each. The steps run once the
  // dialog is opened, after this returns: they hold what they use.
  void Feed(const char* templateName, std::function<Hwnd(Hwnd)> reader, int tagField,
            std::function<void(Hwnd)> finish) {
    auto reads = std::make_shared<std::vector<Read>>(Reads());
    auto expected = std::make_shared<std::string>();
    for (size_t k = 0; k <= reads->size(); ++k) {
      ScriptDialog(templateName, [=](Hwnd d) {
        const Hwnd target = reader(d);
        if (k > 0) {
          const Read& last = (*reads)[k - 1];
          if (!last.shown.empty()) *expected = last.shown;
          EXPECT_EQ(GetDlgItemText(target, tagField), *expected) << templateName << ": " << last.what;
        }
        if (k < reads->size()) {
          EXPECT_EQ(Network().readReceiverWindow.load(), target) << templateName;
          (*reads)[k].post();
        } else {
          finish(d);
        }
      });
    }
  }
};

TEST_F(ReaderLinkTest, TheRegistrationDeskTakesEveryKindOfRead) {
  Feed("LISENSSIT", [](Hwnd d) { return d; }, registration_ids::kTagEdit,
       [this](Hwnd d) { Click(d, registration_ids::kDone); });
  RegisterFromLicenceDb(owner);
  EXPECT_EQ(Network().readReceiverWindow.load(), Hwnd{0});
}

TEST_F(ReaderLinkTest, TheMassRegistrationTakesEveryKindOfRead) {
  Feed("MASSAILMO", [](Hwnd d) { return d; }, kMassTags, [this](Hwnd d) { Click(d, kMassDone); });
  RegistrationCommand(owner, kCmdMassRegistration, 0, 0);
  EXPECT_EQ(Network().readReceiverWindow.load(), Hwnd{0});
}

TEST_F(ReaderLinkTest, TheIdentityPageTakesEveryKindOfRead) {
  const int who = AddCompetitor(1, 5, "Aho Anna", false);
  // The page holds the reader while its box is checked.
  ScriptDialog("KILPAILIJA", [this](Hwnd sheet) { Click(PropSheetGetPage(sheet, 0), sheet_ids::kUseReader); });
  Feed("KILPAILIJA", [](Hwnd sheet) { return PropSheetGetPage(sheet, 0); }, sheet_ids::kTags,
       [](Hwnd sheet) { EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK)); });
  EditCompetitor(owner, who);
  EXPECT_EQ(FormatTags(CompetitorAt(who)), "123456") << "the card number read is the competitor's tag";
}

}  // namespace
}  // namespace tikora
