/*
 * Checks the list rows and HTML cells built from competitors' split, shooting and lap records.
 * SetUp makes a class and a bare dialog with two list boxes; a test then sets class points and
 * passings, calls a fill function on the dialog and reads the rows back, while the HTML test
 * writes to a file and compares its bytes. Passings and SplitOptions have to be set before the
 * fill, since ranks and penalised times are worked out from them.
 */
#include "results/split_lists.h"

#include <gtest/gtest.h>

#include "core/point_nodes.h"
#include "services/history_window.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "results/comments.h"
#include "results/split_values.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;
// Times are hundredths of a second, 360000 to the hour: this is 10.00.00, and kStart + 60000 shows
// as 10.10.00,00.
constexpr TimeValue kStart = 10 * 360000;

class SplitListsTest : public ResultsTest {
 protected:
  // SplitOptions is shared state; without the reset, penaltyInSplits turned on in one test could
  // change the ranks in the next.
  void SetUp() override {
    ResultsTest::SetUp();
    SplitOptions().Reset();
    cls = AddClass("H21");
    platform::DialogTemplate t{"LISTAT", "", 0, 0, 200, 200, {}};
    t.controls.push_back(platform::ListBox(kPointListBoxId, 0, 0, 190, 190, platform::LBS_NOTIFY));
    // LBS_SORT orders this box by text, so a test has to look a row up instead of trusting its
    // index.
    t.controls.push_back(platform::ListBox(122, 0, 0, 10, 10, platform::LBS_NOTIFY | platform::LBS_SORT));
    dialog = platform::CreateDialog(0, t, [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) -> platform::LResult { return 0; });
  }
  // A fill replaces the rows of the one before, so this returns what the latest call wrote.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    platform::Hwnd list = platform::GetDlgItem(dialog, kPointListBoxId);
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) rows.push_back(platform::ListBoxGetText(list, k));
    return rows;
  }
  int Runner(int bib) {
    int i = AddCompetitor(cls, bib);
    CompetitorAt(i).startTime = kStart;
    return i;
  }
  int cls = 0;
  platform::Hwnd dialog = 0;
};

// Two misses of 30 s add 6000 to a's 60000 at 4.00, giving 66000 or 11.00,0; b passed in 65000
// without a miss, so a drops to second. The A and V nodes at 4.00 share one row.
TEST_F(SplitListsTest, CompetitorSplitRowsCarryMissesAndPenalisedRanks) {
  SetClassPointNode(cls, 2.5f, 3000, 'B', 'V', 'G');
  SetClassPointNode(cls, 4.0f, 0, 'V', 'V', 'G');
  SetClassPointNode(cls, 4.0f, 0, 'A', 'V', 'G');
  SetClassPointNode(cls, 5.0f, 0, 'V', 'V', 'G');
  int a = Runner(1), b = Runner(2);
  SetPointNode(true, a, 2.5f, 2, 'B');
  SetPointNode(true, a, 4.0f, kStart + 60000, 'V');
  SetPointNode(true, b, 4.0f, kStart + 65000, 'V');
  SplitOptions().penaltyInSplits = 1;
  EXPECT_EQ(FillCompetitorSplitsList(dialog, kPointListBoxId, a, 0, 3000), 3);
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "  2.50\t-\t2\t2");
  EXPECT_EQ(rows[1], "  4.00\t10.10.00,00\t   10.00,0\t   11.00,0\t2") << "penalised 11 min ranks behind 10.50";
  EXPECT_EQ(rows[2], "  5.00") << "no passing: the distance only";
  EXPECT_EQ(platform::ListBoxGetItemData(platform::GetDlgItem(dialog, kPointListBoxId), 0), 'B');
}

TEST_F(SplitListsTest, LapRowsAndLapLimitCheck) {
  int a = Runner(1);
  EXPECT_EQ(CheckLapTimeLimits(a, kStart + 30000, 20000, 40000, 0), 1) << "first lap from the start";
  // This passing lies 10000 before lap 1, and is refused although the limits 0 to 99999 are wide.
  EXPECT_EQ(CheckLapTimeLimits(a, kStart + 20000, 0, 99999, 0), -8);
  // The caption's letters are the window layer's own (Windows-1252), not UTF-8 bytes.
  platform::ScriptMessageBox("Kierrosaika 10.00 ei rajoissa 3.20 - 6.40 ",
                             "Hyv\xe4ksyt\xe4\xe4nk\xf6, vaikka aika ylitt\xe4\xe4 ihanneajan ?", platform::IDNO);
  // 90000 - 30000 makes a lap of 60000, or 10.00, over the limit of 6.40. The answer No gives -7
  // and leaves the lap count at 1; the answer has to be scripted before the call that asks.
  EXPECT_EQ(CheckLapTimeLimits(a, kStart + 90000, 20000, 40000, 0), -7);
  EXPECT_EQ(CompetitorAt(a).rounds, 1);
  // An accepted lap adds its journal line.
  ToggleJournalWindow(0, 0);
  const platform::Hwnd journal = HistoryWindow().window.load();
  ASSERT_NE(journal, 0u);
  platform::ScriptMessageBox("", "", platform::IDYES);
  EXPECT_EQ(CheckLapTimeLimits(a, kStart + 90000, 20000, 40000, 0), 2);
  EXPECT_EQ(GetLapNodeTime(a, -2), kStart + 90000);
  platform::PumpMessages();
  EXPECT_EQ(platform::ListBoxGetCount(platform::GetDlgItem(journal, kHistoryList)), 1);
  ToggleJournalWindow(0, 0);
  HistoryWindow().Reset();

  // The newest lap comes first. Lap 2 shows 15.00,0 from the start (90000) and 10.00,0 for the lap
  // itself (90000 - 30000).
  EXPECT_EQ(FillCompetitorLapsList(dialog, a, 0), 2);
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "  2\t 10.15.00,00\t    15.00,0\t 1\t    10.00,0");
  EXPECT_EQ(rows[1], "  1\t 10.05.00,00\t     5.00,0\t 1\t     5.00,0");
}

