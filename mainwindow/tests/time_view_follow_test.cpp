// The time list's view as times keep arriving: while the newest row is in sight it stays
// in sight, and the selected row stays the row the operator is working on.
#include <gtest/gtest.h>

#include "services/capture.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "services/time_list.h"
#include "mainwindow/time_view.h"

namespace tikora {
namespace {

using namespace platform;

class TimeViewFollowTest : public CompetitionWindowTest {
 protected:
  // One time through the main window's own message, as F10 and the devices bring it.
  void Capture(TimeValue time) {
    SendMessage(Main(), MsgAddTime, TimeMessageWParam('T', false), time);
    PumpMessages();
  }
  void Key(uint32_t key) {
    SendMessage(Main(), WM_KEYDOWN, key, 1);
    PumpMessages();
  }
  bool NewestInView() {
    const TimeViewData& view = TimeView();
    return CountTimeListRows() - 1 < view.firstShown + view.rowsShown &&
           CountTimeListRows() - 1 >= view.firstShown;
  }
};

TEST_F(TimeViewFollowTest, TheNewestOfManyCapturesStaysInViewWhileTheOperatorIsAtTheEnd) {
  ASSERT_GT(TimeView().rowsShown, 0);
  const int many = TimeView().rowsShown * 2 + 5;
  for (int i = 0; i < many; ++i) {
    Capture(H(10, 0, i));
    ASSERT_TRUE(NewestInView()) << "row " << i << " fell below the edge";
    // The operator's selection stays where it was: the first row.
    EXPECT_EQ(TimeView().SelectedRow(), 0);
  }
  // The keys bring the selection back into view from where it stayed.
  Key(VK_DOWN);
  EXPECT_EQ(TimeView().SelectedRow(), 1);
  EXPECT_GE(TimeView().selectedOffset, 0);
  EXPECT_LT(TimeView().selectedOffset, TimeView().rowsShown);
}

TEST_F(TimeViewFollowTest, TheViewStaysPutWhenTheOperatorLooksHigherUp) {
  const int rows = TimeView().rowsShown * 3;
  for (int i = 0; i < rows; ++i) Capture(H(10, 0, i));
  Key(VK_HOME);  // to the top, away from the end
  ASSERT_EQ(TimeView().firstShown, 0);
  Capture(H(10, 5, 0));
  EXPECT_EQ(TimeView().firstShown, 0);
  EXPECT_FALSE(NewestInView());
}

// A time from a slower channel lands above the selected row: the selection moves with
// its row, so a bib being typed goes to the row it was typed for.
TEST_F(TimeViewFollowTest, ATimeInsertedAboveTheSelectionDoesNotMoveItToAnotherRow) {
  for (int i = 0; i < 5; ++i) Capture(H(10, 0, 10 * i));
  Key(VK_END);
  const int selected = TimeView().SelectedRow();
  const TimeEntry* row = GetTimeEntryAt(selected);
  ASSERT_NE(row, nullptr);
  Capture(H(10, 0, 5));  // between the first two
  EXPECT_EQ(GetTimeEntryAt(TimeView().SelectedRow()), row);
  EXPECT_EQ(TimeView().SelectedRow(), selected + 1);
}

// The list shrinks under a view far down (compacted after the assigned times went, or
// emptied when another competition came): the view comes back onto the rows, and the
// next times show as they arrive.
TEST_F(TimeViewFollowTest, AfterTheListShrinksTheViewComesBackAndFollowsAgain) {
  const int many = TimeView().rowsShown * 3;
  for (int i = 0; i < many; ++i) Capture(H(10, 0, i));
  ASSERT_GT(TimeView().firstShown, 0);
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied);
    if (emptied) {
      Times().Reset();
    } else {
      for (TimeEntry* row = Times().head; row; row = row->next)
        if (row->time > H(10, 0, 2)) row->flags |= kEntryAssigned;
      CompactTimeList(1);
    }
    for (int i = 0; i < 3; ++i) {
      Capture(H(11, 0, i));
      ASSERT_TRUE(NewestInView()) << "row " << i << " was not shown";
      EXPECT_LT(TimeView().SelectedRow(), CountTimeListRows());
    }
  }
}

}  // namespace
}  // namespace tikora
