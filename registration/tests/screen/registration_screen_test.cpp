// Screenshots of the class maintenance window, every page of the class sheet and the
// registration dialogs on a real X server (an Xvfb of the test's own), each opened the
// way the operator opens it in the running program, written to screenshots/ for a
// person to look at.
#include <gtest/gtest.h>

#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "platform/window/property_sheet.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/class_selection.h"

// Drives the program's modal dialogs from inside their own message loops and saves pictures of
// them. The fixture fills the event data and creates a helper window, shooter_, whose procedure
// turns two private messages into ShootActiveDialog and ShootPage. A message is posted to it
// before the command that opens a dialog is sent, because that send returns only when the dialog
// has closed. The handlers picture the active window, then cancel it or post the next page. Name,
// page count, retry count and shot total pass between test and handlers in the fixture's fields.
extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

constexpr uint32_t kShootDialog = WM_APP + 1;
constexpr uint32_t kShootPage = WM_APP + 2;

class RegistrationScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    // These objects outlive a single test, so they are reset before the base set-up to keep one
    // test's state out of the next.
    ClassListView().Reset();
    ClassMaintenance().Reset();
    ClassSheet().Reset();
    ProgramScreenTest::SetUp();
    // A skip or fatal failure in the base set-up returns only from that function, so it has to be
    // checked here too.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* code : {"H21", "N21", "H40", "VIESTI"}) CreateClass(0, code, 0);
    // VIESTI is the fourth class created, hence number 4; its legs must be set before the leg
    // classes are added.
    ClassAt(4).legs = 3;
    AddRelayLegClasses(4);
    AddRelayTeam(4, 101, "Vuokatti Ski", "Vuokatti 1", 0);
    ClassSelection().currentClass = 4;
    ClassAt(1).distance = 15.0f;
    ClassAt(1).fee = 1500;
    // Bibs 1 to 4 go to class 1, bibs 5 and 6 to class 2.
    for (int bib = 1; bib <= 6; ++bib) AddCompetitor(bib <= 4 ? 1 : 2, bib, "Hiihtaja Testi", false);
    SetClassPointNode(1, 5.0f, 60000, 'A', 'V', 70);
    SetClassPointNode(1, 5.0f, 120000, 'V', 'V', 70);
    SetPointNode(false, 1, 7.5f, 6000, 'B');
    Sarjatarkistus();
    WindowDescription windowDescription;
    windowDescription.style = 0;
    windowDescription.proc = [this](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      if (message == kShootDialog) ShootActiveDialog();
      else if (message == kShootPage) ShootPage(static_cast<int>(wParam));
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(IsWindow(shooter_));
  }

  void TearDown() override {
    // shooter_ is still 0 when SetUp returned early, so the handle is tested first.
    if (IsWindow(shooter_)) DestroyWindow(shooter_);
    ClassListView().Reset();
    ProgramScreenTest::TearDown();
  }

  std::string MoreIni() const override { return "[RADAT]\r\nA-rata=31;32;33\r\nB-rata=41;42\r\n"; }

  // Posts the message again so the dialog's loop can run in between. The 200th call in a row gives
  // up and posts nothing; the count restarts at each successful shot.
  bool Retry(uint32_t message, WParam wParam) {
    if (++tries_ >= 200) return false;
    PostMessage(shooter_, message, wParam, 0);
    return true;
  }

  // The maintenance window, then its sheet on the selected class page by page.
  void ShootActiveDialog() {
    const Hwnd dialog = GetActiveWindow();
    // The class window can be active before its list exists; a shot then would lack the list.
    const bool listPending = IsWindow(dialog) && GetDialogTemplateName(dialog) == "SARJAHOITO" &&
                             !IsWindow(ClassListView().window);
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog) || listPending) {
      Retry(kShootDialog, 0);
      return;
    }
    tries_ = 0;
    shots_ += ShootWindow(display_, dialog, "registration_" + name_, oldFolder_);
    if (GetDialogTemplateName(dialog) != "SARJAHOITO") {
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    maintenance_ = dialog;
    // Posted first, since the next send runs the whole sheet and returns after ShootPage has
    // cancelled it; only then does kClassDone close the class window.
    PostMessage(shooter_, kShootPage, 0, 0);
    SendMessage(dialog, WM_COMMAND, kClassInfo, 0);
    SendMessage(dialog, WM_COMMAND, kClassDone, 0);
  }

  void ShootPage(int page) {
    const Hwnd sheet = GetActiveWindow();
    // While the window that opens the sheet is still the active one, it must not be taken for the
    // sheet.
    if (!IsWindow(sheet) || sheet == maintenance_ || !IsWindowVisible(sheet)) {
      Retry(kShootPage, static_cast<WParam>(page));
      return;
    }
    tries_ = 0;
    // With pages_ at 6, messages 0 to 5 each picture a page and message 6 cancels the sheet.
    if (page >= pages_) {
      PropSheetPressButton(sheet, PSBTN_CANCEL);
      return;
    }
    PropSheetSetCurSel(sheet, page);
    shots_ += ShootWindow(display_, sheet, sheetName_ + std::to_string(page), oldFolder_);
    PostMessage(shooter_, kShootPage, static_cast<WParam>(page + 1), 0);
  }

  void ShootCommand(int command, const std::string& name, LParam lParam = 0) {
    name_ = name;
    tries_ = 0;
    PostMessage(shooter_, kShootDialog, 0, 0);
    SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(command), lParam);
    PumpMessages();
  }

  // Opens the competitor sheet as the time list does and photographs every page.
  void ShootCompetitorSheet(int competitor) {
    sheetName_ = "registration_competitor_sheet_";
    pages_ = 6;
    // The main window takes the opener's role here, so ShootPage waits until the sheet replaces it
    // as the active window.
    maintenance_ = MainWindow();
    tries_ = 0;
    PostMessage(shooter_, kShootPage, 0, 0);
    EditCompetitor(MainWindow(), competitor);
    PumpMessages();
  }

  std::string sheetName_ = "registration_class_sheet_";
  int pages_ = kClassPages;
  Hwnd shooter_ = 0;
  Hwnd maintenance_ = 0;
  std::string name_;
  int tries_ = 0;
  int shots_ = 0;
};

