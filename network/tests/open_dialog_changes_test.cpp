// What a dialog left open changes here goes to the other workstations, whatever blocks
// arrive and are applied before it closes: the desk entering many competitors while
// another workstation times them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/work_folder.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/peer_tables.h"
#include "network/tests/peer_outbox_catch.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/mass_registration.h"
#include "services/class_selection.h"

namespace tikora {
namespace {

class OpenDialogChangesTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    main_ = testing::SetUpWorkstation(200, 1);
    for (int bib = 1; bib <= 3; ++bib) AddCompetitor(1, bib, "Hiihtaja " + std::to_string(bib), false);
    TakeAllAsKnown();
    ClassSelection().Reset();
    ClassSelection().currentClass = 1;
    EventOutputMask() |= kNetworkOutputBit;
    SetFoundChangeSink(SendFoundChanges);
  }
  void TearDown() override {
    EventApply().Reset();
    Network().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Another workstation's finish of `bib`, applied as the window applies a peer's block.
  static void FinishFromPeer(int bib, const char* time) {
    char text[48];
    snprintf(text, sizeof text, "LH21   %04d %s", bib, time);
    std::string body = text;
    ApplyReceivedInOrder(body);
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
};

// Each entry of the desk reaches the peers, though the other workstation's finishes
// were applied between them, with the dialog open.
TEST_F(OpenDialogChangesTest, MassRegistrationEntriesGoOutThoughBlocksArriveMeanwhile) {
  testing::PeerOutboxCatch peer;
  platform::ScriptDialog("MASSAILMO", [](platform::Hwnd d) {
    for (int n = 0; n < 3; ++n) {
      platform::UserSetText(platform::GetDlgItem(d, kMassBib), std::to_string(50 + n));
      platform::UserSetText(platform::GetDlgItem(d, kMassName), "Uusi Tulija " + std::to_string(n));
      platform::UserSetText(platform::GetDlgItem(d, kMassClub), "Oma Seura");
      platform::UserClick(platform::GetDlgItem(d, kMassAdd));
      FinishFromPeer(1 + n, "10.30.00,00");
    }
    platform::UserClick(platform::GetDlgItem(d, kMassDone));
  });
  OpenMassRegistration(main_);
  FindChanges();  // as the main window does after the command
  platform::PumpMessages();
  std::vector<std::string> entries;
  for (const std::string& block : peer.Take()) {
    if (block.rfind("UH21   005", 0) == 0) entries.push_back(block.substr(0, 11));
    EXPECT_NE(block.rfind("LH21   000", 0), 0u) << "the peer's finish is not sent back: " << block.substr(0, 30);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"UH21   0050", "UH21   0051", "UH21   0052"}));
  for (int bib = 1; bib <= 3; ++bib) EXPECT_NE(CompetitorAt(FindCompetitorByClassBib(1, bib)).finishTime, 0);
}

}  // namespace
}  // namespace tikora
