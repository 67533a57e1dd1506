// Screenshots of the import, export and federation dialogs on a real X server (an Xvfb
// of the test's own), each opened from its menu command in the running program over a
// small competition, written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "platform/ini.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/comments.h"
#include "results/tests/screen/dialog_shot_fixture.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

class FormatsScreenTest : public DialogShotTest {
 protected:
  FormatsScreenTest() : DialogShotTest("formats_") {}

  void SetUp() override {
    DialogShotTest::SetUp();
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
    checkCaptions_ = true;
  }

  void TearDown() override {
    CommentFile().Reset();
    DialogShotTest::TearDown();
  }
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
