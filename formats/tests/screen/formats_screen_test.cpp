// Screenshots of the import, export and federation dialogs on a real X server (an Xvfb
// of the test's own), each opened from its menu command in the running program over a
// small competition, written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/ini.h"
#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/comments.h"
#include "results/tests/list_competition.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

constexpr uint32_t kShootMessage = WM_APP + 1;
constexpr uint32_t kEndMessage = WM_APP + 2;

class FormatsScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    // The FIS and federation dialogs keep their values beside the competition file.
    const std::string file = dir_.File("kisa.dat");
    SetWindowText(MainWindow(), file);
    FixCommentFileName();
    ProfileWriteString("RACEINFO", "PLACE", "Vuokatti", dir_.File("kisa.txt"));
    ProfileWriteString("JURYINFO", "TD", "M\xe4ki;Matti;FIN;1234", dir_.File("kisa.txt"));
    ProfileWriteString("Hiihtoluokat", "YL", "Yleiset", dir_.File("Tikora.ini"));
    ProfileWriteString("Hiihtoluokat", "NU", "Nuoret", dir_.File("Tikora.ini"));
    WindowDescription windowDescription;
    windowDescription.style = 0;
    windowDescription.proc = [this](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      if (message == kShootMessage) ShootActiveDialog();
      else if (message == kEndMessage && IsWindow(static_cast<Hwnd>(wParam))) EndDialog(static_cast<Hwnd>(wParam), IDCANCEL);
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(IsWindow(shooter_));
  }

  void TearDown() override {
    if (IsWindow(shooter_)) DestroyWindow(shooter_);
    CommentFile().Reset();
    ProgramScreenTest::TearDown();
  }

  void ShootActiveDialog() {
    const Hwnd dialog = GetActiveWindow();
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog)) {
      if (++tries_ < 200) PostMessage(shooter_, kShootMessage, 0, 0);
      return;
    }
    shotTemplate_ = GetDialogTemplateName(dialog);
    shot_ = ShootWindow(display_, dialog, "formats_" + name_, oldFolder_);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
  }

  void ShootCommand(int command, const std::string& name, const std::string& templateName) {
    name_ = name;
    shot_ = false;
    shotTemplate_.clear();
    tries_ = 0;
    PostMessage(shooter_, kShootMessage, 0, 0);
    SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(command), 0);
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    PumpMessages();
  }

  Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  std::string name_;
  std::string shotTemplate_;
  bool shot_ = false;
  int tries_ = 0;
};

TEST_F(FormatsScreenTest, EveryFormatsDialogOnTheScreen) {
  ShootCommand(1143, "transfer_format", "EXCEL_PARAMETRIT");
  ShootCommand(40268, "search_and_change", "MANIPULAATTORI");
  ShootCommand(40118, "fis_points", "FISPOINTS");
  ShootCommand(40120, "fis_cover", "FIS_KANSI");
  ShootCommand(40221, "ski_federation_xml", "DOR_KANSI");
}

}  // namespace
}  // namespace tikora