TEST_F(RegistrationScreenTest, ClassMaintenanceAndEveryClassSheetPage) {
  // SetUp leaves the relay class selected; class 1 is the one given a distance, fee and points to
  // show on the pages.
  ClassSelection().currentClass = 1;
  ShootCommand(kCmdClassMaintenance, "class_maintenance");
  // One shot of the class window itself plus one for each sheet page.
  EXPECT_EQ(shots_, 1 + kClassPages);
}

TEST_F(RegistrationScreenTest, EveryCompetitorSheetPage) {
  SetPointNode(true, 0, 5.0f, 3720000, 'V');
  SetLapTimeLimits(1, 6000, 30000, 3);
  SetPointNode(true, 0, -1.0f, 3630000, 'C');
  ShootCompetitorSheet(0);
  EXPECT_EQ(shots_, 6);
}

TEST_F(RegistrationScreenTest, RegistrationDialogs) {
  ShootCommand(1035, "licence_registration");
  ShootCommand(1088, "relay_teams");
  ShootCommand(40038, "relay_team_data");
  ShootCommand(40073, "registration_status");
  ShootCommand(1052, "club_envelopes");
  ShootCommand(40006, "checks");
  // The clipboard must hold a tab-separated entry before the command that opens the clipboard
  // dialog.
  SetClipboardText("100\tKorhonen Liisa\t2008\tN21\tKalevan Kisa\r\n");
  ShootCommand(40040, "clipboard_registration");
  ShootCommand(40022, "mass_registration");
  EXPECT_EQ(shots_, 8);
}

}  // namespace
}  // namespace tikora
