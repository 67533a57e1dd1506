// A started program with a small competition: class H21 (bibs 11-14, started at 9.50 (the test clock shows 10.00))
// and class D21 (bibs 21-22), and helpers to store finishes and read the windows.
#pragma once

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/placings.h"

namespace tikora {

constexpr TimeValue H(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class CompetitionWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni(ini);
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    men = CreateClass(0, "H21", 0);
    for (int bib : {11, 12, 13, 14}) AddCompetitor(men, bib, "Kilpailija " + std::to_string(bib), false);
    women = CreateClass(0, "D21", 0);
    for (int bib : {21, 22}) AddCompetitor(women, bib, "Hiiht\xe4j\xe4 " + std::to_string(bib), false);
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      FillField(CompetitorAt(i).club.data(), 36, "Seura");
      SetStartTime(i, H(9, 50, 0), false, false);
    }
    RecountClass(men);
    RecountClass(women);
  }

  // The finish as the time list stores it, with the result and the placings.
  void Finish(int index, TimeValue time) {
    SetFinishTimeConfirmed(index, time, false, false);
    ComputeClassPlacings(index);
  }

  platform::LResult Command(int id, platform::LParam lParam = 0, uint32_t high = 0) {
    return platform::SendMessage(Main(), platform::WM_COMMAND, platform::MakeWParam(static_cast<uint32_t>(id), high),
                                 lParam);
  }

  static std::vector<std::string> Rows(platform::Hwnd dialog, int listId) {
    std::vector<std::string> rows;
    const platform::Hwnd list = platform::GetDlgItem(dialog, listId);
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i) rows.push_back(platform::ListBoxGetText(list, i));
    return rows;
  }

  // Lets the window timers run for `ms` of the test clock.
  void Run(int64_t ms) {
    platform::AdvanceTestClock(ms);
    platform::PumpMessages();
  }

  std::string ini;
  int men = 0;
  int women = 0;
};

}  // namespace tikora
