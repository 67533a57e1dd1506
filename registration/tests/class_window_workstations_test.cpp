// What the class maintenance window sends, as a second workstation receives it: the
// network tests' workstation as a process of its own, listening, with this process as
// the workstation where the operator makes the classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/found_changes.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "platform/window/headless.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/class_sheet.h"
#include "registration/menu_commands.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;
using testing::WorkstationProcess;

class ClassWindowWorkstationsTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // The build makes the workstation program with these tests: without it they fail.
    ASSERT_TRUE(std::filesystem::exists(::tikora::test::BuildFile("test_workstation")))
        << ::tikora::test::BuildFile("test_workstation");
    ClassListView().Reset();
    ClassMaintenance().Reset();
    // The same competition as the second workstation's: H21 and N20.
    main_ = testing::SetUpWorkstation(200, 1);
    TakeAllAsKnown();  // B holds the same
    ClassSelection().currentClass = 1;
    // The records carry the fields the settings choose: here those the description holds.
    XmlFields().fields.reset();
    for (int code : {65, 66, 69, 79, 97, 98, 99, 102, 104, 109}) XmlFields().fields.set(static_cast<size_t>(code));
    b_ = std::make_unique<WorkstationProcess>(temp.path().string(), 2);
    ASSERT_TRUE(b_->running());
    const uint16_t port = b_->Listen();
    ASSERT_NE(port, 0);
    SendPeer& p = Network().sendPeers[0];
    p.address = testing::LoopbackAddress(2);
    p.port = port;
    p.blocksSent = 0;
    ASSERT_EQ(MakeConnection(0), 0);
    Network().sendBound = 1;
    EventOutputMask() |= kNetworkOutputBit;
  }
  void TearDown() override {
    b_.reset();
    XmlFields().Reset();
    DestroyClassListView();
    Network().Reset();
    EventOutput().Reset();
    SheetTest::TearDown();
  }

  // B's description once `part` is in it (or what B has after the bound).
  std::string BWith(const std::string& part) {
    return b_->CommandUntil("describe", [&](const std::string& r) { return r.find(part) != std::string::npos; });
  }

  Hwnd main_ = 0;
  std::unique_ptr<WorkstationProcess> b_;
};

TEST_F(ClassWindowWorkstationsTest, ANewClassAndANewRelayClassReachTheOtherWorkstation) {
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      Hwnd name = ShowPage(sheet, 0);
      Type(name, kCode, "D40");
      Type(name, kClassName, "Naiset 40");
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNew));
  });
  ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      Type(ShowPage(sheet, 0), kCode, "V40");
      // Two legs: the relay class and its leg classes fit both workstations' tables.
      Type(ShowPage(sheet, 3), kLegCount, "2");
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    UserClick(GetDlgItem(dialog, kClassNewRelay));
  });
  ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
  RegistrationCommand(main_, kCmdClassMaintenance, 0, 1);
  FindChanges();  // as the main window does after the window
  PumpMessages();
  const int classes = Event().ClassCount();
  ASSERT_GE(classes, 4) << "H21, N20, D40 and the relay class with its legs";

  // B has every class of A, each with its code and name.
  std::string last;
  for (int cls = 1; cls <= classes; ++cls) {
    char text[48];
    const std::string code(text, static_cast<size_t>(CopyField(text, ClassAt(cls).code.data(), 6)));
    const std::string name(text, static_cast<size_t>(CopyField(text, ClassAt(cls).name.data(), 35)));
    last = BWith("|C" + code + "/" + name + "/");
    EXPECT_NE(last.find("|C" + code + "/" + name + "/"), std::string::npos) << code << "\n" << last;
  }
  EXPECT_NE(last.find("|CD40/Naiset 40/"), std::string::npos) << last;
  EXPECT_EQ(last.rfind("competition " + std::to_string(classes) + " ", 0), 0u) << last;
  // The records B applied are the XML records of the classes.
  const std::string applied = b_->Command("applied");
  EXPECT_NE(applied.find("D40"), std::string::npos) << applied;
  EXPECT_NE(applied.find("V40"), std::string::npos) << applied;
}

}  // namespace
}  // namespace tikora
