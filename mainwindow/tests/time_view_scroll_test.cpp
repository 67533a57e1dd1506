// The time list's scroll bar in a list of more rows than a 16-bit position holds: the
// thumb takes the selection to the row it was dragged to.
#include <filesystem>

#include "mainwindow/tests/program_test_support.h"
#include "mainwindow/time_view.h"
#include "services/time_list.h"

namespace tikora {
namespace {

using namespace platform;

class TimeViewScrollTest : public ProgramTest {};

TEST_F(TimeViewScrollTest, TheThumbReachesRowsPast65535) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  constexpr int kRows = 100001;
  for (int i = 0; i < kRows; ++i) {
    TimeEntry* row = InsertTimeEntry(3600000 + i, false);
    row->flags |= kEntryInUse;
  }
  ASSERT_GE(CountTimeListRows(), kRows);
  for (const int target : {100000, 65536, 70000, 12}) {
    SCOPED_TRACE(target);
    SendMessage(Main(), WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, target), 0);
    EXPECT_EQ(SelectedTimeRow(), target);
  }
}

}  // namespace
}  // namespace tikora