TEST_F(SplitListsTest, ClassShootingAndSplitPointRows) {
  SetClassPointNode(cls, 2.5f, 3000, 'B', 'V', 'G');
  SetClassPointNode(cls, 5.0f, 6000, 'B', 'V', 'G');
  EXPECT_EQ(FillClassShootingList(dialog, 0, cls), 6000);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  2.50, Sakko=0.30", "  5.00, Sakko=1.00"}));
  // The item data holds the distance in thousandths: 5.0 becomes 5000.
  EXPECT_EQ(platform::ListBoxGetItemData(platform::GetDlgItem(dialog, kPointListBoxId), 1), 5000);

  int other = AddClass("D21");
  SetClassPointNode(other, 3.0f, 60000, 'A', 'V', 'G');
  SetClassPointNode(other, 3.0f, 72000, 'V', 'V', 'G');
  SetClassPointNode(other, 6.0f, 150000, 'V', 'V', 'G');
  // The result counts the three class nodes, not the rows: A and V at 3.0 merge into one row, and
  // a point without an A node leaves that column blank.
  EXPECT_EQ(FillClassSplitPointList(dialog, other), 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"  3.00     10.00 -    12.00", "  6.00         -    25.00"}));
}

TEST_F(SplitListsTest, HtmlSplitAndLapCells) {
  SetClassPointNode(cls, 2.5f, 3000, 'B', 'V', 'G');
  SetClassPointNode(cls, 4.0f, 0, 'V', 'V', 'G');
  SetClassPointNode(cls, 8.0f, 0, 'V', 'V', 'G');
  SetLapTimeLimits(cls, 100, 99999, 2);
  SplitOptions().penaltyInSplits = 1;
  int a = Runner(1);
  SetPointNode(true, a, 2.5f, 1, 'B');
  SetPointNode(true, a, 4.0f, kStart + 60000, 'V');
  SetPointNode(true, a, -1.0f, kStart + 30000, 'C');
  SetPointNode(true, a, -2.0f, kStart + 70000, 'C');
  std::string path = dir_.File("cells.html");
  int file = OpenOutputFile(path);
  // One miss turns 60000 into 63000, or 10:30.0. The unpassed point at 8.0 still gets a cell,
  // which keeps the table's columns aligned.
  EXPECT_EQ(WriteHtmlSplitCell(file, a, cls, kPrecisionTenths, -1, 0), 2);
  EXPECT_EQ(WriteHtmlSplitCell(file, a, cls, kPrecisionTenths, 0, 4.0f), 2);
  // Lap 2 took 70000 - 30000 = 40000, or 6:40.0; the 1:40.0 in brackets is its 10000 more than lap
  // 1.
  EXPECT_EQ(WriteHtmlLapCell(file, a, cls, kPrecisionTenths, -1), 2);
  ASSERT_TRUE(CloseOutputFile(file, nullptr));
  EXPECT_EQ(ReadFile(path), "\xef\xbb\xbf<td>10:30.0 (1.)</td><td> - (-)</td><td><b>10:30.0 (1.)</b></td>"
                            "<td>5:00.0</td><td>6:40.0 (1:40.0)</td>");
}

TEST_F(SplitListsTest, CommentCompetitorListRows) {
  int a = Runner(7);
  memcpy(CompetitorAt(a).name.data(), "Virtanen Ville", 14);
  memcpy(CompetitorAt(a).club.data(), "Ounasvaaran Hiihtoseura", 23);
  Runner(12);
  // 42 is the length of the longest row: 4 for the bib and its space, 14 for the name, a space and
  // 23 for the club.
  EXPECT_EQ(FillCommentCompetitorList(cls, dialog, 122), 42);
  platform::Hwnd list = platform::GetDlgItem(dialog, 122);
  ASSERT_EQ(platform::ListBoxGetCount(list), 2);
  int row = platform::ListBoxFindString(list, -1, "  7 ");
  EXPECT_EQ(platform::ListBoxGetText(list, row), "  7 Virtanen Ville Ounasvaaran Hiihtoseura");
  EXPECT_EQ(platform::ListBoxGetItemData(list, row), a);
}

}  // namespace
}  // namespace tikora
