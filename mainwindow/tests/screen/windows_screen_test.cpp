// The main window's own windows on a real X server (an Xvfb of the test's own), each
// opened from its menu command over a small competition: each comes up with its title
// and controls and closes again, and is written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "core/class_table.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/about_box.h"
#include "mainwindow/captured_times.h"
#include "services/class_selection.h"
#include "mainwindow/follow_windows.h"
#include "services/history_window.h"
#include "mainwindow/settings_dialogs.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/placings.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

class WindowsScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeCompetition();
  }

  std::string MoreIni() const override { return "[Journal]\r\nKorkeus=11\r\n"; }

  void MakeCompetition() {
    const TimeValue now = GetClockTime(kPrecisionSeconds);
    men = CreateClass(0, "H21", 0);
    const char* names[] = {"Virtanen Ville", "Laine Lauri", "M\xe4kinen Matti", "Nieminen Niko", "H\xe4m\xe4l\xe4inen Heikki"};
    for (int i = 0; i < 5; ++i) {
      const int index = AddCompetitor(men, 11 + i, names[i], false);
      FillField(CompetitorAt(index).club.data(), 36, i % 2 ? "Vuokatin Urheilijat" : "Lahden Hiihtoseura");
      SetStartTime(index, now - 100 * (600 + 30 * i), false, false);
    }
    SetClassPointNode(men, 2.5f, 0, 'V', 'V', 'G');
    for (int i = 0; i < 3; ++i) {
      SetPointNode(true, i, 2.5f, static_cast<uint32_t>(now - 100 * (300 - 17 * i)), 'V');
      SetFinishTimeConfirmed(i, now - 100 * (60 - 11 * i), false, false);
      ComputeClassPlacings(i);
    }
    RecountClass(men);
    ClassSelection().lastClass = men;
  }

  // A window its command opened: on the screen with a title, photographed, and gone
  // once it is closed as the title bar's close button closes it.
  void ExpectWindow(Hwnd window, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsWindow(window)) << "the command opened no window";
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(GetWindowText(window).empty()) << "no title";
    Shoot(window, name);
    SendMessage(window, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(window)) << "it did not close";
  }

  // A modal dialog shown modelessly, so the test can photograph it: its title and every
  // control of its template are there (a model control the dialog makes its rows from,
  // `model`, in their place: a control for each class).
  void ShootDialog(const DialogTemplate* t, DialogProc proc, const std::string& name, LParam param = 0,
                   int model = 0) {
    SCOPED_TRACE(name);
    const Hwnd dialog = CreateDialog(MainWindow(), *t, std::move(proc), param);
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(GetWindowText(dialog).empty()) << "no title";
    for (const ControlTemplate& c : t->controls)
      if (c.id > 0 && c.id != model)
        EXPECT_TRUE(GetDlgItem(dialog, c.id)) << "control " << c.id << " \"" << c.text << "\" missing";
    if (model != 0)
      for (int cls = 1; cls <= Event().ClassCount(); ++cls)
        EXPECT_TRUE(GetDlgItem(dialog, model + cls)) << "no box for class " << cls;
    Shoot(dialog, name);
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(dialog));
  }

  LResult Command(int id, LParam lParam = 0) { return SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(id), lParam); }

  int men = 0;
};

TEST_F(WindowsScreenTest, EveryWindowOnTheScreen) {
  Command(CmdFinishFollow);
  ExpectWindow(FollowWindows().finish.window, "mainwindow_finish_follow");
  Command(CmdCompetitorFollow, 4);
  ExpectWindow(FollowWindows().competitor.window, "mainwindow_competitor_follow");
  CurrentSelection().splitCount = 1;
  CurrentSelection().splitDistances[0] = 2.5f;
  SetPointNode(true, 3, 2.5f, 0, 'V');
  Command(CmdSplitForecast, 3);
  ExpectWindow(FollowWindows().split.window, "mainwindow_split_follow");
  Command(CmdBestSplits);
  ExpectWindow(FollowWindows().bestSplits.window, "mainwindow_best_splits");
  Command(CmdClassFollow, men);
  ExpectWindow(ClassAt(men).followWindow, "mainwindow_class_follow");
  Command(CmdToggleJournal);
  for (int i = 0; i < 3; ++i) AddHistoryLine(i, kHistoryFinish);
  AddHistoryLine(4, kHistoryStart);
  AddHistorySplitLine(0, 'V', static_cast<int32_t>(GetClockTime(kPrecisionSeconds)), 2.5f);
  ExpectWindow(HistoryWindow().window.load(), "mainwindow_history");

  ShootDialog(SettingsTemplate(), SettingsDlgProc, "mainwindow_settings");
  ShootDialog(FoldersTemplate(), FoldersDlgProc, "mainwindow_folders");
  ShootDialog(PcClockTemplate(), PcClockDlgProc, "mainwindow_pc_clock");
  ShootDialog(SelectClassTemplate(), SelectClassDlgProc, "mainwindow_select_class", kNoHeader);
  ShootDialog(AboutBoxTemplate(), AboutBoxProc, "mainwindow_about");
  ShootDialog(TimeWindowTemplate(), TimeWindowProc, "mainwindow_captured_times");
  CreateClass(0, "D21", 0);
  CreateClass(0, "H35", 0);
  std::array<uint16_t, 8> chosen{static_cast<uint16_t>(men), kEndOfClasses};
  std::span<uint16_t> list(chosen);
  ShootDialog(ClassBoxesTemplate(), OutputClassSelectProc, "mainwindow_class_boxes", reinterpret_cast<LParam>(&list),
              kClassBoxBase);
  ShootDialog(ClassOrderTemplate(), OutputClassListSelectProc, "mainwindow_class_order",
              reinterpret_cast<LParam>(&list));
}

}  // namespace
}  // namespace tikora
